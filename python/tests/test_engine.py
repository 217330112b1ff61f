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
from curling.engine import Engine, Info, PlayerError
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
    # Says something else and stays, so that what it said is read, not its end.
    ([sys.executable, "-c", "import sys; print('hello', flush=True); sys.stdin.read()"], 30,
     "not a READYOK reply"),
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
    # A loaded machine may take a while to deliver the kill and reap.
    for _ in range(1000):
        if not running(pid):
            break
        time.sleep(0.01)
    left = running(pid)
    if left:
        os.kill(pid, signal.SIGKILL)
    assert not left, "the player behind the wrapper still runs"


# Replies to GO with the INFO lines given as its argument (\n between them),
# and with the TIME it was told as an INFO line of its own when it got one.
TALKER = "import sys\ntold = None\nfor l in sys.stdin:\n    w = l.split()\n" \
         "    if w and w[0] == 'ISREADY': sys.stdout.write('READYOK'); sys.stdout.flush()\n" \
         "    if w and w[0] == 'TIME': told = w[2]\n" \
         "    if w and w[0] == 'GO':\n" \
         "        sys.stdout.write(sys.argv[1].replace('|', '\\n'))\n" \
         "        if told: sys.stdout.write('INFO time ' + told + '\\n')\n" \
         "        sys.stdout.write('BESTSHOT 0.05 -2.1 0\\n'); sys.stdout.flush(); told = None\n"


@pytest.mark.parametrize("lines,info", [
    ("INFO kind draw target 2.375 4.88 win 0.5|", Info(kind="draw", target=(2.375, 4.88), win=0.5)),
    ("INFO kind draw|INFO kind guard spin 1 win 0.25|", Info(kind="guard", spin=1, win=0.25)),
    ("INFO win 0.5 kind draw|", None),
    ("INFO win 2|", None),
    ("INFO kind draw time 0." + "0" * 300 + "|", None),
    ("INFO kind guard|INFO|", None),
    ("", None),
], ids=["whole", "last-counts", "out-of-order", "wrong-number", "too-long", "empty-last", "none"])
def test_the_info_before_a_shot_is_read_or_none(lines, info):
    with Engine([sys.executable, "-c", TALKER, lines]) as engine:
        result = engine.play(GameState())
        assert tuple(result) == (pytest.approx(0.05), pytest.approx(-2.1), 0)
        assert result.info == info and engine.last_info == info
        # The limit is told as TIME, and analyse gives the info alone.
        assert engine.analyse(GameState(), 1.25).time == 1.25


def test_the_search_says_what_it_thinks_of_its_shot():
    with Engine([str(BIN_DIR / "curling-player-search"), "--nodes", "3000"], seed=2) as engine:
        state = GameState([(2.375, 4.88)] + [(0, 0)] * 15, shot=1)
        info = engine.analyse(state, 600)
        assert info.kind and 0 <= info.win <= 1 and info.nodes >= 3000
        assert info.target is not None and info.spin in (0, 1) and info.time >= 0
        result = engine.play(state, limit=600)
        assert result.info.nodes >= 3000 and engine.last_info == result.info
    with Engine(str(BIN_DIR / "curling-player")) as engine:
        assert engine.play(GameState()).info is None
