// The playing end of one sheet, in metres: x across, y along; stones travel
// from large y toward small y. The one definition of the sheet's lines and of
// where a stone lies by them, for the library and for every program that
// reasons about stones; the rules of an end and a game built on these are in
// curling/rules.h. Header only, with no records, so the player can use it
// without the library's binary interface.
#pragma once

namespace physics {

inline constexpr double SHEET_WIDTH = 4.75;
inline constexpr double TEE_X = 2.375;
inline constexpr double TEE_Y = 4.88;
inline constexpr double HOUSE_RADIUS = 1.975;
inline constexpr double BACK_LINE_Y = 3.051;
inline constexpr double HOG_LINE_Y = 11.281;
// The back line of the delivering end, the far end of the sheet.
inline constexpr double FAR_BACK_LINE_Y = 41.456;
inline constexpr double RELEASE_X = 2.375;
inline constexpr double RELEASE_Y = 33.226;
inline constexpr double STONE_RADIUS = 0.145;

// Inside the side lines and not completely past either back line. A point
// that is not a number is never in the area.
constexpr bool in_playing_area(double x, double y) {
    return x > STONE_RADIUS && x < SHEET_WIDTH - STONE_RADIUS && y >= BACK_LINE_Y - STONE_RADIUS &&
           y <= FAR_BACK_LINE_Y + STONE_RADIUS;
}

// A slot's stone is in play when it lies in the playing area and is not the
// out-of-play marker (0, 0).
constexpr bool in_play(double x, double y) {
    return in_playing_area(x, y) && !(x == 0.0 && y == 0.0);
}

// The curl sign of a shot record's spin: 0 turns clockwise (-1), any other
// value counter-clockwise (+1).
constexpr int curl_sign(int spin) {
    return spin == 0 ? -1 : 1;
}

// Squared distance of (x, y) from the tee.
constexpr double dist2_to_tee(double x, double y) {
    const double dx = x - TEE_X, dy = y - TEE_Y;
    return dx * dx + dy * dy;
}

// Strictly less than HOUSE_RADIUS from the tee; a point that is not a number
// is never in the house.
constexpr bool in_house(double x, double y) {
    return dist2_to_tee(x, y) < HOUSE_RADIUS * HOUSE_RADIUS;
}

// The free guard zone of the five-rock rule: a stone in play whose centre
// lies between the tee line and the hog line, outside the house.
constexpr bool in_free_guard_zone(double x, double y) {
    return in_play(x, y) && y > TEE_Y && y < HOG_LINE_Y && !in_house(x, y);
}

} // namespace physics
