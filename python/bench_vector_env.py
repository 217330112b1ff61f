"""Shots per second of the vectorised environment with random calls (not a test):

    PYTHONPATH=build/python /usr/bin/python3 build/python/bench_vector_env.py
"""

import time

import numpy as np

from curling.vector_env import CurlingVectorEnv

for n in (64, 1024):
    env = CurlingVectorEnv(n)
    env.reset(seed=1)
    rng = np.random.default_rng(1)
    calls = rng.uniform(-1, 1, (200, n, 4))
    best = 0.0
    for _ in range(3):
        start = time.perf_counter()
        for a in calls:
            env.step(a)
        best = max(best, n * len(calls) / (time.perf_counter() - start))
    print(f"{n:5d} games: {best:8.0f} shots per second")
