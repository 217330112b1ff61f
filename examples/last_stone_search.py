"""A cross-entropy search for the end's last stone in the one-shot
environment: from one position the rule set played, it samples calls from a
Gaussian over the [-1, 1] call box, plays each a few times with the
referee's random error, and refits the Gaussian to the best tenth. It prints
the mean reward of each round's calls and, at the end, the call it settled
on with its points over 400 plays.

    PYTHONPATH=build/python /usr/bin/python3 examples/last_stone_search.py
"""

import numpy as np

from curling import actions
from curling.shot_env import CurlingShotEnv

ROUNDS, CALLS, PLAYS, ELITE = 12, 64, 4, 6


def mean_reward(env, state, call, plays):
    total = 0.0
    for _ in range(plays):
        env.reset(options={"state": state})
        total += env.step(call)[1]
    return total / plays


def main():
    env = CurlingShotEnv()
    obs, info = env.reset(seed=11)
    state = info["state"]  # the position to solve, played again and again
    rng = np.random.default_rng(11)
    mean, std = np.zeros(4), np.ones(4)
    for round_ in range(ROUNDS):
        calls = np.clip(rng.normal(mean, std, (CALLS, 4)), -1, 1)
        rewards = np.array([mean_reward(env, state, c, PLAYS) for c in calls])
        elite = calls[np.argsort(rewards)[-ELITE:]]
        mean, std = elite.mean(axis=0), elite.std(axis=0) + 0.02
        print(f"round {round_ + 1:2d}: mean reward of the calls {rewards.mean():+.2f}")
    x, y, run, spin = actions.target_of(mean)
    print(f"call {np.round(mean, 3).tolist()}: target ({x:.2f}, {y:.2f}), run {run:.2f} m, "
          f"spin {spin}; {mean_reward(env, state, mean, 400):+.2f} points over 400 plays "
          f"(shot {obs['shot']}, the hammer's)")


if __name__ == "__main__":
    main()
