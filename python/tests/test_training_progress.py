"""The training script's progress, on a clock of the test's own: the time
left from the time per batch so far, lines within an epoch as often as due
(rewritten in place on a terminal, one a line in a pipe), and the epoch's
line with its estimate."""

import io
import sys

import pytest

from conftest import SOURCE_DIR

sys.path.insert(0, str(SOURCE_DIR / "training"))
from progress import Progress, duration  # noqa: E402


class Clock:
    def __init__(self):
        self.now = 100.0

    def __call__(self):
        return self.now


class Terminal(io.StringIO):
    def isatty(self):
        return True


@pytest.mark.parametrize("seconds,text", [(0.4, "0 s"), (59.6, "1 min 0 s"), (190, "3 min 10 s"),
                                          (7500, "2 h 5 min"), (-3, "0 s")])
def test_durations_read_as_a_person_reads_them(seconds, text):
    assert duration(seconds) == text


def test_a_pipe_gets_a_line_when_due_and_the_epoch_line_the_time_left():
    clock, out = Clock(), io.StringIO()
    progress = Progress(epochs=2, batches=10, stream=out, clock=clock)
    assert progress.every == 10.0 and progress.left() is None
    for n in range(1, 11):
        clock.now += 3.0  # 3 s a batch
        progress.batch(0, n, loss_so_far=2.0 - n / 10)
    lines = out.getvalue().splitlines()
    # Due after 10 s: at batches 4 and 8 (12 s and 24 s); none for the epoch's last batch.
    assert lines == ["epoch 1/2: 40% (4 of 10 batches), train 1.6000 so far, about 48 s left",
                     "epoch 1/2: 80% (8 of 10 batches), train 1.2000 so far, about 36 s left"]
    clock.now += 2.0  # the held-out evaluation counts toward the time per batch
    assert progress.epoch_line(0, "train 1.0, held out 1.1") == \
        "epoch 1/2: train 1.0, held out 1.1 (32 s, about 32 s left)"
    for n in range(1, 11):
        clock.now += 3.0
        progress.batch(1, n, 1.0)
    assert progress.epoch_line(1, "train 0.9, held out 1.0") == \
        "epoch 2/2: train 0.9, held out 1.0 (62 s)"


def test_a_terminal_gets_one_line_rewritten_and_cleared():
    clock, out = Clock(), Terminal()
    progress = Progress(epochs=1, batches=100, stream=out, clock=clock)
    assert progress.every == 0.5
    for n in range(1, 4):
        clock.now += 1.0
        progress.batch(0, n, 1.5)
    text = out.getvalue()
    assert "\n" not in text and text.count("\r") == 3 and "3 of 100 batches" in text
    progress.epoch_line(0, "train 1.5, held out 1.6")
    assert out.getvalue().endswith("\r" + " " * len(text.split("\r")[-1]) + "\r")
