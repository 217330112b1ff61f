"""Many games at once for learners that want thousands of shots a second:
one `step` delivers the next stone of every game in one call to the batch
simulator. With `opponent=None` (the default) the agent plays both sides of
each game (self-play), every stone seen from the side about to deliver it;
with `opponent="rules"` the agent is side A of every game against the built
player's rule set (side B), whose stones are played within the step.

    env = CurlingVectorEnv(num_envs=1024, ends=1)
    obs, info = env.reset(seed=1)
    obs, reward, terminated, truncated, info = env.step(actions)   # actions (1024, 4)

Observation, a dict of arrays with one row per game:
  "stones"  (n, 16, 2) float32, the slots as in curling.env (the side without the
            hammer owns the even ones, (0, 0) is no stone)
  "shot"    (n,) the slot of the stone to deliver
  "end"     (n,) the end, from 0
  "hammer"  (n,) 1 when the side to deliver has the hammer of this end
  "score"   (n, 2) the points so far of the side to deliver, then the other side's
Action: (n, 4) calls as curling.actions has them (action="call"), or (n, 3)
release vectors (action="velocity").
Reward (n,) float32: in self-play, for the side that delivered, its points
minus the other side's in the end that its stone completed, else 0 (the
hammer throws the last stone, so the reward is the hammer's net score of the
end); against the rule set, the agent's points minus the rule set's in the
ends the step completed.
A game that ends is `terminated` and starts again at once: the observation
of that row is already the new game's, and info["final_score"] holds the
points of the game that ended, as (A, B), with info["ended"] marking the
rows. `truncated` is never set.
"""

import numpy as np

from . import _physics, actions, rules
from .env import MAX_END_POINTS, spaces
from .ruleset import RuleSetPlayer
from .simulator import DEFAULT_SPREAD, Simulator, check_spread
from .state import GameState


class CurlingVectorEnv:
    def __init__(self, num_envs, ends=10, extra_ends=2, spread=DEFAULT_SPREAD,
                 free_guard_zone=True, action="call", hammer="random", opponent=None):
        if isinstance(num_envs, bool) or not isinstance(num_envs, (int, np.integer)) or \
                num_envs < 1:
            raise ValueError(f"num_envs must be a whole number 1 or more, not {num_envs!r}")
        if not (isinstance(ends, int) and ends >= 1 and isinstance(extra_ends, int)
                and extra_ends >= 0):
            raise ValueError("ends must be 1 or more and extra_ends 0 or more")
        if action not in ("call", "velocity"):
            raise ValueError(f'action must be "call" or "velocity", not {action!r}')
        if hammer not in ("A", "B", "random"):
            raise ValueError(f'hammer must be "A", "B" or "random", not {hammer!r}')
        self.num_envs, self.ends, self.extra_ends = int(num_envs), ends, extra_ends
        self.spread, self.free_guard_zone = check_spread(spread), bool(free_guard_zone)
        self.action_mode, self.first_hammer = action, hammer
        if opponent not in (None, "rules"):
            raise ValueError(f'opponent must be None (self-play) or "rules", not {opponent!r}')
        self._opponent = RuleSetPlayer() if opponent == "rules" else None
        n = self.num_envs
        most = ends + extra_ends
        low, high = actions.bounds(action)
        # Gymnasium's names: the space of one game, and of the batch.
        self.single_action_space = spaces.Box(low=low, high=high, dtype=np.float32)
        self.action_space = spaces.Box(low=np.tile(low, (n, 1)), high=np.tile(high, (n, 1)),
                                       dtype=np.float32)
        self.observation_space = spaces.Dict({
            "stones": spaces.Box(low=0.0, high=_physics.FAR_BACK_LINE_Y + _physics.STONE_RADIUS, shape=(n, 16, 2),
                                 dtype=np.float32),
            "shot": spaces.Box(low=0, high=15, shape=(n,), dtype=np.int64),
            "end": spaces.Box(low=0, high=most - 1, shape=(n,), dtype=np.int64),
            "hammer": spaces.Box(low=0, high=1, shape=(n,), dtype=np.int64),
            "score": spaces.Box(low=0, high=MAX_END_POINTS * most, shape=(n, 2), dtype=np.int64),
        })
        self._sim = Simulator(0)
        self._rng = np.random.default_rng()
        self._stones = np.zeros((n, 16, 2), np.float32)
        self._shot = np.zeros(n, np.int64)
        self._end = np.zeros(n, np.int64)
        self._hammer = np.zeros(n, np.int64)  # 0: A has the hammer, 1: B
        self._totals = np.zeros((n, 2), np.int64)
        self._started = False

    def reset(self, *, seed=None, options=None):
        if options:
            raise ValueError(f"unknown reset options {sorted(options)}: there are none")
        if seed is not None:
            self._rng = np.random.default_rng(seed)
        self._sim.seed(int(self._rng.integers(0, 2**63)))
        if self._opponent is not None:
            self._opponent.simulator.seed(int(self._rng.integers(0, 2**63)))
        self._new_games(np.ones(self.num_envs, bool))
        self._started = True
        return self._observation(), {}

    def step(self, action):
        if not self._started:
            raise RuntimeError("call reset() first")
        shots = self._shots(action)
        n = self.num_envs
        done = np.zeros(n, bool)
        final = np.zeros((n, 2), np.int64)
        side = self._to_deliver()
        points = self._deliver(np.arange(n), shots, done, final)
        if self._opponent is None:
            reward = (points[np.arange(n), side] - points[np.arange(n), 1 - side])
        else:
            reward = points[:, 0] - points[:, 1] + self._opponent_plays(done, final)
        if done.any():
            self._new_games(done)
        info = {"ended": done, "final_score": final}
        return (self._observation(), reward.astype(np.float32), done, np.zeros(n, bool), info)

    def _deliver(self, rows, shots, done, final):
        """Plays `shots` in games `rows` and scores the ends they complete;
        marks the games that end in `done` with their score in `final`.
        Returns the points (A, B) of the ends completed, a row per game."""
        points = np.zeros((self.num_envs, 2), np.int64)
        self._stones[rows] = self._sim.simulate_batch(self._stones[rows], self._shot[rows], shots,
                                                      self.spread, rules=self.free_guard_zone)
        self._shot[rows] += 1
        for k in rows[self._shot[rows] == 16].tolist():
            hammer = int(self._hammer[k])
            end_points = rules.end_points(GameState(self._stones[k], 16), hammer)
            points[k] = end_points
            self._totals[k] += end_points
            if rules.game_is_over(self.ends, self.extra_ends, int(self._end[k]) + 1,
                                  tuple(self._totals[k].tolist())):
                done[k] = True
                final[k] = self._totals[k]
            else:
                self._hammer[k] = rules.next_hammer(hammer, end_points)
                self._end[k] += 1
                self._shot[k] = 0
                self._stones[k] = 0.0
        return points

    def _opponent_plays(self, done, final):
        """The rule set's stones (side B) in every game where it is to deliver,
        until the agent's turn; the agent's net points of the ends completed."""
        net = np.zeros(self.num_envs, np.int64)
        while True:
            rows = np.flatnonzero(~done & (self._to_deliver() == 1))
            if rows.size == 0:
                return net
            shots = np.array([tuple(self._opponent.go(GameState(self._stones[k],
                                                                int(self._shot[k]))))
                              for k in rows.tolist()], np.float32)
            points = self._deliver(rows, shots, done, final)
            net += points[:, 0] - points[:, 1]

    def close(self):
        pass

    def _shots(self, action):
        width = 4 if self.action_mode == "call" else 3
        try:
            a = np.asarray(action, np.float64)
        except (TypeError, ValueError):
            raise TypeError(f"actions must be numbers, shape ({self.num_envs}, {width})") from None
        if a.shape != (self.num_envs, width):
            raise ValueError(f"actions must have shape ({self.num_envs}, {width}), not {a.shape}")
        if not np.isfinite(a).all():
            raise ValueError("actions must be finite")
        if self.action_mode == "call":
            return np.array([actions.shot_of(row) for row in a], np.float32)
        if not (np.abs(a) <= np.finfo(np.float32).max).all():
            raise ValueError("actions must be finite in single precision")
        out = a.astype(np.float32)
        out[:, 2] = (a[:, 2] >= 0.5).astype(np.float32)
        return out

    def _new_games(self, rows):
        k = np.flatnonzero(rows)
        self._stones[k] = 0.0
        self._shot[k] = 0
        self._end[k] = 0
        self._totals[k] = 0
        if self.first_hammer == "random":
            self._hammer[k] = self._rng.integers(0, 2, k.size)
        else:
            self._hammer[k] = "AB".index(self.first_hammer)
        if self._opponent is not None:
            # Where the rule set throws first, its stone is played before the agent's turn.
            self._opponent_plays(np.zeros(self.num_envs, bool) | ~rows,
                                 np.zeros((self.num_envs, 2), np.int64))

    def _to_deliver(self):
        """The side (0 A, 1 B) to deliver in each game: the hammer has the odd slots."""
        return np.where(self._shot % 2 == 1, self._hammer, 1 - self._hammer)

    def _observation(self):
        side = self._to_deliver()
        rows = np.arange(self.num_envs)
        score = np.stack([self._totals[rows, side], self._totals[rows, 1 - side]], axis=1)
        return {"stones": self._stones.copy(), "shot": self._shot.copy(), "end": self._end.copy(),
                "hammer": (side == self._hammer).astype(np.int64), "score": score}
