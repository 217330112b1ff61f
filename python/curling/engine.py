"""Player programs from Python: run any program that speaks the protocol
(the built players, a Python player, another author's) and ask it for a
shot on a position.

    from curling.engine import Engine
    with Engine("build/bin/curling-player-search", seed=1) as engine:
        shot = engine.play(state, limit=0.5)      # a Shot, as the program replied
        shot.info                                 # and what it said of it (an Info, or None)
        engine.analyse(state, 0.5)                # the Info alone
        game.play(engine.play(game), engine.last_reply)  # a Game's position, the reply recorded

An Engine starts its program when it is made: it says NEWGAME and waits
for READYOK (within `startup_limit` seconds), so a program that cannot run
or dies at once raises PlayerError there, with the end of what it wrote to
standard error. `play` sends POSITION, SETSTATE (TIME with a `limit`) and
GO and reads BESTSHOT as the referee reads it (within `shot_limit` seconds),
with the INFO line a program may send before it (each game is begun with
SENDINFO, which asks for them; see docs/protocol.md); `new_game()` starts the
next game; `score(points)` tells it an end's result. A program that breaks
the protocol raises PlayerError, is killed with all it started (it runs in
a session of its own), and every later call raises until `restart()`. The
limits are checked as the referee's --shot-limit and --startup-limit: above
0 and at most 1e6 seconds.

curling.program.ProgramPlayer, underneath, is the line-by-line form
(`handle("GO")` returns the reply text); curling.env takes either as an
opponent.
"""

import math

from .game import Game
from .program import PlayerError, ProgramPlayer, check_shot_limit
from .protocol import (Info, parse_bestshot, parse_info, position_command, score_command,
                       setstate_command)
from .state import GameState, Shot

__all__ = ["Engine", "Info", "PlayResult", "PlayerError"]


class PlayResult(Shot):
    """The shot a program replied (a Shot: x, y, spin) with `info`, the Info
    of the INFO line it sent before it, or None when it sent none or one that
    does not read."""

    def __new__(cls, shot, info=None):
        self = super().__new__(cls, *shot)
        self.info = info
        return self


class Engine:
    """A player program as a child process, started and ready when made.

    `command` is a command line (split as a shell splits it, run without
    one) or a list of words; `seed` is handed over as CURLING_SIM_SEED;
    `shot_limit` and `startup_limit` are the seconds it has for a BESTSHOT
    and for READYOK, as the referee's limits of the same names; `stderr` a
    path for the program's standard error (by default only its last lines
    are kept, for the message of a failure). Raises PlayerError when the
    program cannot be started or does not reply READYOK in time.

        >>> with Engine("build/bin/curling-player", seed=1) as engine:
        ...     engine.play(GameState())
        PlayResult(x=0.08209..., y=-2.05234..., spin=0)
    """

    def __init__(self, command, seed=None, shot_limit=60.0, stderr=None, startup_limit=10.0):
        self.program = ProgramPlayer(command, seed=seed, shot_limit=shot_limit, stderr=stderr,
                                     startup_limit=startup_limit)
        #: The text of the program's last BESTSHOT reply.
        self.last_reply = None
        #: The Info of the program's last shot, or None.
        self.last_info = None
        self._in_game = False
        self.restart()

    @property
    def command(self):
        """The program's command line, as a list of words."""
        return list(self.program.words)

    def new_game(self):
        """Starts a game: NEWGAME and SENDINFO, then ISREADY answered by
        READYOK. A new Engine is already in its first game; call this before
        each later one."""
        self._in_game = False
        self.program.handle("NEWGAME")
        self.program.handle("SENDINFO")
        if self.program.handle("ISREADY") != "READYOK":
            raise PlayerError(f"{self.program.words[0]} did not reply READYOK")
        self._in_game = True

    def play(self, position, ends=10, has_hammer=None, limit=None):
        """The program's shot on `position`, a PlayResult: the Shot with its
        `info` (an Info, or None when the program said nothing of it).
        `position` is a GameState, or a Game (its current end, its number of
        ends and who holds the hammer). For a GameState, `ends` is the game's
        number of ends and `has_hammer` whether the side to deliver holds the
        hammer (by default: the stones delivered are odd, as when the
        hammer's side is to deliver). `limit`, in seconds, is told to the
        program as its time for the shot and for what is left of its game
        (`TIME limit limit`); the reply is still awaited for `shot_limit`
        seconds. The reply's text is kept in `last_reply`, its Info in
        `last_info`.

            >>> with Engine("build/bin/curling-player-search --nodes 2000", seed=1) as engine:
            ...     engine.play(GameState(), limit=1.0).info.kind
            'draw'
        """
        state, ends, has_hammer = _position_of(position, ends, has_hammer)
        time_line = None if limit is None else _time_command(limit)
        if not self._in_game:
            self.new_game()  # after close(), the program is started again
        self.program.handle(position_command(state))
        self.program.handle(setstate_command(state.shot, state.end, ends, has_hammer))
        if time_line:
            self.program.handle(time_line)
        self.last_reply = self.program.handle("GO")
        line = self.program.last_info
        self.last_info = parse_info(line) if line else None
        return PlayResult(parse_bestshot(self.last_reply), self.last_info)

    def analyse(self, position, limit=None, ends=10, has_hammer=None):
        """What the program thinks of `position` (an Info), or None when it
        says nothing: the `info` of `play(position, ends, has_hammer,
        limit)`. The shot is asked for but not played: nothing changes on
        `position`."""
        return self.play(position, ends, has_hammer, limit=limit).info

    def score(self, points):
        """Tells the program its points in an end: positive when it scored,
        negative when the other side did, 0 for a blank end (`SCORE n`)."""
        self.program.handle(score_command(int(points)))

    def restart(self):
        """Starts the program afresh (after a failure, for instance) and its
        first game: NEWGAME, then READYOK awaited."""
        self.program.start()
        self.new_game()

    def start(self):
        """The same as restart()."""
        self.restart()

    def handle(self, line):
        """Sends one protocol line and returns the reply to ISREADY or GO
        (else None), as curling.env's opponents take them."""
        return self.program.handle(line)

    def close(self):
        """Ends the program: its standard input closed, then whatever is left
        of it and of what it started killed (after 2 s at most). A later
        `play` starts it again."""
        self.program.close()
        self._in_game = False

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def _time_command(limit):
    """`TIME limit limit` for a shot of `limit` seconds, rounded down to the
    millisecond as the referee rounds; the limit checked as shot_limit is."""
    seconds = math.floor(check_shot_limit(limit, "limit") * 1000) / 1000
    return f"TIME {seconds:.3f} {seconds:.3f}"


def _position_of(position, ends, has_hammer):
    """The state, the number of ends and the hammer that `play` sends for
    `position` (a Game or a GameState), checked: it must have a shot to play."""
    if isinstance(position, Game):
        if position.over:
            raise ValueError("the game is over: there is no shot to play")
        state, ends = position.state, position.rules["ends"]
        has_hammer = position.to_deliver == position.hammer
    elif isinstance(position, GameState):
        state = position
        if has_hammer is None:
            has_hammer = state.shot % 2 == 1
    else:
        raise TypeError(f"position must be a GameState or a Game, not {type(position).__name__}")
    if state.shot > 15:
        raise ValueError("the end is complete (shot 16): there is no shot to play")
    return state, ends, has_hammer
