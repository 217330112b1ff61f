// The rules of a game as the referee applies them: who delivers, the hammer,
// when a game is over, scoring, the free guard zone, and the commands sent.
#include "curling/physics.h"
#include "curling/sheet.h"
#include "referee/game/game_rules.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>

using namespace referee;

TEST(RefereeRules, StonesAlternateAndTheHammerThrowsLast) {
    for (Side hammer : {Side::A, Side::B}) {
        EXPECT_EQ(side_to_deliver(hammer, 0), other(hammer));
        EXPECT_EQ(side_to_deliver(hammer, 1), hammer);
        EXPECT_EQ(side_to_deliver(hammer, 14), other(hammer));
        EXPECT_EQ(side_to_deliver(hammer, 15), hammer);
    }
}

TEST(RefereeRules, HammerGoesToTheSideThatDidNotScore) {
    struct Case {
        Side hammer;
        int a, b;
        Side next;
    } cases[] = {
        {Side::B, 2, 0, Side::B}, // A stole: A throws first next end
        {Side::B, 0, 1, Side::A}, // B scored with the hammer: it passes
        {Side::A, 3, 0, Side::B}, {Side::A, 0, 2, Side::A},
        {Side::A, 0, 0, Side::A}, // blank end: the hammer stays
        {Side::B, 0, 0, Side::B},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(next_hammer(c.hammer, c.a, c.b), c.next) << c.a << "-" << c.b;
    }
}

TEST(RefereeRules, GameGoesToExtraEndsOnlyWhileTied) {
    struct Case {
        int played, a, b;
        bool over;
    } cases[] = {
        {9, 5, 0, false},                    // regular ends are all played, whatever the score
        {10, 5, 4, true},                    // decided after the last regular end
        {10, 4, 4, false},                   // tied: first extra end
        {11, 5, 4, true},                    // decided in an extra end
        {11, 4, 4, false}, {12, 4, 4, true}, // no extra ends left: a draw
    };
    for (const Case& c : cases) {
        EXPECT_EQ(game_is_over(10, 2, c.played, c.a, c.b), c.over) << c.played;
    }
    EXPECT_TRUE(game_is_over(10, 0, 10, 3, 3)); // no extra ends at all
}

namespace {

// A state of `shot` delivered stones, all out of play but the ones placed.
GameState state_with(int shot, std::initializer_list<std::pair<int, StonePos>> stones) {
    GameState s{};
    s.shot_index = shot;
    for (auto [i, p] : stones)
        s.stones[i] = p;
    return s;
}

constexpr float TX = static_cast<float>(physics::TEE_X);
constexpr float TY = static_cast<float>(physics::TEE_Y);

} // namespace

TEST(RefereeRules, EndScoreCountsForTheSideOwningTheStones) {
    // Stones 0 and 2 are thrown by the side without the hammer.
    GameState even_scores =
        state_with(16, {{0, {TX, TY}}, {2, {TX + 0.3f, TY}}, {1, {TX, TY + 1.0f}}});
    EXPECT_EQ(score_end(even_scores, Side::B).a, 2);
    EXPECT_EQ(score_end(even_scores, Side::B).b, 0);
    EXPECT_EQ(score_end(even_scores, Side::A).b, 2);
    EXPECT_EQ(score_end(even_scores, Side::A).a, 0);

    GameState odd_scores = state_with(16, {{1, {TX, TY + 0.1f}}, {0, {TX, TY + 1.5f}}});
    EXPECT_EQ(score_end(odd_scores, Side::B).b, 1);
    EXPECT_EQ(score_end(odd_scores, Side::A).a, 1);

    GameState blank = state_with(16, {{3, {TX, 9.0f}}});
    EXPECT_EQ(score_end(blank, Side::A).a + score_end(blank, Side::A).b, 0);
}

TEST(RefereeRules, FreeGuardZoneLiesBetweenTeeLineAndHogLineOutsideTheHouse) {
    struct Case {
        StonePos p;
        bool in_zone;
    } cases[] = {
        {{TX, 8.0f}, true},
        {{0.4f, 5.8f}, true},                                                  // beside the house
        {{TX, TY + static_cast<float>(physics::HOUSE_RADIUS) - 0.01f}, false}, // in the house
        {{TX, TY + static_cast<float>(physics::HOUSE_RADIUS) + 0.01f}, true},
        {{0.5f, 4.5f}, false}, // behind the tee line
        {{TX, 11.3f}, false},  // beyond the hog line
        {{0.0f, 0.0f}, false}, // out of play
        {{0.1f, 8.0f}, false}, // touching the side line
    };
    for (const Case& c : cases) {
        EXPECT_EQ(in_free_guard_zone(c.p), c.in_zone) << c.p.x << " " << c.p.y;
    }
}

TEST(RefereeRules, FreeGuardZoneRestoresPositionsWhenAGuardIsRemoved) {
    StonePos guard{TX, 8.0f};
    StonePos in_house{TX + 0.5f, TY};
    // Stone 1 (the side not delivering shot 2) guards; stone 0 is the thrower's own.
    GameState before = state_with(2, {{0, guard}, {1, guard}});
    before.stones[0] = {1.0f, 7.0f};
    GameState after = before;
    after.shot_index = 3;
    after.stones[1] = {0.0f, 0.0f};
    after.stones[2] = in_house;
    ASSERT_TRUE(apply_free_guard_zone(before, after));
    EXPECT_EQ(after.shot_index, 3);
    EXPECT_EQ(after.stones[0].y, 7.0f);
    EXPECT_EQ(after.stones[1].y, guard.y);
    EXPECT_EQ(after.stones[2].x, 0.0f); // the delivered stone is out of play
    EXPECT_EQ(after.stones[2].y, 0.0f);

    // Only the other side's guards are protected, moving one is allowed, and
    // from the fifth delivery on nothing is.
    auto removal_restores = [&](int shot, int removed, StonePos moved_to) {
        GameState b = state_with(shot, {});
        for (int i = 0; i < shot; ++i)
            b.stones[i] = {0.6f + 0.25f * i, 8.0f};
        GameState a = b;
        a.shot_index = shot + 1;
        a.stones[removed] = moved_to;
        a.stones[shot] = in_house;
        return apply_free_guard_zone(b, a);
    };
    EXPECT_TRUE(removal_restores(1, 0, {0.0f, 0.0f}));
    EXPECT_TRUE(removal_restores(4, 3, {0.0f, 0.0f}));
    EXPECT_FALSE(removal_restores(4, 2, {0.0f, 0.0f})); // the thrower's own guard
    EXPECT_FALSE(removal_restores(4, 3, {TX, 6.0f}));   // moved, still in play
    EXPECT_FALSE(removal_restores(5, 4, {0.0f, 0.0f})); // the fifth stone is delivered
}

TEST(RefereeRules, FreeGuardZoneUndoesARealTakeOutOfAGuard) {
    // Stone 1 guards the centre line; shot 2 hits it hard enough to send it
    // through the house and out at the back.
    GameState before = state_with(2, {{1, {TX, 8.0f}}});
    ShotVector hit{};
    ASSERT_EQ(physics::create_hit_shot({TX, 8.0f, 0, {}}, 12.0f, &hit), 1);
    GameState after = before;
    physics::Rng rng;
    physics::seed_rng(rng, 1);
    ASSERT_GE(physics::simulate(&after, hit, 0.0f, rng, nullptr, 0), 0);
    ASSERT_FALSE(in_play(after.stones[1])) << "the hit must remove the guard";
    ASSERT_TRUE(apply_free_guard_zone(before, after));
    EXPECT_EQ(after.stones[1].x, TX);
    EXPECT_EQ(after.stones[1].y, 8.0f);
    EXPECT_FALSE(in_play(after.stones[2]));
}

TEST(RefereeRules, PositionCommandReadsBackToTheSameFloats) {
    GameState s{};
    s.stones[0] = {2.37512345f, 4.88000011f};
    s.stones[7] = {0.1f, 33.2259979f};
    s.stones[15] = {1.0f / 3.0f, 7.0e-5f};
    std::string line = position_command(s);
    ASSERT_EQ(line.rfind("POSITION ", 0), 0u);
    ASSERT_EQ(line.back(), '\n');
    std::istringstream in(line.substr(9));
    std::string token;
    for (int i = 0; i < 32; ++i) {
        ASSERT_TRUE(in >> token) << i;
        float want = i % 2 == 0 ? s.stones[i / 2].x : s.stones[i / 2].y;
        // The player reads with atof and rounds to single precision.
        EXPECT_EQ(static_cast<float>(std::atof(token.c_str())), want) << token;
    }
    EXPECT_FALSE(in >> token);
    EXPECT_NE(line.find(" 0 0 "), std::string::npos); // empty slots as 0 0
}

TEST(RefereeRules, StateAndScoreCommands) {
    EXPECT_EQ(setstate_command(0, 0, 10, false), "SETSTATE 0 0 10 0\n");
    EXPECT_EQ(setstate_command(15, 10, 10, true), "SETSTATE 15 10 10 1\n"); // first extra end
    EXPECT_EQ(score_command(2, 0), "SCORE 2\n");
    EXPECT_EQ(score_command(0, 3), "SCORE -3\n");
    EXPECT_EQ(score_command(0, 0), "SCORE 0\n");
}
