// Splitting player command lines as a shell would.
#include "referee/game/command_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace referee;

// Runs two tables through split_command_words. Lines that split must give exactly the listed words
// and an empty error; lines that do not must give an error and no words, so a caller never gets
// half a command.
TEST(RefereeCommandWords, SplitsAsAShellWould) {
    using Words = std::vector<std::string>;
    struct Case {
        const char* line;
        Words words;
    } cases[] = {
        {"./player", {"./player"}},
        {"  ./player   --fast\t-x ", {"./player", "--fast", "-x"}},
        {"'my player' a", {"my player", "a"}},
        {"\"my player\" \"\"", {"my player", ""}},
        {"a\\ b c", {"a b", "c"}},
        {"\"say \\\"hi\\\" \\n\"", {"say \"hi\" \\n"}}, // only some escapes inside ""
        {"'it''s'", {"its"}},
        {"'$HOME' *", {"$HOME", "*"}}, // nothing is expanded
        {"a\"b c\"d", {"ab cd"}},
    };
    for (const Case& c : cases) {
        CommandWords got = split_command_words(c.line);
        EXPECT_EQ(got.error, "") << c.line;
        EXPECT_EQ(got.words, c.words) << c.line;
    }
    // A blank line is an error because it holds no word, whereas a quoted "" in the table above
    // counts as an empty word.
    for (const char* bad : {"", "   ", "'open", "\"open", "trailing\\"}) {
        CommandWords got = split_command_words(bad);
        EXPECT_NE(got.error, "") << bad;
        EXPECT_TRUE(got.words.empty()) << bad;
    }
}
