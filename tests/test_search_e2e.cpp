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
#include <vector>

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

// The seconds the search line of each GO says it took.
std::vector<double> search_seconds(const std::string& err) {
    std::vector<double> out;
    for (size_t at = err.find("search: "); at != std::string::npos;
         at = err.find("search: ", at + 1)) {
        const size_t end = err.find(" s\n", at);
        const size_t start = err.rfind(", ", end) + 2;
        out.push_back(std::stod(err.substr(start, end - start)));
    }
    return out;
}

TEST(SearchE2E, BothSearchesRepeatWithOneThreadAndFixedWork) {
    for (const char* search :
         {" --search flat", " --search tree --threads 1", " --search tree --threads 3"}) {
        const std::string command =
            std::string("CURLING_SIM_SEED=9 ") + PLAYER_SEARCH_EXE + search + " --nodes 15000";
        const Outcome a = run(command, GAME);
        const Outcome b = run(command, GAME);
        EXPECT_EQ(a.status, 0) << search;
        EXPECT_EQ(a.out, b.out) << search;
    }
    // The tree's line gives its size, depth and speed.
    const Outcome t =
        run(std::string(PLAYER_SEARCH_EXE) + " --search tree --nodes 15000 --threads 2", GAME);
    for (const char* word : {" nodes depth ", " simulations/s, ", "2 threads"})
        EXPECT_NE(t.err.find(word), std::string::npos) << word << "\n" << t.err;
}

TEST(SearchE2E, TheTimeLineAndTheGameTimeForceShortShots) {
    // Think 5 s a shot, but the server says 0.4 s are left of the game.
    std::string told = GAME;
    told.insert(told.rfind("GO\n"), "TIME 0.4 60\n");
    Outcome r = run(std::string(PLAYER_SEARCH_EXE) + " --search tree --think 5", told);
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(search_seconds(r.err).size(), 1u) << r.err;
    EXPECT_LT(search_seconds(r.err)[0], 0.3);
    // No TIME line: a fixed amount of work far beyond a 3 s game is cut to
    // fit it, shot after shot.
    std::string game = "NEWGAME\nISREADY\n";
    for (int shot = 1; shot < 16; shot += 2)
        game +=
            "POSITION 2.4 4.9 2.0 6.5 2.6 7.5 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
            "0\nSETSTATE " +
            std::to_string(shot) + " 9 10 1\nGO\n";
    r = run(std::string(PLAYER_SEARCH_EXE) + " --game-time 3 --nodes 1099511627776", game);
    EXPECT_EQ(r.status, 0);
    const std::vector<double> seconds = search_seconds(r.err);
    ASSERT_EQ(seconds.size(), 8u) << r.err;
    double total = 0.0;
    for (double s : seconds)
        total += s;
    EXPECT_LT(total, 3.0 * 0.95);
}

TEST(SearchE2E, AFixedAmountOfWorkNeverLosesOnTime) {
    // The referee's TIME line on a 4 s game of one end.
    const Outcome r = run(std::string(REFEREE_EXE) + " --ends 1 --time-budget 4 --seed 3 \"" +
                              PLAYER_SEARCH_EXE + " --nodes 1099511627776\" " + PLAYER_EXE,
                          "");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("fault"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("time"), std::string::npos) << r.out;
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

// The wire as a server of the plain protocol sees it: without SENDINFO in
// the game (a NEWGAME ends what was asked before it) the search's bytes are
// those of no extension; asked, only its INFO line comes before each
// BESTSHOT, and the shots are the same.
TEST(SearchE2E, InfoLinesComeOnlyWhenAskedAndChangeNoShot) {
    const std::string command = std::string("CURLING_SIM_SEED=5 ") + PLAYER_SEARCH_EXE;
    const std::string turn = GAME.substr(GAME.find("POSITION"));
    // The TIME line's shot limit leaves the fixed work room on a loaded machine.
    const std::string two_turns = turn + "TIME 500 30\n" + turn;
    const struct {
        std::string input;
        int info_lines;
    } cases[] = {
        {"NEWGAME\nISREADY\n" + two_turns, 0},
        {"SENDINFO\nNEWGAME\nISREADY\n" + two_turns, 0},
        {"NEWGAME\nSENDINFOS\nINFO\nISREADY\n" + two_turns, 0},
        {"NEWGAME\nSENDINFO\nISREADY\n" + two_turns, 2},
        {"NEWGAME\nsendinfo extra words\nISREADY\n" + two_turns, 2},
        {"NEWGAME\nISREADY\nSENDINFO\n" + two_turns, 2},
    };
    for (const char* search : {" --nodes 6000", " --search tree --threads 1 --nodes 6000"}) {
        const std::string plain = run(command + search, cases[0].input).out;
        ASSERT_EQ(plain.substr(0, 15), "READYOKBESTSHOT") << plain;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.input.substr(0, 40));
            std::string out = run(command + search, c.input).out;
            EXPECT_EQ(count(out, "INFO "), c.info_lines) << out;
            // Each INFO line whole, right before a BESTSHOT, and nothing else added.
            for (size_t at; (at = out.find("INFO ")) != std::string::npos;) {
                const size_t end = out.find('\n', at);
                ASSERT_NE(end, std::string::npos) << out;
                const std::string line = out.substr(at, end - at);
                for (const char* part :
                     {"INFO kind ", " target ", " weight ", " spin ", " win ", " nodes ", " time "})
                    EXPECT_NE(line.find(part), std::string::npos) << part << " in " << line;
                EXPECT_EQ(out.compare(end + 1, 9, "BESTSHOT "), 0) << out;
                out.erase(at, end + 1 - at);
            }
            EXPECT_EQ(out, plain);
        }
    }
}

// Through the referee: the search's calls are in the record, one per shot of
// its side; the rule set says nothing.
TEST(SearchE2E, TheRefereeKeepsTheSearchsCallsInTheRecord) {
    char name[] = "/tmp/search-e2e-record-XXXXXX";
    const fs::path dir = mkdtemp(name);
    const fs::path record = dir / "game.jsonl";
    const Outcome r =
        run(std::string(REFEREE_EXE) + " --ends 1 --seed 3 --record " + record.string() + " \"" +
                PLAYER_SEARCH_EXE + " --nodes 3000\" " + PLAYER_EXE,
            "");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const std::string line = slurp(record);
    fs::remove_all(dir);
    EXPECT_EQ(count(line, "\"info\":{\"kind\":"), 8) << line;
    EXPECT_EQ(count(line, "\"win\":"), 8) << line;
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
