"""Training's progress for a person watching: the loss so far and an estimate
of the time left, within long epochs as well as after each one. On a
terminal it is one line rewritten in place; in a pipe or a log, a line every
so often, so that a log shows the run going without filling up."""

import sys
import time

# Seconds between progress lines within an epoch: on a terminal, and in a pipe.
TERMINAL_EVERY = 0.5
PIPE_EVERY = 10.0


def duration(seconds):
    """`seconds` as a person reads a time left: 45 s, 3 min 10 s, 2 h 5 min."""
    s = max(0, int(round(seconds)))
    if s < 60:
        return f"{s} s"
    if s < 3600:
        return f"{s // 60} min {s % 60} s"
    return f"{s // 3600} h {s % 3600 // 60} min"


class Progress:
    """Counts the batches of `epochs` epochs of `batches` each and estimates
    the time left from the time per batch so far (the held-out evaluation
    between epochs included). `every` is the seconds between lines within an
    epoch (by default by whether `stream` is a terminal); `clock` is
    time.monotonic, replaced in tests."""

    def __init__(self, epochs, batches, stream=None, every=None, clock=time.monotonic):
        self.epochs, self.batches = epochs, batches
        self.stream = sys.stderr if stream is None else stream
        self.terminal = bool(getattr(self.stream, "isatty", lambda: False)())
        self.every = every if every is not None else (
            TERMINAL_EVERY if self.terminal else PIPE_EVERY)
        self.clock = clock
        self.start = self.last = clock()
        self.done = 0
        self._shown = 0  # the length of the line a terminal shows now

    def elapsed(self):
        """Seconds since the run started."""
        return self.clock() - self.start

    def left(self):
        """Estimated seconds to the last batch, None before the first."""
        if self.done == 0:
            return None
        return self.elapsed() / self.done * (self.epochs * self.batches - self.done)

    def batch(self, epoch, in_epoch, loss_so_far):
        """After batch `in_epoch` (from 1) of `epoch` (from 0), with the mean
        training loss of the epoch so far: a progress line when it is due."""
        self.done += 1
        now = self.clock()
        if now - self.last < self.every or in_epoch == self.batches:
            return
        self.last = now
        share = 100 * in_epoch // self.batches
        self._write(f"epoch {epoch + 1}/{self.epochs}: {share}% ({in_epoch} of {self.batches} "
                    f"batches), train {loss_so_far:.4f} so far, about {duration(self.left())} left")

    def epoch_line(self, epoch, text):
        """The line of a finished epoch: `text` (its losses), the time so far
        and the estimate of the time left; a terminal's progress line is
        cleared first."""
        self._clear()
        self.last = self.clock()
        line = f"epoch {epoch + 1}/{self.epochs}: {text} ({self.elapsed():.0f} s"
        if epoch + 1 < self.epochs:
            line += f", about {duration(self.left())} left"
        return line + ")"

    def _write(self, line):
        if self.terminal:
            pad = " " * max(0, self._shown - len(line))
            self.stream.write("\r" + line + pad)
            self._shown = len(line)
        else:
            self.stream.write(line + "\n")
        self.stream.flush()

    def _clear(self):
        if self.terminal and self._shown:
            self.stream.write("\r" + " " * self._shown + "\r")
            self.stream.flush()
            self._shown = 0
