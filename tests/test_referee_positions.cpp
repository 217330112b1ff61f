// curling-match --positions: every position of a file played as a pair of
// games with the sides swapped, the record saying where each game started,
// the games replayed, reported and resumed from that record; a file with a
// bad line refused before any game, the line named.
#include "referee_test_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>

using namespace referee_test;
using nlohmann::json;

namespace {

struct Folder {
    fs::path dir = temp_path("positions");
    Folder() {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~Folder() { fs::remove_all(dir); }
    std::string operator/(const std::string& name) const { return (dir / name).string(); }
};

std::vector<json> lines_of(const std::string& path) {
    std::vector<json> out;
    std::ifstream in(path);
    for (std::string text; std::getline(in, text);)
        out.push_back(json::parse(text));
    return out;
}

// A line as it is with the clock's readings blanked: the rest of a game is
// fixed by its seed.
json untimed(json line) {
    line.erase("time_used");
    for (json& end : line["ends"]) {
        for (json& shot : end["shots"])
            shot.erase("seconds");
    }
    return line;
}

json stones(std::initializer_list<std::pair<double, double>> delivered) {
    json out = json::array();
    for (auto [x, y] : delivered)
        out.push_back({x, y});
    while (out.size() < 16)
        out.push_back({0, 0});
    return out;
}

} // namespace

TEST(RefereePositions, ASuiteIsPlayedInPairsAndReplayedFromItsRecord) {
    Folder f;
    const std::string good = scripted("good");
    // The last of two ends one down with the hammer, and the middle of the
    // first end with a guard and a stone in the house.
    const json positions[] = {
        {{"name", "last end"},
         {"end", 1},
         {"score", {{"A", 3}, {"B", 2}}},
         {"hammer", "B"},
         {"shot", 0},
         {"stones", stones({})}},
        {{"name", "guard"},
         {"end", 0},
         {"score", {{"A", 0}, {"B", 0}}},
         {"hammer", "A"},
         {"shot", 3},
         {"stones", stones({{2.4, 8.1}, {2.3, 4.9}, {0, 0}})}},
    };
    {
        std::ofstream out(f / "suite.jsonl");
        for (const json& p : positions)
            out << p.dump() << "\n\n";
    }
    auto args = [&](const std::string& record, std::vector<std::string> more) {
        std::vector<std::string> a = {"--seed",  "8",           "--ends",
                                      "2",       "--positions", f / "suite.jsonl",
                                      "--quiet", "--record",    record};
        a.insert(a.end(), more.begin(), more.end());
        a.push_back(good);
        a.push_back(good);
        return a;
    };
    MatchRun played = run_match(args(f / "m.jsonl", {}));
    ASSERT_EQ(played.status, 0) << played.err;
    EXPECT_NE(played.out.find("Games: 4 of 4"), std::string::npos) << played.out;
    std::vector<json> games = lines_of(f / "m.jsonl");
    ASSERT_EQ(games.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const json& p = positions[i / 2];
        const json& start = games[static_cast<size_t>(i)]["start"];
        EXPECT_EQ(start["position"], i / 2);
        EXPECT_EQ(start["play"], "game");
        EXPECT_EQ(start["stones"], p["stones"]);
        // The second of a pair: the other player in each seat.
        bool swapped = i % 2 == 1;
        EXPECT_EQ(start["hammer"] == p["hammer"], !swapped);
        EXPECT_EQ(start["score"]["A"], p["score"][swapped ? "B" : "A"]);
        const json& first = games[static_cast<size_t>(i)]["ends"][0];
        EXPECT_EQ(first["end"], p["end"]);
        EXPECT_EQ(first["shots"][0]["shot"], p["shot"]);
    }

    // Each player is told the lead it starts the position with, as its own
    // first end's score, before its first turn.
    MatchRun logged = run_match({"--seed", "8", "--ends", "2", "--positions", f / "suite.jsonl",
                                 "--games", "1", "--quiet", "--log", f / "log", good, good});
    ASSERT_EQ(logged.status, 0) << logged.err;
    std::ifstream log_file(f / "log/game1.protocol.log");
    const std::string log((std::istreambuf_iterator<char>(log_file)),
                          std::istreambuf_iterator<char>());
    for (const char* told : {"A< SCORE 1\\n", "B< SCORE -1\\n"}) {
        const size_t at = log.find(told);
        ASSERT_NE(at, std::string::npos) << told << "\n" << log;
        EXPECT_LT(at, log.find(std::string(told).substr(0, 3) + "GO")) << told;
    }

    // Drawn again from the record: every shot replays from its start.
    MatchRun drawn = run_match({"--draw", f / "m.jsonl", "--svg", f / "svg"});
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    EXPECT_EQ(drawn.err, "");
    MatchRun report = run_match({"--report", f / "m.jsonl", "--games", "4"});
    ASSERT_EQ(report.status, 0) << report.err;
    EXPECT_NE(report.out.find("Games: 4 of 4"), std::string::npos) << report.out;

    // Two games lost: the resumed match plays them from the same positions.
    {
        std::ofstream out(f / "r.jsonl");
        out << games[0].dump() << "\n" << games[3].dump() << "\n";
    }
    MatchRun resumed = run_match(args(f / "r.jsonl", {"--resume"}));
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    std::vector<json> again = lines_of(f / "r.jsonl");
    ASSERT_EQ(again.size(), 4u);
    EXPECT_EQ(untimed(again[2]), untimed(games[1]));
    EXPECT_EQ(untimed(again[3]), untimed(games[2]));
    // The record is held to the positions: not resumed from the empty sheet.
    std::vector<std::string> plain = {"--seed",   "8",           "--ends",   "2",  "--games", "4",
                                      "--record", f / "r.jsonl", "--resume", good, good};
    MatchRun other = run_match(plain);
    EXPECT_EQ(other.status, 2);
    EXPECT_NE(other.err.find("it started from"), std::string::npos) << other.err;

    // The shipped suite, each position's end alone.
    MatchRun suite = run_match({"--positions", POSITIONS_SUITE, "--positions-play", "end", "--seed",
                                "1", "--concurrency", "8", "--quiet", "--record",
                                f / "suite-games.jsonl", good, good});
    ASSERT_EQ(suite.status, 0) << suite.err;
    std::vector<json> suite_games = lines_of(f / "suite-games.jsonl");
    ASSERT_GE(suite_games.size(), 36u);
    for (const json& g : suite_games) {
        EXPECT_EQ(g["ends"].size(), 1u);
        EXPECT_EQ(g["start"]["play"], "end");
    }
}

TEST(RefereePositions, ABadPositionsFileIsRefusedWithItsLine) {
    Folder f;
    const json good = {{"end", 1},
                       {"score", {{"A", 3}, {"B", 2}}},
                       {"hammer", "B"},
                       {"shot", 2},
                       {"stones", stones({{2.4, 8.1}, {2.3, 4.9}})}};
    auto with = [&](const char* key, json value) {
        json p = good;
        p[key] = value;
        return p.dump();
    };
    struct Case {
        const char* name;
        std::string line;
        const char* message;
    } cases[] = {
        {"not JSON", "{\"end\": 1,", "line 2: not a line of JSON"},
        {"no stones",
         [&] {
             json p = good;
             p.erase("stones");
             return p.dump();
         }(),
         "line 2: not a position"},
        {"a stone not yet thrown", with("stones", stones({{2.4, 8.1}, {2.3, 4.9}, {2.0, 5.0}})),
         "stone 2 is not delivered"},
        {"a stone off the sheet", with("stones", stones({{9.0, 8.1}})),
         "neither in play nor out of play"},
        {"a shot past the end", with("shot", 16), "its shot is not a whole number from 0 to 15"},
        {"a score no end could give", with("score", {{"A", 9}, {"B", 0}}),
         "its score is not a whole number from 0 to 8"},
        {"a hammer of nobody", with("hammer", "C"), "a side is neither A nor B"},
        {"past the game's ends", with("end", 4), "past the game's 2 ends and 2 extra ends"},
        {"an extra end not tied", with("end", 2), "an extra end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::ofstream out(f / "bad.jsonl");
            out << good.dump() << "\n" << c.line << "\n";
        }
        MatchRun r = run_match({"--ends", "2", "--positions", f / "bad.jsonl", "--record",
                                f / "never.jsonl", scripted("good"), scripted("good")});
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("bad.jsonl line 2: "), std::string::npos) << r.err;
        EXPECT_EQ(read_file(f / "never.jsonl"), "");
    }
    MatchRun empty = run_match({"--positions", "/dev/null", scripted("good"), scripted("good")});
    EXPECT_EQ(empty.status, 2);
    EXPECT_NE(empty.err.find("holds no position"), std::string::npos) << empty.err;
}
