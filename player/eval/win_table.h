// The probability of winning the game from a score difference, the ends left
// and the hammer: the objective the search maximises instead of the points
// of one end.
#pragma once

#include "eval/end_scores.h"

#include <cstdint>

// Differences beyond this are looked up at this value: the game is decided.
inline constexpr int32_t WIN_TABLE_MAX_DIFF = 12;
// Regular ends left that the table distinguishes; more are looked up as this.
inline constexpr int32_t WIN_TABLE_ENDS = 10;
// Extra ends played while tied before the game is drawn, as the referee plays.
inline constexpr int32_t WIN_TABLE_EXTRA_ENDS = 2;
// W for one side: regular[n][d + WIN_TABLE_MAX_DIFF][h] with n regular ends
// left to play, d the side's lead and h 1 when it has the hammer of the next
// end; extra[e][h] for a tie after the regular ends with e extra ends left.
// A draw counts half a win.
struct WinTable {
    double regular[WIN_TABLE_ENDS + 1][2 * WIN_TABLE_MAX_DIFF + 1][2];
    double extra[WIN_TABLE_EXTRA_ENDS + 1][2];
};

// The Markov recursion over ends: each end's points drawn from `ends`
// whatever the score, the side that scores giving up the hammer, a blank
// end keeping it, ties after the regular ends played out in extra ends and
// drawn after the last of them.
WinTable build_win_table(const EndScoreDistribution& ends);

// The table this player uses, built from its own self-play
// (scripts/make-win-table), and the end-score distribution it came from.
extern const WinTable SELF_PLAY_WIN_TABLE;
extern const EndScoreDistribution SELF_PLAY_END_SCORES;

// The probability that a side wins when it leads by `diff`, `ends_left`
// regular ends are still to play (0 or less: none), `extra_left` extra ends
// may follow a tie, and `hammer` says whether it throws last in the next end.
double win_probability(int32_t diff, int32_t ends_left, int32_t extra_left, bool hammer);
