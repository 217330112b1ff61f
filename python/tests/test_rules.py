"""The Python package's rules held against each other and against the built
library's C entry point: scoring (GameState.score, rules.end_points, the batch
score and GetScore), the five-rock rule one state at a time and in batches,
who delivers, the next hammer and the game's end, on a table of edge cases
(each line, the house's edge, the guard zone's edges, the back line) and on
random positions crowded on the lines."""

import ctypes

import numpy as np
import pytest

from conftest import BIN_DIR
from curling import GameState, _physics, rules
from test_bindings import CState, StonePos

TX, TY = np.float32(_physics.TEE_X), np.float32(_physics.TEE_Y)
PAST_BACK_LINE = (TX, np.float32(2.9055))  # in the house, wholly past the back line
ON_BACK_LINE = (TX, np.nextafter(np.float32(2.906), np.float32(3)))  # the first float in play


@pytest.fixture(scope="module")
def get_score():
    lib = ctypes.CDLL(str(BIN_DIR / "CurlingSimulator.dll"))
    lib.GetScore.argtypes = [ctypes.POINTER(CState)]

    def score(stones, shot):
        s = CState()
        s.shot_index = shot
        for i, (x, y) in enumerate(np.asarray(stones, np.float32).tolist()):
            s.stones[i] = StonePos(x, y)
        return lib.GetScore(ctypes.byref(s))
    return score


def lie(shot, stones):
    s = GameState(shot=shot)
    for i, xy in stones.items():
        s.stones[i] = xy
    return s


def agreed_score(state, get_score):
    """The score every entry point gives `state`, checked equal across them."""
    score = state.score()
    assert get_score(state.stones, state.shot) == score
    assert state.in_play().tolist() == [i < state.shot and _physics.in_play(x, y)
                                        for i, (x, y) in enumerate(state.stones.tolist())]
    assert _physics.score_batch(state.stones[None], state.shot)[0] == score
    for hammer in (0, 1):
        points = rules.end_points(state, hammer)
        assert points[1 - hammer] - points[hammer] == score and min(points) == 0
    return score


SCORE_CASES = [
    ("one stone on the tee", 1, {0: (TX, TY)}, 1),
    ("odd side nearest", 2, {0: (TX + 0.5, TY), 1: (TX + 0.2, TY)}, -1),
    ("the exact tie of the nearest", 2, {0: (TX + 0.3, TY), 1: (TX - 0.3, TY)}, 0),
    ("house edge across, inside", 1, {0: (TX + np.float32(1.97499), TY)}, 1),
    ("house edge across, outside", 1, {0: (TX + np.float32(1.97501), TY)}, 0),
    ("house edge toward the hog line, outside", 1, {0: (TX, 6.85501)}, 0),
    ("in the house, wholly past the back line", 1, {0: PAST_BACK_LINE}, 0),
    ("on the back line's edge: still in play", 1, {0: ON_BACK_LINE}, 1),
    ("a stone past the back line hides no farther stone", 2,
     {0: PAST_BACK_LINE, 1: (TX + np.float32(0.06), 2.9061)}, -1),
    ("undelivered slots do not count", 1, {0: (TX + 0.5, TY), 1: (TX, TY)}, 1),
]


@pytest.mark.parametrize("shot,stones,score", [c[1:] for c in SCORE_CASES],
                         ids=[c[0] for c in SCORE_CASES])
def test_score_edges(shot, stones, score, get_score):
    assert agreed_score(lie(shot, stones), get_score) == score


def agreed_restoration(before, after):
    """Whether the five-rock rule restores the shot, one state at a time and in
    a batch alike, with the same stones left."""
    one = after.copy()
    restored = rules.apply_free_guard_zone(before, one)
    batch = after.stones[None].copy()
    assert list(rules.apply_free_guard_zone_batch(before.stones, before.shot, batch)) == [restored]
    np.testing.assert_array_equal(batch[0], one.stones)
    expected = before.stones.copy() if restored else after.stones
    if restored:
        expected[before.shot] = 0
    np.testing.assert_array_equal(one.stones, expected)
    return restored


GUARD_CASES = [
    # name, where the other side's stone 0 lay before shot 1 removed it, restored
    ("a centre guard", (TX, 8.0), True),
    ("short of the tee line", (0.35, 4.8799), False),
    ("just past the tee line, beside the house", (0.35, 4.8801), True),
    ("short of the hog line", (TX, 11.2809), True),
    ("on the hog line", (TX, 11.2811), False),
    ("the house's edge, inside", (TX, 6.85499), False),
    ("the house's edge, outside", (TX, 6.85501), True),
    ("touching the side line", (0.145, 8.0), False),
    ("inside the side line", (0.1451, 8.0), True),
]


@pytest.mark.parametrize("guard,restored", [c[1:] for c in GUARD_CASES],
                         ids=[c[0] for c in GUARD_CASES])
def test_free_guard_zone_edges(guard, restored):
    before = lie(1, {0: guard})
    after = lie(2, {1: (TX, TY)})
    assert agreed_restoration(before, after) == restored


def test_a_guard_pushed_wholly_past_the_back_line_is_out_of_play():
    before = lie(1, {0: (TX, 8.0)})
    assert agreed_restoration(before, lie(2, {0: PAST_BACK_LINE, 1: (TX, TY)}))
    assert not agreed_restoration(before, lie(2, {0: (TX, 4.5), 1: (TX, TY)}))


def near_line(rng, lines, lo, hi):
    """A coordinate on one of `lines` give or take three floats, or anywhere in lo..hi."""
    k = rng.integers(len(lines) + 1)
    if k == len(lines):
        return np.float32(rng.uniform(lo, hi))
    v = np.float32(lines[k])
    for _ in range(abs(steps := int(rng.integers(-3, 4)))):
        v = np.nextafter(v, np.float32(-1e9 if steps < 0 else 1e9))
    return v


def random_stone(rng):
    p = _physics
    kind = rng.integers(5)
    if kind == 0:
        return (0.0, 0.0)
    if kind == 1:  # on the house's circle, give or take a float
        a, r = rng.uniform(0, 2 * np.pi), p.HOUSE_RADIUS * (1 + rng.uniform(-1e-7, 1e-7))
        return (p.TEE_X + r * np.cos(a), p.TEE_Y + r * np.sin(a))
    if kind == 2:  # across the back line, in the house
        return (near_line(rng, [p.TEE_X], 2.2, 2.55),
                near_line(rng, [p.BACK_LINE_Y - p.STONE_RADIUS, p.TEE_Y - p.HOUSE_RADIUS], 2.9, 2.91))
    if kind == 3:  # the guard zone's lines
        return (near_line(rng, [p.STONE_RADIUS, p.SHEET_WIDTH - p.STONE_RADIUS], 0.1, 4.7),
                near_line(rng, [p.TEE_Y, p.HOG_LINE_Y, p.TEE_Y + p.HOUSE_RADIUS], 4.8, 11.4))
    return (rng.uniform(0.35, 4.4), rng.uniform(2.85, 6.9))


def test_random_positions_on_the_lines(get_score):
    rng = np.random.default_rng(20270103)
    scored = restored = 0
    for _ in range(3000):
        before = GameState([random_stone(rng) for _ in range(16)], shot=int(rng.integers(0, 17)))
        scored += agreed_score(before, get_score) != 0
        if before.shot > 15:
            continue
        after = before.copy()
        after.shot = before.shot + 1
        for _ in range(rng.integers(0, 4)):
            slot = rng.integers(max(before.shot, 1))
            after.stones[slot] = (0, 0) if rng.integers(2) else random_stone(rng)
        restored += agreed_restoration(before, after)
    assert scored > 500 and restored > 20  # both sides of each rule are reached


def test_who_delivers_the_next_hammer_and_the_game_end():
    for hammer in (0, 1):
        assert [rules.side_to_deliver(hammer, s) for s in range(16)] == [1 - hammer, hammer] * 8
        assert rules.next_hammer(hammer, (0, 0)) == hammer      # a blank end: it stays
    assert rules.next_hammer(1, (2, 0)) == 1                    # side 0 stole: it throws first
    assert rules.next_hammer(1, np.array([0, 1])) == 0          # the hammer scored: it passes
    assert [rules.game_is_over(10, 2, n, (4, 4)) for n in (9, 10, 11, 12)] == [False] * 3 + [True]
    assert rules.game_is_over(10, 2, 10, [5, 4]) and not rules.game_is_over(10, 2, 9, [5, 0])


@pytest.mark.parametrize("call,error", [
    (lambda: rules.side_to_deliver(2, 0), ValueError),
    (lambda: rules.side_to_deliver(0, 16), ValueError),
    (lambda: rules.next_hammer(0, (1,)), TypeError),
    (lambda: rules.next_hammer(0, (1.5, 0)), TypeError),
    (lambda: rules.game_is_over(10, 2, 10, "ab"), TypeError),
    (lambda: rules.end_points(GameState(), 3), ValueError),
    (lambda: rules.apply_free_guard_zone_batch(np.zeros((16, 2)), 1, np.zeros((2, 16, 2))), TypeError),
    (lambda: rules.apply_free_guard_zone_batch(np.zeros((16, 2)), 1, [[0, 0]] * 16), TypeError),
    (lambda: _physics.apply_free_guard_zone(np.zeros((16, 2)), 16, np.zeros((16, 2), np.float32)),
     ValueError),
], ids=["hammer 2", "shot 16", "one point", "a float point", "a string", "end_points hammer 3",
        "float64 after", "a list after", "no shot at 16"])
def test_bad_input_gets_a_clear_error(call, error):
    with pytest.raises(error):
        call()
