// curling-match --tournament and what is done with its record: every
// pairing drawn again as it was laid out, pictures that cannot be written
// failing the run, copies of one player rated alike, edited records and a
// match's record refused by --report, names that cannot upset the
// terminal, and the progress lines.
#include "referee_test_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

using namespace referee_test;
using nlohmann::json;

namespace {

struct Folder {
    fs::path dir = temp_path("tournament");
    Folder() {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~Folder() { fs::remove_all(dir); }
    std::string operator/(const std::string& name) const { return (dir / name).string(); }
};

// Every file under `dir` by its path within it, with its bytes.
std::map<std::string, std::string> files_under(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (entry.is_regular_file())
            out[fs::relative(entry.path(), dir).string()] = read_file(entry.path());
    }
    return out;
}

// A round robin of scripted players named `names`, one end a game, with
// `more` options before the players.
MatchRun round_robin(const std::vector<std::string>& names, std::vector<std::string> more) {
    std::vector<std::string> args = {"--tournament", "round-robin", "--ends", "1", "--seed", "2"};
    args.insert(args.end(), more.begin(), more.end());
    for (const std::string& name : names)
        args.insert(args.end(), {"name=" + name, scripted("good")});
    return run_match(args);
}

// The record at `from` written to `to` with `edit` applied to every line.
void edit_record(const std::string& from, const std::string& to,
                 const std::function<void(json&)>& edit) {
    std::ifstream in(from);
    std::ofstream out(to);
    for (std::string text; std::getline(in, text);) {
        json line = json::parse(text);
        edit(line);
        out << line.dump() << "\n";
    }
}

} // namespace

// A tournament's record drawn again gives every pairing's pictures as the
// tournament wrote them, under the same names; --pairing draws one pairing
// as a match, with --game one game of it.
TEST(RefereeTournament, DrawOfTheRecordDrawsEveryPairing) {
    Folder f;
    std::vector<std::string> live = {"--record", f / "t.jsonl",  "--html", f / "live/r.html",
                                     "--svg",    f / "live/svg", "--quiet"};
    fs::create_directory(f / "live");
    fs::create_directory(f / "again");
    MatchRun played = round_robin({"one", "two", "three", "four"}, live);
    ASSERT_EQ(played.status, 0) << played.err;
    MatchRun drawn = run_match(
        {"--draw", f / "t.jsonl", "--html", f / "again/r.html", "--svg", f / "again/svg"});
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    std::map<std::string, std::string> pictures = files_under(f / "live");
    EXPECT_EQ(pictures.size(), 24u); // 6 pairings of 2 games: a page and a diagram each
    EXPECT_EQ(files_under(f / "again"), pictures);
    EXPECT_NE(drawn.out.find("Pairing 6, game 2 (three vs four): Result: "), std::string::npos)
        << drawn.out;

    struct Case {
        std::vector<std::string> args;
        std::map<std::string, std::string> expected; // drawn file: live file
    } cases[] = {
        {{"--pairing", "5", "--html", f / "p5.html"},
         {{"p5.html", "live/r-pairing-5.html"}, {"p5-2.html", "live/r-pairing-5-2.html"}}},
        {{"--pairing", "5", "--game", "2", "--svg", f / "p5g2"},
         {{"p5g2/end-01.svg", "live/svg/pairing-5/game-2/end-01.svg"}}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--draw", f / "t.jsonl"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        MatchRun r = run_match(args);
        ASSERT_EQ(r.status, 0) << c.args[1] << r.err;
        for (const auto& [file, from] : c.expected)
            EXPECT_EQ(read_file(f / file), read_file(f / from)) << file;
    }

    struct Refused {
        std::vector<std::string> args;
        const char* error;
    } refused[] = {
        {{"--game", "1"}, "--pairing P names the pairing"},
        {{"--pairing", "7"}, "holds pairings 1 to 6"},
        {{"--pairing", "1", "--game", "3"}, "--game 3: pairing 1 of"},
    };
    for (const Refused& c : refused) {
        std::vector<std::string> args = {"--draw", f / "t.jsonl", "--svg", f / "refused"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        MatchRun r = run_match(args);
        EXPECT_EQ(r.status, 2) << c.error;
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(f / "refused")) << c.error;
    }
}

// A picture that cannot be written fails the tournament with its error,
// as it fails a match; the results still stand.
TEST(RefereeTournament, PicturesThatCannotBeWrittenFailTheRun) {
    Folder f;
    // In the way: a file where pairing 2's folder goes, a folder where
    // pairing 1's page goes.
    fs::create_directory(f / "svg");
    std::ofstream(f / "svg/pairing-2") << "in the way";
    fs::create_directory(f / "r-pairing-1.html");
    struct Case {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"--svg", f / "svg"}, "pairing-2/game-1"},
        {{"--html", f / "r.html"}, "r-pairing-1.html"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back("--quiet");
        MatchRun r = round_robin({"one", "two", "three"}, args);
        EXPECT_EQ(r.status, 1) << c.error << r.err;
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
        EXPECT_NE(r.out.find("Ratings"), std::string::npos) << r.out;
    }
}

// --report of a record edited into pairings no tournament could have
// played, or given a match's record with a tournament's, refuses it and
// names where.
TEST(RefereeTournament, ReportRefusesImpossiblePairings) {
    Folder f;
    ASSERT_EQ(round_robin({"one", "two", "three"}, {"--record", f / "t.jsonl", "--quiet"}).status,
              0);
    ASSERT_EQ(run_match({"--games", "2", "--ends", "1", "--quiet", "--record", f / "m.jsonl",
                         scripted("good"), scripted("good")})
                  .status,
              0);
    // Pairing 3 (two against three, lines 5 and 6) edited.
    auto in_pairing_3 = [](std::function<void(json&)> edit) {
        return [edit](json& line) {
            if (line["pairing"] == 2) edit(line);
        };
    };
    struct Case {
        const char* name;
        std::function<void(json&)> edit;
        const char* error;
    } cases[] = {
        {"against itself", in_pairing_3([](json& l) { l["names"]["A"] = "three"; }),
         "line 5: pairing 3 pairs three with itself"},
        {"a pair twice", in_pairing_3([](json& l) {
             l["names"] = {{"A", "one"}, {"B", "two"}};
         }),
         "line 5: pairing 3 pairs one and two again, as pairing 1 does"},
        {"a new player", in_pairing_3([](json& l) { l["names"]["B"] = "four"; }),
         "line 5: pairing 3, two against four, fits no round robin or gauntlet"},
        {"one name, two commands", in_pairing_3([](json& l) {
             l["players"]["B"] = l["players"]["B"].get<std::string>() + " x";
         }),
         "line 5: pairing 3 has three play"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edit_record(f / "t.jsonl", f / "edited.jsonl", c.edit);
        MatchRun r = run_match({"--report", f / "edited.jsonl"});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    }
    MatchRun with_match = run_match({"--report", f / "t.jsonl", f / "m.jsonl"});
    EXPECT_EQ(with_match.status, 2);
    EXPECT_NE(with_match.err.find(f / "m.jsonl" + ": a match's record, not a tournament's"),
              std::string::npos)
        << with_match.err;
}

// Names with control characters reach the terminal as escapes, in the
// lines of the games, the pairings' tables and the crosstable alike.
TEST(RefereeTournament, NamesCannotUpsetTheTerminal) {
    MatchRun r = round_robin({"red\x1b[31m", "two\nlines"}, {});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("two\nlines"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("red\\x1b[31m vs two\\nlines: Game 1 of 2"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Pairing 1 of 1: A red\\x1b[31m, B two\\nlines"), std::string::npos)
        << r.out;
}

// Off a terminal, the progress lines of a tournament name the pairing and
// its players, and time the whole tournament: every line, the later
// pairings' included, says what the tournament has left.
TEST(RefereeTournament, ProgressLinesNameThePairingAndTimeTheWholeTournament) {
    MatchRun r = round_robin({"one", "two", "three"}, {"--games", "4", "--interval", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::regex progress(R"(Progress: Pairing (\d) of 3, \d/4 games, (\w+) [0-9.]+ - (\w+) )"
                        R"([0-9.]+(, Elo [^\n]*?)?(, tournament \d+:\d\d left)?\n)");
    // A line after each of games 1-3 of each pairing (the table follows the
    // 4th), but games that end together are counted in one line, so a loaded
    // machine prints fewer.
    int lines = 0, later = 0;
    for (std::sregex_iterator it(r.out.begin(), r.out.end(), progress), end; it != end; ++it) {
        ++lines;
        later += (*it)[1] != "1";
        EXPECT_NE((*it)[2], (*it)[3]) << it->str();
        EXPECT_TRUE((*it)[5].matched) << it->str();
    }
    EXPECT_LE(lines, 9) << r.out;
    EXPECT_GE(later, 1) << r.out;
}

#ifdef PLAYER_EXE
// Eight copies of one deterministic player rate alike within their
// intervals: every pairing plays games of its own, so no copy gains from
// its place on the command line.
TEST(RefereeTournament, CopiesOfOnePlayerRateAlike) {
    std::vector<std::string> args = {
        "--tournament", "round-robin",   "--games", "2", "--ends", "1", "--seed", "1",
        "--quiet",      "--concurrency", "4"};
    for (int i = 1; i <= 8; ++i)
        args.insert(args.end(), {"name=copy" + std::to_string(i), PLAYER_EXE});
    MatchRun r = run_match(args);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string ratings = r.out.substr(r.out.find("Ratings"));
    std::regex interval(R"(\[([-+][0-9.]+), ([-+][0-9.]+)\])");
    int rated = 0;
    for (std::sregex_iterator it(ratings.begin(), ratings.end(), interval), end; it != end; ++it) {
        ++rated;
        EXPECT_LE(std::stod((*it)[1]), 0.0) << it->str() << "\n" << ratings;
        EXPECT_GE(std::stod((*it)[2]), 0.0) << it->str() << "\n" << ratings;
    }
    EXPECT_EQ(rated, 8) << ratings;
}
#endif
