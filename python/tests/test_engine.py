"""Engines: a Game played by two engines of the built player is the
referee's game on the same seeds, shot for shot; a program that fails is
gone for good until restarted, and so is everything it started."""

import os
import signal
import subprocess
import sys
import time

import pytest

from conftest import BIN_DIR
from curling import GameState, records
from curling.engine import Engine, PlayerError
from curling.game import Game


def test_two_engines_play_the_referees_game(tmp_path):
    player = str(BIN_DIR / "curling-player")
    path = tmp_path / "g.jsonl"
    subprocess.run([str(BIN_DIR / "curling-match"), "--seed", "8", "--ends", "2", "--quiet",
                    "--record", str(path), player, player],
                   check=True, capture_output=True, timeout=120)
    recorded = records.read(path)[0]
    game = Game(ends=2, seed=recorded.seed, players=(player, player))
    engines = {side: Engine(player, seed=recorded.player_seeds[side]) for side in "AB"}
    with engines["A"], engines["B"]:
        for e in engines.values():
            e.new_game()
        while not game.over:
            end = game.ends[-1]
            engine = engines[game.to_deliver]
            game.play(engine.play(game), engine.last_reply)
            if end.complete:
                for side, e in engines.items():
                    e.score(end.points[side] - end.points["B" if side == "A" else "A"])
    assert game.score == recorded.score
    assert [[s.after for s in e.shots] for e in game.ends] == \
        [[s.after for s in e.shots] for e in recorded.ends]
    assert [[s.extra["reply"] for s in e.shots] for e in game.ends] == \
        [[s.extra["reply"] for s in e.shots] for e in recorded.ends]


# Only the silent program waits out its limit; the others end on their own.
@pytest.mark.parametrize("command,limit,words", [
    (["/nonexistent/player"], 30, "cannot start /nonexistent/player: .*No such file"),
    ([sys.executable, "-c", "import sys; sys.exit('no weights file here')"], 30,
     "(?s)ended .*no weights file here"),
    ([sys.executable, "-c", "import sys; sys.stdin.read()"], 0.3,
     "did not reply READYOK within 0.3 s"),
    ([sys.executable, "-c", "print('hello')"], 30, "not a READYOK reply"),
], ids=["missing", "exits", "silent", "chatty"])
def test_an_engine_that_cannot_start_fails_when_made(command, limit, words):
    with pytest.raises(PlayerError, match=words):
        Engine(command, startup_limit=limit)


LATE = "import sys, time\nfor l in sys.stdin:\n    w = l.split()[0] if l.split() else ''\n" \
       "    if w == 'ISREADY': sys.stdout.write('READYOK'); sys.stdout.flush()\n" \
       "    if w == 'GO': time.sleep(5)\n"


def test_a_program_that_fails_raises_until_restarted():
    engine = Engine([sys.executable, "-c", LATE], shot_limit=0.3)
    with pytest.raises(PlayerError, match="within"):
        engine.play(GameState())
    assert engine.program.process is None  # killed and reaped
    with pytest.raises(PlayerError, match="failed earlier"):
        engine.play(GameState())
    engine.restart()
    assert engine.program.process is not None
    engine.close()
    with pytest.raises(TypeError, match="GameState or a Game"):
        engine.play([0] * 32)


# A player behind a wrapper that runs it without `exec`: it notes its id, is
# ready, and answers GO with nonsense, then stays.
WRAPPED = "import os, sys, time\nopen(sys.argv[1], 'w').write(str(os.getpid()))\n" \
          "for l in sys.stdin:\n    w = l.split()[0] if l.split() else ''\n" \
          "    if w == 'ISREADY': sys.stdout.write('READYOK'); sys.stdout.flush()\n" \
          "    if w == 'GO': sys.stdout.write('nonsense'); sys.stdout.flush(); time.sleep(600)\n"


def running(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except FileNotFoundError:
        return False


def test_a_failed_program_is_ended_with_all_it_started(tmp_path):
    wrapper = tmp_path / "player.sh"
    wrapper.write_text(f'#!/bin/sh\n"{sys.executable}" -c "$1" "$2"\necho the wrapper goes on\n')
    wrapper.chmod(0o755)
    engine = Engine([str(wrapper), WRAPPED, str(tmp_path / "pid")], shot_limit=30)
    with pytest.raises(PlayerError, match="nonsense"):
        engine.play(GameState())
    pid = int((tmp_path / "pid").read_text())
    for _ in range(200):
        if not running(pid):
            break
        time.sleep(0.01)
    left = running(pid)
    if left:
        os.kill(pid, signal.SIGKILL)
    assert not left, "the player behind the wrapper still runs"
