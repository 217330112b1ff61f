"""The value network's inputs, model and reference arithmetic.

One definition of what the player's C++ code (player/eval/value_net.cpp)
computes: the features of a position, the network, and the same arithmetic in
NumPy step for step (float32 sums in the C++ order, the softmax in float64
with the same exponential), so the expected outputs of the C++ test are the
C++ code's own bits, not only close to PyTorch's.
"""

import numpy as np

TEE_X = np.float32(2.375)
TEE_Y = np.float32(4.88)
POINTS_MAX = 8
CLASSES = 2 * POINTS_MAX + 1  # the hammer's points, -8 .. +8
STONE_FEATURES = 4  # dx, dy, distance to the tee, 1
INPUTS = 16 * STONE_FEATURES + 16  # both sides' stones sorted, the shot one-hot
HIDDEN = 64

# Columns of the rows curling-selfplay-data writes.
COL_SHOT = 32
COL_RESULT = 36


def load_rows(paths):
    """The rows of every .npy file, in the order given."""
    return np.concatenate([np.load(p) for p in paths]).astype(np.float32, copy=False)


def features(stones, shot):
    """The network's inputs for rows of 32 stone coordinates and a shot number.

    Each side's stones (the hammer's odd slots first, then the even ones)
    sorted by their distance to the tee, ties by slot, the stones not in play
    (0 0) after them as zeros; then the shot number one-hot. All float32, as
    the C++ code computes them.
    """
    stones = np.asarray(stones, dtype=np.float32)
    n = stones.shape[0]
    x = stones[:, 0::2]
    y = stones[:, 1::2]
    present = ~((x == 0) & (y == 0))
    dx = (x - TEE_X).astype(np.float32)
    dy = (y - TEE_Y).astype(np.float32)
    d2 = (dx * dx + dy * dy).astype(np.float32)
    dist = np.sqrt(d2).astype(np.float32)
    per_stone = np.stack([dx, dy, dist, np.ones_like(dx)], axis=2) * present[:, :, None]
    out = np.zeros((n, INPUTS), dtype=np.float32)
    for group, first in ((0, 1), (1, 0)):
        slots = np.arange(first, 16, 2)
        key = np.where(present[:, slots], d2[:, slots], np.float32(np.inf))
        order = np.argsort(key, axis=1, kind="stable")
        chosen = np.take_along_axis(per_stone[:, slots, :], order[:, :, None], axis=1)
        out[:, group * 32:(group + 1) * 32] = chosen.reshape(n, 32)
    out[np.arange(n), 64 + np.asarray(shot, dtype=np.int64)] = 1.0
    return out


def mirror(stones):
    """The same positions reflected across the centre line of the sheet."""
    m = np.array(stones, dtype=np.float32, copy=True)
    x = m[:, 0::2]
    present = ~((x == 0) & (m[:, 1::2] == 0))
    m[:, 0::2] = np.where(present, (np.float32(2.0) * TEE_X - x).astype(np.float32), x)
    return m


def make_model(torch):
    nn = torch.nn
    return nn.Sequential(
        nn.Linear(INPUTS, HIDDEN), nn.ReLU(),
        nn.Linear(HIDDEN, HIDDEN), nn.ReLU(),
        nn.Linear(HIDDEN, CLASSES))


def layers_of(model):
    """The (weight[out][in], bias) pairs of the linear layers, as float32 NumPy."""
    out = []
    for m in model:
        if hasattr(m, "weight"):
            out.append((m.weight.detach().numpy().astype(np.float32),
                        m.bias.detach().numpy().astype(np.float32)))
    return out


# The exponential of the C++ code: k ln 2 split off, a Taylor polynomial on
# the rest, all in float64 with one rounding per operation.
LN2_HI = 6.93147180369123816490e-01
LN2_LO = 1.90821492927058770002e-10
INV_LN2 = 1.44269504088896338700e+00


def exp_fixed(t):
    t = np.maximum(np.asarray(t, dtype=np.float64), -80.0)
    k = np.floor(t * INV_LN2 + 0.5)
    r = (t - k * LN2_HI) - k * LN2_LO
    p = np.full_like(r, 1.0 / 479001600.0)  # 1/12!
    for n in range(11, -1, -1):
        p = p * r + 1.0 / float(np.prod(np.arange(1, n + 1), dtype=np.float64))
    return np.ldexp(p, k.astype(np.int64))


def reference_forward(layers, x):
    """The C++ code's arithmetic on inputs `x`: every layer's sums in input
    order in float32, ReLU between, the softmax in float64."""
    h = np.asarray(x, dtype=np.float32)
    for li, (w, b) in enumerate(layers):
        acc = np.broadcast_to(b, (h.shape[0], b.shape[0])).astype(np.float32)
        for i in range(w.shape[1]):
            acc = (acc + (w[:, i][None, :] * h[:, i:i + 1]).astype(np.float32)).astype(np.float32)
        h = np.maximum(acc, np.float32(0)) if li + 1 < len(layers) else acc
    z = h.astype(np.float64)
    m = z.max(axis=1, keepdims=True)
    e = exp_fixed(z - m)
    s = np.zeros((z.shape[0], 1), dtype=np.float64)
    for j in range(z.shape[1]):
        s = s + e[:, j:j + 1]
    return e / s
