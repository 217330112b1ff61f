"""The package as installed: the import error of a module built for another
Python names both Pythons; its version is the project's, in the package and
in what pip installed."""

import importlib.metadata
import pathlib
import re
import shutil
import subprocess
import sys

import curling
from conftest import SOURCE_DIR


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


def test_the_version_is_the_projects_everywhere():
    cmake = (SOURCE_DIR / "CMakeLists.txt").read_text()
    want = re.search(r"^project\(curling VERSION ([0-9.]+)", cmake, re.M).group(1)
    assert curling.__version__ == want
    try:
        installed = importlib.metadata.version("curling")
    except importlib.metadata.PackageNotFoundError:
        return  # run from the build tree, where pip installed nothing
    assert installed == want
