// The progress line of a running match on a terminal's standard error: games
// done, the score, the Elo so far and an estimate of the time left,
// rewritten in place.
#pragma once

#include "referee/match/match_output.h"
#include "referee/match/match_results.h"

#include <string>

namespace referee {

// "12/30 games, A 6.5 - B 5.5, Elo +29.0, 95% [-80.4, +140.2], 0:42 left";
// of a tournament's pairing (`tag`), which pairing, the players by their
// names (cut to 12 characters) and the time the whole tournament has left:
// "Pairing 2 of 6, 3/8 games, one 2.0 - three 1.0, tournament 4:10 left".
std::string format_progress(const ProgressCounts& counts, const MatchTally& tally,
                            const PairingTag& tag = {});

// "0:42", "1:02:03".
std::string format_duration(double seconds);

// The line written over the previous one on standard error; the line
// cleared, so that other output can follow; and the line written for the
// last time, left standing with its line break. Plain writes, no buffering.
void show_progress(const std::string& line);
void clear_progress();
void finish_progress(const std::string& line);

} // namespace referee
