#include "referee/match/match_plan.h"

namespace referee {

uint64_t match_game_seed(uint64_t match_seed, int index) {
    return match_seed + static_cast<uint64_t>(index / 2); // wraps past 2^64, as a seed may
}

uint64_t pairing_match_seed(uint64_t tournament_seed, int pairing) {
    // A splitmix64 step: nearby seeds and pairings land far apart, so the
    // seeds of two pairings' games (consecutive from each match seed) do
    // not overlap in practice.
    uint64_t z = tournament_seed + 0x9e3779b97f4a7c15ULL * (static_cast<uint64_t>(pairing) + 1);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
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
