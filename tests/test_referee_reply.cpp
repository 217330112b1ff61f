// Reading the players' replies without line breaks.
#include "referee/game/reply_reader.h"

#include <gtest/gtest.h>

using namespace referee;

TEST(RefereeReply, BestshotFormIsJudgedOnThePrefixReceived) {
    struct Case {
        const char* bytes;
        ReplyState state;
    } cases[] = {
        {"", ReplyState::incomplete},
        {"BEST", ReplyState::incomplete},
        {"BESTSHOT", ReplyState::incomplete},
        {"BESTSHOT 0.5", ReplyState::incomplete},
        {"BESTSHOT 0.5 -1.25 ", ReplyState::incomplete},
        {"BESTSHOT 0.", ReplyState::incomplete},
        {"BESTSHOT -", ReplyState::incomplete},
        {"BESTSHOT 0.500000 -1.250000 1", ReplyState::complete},
        {"BESTSHOT 1 2 0", ReplyState::complete},
        {"BESTSHOT +1.5 -2 7", ReplyState::complete}, // form only; the spin is judged later
        {"BESTSHOT 1 2 10", ReplyState::complete},
        {"bestshot 1 2 0", ReplyState::illegal},
        {"hello", ReplyState::illegal},
        {"BESTSHOT nan 0 0", ReplyState::illegal},
        {"BESTSHOT inf 0 0", ReplyState::illegal},
        {"BESTSHOT 1e3 0 0", ReplyState::illegal},
        {"BESTSHOT  1 2 0", ReplyState::illegal},  // two blanks
        {"BESTSHOT 1 2 0\n", ReplyState::illegal}, // a line break after it
        {"BESTSHOT 1 2 0 ", ReplyState::illegal},
        {"BESTSHOT 1. 2 0", ReplyState::illegal},
        {"BESTSHOT .5 2 0", ReplyState::illegal},
        {"BESTSHOT 1 2 1.0", ReplyState::illegal},
        {"READYOKBESTSHOT 1 2 0", ReplyState::illegal},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(classify_bestshot(c.bytes), c.state) << '"' << c.bytes << '"';
    }
    std::string endless = "BESTSHOT " + std::string(200, '1');
    EXPECT_EQ(classify_bestshot(endless), ReplyState::illegal);
}

TEST(RefereeReply, BestshotValues) {
    BestShot shot = read_bestshot("BESTSHOT 0.500000 -1.250000 1");
    ASSERT_TRUE(shot.legal);
    EXPECT_EQ(shot.vector.x, 0.5f);
    EXPECT_EQ(shot.vector.y, -1.25f);
    EXPECT_EQ(shot.vector.spin, 1);
    EXPECT_TRUE(read_bestshot("BESTSHOT +0.1 2 0").legal);

    for (const char* bad :
         {"BESTSHOT 0.1 -2.1 7", "BESTSHOT 0.1 -2.1 -1", "BESTSHOT 1 2 10",
          "BESTSHOT 1 2 99999999999999999999999",
          // beyond single precision: not finite for the simulator
          "BESTSHOT 1000000000000000000000000000000000000000 0 0", "BESTSHOT 1 2"}) {
        EXPECT_FALSE(read_bestshot(bad).legal) << bad;
    }
}

TEST(RefereeReply, Readyok) {
    EXPECT_EQ(classify_readyok(""), ReplyState::incomplete);
    EXPECT_EQ(classify_readyok("READY"), ReplyState::incomplete);
    EXPECT_EQ(classify_readyok("READYOK"), ReplyState::complete);
    EXPECT_EQ(classify_readyok("READYOK\n"), ReplyState::illegal);
    EXPECT_EQ(classify_readyok("readyok"), ReplyState::illegal);
}
