"""Loads the compiled module, and when it cannot be loaded says why: most
often it was built for another Python than the one running."""

import pathlib
import re
import sys
import sysconfig


def _built_for(name):
    """The Python a module file was built for, read from its name
    (_physics.cpython-311-x86_64-linux-gnu.so: CPython 3.11)."""
    m = re.search(r"\.cpython-(\d)(\d+)", name)
    return f"CPython {m.group(1)}.{m.group(2)} ({name})" if m else name


try:
    from . import _physics  # noqa: F401
except ImportError as e:
    here = pathlib.Path(__file__).resolve().parent
    built = sorted(p.name for p in here.glob("_physics*") if p.suffix in (".so", ".pyd"))
    suffix = sysconfig.get_config_var("EXT_SUFFIX")
    running = (f"Python {sys.version_info.major}.{sys.version_info.minor} ({sys.executable}, "
               f"which loads modules ending {suffix})")
    if not built:
        raise ImportError(f"curling's compiled module _physics is not in {here}: build it for "
                          f"{running} (pip install . with this Python)") from e
    if not any(name.endswith(suffix) for name in built):
        raise ImportError(f"curling's compiled module was built for "
                          f"{', '.join(_built_for(n) for n in built)}, but this is {running}: "
                          "run that Python, or build the package for this one "
                          "(pip install . with this Python)") from e
    raise
