/*
 * Works out how many ends a game from a start position runs to, builds its opening state, and uses
 * that same count to judge whether the start can be played.
 */
#include "referee/game/start_position.h"

#include <algorithm>
#include <utility>

namespace referee {

EndsToPlay ends_to_play(const GameRules& rules, const std::optional<StartPosition>& start) {
    // `end` counts from 0: a start at end 3 gives {4, 0}, which passes both checks in
    // unplayable_start whatever the score.
    if (start && start->end_only) return {start->end + 1, 0};
    return {rules.ends, rules.extra_ends};
}

GameState start_state(const StartPosition& start) {
    GameState state = empty_end_state(start.end);
    std::copy(start.stones.begin(), start.stones.end(), std::begin(state.stones));
    state.shot_index = start.shot;
    return state;
}

StartPosition swapped_sides(StartPosition start) {
    start.hammer = other(start.hammer);
    std::swap(start.score[0], start.score[1]);
    return start;
}

std::string unplayable_start(const GameRules& rules, const StartPosition& start) {
    EndsToPlay to_play = ends_to_play(rules, start);
    if (start.end >= to_play.ends + to_play.extra_ends) {
        return "its end " + std::to_string(start.end + 1) + " is past the game's " +
               std::to_string(to_play.ends) + " ends and " + std::to_string(to_play.extra_ends) +
               " extra ends";
    }
    // Index `ends` is the first extra end: with 8 ends, end 7 passes at any score, end 8 only when
    // level.
    if (start.end >= to_play.ends && start.score[0] != start.score[1])
        return "its end " + std::to_string(start.end + 1) +
               " is an extra end, played only while the score is tied";
    return {};
}

} // namespace referee
