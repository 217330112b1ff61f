"""The referee's game records, read and written: `curling-match --record`
writes one JSON line per game (a single game or a match), and `read` gives
them back as curling.game.Game objects, each shot with the position before
and after it, every end's points and hammer. `write` puts games back in the
same format, so that a game played in Python (a Game, or CurlingEnv.record())
is read by the referee, `curling-match --report` included.

    games = curling.records.read("match.jsonl")
    for shot in games[0].ends[0].shots:
        print(shot.side, shot.vector, shot.after.score())
"""

import json
import math

from .game import Game

_MASK = 2**64 - 1


class _NumberOutOfRange(ValueError):
    """A number in the JSON beyond the range of a double, which the referee's
    reader refuses as it parses."""


def _finite(text):
    value = float(text)
    if math.isinf(value):
        raise _NumberOutOfRange(f"a number beyond the range of a double: {text}")
    return value


def _no_constant(name):
    raise _NumberOutOfRange(f"{name} is not JSON")


def read(path):
    """The games of the record at `path`, in file order. Raises ValueError
    naming the line for one that is not a game record. A last line cut off
    in the middle (a match still running) is left out."""
    games = []
    with open(path, encoding="utf-8", errors="replace") as f:
        lines = f.read().split("\n")
    for number, text in enumerate(lines, 1):
        if not text.strip():
            continue
        try:
            record = json.loads(text, parse_float=_finite, parse_constant=_no_constant)
        except json.JSONDecodeError:
            if number == len(lines):  # written whole or cut off at its end
                break
            raise ValueError(f"{path} line {number}: not a line of JSON") from None
        except RecursionError:
            raise ValueError(f"{path} line {number}: nested too deeply for a game record") from None
        except ValueError as e:  # a number out of range, or an integer of too many digits
            raise ValueError(f"{path} line {number}: not a line of JSON ({e})") from None
        if not isinstance(record, dict):
            raise ValueError(f"{path} line {number}: not a game record")
        try:
            games.append(Game.from_record(record))
        except ValueError as e:
            raise ValueError(f"{path} line {number}: {e}") from None
    return games


def write(path, games, append=False):
    """Writes `games` (Game objects or record dicts) to `path`, one line each.
    A game read from a match keeps its index and match seed; the others are
    numbered as a match of these games in order, on the first one's seed, as
    `curling-match --games N --seed S` plays them: game k on seed S + k // 2,
    the first hammer swapped in every second game, the same players and
    rules. A list that does not fit that plan raises ValueError (write such
    games to files of their own)."""
    records = [(g if isinstance(g, Game) else Game.from_record(g)).to_record() for g in games]
    lines = []
    match_seed = None
    for k, r in enumerate(records):
        if "start" in r:
            raise ValueError(f"game {k} started from a given position: the referee's record "
                             "holds whole games")
        if "index" in r and "match_seed" in r:
            index, seed = r.pop("index"), r.pop("match_seed")
        else:
            if match_seed is None:
                match_seed = records[0].get("match_seed", records[0]["seed"])
            index, seed = k, match_seed
            _check_fits_match(records, k, seed)
        lines.append(json.dumps({"index": index, "match_seed": seed, **r}, separators=(",", ":"),
                                ensure_ascii=False, allow_nan=False))
    with open(path, "a" if append else "w", encoding="utf-8") as f:
        f.write("".join(line + "\n" for line in lines))


def _check_fits_match(records, k, match_seed):
    r, first = records[k], records[0]
    want_seed = (match_seed + k // 2) & _MASK
    if r["seed"] != want_seed:
        raise ValueError(f"game {k} is on seed {r['seed']}, not {want_seed}: a match plays game "
                         f"k on the first game's seed + k // 2")
    if r["players"] != first["players"]:
        raise ValueError(f"game {k} has players {r['players']}, not the first game's")
    want = dict(first["rules"])
    if k % 2 == 1:
        want["first_hammer"] = "A" if want["first_hammer"] == "B" else "B"
    if r["rules"] != want:
        raise ValueError(f"game {k} has rules {r['rules']}, not {want} (the first game's, with "
                         "the first hammer swapped in every second game)")
