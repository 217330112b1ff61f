"""A player program run as a child process and spoken to over the protocol,
as the referee does: an opponent for curling.env."""

import os
import select
import shlex
import subprocess
import time

from .protocol import classify_reply, parse_bestshot

# A reply is whole when its bytes form one and nothing more follows this soon.
REPLY_SETTLE = 0.002


class PlayerError(RuntimeError):
    """The program broke the protocol: it ended, sent an illegal reply, or took too long."""


class ProgramPlayer:
    """`command` is a command line (split as a shell splits it, run without
    one) or a list of words. `handle(line)` sends a command and returns the
    reply to ISREADY and GO. The program's standard error goes to `stderr`
    (a path; by default it is discarded)."""

    def __init__(self, command, seed=None, shot_limit=60.0, stderr=None):
        self.words = shlex.split(command) if isinstance(command, str) else list(command)
        if not self.words:
            raise ValueError("a player program needs a command line")
        self.seed = seed
        self.shot_limit = shot_limit
        self.stderr = stderr
        self.process = None
        self.failure = None

    def start(self):
        """Starts the program afresh (ending a running one)."""
        self.close()
        self.failure = None
        env = dict(os.environ)
        if self.seed is not None:
            env["CURLING_SIM_SEED"] = str(self.seed)
        err = open(self.stderr, "ab") if self.stderr else subprocess.DEVNULL
        try:
            self.process = subprocess.Popen(self.words, stdin=subprocess.PIPE,
                                            stdout=subprocess.PIPE, stderr=err, env=env, bufsize=0)
        except OSError as e:
            raise PlayerError(f"cannot start {self.words[0]}: {e}") from None
        finally:
            if self.stderr:
                err.close()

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
            raise PlayerError(f"{self.words[0]} ended (it could not be sent {word})") from None
        if word == "ISREADY":
            return self._reply("READYOK")
        if word == "GO":
            reply = self._reply("BESTSHOT")
            if parse_bestshot(reply) is None:
                raise PlayerError(f"{self.words[0]} sent an illegal shot: {reply!r}")
            return reply
        return None

    def _reply(self, expected):
        """Reads the reply `expected` as the referee does; raises PlayerError
        for an illegal one, a time limit passed, or the program gone."""
        fd = self.process.stdout.fileno()
        deadline = time.monotonic() + self.shot_limit
        got = b""
        while True:
            text = got.decode("ascii", "replace")
            state = classify_reply(text, expected)
            if state == "illegal":
                raise PlayerError(f"{self.words[0]} sent {got!r}, not a {expected} reply")
            wait = REPLY_SETTLE if state == "whole" else deadline - time.monotonic()
            if wait <= 0:
                raise PlayerError(f"{self.words[0]} did not reply {expected} within "
                                  f"{self.shot_limit} s (received {got!r})")
            ready, _, _ = select.select([fd], [], [], wait)
            chunk = os.read(fd, 4096) if ready else None
            if chunk:
                got += chunk
            elif state == "whole":
                return text.rstrip("\r\n")
            elif chunk is not None:
                raise PlayerError(f"{self.words[0]} ended while asked for {expected} "
                                  f"(received {got!r})")

    def kill(self):
        """Ends the program at once and reaps it, dropping what it has not sent."""
        if self.process is None:
            return
        p, self.process = self.process, None
        p.kill()
        p.wait()
        for pipe in (p.stdin, p.stdout):
            try:
                pipe.close()
            except OSError:
                pass

    def close(self):
        if self.process is None:
            return
        p, self.process = self.process, None
        try:
            p.stdin.close()
        except OSError:
            pass
        try:
            p.wait(timeout=2)
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait()
        p.stdout.close()

    def __del__(self):
        self.close()
