"""The text of the player's wire protocol, both ways (see docs/protocol.md)."""

import math
import re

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
