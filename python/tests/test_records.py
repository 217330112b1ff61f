"""Records both ways against the referee: a referee match read and written
back unchanged, a Game replaying a referee game shot for shot, and a game
played in the environment saved as a record that `curling-match --report`
reads."""

import json
import subprocess

import pytest

from conftest import BIN_DIR
from curling import records
from curling.env import CurlingEnv
from curling.game import Game


@pytest.fixture(scope="module")
def match_record(tmp_path_factory):
    path = tmp_path_factory.mktemp("match") / "match.jsonl"
    player = str(BIN_DIR / "curling-player")
    subprocess.run([str(BIN_DIR / "curling-match"), "--seed", "3", "--ends", "3", "--games", "3",
                    "--quiet", "--record", str(path), player, player],
                   check=True, capture_output=True, timeout=120)
    return path


def report(path):
    return subprocess.run([str(BIN_DIR / "curling-match"), "--report", str(path)],
                          capture_output=True, text=True, timeout=60)


def test_a_referee_match_reads_and_writes_back_unchanged(match_record, tmp_path):
    games = records.read(match_record)
    assert len(games) == 3
    original = [json.loads(line) for line in match_record.read_text().splitlines()]
    for game, line in zip(games, original):
        assert game.score == line["score"] and game.result == line["result"] and game.over
        for end, e in zip(game.ends, line["ends"]):
            assert end.hammer == e["hammer"] and end.points == e["score"]
            assert [s.after.to_record() for s in end.shots] == [s["stones"] for s in e["shots"]]
            # Each shot's "before" is the one before's "after", the end's first an empty sheet.
            assert not end.shots[0].before.stones.any() and end.shots[0].before.shot == 0
            assert all(a.after == b.before for a, b in zip(end.shots, end.shots[1:]))
    copy = tmp_path / "copy.jsonl"
    records.write(copy, games)
    assert [json.loads(line) for line in copy.read_text().splitlines()] == original
    assert report(copy).stdout == report(match_record).stdout


def test_a_game_replays_a_referee_game_on_its_seed(match_record):
    recorded = records.read(match_record)[1]  # the second game: first hammer swapped
    r = recorded.rules
    game = Game(ends=r["ends"], extra_ends=r["extra_ends"], first_hammer=r["first_hammer"],
                spread=r["spread"], seed=recorded.seed, players=tuple(recorded.players.values()))
    for end in recorded.ends:
        assert game.hammer == end.hammer
        for shot in end.shots:
            assert game.to_deliver == shot.side
            played = game.play(shot.vector)
            assert played.after == shot.after and played.restored == shot.restored
    assert game.over and game.score == recorded.score and game.result == recorded.result
    mine, theirs = game.to_record(), recorded.to_record()
    for key in ("score", "result", "rules", "seed", "players"):
        assert mine[key] == theirs[key], key
    assert [[s["stones"] for s in e["shots"]] for e in mine["ends"]] == \
        [[s["stones"] for s in e["shots"]] for e in theirs["ends"]]


def test_a_game_of_the_environment_is_a_record_the_referee_reports(tmp_path):
    env = CurlingEnv(ends=2, extra_ends=1)
    env.reset(seed=4)
    env.action_space.seed(4)
    done = False
    while not done:
        _, _, done, _, info = env.step(env.action_space.sample())
    path = tmp_path / "env.jsonl"
    records.write(path, [env.record()])
    out = report(path)
    assert out.returncode == 0, out.stderr
    assert "Games: 1 of 1, 1 scored" in out.stdout
    a, b = info["score"]
    assert f"A            1      {int(a > b)}      {int(b > a)}" in out.stdout
    game = records.read(path)[0]
    assert (game.score["A"], game.score["B"]) == info["score"] and game.players["A"] == "agent"


def test_writing_games_that_are_not_one_match_is_refused(tmp_path):
    games = [Game(ends=1, seed=5), Game(ends=1, seed=9)]
    with pytest.raises(ValueError, match="seed 9, not 5"):
        records.write(tmp_path / "x.jsonl", games)
    env = CurlingEnv(ends=2)
    env.reset(seed=1, options={"end": 1, "score": (1, 0)})
    with pytest.raises(ValueError, match="given position"):
        records.write(tmp_path / "x.jsonl", [env.record()])
    (tmp_path / "bad.jsonl").write_text('{"index": 0}\n{"x": 1}\n')
    with pytest.raises(ValueError, match="line 1"):
        records.read(tmp_path / "bad.jsonl")
