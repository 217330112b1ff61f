"""The rules of a game as the referee applies them, as pure functions: the
project's one definition of them, exported by the compiled module.

Sides are 0 and 1 (the referee's A and B). In each end the side without the
hammer throws first and delivers the even-numbered stones.
"""

from . import _physics
from ._physics import (apply_free_guard_zone_batch, game_is_over, in_free_guard_zone, next_hammer,
                       side_to_deliver)
from .state import GameState

__all__ = ["side_to_deliver", "next_hammer", "game_is_over", "end_points", "in_free_guard_zone",
           "apply_free_guard_zone", "apply_free_guard_zone_batch", "empty_end"]


def end_points(state, hammer):
    """The points of each side (a pair) for an end that lies as `state`."""
    return _physics.end_points(state.stones, state.shot, hammer)


def apply_free_guard_zone(before, after):
    """The five-rock rule after the shot from `before` gave `after`: while
    shots 0 to 4 are delivered, a stone of the side not delivering that lay in
    the free guard zone may not be removed from play. If one was, every stone
    goes back where it lay and the delivered stone is out of play (`after` is
    changed in place). Returns whether that happened."""
    return _physics.apply_free_guard_zone(before.stones, before.shot, after.stones)


def empty_end(end):
    """The state a new end starts from."""
    return GameState(shot=0, end=end)
