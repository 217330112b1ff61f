"""The text of the player's wire protocol, both ways (see docs/protocol.md)."""

import math
import re
from dataclasses import dataclass
from typing import Optional, Tuple

import numpy as np

from .state import Shot

# The longest reply the referee reads, its line break not counted: a longer
# one is illegal, however it is formed.
MAX_REPLY_BYTES = 128

# A reply as the referee reads it: the word, two decimal numbers and an
# integer, each after a single blank; no exponent, no line break needed.
_BESTSHOT = re.compile(r"BESTSHOT ([+-]?[0-9]+(?:\.[0-9]+)?) ([+-]?[0-9]+(?:\.[0-9]+)?) ([+-]?[0-9]+)")


# What can still grow into a reply: the start of the word, or the word and
# the fields so far.
_BESTSHOT_PREFIX = re.compile(r"B(?:E(?:S(?:T(?:S(?:H(?:O(?:T(?: (?:[+-]?[0-9]*(?:\.[0-9]*)?"
                              r"(?: (?:[+-]?[0-9]*(?:\.[0-9]*)?(?: [+-]?[0-9]*)?)?)?)?)?)?)?)?)?)?)?)?")


def classify_reply(text, expected):
    """How the bytes received so far stand for the reply `expected`
    ("READYOK" or "BESTSHOT"): "whole" (if nothing more follows), "prefix"
    (wait for more) or "illegal". A trailing line break is allowed."""
    body = text[:-1] if text.endswith("\n") else text
    body = body[:-1] if body.endswith("\r") else body
    if expected == "READYOK":
        if body == "READYOK":
            return "whole"
        return "prefix" if "READYOK".startswith(text) else "illegal"
    if _BESTSHOT.fullmatch(body):
        # its values are judged by parse_bestshot
        return "whole" if len(body) <= MAX_REPLY_BYTES else "illegal"
    prefix = text == "" or _BESTSHOT_PREFIX.fullmatch(text)
    return "prefix" if prefix and len(text) <= MAX_REPLY_BYTES else "illegal"


# The longest INFO line read, its line break included; a longer one says nothing.
MAX_INFO_LINE = 256
_PLAIN = r"[+-]?[0-9]+(?:\.[0-9]+)?"
# An INFO line's keys in their one order, each with the form of its values.
_INFO_KEYS = (("kind", r"[a-z][a-z-]{0,23}"), ("target", _PLAIN + " " + _PLAIN),
              ("stone", r"[0-9]+"), ("weight", _PLAIN), ("spin", r"[01]"), ("win", _PLAIN),
              ("nodes", r"[0-9]{1,19}"), ("time", _PLAIN))
_INFO = re.compile("INFO" + "".join(f"(?: {key} (?P<{key}>{form}))?" for key, form in _INFO_KEYS))


@dataclass(frozen=True)
class Info:
    """What a player says of its shot on an INFO line (see docs/protocol.md):
    its call (`kind` such as "draw" or "take-out", the `target` (x, y) it aims
    at, the `stone` it plays on, the `weight` in metres beyond the target, 0
    for a draw, the `spin`) and what it thinks (`win`, its win probability;
    `nodes`, its work; `time`, the seconds it thought). A part the player did
    not say is None."""

    kind: Optional[str] = None
    target: Optional[Tuple[float, float]] = None
    stone: Optional[int] = None
    weight: Optional[float] = None
    spin: Optional[int] = None
    win: Optional[float] = None
    nodes: Optional[int] = None
    time: Optional[float] = None


def parse_info(text):
    """The Info of an INFO line (a trailing line break allowed), or None when
    the referee would record no information for it: a line off the form,
    parts out of order, a number out of range, or nothing said."""
    body = text[:-1] if text.endswith("\n") else text
    body = body[:-1] if body.endswith("\r") else body
    m = _INFO.fullmatch(body) if len(body) < MAX_INFO_LINE else None
    if not m or not any(m.groupdict().values()):
        return None
    g = m.groupdict()
    number = {k: float(g[k]) for k in ("weight", "win", "time") if g[k] is not None}
    target = tuple(float(v) for v in g["target"].split()) if g["target"] else None
    ranges = {"weight": (0, 50), "win": (0, 1), "time": (0, 1e6)}
    if any(not lo <= number[k] <= hi for k, (lo, hi) in ranges.items() if k in number):
        return None
    if target and not (0 <= target[0] <= 4.75 and 0 <= target[1] <= 40):
        return None
    stone = int(g["stone"]) if g["stone"] is not None else None
    nodes = int(g["nodes"]) if g["nodes"] is not None else None
    if (stone is not None and stone > 15) or (nodes is not None and nodes > 10**18):
        return None
    return Info(kind=g["kind"], target=target, stone=stone, weight=number.get("weight"),
                spin=int(g["spin"]) if g["spin"] is not None else None, win=number.get("win"),
                nodes=nodes, time=number.get("time"))


def _decimal(value):
    """The shortest plain decimal text that reads back as the same float32."""
    return np.format_float_positional(np.float32(value), unique=True, trim="-")


def bestshot_reply(shot):
    """`BESTSHOT x y spin` for `shot` (a Shot or (x, y, spin)), with no line
    break. Raises ValueError for a shot the referee would call illegal."""
    try:
        x, y, spin = shot
        x, y = float(x), float(y)
    except (TypeError, ValueError):
        raise TypeError(f"a shot is (x, y, spin) with x and y numbers, not {shot!r}") from None
    if not (math.isfinite(np.float32(x)) and math.isfinite(np.float32(y))):
        raise ValueError(f"a shot's velocity must be finite, not ({x}, {y})")
    if isinstance(spin, bool) or spin not in (0, 1):
        raise ValueError(f"a shot's spin must be 0 or 1, not {spin!r}")
    return f"BESTSHOT {_decimal(x)} {_decimal(y)} {int(spin)}"


def parse_bestshot(text):
    """The Shot of a complete reply (a trailing line break allowed), or None
    when `text` is not one the referee would accept."""
    body = text.rstrip("\r\n")
    m = _BESTSHOT.fullmatch(body) if len(body) <= MAX_REPLY_BYTES else None
    if not m:
        return None
    x, y, spin = float(m.group(1)), float(m.group(2)), int(m.group(3))
    if not (math.isfinite(np.float32(x)) and math.isfinite(np.float32(y))) or spin not in (0, 1):
        return None
    return Shot(float(np.float32(x)), float(np.float32(y)), spin)


def position_command(state):
    """`POSITION x0 y0 ... x15 y15`, nine significant digits each, as the referee sends it."""
    return "POSITION " + " ".join(format(v, ".9g") for v in state.stones.reshape(-1).tolist())


def setstate_command(shot, end, ends, has_hammer):
    """`SETSTATE shot end ends hammer`, the hammer as 1 or 0, as the referee sends it."""
    return f"SETSTATE {shot} {end} {ends} {1 if has_hammer else 0}"


def score_command(points):
    """`SCORE n`: the receiving player's points in the end, negative when the other side scored."""
    return f"SCORE {points}"


def split_command(line):
    """The command word, upper case, and its arguments; ("", []) for a blank line."""
    words = line.split()
    if not words:
        return "", []
    return words[0].upper(), words[1:]
