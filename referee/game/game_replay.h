// A recorded game's motion given back: the record keeps every shot's vector
// and the stones after it, not the frames between; the physics is
// deterministic given the game's seed, so playing the shots again from that
// seed gives each shot's trace for the pictures.
#pragma once

#include "referee/game/game_record.h"

#include <string>

namespace referee {

struct ReplayCheck {
    int shots_traced = 0; // shots given their trace, in game order from the first
    // Empty when every shot replayed to the stones the record holds; else
    // where it first did not ("end 2 shot 5"): the record was made by another
    // version of the physics, or edited. That shot and those after it keep
    // the recorded stones but get no motion.
    std::string first_difference;
};

// Plays the shots of `record` again from its seed and rules, each end from an
// empty sheet, and gives each shot its trace while the stones after it are
// those recorded.
ReplayCheck replay_traces(GameRecord& record);

} // namespace referee
