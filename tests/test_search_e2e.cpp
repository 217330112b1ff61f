// The built players with the real simulator library: the command line, the
// search's one line per GO, and the same reply from the same seed.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// The exit code when the shell ended normally, or -1 when a signal ended it.
struct Outcome {
    int status;
    std::string out, err;
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs `command` (a shell command line) with `input` on its standard input.
Outcome run(const std::string& command, const std::string& input) {
    // mkdtemp writes the directory's real name over the X's, so this must be a writable array and
    // not a string literal. Each run gets a directory of its own.
    char name[] = "/tmp/search-e2e-XXXXXX";
    const fs::path dir = mkdtemp(name);
    // The unnamed stream is closed at the end of the statement, so the whole input is on disk
    // before the shell opens it.
    std::ofstream(dir / "in", std::ios::binary) << input;
    const std::string line = command + " <" + (dir / "in").string() + " >" +
                             (dir / "out").string() + " 2>" + (dir / "err").string();
    const int raw = std::system(line.c_str());
    // The files must be read before the directory is removed. Members of a braced list are filled
    // from left to right.
    Outcome r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(dir / "out"), slurp(dir / "err")};
    fs::remove_all(dir);
    return r;
}

const std::string GAME =
    "NEWGAME\nISREADY\n"
    "POSITION 2.4 4.9 2.0 6.5 2.6 7.5 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
    "SETSTATE 3 2 10 1\nGO\n";

// Overlapping matches count too, because the search resumes one character after the last match.
int count(const std::string& text, const std::string& word) {
    int n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++n;
    return n;
}

// A seed from the environment and a budget of nodes, not seconds, keep the replies independent of
// the machine's speed. Standard error is searched only for pieces, since its text holds a time.
TEST(SearchE2E, FixedWorkRepeatsTheReplyWithOneLineOfWhatItDid) {
    const std::string command =
        std::string("CURLING_SIM_SEED=5 ") + PLAYER_SEARCH_EXE + " --nodes 20000 extra-argument";
    const Outcome a = run(command, GAME + GAME);
    const Outcome b = run(command, GAME + GAME);
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(a.out, b.out);
    // The two replies come without a separator: 7 characters of READYOK, 8 of BESTSHOT and the
    // space make 16.
    EXPECT_EQ(a.out.substr(0, 16), "READYOKBESTSHOT ");
    EXPECT_EQ(count(a.out, "BESTSHOT"), 2);
    // The leading newline counts the word only at the start of a line that follows other output.
    EXPECT_EQ(count(a.err, "\nsearch: "), 2) << a.err;
    for (const char* word : {"win ", " simulations, ", " s\n"})
        EXPECT_NE(a.err.find(word), std::string::npos) << word;
}

TEST(SearchE2E, RuleSetByNameIsTheRuleSetByDefault) {
    const std::string command = std::string("CURLING_SIM_SEED=5 ") + PLAYER_EXE;
    const Outcome plain = run(command, GAME);
    // With the rule set chosen, --think is accepted but must change neither output stream.
    const Outcome named = run(command + " --strategy rules --think 3", GAME);
    EXPECT_EQ(plain.out, named.out);
    EXPECT_EQ(plain.err, named.err);
    EXPECT_EQ(count(plain.err, "search: "), 0);
    const Outcome search = run(command + " --strategy search --nodes 2000", GAME);
    EXPECT_EQ(count(search.err, "search: "), 1);
}

TEST(SearchE2E, BadOptionsEndWithStatusTwoAndHelpWithZero) {
    for (const char* args : {" --think abc", " --strategy serch", " --nodes"}) {
        const Outcome r = run(std::string(PLAYER_SEARCH_EXE) + args, GAME);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_EQ(r.out, "") << args;
        // Skips the leading space and takes seven characters, so " --strategy serch" looks for
        // "--strat". The message must name the option at fault.
        EXPECT_NE(r.err.find(std::string(args).substr(1, 7)), std::string::npos) << r.err;
    }
    const Outcome help = run(std::string(PLAYER_EXE) + " --help", "");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--think SECONDS"), std::string::npos);
}

} // namespace
