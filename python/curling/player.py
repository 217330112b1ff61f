"""A base class for players that speaks the wire protocol.

A player subclasses Player, writes `go(state) -> shot`, and calls `run()`:

    from curling.player import Player

    class TeeDrawer(Player):
        def go(self, state):
            return self.simulator.create_shot(2.375, 4.88, 0)

    if __name__ == "__main__":
        TeeDrawer().run()

and plays under the referee as `curling-match "python3 tee_drawer.py" OTHER`.
"""

import sys

from .protocol import bestshot_reply, split_command
from .simulator import Simulator, seed_from_env
from .state import GameState


class Player:
    """Reads the referee's commands, keeps the game's state, and answers.

    What a player knows, kept up to date before each `go`:
      state       the end as the stones lie (a GameState; its own copy is passed to go)
      ends        the number of regular ends in the game
      has_hammer  whether this player has the last stone of this end
      scores      this player's points in each end so far (negative: the other side scored)
      time_left   seconds left of this player's game budget, from the referee's TIME line
      shot_time   seconds this player has for this shot (the shot limit, or less when the
                  budget has less left), from the same line
      simulator   a Simulator seeded from CURLING_SIM_SEED, so a seeded game replays

    `time_left` and `shot_time` are None on a turn with no TIME line (a
    server that does not send one): they never carry over from an earlier
    turn. The turn's clock has already run from POSITION when TIME arrives.
    """

    def __init__(self):
        self.simulator = Simulator(seed_from_env())
        self.state = GameState()
        self.ends = 0
        self.has_hammer = False
        self.scores = []
        self.time_left = None
        self.shot_time = None

    # What a player writes ---------------------------------------------------

    def go(self, state):
        """The shot to play on `state`: a Shot or (x, y, spin)."""
        raise NotImplementedError("a player must define go(state)")

    def new_game(self):
        """Called when a game starts; the state is already cleared."""

    def end_scored(self, points):
        """Called after each end with this player's points (negative: the other side's)."""

    # The protocol -----------------------------------------------------------

    def handle(self, line):
        """Carries out one command line; returns the reply text or None."""
        word, args = split_command(line)
        if word == "NEWGAME":
            self._clear()
            self.new_game()
        elif word == "ISREADY":
            self._clear()
            return "READYOK"
        elif word == "POSITION":
            self.time_left = self.shot_time = None  # a new turn: its TIME, if any, follows
            self._position(args)
        elif word == "SETSTATE":
            self._setstate(args)
        elif word == "TIME":
            self._time(args)
        elif word == "GO":
            return bestshot_reply(self.go(self.state.copy()))
        elif word == "SCORE":
            points = _int(args[0]) if args else None
            if points is not None:
                self.scores.append(points)
                self.end_scored(points)
        return None

    def run(self, stdin=None, stdout=None):
        """Plays until standard input ends. The protocol has standard output
        to itself: while this runs, print() and sys.stdout go to standard
        error (the referee's log of this player)."""
        stdin = stdin if stdin is not None else sys.stdin.buffer
        out = stdout if stdout is not None else sys.stdout
        saved, sys.stdout = sys.stdout, sys.stderr
        try:
            for raw in iter(stdin.readline, b""):
                line = raw.decode("ascii", "replace") if isinstance(raw, bytes) else raw
                reply = self.handle(line)
                if reply is not None:
                    out.write(reply)  # no line break: the reply ends where the bytes stop
                    out.flush()
        finally:
            sys.stdout = saved

    def _clear(self):
        self.state = GameState()
        self.ends = 0
        self.has_hammer = False
        self.scores = []
        self.time_left = None
        self.shot_time = None

    def _position(self, args):
        values = [_float(a) for a in args[:32]]
        if len(values) < 32 or None in values:
            print(f"POSITION ignored: needs 32 finite numbers, got {' '.join(args)!r}",
                  file=sys.stderr)
            return
        self.state.stones = list(zip(values[0::2], values[1::2]))

    def _setstate(self, args):
        values = [_int(a) for a in args[:4]]
        if len(values) < 4 or None in values or not 0 <= values[0] <= 16 or values[1] < 0:
            print(f"SETSTATE ignored: {' '.join(args)!r}", file=sys.stderr)
            return
        self.state.shot, self.state.end, self.ends = values[0], values[1], values[2]
        self.has_hammer = values[3] == 1


    def _time(self, args):
        """`TIME left shot`: two numbers of seconds, 0 or more; anything else
        leaves the clock unknown (None) rather than guessed."""
        values = [_float(a) for a in args[:2]]
        if len(values) < 2 or None in values or min(values) < 0:
            print(f"TIME ignored: needs two numbers of seconds, 0 or more, got {' '.join(args)!r}",
                  file=sys.stderr)
            self.time_left = self.shot_time = None
            return
        self.time_left, self.shot_time = values


def _float(text):
    try:
        v = float(text)
    except ValueError:
        return None
    return v if abs(v) <= 3.4028234663852886e38 else None


def _int(text):
    try:
        return int(text)
    except ValueError:
        return None
