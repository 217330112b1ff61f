"""The picture of a position against the referee's end diagram of the same
end: the same stones, sides, marks and drawing."""

import re
import subprocess
import xml.etree.ElementTree as ET

from conftest import BIN_DIR
from curling import GameState, records
from curling.svg import position

NS = "{http://www.w3.org/2000/svg}"


def circles(svg, cls):
    root = ET.fromstring(svg.encode())
    return sorted((c.get("data-slot"), c.get("data-side"), c.get("cx"), c.get("cy"), c.get("r"),
                   c.get("fill")) for c in root.iter(NS + "circle")
                  if c.get("class", "").split()[0] == cls)


def test_a_position_is_drawn_as_the_referee_draws_the_end(tmp_path):
    player = str(BIN_DIR / "curling-player")
    subprocess.run([str(BIN_DIR / "curling-match"), "--seed", "5", "--ends", "2", "--quiet",
                    "--record", str(tmp_path / "g.jsonl"), "--svg", str(tmp_path / "svg"),
                    player, player], check=True, capture_output=True, timeout=120)
    game = records.read(tmp_path / "g.jsonl")[0]
    for n, end in enumerate(game.ends, 1):
        theirs = (tmp_path / "svg" / f"end-{n:02d}.svg").read_text()
        mine = position(end.shots[-1].after, hammer=end.hammer)
        assert mine._repr_svg_() == str(mine)
        for cls in ("stone", "counting", "ring"):
            assert circles(mine, cls) == circles(theirs, cls), (n, cls)
        assert re.search(r'viewBox="[^"]*"', mine).group() == \
            re.search(r'viewBox="[^"]*"', theirs).group()


def test_an_empty_sheet_and_a_hostile_title():
    svg = position(GameState(), title="<script>&</script>")
    assert circles(svg, "stone") == [] and "&lt;script&gt;&amp;" in svg
    ET.fromstring(svg.encode())


def test_the_rgb_picture_shows_each_stone_in_its_sides_colour():
    from curling.env import CurlingEnv
    from curling.svg import rgb_array, STONE_COLOURS
    state = GameState(shot=2)
    state.stones[0], state.stones[1] = (2.375, 4.88), (1.2, 3.6)
    image = rgb_array(state, hammer="B", px_per_metre=60)
    def pixel(x, y):
        return image[int((y - (3.051 - 0.5)) * 60), int((4.75 - x) * 60)].tolist()
    assert pixel(2.375, 4.88) == [int(STONE_COLOURS["A"][i:i + 2], 16) for i in (1, 3, 5)]
    assert pixel(1.2, 3.6) == [int(STONE_COLOURS["B"][i:i + 2], 16) for i in (1, 3, 5)]
    env = CurlingEnv(ends=1, render_mode="rgb_array")
    env.reset(seed=1)
    frame = env.render()
    assert frame.dtype.name == "uint8" and frame.ndim == 3 and frame.shape[2] == 3
