// The playing end of one sheet, in metres: x across, y along; stones travel
// from large y toward small y.
#pragma once

namespace physics {

inline constexpr double SHEET_WIDTH = 4.75;
inline constexpr double TEE_X = 2.375;
inline constexpr double TEE_Y = 4.88;
inline constexpr double HOUSE_RADIUS = 1.975;
inline constexpr double BACK_LINE_Y = 3.051;
inline constexpr double HOG_LINE_Y = 11.281;
inline constexpr double RELEASE_X = 2.375;
inline constexpr double RELEASE_Y = 33.226;
inline constexpr double STONE_RADIUS = 0.145;

} // namespace physics
