// Reading the players' replies, taken as soon as they are whole.
#include "referee/game/reply_reader.h"

#include <gtest/gtest.h>

using namespace referee;

// Each row hands scan_bestshot all the bytes received so far, in one call. A prefix that can still
// grow into a legal reply is incomplete, and one that no further bytes can mend is illegal at
// once. Thus "BESTSHOT 0." waits for a digit, while "BESTSHOT 1. 2 0" is illegal because a blank
// came where the digit had to be.
TEST(RefereeReply, BestshotFormIsJudgedOnThePrefixReceived) {
    constexpr ReplyState I = ReplyState::incomplete, C = ReplyState::complete,
                         X = ReplyState::illegal;
    struct Case {
        const char* bytes;
        ReplyState state;
        size_t length; // of the reply taken, when complete
    } cases[] = {
        {"", I, 0},
        {"BEST", I, 0},
        {"BESTSHOT", I, 0},
        {"BESTSHOT 0.5", I, 0},
        {"BESTSHOT 0.5 -1.25 ", I, 0},
        {"BESTSHOT 0.", I, 0},
        {"BESTSHOT -", I, 0},
        {"BESTSHOT 1 2 -", I, 0},
        {"BESTSHOT 0.500000 -1.250000 1", C, 29},
        {"BESTSHOT 1 2 0", C, 14},
        {"BESTSHOT +1.5 -2 7", C, 18}, // form only; the spin is judged later
        {"BESTSHOT 1 2 10", C, 15},
        {"BESTSHOT 1 2 0\n", C, 15},               // one line break, taken with it
        {"BESTSHOT 1 2 0\r\n", C, 16},             // or CR LF
        {"BESTSHOT 1 2 0\r", C, 14},               // the CR is left: its LF may still come
        {"BESTSHOT 1 2 0\nBESTSHOT 3 4 1", C, 15}, // the rest is the next reply's
        {"BESTSHOT 1 2 0\n\n", C, 15},             // and a second line break too
        {"bestshot 1 2 0", X, 0},
        {"hello", X, 0},
        {"BESTSHOT nan 0 0", X, 0},
        {"BESTSHOT inf 0 0", X, 0},
        {"BESTSHOT 1e3 0 0", X, 0},
        {"BESTSHOT  1 2 0", X, 0}, // two blanks
        {"BESTSHOT 1 2 0 ", X, 0},
        {"BESTSHOT 1 2 0\rX", X, 0},
        {"BESTSHOT 1 2 0\t", X, 0},
        {"BESTSHOT 1. 2 0", X, 0},
        {"BESTSHOT .5 2 0", X, 0},
        {"BESTSHOT 1 2 1.0", X, 0},
        {"READYOKBESTSHOT 1 2 0", X, 0},
    };
    for (const Case& c : cases) {
        ReplyScan got = scan_bestshot(c.bytes);
        EXPECT_EQ(got.state, c.state) << '"' << c.bytes << '"';
        // The length is compared for complete replies only, so the zeros in the other rows are
        // fillers that check nothing.
        if (c.state == C) {
            EXPECT_EQ(got.length, c.length) << '"' << c.bytes << '"';
        }
    }
    // Both strings keep to the form, digit after digit, so it is their length alone that makes
    // them illegal. Without such a limit the first would stay incomplete for as long as digits
    // kept coming.
    std::string endless = "BESTSHOT " + std::string(200, '1');
    EXPECT_EQ(scan_bestshot(endless).state, X);
    EXPECT_EQ(scan_bestshot("BESTSHOT 1 2 " + std::string(200, '0')).state, X);
}

// Values are judged here, after the form. 0.5 and -1.25 are exact in binary, so they can be
// compared with EXPECT_EQ; for +0.1 only legality is checked.
TEST(RefereeReply, BestshotValues) {
    BestShot shot = read_bestshot("BESTSHOT 0.500000 -1.250000 1");
    ASSERT_TRUE(shot.legal);
    EXPECT_EQ(shot.vector.x, 0.5f);
    EXPECT_EQ(shot.vector.y, -1.25f);
    EXPECT_EQ(shot.vector.spin, 1);
    EXPECT_TRUE(read_bestshot("BESTSHOT +0.1 2 0").legal);
    EXPECT_EQ(read_bestshot("BESTSHOT 0.5 -1.25 1\r\n").vector.y, -1.25f);

    // The first three have a form the scan takes as complete and fail on the spin, which must be 0
    // or 1. The last is a mere prefix: the scan would wait for more, but read_bestshot needs the
    // whole reply.
    for (const char* bad :
         {"BESTSHOT 0.1 -2.1 7", "BESTSHOT 0.1 -2.1 -1", "BESTSHOT 1 2 10",
          "BESTSHOT 1 2 99999999999999999999999",
          // beyond single precision: not finite for the simulator
          "BESTSHOT 1000000000000000000000000000000000000000 0 0", "BESTSHOT 1 2"}) {
        EXPECT_FALSE(read_bestshot(bad).legal) << bad;
    }
}

TEST(RefereeReply, ReadyokWithAtMostOneLineBreak) {
    struct Case {
        const char* bytes;
        ReplyState state;
        size_t length;
    } cases[] = {
        {"", ReplyState::incomplete, 0},           {"READY", ReplyState::incomplete, 0},
        {"READYOK\r", ReplyState::complete, 7},    {"READYOK", ReplyState::complete, 7},
        {"READYOK\n", ReplyState::complete, 8},    {"READYOK\r\n", ReplyState::complete, 9},
        {"READYOK\nxyz", ReplyState::complete, 8}, {"READYOK ", ReplyState::illegal, 0},
        {"READYOKK", ReplyState::illegal, 0},      {"READYOK\r\r", ReplyState::illegal, 0},
        {"readyok", ReplyState::illegal, 0},       {"\nREADYOK", ReplyState::illegal, 0},
    };
    // Unlike the BESTSHOT table, the length is checked in every row, so here it must be 0 whenever
    // the reply is not complete.
    for (const Case& c : cases) {
        ReplyScan got = scan_readyok(c.bytes);
        EXPECT_EQ(got.state, c.state) << '"' << c.bytes << '"';
        EXPECT_EQ(got.length, c.length) << '"' << c.bytes << '"';
    }
    // A line break that comes after a reply taken without one.
    bool waiting = false;
    // The calls share `waiting`, so their order matters. A lone CR takes nothing and sets the
    // flag, since an LF may follow; the next call sees that CR again with a B behind it, takes
    // nothing and clears the flag.
    EXPECT_EQ(line_break_at_start("\nBEST", &waiting), 1u);
    EXPECT_EQ(line_break_at_start("\r\n", &waiting), 2u);
    EXPECT_EQ(line_break_at_start("\r", &waiting), 0u);
    EXPECT_TRUE(waiting);
    EXPECT_EQ(line_break_at_start("\rB", &waiting), 0u);
    EXPECT_FALSE(waiting);
    EXPECT_EQ(line_break_at_start("BESTSHOT", &waiting), 0u);
}
