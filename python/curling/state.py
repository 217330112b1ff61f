"""The records a player works with: the end as the stones lie, and a shot."""

from typing import NamedTuple

import numpy as np

from . import _physics


class Shot(NamedTuple):
    """A delivery: the stone's velocity at release in m/s (x across the sheet,
    y along it, negative toward the house) and its spin, 0 clockwise or 1
    counter-clockwise. `BESTSHOT x y spin` on the wire."""

    x: float
    y: float
    spin: int


def _stones_array(stones):
    """`stones` as a fresh (16, 2) float32 array, checked: real numbers, finite."""
    try:
        a = np.array(stones, dtype=np.float32)
    except (TypeError, ValueError) as e:
        raise TypeError(f"stones must be 16 pairs of numbers: {e}") from None
    if a.shape == (32,):
        a = a.reshape(16, 2)
    if a.shape != (16, 2):
        raise ValueError(f"stones must have shape (16, 2) or (32,), not {a.shape}")
    if not np.isfinite(a).all():
        raise ValueError("stones must be finite numbers (in single precision)")
    return a


def _check_int(value, name, lo, hi):
    if isinstance(value, bool) or not isinstance(value, (int, np.integer)):
        raise TypeError(f"{name} must be an integer, not {type(value).__name__}")
    if not lo <= value <= hi:
        raise ValueError(f"{name} must lie in {lo}..{hi}, not {value}")
    return int(value)


SCORE_SIDES = (None, "first", "hammer")


def _signed_for(score, side):
    """A score counted for the side throwing first, turned to `side`'s view."""
    if side not in SCORE_SIDES:
        raise ValueError(f'side must be "first" or "hammer", not {side!r}')
    return -score if side == "hammer" else score


class GameState:
    """One end as the stones lie.

    `stones[i]` is the (x, y) of the stone delivered as shot i of the end, in
    metres; (0, 0) marks a stone out of play or not yet delivered. `shot` is
    the number of stones delivered so far, which is also the slot of the next
    stone. The side that throws first in the end (the side without the
    hammer) owns the even slots, the hammer the odd ones; the side about to
    deliver owns the slots with the parity of `shot`. `end` counts from 0.
    """

    __slots__ = ("_stones", "_shot", "end")

    def __init__(self, stones=None, shot=0, end=0):
        self._stones = np.zeros((16, 2), np.float32) if stones is None else _stones_array(stones)
        self.shot = shot
        self.end = _check_int(end, "end", 0, 2**31 - 1)

    @property
    def stones(self):
        """A (16, 2) float32 array, writable in place."""
        return self._stones

    @stones.setter
    def stones(self, value):
        self._stones = _stones_array(value)

    @property
    def shot(self):
        """Stones delivered so far in the end, 0 to 16: the slot of the next stone."""
        return self._shot

    @shot.setter
    def shot(self, value):
        self._shot = _check_int(value, "shot", 0, 16)

    # NumPy and the referee's record -----------------------------------------

    @classmethod
    def from_array(cls, stones, shot=0, end=0):
        """A state from a (16, 2) or (32,) array: x0 y0 x1 y1 ... as POSITION sends them."""
        return cls(stones, shot, end)

    def to_array(self):
        """The stones as a new (16, 2) float32 array."""
        return self._stones.copy()

    def __array__(self, dtype=None):
        """np.asarray(state): the stones, (16, 2)."""
        return self._stones.copy() if dtype is None else self._stones.astype(dtype)

    def to_record(self):
        """The stones as the referee's JSON record writes them: 16 [x, y]
        pairs, each number the shortest text of its float32 value."""
        return [[_physics.short_float(x), _physics.short_float(y)] for x, y in self._stones.tolist()]

    @classmethod
    def from_record(cls, shot_record, end=0):
        """The state after a shot of a game record: `shot_record` is one entry
        of an end's "shots" (its "shot" number and the "stones" afterwards)."""
        return cls(shot_record["stones"], shot_record["shot"] + 1, end)

    # Reading the end ---------------------------------------------------------

    def in_play(self):
        """A bool array of the 16 slots: a delivered stone lying in play."""
        return _physics.in_play_slots(self._stones, self._shot)

    def own_slots(self):
        """The slots of the side about to deliver (the parity of `shot`)."""
        return list(range(self._shot % 2, 16, 2))

    def opponent_slots(self):
        """The slots of the other side (the parity of `shot` + 1)."""
        return list(range(1 - self._shot % 2, 16, 2))

    def score(self, side=None):
        """The end's score as the stones lie, n points for the side with the
        stone nearest the tee, as a signed number.

        With no `side` (or side="first"), it is counted for the side that
        throws first in the end, the one without the hammer: +n when that
        side scores, -n when the hammer does. The sign follows the slots,
        not the sides' names, because a state knows only its slots: the even
        ones (from slot 0, the end's first stone) count positive, as the
        library's GetScore counts them. side="hammer" counts it for the
        hammer instead: +n when the hammer scores.

            >>> s = GameState([(2.375, 4.88)] + [(0, 0)] * 15, shot=1)
            >>> s.score(), s.score(side="hammer")
            (1, -1)
        """
        return _signed_for(_physics.score(self._stones, self._shot), side)

    def copy(self):
        """A state of its own: the stones copied."""
        return GameState(self._stones, self._shot, self.end)

    __copy__ = copy

    def __deepcopy__(self, memo):
        return self.copy()

    def __eq__(self, other):
        if not isinstance(other, GameState):
            return NotImplemented
        return (self._shot == other._shot and self.end == other.end
                and np.array_equal(self._stones, other._stones))

    def __getstate__(self):
        return (self._stones, self._shot, self.end)

    def __setstate__(self, s):
        self._stones, self._shot, self.end = s[0].copy(), s[1], s[2]

    def __repr__(self):
        lie = ", ".join(f"{i}: ({x:.3f}, {y:.3f})" for i, (x, y) in enumerate(self._stones.tolist())
                        if i < self._shot and (x, y) != (0.0, 0.0))
        return f"GameState(end={self.end}, shot={self._shot}, stones={{{lie}}})"
