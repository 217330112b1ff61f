"""The package as installed: the import error of a module built for another
Python names both Pythons."""

import pathlib
import shutil
import subprocess
import sys

import curling


def test_a_module_built_for_another_python_says_which(tmp_path):
    package = tmp_path / "curling"
    shutil.copytree(pathlib.Path(curling.__file__).parent, package,
                    ignore=shutil.ignore_patterns("__pycache__"))
    for module in package.glob("_physics*.so"):
        module.rename(package / "_physics.cpython-39-x86_64-linux-gnu.so")
    out = subprocess.run([sys.executable, "-c", "import curling"], cwd=tmp_path,
                         capture_output=True, text=True, timeout=60, env={"PATH": "/usr/bin:/bin"})
    assert out.returncode != 0
    message = out.stderr.strip().splitlines()[-1]
    assert "built for CPython 3.9" in message, out.stderr
    assert f"this is Python {sys.version_info.major}.{sys.version_info.minor}" in message
