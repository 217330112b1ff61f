"""Curling for player authors: the project's simulator, the records a player
works with, a base class for protocol players (curling.player), environments
for learning (curling.env, curling.shot_env, curling.vector_env; shots called
as curling.actions has them), whole games (curling.game), the referee's
records (curling.records), pictures (curling.svg) and player programs run
from Python (curling.engine).

`curling.__version__` is the project's version (CMake's project version,
built into the compiled module)."""

from . import _native  # noqa: F401  (first: it explains a module built for another Python)
from ._physics import __version__  # noqa: F401
from ._physics import (BACK_LINE_Y, HOG_LINE_Y, HOUSE_RADIUS, RELEASE_X, RELEASE_Y, SHEET_WIDTH,
                       STONE_RADIUS, TEE_X, TEE_Y, in_house, in_play)
from .simulator import DEFAULT_SPREAD, Simulator, seed_from_env
from .state import GameState, Shot

__all__ = [
    "__version__",
    "BACK_LINE_Y", "HOG_LINE_Y", "HOUSE_RADIUS", "RELEASE_X", "RELEASE_Y", "SHEET_WIDTH",
    "STONE_RADIUS", "TEE_X", "TEE_Y", "in_house", "in_play", "DEFAULT_SPREAD", "Simulator",
    "seed_from_env", "GameState", "Shot",
]
