#include "referee/match/match_plan.h"

namespace referee {

uint64_t match_game_seed(uint64_t match_seed, int index) {
    return match_seed + static_cast<uint64_t>(index / 2); // wraps past 2^64, as a seed may
}

GameRules match_game_rules(const GameRules& match_rules, int index) {
    GameRules rules = match_rules;
    if (index % 2 == 1) rules.first_hammer = other(rules.first_hammer);
    return rules;
}

} // namespace referee
