"""Shots per second of the vectorised environment with random calls (not a test):

    PYTHONPATH=build/python /usr/bin/python3 build/python/bench_vector_env.py
"""

import time

import numpy as np

from curling.vector_env import CurlingVectorEnv

for opponent, n in (("self", 64), ("self", 1024), ("rules", 1024)):
    env = CurlingVectorEnv(n, opponent=opponent)
    env.reset(seed=1)
    rng = np.random.default_rng(1)
    calls = rng.uniform(-1, 1, (200, n, 4))
    best = 0.0
    for _ in range(3):
        start = time.perf_counter()
        for a in calls:
            env.step(a)
        best = max(best, n * len(calls) / (time.perf_counter() - start))
    against = "self-play" if opponent == "self" else "against the rule set"
    print(f"{n:5d} games, {against}: {best:8.0f} agent's shots per second")
