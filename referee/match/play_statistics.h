// What curlers count over a match, beyond who won: each side's ends with
// the hammer (blanked, converted for two or more, held to one, stolen
// from), the end scores with and without the hammer, and how the players
// used their clocks. Counted over the games that were scored (not void);
// a game lost by a fault counts the ends it completed.
#pragma once

#include "referee/match/match_results.h"

#include <array>

namespace referee {

// The most points an end can give a side.
inline constexpr int MOST_END_POINTS = 8;

// The ends of one side with the hammer, by what came of them.
struct HammerEnds {
    int ends = 0;
    int blanks = 0;      // nobody scored: the hammer kept
    int converted = 0;   // scored two or more
    int held_to_one = 0; // scored one: the other side forced it
    int stolen = 0;      // the other side scored
};

// End scores from one side's view: slot MOST_END_POINTS + p counts the ends
// the side scored p in, p < 0 the ends the other side scored -p in.
using EndHistogram = std::array<int, 2 * MOST_END_POINTS + 1>;

struct ClockUse {
    int games = 0;              // games counted
    double used = 0.0;          // seconds over them
    double most = 0.0;          // the most seconds one game took
    int most_game = -1;         // its index
    double longest_reply = 0.0; // the longest reply of any game
    int longest_game = -1;      // its index
};

// What a side said of its shots over the match, and its score in the games
// it gave a win estimate in, to hold the estimates against.
struct InfoUse {
    InfoSaid said;
    int games_with_win = 0;
    int halves_with_win = 0; // its half points in those games
};

struct PlayTally {
    int ends = 0;                   // complete ends
    HammerEnds hammer[2];           // by side (index_of)
    EndHistogram scores[2][2] = {}; // [side][0: with the hammer, 1: without]
    ClockUse clock[2];
    InfoUse info[2];
};

PlayTally tally_play(const MatchGames& games);

// A share as a fraction, or -1 when there is nothing to share out.
double share(int part, int whole);

// The ends with the hammer that were not blanked: what conversion, force and
// steal rates are taken of, since a blank keeps the hammer and so is neither.
int ends_decided(const HammerEnds& h);

// Side s's rates: conversion (two or more with the hammer), force (the
// other side, with the hammer, held to one), steal (scored without the
// hammer), each of the ends not blanked; blank rate of the ends with the
// hammer. -1 when there is no such end.
struct PlayRates {
    double conversion = -1, force = -1, steal = -1, blank = -1;
};
PlayRates play_rates(const PlayTally& tally, int side);

} // namespace referee
