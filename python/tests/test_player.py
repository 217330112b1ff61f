"""The player base class on the wire, the rule-set port against the built
player, and the example player in a whole game under the referee."""

import json
import os
import subprocess
import sys
import textwrap

import pytest

from conftest import BIN_DIR, SOURCE_DIR
from curling import Simulator
from curling.protocol import parse_bestshot

PYTHON = sys.executable  # the Python whose curling is under test


def run_player(code, commands, env_extra=None):
    env = dict(os.environ, **(env_extra or {}))
    return subprocess.run([PYTHON, "-c", textwrap.dedent(code)], input=commands.encode(),
                          capture_output=True, env=env, timeout=60)


ECHO_PLAYER = """
    from curling.player import Player

    class Echo(Player):
        def go(self, state):
            print("asked at shot", state.shot, "end", state.end, "of", self.ends,
                  "hammer", self.has_hammer, "stone 1 at", state.stones[1].tolist())
            return (0.25, -2.5, 1 if self.has_hammer else 0)

        def end_scored(self, points):
            print("scores", self.scores)

    Echo().run()
"""


def test_player_replies_without_line_breaks_and_keeps_the_state():
    position = "POSITION " + " ".join(["2.5", "4.5", "1.75", "6.5"] + ["0"] * 28)
    out = run_player(ECHO_PLAYER, "NEWGAME\nisready\n" + position + "\nSETSTATE 2 3 8 1\nGo\n"
                     "SCORE -2\nBOGUS 1\nSETSTATE 3 x 8 0\nGO\n")
    assert out.returncode == 0, out.stderr
    assert out.stdout == b"READYOKBESTSHOT 0.25 -2.5 1BESTSHOT 0.25 -2.5 1"
    err = out.stderr.decode()
    # print() inside go goes to standard error, never into the protocol.
    assert "asked at shot 2 end 3 of 8 hammer True stone 1 at [1.75, 6.5]" in err
    assert "scores [-2]" in err
    assert "SETSTATE ignored" in err  # a malformed command changes nothing


MALFORMED = [
    "POSITION 1 2 3",
    "POSITION " + " ".join(["nan"] * 32),
    "POSITION " + " ".join(["1e39"] * 32),
    "SETSTATE 17 0 10 1",
    "SETSTATE -1 0 10 1",
    "SETSTATE 1 2",
    "SCORE many",
    "\x00\xff\xfe garbage",
    "",
]


def test_malformed_commands_change_nothing():
    """Each malformed line is ignored: the state asked about is the last good one."""
    position = "POSITION " + " ".join(["2.5", "4.5", "1.75", "6.5"] + ["0"] * 28)
    commands = "ISREADY\n" + position + "\nSETSTATE 2 3 8 1\n" + "\n".join(MALFORMED) + "\nGO\n"
    out = run_player(ECHO_PLAYER, commands)
    assert out.returncode == 0, out.stderr
    assert out.stdout == b"READYOKBESTSHOT 0.25 -2.5 1"
    assert b"asked at shot 2 end 3 of 8 hammer True stone 1 at [1.75, 6.5]" in out.stderr


def test_an_illegal_shot_ends_the_player_with_a_clear_error():
    code = """
        from curling.player import Player
        class Bad(Player):
            def go(self, state):
                return (float("nan"), -2.0, 0)
        Bad().run()
    """
    out = run_player(code, "ISREADY\nGO\n")
    assert out.returncode != 0 and out.stdout == b"READYOK"
    assert b"finite" in out.stderr


def builtin_reply(commands):
    out = subprocess.run([str(BIN_DIR / "curling-player")], input=commands.encode(),
                         capture_output=True, timeout=60, env=dict(os.environ, CURLING_SIM_SEED="1"))
    return parse_bestshot(out.stdout.decode().removeprefix("READYOK"))


# name, shot, stones, a take-out (its spin chosen by random trials)
POSITIONS = [
    ("opening draw", 0, [], False),
    ("tee draw, nothing in the house", 2, [(2.3, 9.0), (1.0, 7.0)], False),
    ("guard in front of own stone, left", 2, [(2.2, 5.0), (2.0, 9.0)], False),
    ("guard in front of own stone, right", 3, [(0, 0), (2.6, 4.7), (2.0, 9.0)], False),
    ("tee draw past an own stone far out", 2, [(3.8, 5.0), (2.0, 9.0)], False),
    ("tee draw past an opponent far out", 1, [(3.6, 4.3)], False),
    ("take-out of a stone on the tee", 1, [(2.375, 4.88)], True),
]


@pytest.mark.parametrize("shot,stones,take_out", [p[1:] for p in POSITIONS],
                         ids=[p[0] for p in POSITIONS])
def test_rule_set_port_decides_as_the_built_player(shot, stones, take_out):
    from curling.ruleset import RuleSetPlayer
    flat = [v for xy in stones for v in xy] + [0] * (32 - 2 * len(stones))
    commands = ("ISREADY\nPOSITION " + " ".join(map(str, flat)) +
                f"\nSETSTATE {shot} 0 10 {shot % 2}\nGO\n")
    expected = builtin_reply(commands)
    player = RuleSetPlayer()
    replies = [player.handle(line) for line in commands.splitlines()]
    got = parse_bestshot(replies[-1])
    if take_out:
        # Either spin's hit may win the random trials.
        hits = [Simulator.create_hit_shot(*stones[0], spin, 16.0) for spin in (0, 1)]
        assert got in hits and min(abs(expected.x - h.x) + abs(expected.y - h.y) for h in hits) < 2e-6
        return
    assert got.spin == expected.spin
    # The built player writes six decimals.
    assert got.x == pytest.approx(expected.x, abs=1e-6) and got.y == pytest.approx(expected.y, abs=1e-6)


def test_example_player_plays_a_whole_game_under_the_referee(tmp_path):
    record = tmp_path / "game.jsonl"
    example = SOURCE_DIR / "examples" / "sampling_player.py"
    out = subprocess.run([str(BIN_DIR / "curling-match"), "--seed", "3", "--quiet", "--record",
                          str(record), "--log", str(tmp_path / "log"), f"{PYTHON} {example}",
                          str(BIN_DIR / "curling-player")],
                         capture_output=True, text=True, timeout=300)
    assert out.returncode == 0, out.stdout + out.stderr
    game = json.loads(record.read_text())
    assert game["ended_by"] == "score" and game["faults"] == [], out.stdout
    assert len(game["ends"]) >= 10 and all(e["complete"] for e in game["ends"])
    replies = [s["reply"] for e in game["ends"] for s in e["shots"] if s["side"] == "A"]
    assert len(replies) >= 80 and all(parse_bestshot(r) for r in replies)


def test_the_last_stone_search_example_learns():
    out = subprocess.run([PYTHON, str(SOURCE_DIR / "examples" / "last_stone_search.py")],
                         capture_output=True, text=True, timeout=120)
    assert out.returncode == 0, out.stderr
    rounds = [float(line.split()[-1]) for line in out.stdout.splitlines() if line.startswith("round")]
    assert len(rounds) == 12 and rounds[-1] > rounds[0] + 1.0, out.stdout


CLOCK_PLAYER = """
    from curling.player import Player

    class Clock(Player):
        def go(self, state):
            print("clock", self.time_left, self.shot_time)
            return (0.0, -2.1, 0)

    Clock().run()
"""


@pytest.mark.parametrize("time_line,seen", [
    ("TIME 587.341 60.000", (587.341, 60.0)),
    ("TIME 0.004 0.004", (0.004, 0.004)),
    ("", (None, None)),                      # no TIME this turn: nothing carried over
    ("TIME 5", (None, None)),
    ("TIME nan 60", (None, None)),
    ("TIME -1 60", (None, None)),
    ("TIME 10 1e39", (None, None)),
])
def test_the_player_sees_its_clock_only_from_this_turns_time_line(time_line, seen):
    from curling.player import Player
    player = Player()
    player.go = lambda state: (0.0, -2.1, 0)
    position = "POSITION " + " ".join(["0"] * 32)
    for line in ["NEWGAME", position, "SETSTATE 0 0 10 0", "TIME 100 50", "GO",
                 position, "SETSTATE 2 0 10 0", time_line]:
        player.handle(line)
    assert (player.time_left, player.shot_time) == seen


def test_the_player_reads_the_referees_time_lines(tmp_path):
    out = subprocess.run([str(BIN_DIR / "curling-match"), "--seed", "2", "--ends", "1", "--quiet",
                          "--time-budget", "300", "--shot-limit", "40", "--log", str(tmp_path),
                          f"{PYTHON} -c '{textwrap.dedent(CLOCK_PLAYER)}'",
                          str(BIN_DIR / "curling-player")],
                         capture_output=True, text=True, timeout=120)
    assert out.returncode == 0, out.stdout + out.stderr
    clocks = [line.split()[1:] for line in (tmp_path / "A.stderr").read_text().splitlines()
              if line.startswith("clock")]
    assert len(clocks) == 8
    left = [float(c[0]) for c in clocks]
    assert 299 < left[0] <= 300 and left == sorted(left, reverse=True)
    assert all(float(c[1]) == 40.0 for c in clocks)
