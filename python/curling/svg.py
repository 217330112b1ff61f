"""A picture of a position: the house and the stones as they lie, drawn as
the referee draws its end diagrams (curling-match --svg): the same rings,
lines, colours and marks for the stones that count.

    from curling.svg import position
    position(state)            # shown inline in a notebook (_repr_svg_)
    open("house.svg", "w").write(str(position(state, hammer="A")))
"""

import math
import re

import numpy as np

from . import _physics
from .state import GameState

# The referee's palette and ring radii (12-foot, 8-foot, 4-foot, button).
ICE_COLOUR = "#f4f8fb"
RING_COLOURS = ("#8ab8e6", "#ffffff", "#f4a3a3", "#ffffff")
RING_EDGE_COLOUR = "#5b6b7b"
LINE_COLOUR = "#1d3557"
STONE_COLOURS = {"A": "#d62828", "B": "#f2c12e"}  # red, yellow
STONE_BAND_COLOUR = "#1b1b1b"
STONE_BAND_SHARE = 0.2
COUNTING_COLOUR = "#00875a"
RING_RADII = (1.83, 1.219, 0.61, 0.152)
HEADER = 2.6
PX_PER_METRE = 120


class SVG(str):
    """SVG text that a notebook shows as a picture."""

    def _repr_svg_(self):
        return str(self)


def _across(x):
    """Where sheet x lies across the picture: seen from the delivering end, as
    the thrower sees it, larger x lies to the left, so a clockwise stone
    curls to the right as it does on ice."""
    return _physics.SHEET_WIDTH - x


# What XML 1.0 cannot hold: control characters but tab, line feed and
# carriage return, lone surrogates, and U+FFFE and U+FFFF.
_NOT_XML = re.compile("[\x00-\x08\x0b\x0c\x0e-\x1f\ud800-\udfff\ufffe\uffff]")
_ENTITIES = {"<": "&lt;", ">": "&gt;", "&": "&amp;", '"': "&quot;", "'": "&apos;"}


def _xml_text(text):
    """`text` as XML character data, as the referee's pictures write it: what
    XML cannot hold becomes U+FFFD, and the markup characters entities."""
    text = _NOT_XML.sub("\ufffd", text)
    return re.sub("[<>&\"']", lambda m: _ENTITIES[m.group()], text)


def _num(v):
    return f"{v:.4f}"


def _line(out, x1, y1, x2, y2, cls, width):
    out.append(f'<line class="{cls}" x1="{_num(x1)}" y1="{_num(y1)}" x2="{_num(x2)}" '
               f'y2="{_num(y2)}" stroke="{LINE_COLOUR}" stroke-width="{_num(width)}"/>')


def _text(out, x, y, size, body, cls, anchor="start"):
    a = f' text-anchor="{anchor}"' if anchor != "start" else ""
    out.append(f'<text class="{cls}" x="{_num(x)}" y="{_num(y)}" font-family="sans-serif" '
               f'font-size="{_num(size)}" fill="#222"{a}>{_xml_text(body)}</text>')


def _side_of(slot, hammer):
    """The side ("A" or "B") that delivered `slot`: the hammer has the odd slots."""
    other = "A" if hammer == "B" else "B"
    return hammer if slot % 2 == 1 else other


def position(state, hammer="B", players=None, title=None):
    """The SVG of `state` (a GameState): `hammer` is the side with the last
    stone of the end ("A" red or "B" yellow; it owns the odd slots), `players`
    optional names {"A": ..., "B": ...} for the legend, `title` the first line
    (by default the end, the stones delivered and who lies shot)."""
    if not isinstance(state, GameState):
        raise TypeError(f"state must be a GameState, not {type(state).__name__}")
    if hammer not in ("A", "B"):
        raise ValueError(f'hammer must be "A" or "B", not {hammer!r}')
    if title is not None and not isinstance(title, str):
        raise TypeError(f"title must be a string, not {type(title).__name__}")
    _check_players(players)
    stones = [(i, x, y) for i, (x, y) in enumerate(state.stones.tolist())
              if i < state.shot and _physics.in_play(x, y)]
    tee_x, tee_y, radius = _physics.TEE_X, _physics.TEE_Y, _physics.STONE_RADIUS
    view_top = _physics.BACK_LINE_Y - 0.5
    bottom = max([tee_y + RING_RADII[0] + 0.5] + [y + radius + 0.2 for _, _, y in stones])
    left, width = -0.1, _physics.SHEET_WIDTH + 0.2
    top = view_top - HEADER
    height = bottom - top

    # The side lying shot and the stones that count: its nearest, as many as it lies.
    score = state.score()
    points = abs(score)
    scorer = _side_of(0 if score > 0 else 1, hammer)
    nearest = sorted((math.hypot(x - tee_x, y - tee_y), i) for i, x, y in stones
                     if _side_of(i, hammer) == scorer)[:points]
    counting = {i for _, i in nearest}
    if title is None:
        lie = f"{scorer} lies {points}" if points else "no stone in the house"
        title = f"End {state.end + 1}, {state.shot} stones delivered: {lie}"

    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           f'<svg xmlns="http://www.w3.org/2000/svg" viewBox="{_num(left)} {_num(top)} '
           f'{_num(width)} {_num(height)}" width="{_num(width * PX_PER_METRE)}" '
           f'height="{_num(height * PX_PER_METRE)}">',
           f"<title>{_xml_text(title)}</title>",
           "<desc>The sheet seen from above, from the delivering end: the house at the top, "
           "stones travel up the picture, and a clockwise stone curls to the right. In metres, "
           f"a stone at sheet (x, y) is drawn at cx = {_num(_physics.SHEET_WIDTH)} - x, cy = y; "
           "data-x and data-y hold its position exactly.</desc>",
           f'<rect class="paper" x="{_num(left)}" y="{_num(top)}" width="{_num(width)}" '
           f'height="{_num(height)}" fill="#ffffff"/>',
           f'<rect class="sheet" x="0" y="{_num(view_top)}" width="{_num(_physics.SHEET_WIDTH)}" '
           f'height="{_num(bottom - view_top)}" fill="{ICE_COLOUR}" stroke="#888" '
           'stroke-width="0.02"/>']
    for r, colour in zip(RING_RADII, RING_COLOURS):
        out.append(f'<circle class="ring" cx="{_num(_across(tee_x))}" cy="{_num(tee_y)}" r="{_num(r)}" '
                   f'fill="{colour}" stroke="{RING_EDGE_COLOUR}" stroke-width="0.012"/>')
    w = _physics.SHEET_WIDTH
    _line(out, _across(tee_x), view_top, _across(tee_x), bottom, "centre-line", 0.015)
    _line(out, 0, tee_y, w, tee_y, "tee-line", 0.015)
    _line(out, 0, _physics.BACK_LINE_Y, w, _physics.BACK_LINE_Y, "back-line", 0.015)
    _text(out, w - 0.05, _physics.BACK_LINE_Y - 0.06, 0.16, "back line", "line-label", "end")
    _text(out, w - 0.05, tee_y - 0.06, 0.16, "tee line", "line-label", "end")
    if bottom > _physics.HOG_LINE_Y:
        _line(out, 0, _physics.HOG_LINE_Y, w, _physics.HOG_LINE_Y, "hog-line", 0.1)
        _text(out, w - 0.05, _physics.HOG_LINE_Y - 0.08, 0.16, "hog line", "line-label", "end")

    band = STONE_BAND_SHARE * radius
    for i, x, y in stones:
        side = _side_of(i, hammer)
        if i in counting:
            out.append(f'<circle class="counting" data-slot="{i}" cx="{_num(_across(x))}" cy="{_num(y)}" '
                       f'r="{_num(radius + 0.075)}" fill="none" stroke="{COUNTING_COLOUR}" '
                       'stroke-width="0.04"/>')
        out.append(f'<circle class="stone side-{side.lower()}" data-slot="{i}" '
                   f'data-x="{_physics.short_float(x)!r}" data-y="{_physics.short_float(y)!r}" '
                   f'data-side="{side}" cx="{_num(_across(x))}" cy="{_num(y)}" '
                   f'r="{_num(radius - band / 2)}" fill="{STONE_COLOURS[side]}" '
                   f'stroke="{STONE_BAND_COLOUR}" stroke-width="{_num(band)}"/>')

    y = top + 0.34
    _text(out, 0, y, 0.28, title, "score")
    y += 0.27
    _text(out, 0, y, 0.16, "View from the delivering end: clockwise curls right", "view")
    y += 0.28
    colour_name = {"A": "A (red)", "B": "B (yellow)"}
    _text(out, 0, y, 0.2, f"Hammer: {colour_name[hammer]}", "hammer")
    for side in ("A", "B"):
        y += 0.3
        out.append(f'<circle class="swatch" cx="0.1" cy="{_num(y - 0.07)}" r="{_num(0.085)}" '
                   f'fill="{STONE_COLOURS[side]}" stroke="{STONE_BAND_COLOUR}" '
                   'stroke-width="0.03"/>')
        name = colour_name[side] + (f": {_fit(players[side])}" if players else "")
        _text(out, 0.28, y, 0.2, name, f"legend-{side.lower()}")
    if points:
        y += 0.3
        out.append(f'<circle class="swatch-counting" cx="0.1" cy="{_num(y - 0.07)}" r="0.09" '
                   f'fill="none" stroke="{COUNTING_COLOUR}" stroke-width="0.03"/>')
        what = "the stone that counts" if points == 1 else "the stones that count"
        _text(out, 0.28, y, 0.2, f"ringed: {what} for {scorer}", "legend-counting")
    out.append("</svg>")
    return SVG("\n".join(out) + "\n")


def _check_players(players):
    if players is None:
        return
    if not hasattr(players, "keys") or not hasattr(players, "__getitem__"):
        raise TypeError(f'players must be a dict {{"A": name, "B": name}}, not '
                        f"{type(players).__name__}")
    missing = [side for side in ("A", "B") if side not in players]
    if missing:
        raise ValueError(f'players must name both sides, "A" and "B": no {" or ".join(missing)}')


def _fit(name, most=34):
    """A long command keeps its end, where the program's name is."""
    name = str(name)
    return name if len(name) <= most else "\u2026" + name[-(most - 1):]


def _rgb(colour):
    return [int(colour[i:i + 2], 16) for i in (1, 3, 5)]


def rgb_array(state, hammer="B", px_per_metre=60):
    """The house and the stones of `state` as an (h, w, 3) uint8 image, in
    the colours of `position` (rings, lines and stones; no text), drawn with
    NumPy alone: what render_mode="rgb_array" returns."""
    if not isinstance(state, GameState):
        raise TypeError(f"state must be a GameState, not {type(state).__name__}")
    if hammer not in ("A", "B"):
        raise ValueError(f'hammer must be "A" or "B", not {hammer!r}')
    tee_x, tee_y, radius = _physics.TEE_X, _physics.TEE_Y, _physics.STONE_RADIUS
    top, bottom = _physics.BACK_LINE_Y - 0.5, tee_y + RING_RADII[0] + 0.5
    w, h = int(round(_physics.SHEET_WIDTH * px_per_metre)), int(round((bottom - top) * px_per_metre))
    # Sheet coordinates of each pixel's centre, x drawn right to left as in `position`.
    x = _physics.SHEET_WIDTH - (np.arange(w) + 0.5) / px_per_metre
    y = top + (np.arange(h) + 0.5) / px_per_metre
    xx, yy = np.meshgrid(x, y)
    image = np.empty((h, w, 3), np.uint8)
    image[:] = _rgb(ICE_COLOUR)
    d = np.hypot(xx - tee_x, yy - tee_y)
    for r, colour in zip(RING_RADII, RING_COLOURS):
        image[d <= r] = _rgb(colour)
        image[np.abs(d - r) <= 0.012] = _rgb(RING_EDGE_COLOUR)
    half = max(0.5 / px_per_metre, 0.0075)
    for mask in (np.abs(xx - tee_x) <= half, np.abs(yy - tee_y) <= half,
                 np.abs(yy - _physics.BACK_LINE_Y) <= half):
        image[mask] = _rgb(LINE_COLOUR)
    for i, (sx, sy) in enumerate(state.stones.tolist()):
        if i >= state.shot or not _physics.in_play(sx, sy) or sy > bottom + radius:
            continue
        ds = np.hypot(xx - sx, yy - sy)
        image[ds <= radius] = _rgb(STONE_BAND_COLOUR)
        image[ds <= radius * (1 - STONE_BAND_SHARE)] = _rgb(STONE_COLOURS[_side_of(i, hammer)])
    return image
