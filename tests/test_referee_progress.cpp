// The progress line of a running match: what it says as games come in, the
// Elo as the table gives it (no interval on too few pairs), and the time left;
// a tournament's, with its pairing, names and the time the whole run has left.
#include "referee/report/progress_line.h"

#include <gtest/gtest.h>

using namespace referee;

namespace {

// A tally of `pairs` pairs won 2-0 by A, and `split` pairs shared 1-1.
MatchTally tally_of(int won, int split) {
    MatchTally t;
    t.pairs = {0, 0, split, 0, won};
    t.games = 2 * (won + split);
    t.side[0].wins = 2 * won + split;
    t.side[0].losses = split;
    t.side[1].wins = split;
    t.side[1].losses = 2 * won + split;
    return t;
}

} // namespace

TEST(MatchProgress, LineAsGamesComeIn) {
    struct Case {
        const char* name;
        ProgressCounts counts;
        MatchTally tally;
        const char* line;
    } cases[] = {
        {"nothing yet", {0, 30, 0, 30, 0.5}, {}, "0/30 games, A 0.0 - B 0.0"},
        {"one game, no pair",
         {1, 30, 1, 30, 2.0},
         [] {
             MatchTally t;
             t.games = 1;
             t.side[0].wins = 1;
             t.side[1].losses = 1;
             return t;
         }(),
         "1/30 games, A 1.0 - B 0.0, 0:58 left"},
        {"too few pairs",
         {4, 30, 4, 30, 4.0},
         tally_of(1, 1),
         "4/30 games, A 3.0 - B 1.0, Elo +190.8, too few pairs for an interval, 0:26 left"},
        {"every point to A",
         {10, 30, 10, 30, 10.0},
         tally_of(5, 0),
         "10/30 games, A 10.0 - B 0.0, Elo above +188.1 at 95%, 0:20 left"},
        {"an interval",
         {12, 30, 12, 30, 12.0},
         tally_of(0, 6),
         "12/30 games, A 6.0 - B 6.0, Elo +0.0, 95% [-108.5, +108.5], 0:18 left"},
        // Resumed: the time left from this run's pace, over what it has left.
        {"resumed",
         {20, 30, 2, 12, 4.0},
         tally_of(0, 10),
         "20/30 games, A 10.0 - B 10.0, Elo +0.0, 95% [-65.7, +65.7], 0:20 left"},
        {"done",
         {30, 30, 30, 30, 90.0},
         tally_of(0, 15),
         "30/30 games, A 15.0 - B 15.0, Elo +0.0, 95% [-44.2, +44.2]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(format_progress(c.counts, c.tally), c.line) << c.name;
}

// A tournament's pairing: which one, the players by their names, and the
// time left of the whole tournament, from its pace over every pairing so far
// and the games all the pairings still have to play.
TEST(MatchProgress, TournamentLineNamesThePairingAndTimesTheWholeTournament) {
    PairingTag tag;
    tag.pairing = 1;
    tag.pairings = 3;
    tag.names = {"one", "three"};
    MatchTally one_game;
    one_game.games = 1;
    one_game.side[1].wins = 1;
    one_game.side[0].losses = 1;
    // Pairing 2 of 3, one game of 4 done; 5 played in 10 s this run, of 12.
    ProgressCounts counts{1, 4, 1, 4, 2.0, 5, 12, 10.0};
    EXPECT_EQ(format_progress(counts, one_game, tag),
              "Pairing 2 of 3, 1/4 games, one 0.0 - three 1.0, tournament 0:14 left");
    // The last game of the tournament to go: the pairing's own pace says
    // nothing more.
    counts = {3, 4, 3, 4, 6.0, 11, 12, 22.0};
    std::string last = format_progress(counts, one_game, tag);
    EXPECT_TRUE(last.ends_with("3/4 games, one 0.0 - three 1.0, tournament 0:02 left")) << last;
    // Names stay short, and safe for the terminal the line is drawn on.
    tag.names = {"a-very-long-player-name", "\x1b[2Jx"};
    counts = {1, 4, 1, 4, 2.0, 12, 12, 10.0};
    EXPECT_EQ(format_progress(counts, one_game, tag),
              "Pairing 2 of 3, 1/4 games, a-very-long\u2026 0.0 - \\x1b[2Jx 1.0");
}

TEST(MatchProgress, Durations) {
    EXPECT_EQ(format_duration(0.4), "0:00");
    EXPECT_EQ(format_duration(-3), "0:00");
    EXPECT_EQ(format_duration(62.5), "1:03");
    EXPECT_EQ(format_duration(3723), "1:02:03");
}
