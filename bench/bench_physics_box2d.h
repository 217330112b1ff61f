// The take-out stepped by a general 2D physics engine for comparison: the
// same stones, shot and random error, the model's forces applied every step.
#pragma once

#include "curling/physics.h"

// Plays `shot` on `state` with fixed steps of `dt` seconds; out-of-play stones go to (0, 0).
void box2d_takeout(GameState* state, ShotVector shot, float spread, physics::Rng& rng, double dt);
