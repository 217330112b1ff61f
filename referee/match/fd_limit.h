// Open files for a match: each running game holds pipes to its two players
// and maybe log files, so many games at once can run out of file
// descriptors and void games. Checked once before the match.
#pragma once

#include <string>

namespace referee {

// What a running game may hold open at once, with room to spare, and what
// the referee holds besides its games.
inline constexpr int FILES_PER_GAME = 16;
inline constexpr int FILES_BESIDES_GAMES = 32;

struct ConcurrencyFit {
    int concurrency = 0; // games at once that fit; 0 when not even one does
    std::string note;    // what was changed, for the user; empty when nothing was
};

// Raises the soft limit on open files towards the hard one as far as
// `wanted` games at once need, and when even the hard limit is too low,
// the concurrency that fits within it.
ConcurrencyFit fit_concurrency_to_file_limit(int wanted);

} // namespace referee
