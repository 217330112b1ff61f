"""The rules of a game as the referee applies them, as pure functions.

Sides are 0 and 1 (the referee's A and B). In each end the side without the
hammer throws first and delivers the even-numbered stones.
"""

from . import _physics
from .state import GameState


def side_to_deliver(hammer, shot):
    """The side that delivers shot `shot` (0..15) of an end."""
    return hammer if shot % 2 == 1 else 1 - hammer


def next_hammer(hammer, points):
    """The hammer of the next end, after an end scored `points` (per side):
    the side that scored throws first; after a blank end it stays."""
    if points[0] > 0:
        return 1
    if points[1] > 0:
        return 0
    return hammer


def game_is_over(ends, extra_ends, ends_played, totals):
    """All regular ends played and the score not tied, or the last extra end
    played (then tied, a draw)."""
    if ends_played < ends:
        return False
    return totals[0] != totals[1] or ends_played >= ends + extra_ends


def end_points(state, hammer):
    """The points of each side (a pair) for an end that lies as `state`."""
    score = state.score()
    first, last = max(score, 0), max(-score, 0)
    return (first, last) if hammer == 1 else (last, first)


def in_free_guard_zone(x, y):
    """In play, the centre between the tee line and the hog line, not in the house."""
    return _physics.in_free_guard_zone(x, y)


def apply_free_guard_zone(before, after):
    """The five-rock rule after the shot from `before` gave `after`: while
    shots 0 to 4 are delivered, a stone of the side not delivering that lay in
    the free guard zone may not be removed from play. If one was, every stone
    goes back where it lay and the delivered stone is out of play (`after` is
    changed in place). Returns whether that happened."""
    shot = before.shot
    if not 0 <= shot <= 4:
        return False
    was, now = before.stones.tolist(), after.stones.tolist()
    removed = any(in_free_guard_zone(*was[i]) and not _physics.in_play(*now[i])
                  for i in range(1 - shot % 2, shot, 2))
    if not removed:
        return False
    after.stones[:] = before.stones
    after.stones[shot] = (0.0, 0.0)
    return True


def empty_end(end):
    """The state a new end starts from."""
    return GameState(shot=0, end=end)
