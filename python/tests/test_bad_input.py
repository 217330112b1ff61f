"""Input the package refuses with a clear error, or sanitises, as the
referee's own readers do: record lines, the start of an environment's game,
a program's replies and time limit, and the names and title of a picture."""

import gc
import json
import sys
import xml.etree.ElementTree as ET

import numpy as np
import pytest

from curling import GameState, records
from curling.engine import Engine, PlayerError
from curling.env import CurlingEnv
from curling.game import Game
from curling.svg import position


def a_record_line():
    game = Game(ends=1, seed=1)
    game.play((0.1, -2.2, 0))
    return json.dumps(game.to_record(), separators=(",", ":"))


@pytest.mark.parametrize("edit,words", [
    (lambda line: "[" * 100000 + "]" * 100000, "nested too deeply"),
    (lambda line: line.replace('"seed":1,', '"seed":1e999,'), "beyond the range of a double"),
    (lambda line: line.replace('"x":0.1', '"x":1e999'), "beyond the range of a double"),
    (lambda line: line.replace('"x":0.1', '"x":Infinity'), "Infinity is not JSON"),
    (lambda line: line.replace('"x":0.1', '"x":1e39'), "vector's x is not a finite single"),
    (lambda line: line.replace('"spin":0', '"spin":7'), "spin is not a whole number from 0 to 1"),
    (lambda line: line.replace('"spin":0', '"spin":0.5'), "spin is not a whole number"),
], ids=["deep nesting", "1e999 seed", "1e999 x", "Infinity", "x beyond a float", "spin 7",
        "spin 0.5"])
def test_a_bad_record_line_is_a_value_error_naming_it(tmp_path, edit, words):
    good = a_record_line()
    bad = edit(good)
    assert bad != good
    path = tmp_path / "r.jsonl"
    path.write_text(good + "\n" + bad + "\n" + good + "\n")
    with pytest.raises(ValueError, match="line 2") as e:
        records.read(path)
    assert words in str(e.value)
    path.write_text(good + "\n")
    assert len(records.read(path)) == 1


def test_a_record_given_as_a_dict_with_infinities_is_a_value_error():
    for edit in (lambda r: r["ends"][0]["shots"][0]["vector"].update(x=float("inf")),
                 lambda r: r["rules"].update(ends=float("inf")),
                 lambda r: r.update(seed=float("inf"))):
        record = json.loads(a_record_line())
        edit(record)
        with pytest.raises(ValueError):
            Game.from_record(record)


def stones_with(*placed):
    stones = np.zeros((16, 2), np.float32)
    stones[:len(placed)] = placed
    return stones


@pytest.mark.parametrize("options,words", [
    ({"stones": stones_with((100, 100)), "shot": 1}, "slot 0 at (100, 100) lies off"),
    ({"stones": stones_with((2.3, 4.9), (-0.5, 4.0)), "shot": 2}, "slot 1 at (-0.5, 4) lies off"),
    ({"state": GameState(stones_with((4.7, 30.0)), 1)}, "slot 0 at"),
    ({"score": (float("inf"), 0), "end": 1}, "two whole numbers"),
    ({"score": (9, 0), "end": 2}, "end 2 is past the game"),
    ({"score": (4, 3), "end": 3}, "end 3 is past the game"),
], ids=["far off", "beside the sheet", "past a side line", "infinite score",
        "extra end after a win", "second extra end after a win"])
def test_a_start_the_rules_cannot_reach_is_refused(options, words):
    env = CurlingEnv(ends=2, extra_ends=2)
    with pytest.raises(ValueError) as e:
        env.reset(seed=1, options=options)
    assert words in str(e.value)
    # A tie plays on into the extra ends; a stone in play or out of it at (0, 0) is kept.
    obs, _ = env.reset(seed=1, options={"score": (3, 3), "end": 3, "hammer": "agent",
                                        "stones": stones_with((2.3, 4.9), (0, 0)), "shot": 2})
    assert obs["end"] == 3 and env.observation_space.contains(obs)


REPLIES = "import sys\nfor l in sys.stdin:\n    w = l.split()[0] if l.split() else ''\n" \
          "    if w == 'ISREADY': sys.stdout.write('READYOK'); sys.stdout.flush()\n" \
          "    if w == 'GO': sys.stdout.write(sys.argv[1]); sys.stdout.flush()\n"


def bestshot_of_length(n, end=""):
    head, tail = "BESTSHOT 0.", "1 -2.2 0"
    return head + "0" * (n - len(head) - len(tail)) + tail + end


@pytest.mark.parametrize("reply,legal", [
    (bestshot_of_length(128), True),
    (bestshot_of_length(128, "\r\n"), True),  # the line break is not counted
    (bestshot_of_length(129), False),
    (bestshot_of_length(219), False),
], ids=["128 bytes", "128 bytes and CR LF", "129 bytes", "219 bytes"])
def test_a_reply_longer_than_the_referee_reads_is_illegal(reply, legal):
    with Engine([sys.executable, "-c", REPLIES, reply], shot_limit=10) as engine:
        if legal:
            assert engine.play(GameState()).y == np.float32(-2.2)
            assert engine.last_reply == reply.rstrip("\r\n")
        else:
            with pytest.raises(PlayerError, match="at most 128 bytes"):
                engine.play(GameState())


@pytest.mark.parametrize("limit,error", [
    (float("nan"), ValueError), (float("inf"), ValueError), (-1, ValueError), (0, ValueError),
    (1e7, ValueError), (None, TypeError), ("5", TypeError), (True, TypeError),
])
def test_a_bad_shot_limit_is_refused_before_the_program_starts(limit, error):
    with pytest.raises(error, match="shot_limit"):
        Engine([sys.executable, "-c", REPLIES, "x"], shot_limit=limit)


def test_a_refused_command_line_leaves_nothing_to_clean_up(monkeypatch):
    ignored = []
    monkeypatch.setattr(sys, "unraisablehook", ignored.append)
    for command in ("", "   ", "'unclosed", []):
        with pytest.raises(ValueError):
            Engine(command)
        gc.collect()
    assert ignored == []


def legend(svg, side):
    root = ET.fromstring(svg.encode())
    return next(t.text for t in root.iter("{http://www.w3.org/2000/svg}text")
                if t.get("class") == f"legend-{side}")


def test_a_picture_sanitises_names_and_refuses_what_is_no_name():
    svg = position(GameState(), players={"A": "red\x00\x1b[31m", "B": "ye\ud800l<low>"},
                   title="End\x07 1 & 'all'")
    root = ET.fromstring(svg.encode())  # well-formed XML, encodable as UTF-8
    assert legend(svg, "a") == "A (red): red\ufffd\ufffd[31m"
    assert legend(svg, "b") == "B (yellow): ye\ufffdl<low>"
    assert root.find("{http://www.w3.org/2000/svg}title").text == "End\ufffd 1 & 'all'"
    for kwargs, error, words in [({"title": 5}, TypeError, "title must be a string"),
                                 ({"players": {"A": "x"}}, ValueError, "no B"),
                                 ({"players": {}}, ValueError, "no A or B"),
                                 ({"players": ["x", "y"]}, TypeError, "players must be a dict")]:
        with pytest.raises(error, match=words):
            position(GameState(), **kwargs)
