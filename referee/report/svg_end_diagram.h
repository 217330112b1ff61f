// A diagram of one end as it was scored: the house end of the sheet and the
// stones where they lay after the last stone, with the end's score.
//
// Coordinates: the drawing is the sheet seen from above by a viewer at the
// delivering end, in sheet metres: the back of the sheet at the top, the hog
// line below the house, stones travelling up the picture. As the thrower
// sees it, larger x lies to the left, so a stone's circle has
// cx = SHEET_WIDTH - x and cy = y, and a clockwise stone (which curls toward
// smaller x) curls to the right. Each stone in play is one
// <circle class="stone side-a|side-b" data-slot data-x data-y data-side>,
// data-x and data-y holding the single-precision position exactly.
#pragma once

#include "referee/game/game_record.h"

#include <string>

namespace referee {

// The painted rings of the house, outermost first, in metres: the 12-foot
// ring is the house less a stone's radius, since a stone counts while any
// of it is over the ring.
inline constexpr double RING_RADII[4] = {1.83, 1.219, 0.61, 0.152};

// How far past the hog line the pictures show the sheet, in metres.
inline constexpr double VIEW_PAST_HOG = 1.2;

// The SVG document of end `end_index` of `record`, which must be a complete end.
std::string svg_end_diagram(const GameRecord& record, size_t end_index);

// Text made safe for XML character data and attribute values: markup
// characters escaped, bytes that are not UTF-8 and characters that XML 1.0
// forbids replaced by U+FFFD.
std::string xml_text(const std::string& text);

} // namespace referee
