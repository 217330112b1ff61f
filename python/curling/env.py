"""A curling game as a learning environment, with the reset/step interface
of Gymnasium. It needs nothing but NumPy; when Gymnasium is installed it is
a gymnasium.Env with Gymnasium's own spaces, registered as
"curling/Curling-v0" (import curling.env, then gymnasium.make("curling/Curling-v0")).

The agent is one side of a game played by the referee's rules (ends, the
hammer, the five-rock rule, scoring) on the project's physics, against an
opponent: the built player's rule set (the default), a player program run
as a child process (any command line that speaks the protocol), or a
curling.player.Player object.

The options, the observation, the action and the reward are in
help(CurlingEnv).
"""

import numpy as np

from . import _physics, actions, rules
from .player import Player
from .program import PlayerError, ProgramPlayer
from .protocol import parse_bestshot, position_command, score_command, setstate_command
from .ruleset import RuleSetPlayer
from .simulator import DEFAULT_SPREAD, Simulator, check_spread
from .state import GameState, Shot

try:
    import gymnasium
    from gymnasium import spaces
    _Base = gymnasium.Env
except ImportError:
    gymnasium = None
    from . import spaces

    class _Base:
        """What the environment needs of gymnasium.Env: its seeding."""

        metadata = {}
        render_mode = None
        _np_random = None

        @property
        def np_random(self):
            if self._np_random is None:
                self._np_random = np.random.default_rng()
            return self._np_random

        def reset(self, *, seed=None, options=None):
            if seed is not None or self._np_random is None:
                self._np_random = np.random.default_rng(seed)

        def close(self):
            pass

        @property
        def unwrapped(self):
            return self

ENV_ID = "curling/Curling-v0"
AGENT, OPPONENT = 0, 1
MAX_END_POINTS = 8
# The corner of the sheet farthest from (0, 0) that a stone's centre can reach in play.
SHEET_CORNER = (_physics.SHEET_WIDTH, _physics.FAR_BACK_LINE_Y + _physics.STONE_RADIUS)


class CurlingEnv(_Base):
    """A game of curling against an opponent, one stone of the agent a step.

    CurlingEnv(opponent="rules", ends=10, extra_ends=2, hammer="random",
               spread=0.145, free_guard_zone=True, reward="end",
               render_mode=None, action="call")

    opponent     "rules" (the built player's rule set), a player program's command
                 line (a string or a list of words, run as a child process over the
                 protocol), a curling.player.Player object, or a curling.engine.Engine
    ends, extra_ends   as the referee's --ends and --extra-ends
    hammer       who has the hammer of the first end: "agent", "opponent" or "random"
    spread, free_guard_zone   as the referee's --spread and --no-free-guard-zone
    reward       "end" or "game" (below)
    render_mode  None, "ansi" (the stones as text) or "rgb_array" (a picture)
    action       "call" or "velocity" (below)

    Observation, a dict (`observation_space`, a Dict):
      "stones"  (16, 2) float32: x, y of each slot of the end, (0, 0) for no stone.
                The side without the hammer owns the even slots, the hammer the odd ones.
      "shot"    stones delivered so far in the end: the agent's stone goes in this slot
                (16 once the game is over).
      "end"     the end, from 0 (extra ends go on from `ends`).
      "hammer"  1 when the agent has the last stone of this end, else 0.
      "score"   (2,) int64: the agent's and the opponent's points so far.

    Action (`action_space`), by `action`:
      "call" (default), a Box [-1, 1]^4: the shot as a curler calls it, a target
                point, a weight (a draw to the target, or a hit through it that runs
                on a given distance) and the spin; see curling.actions. A random
                sample lands most shots in play.
      "velocity", a Box of shape (3,): x, y, spin of the shot, the stone's velocity
                at release in m/s and its turn; the spin is 1 (counter-clockwise)
                when the third value is 0.5 or more, else 0. The box spans the
                shots that matter (a draw to the tee is about (±0.085, -2.125));
                any finite action is played as given.

    Reward, by `reward`: "end" (default), the agent's points minus the
    opponent's in each end that the step completed; "game", at the game's end
    +1 for a win, -1 for a loss, 0 for a draw. An episode is one game:
    `terminated` when it is over, `truncated` never.

        >>> env = CurlingEnv(ends=2, hammer="opponent")   # the agent throws first
        >>> obs, info = env.reset(seed=1)
        >>> obs["stones"].shape, int(obs["shot"]), obs["score"].tolist()
        ((16, 2), 0, [0, 0])
        >>> tee_draw = [0.0, -0.56, -1.0, 0.0]            # x, y, weight, spin
        >>> obs, reward, terminated, truncated, info = env.step(tee_draw)
        >>> int(obs["shot"]), reward, terminated        # the opponent has replied
        (2, 0.0, False)
    """

    metadata = {"render_modes": ["ansi", "rgb_array"]}

    def __init__(self, opponent="rules", ends=10, extra_ends=2, hammer="random",
                 spread=DEFAULT_SPREAD, free_guard_zone=True, reward="end", render_mode=None,
                 action="call"):
        if action not in ("call", "velocity"):
            raise ValueError(f'action must be "call" or "velocity", not {action!r}')
        self.action_mode = action
        if reward not in ("end", "game"):
            raise ValueError(f'reward must be "end" or "game", not {reward!r}')
        if hammer not in ("agent", "opponent", "random"):
            raise ValueError(f'hammer must be "agent", "opponent" or "random", not {hammer!r}')
        if not (isinstance(ends, int) and ends >= 1 and isinstance(extra_ends, int) and extra_ends >= 0):
            raise ValueError("ends must be 1 or more and extra_ends 0 or more")
        if render_mode not in (None, "ansi", "rgb_array"):
            raise ValueError(f'render_mode must be None, "ansi" or "rgb_array", not {render_mode!r}')
        self.opponent = _opponent(opponent)
        self.ends, self.extra_ends = ends, extra_ends
        self.hammer, self.spread = hammer, check_spread(spread)
        self.free_guard_zone, self.reward_mode = free_guard_zone, reward
        self.render_mode = render_mode
        most_ends = ends + extra_ends
        self.observation_space = spaces.Dict({
            "stones": spaces.Box(low=np.zeros((16, 2), np.float32),
                                 high=np.tile(np.array(SHEET_CORNER, np.float32),
                                              (16, 1)),
                                 dtype=np.float32),
            "shot": spaces.Discrete(17),
            "end": spaces.Discrete(most_ends),
            "hammer": spaces.Discrete(2),
            "score": spaces.Box(low=0, high=MAX_END_POINTS * most_ends, shape=(2,), dtype=np.int64),
        })
        low, high = actions.bounds(action)
        self.action_space = spaces.Box(low=low, high=high, dtype=np.float32)
        self._sim = Simulator(0)
        self._state = None
        self._over = True
        self._failure = None

    # The interface ------------------------------------------------------------

    def reset(self, *, seed=None, options=None):
        """Starts a new game, or one from a given position. `options` may hold
        "hammer" ("agent", "opponent" or "random": who has the hammer of the
        end played first), "end" (the end to start in, from 0), "score"
        (agent's and opponent's points so far), and "stones" with "shot" (the
        end as it lies: (16, 2) slots as in the observation, and the stones
        delivered; the opponent plays first if the next stone is its) or
        "state" (a GameState: stones, shot and end at once). Any other key,
        or a start no game by these rules reaches (a stone off the playing
        area, a score the ends before cannot give, an end after the game is
        decided), raises ValueError."""
        super().reset(seed=seed)
        self._failure = None
        start = _start_options(options, self.hammer, self.ends, self.extra_ends)
        try:
            return self._start_game(start)
        except BaseException as e:
            self._opponent_failed(e)
            raise

    def _start_game(self, start):
        sim_seed, opponent_seed, coin = (int(v) for v in self.np_random.integers(0, 2**63, 3))
        self._sim.seed(sim_seed)
        self._sim_seed, self._opponent_seed = sim_seed, opponent_seed
        self._start = None if start["state"] is None and start["end"] == 0 else {
            "end": start["end"], "shot": 0 if start["state"] is None else start["state"].shot,
            "score": {"A": start["score"][0], "B": start["score"][1]}}
        self._start_opponent(opponent_seed)
        hammer = start["hammer"]
        if hammer == "random":
            hammer = "agent" if coin % 2 else "opponent"
        self._hammer = AGENT if hammer == "agent" else OPPONENT
        self._totals = list(start["score"])
        self._ends_played = []
        self._over = False
        self._opponent_says("NEWGAME")
        if self._opponent_says("ISREADY") != "READYOK":
            raise PlayerError("the opponent did not reply READYOK")
        self._new_end(start["end"])
        if start["state"] is not None:
            self._state = start["state"]
        step_points = self._play_opponent()
        return self._observation(), self._info([], step_points)

    def step(self, action):
        """Delivers the agent's stone (`action`, a call or a release vector as
        `action` says), then the opponent's until the agent's next turn or
        the game's end; returns (observation, reward, terminated, truncated,
        info). info has "score" (agent, opponent), "end_points" (the ends
        completed, as (agent, opponent) pairs), "free_guard_zone_restored"
        (the five-rock rule put the agent's shot back) and, once the game is
        over, "result" ("win", "loss" or "draw")."""
        if self._failure is not None:
            raise RuntimeError(f"the opponent failed ({self._failure}): call reset() to start "
                               "another game")
        if self._over:
            raise RuntimeError("the game is over: call reset() to start another")
        shot = actions.shot_of(action) if self.action_mode == "call" else _action_shot(action)
        try:
            restored = self._deliver(shot, AGENT)
            points = self._after_delivery()
            points += self._play_opponent()
        except BaseException as e:
            self._opponent_failed(e)
            raise
        info = self._info([restored], points)
        reward = float(sum(a - b for a, b in points))
        if self.reward_mode == "game":
            reward = 0.0 if not self._over else float(np.sign(self._totals[0] - self._totals[1]))
        return self._observation(), reward, self._over, False, info

    def render(self):
        """The end as it lies: text for render_mode="ansi", an (h, w, 3)
        image for "rgb_array", None without a render mode."""
        if self.render_mode == "rgb_array":
            from .svg import rgb_array
            return rgb_array(self._state, hammer="AB"[self._hammer])
        if self.render_mode != "ansi":
            return None
        lines = [f"end {self._state.end}, shot {self._state.shot}, score "
                 f"agent {self._totals[0]} opponent {self._totals[1]}, "
                 f"hammer {'agent' if self._hammer == AGENT else 'opponent'}"]
        for i in np.flatnonzero(self._state.in_play()):
            owner = "agent" if rules.side_to_deliver(self._hammer, int(i)) == AGENT else "opponent"
            x, y = self._state.stones[i]
            lines.append(f"  stone {i:2d} ({owner}): {x:.3f} {y:.3f}")
        return "\n".join(lines) + "\n"

    def close(self):
        """Ends the opponent's program, if it is one."""
        if hasattr(self.opponent, "close"):
            self.opponent.close()

    def record(self):
        """The game so far in the referee's record format (the parts that
        apply: rules, ends with their shots and scores, the result)."""
        side = "AB"
        ends = []
        for e in self._ends_played:
            ends.append({"end": e["end"], "hammer": side[e["hammer"]], "complete": e["complete"],
                         "shots": e["shots"],
                         "score": {"A": e["points"][0], "B": e["points"][1]} if e["complete"] else None})
        a, b = self._totals
        result = ("A" if a > b else "B" if b > a else "draw") if self._over else None
        result = "void" if self._failure is not None else result
        out = {"players": {"A": "agent", "B": _describe(self.opponent)},
                "seed": self._sim_seed, "player_seeds": {"A": 0, "B": self._opponent_seed},
                "rules": {"ends": self.ends, "extra_ends": self.extra_ends,
                          "first_hammer": side[self._first_hammer], "spread": self.spread,
                          "free_guard_zone": self.free_guard_zone},
                "ends": ends, "score": {"A": a, "B": b}, "result": result,
                "ended_by": "score" if self._over and self._failure is None else
                "interrupted" if self._failure is not None else None}
        if self._start is not None:
            out["start"] = self._start  # the game began at this end, shot and score
        return out

    # The game -----------------------------------------------------------------

    def _opponent_failed(self, error):
        """Ends the game after the opponent (or anything in a step) failed:
        the game cannot go on from a half-played exchange, and a program is
        killed so that a late reply never reaches another game."""
        self._over = True
        self._failure = str(error) or type(error).__name__
        if isinstance(self.opponent, ProgramPlayer):
            self.opponent.kill()

    def _start_opponent(self, seed):
        start_opponent(self.opponent, seed)

    def _opponent_says(self, line):
        return self.opponent.handle(line)

    def _new_end(self, end):
        if not self._ends_played:
            self._first_hammer = self._hammer
        self._state = rules.empty_end(end)
        self._ends_played.append({"end": end, "hammer": self._hammer, "shots": [],
                                  "complete": False, "points": (0, 0)})

    def _to_deliver(self):
        return rules.side_to_deliver(self._hammer, self._state.shot)

    def _deliver(self, shot, side):
        """Plays `shot` for `side` and applies the five-rock rule."""
        before = self._state
        after = self._sim.simulate(before, shot, self.spread)
        restored = self.free_guard_zone and rules.apply_free_guard_zone(before, after)
        self._state = after
        self._ends_played[-1]["shots"].append({
            "shot": before.shot, "side": "AB"[side],
            "vector": {"x": _physics.short_float(shot[0]), "y": _physics.short_float(shot[1]),
                       "spin": int(shot[2])},
            "free_guard_zone_restored": bool(restored), "stones": after.to_record()})
        return bool(restored)

    def _after_delivery(self):
        """Scores the end when its last stone is played; the points of the
        ends completed, as (agent, opponent) pairs."""
        if self._state.shot < 16:
            return []
        points = rules.end_points(self._state, self._hammer)
        end = self._ends_played[-1]
        end["complete"], end["points"] = True, points
        self._totals[0] += points[0]
        self._totals[1] += points[1]
        self._over = rules.game_is_over(self.ends, self.extra_ends, self._state.end + 1,
                                        self._totals)
        self._opponent_says(score_command(points[1] - points[0]))
        if not self._over:
            self._hammer = rules.next_hammer(self._hammer, points)
            self._new_end(self._state.end + 1)
        return [points]

    def _play_opponent(self):
        """The opponent's deliveries up to the agent's next one (or the game's end)."""
        points = []
        while not self._over and self._to_deliver() == OPPONENT:
            s = self._state
            self._opponent_says(position_command(s))
            self._opponent_says(setstate_command(s.shot, s.end, self.ends, self._hammer == OPPONENT))
            reply = self._opponent_says("GO")
            shot = parse_bestshot(reply) if isinstance(reply, str) else None
            if shot is None:
                raise PlayerError(f"the opponent's reply to GO is not a legal shot: {reply!r}")
            self._deliver(shot, OPPONENT)
            points += self._after_delivery()
        return points

    def _observation(self):
        s = self._state
        return {"stones": s.stones.copy(), "shot": np.int64(s.shot), "end": np.int64(s.end),
                "hammer": np.int64(1 if self._hammer == AGENT else 0),
                "score": np.array(self._totals, np.int64)}

    def _info(self, restored, points):
        info = {"score": tuple(self._totals), "end_points": points,
                "free_guard_zone_restored": bool(restored and restored[0])}
        if self._over:
            a, b = self._totals
            info["result"] = "win" if a > b else "loss" if b > a else "draw"
        return info


START_OPTIONS = ("hammer", "end", "score", "stones", "shot", "state")


def _start_options(options, default_hammer, ends, extra_ends):
    """The position a game starts from, checked: hammer, end, score and the
    state of the end (None for an empty one). Only what a game by these rules
    can reach: stones in play or out of it at (0, 0), a score that the ends
    before could give, and an end the game still plays."""
    most_ends = ends + extra_ends
    options = {} if options is None else options
    if not isinstance(options, dict):
        raise TypeError(f"options must be a dict, not {type(options).__name__}")
    unknown = sorted(set(options) - set(START_OPTIONS))
    if unknown:
        raise ValueError(f"unknown reset options {unknown}: the options are {list(START_OPTIONS)}")
    hammer = options.get("hammer", default_hammer)
    if hammer not in ("agent", "opponent", "random"):
        raise ValueError(f'hammer must be "agent", "opponent" or "random", not {hammer!r}')
    state = options.get("state")
    if state is not None:
        if not isinstance(state, GameState):
            raise TypeError(f"state must be a GameState, not {type(state).__name__}")
        if {"stones", "shot"} & set(options) or ("end" in options and options["end"] != state.end):
            raise ValueError('give "state", or "stones" and "shot", not both')
        state = state.copy()
    elif "stones" in options or "shot" in options:
        state = GameState(options.get("stones"), options.get("shot", 0))
    end = options.get("end", state.end if state is not None else 0)
    if isinstance(end, bool) or not isinstance(end, (int, np.integer)) or not 0 <= end < most_ends:
        raise ValueError(f"end must lie in 0..{most_ends - 1} (ends + extra_ends), not {end!r}")
    if state is not None:
        if state.shot > 15:
            raise ValueError("a game cannot start from a complete end (shot 16): start the next")
        if state.stones[state.shot:].any():
            raise ValueError(f"stones in slots {state.shot}..15 are not delivered yet: they must "
                             "be (0, 0)")
        for i, (x, y) in enumerate(state.stones[:state.shot].tolist()):
            if (x, y) != (0.0, 0.0) and not _physics.in_play(x, y):
                raise ValueError(f"the stone in slot {i} at ({x:g}, {y:g}) lies off the playing "
                                 "area: a stone lies in play or out of it at (0, 0)")
        state.end = int(end)
    score = options.get("score", (0, 0))
    try:
        score = tuple(int(v) for v in score)
        valid = len(score) == 2 and min(score) >= 0 and all(
            float(v) == int(v) for v in options.get("score", (0, 0)))
    except (TypeError, ValueError, OverflowError):
        valid = False
    if not valid:
        raise ValueError(f"score must be two whole numbers 0 or more, not {options.get('score')!r}")
    if sum(score) > MAX_END_POINTS * end:
        raise ValueError(f"a score of {score} cannot be reached in {end} ends "
                         f"({MAX_END_POINTS} points an end at most)")
    if end > 0 and rules.game_is_over(ends, extra_ends, end, score):
        raise ValueError(f"end {end} is past the game: it is over at {score} after {end} ends "
                         f"(an extra end follows {ends} ends only on a tie)")
    return {"hammer": hammer, "end": int(end), "score": score, "state": state}


def _opponent(opponent):
    if isinstance(opponent, str) and opponent == "rules":
        return RuleSetPlayer()
    if isinstance(opponent, (str, list, tuple)):
        return ProgramPlayer(opponent)
    from .engine import Engine
    if isinstance(opponent, Engine):
        return opponent.program  # restarted and seeded by each reset, as a command line is
    if isinstance(opponent, (Player, ProgramPlayer)) or hasattr(opponent, "handle"):
        return opponent
    raise TypeError('opponent must be "rules", a command line, or a Player, '
                    f"not {type(opponent).__name__}")


def start_opponent(opponent, seed):
    """Seeds an opponent for a new game: a program is started afresh with
    `seed` as its CURLING_SIM_SEED, a Player's simulator is reseeded."""
    if isinstance(opponent, ProgramPlayer):
        opponent.seed = seed
        opponent.start()
    elif isinstance(getattr(opponent, "simulator", None), Simulator):
        opponent.simulator.seed(seed)


def _describe(opponent):
    if isinstance(opponent, ProgramPlayer):
        return " ".join(opponent.words)
    return type(opponent).__name__


def _action_shot(action):
    try:
        a = np.asarray(action, dtype=np.float64).reshape(-1)
    except (TypeError, ValueError):
        raise TypeError(f"an action is 3 numbers (x, y, spin), not {action!r}") from None
    if a.shape != (3,):
        raise ValueError(f"an action is 3 numbers (x, y, spin), not shape {np.shape(action)}")
    if not (np.abs(a) <= np.finfo(np.float32).max).all():
        raise ValueError(f"an action must be finite in single precision, not {a.tolist()}")
    return Shot(float(a[0]), float(a[1]), 1 if a[2] >= 0.5 else 0)


if gymnasium is not None and ENV_ID not in gymnasium.registry:
    gymnasium.register(id=ENV_ID, entry_point="curling.env:CurlingEnv")
if gymnasium is not None and "curling/CurlingShot-v0" not in gymnasium.registry:
    gymnasium.register(id="curling/CurlingShot-v0", entry_point="curling.shot_env:CurlingShotEnv")
