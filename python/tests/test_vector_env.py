"""The vectorised environment against Game objects playing the same shots
(with no random error, so that both play the same physics): the same
stones, rewards, hammers and final scores, with games restarting as they end
and leaving their last observation in the final-observation keys; against
opponents of every kind, whose view of the game (SETSTATE, SCORE) is theirs."""

import sys

import numpy as np
import pytest

from conftest import BIN_DIR
from curling import actions
from curling.game import Game
from curling.player import Player
from curling.program import PlayerError
from curling.vector_env import CurlingVectorEnv


def test_every_row_plays_the_game_a_game_object_plays():
    n = 5
    env = CurlingVectorEnv(n, ends=2, extra_ends=1, spread=0.0, hammer="B", opponent=None)
    obs, _ = env.reset(seed=2)
    games = [Game(ends=2, extra_ends=1, spread=0.0, seed=0) for _ in range(n)]
    finished = 0
    env.action_space.seed(2)
    for _ in range(16 * 3 + 20):
        assert env.observation_space.contains(obs)
        calls = env.action_space.sample()
        for k, g in enumerate(games):
            np.testing.assert_array_equal(obs["stones"][k], g.state.stones)
            assert obs["shot"][k] == g.state.shot and obs["end"][k] == g.ends[-1].number
            side = g.to_deliver
            assert obs["hammer"][k] == (side == g.hammer)
            assert obs["score"][k].tolist() == [g.score[side], g.score["B" if side == "A" else "A"]]
        obs, reward, done, truncated, info = env.step(calls)
        assert not truncated.any()
        for k, g in enumerate(games):
            side = g.to_deliver
            end = g.ends[-1]
            g.play(actions.shot_of(calls[k]))
            other = "B" if side == "A" else "A"
            want = end.points[side] - end.points[other] if end.complete else 0
            assert reward[k] == want
            assert done[k] == g.over
            assert info.get("_final_observation", np.zeros(n, bool))[k] == g.over
            if g.over:
                finished += 1
                assert info["final_score"][k].tolist() == [g.score["A"], g.score["B"]]
                # Seen from the side whose stone ended the game, the hammer of the last end.
                last = info["final_observation"][k]
                np.testing.assert_array_equal(last["stones"], g.state.stones)
                assert last["shot"] == 16 and last["hammer"] == 1 and last["end"] == end.number
                assert last["score"].tolist() == [g.score[side], g.score[other]]
                assert env.single_observation_space.contains(last)
                mine, theirs = g.score[side], g.score[other]
                assert info["final_info"][k] == {
                    "score": (mine, theirs),
                    "result": "win" if mine > theirs else "loss" if theirs > mine else "draw"}
                games[k] = Game(ends=2, extra_ends=1, spread=0.0, seed=0)
            elif "final_observation" in info:
                assert info["final_observation"][k] is None and info["final_info"][k] is None
    assert finished >= n


def test_bad_actions_and_options_raise():
    env = CurlingVectorEnv(3, ends=1)
    with pytest.raises(RuntimeError, match="reset"):
        env.step(np.zeros((3, 4)))
    env.reset(seed=1)
    with pytest.raises(ValueError, match=r"\(3, 4\)"):
        env.step(np.zeros((2, 4)))
    with pytest.raises(ValueError, match="finite"):
        env.step(np.full((3, 4), np.nan))
    with pytest.raises(ValueError, match="unknown reset options"):
        env.reset(options={"hammer": "A"})
    with pytest.raises(ValueError, match="spread"):
        CurlingVectorEnv(3, spread=1e39)


@pytest.mark.parametrize("mode", ["end", "game"])
def test_against_the_rule_set_the_agent_always_delivers_and_rewards_add_up(mode):
    n = 4
    env = CurlingVectorEnv(n, ends=2, extra_ends=0, spread=0.0, hammer="A", reward=mode)
    obs, _ = env.reset(seed=3)
    # The rule set throws first and opens with its draw in front of the house.
    assert (obs["shot"] == 1).all() and (obs["hammer"] == 1).all()
    np.testing.assert_allclose(obs["stones"][:, 0], np.tile([2.375, 6.78], (n, 1)), atol=1e-3)
    env.action_space.seed(3)
    net, finished = np.zeros(n), np.zeros(n, bool)
    for _ in range(40):
        obs, reward, done, _, info = env.step(env.action_space.sample())
        assert (env._to_deliver() == 0).all()  # side A's turn, the agent's, in every game
        net += reward
        for k in np.flatnonzero(done & ~finished):
            a, b = info["final_score"][k]
            assert net[k] == (a - b if mode == "end" else np.sign(a - b))
            assert info["final_info"][k]["score"] == (a, b)
            finished[k] = True
    assert finished.all()


class DrawsAndKeepsScore(Player):
    """A tee draw every time; keeps what it was told of each game."""

    def __init__(self):
        super().__init__()
        self.games, self.hammers = [], []

    def new_game(self):
        self.games.append([])

    def end_scored(self, points):
        self.games[-1].append(points)

    def go(self, state):
        self.hammers.append((state.shot, self.has_hammer))
        return self.simulator.create_shot(2.375, 4.88, state.shot % 2)


def test_an_opponent_per_game_is_told_its_own_game():
    n = 3
    env = CurlingVectorEnv(n, ends=2, extra_ends=0, opponent=DrawsAndKeepsScore)
    players = [o for o in env._opponents]
    assert len({id(p) for p in players}) == n
    env.reset(seed=4)
    env.action_space.seed(4)
    ended = [[] for _ in range(n)]
    for _ in range(40):
        _, _, done, _, info = env.step(env.action_space.sample())
        for k in np.flatnonzero(done):
            ended[k].append(info["final_score"][k].tolist())
    for k, p in enumerate(players):
        assert p.hammers and all(hammer == (shot % 2 == 1) for shot, hammer in p.hammers)
        # The SCORE lines of each game it finished add up to its own final margin.
        assert len(p.games) == len(ended[k]) + 1 and ended[k]
        for (a, b), told in zip(ended[k], p.games):
            assert sum(told) == b - a
    with pytest.raises(ValueError, match="one opponent object"):
        CurlingVectorEnv(2, opponent=DrawsAndKeepsScore())


def test_a_program_opponent_plays_every_game_and_its_failure_stops_the_steps():
    env = CurlingVectorEnv(2, ends=1, extra_ends=0, opponent=str(BIN_DIR / "curling-player"))
    env.reset(seed=5)
    env.action_space.seed(5)
    for _ in range(16):
        _, _, done, _, info = env.step(env.action_space.sample())
    assert done.all() and (info["final_score"].sum(axis=1) >= 0).all()
    env.close()

    nonsense = [sys.executable, "-c", "import sys\nfor l in sys.stdin:\n"
                "    w = l.split()[0] if l.split() else ''\n"
                "    if w in ('ISREADY', 'GO'): sys.stdout.write('READYOK' if w == 'ISREADY' "
                "else 'BESTSHOT 1 x 0'); sys.stdout.flush()\n"]
    env = CurlingVectorEnv(2, ends=1, hammer="opponent", opponent=nonsense)
    env.reset(seed=1)
    with pytest.raises(PlayerError, match="not a BESTSHOT reply"):
        env.step(np.zeros((2, 4)))
    with pytest.raises(RuntimeError, match="opponent failed.*reset"):
        env.step(np.zeros((2, 4)))
    env.close()
