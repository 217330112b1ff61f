"""The vectorised environment against Game objects playing the same shots
(with no random error, so that both play the same physics): the same
stones, rewards, hammers and final scores, with games restarting as they end."""

import numpy as np
import pytest

from curling import actions
from curling.game import Game
from curling.vector_env import CurlingVectorEnv


def test_every_row_plays_the_game_a_game_object_plays():
    n = 5
    env = CurlingVectorEnv(n, ends=2, extra_ends=1, spread=0.0, hammer="B")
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
            if g.over:
                finished += 1
                assert info["final_score"][k].tolist() == [g.score["A"], g.score["B"]]
                games[k] = Game(ends=2, extra_ends=1, spread=0.0, seed=0)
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


def test_against_the_rule_set_the_agent_always_delivers_and_rewards_add_up():
    n = 4
    env = CurlingVectorEnv(n, ends=2, extra_ends=0, spread=0.0, hammer="A", opponent="rules")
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
            assert net[k] == a - b
            finished[k] = True
    assert finished.all()
