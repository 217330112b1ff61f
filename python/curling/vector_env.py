"""Many games at once for learners that want thousands of shots a second:
one `step` delivers the next stone of every game in one call to the batch
simulator. The agent is side A of every game against an opponent (side B),
whose stones are played within the step: the built player's rule set (the
default, as in curling.env), a player program (one process per game), or
Player objects. With `opponent=None` (or "self") the agent plays both sides
of each game (self-play), every stone seen from the side about to deliver.

The options, the observation, the action, the reward and the automatic reset
are in help(CurlingVectorEnv).
"""

import numpy as np

from . import _physics, actions, rules
from .env import MAX_END_POINTS, _opponent, spaces, start_opponent
from .program import PlayerError
from .protocol import parse_bestshot, position_command, score_command, setstate_command
from .ruleset import RuleSetPlayer
from .simulator import DEFAULT_SPREAD, Simulator, check_spread
from .state import GameState

#: The names `hammer` takes: the referee's sides, or the single environment's.
HAMMER_SIDES = {"A": "A", "B": "B", "agent": "A", "opponent": "B", "random": "random"}


class CurlingVectorEnv:
    """`num_envs` curling games stepped together, the agent side A of each.

    CurlingVectorEnv(num_envs, ends=10, extra_ends=2, spread=0.145,
                     free_guard_zone=True, action="call", hammer="random",
                     opponent="rules", reward="end")

    `opponent`: "rules" (the built player's rule set), None or "self"
    (self-play), a player program's command line (a string or a list of
    words; one process per game, seeded and started by each reset), a class
    or function that makes one opponent per game (a curling.player.Player
    subclass, say, or `lambda: Engine(...)`), or, for one game, a Player,
    Engine or ProgramPlayer object. `hammer` is who has the hammer of each
    game's first end: "A" (or "agent"), "B" (or "opponent") or "random".
    The other options are curling.env.CurlingEnv's. An opponent that breaks
    the protocol raises PlayerError from `step`; every later step raises
    until `reset()`.

    Observation, a dict of arrays with one row per game (`single_observation_space`
    is one row's):
      "stones"  (n, 16, 2) float32, the slots as in curling.env (the side without the
                hammer owns the even ones, (0, 0) is no stone)
      "shot"    (n,) the slot of the stone to deliver (16 only in a final observation)
      "end"     (n,) the end, from 0
      "hammer"  (n,) 1 when the side to deliver has the hammer of this end
      "score"   (n, 2) the points so far of the side to deliver, then the other side's
    Action: (n, 4) calls as curling.actions has them (action="call"), or (n, 3)
    release vectors (action="velocity").
    Reward (n,) float32, by `reward`: "end" (default), against an opponent the
    agent's points minus the opponent's in the ends the step completed; in
    self-play, for the side that delivered, its points minus the other side's in
    the end that its stone completed, else 0 (the hammer throws the last stone,
    so it is the hammer's net score of the end). "game": +1, -1 or 0 when the
    game ends (a win, a loss, a draw for the agent, or in self-play for the side
    whose stone ended it), else 0.

    A game that ends is `terminated` and starts again at once (Gymnasium's
    same-step automatic reset): the observation of that row is already the new
    game's. As Gymnasium's vector environments report it, info then holds
    "final_observation" and "final_info", object arrays with the ended game's
    last observation (a dict as one row of the observation, "shot" 16) and its
    info ({"score": the points of the side it is seen from and of the other
    side, "result": "win", "loss" or "draw" for that side}) in the rows that
    ended and None elsewhere, with the masks "_final_observation" and
    "_final_info". Every step's info also has "ended" (that mask) and
    "final_score" ((n, 2), the points of the game that ended as (A, B), 0
    elsewhere). `truncated` is never set.

    With random calls, every game to its end (a game of one end is eight of
    the agent's stones):

        >>> env = CurlingVectorEnv(8, ends=1, extra_ends=0)
        >>> obs, info = env.reset(seed=1)
        >>> obs["stones"].shape, obs["shot"].shape
        ((8, 16, 2), (8,))
        >>> _ = env.action_space.seed(1)
        >>> for _ in range(8):
        ...     obs, reward, terminated, truncated, info = env.step(env.action_space.sample())
        >>> bool(terminated.all()), int(info["final_observation"][0]["shot"])
        (True, 16)
    """

    def __init__(self, num_envs, ends=10, extra_ends=2, spread=DEFAULT_SPREAD,
                 free_guard_zone=True, action="call", hammer="random", opponent="rules",
                 reward="end"):
        if isinstance(num_envs, bool) or not isinstance(num_envs, (int, np.integer)) or \
                num_envs < 1:
            raise ValueError(f"num_envs must be a whole number 1 or more, not {num_envs!r}")
        if not (isinstance(ends, int) and ends >= 1 and isinstance(extra_ends, int)
                and extra_ends >= 0):
            raise ValueError("ends must be 1 or more and extra_ends 0 or more")
        if action not in ("call", "velocity"):
            raise ValueError(f'action must be "call" or "velocity", not {action!r}')
        if not isinstance(hammer, str) or hammer not in HAMMER_SIDES:
            raise ValueError(f'hammer must be "A", "B", "agent", "opponent" or "random", '
                             f"not {hammer!r}")
        if reward not in ("end", "game"):
            raise ValueError(f'reward must be "end" or "game", not {reward!r}')
        self.num_envs, self.ends, self.extra_ends = int(num_envs), ends, extra_ends
        self.spread, self.free_guard_zone = check_spread(spread), bool(free_guard_zone)
        self.action_mode, self.first_hammer = action, HAMMER_SIDES[hammer]
        self.reward_mode = reward
        self._rules, self._opponents = None, None
        if isinstance(opponent, str) and opponent == "rules":
            self._rules = RuleSetPlayer()  # played directly: it keeps nothing between shots
        elif not (opponent is None or (isinstance(opponent, str) and opponent == "self")):
            self._opponents = _opponents(opponent, self.num_envs)
        n = self.num_envs
        most = ends + extra_ends
        low, high = actions.bounds(action)
        # Gymnasium's names: the spaces of one game, and of the batch.
        self.single_action_space = spaces.Box(low=low, high=high, dtype=np.float32)
        self.action_space = spaces.Box(low=np.tile(low, (n, 1)), high=np.tile(high, (n, 1)),
                                       dtype=np.float32)
        stone_high = _physics.FAR_BACK_LINE_Y + _physics.STONE_RADIUS
        self.single_observation_space = spaces.Dict({
            "stones": spaces.Box(low=0.0, high=stone_high, shape=(16, 2), dtype=np.float32),
            "shot": spaces.Box(low=0, high=16, shape=(), dtype=np.int64),
            "end": spaces.Box(low=0, high=most - 1, shape=(), dtype=np.int64),
            "hammer": spaces.Box(low=0, high=1, shape=(), dtype=np.int64),
            "score": spaces.Box(low=0, high=MAX_END_POINTS * most, shape=(2,), dtype=np.int64),
        })
        self.observation_space = spaces.Dict({
            "stones": spaces.Box(low=0.0, high=stone_high, shape=(n, 16, 2), dtype=np.float32),
            "shot": spaces.Box(low=0, high=16, shape=(n,), dtype=np.int64),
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
        self._failure = None

    @property
    def self_play(self):
        """Whether the agent plays both sides of every game."""
        return self._rules is None and self._opponents is None

    def reset(self, *, seed=None, options=None):
        """Starts every game afresh and returns (observation, {}). `seed`
        seeds the environment's generator (the simulator's errors, the
        random hammers and the opponents' seeds); there are no options. A
        program opponent is started again, seeded, in every game."""
        if options:
            raise ValueError(f"unknown reset options {sorted(options)}: there are none")
        if seed is not None:
            self._rng = np.random.default_rng(seed)
        self._sim.seed(int(self._rng.integers(0, 2**63)))
        if self._rules is not None:
            self._rules.simulator.seed(int(self._rng.integers(0, 2**63)))
        self._started, self._failure = False, None
        try:
            for opponent in self._opponents or ():
                start_opponent(opponent, int(self._rng.integers(0, 2**63)))
            self._new_games(np.ones(self.num_envs, bool))
        except BaseException as e:
            self._failed(e)
            raise
        self._started = True
        return self._observation(), {}

    def step(self, action):
        """Delivers the agent's stone in every game (`action`, one row per
        game), then the opponent's until the agent's next turn; returns
        (observation, reward, terminated, truncated, info) as arrays of n
        rows. Games that end start again at once; see the module's
        documentation for the info they leave."""
        if self._failure is not None:
            raise RuntimeError(f"an opponent failed ({self._failure}): call reset() to start "
                               "the games again")
        if not self._started:
            raise RuntimeError("call reset() first")
        shots = self._shots(action)
        try:
            return self._step(shots)
        except BaseException as e:
            self._failed(e)
            raise

    def _step(self, shots):
        n = self.num_envs
        rows = np.arange(n)
        done = np.zeros(n, bool)
        final = np.zeros((n, 2), np.int64)
        side = self._to_deliver()
        points = self._deliver(rows, shots, done, final)
        if self.self_play:
            reward = points[rows, side] - points[rows, 1 - side]
        else:
            side = np.zeros(n, np.int64)  # the agent is A
            reward = points[:, 0] - points[:, 1] + self._opponent_plays(done, final)
        if self.reward_mode == "game":
            reward = np.where(done, np.sign(final[rows, side] - final[rows, 1 - side]), 0)
        info = {"ended": done, "final_score": final}
        if done.any():
            self._final_info(info, done, side)
            self._new_games(done)
        return (self._observation(), reward.astype(np.float32), done, np.zeros(n, bool), info)

    def _final_info(self, info, done, side):
        """The ended games' last observations and infos, seen from `side`
        (a row per game), under Gymnasium's keys."""
        n = self.num_envs
        observations = np.full(n, None, object)
        infos = np.full(n, None, object)
        for k in np.flatnonzero(done).tolist():
            s = int(side[k])
            mine, theirs = int(self._totals[k, s]), int(self._totals[k, 1 - s])
            observations[k] = {"stones": self._stones[k].copy(), "shot": np.int64(self._shot[k]),
                               "end": np.int64(self._end[k]),
                               "hammer": np.int64(s == self._hammer[k]),
                               "score": np.array([mine, theirs], np.int64)}
            infos[k] = {"score": (mine, theirs),
                        "result": "win" if mine > theirs else "loss" if theirs > mine else "draw"}
        info["final_observation"], info["_final_observation"] = observations, done.copy()
        info["final_info"], info["_final_info"] = infos, done.copy()

    def _failed(self, error):
        """After an opponent failed mid-step the games stand half-played:
        nothing goes on until reset()."""
        self._failure = str(error) or type(error).__name__
        self._started = False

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
            if self._opponents is not None:
                self._opponents[k].handle(score_command(end_points[1] - end_points[0]))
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
        """The opponent's stones (side B) in every game where it is to
        deliver, until the agent's turn; the agent's net points of the ends
        completed."""
        net = np.zeros(self.num_envs, np.int64)
        while True:
            rows = np.flatnonzero(~done & (self._to_deliver() == 1))
            if rows.size == 0:
                return net
            shots = np.array([tuple(self._opponent_shot(k)) for k in rows.tolist()], np.float32)
            points = self._deliver(rows, shots, done, final)
            net += points[:, 0] - points[:, 1]

    def _opponent_shot(self, k):
        """The opponent's shot in game `k`: the rule set's, or the reply of
        game k's opponent to POSITION, SETSTATE and GO."""
        state = GameState(self._stones[k], int(self._shot[k]), int(self._end[k]))
        if self._rules is not None:
            return self._rules.go(state)
        opponent = self._opponents[k]
        opponent.handle(position_command(state))
        opponent.handle(setstate_command(state.shot, state.end, self.ends, self._hammer[k] == 1))
        reply = opponent.handle("GO")
        shot = parse_bestshot(reply) if isinstance(reply, str) else None
        if shot is None:
            raise PlayerError(f"the opponent of game {k} replied to GO with no legal shot: "
                              f"{reply!r}")
        return shot

    def close(self):
        """Ends the opponents' programs, if any."""
        for opponent in self._opponents or ():
            if hasattr(opponent, "close"):
                opponent.close()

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
        for j in k.tolist() if self._opponents is not None else ():
            opponent = self._opponents[j]
            opponent.handle("NEWGAME")
            if opponent.handle("ISREADY") != "READYOK":
                raise PlayerError(f"the opponent of game {j} did not reply READYOK")
        if not self.self_play:
            # Where the opponent throws first, its stone is played before the agent's turn.
            self._opponent_plays(~rows, np.zeros((self.num_envs, 2), np.int64))

    def _to_deliver(self):
        """The side (0 A, 1 B) to deliver in each game: the hammer has the odd slots."""
        return np.where(self._shot % 2 == 1, self._hammer, 1 - self._hammer)

    def _observation(self):
        side = self._to_deliver()
        rows = np.arange(self.num_envs)
        score = np.stack([self._totals[rows, side], self._totals[rows, 1 - side]], axis=1)
        return {"stones": self._stones.copy(), "shot": self._shot.copy(), "end": self._end.copy(),
                "hammer": (side == self._hammer).astype(np.int64), "score": score}


def _opponents(opponent, n):
    """One opponent per game, each as curling.env takes one: a command line
    gives n programs, a class or function is called n times, and a single
    object serves one game only (it keeps that game's state)."""
    if isinstance(opponent, (str, list, tuple)):
        return [_opponent(opponent) for _ in range(n)]
    if isinstance(opponent, type) or (callable(opponent) and not hasattr(opponent, "handle")):
        return [_opponent(opponent()) for _ in range(n)]
    if n != 1:
        raise ValueError(f"one opponent object cannot play {n} games at once: give a class or "
                         "a function that makes one opponent per game, or a command line")
    return [_opponent(opponent)]
