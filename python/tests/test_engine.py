"""Engines: a Game played by two engines of the built player is the
referee's game on the same seeds, shot for shot; a program that fails is
gone for good until restarted."""

import subprocess
import sys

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
