// The player's whole view of the sheet: the tee, the house around it, and a
// stone's size.
// Everything is single precision and compares squared distances only: the
// sheet's own lines, rounded once to float, and computed in float from there.
#pragma once

#include "curling/sheet.h"

inline constexpr float TEE_X = static_cast<float>(physics::TEE_X);
inline constexpr float TEE_Y = static_cast<float>(physics::TEE_Y);
inline constexpr float HOUSE_RADIUS = static_cast<float>(physics::HOUSE_RADIUS);
inline constexpr float STONE_RADIUS = static_cast<float>(physics::STONE_RADIUS);

// Squared distance of (x, y) from the tee, every step rounded to float.
float dist2_to_tee(float x, float y);

// True while (x, y) lies strictly less than HOUSE_RADIUS from the tee; a
// point that is not a number is never in the house.
bool is_in_house(float x, float y);
