/*
 * Derives a game's seed, shard and first hammer from its index by plain arithmetic, keeping no
 * state between calls.
 */
#include "referee/match/match_plan.h"

namespace referee {

uint64_t match_game_seed(uint64_t match_seed, int index) {
    return match_seed + static_cast<uint64_t>(index / 2); // wraps past 2^64, as a seed may
}

bool shard_holds(const Shard& shard, int index) {
    // With n = 3 and k = 2, game 9 is of pair 4, and 4 mod 3 = 1 = k - 1.
    return (index / 2) % shard.n == shard.k - 1;
}

int shard_games(const Shard& shard, int games) {
    int held = 0;
    for (int i = 0; i < games; ++i)
        held += shard_holds(shard, i);
    return held;
}

GameRules match_game_rules(const GameRules& match_rules, int index) {
    GameRules rules = match_rules;
    if (index % 2 == 1) rules.first_hammer = other(rules.first_hammer);
    return rules;
}

} // namespace referee
