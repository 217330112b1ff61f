"""Where the tests find the built programs: CTest sets CURLING_BIN_DIR and
CURLING_SOURCE_DIR; run by hand, the defaults are the repository's build/."""

import os
import pathlib

import pytest

SOURCE_DIR = pathlib.Path(os.environ.get("CURLING_SOURCE_DIR",
                                         pathlib.Path(__file__).resolve().parents[2]))
BIN_DIR = pathlib.Path(os.environ.get("CURLING_BIN_DIR", SOURCE_DIR / "build" / "bin"))


@pytest.fixture
def bin_dir():
    return BIN_DIR


@pytest.fixture
def source_dir():
    return SOURCE_DIR
