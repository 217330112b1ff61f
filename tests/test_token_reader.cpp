/*
 * Checks the text helpers that cut a buffer into lines, pick a token by index and turn tokens into
 * numbers. Each is called directly on small literals. The cases fix what callers get for empty,
 * missing, oversized and malformed input.
 */
#include "link/token_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

struct TokenCase {
    const char* text;
    int32_t index;
    bool exists;
    const char* token; // when it exists
};

TEST(GetToken, FindsBlankSeparatedTokens) {
    // A run of blanks separates once, and a negative index reads the first token. Trailing blanks,
    // however many, open just one empty token.
    const TokenCase cases[] = {
        {"GO", 0, true, "GO"},
        {"", 0, true, ""},
        {"   ", 0, true, ""},
        {"   GO", 0, true, "GO"},
        {"GO", -3, true, "GO"},
        {"GO", 1, false, nullptr},
        {"SCORE  \t-3  x", 1, true, "\t-3"},
        {"SCORE  \t-3  x", 2, true, "x"},
        {"SCORE  \t-3  x", 3, false, nullptr},
        {"GO\tX", 0, true, "GO\tX"}, // a tab is part of a token
        {"SCORE 1 ", 2, true, ""},   // the token after a trailing blank is empty
        {"SCORE 1 ", 3, false, nullptr},
        {"SCORE 1   ", 2, true, ""},
    };
    for (const TokenCase& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\" token " + std::to_string(c.index));
        // The preset text shows that a failed lookup writes nothing.
        char dst[1024] = "untouched";
        EXPECT_EQ(get_token(dst, sizeof dst, c.text, c.index), c.exists);
        EXPECT_STREQ(dst, c.exists ? c.token : "untouched");
    }
}

TEST(GetToken, CutsATokenThatDoesNotFit) {
    // Room for three characters and the terminator; true therefore does not mean the token is
    // whole.
    char dst[4];
    EXPECT_TRUE(get_token(dst, sizeof dst, "POSITION 1", 0));
    EXPECT_STREQ(dst, "POS");
    EXPECT_TRUE(get_token(dst, sizeof dst, "A 123456", 1));
    EXPECT_STREQ(dst, "123");
}

TEST(CutLineEnd, EndsAtTheFirstLineEndAndPointsPastIt) {
    char crlf[] = "GO\r\nISREADY";
    // The cut falls on the carriage return, so the line feed left behind yields an empty line on
    // the next call.
    char* rest = cut_line_end(crlf);
    EXPECT_STREQ(crlf, "GO");
    EXPECT_STREQ(rest, "\nISREADY");
    EXPECT_EQ(cut_line_end(rest), rest + 1);
    EXPECT_STREQ(rest, "");

    char lf_first[] = "A\nB\rC";
    EXPECT_STREQ(cut_line_end(lf_first), "B\rC");
    EXPECT_STREQ(lf_first, "A");

    char none[] = "ISREADY";
    EXPECT_EQ(cut_line_end(none), nullptr);
    EXPECT_STREQ(none, "ISREADY");
}

TEST(ReadNumbers, ReadLeadingNumbersAndZeroOtherwise) {
    EXPECT_EQ(read_float("1.1"), static_cast<float>(1.1));
    EXPECT_EQ(read_float("\t-2.5xyz"), -2.5f);
    EXPECT_EQ(read_float("abc"), 0.0f);
    EXPECT_EQ(read_float(""), 0.0f);
    EXPECT_TRUE(std::isinf(read_float("1e300")));

    EXPECT_EQ(read_int("1.9"), 1);
    EXPECT_EQ(read_int("01"), 1);
    EXPECT_EQ(read_int("\t-7"), -7);
    EXPECT_EQ(read_int("+3x"), 3);
    EXPECT_EQ(read_int("x3"), 0);
    EXPECT_EQ(read_int(""), 0);
    EXPECT_EQ(read_int("99999999999999999999"), std::numeric_limits<int32_t>::max());
    // This is -2^32 - 1: wrapping to 32 bits would give -1, so the expected minimum proves
    // clamping.
    EXPECT_EQ(read_int("-4294967297"), std::numeric_limits<int32_t>::min());
}

} // namespace
