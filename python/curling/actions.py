"""Shots as a curler calls them: a target point, a weight and a turn, in
the normalised box [-1, 1]^4 that learners expect (Gymnasium's convention),
and the conversion to the release vector the simulator plays.

A call is four numbers, each in [-1, 1]:
  x       the target across the sheet: -1 the left edge, 0 the centre line, +1 the right edge
          (less a stone's radius on each side)
  y       the target along the sheet: -1 the back line, +1 the hog line (the tee is at -0.56)
  weight  -1 draw weight: the stone comes to rest on the target; above that, a hit through
          the target that would run on past it, up to MAX_RUN metres at +1. The run grows
          with the square of (weight + 1) / 2, so most of the range is the finer weights:
          0 is a run of 2 m (a take-out of a stone in the house), 0.5 of 4.5 m
  spin    0 or more: counter-clockwise (spin 1), below 0: clockwise (spin 0)

Values outside the box are clipped to it. A uniform sample of the box lands
about two shots in three in play on an empty sheet (see docs/python.md).
"""

import numpy as np

from . import _physics
from .state import Shot

#: The run past the target of the heaviest weight, in metres.
MAX_RUN = 8.0

_X_HALF_SPAN = _physics.SHEET_WIDTH / 2 - _physics.STONE_RADIUS
_Y_LOW, _Y_HIGH = _physics.BACK_LINE_Y, _physics.HOG_LINE_Y

LOW = np.full(4, -1.0, np.float32)
HIGH = np.full(4, 1.0, np.float32)

#: The raw release vector's box (action="velocity"): x and y of the velocity, and the spin.
VELOCITY_LOW = np.array([-0.5, -4.0, 0.0], np.float32)
VELOCITY_HIGH = np.array([0.5, -1.5, 1.0], np.float32)


def bounds(action):
    """The (low, high) of one action of the form `action`: "call" or "velocity"."""
    return (LOW, HIGH) if action == "call" else (VELOCITY_LOW, VELOCITY_HIGH)


def _call_array(call):
    try:
        a = np.asarray(call, dtype=np.float64).reshape(-1)
    except (TypeError, ValueError):
        raise TypeError(f"a call is 4 numbers (x, y, weight, spin), not {call!r}") from None
    if a.shape != (4,):
        raise ValueError(f"a call is 4 numbers (x, y, weight, spin), not shape {np.shape(call)}")
    if not np.isfinite(a).all():
        raise ValueError(f"a call must be finite, not {a.tolist()}")
    return np.clip(a, -1.0, 1.0)


def target_of(call):
    """The call's target point (x, y) in metres, its run past it in metres
    (0 for a draw) and its spin."""
    x, y, weight, spin = _call_array(call).tolist()
    run = MAX_RUN * ((weight + 1.0) / 2.0) ** 2
    return (_physics.TEE_X + x * _X_HALF_SPAN, _Y_LOW + (y + 1.0) / 2.0 * (_Y_HIGH - _Y_LOW),
            run, 1 if spin >= 0 else 0)


def shot_of(call):
    """The release vector (a Shot) of a call, with no random error."""
    x, y, run, spin = target_of(call)
    if run <= 0.0:
        return Shot(*_physics.create_shot(x, y, spin))
    return Shot(*_physics.create_hit_shot(x, y, spin, run))


def call(x, y, run=0.0, spin=0):
    """The call (a float32 array) for a target (x, y) in metres, a run past
    it in metres (0: a draw to it) and a spin 0 or 1; for instance
    `call(2.375, 4.88)` is the draw to the tee."""
    if not 0.0 <= run <= MAX_RUN:
        raise ValueError(f"run must lie in 0..{MAX_RUN} metres, not {run}")
    if spin not in (0, 1):
        raise ValueError(f"spin must be 0 or 1, not {spin!r}")
    return np.array([(x - _physics.TEE_X) / _X_HALF_SPAN,
                     (y - _Y_LOW) / (_Y_HIGH - _Y_LOW) * 2.0 - 1.0,
                     2.0 * np.sqrt(run / MAX_RUN) - 1.0,
                     1.0 if spin else -1.0], np.float32)
