"""The package's own documentation: every public module, class, function and
method has a docstring, help() of each environment shows its signature, its
observation and action and an example, and the examples run as written."""

import doctest
import importlib
import inspect
import os
import pkgutil
import pydoc

import pytest

import curling
from conftest import BIN_DIR

MODULES = [importlib.import_module(f"curling.{m.name}")
           for m in pkgutil.iter_modules(curling.__path__) if not m.name.startswith("_")]


def public_members(module):
    """(name, object) of what `module` defines and does not mark private,
    with the methods and properties of its classes."""
    for name, obj in vars(module).items():
        if name.startswith("_") or getattr(obj, "__module__", None) != module.__name__:
            continue
        if inspect.isfunction(obj) or inspect.isclass(obj):
            yield name, obj
        if inspect.isclass(obj):
            for attr, member in vars(obj).items():
                if attr.startswith("_"):
                    continue
                if isinstance(member, property):
                    yield f"{name}.{attr}", member.fget
                elif isinstance(member, (staticmethod, classmethod)) or inspect.isfunction(member):
                    yield f"{name}.{attr}", getattr(member, "__func__", member)


def test_everything_public_has_a_docstring():
    missing = [m.__name__ for m in MODULES if not inspect.getdoc(m)]
    missing += [f"{m.__name__}.{name}" for m in MODULES for name, obj in public_members(m)
                if not obj.__doc__]
    assert missing == []


@pytest.mark.parametrize("path", ["curling.env.CurlingEnv", "curling.vector_env.CurlingVectorEnv",
                                  "curling.shot_env.CurlingShotEnv"])
def test_help_of_an_environment_shows_how_to_use_it(path):
    module, name = path.rsplit(".", 1)
    text = pydoc.render_doc(getattr(importlib.import_module(module), name), renderer=pydoc.plaintext)
    for words in (f"{name}(", "Observation", "Action", "Reward", ">>> env = ", "step(self, action)"):
        assert words in text, words


@pytest.mark.parametrize("module", [m for m in MODULES if ">>>" in inspect.getsource(m)],
                         ids=lambda m: m.__name__)
def test_the_examples_run_as_written(module, tmp_path, monkeypatch):
    # The examples name the built programs as build/bin/..., from the source tree.
    (tmp_path / "build").mkdir()
    os.symlink(BIN_DIR, tmp_path / "build" / "bin")
    monkeypatch.chdir(tmp_path)
    result = doctest.testmod(module, optionflags=doctest.ELLIPSIS)
    assert result.failed == 0 and result.attempted > 0
