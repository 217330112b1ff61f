"""The environment: the referee's rules replayed from a referee game, whole
episodes against each kind of opponent, seeding, rewards, spaces, errors,
and its registration with Gymnasium."""

import json
import os
import subprocess
import sys
import textwrap
import time

import numpy as np
import pytest

from conftest import BIN_DIR
import curling
from curling import DEFAULT_SPREAD, GameState, Simulator
from curling import actions, rules
from curling.env import CurlingEnv
from curling.player import Player
from curling.program import PlayerError


def test_rules_replay_a_referee_game_shot_for_shot(tmp_path):
    """The referee's generator is seeded with the game's seed: playing the
    record's shots on Simulator(seed) with the Python rules must give every
    stone, five-rock restoration, end score and hammer of the record."""
    record = tmp_path / "game.jsonl"
    player = str(BIN_DIR / "curling-player")
    subprocess.run([str(BIN_DIR / "curling-match"), "--seed", "3", "--quiet", "--record",
                    str(record), player, player], check=True, capture_output=True, timeout=120)
    game = json.loads(record.read_text())
    sim = Simulator(game["seed"])
    hammer, totals, restorations = 1 if game["rules"]["first_hammer"] == "B" else 0, [0, 0], 0
    for end in game["ends"]:
        assert "AB"[hammer] == end["hammer"]
        state = rules.empty_end(end["end"])
        for shot in end["shots"]:
            assert shot["side"] == "AB"[rules.side_to_deliver(hammer, state.shot)]
            v = shot["vector"]
            after = sim.simulate(state, (v["x"], v["y"], v["spin"]), game["rules"]["spread"])
            restored = rules.apply_free_guard_zone(state, after)
            assert restored == shot["free_guard_zone_restored"]
            assert after.to_record() == shot["stones"], (end["end"], shot["shot"])
            restorations += restored
            state = after
        points = rules.end_points(state, hammer)
        assert {"A": points[0], "B": points[1]} == end["score"]
        totals = [totals[0] + points[0], totals[1] + points[1]]
        hammer = rules.next_hammer(hammer, points)
    assert {"A": totals[0], "B": totals[1]} == game["score"]
    assert restorations > 0  # this seed's game has the five-rock rule at work


FGZ_CASES = [
    # name, shot, stones before (slot: x, y), stones after, restored
    ("guard of the other side removed", 1, {0: (2.4, 8.0)}, {0: (0, 0), 1: (2.4, 6.0)}, True),
    ("own guard removed", 2, {0: (2.4, 8.0), 1: (1.0, 9.0)}, {0: (0, 0), 1: (1.0, 9.0), 2: (2, 5)}, False),
    ("stone in the house removed", 1, {0: (2.4, 5.0)}, {0: (0, 0), 1: (2.4, 6.0)}, False),
    ("guard moved but in play", 1, {0: (2.4, 8.0)}, {0: (2.0, 7.0), 1: (2.4, 6.0)}, False),
    ("fifth stone delivered", 5, {0: (2.4, 8.0)}, {0: (0, 0), 5: (2.4, 6.0)}, False),
]


@pytest.mark.parametrize("shot,before,after,restored", [c[1:] for c in FGZ_CASES],
                         ids=[c[0] for c in FGZ_CASES])
def test_five_rock_rule(shot, before, after, restored):
    def state(stones, n):
        s = GameState(shot=n)
        for i, xy in stones.items():
            s.stones[i] = xy
        return s
    b, a = state(before, shot), state(after, shot + 1)
    expected = b.stones.copy() if restored else a.stones.copy()
    assert rules.apply_free_guard_zone(b, a) == restored
    if restored:
        expected[shot] = 0
    np.testing.assert_array_equal(a.stones, expected)


def play(env, seed, actions=None):
    """A whole episode; the observations, rewards and the last info."""
    obs, info = env.reset(seed=seed)
    observations, rewards = [obs], []
    env.action_space.seed(seed)
    done = False
    while not done:
        action = env.action_space.sample() if actions is None else actions(obs)
        obs, reward, done, truncated, info = env.step(action)
        assert not truncated
        observations.append(obs)
        rewards.append(reward)
    return observations, rewards, info


def test_a_whole_game_against_the_rule_set():
    env = CurlingEnv(ends=4, extra_ends=1)
    observations, rewards, info = play(env, seed=1)
    assert all(env.observation_space.contains(o) for o in observations)
    record = env.record()
    assert all(e["complete"] for e in record["ends"]) and len(record["ends"]) >= 4
    assert len(rewards) == 8 * len(record["ends"])  # the agent delivers half of each end
    agent, opponent = info["score"]
    assert sum(rewards) == agent - opponent
    assert {"A": agent, "B": opponent} == record["score"]
    assert info["result"] == ("win" if agent > opponent else "loss" if opponent > agent else "draw")
    assert observations[-1]["shot"] == 16
    # Each end's hammer follows from the one before.
    for prev, end in zip(record["ends"], record["ends"][1:]):
        h = "AB".index(prev["hammer"])
        assert end["hammer"] == "AB"[rules.next_hammer(h, (prev["score"]["A"], prev["score"]["B"]))]
    with pytest.raises(RuntimeError, match="reset"):
        env.step(env.action_space.sample())


def test_the_same_seed_gives_the_same_game_and_game_rewards_come_at_the_end():
    a, b = CurlingEnv(ends=2), CurlingEnv(ends=2, reward="game")
    obs_a, rewards_a, _ = play(a, seed=9)
    obs_b, rewards_b, info_b = play(b, seed=9)
    assert len(obs_a) == len(obs_b)
    for x, y in zip(obs_a, obs_b):
        np.testing.assert_array_equal(x["stones"], y["stones"])
    assert rewards_b[:-1] == [0.0] * (len(rewards_b) - 1)
    assert rewards_b[-1] == {"win": 1.0, "loss": -1.0, "draw": 0.0}[info_b["result"]]
    obs_c, _, _ = play(a, seed=10)
    assert not all(np.array_equal(x["stones"], y["stones"]) for x, y in zip(obs_a, obs_c))


def test_hammer_option_decides_who_throws_first():
    env = CurlingEnv(ends=1)
    obs, _ = env.reset(seed=1, options={"hammer": "opponent"})
    assert obs["hammer"] == 0 and obs["shot"] == 0  # the agent throws first
    obs, _ = env.reset(seed=1, options={"hammer": "agent"})
    assert obs["hammer"] == 1 and obs["shot"] == 1  # the opponent's first stone is already played
    assert np.count_nonzero(obs["stones"].any(axis=1)) <= 1


def test_a_whole_game_against_the_built_player_program():
    env = CurlingEnv(opponent=str(BIN_DIR / "curling-player"), ends=2, extra_ends=0,
                     action="velocity")
    tee_draw = Simulator.create_shot(2.375, 4.88, 0)
    _, rewards, info = play(env, seed=4, actions=lambda obs: tee_draw)
    env.close()
    assert len(rewards) == 16 and sum(rewards) == info["score"][0] - info["score"][1]


def test_a_program_may_end_its_replies_with_a_line_break():
    code = ("import sys\nfor l in sys.stdin:\n    r = {'ISREADY': 'READYOK\\n', 'GO': "
            "'BESTSHOT 0.085 -2.125 0\\r\\n'}.get(l.strip())\n"
            "    if r: sys.stdout.write(r); sys.stdout.flush()")
    env = CurlingEnv(opponent=[sys.executable, "-c", code], ends=1, extra_ends=0)
    play(env, seed=3)
    env.close()
    shots = [s["vector"] for s in env.record()["ends"][0]["shots"] if s["side"] == "B"]
    assert shots == [{"x": 0.085, "y": -2.125, "spin": 0}] * 8


class TeeDrawer(Player):
    def go(self, state):
        return self.simulator.create_shot(2.375, 4.88, 1)


def test_a_player_object_as_the_opponent():
    env = CurlingEnv(opponent=TeeDrawer(), ends=1, extra_ends=0)
    _, _, info = play(env, seed=2)
    shots = [s for s in env.record()["ends"][0]["shots"] if s["side"] == "B"]
    assert len(shots) == 8 and all(s["vector"]["spin"] == 1 for s in shots)


BAD_PROGRAMS = [
    ("illegal spin", "import sys\nfor l in sys.stdin:\n    r = {'ISREADY': 'READYOK', 'GO': 'BESTSHOT 0.1 -2.1 7'}.get(l.strip())\n    if r: sys.stdout.write(r); sys.stdout.flush()", "BESTSHOT 0.1 -2.1 7"),
    ("garbage", "import sys\nfor l in sys.stdin:\n    r = {'ISREADY': 'READYOK', 'GO': 'shoot!'}.get(l.strip())\n    if r: sys.stdout.write(r); sys.stdout.flush()", "not a BESTSHOT"),
    ("exits", "import sys\nsys.stdout.write(sys.stdin.readline() and '')\n", "ended"),
]


@pytest.mark.parametrize("code,words", [p[1:] for p in BAD_PROGRAMS], ids=[p[0] for p in BAD_PROGRAMS])
def test_a_program_that_breaks_the_protocol_raises(code, words):
    env = CurlingEnv(opponent=[sys.executable, "-c", code], hammer="agent")
    with pytest.raises(PlayerError, match=words):
        env.reset(seed=1)
    assert env.opponent.process is None  # killed and reaped in reset() too
    with pytest.raises(RuntimeError, match="opponent failed"):
        env.step(env.action_space.sample())
    env.close()


@pytest.mark.parametrize("mode,action,error", [
    ("velocity", [0.1, -2.0], ValueError), ("velocity", [np.nan, -2.0, 0], ValueError),
    ("velocity", "abc", TypeError), ("velocity", [1e300, -2.0, 0], ValueError),
    ("call", [0.1, -2.0, 0], ValueError), ("call", [0, 0, np.inf, 0], ValueError),
    ("call", "abcd", TypeError)])
def test_bad_actions_raise_and_the_game_goes_on(mode, action, error):
    env = CurlingEnv(ends=1, action=mode)
    env.reset(seed=1)
    with pytest.raises(error):
        env.step(action)
    env.step(env.action_space.sample())  # a bad action is the agent's, not a failure


def test_random_calls_land_most_shots_in_play_and_calls_reach_their_targets():
    """The default action space's samples, played from an empty sheet with the
    referee's error: most stay in play and many reach the house (the raw
    release box sent 95% out of play)."""
    space = CurlingEnv().action_space
    space.seed(5)
    rows = np.array([actions.shot_of(space.sample()) for _ in range(4000)], np.float32)
    after = Simulator(5).simulate_batch(np.zeros((16, 2), np.float32), 0, rows, DEFAULT_SPREAD)
    in_play = np.mean([curling.in_play(x, y) for x, y in after[:, 0].tolist()])
    in_house = np.mean([curling.in_house(x, y) for x, y in after[:, 0].tolist()])
    assert in_play > 0.6 and in_house > 0.25, (in_play, in_house)
    # A called draw is the draw to that point; a called hit removes the stone it is aimed at.
    assert actions.shot_of(actions.call(2.375, 4.88)) == pytest.approx(
        Simulator.create_shot(2.375, 4.88, 0), abs=1e-6)
    assert actions.target_of(actions.call(1.5, 7.0, 3.0, 1)) == pytest.approx((1.5, 7.0, 3.0, 1))
    guard = GameState(shot=1)
    guard.stones[0] = (2.0, 8.0)
    hit = Simulator(1).simulate(guard, actions.shot_of(actions.call(2.0, 8.0, 6.0)), 0.0)
    assert not curling.in_play(*hit.stones[0])
    # Outside the box a call is clipped to it.
    assert actions.target_of([5, -5, 9, 1]) == actions.target_of([1, -1, 1, 1])


def test_bad_options_raise():
    with pytest.raises(ValueError, match="reward"):
        CurlingEnv(reward="points")
    with pytest.raises(ValueError, match="hammer"):
        CurlingEnv().reset(options={"hammer": "me"})
    with pytest.raises(TypeError, match="opponent"):
        CurlingEnv(opponent=42)


def test_registers_itself_with_gymnasium_when_installed(tmp_path):
    """A stand-in gymnasium package records the registration."""
    fake = tmp_path / "gymnasium"
    fake.mkdir()
    (fake / "__init__.py").write_text(textwrap.dedent("""
        registry = {}
        class Env:
            def reset(self, *, seed=None, options=None):
                import numpy as np
                self.np_random = np.random.default_rng(seed)
        def register(id, entry_point):
            registry[id] = entry_point
    """))
    (fake / "spaces.py").write_text("from curling.spaces import Box, Discrete, Dict\n")
    code = ("import gymnasium, curling.env as e; print(gymnasium.registry); "
            "env = e.CurlingEnv(ends=1); env.reset(seed=1); print(isinstance(env, gymnasium.Env))")
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, timeout=60,
                         env={**os.environ, "PYTHONPATH": os.pathsep.join(
                             [str(tmp_path)] + [p for p in [os.environ.get("PYTHONPATH")] if p])})
    assert out.returncode == 0, out.stderr
    assert out.stdout.split("\n")[:2] == ["{'curling/Curling-v0': 'curling.env:CurlingEnv', "
                                           "'curling/CurlingShot-v0': "
                                           "'curling.shot_env:CurlingShotEnv'}", "True"]


class FailsOnSecondGo(Player):
    def __init__(self):
        super().__init__()
        self.calls = 0

    def go(self, state):
        self.calls += 1
        if self.calls == 2:
            raise KeyError("no shot today")
        return self.simulator.create_shot(2.375, 4.88, 0)


def test_after_a_player_object_fails_every_step_raises_until_reset():
    env = CurlingEnv(opponent=FailsOnSecondGo(), ends=1, extra_ends=0, hammer="opponent")
    env.reset(seed=1)
    draw = actions.call(2.375, 4.88)
    env.step(draw)
    with pytest.raises(KeyError):
        env.step(draw)
    for _ in range(2):
        with pytest.raises(RuntimeError, match="opponent failed.*reset"):
            env.step(draw)
    env.reset(seed=1)
    _, _, done, _, _ = env.step(draw)  # the player's third go plays again
    assert not done


# The first GO of all (a flag file records it) is answered after the time limit.
LATE_FIRST_REPLY = """
import os, sys, time
flag = sys.argv[1]
for line in sys.stdin:
    word = line.split()[0] if line.split() else ""
    if word == "ISREADY":
        sys.stdout.write("READYOK"); sys.stdout.flush()
    elif word == "GO":
        if not os.path.exists(flag):
            open(flag, "w").close()
            time.sleep(1.0)
            sys.stdout.write("BESTSHOT 0.1111 -2.1111 0"); sys.stdout.flush()
        else:
            sys.stdout.write("BESTSHOT 0.2222 -2.2222 1"); sys.stdout.flush()
"""

EXITS_ON_SECOND_GO = """
import sys
gos = 0
for line in sys.stdin:
    word = line.split()[0] if line.split() else ""
    if word == "ISREADY":
        sys.stdout.write("READYOK"); sys.stdout.flush()
    elif word == "GO":
        gos += 1
        if gos == 2:
            sys.exit(3)
        sys.stdout.write("BESTSHOT 0.2222 -2.2222 1"); sys.stdout.flush()
"""


@pytest.mark.parametrize("code,words", [(LATE_FIRST_REPLY, "within"), (EXITS_ON_SECOND_GO, "ended")],
                         ids=["late reply", "exits"])
def test_a_failed_program_is_reaped_and_its_late_reply_reaches_no_later_game(tmp_path, code, words):
    from curling.program import ProgramPlayer
    program = ProgramPlayer([sys.executable, "-c", code, str(tmp_path / "flag")],
                            shot_limit=0.3)
    env = CurlingEnv(opponent=program, ends=1, extra_ends=0, hammer="opponent")
    env.reset(seed=1)
    draw = actions.call(2.375, 4.88)
    process = program.process
    with pytest.raises(PlayerError, match=words):
        for _ in range(8):
            env.step(draw)
    assert program.process is None and process.returncode is not None  # reaped, no zombie
    with pytest.raises(RuntimeError, match="opponent failed"):
        env.step(draw)
    if code is EXITS_ON_SECOND_GO:
        return
    time.sleep(1.0)  # the late reply would be written by now
    env.reset(seed=1)
    done = False
    while not done:
        _, _, done, _, _ = env.step(draw)
    shots = [s["vector"] for s in env.record()["ends"][0]["shots"] if s["side"] == "B"]
    assert shots == [{"x": 0.2222, "y": -2.2222, "spin": 1}] * 8


def test_a_spread_that_overflows_single_precision_is_refused():
    for spread in (1e39, -1.0, float("nan")):
        with pytest.raises(ValueError, match="spread"):
            CurlingEnv(spread=spread)


def test_reset_starts_from_a_given_position():
    stones = np.zeros((16, 2), np.float32)
    stones[:6] = [(2.375, 4.88), (2.0, 8.0), (2.6, 5.2), (0, 0), (1.9, 4.5), (2.4, 7.5)]
    env = CurlingEnv(ends=4, extra_ends=0)
    obs, _ = env.reset(seed=1, options={"stones": stones, "shot": 6, "end": 3, "score": (5, 4),
                                        "hammer": "opponent"})
    # The agent, without the hammer, delivers the even slots: shot 6 is its own.
    assert obs["shot"] == 6 and obs["end"] == 3 and obs["hammer"] == 0
    np.testing.assert_array_equal(obs["stones"], stones)
    assert obs["score"].tolist() == [5, 4] and env.observation_space.contains(obs)
    # The last stone of the last end, the opponent's seventh already played: one step ends it.
    state = GameState(stones, shot=6, end=3)
    obs, _ = env.reset(seed=1, options={"state": state, "hammer": "agent", "score": (5, 4)})
    assert obs["shot"] == 7 and obs["hammer"] == 1
    last = GameState(obs["stones"], 14, 3)
    obs, _ = env.reset(seed=1, options={"state": last, "hammer": "agent", "score": (5, 4)})
    assert obs["shot"] == 15
    _, reward, done, _, info = env.step(actions.call(2.375, 4.88))
    assert done and sum(info["score"]) == 9 + abs(reward)


@pytest.mark.parametrize("options,error,words", [
    ({"stone": []}, ValueError, "unknown reset options ['stone']"),
    ({"shot": 16}, ValueError, "complete end"),
    ({"shot": 2, "stones": np.ones((16, 2))}, ValueError, "not delivered yet"),
    ({"end": 4}, ValueError, "0..3"),
    ({"score": (1, -1), "end": 1}, ValueError, "score"),
    ({"score": (9, 0), "end": 1}, ValueError, "cannot be reached"),
    ({"state": GameState(), "shot": 1}, ValueError, "not both"),
    ({"state": np.zeros((16, 2))}, TypeError, "GameState"),
    ({"hammer": "me"}, ValueError, "hammer"),
], ids=["unknown", "complete end", "undelivered stones", "end", "negative score",
        "unreachable score", "state and shot", "state not a state", "hammer"])
def test_bad_reset_options_raise_and_leave_the_environment_usable(options, error, words):
    env = CurlingEnv(ends=2, extra_ends=2)
    with pytest.raises(error) as e:
        env.reset(seed=1, options=options)
    assert words in str(e.value)
    env.reset(seed=1)
    env.step(env.action_space.sample())


def test_the_one_shot_environment():
    from curling.shot_env import CurlingShotEnv
    env = CurlingShotEnv()
    obs, _ = env.reset(seed=3)
    assert obs["shot"] == 15 and env.observation_space.contains(obs)
    assert np.count_nonzero(obs["stones"].any(axis=1)) >= 1  # the rule set's end, played out
    again, _ = env.reset(seed=3)
    np.testing.assert_array_equal(obs["stones"], again["stones"])
    _, reward, done, truncated, info = env.step(env.action_space.sample())
    assert done and not truncated and info["state"].shot == 16
    assert reward == -info["state"].score()  # the hammer delivers slot 15: odd slots are its
    with pytest.raises(RuntimeError, match="reset"):
        env.step(env.action_space.sample())
    # From a given position: a stone of the other side on the tee, hit out with no error.
    tee = GameState(shot=1)
    tee.stones[0] = (2.375, 4.88)
    env = CurlingShotEnv(spread=0.0)
    env.reset(seed=1, options={"state": tee})
    _, reward, _, _, info = env.step(actions.call(2.375, 4.88, 2.0))
    assert not curling.in_play(*info["state"].stones[0]) and reward == 1.0  # the agent lies shot
    with pytest.raises(ValueError, match="unknown reset options"):
        env.reset(options={"hammer": "agent"})
