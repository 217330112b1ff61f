"""Take-outs per second: the C++ interface (curling-bench) beside the Python
batch form, on the same scene: a hit on the tee stone in a house of eight,
power 16, error 0.145, the best of three runs of each. Run from the repository after the build:

    PYTHONPATH=build/python /usr/bin/python3 build/python/bench_batch.py
"""

import os
import re
import subprocess
import sys
import time

import numpy as np

from curling import Simulator

HOUSE_OF_EIGHT = [(2.375, 4.88), (2.0, 5.3), (2.9, 4.6), (1.6, 4.2),
                  (3.1, 5.6), (2.45, 6.2), (2.2, 3.9), (3.5, 4.9)]


def cpp_figure(bin_dir):
    out = subprocess.run([os.path.join(bin_dir, "curling-bench")], capture_output=True,
                         text=True, check=True).stdout
    return float(re.search(r"take-outs per second[^:]*:\s*([0-9.]+)", out).group(1))


def python_figure(shots=200_000, batch=20_000):
    sim = Simulator(1)
    stones = np.zeros((16, 2), np.float32)
    stones[:8] = HOUSE_OF_EIGHT
    hit = sim.create_hit_shot(2.375, 4.88, 0, 16.0)
    rows = np.tile(np.array(hit, np.float32), (batch, 1))
    sim.simulate_batch(stones, 8, rows[:1000])  # warm up
    t0 = time.perf_counter()
    for _ in range(shots // batch):
        sim.simulate_batch(stones, 8, rows, 0.145)
    return shots / (time.perf_counter() - t0)


def main():
    bin_dir = sys.argv[1] if len(sys.argv) > 1 else "build/bin"
    # The machine is shared: the best of a few alternating runs of each.
    cpp = py = 0.0
    for _ in range(3):
        cpp = max(cpp, cpp_figure(bin_dir))
        py = max(py, python_figure())
    print(f"take-outs per second, C++ interface (curling-bench): {cpp:.0f}")
    print(f"take-outs per second, Python simulate_batch:         {py:.0f}")
    print(f"batch / C++: {100 * py / cpp:.0f}%")


if __name__ == "__main__":
    main()
