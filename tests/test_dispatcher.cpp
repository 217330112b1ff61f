/*
 * Feeds received text to handle_message and checks the return value, the reply, the diagnostics
 * and the game state it leaves. The dispatcher tests go through dispatch, which copies the text
 * into a writable buffer and supplies a fixed shot and a recording output. The state passes by
 * reference, so one test can send several texts in a row and see what carries over.
 * format_bestshot is checked directly against snprintf.
 */
#include "link/dispatcher.h"

#include "recording_output.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Ignores the target, so GO has one known reply; 0.5 and -1.25 are exact in binary and print
// without rounding.
int fake_create_shot(ShotTarget, ShotVector* out) {
    *out = ShotVector{0.5f, -1.25f, 1, {}};
    return 1;
}

struct Dispatched {
    // False once a line lacks an argument it needs; unknown words and a score for an end out of
    // range still give true.
    bool result;
    std::string out; // standard output
    std::string err; // standard error
};

// Runs one received text through the dispatcher, keeping what it wrote.
Dispatched dispatch(GameState& state, std::string text) {
    SimulatorApi api{};
    api.CreateShot = fake_create_shot;
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    RecordingOutput out;
    bool result = handle_message(state, api, out, buffer.data());
    return {result, out.replies, out.diagnostics};
}

// A state with every field and stone set to something other than zero.
GameState busy_state() {
    // Stone i lies at (i + 1, 2) and end 3 holds score 4, which lets the tests tell kept values
    // from written ones.
    GameState state{};
    state.shot_index = 7;
    state.current_end = 3;
    set_regular_ends(state, 10);
    set_has_hammer(state, true);
    for (int i = 0; i < 10; ++i)
        state.end_scores[i] = i + 1;
    for (int i = 0; i < 16; ++i)
        state.stones[i] = StonePos{1.0f + static_cast<float>(i), 2.0f};
    return state;
}

// Compares the padding too, and tells 0.0 from -0.0.
bool same_bytes(const GameState& a, const GameState& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The separator goes before each number, so the result can follow a command word directly:
// numbers(3) is " 1.5 2.5 3.5". Halves this small are exact as float, so EXPECT_EQ on them holds.
std::string numbers(int count, const char* separator = " ") {
    std::string text;
    for (int i = 1; i <= count; ++i)
        text.append(separator).append(std::to_string(i)).append(".5");
    return text;
}

TEST(Dispatcher, WritesTheReceivedLineOnceWithTheRawText) {
    GameState state{};
    // Two commands in one text still give one diagnostic, with the text's own line ends kept and
    // one newline added.
    EXPECT_EQ(dispatch(state, "NEWGAME\r\nGO\n").err, "recieved: NEWGAME\r\nGO\n\n");
    EXPECT_EQ(dispatch(state, "").err, "recieved: \n");
}

TEST(Dispatcher, IgnoresEverythingButTheSixWholeCommandWords) {
    // A tab neither ends a command word nor is skipped before it, unlike the leading spaces
    // accepted before ISREADY.
    for (const char* text : {"", "   ", "\n", "ISREADYX", "ISREAD", "ISREADY\tx", "READYOK", "G O",
                             "GOGO", "POSITIONS 1 2", "SCORES 5", "\tGO"}) {
        SCOPED_TRACE(text);
        GameState state = busy_state();
        Dispatched d = dispatch(state, text);
        EXPECT_TRUE(d.result);
        EXPECT_EQ(d.out, "");
        EXPECT_TRUE(same_bytes(state, busy_state()));
    }
}

TEST(Dispatcher, IsReadyResetsAndRepliesInAnyCase) {
    for (const char* text : {"ISREADY", "isready\n", "IsReady\r\n", "   iSrEaDy   extra"}) {
        SCOPED_TRACE(text);
        GameState state = busy_state();
        Dispatched d = dispatch(state, text);
        EXPECT_TRUE(d.result);
        EXPECT_EQ(d.out, "READYOK");
        GameState zero{};
        EXPECT_TRUE(same_bytes(state, zero));
    }
}

TEST(Dispatcher, NewGameChangesNothing) {
    GameState state = busy_state();
    EXPECT_TRUE(dispatch(state, "newgame 1 2 3").result);
    EXPECT_TRUE(same_bytes(state, busy_state()));
}

TEST(Dispatcher, PositionStoresAllSixteenStones) {
    GameState state{};
    // Several blanks, a tab before a number, one non-number and extra values.
    std::string text = "POSITION  \t0.25" + numbers(30) + " junk" + numbers(3);
    // 0.25 and 30 numbers fill 31 coordinates; "junk" is the 32nd and reads as 0, so stone 15 gets
    // (30.5, 0). The three values after it are ignored.
    EXPECT_TRUE(dispatch(state, text).result);
    EXPECT_EQ(state.stones[0].x, 0.25f);
    EXPECT_EQ(state.stones[0].y, 1.5f);
    EXPECT_EQ(state.stones[15].x, 30.5f);
    EXPECT_EQ(state.stones[15].y, 0.0f);

    dispatch(state, "POSITION 1.1");
    EXPECT_EQ(state.stones[0].x, static_cast<float>(1.1)); // via the nearest double
}

TEST(Dispatcher, PositionStopsAtTheFirstMissingArgument) {
    GameState state = busy_state();
    // Values are stored as they are read, with no rollback: the 31 numbers reach stone 15's x, and
    // the missing 32nd leaves its y alone and makes the result false.
    EXPECT_FALSE(dispatch(state, "POSITION" + numbers(31)).result);
    EXPECT_EQ(state.stones[14].y, 30.5f);
    EXPECT_EQ(state.stones[15].x, 31.5f);
    EXPECT_EQ(state.stones[15].y, 2.0f); // kept

    // A blank after the 31st number makes an empty 32nd argument, read as 0.
    state = busy_state();
    EXPECT_TRUE(dispatch(state, "POSITION" + numbers(31) + " ").result);
    EXPECT_EQ(state.stones[15].y, 0.0f);

    state = busy_state();
    EXPECT_FALSE(dispatch(state, "POSITION 9 8 7").result);
    EXPECT_EQ(state.stones[1].x, 7.0f);
    EXPECT_EQ(state.stones[1].y, 2.0f);
    EXPECT_EQ(state.stones[2].x, 3.0f);
}

TEST(Dispatcher, SetStateReadsFourIntegers) {
    struct Case {
        const char* fourth;
        bool hammer;
    };
    // The fourth argument is read as an integer and only 1 gives the hammer: "1.9" truncates to 1,
    // "x" reads as 0.
    for (Case c : {Case{"1", true}, Case{"1.9", true}, Case{"01", true}, Case{"0", false},
                   Case{"2", false}, Case{"-1", false}, Case{"x", false}}) {
        SCOPED_TRACE(c.fourth);
        GameState state = busy_state();
        // Neither 0 nor 1, so the check below proves the byte is written in both cases.
        state.aux_flag = 7;
        EXPECT_TRUE(dispatch(state, std::string("SETSTATE 5 2 -10 ") + c.fourth).result);
        EXPECT_EQ(state.shot_index, 5);
        EXPECT_EQ(state.current_end, 2);
        EXPECT_EQ(regular_ends(state), -10);
        EXPECT_EQ(has_hammer(state), c.hammer);
        EXPECT_EQ(state.aux_flag, c.hammer ? 1 : 0); // the byte the library reads
    }

    GameState state = busy_state();
    EXPECT_FALSE(dispatch(state, "SETSTATE 4 1").result);
    EXPECT_EQ(state.shot_index, 4);
    EXPECT_EQ(state.current_end, 1);
    EXPECT_EQ(regular_ends(state), 10);
    EXPECT_TRUE(has_hammer(state));
    EXPECT_EQ(state.end_scores[3], 4); // scores stay
}

TEST(Dispatcher, ScoreWritesOnlyTheCurrentEnd) {
    GameState state = busy_state();
    EXPECT_TRUE(dispatch(state, "SCORE -2").result);
    GameState expected = busy_state();
    expected.end_scores[3] = -2;
    EXPECT_TRUE(same_bytes(state, expected));

    EXPECT_FALSE(dispatch(state, "SCORE").result);
    EXPECT_TRUE(same_bytes(state, expected));

    // Another end later leaves the stored scores in place.
    EXPECT_TRUE(dispatch(state, "SETSTATE 0 4 10 0\nSCORE 6").result);
    EXPECT_EQ(state.end_scores[3], -2);
    EXPECT_EQ(state.end_scores[4], 6);
}

TEST(Dispatcher, ScoreOutsideTheTenEndsStoresNothing) {
    // The nearest indexes outside 0 to 9 and a far one: the score is dropped, yet the command
    // counts as handled.
    for (int32_t end : {-1, 10, 1000000}) {
        SCOPED_TRACE(end);
        GameState state = busy_state();
        state.current_end = end;
        GameState before = state;
        EXPECT_TRUE(dispatch(state, "SCORE 5").result);
        EXPECT_TRUE(same_bytes(state, before));
    }
}

TEST(Dispatcher, CarriesOutEveryLineOfOneText) {
    GameState state{};
    // A lone CR ends a line too, so the second SCORE is bare. Its failure does not stop the lines
    // after it, and ISREADY then clears what SETSTATE and SCORE stored.
    Dispatched d = dispatch(state, "SETSTATE 5 2 10 1\r\nSCORE 4\nSCORE\rNEWGAME\nISREADY\nGO");
    EXPECT_FALSE(d.result); // the bare SCORE lacks its argument
    EXPECT_EQ(d.out, "READYOKBESTSHOT 0.500000 -1.250000 1");
    GameState zero{};
    EXPECT_TRUE(same_bytes(state, zero));

    dispatch(state, "SETSTATE 5 2 10 1\nSCORE 4\n");
    EXPECT_EQ(state.shot_index, 5);
    EXPECT_EQ(state.end_scores[2], 4);
}

TEST(Dispatcher, GoRepliesWithTheDecidedShot) {
    GameState state{};
    Dispatched d = dispatch(state, "go\n");
    EXPECT_TRUE(d.result);
    EXPECT_EQ(d.out, "BESTSHOT 0.500000 -1.250000 1");
}

TEST(FormatBestshot, MatchesPrintfFixedNotation) {
    const float values[] = {0.0f,     -0.0f,     0.5f,     -1.25f,   1e-7f,
                            -4e-7f,   0.000005f, 123.456f, -3.1e10f, FLT_MAX,
                            -FLT_MAX, INFINITY,  FLT_MIN,  2.5e-6f,  7.0000005f};
    for (float value : values) {
        for (uint8_t spin : {0, 1, 255}) {
            char expected[256];
            std::snprintf(expected, sizeof expected, "BESTSHOT %f %f %d",
                          static_cast<double>(value), static_cast<double>(-value), spin);
            char reply[1024];
            format_bestshot(reply, sizeof reply, ShotVector{value, -value, spin, {}});
            EXPECT_STREQ(reply, expected);
            // The longest reply has 9 characters up to the first number, two numbers of 47 (sign,
            // 39 digits, point, 6 decimals), two spaces and a three-digit spin: 9 + 94 + 2 + 3 =
            // 108.
            EXPECT_LE(std::strlen(reply), 108u);
        }
    }
}

} // namespace
