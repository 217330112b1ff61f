// Every program's rules held against each other: the library's GetScore (the
// C++ interface and the built library's C entry point), the referee's and the
// player's scoring and five-rock rule, and curling/rules.h itself, on a table
// of edge cases from the documents (each line, the house's edge, the guard
// zone's edges, the back line) and on random positions crowded on the lines.
// Whatever one program counts, every other must count alike.
#include "curling/physics.h"
#include "curling/rules.h"
#include "referee/game/game_rules.h"
#include "rules_copies.h"
#include "simulator_dlopen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <random>
#include <string>
#include <utility>

namespace {

using physics::EndLie;
using physics::StoneSpot;

// Stones are placed in single precision, so the tee is rounded to float once here and cases such
// as an exact tie are measured from that same rounded point.
const float TX = static_cast<float>(physics::TEE_X);
const float TY = static_cast<float>(physics::TEE_Y);
const float NaN = std::numeric_limits<float>::quiet_NaN();

// The shot index is stored as given, even -3 or 99, so a case can test how each program bounds it.
// Slot numbers are not checked and must lie in 0 to 15; slots not listed keep what EndLie starts
// with.
EndLie lie_of(int32_t shot_index, std::initializer_list<std::pair<int, StoneSpot>> stones) {
    EndLie lie;
    lie.shot_index = shot_index;
    for (auto [i, s] : stones)
        lie.stones[i] = s;
    return lie;
}

// Copies the index and the sixteen positions unchanged, without clamping the one or marking the
// other, so that every program judges the same input. Whatever else GameState holds is zero.
GameState library_state(const EndLie& lie) {
    GameState s{};
    s.shot_index = lie.shot_index;
    for (int i = 0; i < 16; ++i)
        s.stones[i] = StonePos{lie.stones[i].x, lie.stones[i].y};
    return s;
}

// The static local loads the library on the first call and keeps it for the rest of the run, so
// thousands of random positions share one load.
const test_library::Library& built_library() {
    static const test_library::Library lib = test_library::load_library(CURLING_SIMULATOR_PATH);
    return lib;
}

// The score every program gives `lie`, checked equal across them.
int32_t agreed_score(const EndLie& lie, const std::string& name) {
    // The rules' score is the reference. It is signed: positive when the even slots score,
    // negative when the odd ones do, so two points for the odd side read -2.
    const int32_t score = physics::end_score(lie);
    const GameState s = library_state(lie);
    EXPECT_EQ(physics::get_score(&s), score) << name << ": the library's get_score";
    EXPECT_EQ(built_library().get_score(&s), score) << name << ": the built GetScore";
    // The player counts from the side it is given, so the same end must come out with opposite
    // signs for sides 0 and 1.
    EXPECT_EQ(player_side::end_points(lie, 0), score) << name << ": the player, even side";
    EXPECT_EQ(player_side::end_points(lie, 1), -score) << name << ": the player, odd side";
    for (referee::Side hammer : {referee::Side::A, referee::Side::B}) {
        const referee::EndScore e = referee::score_end(s, hammer);
        // The side without the hammer delivers shot 0 and so owns the even slots. With a = 2 and b
        // = 0, hammer B gives +2 and hammer A gives -2.
        const int32_t even_minus_odd = hammer == referee::Side::B ? e.a - e.b : e.b - e.a;
        EXPECT_EQ(even_minus_odd, score) << name << ": the referee, hammer " << letter(hammer);
        // The difference alone would let 3-1 pass for 2-0, so it is also checked that at most one
        // side scored.
        EXPECT_TRUE(e.a == 0 || e.b == 0) << name;
    }
    // Slots -1 and 16 lie just outside the array, and the rules and the player must still agree on
    // them. The referee's in_play takes a stone instead of a slot, so it is asked for real slots
    // only, and the test adds the condition that the stone was delivered.
    for (int32_t i = -1; i <= 16; ++i) {
        const bool in = physics::counts(lie, i);
        EXPECT_EQ(player_side::stone_in_play(lie, i), in) << name << ": the player, slot " << i;
        if (i >= 0 && i < 16) {
            EXPECT_EQ(i < lie.shot_index && referee::in_play(s.stones[i]), in)
                << name << ": the referee, slot " << i;
        }
    }
    return score;
}

// Whether every program restores the shot from `before` to `after`, checked
// equal across them, with the same stones left.
bool agreed_restoration(const EndLie& before, const EndLie& after, const std::string& name) {
    // Applying the rule rewrites the position it is handed, so each program gets its own copy and
    // `after` stays as the shot left it.
    EndLie by_rules = after;
    const bool restored = physics::apply_free_guard_zone(before, by_rules);
    EXPECT_EQ(physics::breaks_free_guard_zone(before, after), restored) << name;

    EndLie by_player = after;
    EXPECT_EQ(player_side::apply_free_guard_zone(before, by_player), restored) << name;
    // Comparing bytes demands the very same floats: a restored stone that is off by one rounding
    // step fails, while a NaN left alone in both copies still matches.
    EXPECT_EQ(std::memcmp(by_player.stones, by_rules.stones, sizeof by_rules.stones), 0) << name;

    const GameState b = library_state(before);
    GameState by_referee = library_state(after);
    EXPECT_EQ(referee::apply_free_guard_zone(b, by_referee), restored) << name;
    // This compares StonePos with StoneSpot byte for byte, so it relies on the two types having
    // the same layout.
    EXPECT_EQ(std::memcmp(by_referee.stones, by_rules.stones, sizeof by_rules.stones), 0) << name;
    // Only the stones go back. The shot stays spent, so the index must remain the one after it.
    EXPECT_EQ(by_referee.shot_index, after.shot_index) << name;

    for (int32_t i = -1; i <= 16; ++i)
        EXPECT_EQ(player_side::guard_is_protected(before, i),
                  physics::is_protected_guard(before, i))
            << name << ": slot " << i;
    return restored;
}

TEST(RulesCopies, TheBuiltLibraryIsLoaded) {
    ASSERT_TRUE(built_library().complete()) << CURLING_SIMULATOR_PATH;
}

// Where a stone past the back line must hide none, slot 0 lies 1.9745 from the tee and slot 1
// about 1.9748. Both are within 1.975, but slot 0 is out of play, so the odd stone counts and the
// score is -1.
TEST(RulesCopies, ScoreEdges) {
    const StoneSpot out{0.0f, 0.0f}, tee{TX, TY};
    auto across = [](float r) { return StoneSpot{TX + r, TY}; };
    const StoneSpot past_back_line{TX, 2.9055f}; // in the house, wholly past the line
    // A case below expects 2.906f itself to be out of play, so the next float up is the smallest y
    // still in play.
    const StoneSpot on_back_line{TX, std::nextafter(2.906f, 3.0f)};
    const struct {
        const char* name;
        EndLie lie;
        int32_t score;
    } cases[] = {
        {"nothing delivered", lie_of(0, {{0, tee}}), 0},
        {"one even stone on the tee", lie_of(1, {{0, tee}}), 1},
        {"odd side nearest", lie_of(2, {{0, across(0.5f)}, {1, across(0.2f)}}), -1},
        {"even counts two before the odd",
         lie_of(3, {{0, tee}, {1, across(1.f)}, {2, across(.5f)}}), 2},
        {"the exact tie of the nearest", lie_of(2, {{0, across(0.3f)}, {1, across(-0.3f)}}), 0},
        {"house edge across, inside", lie_of(1, {{0, across(1.97499f)}}), 1},
        {"house edge across, outside", lie_of(1, {{0, across(1.97501f)}}), 0},
        {"house edge toward the hog line, inside", lie_of(1, {{0, {TX, 6.85499f}}}), 1},
        {"house edge toward the hog line, outside", lie_of(1, {{0, {TX, 6.85501f}}}), 0},
        {"in the house, wholly past the back line", lie_of(1, {{0, past_back_line}}), 0},
        {"on the back line's edge: still in play", lie_of(1, {{0, on_back_line}}), 1},
        {"y = 2.906 in single precision is past it", lie_of(1, {{0, {TX, 2.906f}}}), 0},
        {"a stone past the back line hides no farther stone",
         lie_of(2, {{0, past_back_line}, {1, {TX + 0.06f, 2.9061f}}}), -1},
        {"the marker and a stone that is not a number", lie_of(2, {{0, out}, {1, {NaN, TY}}}), 0},
        {"undelivered slots do not count", lie_of(1, {{0, across(.5f)}, {1, across(.1f)}}), 1},
        {"shot_index past 16 is all sixteen", lie_of(99, {{15, tee}}), -1},
        {"negative shot_index is none", lie_of(-3, {{0, tee}}), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(agreed_score(c.lie, c.name), c.score) << c.name;

    // The even slots lie 0 to 1.4 from the tee, all in the house, and no odd stone is there to
    // stop the count: 8, the most one side can score.
    EndLie eight = lie_of(16, {});
    for (int i = 0; i < 16; i += 2)
        eight.stones[i] = across(0.1f * static_cast<float>(i));
    EXPECT_EQ(agreed_score(eight, "eight stones of one side"), 8);
}

TEST(RulesCopies, FreeGuardZoneEdges) {
    // Shot 1 removes stone 0 (the other side's) unless the case says else.
    auto removed = [](StoneSpot guard, int32_t shot = 1, int slot = 0) {
        // Parity decides whose stone is hit: shot 1 against slot 0 is the other side's, shot 2
        // against slot 0 the deliverer's own. The guard's slot gets the marker and the delivered
        // stone sits on the tee.
        EndLie before = lie_of(shot, {{slot, guard}});
        EndLie after = before;
        after.shot_index = shot + 1;
        after.stones[slot] = {0.0f, 0.0f};
        after.stones[shot] = {TX, TY};
        return std::pair{before, after};
    };
    // Most pairs of cases straddle one limit by 0.0001 or so. At x = 0.35 the stone is clear of
    // the house even level with the tee, so the tee line alone decides. Shot 4 hits slot 1 and
    // shot 5 slot 0, so both hit the other side's stone and only the shot number differs.
    const struct {
        const char* name;
        std::pair<EndLie, EndLie> shot;
        bool restored;
    } cases[] = {
        {"a centre guard", removed({TX, 8.0f}), true},
        {"short of the tee line", removed({0.35f, 4.8799f}), false},
        {"just past the tee line, beside the house", removed({0.35f, 4.8801f}), true},
        {"short of the hog line", removed({TX, 11.2809f}), true},
        {"on the hog line", removed({TX, 11.2811f}), false},
        {"the house's edge, inside", removed({TX, 6.85499f}), false},
        {"the house's edge, outside", removed({TX, 6.85501f}), true},
        {"touching the near side line", removed({0.145f, 8.0f}), false},
        {"inside the near side line", removed({0.1451f, 8.0f}), true},
        {"inside the far side line", removed({4.6049f, 8.0f}), true},
        {"touching the far side line", removed({4.605f, 8.0f}), false},
        {"the marker", removed({0.0f, 0.0f}), false},
        {"the fifth stone (shot 4) still holds it", removed({TX, 8.0f}, 4, 1), true},
        {"from shot 5 on it is over", removed({TX, 8.0f}, 5, 0), false},
        {"the delivering side's own guard", removed({TX, 8.0f}, 2, 0), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(agreed_restoration(c.shot.first, c.shot.second, c.name), c.restored) << c.name;

    // A guard pushed wholly past the back line is out of play though not yet
    // marked; one knocked into the house is still in play.
    auto [before, after] = removed({TX, 8.0f});
    after.stones[0] = {TX, 2.9055f};
    EXPECT_TRUE(agreed_restoration(before, after, "a guard pushed past the back line"));
    after.stones[0] = {TX, 4.5f};
    EXPECT_FALSE(agreed_restoration(before, after, "a guard pushed into the house"));
}

TEST(RulesCopies, WhoDeliversTheHammerAndTheGameEnd) {
    using referee::Side;
    for (Side hammer : {Side::A, Side::B}) {
        for (int shot = 0; shot < 16; ++shot)
            EXPECT_EQ(index_of(referee::side_to_deliver(hammer, shot)),
                      physics::side_to_deliver(index_of(hammer), shot));
        // Results where both sides score are skipped, since no end can produce them.
        for (int a = 0; a <= 2; ++a)
            for (int b = 0; b <= 2; ++b)
                if (a == 0 || b == 0) {
                    EXPECT_EQ(index_of(referee::next_hammer(hammer, a, b)),
                              physics::next_hammer(index_of(hammer), a, b));
                }
    }
    // The scores 3-4 and 4-4 compare a decided and a level game after every number of ends,
    // running one past 10 and 2 together.
    for (int played = 0; played <= 13; ++played)
        for (int a = 3; a <= 4; ++a)
            EXPECT_EQ(referee::game_is_over(10, 2, played, a, 4),
                      physics::game_is_over(10, 2, played, a, 4));
}

// A coordinate on or next to one of `lines`: the line itself, a few floats
// to either side, or anywhere between `lo` and `hi`.
float near_line(std::mt19937_64& rng, std::initializer_list<double> lines, float lo, float hi) {
    // Both bounds are included, so there is one outcome more than there are lines, and the last
    // means anywhere in the range. With three lines, each is picked a quarter of the time.
    std::uniform_int_distribution<int> pick(0, static_cast<int>(lines.size()));
    const int k = pick(rng);
    if (k == static_cast<int>(lines.size()))
        return std::uniform_real_distribution<float>(lo, hi)(rng);
    float v = static_cast<float>(lines.begin()[k]);
    // Steps of -2 end two floats below the line, and 0 leaves the line as rounded. The values of
    // 1e9 only give the direction.
    for (int steps = std::uniform_int_distribution<int>(-3, 3)(rng); steps != 0;
         steps += steps < 0 ? 1 : -1)
        v = std::nextafter(v, steps < 0 ? -1e9f : 1e9f);
    return v;
}

// A stone crowded on the sheet's lines and the house's edge.
StoneSpot random_stone(std::mt19937_64& rng) {
    using namespace physics;
    switch (std::uniform_int_distribution<int>(0, 5)(rng)) {
    case 0:
        return {0.0f, 0.0f};
    case 1: { // on the house's circle, give or take a float
        const double a = std::uniform_real_distribution<double>(0.0, 6.283185307179586)(rng);
        // The spread moves the radius by about 2e-7, less than the gap between floats from 2 to 4,
        // so rounding to float often decides which side of the edge the stone falls on.
        const double r =
            HOUSE_RADIUS * (1.0 + std::uniform_real_distribution<double>(-1e-7, 1e-7)(rng));
        return {static_cast<float>(TEE_X + r * std::cos(a)),
                static_cast<float>(TEE_Y + r * std::sin(a))};
    }
    // The two limits, about 2.906 and 2.905, are a millimetre apart. Between them a stone can
    // touch the house and still be out of play.
    case 2: // across the back line, in the house
        return {near_line(rng, {TEE_X}, 2.2f, 2.55f),
                near_line(rng, {BACK_LINE_Y - STONE_RADIUS, TEE_Y - HOUSE_RADIUS}, 2.9f, 2.91f)};
    case 3: // the guard zone's lines
        return {near_line(rng, {STONE_RADIUS, SHEET_WIDTH - STONE_RADIUS, TEE_X - HOUSE_RADIUS},
                          0.1f, 4.7f),
                near_line(rng, {TEE_Y, HOG_LINE_Y, TEE_Y + HOUSE_RADIUS}, 4.8f, 11.4f)};
    case 4: // the far back line
        return {near_line(rng, {TEE_X}, 0.2f, 4.5f),
                near_line(rng, {FAR_BACK_LINE_Y + STONE_RADIUS}, 41.5f, 41.7f)};
    default: // anywhere in the house
        return {std::uniform_real_distribution<float>(0.35f, 4.4f)(rng),
                std::uniform_real_distribution<float>(2.85f, 6.9f)(rng)};
    }
}

TEST(RulesCopies, RandomPositionsOnTheLines) {
    // The fixed seed repeats the same positions on every run of a build, so the number in a
    // failure's name finds its position again.
    std::mt19937_64 rng(20270103);
    int scored = 0, restored = 0;
    for (int n = 0; n < 20000; ++n) {
        EndLie before;
        // One step beyond 0 to 16 at either end, to cover indexes no real end has.
        before.shot_index = std::uniform_int_distribution<int32_t>(-1, 17)(rng);
        for (StoneSpot& s : before.stones)
            s = random_stone(rng);
        const std::string name = "random position " + std::to_string(n);
        scored += agreed_score(before, name) != 0;

        // The shot moves or removes a few stones.
        EndLie after = before;
        after.shot_index = before.shot_index + 1;
        // Only slots delivered before this shot are changed: index 5 gives slots 0 to 4, and 17
        // gives 0 to 15. Clamping to at least 1 keeps the range valid when nothing has been
        // delivered, leaving slot 0.
        const int most = std::clamp(before.shot_index, 1, 16) - 1;
        for (int k = std::uniform_int_distribution<int>(0, 3)(rng); k > 0; --k) {
            const int slot = std::uniform_int_distribution<int>(0, most)(rng);
            after.stones[slot] = rng() % 2 ? StoneSpot{0.0f, 0.0f} : random_stone(rng);
        }
        // The guard rule is compared only for the sixteen shots an end has; the score above is
        // compared for every index.
        if (before.shot_index >= 0 && before.shot_index <= 15)
            restored += agreed_restoration(before, after, name);
        // Stops at the first bad position instead of reporting thousands. The totals below may
        // then fall short too, so read the earlier failure first.
        if (HasFailure()) break;
    }
    // The positions reach both sides of each rule.
    EXPECT_GT(scored, 1000);
    // Without these floors, a change to the generator could leave every score 0 or no shot
    // restored, and the programs would agree without being tested.
    EXPECT_GT(restored, 100);
}

} // namespace
