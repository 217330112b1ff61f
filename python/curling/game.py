"""A whole game as the referee plays it: the rules, the score and the hammer
kept across ends, every shot with the position before and after it, and the
game's record in the referee's JSON format (see curling.records).

    game = Game(ends=2, seed=7)
    while not game.over:
        game.play(my_policy(game.state, game.to_deliver))
    print(game.score, game.result)

Sides are the referee's "A" and "B"; `first_hammer` says which has the last
stone of the first end ("B" by default, as the referee's --hammer).
"""

import numbers
import os

from . import rules
from .protocol import bestshot_reply
from .simulator import DEFAULT_SPREAD, Simulator, _check_seed, check_spread
from .state import GameState, Shot

SIDES = "AB"
_FLOAT_MAX = 3.4028234663852886e38
#: The referee's time limits, written in each record's rules.
DEFAULT_LIMITS = {"startup_limit": 10.0, "shot_limit": 60.0, "time_budget": 600.0}


class ShotRecord:
    """One delivery: its number in the end, the side ("A" or "B"), the
    release vector (a Shot), the end before and after it (GameStates), and
    whether the five-rock rule put the stones back. `extra` keeps what else a
    referee record held for the shot (the reply, its seconds, a trace)."""

    __slots__ = ("number", "side", "vector", "before", "after", "restored", "extra")

    def __init__(self, number, side, vector, before, after, restored, extra=None):
        self.number, self.side, self.vector = number, side, vector
        self.before, self.after, self.restored = before, after, restored
        self.extra = dict(extra or {})

    def __repr__(self):
        return (f"ShotRecord(shot={self.number}, side={self.side!r}, vector={tuple(self.vector)}, "
                f"restored={self.restored})")


class EndRecord:
    """One end: its number (from 0), the side with the hammer, its shots and,
    once all 16 are played, the points of each side as a dict {"A": a, "B": b}."""

    __slots__ = ("number", "hammer", "shots", "points")

    def __init__(self, number, hammer, shots=None, points=None):
        self.number, self.hammer = number, hammer
        self.shots = list(shots or [])
        self.points = points

    @property
    def complete(self):
        """Whether all 16 stones of the end are played and scored."""
        return self.points is not None

    def __repr__(self):
        return (f"EndRecord(end={self.number}, hammer={self.hammer!r}, shots={len(self.shots)}, "
                f"points={self.points})")


class Game:
    """A game in progress or a recorded one. `play(shot)` delivers the next
    stone for the side to deliver, with the game's simulator (seeded with
    `seed`, so the same shots replay the same game) and the five-rock rule
    when it is on; the end is scored after its 16th stone and the hammer
    passes as the rules say."""

    def __init__(self, ends=10, extra_ends=2, first_hammer="B", spread=DEFAULT_SPREAD,
                 free_guard_zone=True, seed=None, players=("A", "B"), limits=None):
        if not (isinstance(ends, int) and ends >= 1 and isinstance(extra_ends, int)
                and extra_ends >= 0):
            raise ValueError("ends must be 1 or more and extra_ends 0 or more")
        if first_hammer not in ("A", "B"):
            raise ValueError(f'first_hammer must be "A" or "B", not {first_hammer!r}')
        self.players = {"A": str(players[0]), "B": str(players[1])}
        self.seed = (int.from_bytes(os.urandom(8), "little") if seed is None
                     else _check_seed(seed))
        self.player_seeds = {"A": 0, "B": 0}
        self.rules = {"ends": ends, "extra_ends": extra_ends, "first_hammer": first_hammer,
                      "spread": check_spread(spread), "free_guard_zone": bool(free_guard_zone),
                      **DEFAULT_LIMITS, **(limits or {})}
        self.ends = [EndRecord(0, first_hammer)]
        self.simulator = Simulator(self.seed)
        self.extra = {}
        self._over = False
        self._state = rules.empty_end(0)

    # Where the game stands --------------------------------------------------

    @property
    def state(self):
        """The current end as the stones lie (a copy)."""
        return self._state.copy()

    @property
    def hammer(self):
        """The side with the hammer in the current end (of the last end once over)."""
        return self.ends[-1].hammer

    @property
    def to_deliver(self):
        """The side that delivers the next stone, None once the game is over."""
        if self._over:
            return None
        return SIDES[rules.side_to_deliver(SIDES.index(self.hammer), self._state.shot)]

    @property
    def score(self):
        """The points of each side so far, {"A": a, "B": b}."""
        totals = {"A": 0, "B": 0}
        for e in self.ends:
            if e.points:
                totals["A"] += e.points["A"]
                totals["B"] += e.points["B"]
        return totals

    @property
    def over(self):
        """Whether the game has ended (by the score, or as its record says)."""
        return self._over

    @property
    def result(self):
        """"A", "B" or "draw" once over, else None."""
        if not self._over:
            return None
        s = self.score
        return "A" if s["A"] > s["B"] else "B" if s["B"] > s["A"] else "draw"

    # Playing ----------------------------------------------------------------

    def play(self, shot, reply=None):
        """Delivers `shot` (a Shot or (x, y, spin)) for the side to deliver;
        returns its ShotRecord. `reply` is the program's BESTSHOT text for the
        record (by default the shot's own)."""
        if self._over:
            raise RuntimeError("the game is over")
        x, y, spin = shot
        vector = Shot(float(x), float(y), int(spin))
        own = bestshot_reply(vector)  # refuses what the referee would call illegal
        reply = own if reply is None else str(reply)
        before = self._state
        after = self.simulator.simulate(before, vector, self.rules["spread"])
        restored = self.rules["free_guard_zone"] and rules.apply_free_guard_zone(before, after)
        record = ShotRecord(before.shot, self.to_deliver, vector, before.copy(), after.copy(),
                            bool(restored), {"reply": reply, "seconds": 0.0})
        self.ends[-1].shots.append(record)
        self._state = after
        if after.shot == 16:
            self._score_end()
        return record

    def _score_end(self):
        end = self.ends[-1]
        hammer = SIDES.index(end.hammer)
        a, b = rules.end_points(self._state, hammer)
        end.points = {"A": a, "B": b}
        s = self.score
        if rules.game_is_over(self.rules["ends"], self.rules["extra_ends"], len(self.ends),
                              (s["A"], s["B"])):
            self._over = True
            return
        self.ends.append(EndRecord(end.number + 1, SIDES[rules.next_hammer(hammer, (a, b))]))
        self._state = rules.empty_end(end.number + 1)

    # The referee's record -----------------------------------------------------

    def to_record(self):
        """The game as one line of the referee's record (a dict; see
        curling.records.write). An unfinished game is "void", "interrupted"."""
        ends = []
        for e in self.ends:
            if not e.shots and not e.complete:
                continue
            ends.append({"end": e.number, "hammer": e.hammer, "complete": e.complete,
                         "shots": [_shot_json(s) for s in e.shots],
                         "score": dict(e.points) if e.complete else None})
        out = {"players": dict(self.players), "seed": self.seed,
               "player_seeds": dict(self.player_seeds), "rules": dict(self.rules),
               "ends": ends, "score": self.score,
               "time_used": {"A": 0.0, "B": 0.0},
               "result": self.result or "void",
               "ended_by": "score" if self._over else "interrupted", "faults": []}
        out.update(self.extra)
        return out

    @classmethod
    def from_record(cls, record):
        """A Game from one record line (a dict as the referee writes it, or
        as CurlingEnv.record() gives it). Each shot's positions come from the
        record; nothing is simulated. Played on, a game read from a record
        draws its random errors afresh from its seed."""
        try:
            r = record["rules"]
            game = cls(ends=int(r["ends"]), extra_ends=int(r["extra_ends"]),
                       first_hammer=r["first_hammer"], spread=r["spread"],
                       free_guard_zone=r["free_guard_zone"], seed=int(record.get("seed", 0)),
                       players=(record["players"]["A"], record["players"]["B"]),
                       limits={k: r[k] for k in DEFAULT_LIMITS if k in r})
            game.player_seeds = dict(record.get("player_seeds", game.player_seeds))
            known = {"players", "seed", "player_seeds", "rules", "ends", "score", "result",
                     "ended_by", "faults", "time_used"}
            game.extra = {k: v for k, v in record.items() if k not in known}
            for key in ("score", "time_used", "faults", "result", "ended_by"):
                if key in record:
                    game.extra[key] = record[key]
            game.ends = []
            for e in record["ends"]:
                end = EndRecord(int(e["end"]), e["hammer"])
                if end.hammer not in ("A", "B"):
                    raise ValueError(f"end {end.number} has hammer {end.hammer!r}")
                state = rules.empty_end(end.number)
                for s in e["shots"]:
                    after = GameState(s["stones"], int(s["shot"]) + 1, end.number)
                    vector = _vector_of(s["vector"])
                    extra = {"reply": s.get("reply") or bestshot_reply(vector), "seconds": 0.0}
                    extra.update((k, s[k]) for k in s
                                 if k not in ("shot", "side", "vector", "stones",
                                              "free_guard_zone_restored"))
                    if s["side"] not in ("A", "B"):
                        raise ValueError(f"shot {s['shot']} of end {end.number} has side "
                                         f"{s['side']!r}")
                    end.shots.append(ShotRecord(int(s["shot"]), s["side"], vector, state, after,
                                                bool(s["free_guard_zone_restored"]), extra))
                    state = after
                if e["complete"]:
                    end.points = {"A": int(e["score"]["A"]), "B": int(e["score"]["B"])}
                game.ends.append(end)
                game._state = state
        except (KeyError, TypeError, IndexError, OverflowError) as err:
            raise ValueError(f"not a game record: {type(err).__name__} {err}") from None
        if not game.ends:
            game.ends = [EndRecord(0, game.rules["first_hammer"])]
        game._over = record.get("ended_by") not in (None, "interrupted") or (
            record.get("result") in ("A", "B", "draw"))
        return game

    def __repr__(self):
        s = self.score
        return (f"Game({self.players['A']!r} {s['A']}, {self.players['B']!r} {s['B']}, "
                f"end {self.ends[-1].number}, {'over' if self._over else 'in play'})")


def _vector_of(v):
    """A record's release vector, checked as the referee reads one: x and y
    finite in single precision, the spin a whole 0 or 1."""
    x, y, spin = v["x"], v["y"], v["spin"]
    for name, value in (("x", x), ("y", y)):
        if isinstance(value, bool) or not isinstance(value, numbers.Real) or \
                not abs(value) <= _FLOAT_MAX:
            raise ValueError(f"a vector's {name} is not a finite single: {value!r}")
    if isinstance(spin, bool) or not isinstance(spin, numbers.Integral) or spin not in (0, 1):
        raise ValueError(f"a spin is not a whole number from 0 to 1: {spin!r}")
    return Shot(float(x), float(y), int(spin))


def _shot_json(s):
    out = {"shot": s.number, "side": s.side}
    if "reply" in s.extra:
        out["reply"] = s.extra["reply"]
    from . import _physics
    out["vector"] = {"x": _physics.short_float(s.vector.x), "y": _physics.short_float(s.vector.y),
                     "spin": int(s.vector.spin)}
    for key, value in s.extra.items():
        if key != "reply":
            out[key] = value
    out["free_guard_zone_restored"] = s.restored
    out["stones"] = s.after.to_record()
    # The referee writes the player's info and a trace, when kept, after the stones.
    for key in ("info", "trace"):
        if key in out:
            out[key] = out.pop(key)
    return out
