/*
 * Plays a recorded game again through play_shot to regain each shot's trace, stopping at the first
 * shot whose stones differ from the record. One generator runs through the whole game and each
 * shot plays on from the state the last one left, so recorded order must be kept.
 */
#include "referee/game/game_replay.h"

#include "curling/rng.h"
#include "referee/game/game_rules.h"
#include "referee/game/shot_play.h"
#include "referee/game/start_position.h"

#include <algorithm>

namespace referee {

ReplayCheck replay_traces(GameRecord& record) {
    ReplayCheck check;
    // The same generator, seeded the same way, as the game had: the draws of
    // every shot's error follow one another through the whole game.
    physics::Rng rng{};
    physics::seed_rng(rng, record.seed);
    for (EndRecord& end : record.ends) {
        bool first = record.start && &end == &record.ends.front();
        GameState state = first ? start_state(*record.start) : empty_end_state(end.number);
        for (ShotRecord& shot : end.shots) {
            GameState before = state;
            ShotRecord played;
            played.number = shot.number;
            // Plays into the scratch `played`, so the record's shot is untouched until its stones
            // are found to match.
            play_shot(state, shot.vector, record.rules.spread, rng, true, played);
            if (record.rules.free_guard_zone) apply_free_guard_zone(before, state);
            bool same =
                std::equal(std::begin(state.stones), std::end(state.stones), shot.stones.begin(),
                           [](StonePos a, StonePos b) { return a.x == b.x && a.y == b.y; });
            if (!same) {
                // Numbers are stored from 0 and shown from 1: end 1, shot 4 reads "end 2 shot 5".
                check.first_difference = "end " + std::to_string(end.number + 1) + " shot " +
                                         std::to_string(shot.number + 1);
                return check;
            }
            shot.trace = std::move(played.trace);
            ++check.shots_traced;
        }
    }
    return check;
}

} // namespace referee
