"""The simulator, one random generator per object."""

import os

import numpy as np

from . import _physics
from .state import GameState, Shot, _signed_for

#: The referee's default random error of a delivery, in metres.
DEFAULT_SPREAD = 0.145


def _check_seed(seed):
    if isinstance(seed, bool) or not isinstance(seed, (int, np.integer)):
        raise TypeError(f"seed must be an integer, not {type(seed).__name__}")
    if not 0 <= seed < 2**64:
        raise ValueError(f"seed must lie in 0..2**64-1, not {seed}")
    return int(seed)


def check_spread(spread):
    """`spread` as a float, refused unless it is 0 or more and finite in
    single precision (the simulator takes an infinite spread for none)."""
    if isinstance(spread, bool) or not isinstance(spread, (int, float, np.integer, np.floating)):
        raise TypeError(f"spread must be a number of metres, not {type(spread).__name__}")
    value = float(spread)
    with np.errstate(over="ignore"):
        if not (np.isfinite(np.float32(value)) and value >= 0):
            raise ValueError("spread must be a number of metres, 0 or more and finite in "
                             f"single precision, not {value!r}")
    return value


def seed_from_env():
    """The seed the referee hands a player in CURLING_SIM_SEED, or None.
    Negative values wrap to 64 bits, as the C++ player reads them."""
    text = os.environ.get("CURLING_SIM_SEED", "").strip()
    try:
        value = int(text, 10)
    except ValueError:
        return None
    if not -2**63 <= value < 2**64:
        return None
    return value % 2**64


def _shot(shot):
    try:
        x, y, spin = shot
    except (TypeError, ValueError):
        raise TypeError(f"a shot is (x, y, spin), not {shot!r}") from None
    return float(x), float(y), spin


def _apply_free_guard_zone_rows(stones, shot_index, after):
    """The five-rock rule on each row of a batch, in place on `after`; only
    the rows whose shot is among the first five can be touched."""
    from . import rules as game_rules
    count = after.shape[0]
    before = np.broadcast_to(np.asarray(stones, np.float32).reshape(-1, 16, 2), (count, 16, 2))
    index = np.broadcast_to(np.asarray(shot_index, np.int64).reshape(-1), (count,))
    for k in np.flatnonzero(index <= 4).tolist():
        row = GameState(after[k], int(index[k]) + 1)
        if game_rules.apply_free_guard_zone(GameState(before[k], int(index[k])), row):
            after[k] = row.stones


class Simulator:
    """The project's curling physics with its own random generator.

    `Simulator(seed)` gives the same sequence of random errors as the library
    `CurlingSimulator.dll` after `SetSimulationSeed(seed)`; with no seed it is
    seeded from the operating system. Each object has its own generator, so
    several simulators can run on several threads at once: the simulating
    calls release the interpreter's lock.
    """

    def __init__(self, seed=None):
        self._sim = _physics.Simulator(self._seed_value(seed))

    @staticmethod
    def _seed_value(seed):
        if seed is None:
            return int.from_bytes(os.urandom(8), "little")
        return _check_seed(seed)

    def seed(self, seed=None):
        """Restarts the generator from `seed` (None: from the operating system)."""
        self._sim.reseed(self._seed_value(seed))

    def simulate(self, state, shot, spread=DEFAULT_SPREAD, trace=False, rules=False):
        """Plays `shot` (a Shot or (x, y, spin)) on `state` with random error
        `spread` (metres, 0 for none) and returns the state afterwards; `state`
        is left as it was. With `trace`, returns (state, times, positions):
        the motion sampled every 0.05 s, times (n,) and positions (n, 16, 2).
        With `rules`, the game's five-rock rule is applied as the referee
        applies it: while shots 0 to 4 are delivered, a shot that removes a
        guard of the other side from play has every stone put back and the
        delivered stone taken out (the trace still shows the motion)."""
        if not isinstance(state, GameState):
            raise TypeError(f"state must be a GameState, not {type(state).__name__}")
        x, y, spin = _shot(shot)
        result = self._sim.simulate(state.stones, state.shot, x, y, spin, spread, trace)
        stones = result[0] if trace else result
        after = GameState(stones, state.shot + 1, state.end)
        if rules:
            from . import rules as game_rules
            game_rules.apply_free_guard_zone(state, after)
        return (after, result[1], result[2]) if trace else after

    def simulate_batch(self, stones, shot_index, shots, spread=DEFAULT_SPREAD, rules=False):
        """Plays many shots from many states in one call.

        `stones`: (n, 16, 2) floats (or (16, 2) for one state); `shot_index`:
        one integer or n of them, 0..15; `shots`: (m, 3) rows of x, y, spin
        (spin 0 or 1), or (3,) for one shot. n and m must be equal, or one of
        them 1. Returns the stones after each shot, (max(n, m), 16, 2)
        float32; each state's shot index is one larger afterwards. Random
        errors are drawn in row order, the same as shots played one by one.
        With `rules`, the five-rock rule is applied to each row (see simulate).
        """
        after = self._sim.simulate_batch(stones, shot_index, shots, spread)
        if rules:
            _apply_free_guard_zone_rows(stones, shot_index, after)
        return after

    @staticmethod
    def create_shot(x, y, spin):
        """The draw that comes to rest at (x, y) with `spin`, with no error."""
        return Shot(*_physics.create_shot(x, y, spin))

    @staticmethod
    def create_hit_shot(x, y, spin, power):
        """The shot that passes through (x, y) fast enough to run on another
        `power` metres (0 or less: the draw to (x, y))."""
        return Shot(*_physics.create_hit_shot(x, y, spin, power))

    @staticmethod
    def score(state, side=None):
        """The end's score as the stones lie, as GameState.score has it: by
        default +n when the side throwing first in the end (the even slots,
        no hammer) scores and -n when the hammer does, the library's
        convention; side="hammer" counts it for the hammer."""
        if not isinstance(state, GameState):
            raise TypeError(f"state must be a GameState, not {type(state).__name__}")
        return _signed_for(_physics.score(state.stones, state.shot), side)

    @staticmethod
    def score_batch(stones, shot_index, side=None):
        """`score` of many states: (n, 16, 2) stones and one or n shot
        indices; an (n,) array, signed as `score` with the same `side`."""
        return _signed_for(_physics.score_batch(stones, shot_index), side)
