"""The few Gymnasium spaces the environment needs, on NumPy alone, with the
same names and behaviour (shape, dtype, sample, contains, seed), for when
Gymnasium is not installed. With Gymnasium, curling.env uses its own."""

import numpy as np


class Space:
    """What every space has: a shape, a dtype and its own random generator."""

    def __init__(self, shape=None, dtype=None, seed=None):
        self.shape = shape
        self.dtype = None if dtype is None else np.dtype(dtype)
        self._np_random = None
        if seed is not None:
            self.seed(seed)

    @property
    def np_random(self):
        """The space's generator, seeded from the operating system on first use."""
        if self._np_random is None:
            self.seed()
        return self._np_random

    def seed(self, seed=None):
        """Restarts the generator from `seed`; returns [seed], as Gymnasium's spaces do."""
        self._np_random = np.random.default_rng(seed)
        return [seed]

    def __contains__(self, x):
        return self.contains(x)


class Box(Space):
    """Arrays of `shape` between `low` and `high` (inclusive)."""

    def __init__(self, low, high, shape=None, dtype=np.float32, seed=None):
        dtype = np.dtype(dtype)
        shape = tuple(shape) if shape is not None else np.shape(low if np.ndim(low) else high)
        self.low = np.broadcast_to(np.asarray(low, dtype), shape).copy()
        self.high = np.broadcast_to(np.asarray(high, dtype), shape).copy()
        super().__init__(shape, dtype, seed)

    def sample(self):
        """A uniform sample of the box."""
        if self.dtype.kind in "iu":
            return self.np_random.integers(self.low, self.high, endpoint=True).astype(self.dtype)
        return self.np_random.uniform(self.low, self.high).astype(self.dtype)

    def contains(self, x):
        """Whether `x` has the box's shape, a dtype that casts to its own, and lies within it."""
        x = np.asarray(x)
        return (x.shape == self.shape and np.can_cast(x.dtype, self.dtype)
                and bool(np.all(x >= self.low)) and bool(np.all(x <= self.high)))

    def __repr__(self):
        def bound(a):
            return str(a.flat[0]) if (a == a.flat[0]).all() else str(a)
        return f"Box({bound(self.low)}, {bound(self.high)}, {self.shape}, {self.dtype})"


class Discrete(Space):
    """The integers 0 to n - 1."""

    def __init__(self, n, seed=None):
        self.n = int(n)
        super().__init__((), np.int64, seed)

    def sample(self):
        """A uniform sample of 0 to n - 1."""
        return np.int64(self.np_random.integers(self.n))

    def contains(self, x):
        """Whether `x` is an integer (not a bool) from 0 to n - 1."""
        if isinstance(x, (int, np.integer)) and not isinstance(x, bool):
            return 0 <= int(x) < self.n
        return False

    def __repr__(self):
        return f"Discrete({self.n})"


class Dict(Space):
    """A dict of named spaces."""

    def __init__(self, spaces, seed=None):
        self.spaces = dict(spaces)
        super().__init__(None, None, None)
        if seed is not None:
            self.seed(seed)

    def seed(self, seed=None):
        """Seeds this space and each of its spaces (from seeds spawned from `seed`)."""
        super().seed(seed)
        seeds = np.random.SeedSequence(seed).spawn(len(self.spaces))
        for space, s in zip(self.spaces.values(), seeds):
            space.seed(int(s.generate_state(1)[0]))
        return [seed]

    def sample(self):
        """A dict of a sample of each space."""
        return {k: space.sample() for k, space in self.spaces.items()}

    def contains(self, x):
        """Whether `x` is a dict of the same keys, each value in its space."""
        return (isinstance(x, dict) and x.keys() == self.spaces.keys()
                and all(space.contains(x[k]) for k, space in self.spaces.items()))

    def __getitem__(self, key):
        return self.spaces[key]

    def __repr__(self):
        return "Dict(" + ", ".join(f"{k!r}: {s}" for k, s in self.spaces.items()) + ")"
