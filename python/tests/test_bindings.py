"""The bindings against the library's C entry points on the same seed, the
batch form against shots played one by one, the records' conversions, and
the errors bad input gets."""

import ctypes
import pickle

import numpy as np
import pytest

from conftest import BIN_DIR
import curling
from curling import GameState, Shot, Simulator


class StonePos(ctypes.Structure):
    _fields_ = [("x", ctypes.c_float), ("y", ctypes.c_float)]


class CState(ctypes.Structure):
    _fields_ = [("shot_index", ctypes.c_int32), ("current_end", ctypes.c_int32),
                ("aux_value", ctypes.c_int32), ("end_scores", ctypes.c_int32 * 10),
                ("aux_flag", ctypes.c_uint8), ("padding", ctypes.c_uint8 * 3),
                ("stones", StonePos * 16)]


class CShot(ctypes.Structure):  # ShotVector and ShotTarget share this layout
    _fields_ = [("x", ctypes.c_float), ("y", ctypes.c_float), ("spin", ctypes.c_uint8),
                ("padding", ctypes.c_uint8 * 3)]


@pytest.fixture(scope="module")
def lib():
    lib = ctypes.CDLL(str(BIN_DIR / "CurlingSimulator.dll"))
    lib.Simulation.argtypes = [ctypes.POINTER(CState), CShot, ctypes.c_float, ctypes.c_void_p,
                               ctypes.c_int]
    lib.CreateShot.argtypes = [CShot, ctypes.POINTER(CShot)]
    lib.CreateHitShot.argtypes = [CShot, ctypes.c_float, ctypes.POINTER(CShot)]
    lib.GetScore.argtypes = [ctypes.POINTER(CState)]
    lib.SetSimulationSeed.argtypes = [ctypes.c_ulonglong]
    assert ctypes.sizeof(CState) == 184 and ctypes.sizeof(CShot) == 12
    return lib


def c_state(state):
    s = CState()
    s.shot_index = state.shot
    for i, (x, y) in enumerate(state.stones.tolist()):
        s.stones[i] = StonePos(x, y)
    return s


def c_stones(s):
    return np.array([(p.x, p.y) for p in s.stones], np.float32)


def c_shot(lib, x, y, spin, power=None):
    out = CShot()
    if power is None:
        assert lib.CreateShot(CShot(x, y, spin), ctypes.byref(out)) == 1
    else:
        assert lib.CreateHitShot(CShot(x, y, spin), power, ctypes.byref(out)) == 1
    return out


HOUSE = [(2.375, 4.88), (2.0, 5.3), (2.9, 4.6), (1.6, 4.2), (3.1, 5.6), (2.45, 6.2), (2.2, 3.9)]
HOUSE_STONES = HOUSE + [(0.0, 0.0)] * 9


@pytest.mark.parametrize("seed", [0, 7, 2**64 - 1])
def test_a_sequence_of_shots_matches_the_library_on_the_same_seed(lib, seed):
    """Draws, guards and hits with both spins, from an empty sheet to a full
    end: the same stones after every shot, every random draw included."""
    targets = [(2.375, 4.88, 0, None), (2.0, 6.5, 1, None), (2.375, 4.88, 1, 16.0),
               (2.6, 5.0, 0, 2.0), (2.375, 7.5, 0, None), (2.1, 4.7, 1, 8.0)] * 3
    sim = Simulator(seed)
    lib.SetSimulationSeed(seed)
    state, cs = GameState(), CState()
    for x, y, spin, power in targets[:16]:
        shot = sim.create_shot(x, y, spin) if power is None else sim.create_hit_shot(x, y, spin, power)
        ref = c_shot(lib, x, y, spin, power)
        assert shot == Shot(ref.x, ref.y, ref.spin)
        state = sim.simulate(state, shot)
        assert lib.Simulation(ctypes.byref(cs), ref, 0.145, None, 0) == 0
        np.testing.assert_array_equal(state.stones, c_stones(cs))
        assert state.shot == cs.shot_index
        assert sim.score(state) == lib.GetScore(ctypes.byref(cs))


def test_batch_equals_shots_one_by_one_and_the_library(lib):
    sim = Simulator(11)
    start = GameState(HOUSE_STONES, shot=7)
    hits = [sim.create_hit_shot(x, y, spin, 16.0) for x, y in HOUSE for spin in (0, 1)]
    rows = np.array(hits, np.float32)
    batch = sim.simulate_batch(start.stones, start.shot, rows)
    sim.seed(11)
    one_by_one = np.array([sim.simulate(start, h).stones for h in hits])
    np.testing.assert_array_equal(batch, one_by_one)
    lib.SetSimulationSeed(11)
    for k, h in enumerate(hits):
        cs = c_state(start)
        lib.Simulation(ctypes.byref(cs), CShot(h.x, h.y, h.spin), 0.145, None, 0)
        np.testing.assert_array_equal(batch[k], c_stones(cs))


def test_batch_pairs_states_with_shots():
    """n states with n shots row by row, one state with many shots, many states with one shot."""
    sim = Simulator(3)
    draw = np.array(sim.create_shot(2.375, 4.88, 0), np.float32)
    states = np.zeros((4, 16, 2), np.float32)
    states[:, 0] = [(2.375, 4.88), (1.0, 5.0), (3.0, 6.0), (2.0, 8.0)]
    many = sim.simulate_batch(states, [1, 1, 1, 1], np.tile(draw, (4, 1)), spread=0.0)
    assert many.shape == (4, 16, 2)
    np.testing.assert_array_equal(many[:, 0][1:], states[1:, 0])  # untouched stones stay
    one_state = sim.simulate_batch(states[1], 1, np.tile(draw, (5, 1)), spread=0.0)
    assert one_state.shape == (5, 16, 2) and (one_state == one_state[0]).all()
    one_shot = sim.simulate_batch(states, 1, draw, spread=0.0)
    np.testing.assert_array_equal(one_shot, many)
    assert list(sim.score_batch(many, 2)) == [sim.score(GameState(s, 2)) for s in many]
    # Counted for the hammer, every score turns round; a blank end stays 0.
    assert list(sim.score_batch(many, 2, side="hammer")) == \
        [GameState(s, 2).score(side="hammer") for s in many] == \
        [-v for v in sim.score_batch(many, 2)]
    with pytest.raises(ValueError, match="hammer"):
        sim.score(GameState(many[0], 2), side="B")


def test_trace_ends_where_the_shot_ends():
    sim = Simulator(5)
    state = GameState(HOUSE_STONES, shot=7)
    hit = sim.create_hit_shot(2.375, 4.88, 1, 16.0)
    after, times, frames = sim.simulate(state, hit, trace=True)
    sim.seed(5)
    assert sim.simulate(state, hit) == after
    assert times[0] == 0 and np.all(np.diff(times) > 0) and frames.shape == (len(times), 16, 2)
    in_play = after.in_play()
    np.testing.assert_array_equal(frames[-1][in_play], after.stones[in_play])


def test_state_converts_to_arrays_records_and_back():
    state = GameState.from_array(np.array(HOUSE_STONES, np.float64).reshape(-1), shot=7, end=3)
    assert state.stones.dtype == np.float32 and state.stones.shape == (16, 2)
    np.testing.assert_array_equal(np.asarray(state), state.to_array())
    record = state.to_record()
    assert record[1] == [2.0, 5.3] and record[7] == [0.0, 0.0]  # shortest float32 text
    again = GameState.from_record({"shot": 6, "stones": record}, end=3)
    assert again == state and again is not state
    assert pickle.loads(pickle.dumps(state)) == state
    copy = state.copy()
    copy.stones[0] = (1.0, 1.0)
    assert state.stones[0, 0] == np.float32(2.375)
    assert list(state.in_play()) == [True] * 7 + [False] * 9
    assert state.own_slots()[:2] == [1, 3] and state.opponent_slots()[:2] == [0, 2]


def test_simulators_on_threads_each_keep_their_own_sequence():
    from concurrent.futures import ThreadPoolExecutor
    rows = np.tile(np.array(Simulator.create_shot(2.375, 4.88, 0), np.float32), (2000, 1))
    empty = np.zeros((16, 2), np.float32)

    def run(seed):
        return Simulator(seed).simulate_batch(empty, 0, rows)

    with ThreadPoolExecutor(4) as pool:
        results = list(pool.map(run, [1, 2, 1, 2]))
    np.testing.assert_array_equal(results[0], results[2])
    np.testing.assert_array_equal(results[1], results[3])
    assert not np.array_equal(results[0], results[1])


EMPTY = np.zeros((16, 2), np.float32)
ROW = np.array([[0.08, -2.1, 0]], np.float32)
BAD_CALLS = [
    ("stones shape", lambda s: s.simulate_batch(np.zeros((3, 15, 2)), 0, ROW), ValueError, "shape"),
    ("stones dtype", lambda s: s.simulate_batch(EMPTY.astype(complex), 0, ROW), TypeError, "complex"),
    ("stones text", lambda s: s.simulate_batch("stones", 0, ROW), TypeError, "real numbers"),
    ("stones nan", lambda s: s.simulate_batch(np.full((16, 2), np.nan), 0, ROW), ValueError, "finite"),
    ("stones too big for float32", lambda s: s.simulate_batch(np.full((16, 2), 1e300), 0, ROW),
     ValueError, "finite"),
    ("shot index float", lambda s: s.simulate_batch(EMPTY, 1.5, ROW), TypeError, "integers"),
    ("shot index full end", lambda s: s.simulate_batch(EMPTY, 16, ROW), ValueError, "0..15"),
    ("shot index count", lambda s: s.simulate_batch(np.zeros((3, 16, 2)), [0, 1], ROW), ValueError,
     "one per state"),
    ("shots shape", lambda s: s.simulate_batch(EMPTY, 0, np.zeros((2, 2))), ValueError, "(n, 3)"),
    ("shots spin", lambda s: s.simulate_batch(EMPTY, 0, [[0.1, -2, 0.5]]), ValueError, "spin"),
    ("shots inf", lambda s: s.simulate_batch(EMPTY, 0, [[np.inf, -2, 0]]), ValueError, "finite"),
    ("counts differ", lambda s: s.simulate_batch(np.zeros((3, 16, 2)), 0, np.zeros((2, 3))),
     ValueError, "as many"),
    ("spread nan", lambda s: s.simulate_batch(EMPTY, 0, ROW, np.nan), ValueError, "spread"),
    ("spread negative", lambda s: s.simulate(GameState(), (0.1, -2, 0), -0.1), ValueError, "spread"),
    ("spread past float32", lambda s: s.simulate_batch(EMPTY, 0, ROW, 1e39), ValueError, "spread"),
    ("spread past float32, one shot", lambda s: s.simulate(GameState(), (0.1, -2, 0), 1e39),
     ValueError, "spread"),
    ("shot index past int64", lambda s: s.simulate_batch(EMPTY, np.uint64(2**63), ROW), ValueError,
     "shot_index 9223372036854775808 is outside"),
    ("shots too big for memory",
     lambda s: s.simulate_batch(EMPTY, 0, np.broadcast_to(np.float64(0.1), (10**12, 3))),
     MemoryError, "does not fit in memory"),
    ("shot nan", lambda s: s.simulate(GameState(), (np.nan, -2, 0)), ValueError, "finite"),
    ("shot spin", lambda s: s.simulate(GameState(), (0.1, -2, 2)), ValueError, "spin"),
    ("shot not a triple", lambda s: s.simulate(GameState(), (0.1, -2)), TypeError, "(x, y, spin)"),
    ("state not a state", lambda s: s.simulate(EMPTY, (0.1, -2, 0)), TypeError, "GameState"),
    ("full end", lambda s: s.simulate(GameState(shot=16), (0.1, -2, 0)), ValueError, "0..15"),
    ("target inf", lambda s: s.create_shot(np.inf, 4.88, 0), ValueError, "finite"),
    ("hit power nan", lambda s: s.create_hit_shot(2.3, 4.88, 0, np.nan), ValueError, "finite"),
    ("target spin", lambda s: s.create_shot(2.3, 4.88, -1), ValueError, "spin"),
    ("score shot index", lambda s: s.score_batch(EMPTY, 17), ValueError, "0..16"),
    ("state stones shape", lambda s: GameState(np.zeros((15, 2))), ValueError, "shape"),
    ("state stones nan", lambda s: GameState(np.full((16, 2), np.nan)), ValueError, "finite"),
    ("state shot", lambda s: GameState(shot=17), ValueError, "0..16"),
    ("state stones text", lambda s: GameState([["a", "b"]] * 16), TypeError, "16 pairs"),
    ("seed negative", lambda s: Simulator(-1), ValueError, "seed"),
    ("seed float", lambda s: Simulator(1.5), TypeError, "seed"),
]


@pytest.mark.parametrize("call,error,words", [c[1:] for c in BAD_CALLS], ids=[c[0] for c in BAD_CALLS])
def test_bad_input_raises_a_clear_exception(call, error, words):
    with pytest.raises(error, match=None) as e:
        call(Simulator(1))
    assert words in str(e.value)


def test_the_rules_on_request_keep_a_guard_of_the_first_five_stones():
    """A hit on the other side's centre guard at shot 1: played as physics it
    removes the guard; with rules the stones go back and the hitter is out."""
    guard = GameState(shot=1)
    guard.stones[0] = (2.375, 8.0)
    hit = Simulator.create_hit_shot(2.375, 8.0, 0, 6.0)
    plain = Simulator(1).simulate(guard, hit, 0.0)
    assert not curling.in_play(*plain.stones[0])
    ruled = Simulator(1).simulate(guard, hit, 0.0, rules=True)
    np.testing.assert_array_equal(ruled.stones[0], guard.stones[0])
    assert ruled.shot == 2 and not ruled.stones[1].any()
    stones = np.stack([guard.stones, guard.stones])
    batch = Simulator(1).simulate_batch(stones, [1, 5], hit, 0.0, rules=True)
    np.testing.assert_array_equal(batch[0], ruled.stones)  # shot 1: the rule holds
    assert not curling.in_play(*batch[1][0])               # shot 5: the rule is over
