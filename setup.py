"""Builds the compiled module curling._physics with the project's own CMake
(the same sources and flags as `cmake --build build`) and hands it to
setuptools; the package's .py files come from python/curling. Everything
the build writes goes to a temporary folder, removed when it ends, so that
the source tree is only read (it may be read-only)."""

import atexit
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = pathlib.Path(__file__).resolve().parent
WORK = pathlib.Path(tempfile.mkdtemp(prefix="curling-pip-"))
atexit.register(shutil.rmtree, WORK, ignore_errors=True)


def project_version():
    """The version in CMakeLists.txt's project(): the one place it is written."""
    text = (ROOT / "CMakeLists.txt").read_text()
    m = re.search(r"^project\(\s*curling\s+VERSION\s+([0-9.]+)", text, re.M)
    if not m:
        sys.exit("setup.py: no project(curling VERSION ...) line in CMakeLists.txt")
    return m.group(1)


class CMakeBuild(build_ext):
    """Configures the tree with only the physics and the Python module, for
    the Python running this build, and copies the module where setuptools
    expects it."""

    def build_extension(self, ext):
        cmake_dir = WORK / f"cmake-{sys.implementation.cache_tag}"
        configure = ["cmake", "-S", str(ROOT), "-B", str(cmake_dir), "-DCMAKE_BUILD_TYPE=Release",
                     "-DCURLING_TESTS=OFF", "-DCURLING_BENCH=OFF",
                     f"-DPython3_EXECUTABLE={sys.executable}"]
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", str(min(os.cpu_count() or 1, 4)))
        try:
            subprocess.run(configure, check=True)
            subprocess.run(["cmake", "--build", str(cmake_dir), "--target", "_physics", "-j", jobs],
                           check=True)
        except FileNotFoundError:
            sys.exit("building curling needs cmake (3.25 or later) and a C++20 compiler")
        built = next((cmake_dir / "python" / "curling").glob("_physics*.so"))
        target = pathlib.Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, target)


setup(
    version=project_version(),
    packages=["curling"],
    package_dir={"": "python"},
    ext_modules=[Extension("curling._physics", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    options={"build": {"build_base": str(WORK / "setuptools")},
             "egg_info": {"egg_base": str(WORK)}},
)
