#!/usr/bin/python3
"""The network against play-out estimates on the same held-out positions.

Picks held-out positions (the ends train_value_net.py holds out from the same
data), has curling-selfplay-data play K play-outs of the end from each with
the search's play-out policy, and scores both estimates of the end's result
against what the end actually scored in self-play: the log-loss of the
distribution (a play-out histogram smoothed toward the per-shot empirical
distribution, with the weight that suits it best) and the RMS error of the
expected points. Says how many play-outs match one network call.

  /usr/bin/python3 training/compare_playouts.py DATA.npy... --model net.pt \\
      --bin build/bin [--positions 3000] [--playouts 256]
"""

import argparse
import os
import subprocess
import sys
import tempfile

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import train_value_net as tv  # noqa: E402
import value_net as vn  # noqa: E402


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("data", nargs="+")
    ap.add_argument("--model", required=True, help="the state saved by train_value_net.py --save")
    ap.add_argument("--bin", required=True, help="the folder of curling-selfplay-data")
    ap.add_argument("--positions", type=int, default=3000)
    ap.add_argument("--playouts", type=int, default=256)
    ap.add_argument("--jobs", type=int, default=4)
    args = ap.parse_args()

    import torch
    torch.set_num_threads(2)
    rows = vn.load_rows(args.data)
    y = tv.labels(rows)
    train_idx, held_idx = tv.split_by_end(rows)
    prior = tv.per_shot_prior(rows[train_idx], y[train_idx])
    pick = held_idx[np.linspace(0, len(held_idx) - 1, min(args.positions, len(held_idx))).astype(np.int64)]
    sample = rows[pick]
    ys = y[pick]
    shot = sample[:, vn.COL_SHOT].astype(np.int64)

    model = vn.make_model(torch)
    model.load_state_dict(torch.load(args.model))
    model.eval()
    with torch.no_grad():
        p_net = torch.softmax(model(torch.from_numpy(vn.features(sample[:, :32], shot))), 1).numpy()
    p_net = p_net.astype(np.float64)

    with tempfile.TemporaryDirectory() as tmp:
        np.save(os.path.join(tmp, "rows.npy"), sample)
        subprocess.run([os.path.join(args.bin, "curling-selfplay-data"), "--out",
                        os.path.join(tmp, "po.npy"), "--playouts-of", os.path.join(tmp, "rows.npy"),
                        "--playouts", str(args.playouts), "--jobs", str(args.jobs)], check=True)
        po = np.load(os.path.join(tmp, "po.npy")).astype(np.int64) + vn.POINTS_MAX

    pts = np.arange(vn.CLASSES) - vn.POINTS_MAX
    truth_pts = ys - vn.POINTS_MAX

    def rms(p):
        return float(np.sqrt(np.mean(((p * pts).sum(1) - truth_pts) ** 2)))

    p_prior = prior[shot]
    sims_per = 16.0 - shot  # simulations in one play-out from the position
    print(f"{len(pick)} held-out positions, {args.playouts} play-outs each")
    print(f"{'estimate':>22}  {'sims':>7}  {'log-loss':>8}  {'RMS points':>10}")
    print(f"{'per-shot empirical':>22}  {0:7.0f}  {tv.log_loss(p_prior, ys):8.4f}  {rms(p_prior):10.4f}")
    net_ll = tv.log_loss(p_net, ys)
    print(f"{'network (1 call)':>22}  {0:7.0f}  {net_ll:8.4f}  {rms(p_net):10.4f}")
    n = 1
    match = None
    while n <= args.playouts:
        counts = np.zeros((len(pick), vn.CLASSES))
        np.add.at(counts, (np.repeat(np.arange(len(pick)), n), po[:, :n].reshape(-1)), 1.0)
        best = None
        for a in (0.25, 0.5, 1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024):
            p = (counts + a * p_prior) / (n + a)
            ll = tv.log_loss(p, ys)
            if best is None or ll < best[0]:
                best = (ll, a, p)
        ll, a, p = best
        raw = counts / n
        print(f"{f'{n} play-outs (a={a:g})':>22}  {float(np.mean(sims_per)) * n:7.0f}  {ll:8.4f}  "
              f"{rms(p):10.4f}  (unsmoothed RMS {rms(raw):.4f})")
        if match is None and ll <= net_ll:
            match = n
        n *= 2
    if match is None:
        print(f"no play-out count up to {args.playouts} reaches the network's log-loss")
    else:
        print(f"{match} play-outs reach the network's log-loss")


if __name__ == "__main__":
    main()
