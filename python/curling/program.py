"""A player program run as a child process and spoken to over the protocol,
as the referee does: an opponent for curling.env."""

import numbers
import os
import select
import shlex
import signal
import subprocess
import threading
import time
from collections import deque

from .protocol import MAX_INFO_LINE, MAX_REPLY_BYTES, classify_reply, parse_bestshot

# A reply is whole when its bytes form one and nothing more follows this soon.
REPLY_SETTLE = 0.002
# The referee's largest --shot-limit and --startup-limit, in seconds.
MOST_SHOT_LIMIT = 1e6
# The lines of a program's standard error that a failure quotes, as the referee does.
STDERR_TAIL_LINES = 6


class PlayerError(RuntimeError):
    """The program broke the protocol: it ended, sent an illegal reply, or took too long."""


class ProgramPlayer:
    """`command` is a command line (split as a shell splits it, run without
    one) or a list of words. `handle(line)` sends a command and returns the
    reply to ISREADY (within `startup_limit` seconds, by default the shot
    limit) and GO (within `shot_limit`). The program's standard error goes to
    `stderr` (a path); by default only its last lines are kept, to be quoted
    when the program fails. The program runs in a session of its own, and
    ending it ends everything it started, as the referee does: a wrapper
    script that runs the player without `exec` leaves nothing behind."""

    def __init__(self, command, seed=None, shot_limit=60.0, stderr=None, startup_limit=None):
        self.process = None  # first, so that __del__ of a refused command has nothing to do
        self.words = shlex.split(command) if isinstance(command, str) else list(command)
        if not self.words:
            raise ValueError("a player program needs a command line")
        self.seed = seed
        self.shot_limit = check_shot_limit(shot_limit)
        self.startup_limit = self.shot_limit if startup_limit is None else \
            check_shot_limit(startup_limit, "startup_limit")
        self.stderr = stderr
        self.failure = None
        self._tail = None  # the last lines of standard error, when not kept in a file
        #: The last INFO line before the last BESTSHOT, without its line
        #: break ("" for one too long to read); None when none came.
        self.last_info = None

    def start(self):
        """Starts the program afresh (ending a running one)."""
        self.close()
        self.failure = None
        env = dict(os.environ)
        if self.seed is not None:
            env["CURLING_SIM_SEED"] = str(self.seed)
        err = open(self.stderr, "ab") if self.stderr else subprocess.PIPE
        try:
            self.process = subprocess.Popen(self.words, stdin=subprocess.PIPE,
                                            stdout=subprocess.PIPE, stderr=err, env=env, bufsize=0,
                                            start_new_session=True)
        except OSError as e:
            raise PlayerError(f"cannot start {self.words[0]}: {e}") from None
        finally:
            if self.stderr:
                err.close()
        if not self.stderr:
            self._tail = _StderrTail(self.process.stderr)

    def handle(self, line):
        """After a failure the program is gone, and so is anything it might
        still send: every command raises until start() runs it afresh."""
        if self.failure is not None:
            raise PlayerError(f"{self.words[0]} failed earlier ({self.failure}): start it again")
        if self.process is None:
            self.start()
        try:
            return self._handle(line)
        except BaseException as e:
            self.failure = str(e) or type(e).__name__
            self.kill()
            raise

    def _handle(self, line):
        word = line.split()[0].upper() if line.split() else ""
        try:
            self.process.stdin.write(line.rstrip("\n").encode() + b"\n")
            self.process.stdin.flush()
        except (BrokenPipeError, OSError):
            raise PlayerError(f"{self.words[0]} ended (it could not be sent {word})"
                              f"{self._last_words()}") from None
        if word == "ISREADY":
            return self._reply("READYOK", self.startup_limit)
        if word == "GO":
            self.last_info = None
            reply = self._reply("BESTSHOT", self.shot_limit)
            if parse_bestshot(reply) is None:
                raise PlayerError(f"{self.words[0]} sent an illegal shot: {reply!r}")
            return reply
        return None

    def _reply(self, expected, limit):
        """Reads the reply `expected` as the referee does, within `limit`
        seconds; raises PlayerError for an illegal one, a time limit passed,
        or the program gone."""
        fd = self.process.stdout.fileno()
        deadline = time.monotonic() + limit
        got = b""
        skipping = False  # inside an INFO line too long to read
        while True:
            if expected == "BESTSHOT":
                got, skipping, maybe_info = self._take_info(got, skipping)
            else:
                maybe_info = False
            text = got.decode("ascii", "replace")
            state = "prefix" if maybe_info else classify_reply(text, expected)
            if state == "illegal":
                longer = f" (a reply has at most {MAX_REPLY_BYTES} bytes)" \
                    if len(got) > MAX_REPLY_BYTES else ""
                raise PlayerError(f"{self.words[0]} sent {got!r}, not a {expected} reply{longer}")
            wait = REPLY_SETTLE if state == "whole" else deadline - time.monotonic()
            if wait <= 0:
                raise PlayerError(f"{self.words[0]} did not reply {expected} within "
                                  f"{limit} s (received {got!r})")
            ready, _, _ = select.select([fd], [], [], wait)
            chunk = os.read(fd, 4096) if ready else None
            if chunk:
                got += chunk
            elif state == "whole":
                return text.rstrip("\r\n")
            elif chunk is not None:
                raise PlayerError(f"{self.words[0]} ended while asked for {expected} "
                                  f"(received {got!r}){self._last_words()}")

    def _take_info(self, got, skipping):
        """Takes the whole INFO lines at the start of `got` (the last kept in
        `last_info`), as the referee does before a BESTSHOT; skips one too
        long to read to its end. Returns the bytes left, whether a long line
        is still being skipped, and whether the bytes left may still be the
        start of an INFO line."""
        while True:
            if skipping:
                end = got.find(b"\n")
                if end < 0:
                    return b"", True, True
                got, skipping, self.last_info = got[end + 1:], False, ""
                continue
            if not (got.startswith(b"INFO ") or got.startswith(b"INFO\r") or
                    got.startswith(b"INFO\n")):
                return got, False, b"INFO".startswith(got) and got != b""
            end = got.find(b"\n")
            if end < 0:
                if len(got) < MAX_INFO_LINE:
                    return got, False, True
                skipping = True
                continue
            line = got[:end].decode("ascii", "replace")
            self.last_info = line if end + 1 <= MAX_INFO_LINE else ""
            got = got[end + 1:]

    def _last_words(self):
        """The end of the program's standard error, for the message of a
        program that ended: most often it says why."""
        if self._tail is None:
            return ""
        lines = self._tail.lines(wait=0.5)
        if not lines:
            return "; it wrote nothing to standard error"
        return "; the last lines of its standard error:\n  " + "\n  ".join(lines)

    def kill(self):
        """Ends the program and all it started at once and reaps it, dropping
        what it has not sent."""
        if self.process is None:
            return
        p, self.process = self.process, None
        _kill_session(p)
        p.wait()
        for pipe in (p.stdin, p.stdout):
            try:
                pipe.close()
            except OSError:
                pass
        self._close_tail()

    def close(self):
        """Closes the program's standard input and gives it 2 s to end; then
        ends whatever is left of it, as the referee ends a player's tree."""
        if self.process is None:
            return
        p, self.process = self.process, None
        try:
            p.stdin.close()
        except OSError:
            pass
        _wait_unreaped(p, 2.0)
        _kill_session(p)
        p.wait()
        p.stdout.close()
        self._close_tail()

    def _close_tail(self):
        if self._tail is not None:
            self._tail.close()
            self._tail = None

    def __del__(self):
        if getattr(self, "process", None) is not None:
            self.close()


class _StderrTail:
    """Reads a program's standard error on a thread of its own, so that a
    chatty program never blocks on a full pipe, and keeps its last lines."""

    def __init__(self, pipe):
        self._pipe = pipe
        self._lines = deque(maxlen=STDERR_TAIL_LINES)
        self._thread = threading.Thread(target=self._read, daemon=True)
        self._thread.start()

    def _read(self):
        try:
            for raw in iter(self._pipe.readline, b""):
                text = raw.decode("utf-8", "replace").rstrip("\r\n")
                self._lines.append(text[:300])
        except (OSError, ValueError):
            pass  # the pipe was closed under the reader

    def lines(self, wait):
        """The lines kept, after waiting up to `wait` seconds for the pipe to
        end (the program is gone, but its last write may still be on the way)."""
        self._thread.join(wait)
        return list(self._lines)

    def close(self):
        """Waits briefly for the reader (the program is ended, so the pipe is
        at its end unless something it started still holds it), then closes."""
        self._thread.join(0.5)
        if not self._thread.is_alive():
            self._pipe.close()


def check_shot_limit(value, name="shot_limit"):
    """`value` as seconds for a reply, checked as the referee checks its
    --shot-limit and --startup-limit: a number above 0 and at most 1e6."""
    if isinstance(value, bool) or not isinstance(value, numbers.Real):
        raise TypeError(f"{name} must be a number of seconds, not {value!r}")
    seconds = float(value)
    if not 0 < seconds <= MOST_SHOT_LIMIT:  # NaN fails this too
        raise ValueError(f"{name} must be above 0 and at most {MOST_SHOT_LIMIT:g} seconds, "
                         f"not {value!r}")
    return seconds


def _wait_unreaped(p, timeout):
    """Waits up to `timeout` seconds for `p` to end without reaping it: while
    it is unreaped its id cannot be reused, so its session's group may still
    be signalled by that id."""
    deadline = time.monotonic() + timeout
    while p.returncode is None:
        try:
            if os.waitid(os.P_PID, p.pid, os.WEXITED | os.WNOHANG | os.WNOWAIT) is not None:
                return
        except ChildProcessError:
            return
        if time.monotonic() >= deadline:
            return
        time.sleep(0.002)


def _kill_session(p):
    """SIGKILL to the program's process group: it leads a session of its
    own, so the group holds it and whatever it started that stayed there.
    Only while it is unreaped, so that the group's id is still its own."""
    if p.returncode is not None:
        return
    try:
        os.waitid(os.P_PID, p.pid, os.WEXITED | os.WNOHANG | os.WNOWAIT)
    except ChildProcessError:
        return  # reaped elsewhere: its id may be another's by now
    try:
        os.killpg(p.pid, signal.SIGKILL)
    except (ProcessLookupError, PermissionError):
        pass
