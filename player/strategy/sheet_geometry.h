// The strategy's whole view of the sheet: the tee and the house around it.
// Everything is single precision and compares squared distances only.
#pragma once

inline constexpr float TEE_X = 2.375f;
inline constexpr float TEE_Y = 4.88f;
inline constexpr float HOUSE_RADIUS = 1.975f;

// Squared distance of (x, y) from the tee, every step rounded to float.
float dist2_to_tee(float x, float y);

// True while (x, y) lies strictly less than HOUSE_RADIUS from the tee; a
// point that is not a number is never in the house.
bool is_in_house(float x, float y);
