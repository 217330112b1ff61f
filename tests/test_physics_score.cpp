// Scoring an end as the stones lie, and reading the seed text.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "curling/physics.h"
#include "curling/seed_from_text.h"

using namespace physics;

namespace {

// Builds positions by hand and compares get_score with a table of expected scores, then does the
// same for parse_seed and its texts. A stone's place in the list is its slot, and the slot's
// parity is its side: a positive score belongs to the even slots, a negative one to the odd. Slots
// left unfilled stay at (0, 0), the same place the table uses for a stone out of play.
GameState lying(int shot_index, const std::vector<StonePos>& stones) {
    GameState s{};
    for (size_t i = 0; i < stones.size(); ++i)
        s.stones[i] = stones[i];
    s.shot_index = shot_index;
    return s;
}

} // namespace

TEST(PhysicsScore, EndPositions) {
    const StonePos tee{2.375f, 4.88f}, out{0.0f, 0.0f};
    // Moves a stone across the sheet only, so the size of r is its distance from the tee and the
    // sign picks the side of it.
    auto at = [](float r) { return StonePos{2.375f + r, 4.88f}; };
    struct Case {
        const char* name;
        int shot_index;
        std::vector<StonePos> stones;
        // For example, evens at 0.1, 0.3 and 1.5 against an odd stone at 1.0 give 2, as the third
        // even stone lies behind the odd one.
        int score;
    } cases[] = {
        {"nothing delivered", 0, {}, 0},
        {"all out of play", 4, {out, out, out, out}, 0},
        {"one even stone on the tee", 1, {tee}, 1},
        {"odd side nearest", 2, {at(0.5f), at(0.2f)}, -1},
        {"even side counts two before the odd stone",
         5,
         {at(0.1f), at(1.0f), at(0.3f), out, at(1.5f)},
         2},
        {"odd side three", 6, {at(1.2f), at(0.1f), out, at(0.2f), out, at(0.9f)}, -3},
        {"edge of the house counts only inside", 2, {at(1.974f), at(1.976f)}, 1},
        {"just outside is no score", 1, {at(1.976f)}, 0},
        {"tie between the sides' nearest", 4, {at(0.3f), at(-0.3f), at(0.8f), at(1.0f)}, 0},
        {"undelivered slots do not count", 1, {at(0.5f), at(0.1f)}, 1},
        {"a stone that is not a number", 2, {StonePos{NAN, 4.88f}, at(1.0f)}, -1},
        {"eight stones of one side",
         16,
         {at(0.1f), out, at(0.2f), out, at(0.3f), out, at(0.4f), out, at(0.5f), out, at(0.6f), out,
          at(0.7f), out, at(0.8f), out},
         8},
        {"shot_index past 16 is all sixteen", 99, {out, at(0.1f)}, -1},
        {"negative shot_index is none", -3, {at(0.1f)}, 0},
    };
    for (const Case& c : cases) {
        const GameState s = lying(c.shot_index, c.stones);
        EXPECT_EQ(get_score(&s), c.score) << c.name;
    }
    EXPECT_EQ(get_score(nullptr), 0);
}

TEST(PhysicsScore, SeedTexts) {
    struct Case {
        const char* text;
        bool ok;
        // Compared only when ok is true. "-1" wraps to the largest 64-bit value, the same as
        // 18446744073709551615; one more than that is refused.
        uint64_t value;
    } cases[] = {
        {"0", true, 0},
        {"12345", true, 12345},
        {"+7", true, 7},
        {"-1", true, ~uint64_t{0}},
        {"18446744073709551615", true, ~uint64_t{0}},
        {"18446744073709551616", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"12x", false, 0},
        {" 12", false, 0},
        {"0x10", false, 0},
        {nullptr, false, 0},
    };
    for (const Case& c : cases) {
        // A start value that no row expects, so a refused text that still wrote to seed would be
        // noticed.
        uint64_t seed = 424242;
        EXPECT_EQ(parse_seed(c.text, seed), c.ok) << (c.text ? c.text : "null");
        EXPECT_EQ(seed, c.ok ? c.value : 424242) << (c.text ? c.text : "null");
    }
}
