// The search's clock: how long a shot may think from the options and the
// game's time left, and the TIME line that tells it.
#include "link/dispatcher.h"
#include "search/time_manager.h"

#include "recording_output.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The bounds are compared without tolerance, so where low equals high, as with 0.95, the result
// must be exactly that double. Any change to the margins in shot_seconds shows up here.
TEST(TimeManager, ShotSecondsKeepWithinTheWishTheShareAndTheShotLimit) {
    const struct {
        const char* name;
        ClockView clock;
        double wish; // 0: --nodes
        // The shots the time left is shared over: 20 s over 80 shots is 0.25 s each, so a wish of
        // 1 s is cut to about 0.2 s.
        double own_left;
        double low, high;
    } cases[] = {
        {"think 1, a fresh game", {600.0, 60.0}, 1.0, 80.0, 0.95, 0.95},
        {"think 1, 20 s for the game: short shots", {20.0, 60.0}, 1.0, 80.0, 0.2, 0.21},
        {"think 1, the clock almost spent", {0.1, 0.1}, 1.0, 30.0, 0.002, 0.002},
        {"nodes, a fresh game: twice the share", {600.0, 60.0}, 0.0, 88.0, 12.8, 12.9},
        {"nodes, the last shot: half of what is left", {10.0, 10.0}, 0.0, 1.0, 4.7, 4.8},
        {"nodes, a 2 s shot limit", {600.0, 2.0}, 0.0, 10.0, 1.47, 1.47},
        {"think 100 under the 60 s limit", {6000.0, 60.0}, 100.0, 2.0, 44.97, 44.97},
    };
    for (const auto& c : cases) {
        const double s = shot_seconds(c.clock, c.wish, c.own_left);
        EXPECT_GE(s, c.low) << c.name;
        EXPECT_LE(s, c.high) << c.name;
    }
}

TEST(TimeManager, NoAmountOfWorkRunsTheGameOutOfTime) {
    // Every shot of a game (eleven ends: two extra) taking all it is given
    // and 10 ms more for the links: the clock never runs out.
    for (double budget : {600.0, 20.0, 3.0}) {
        for (double wish : {0.0, 1.0, 50.0}) {
            double left = budget;
            // The shots left fall from 96 to 1. The links alone take 96 times 0.01 s, or 0.96 s,
            // nearly a third of the 3 s budget.
            for (int shot = 0; shot < 96; ++shot) {
                const ClockView clock = clock_view(left, std::min(60.0, left), budget, 0.0);
                left -= shot_seconds(clock, wish, 96.0 - shot) + 0.01;
                // Fatal, because the next round would feed the overdrawn time back into
                // clock_view, where -1 stands for no time told.
                ASSERT_GT(left, 0.0)
                    << "budget " << budget << ", wish " << wish << ", shot " << shot;
            }
        }
    }
}

TEST(TimeManager, TheClockIsTheTimeLineElseTheGameTimeLessWhatWasSpent) {
    ClockView c = clock_view(42.5, 7.0, 600.0, 100.0);
    EXPECT_EQ(c.game_left, 42.5);
    EXPECT_EQ(c.shot_limit, 7.0);
    c = clock_view(3.0, 60.0, 600.0, 0.0);
    EXPECT_EQ(c.shot_limit, 3.0); // never more than the game has left
    // With neither value told, the game's 600 s less the 100 s spent gives 500, and the shot limit
    // falls back to 60.
    c = clock_view(-1.0, -1.0, 600.0, 100.0);
    EXPECT_EQ(c.game_left, 500.0);
    EXPECT_EQ(c.shot_limit, 60.0);
    // Overspent: 20 less 30 would be -10, and the clock stops at zero instead.
    c = clock_view(-1.0, -1.0, 20.0, 30.0);
    EXPECT_EQ(c.game_left, 0.0);
}

TEST(TimeLine, ReadByTheSearchIgnoredByTheRuleSetAndWhenMalformed) {
    GameState state{};
    SimulatorApi api{};
    RecordingOutput out;
    SearchPlayer player;
    char good[] = "TIME 12.5 3\n";
    EXPECT_TRUE(handle_message(state, api, out, good, &player));
    EXPECT_EQ(player.told_left, 12.5);
    EXPECT_EQ(player.told_shot, 3.0);
    for (const char* bad : {"TIME abc 3\n", "TIME 5\n", "TIME -1 2\n", "TIME nan 1\n",
                            "TIME 1e99 1\n", "TIME 4s 1\n"}) {
        // Cleared each round, or the 12.5 of the good line would hide whether a bad line stored
        // anything.
        player.told_left = player.told_shot = -1.0;
        // The handler takes a writable buffer, so the literal is copied first.
        std::string text = bad;
        EXPECT_TRUE(handle_message(state, api, out, text.data(), &player)) << bad;
        EXPECT_EQ(player.told_left, -1.0) << bad;
    }
    // A null player means no search is there to store the times; both lines must still be accepted
    // without a reply.
    std::string text = "time 1 2\nTIME 1 2\n";
    EXPECT_TRUE(handle_message(state, api, out, text.data(), nullptr));
    EXPECT_EQ(out.replies, "");
}

} // namespace
