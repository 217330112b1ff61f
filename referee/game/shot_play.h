// Playing one delivered shot on the sheet, with its motion kept for the
// pictures when asked: the same for a game as it is played and for a game
// replayed from its record, so that both give the same stones and frames.
#pragma once

#include "curling/physics.h"
#include "curling/rng.h"
#include "referee/game/game_record.h"

namespace referee {

// Plays `vector` with error `spread` on `state`, drawing from `rng`; with
// `keep_trace`, fills `shot.trace` with the shot's motion, thinned to at most
// a few hundred frames spread over it. A vector the library refuses (it
// cannot be, for a finite one) leaves its stone out of play.
void play_shot(GameState& state, ShotVector vector, float spread, physics::Rng& rng,
               bool keep_trace, ShotRecord& shot);

} // namespace referee
