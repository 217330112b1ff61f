// curling-match playing matches: the same record at any concurrency, a
// resumed match playing only the games it lacks, records of other matches
// refused, the sequential test stopping a match, void games, and every
// player of every running game ended on an interrupt.
#include "referee_test_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using namespace referee_test;
using nlohmann::json;

namespace {

std::vector<std::string> lines_of(const fs::path& p) {
    std::ifstream in(p);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The record's games by index, without what the clock decides.
std::map<int, json> games_of(const fs::path& p) {
    std::map<int, json> games;
    for (const std::string& line : lines_of(p)) {
        json g = json::parse(line);
        g.erase("time_used");
        for (json& end : g["ends"]) {
            for (json& shot : end["shots"])
                shot.erase("seconds");
        }
        int index = g["index"];
        EXPECT_TRUE(games.emplace(index, g).second) << "game " << index << " twice";
    }
    return games;
}

// The results table: stdout from its first line on.
std::string table_of(const std::string& out) {
    size_t at = out.find("Games: ");
    return at == std::string::npos ? "" : out.substr(at);
}

struct Files {
    std::vector<fs::path> paths;
    fs::path make(const std::string& what) {
        paths.push_back(temp_path(what));
        fs::remove_all(paths.back());
        return paths.back();
    }
    ~Files() {
        for (const fs::path& p : paths)
            fs::remove_all(p);
    }
};

} // namespace

#ifdef PLAYER_EXE
TEST(RefereeMatch, SameRecordAtAnyConcurrencyAndResumePlaysOnlyMissingGames) {
    Files files;
    auto args = [](const fs::path& record, int concurrency) {
        return std::vector<std::string>{"--games",       "4",
                                        "--ends",        "1",
                                        "--seed",        "99",
                                        "--concurrency", std::to_string(concurrency),
                                        "--record",      record.string(),
                                        PLAYER_EXE,      PLAYER_EXE};
    };
    fs::path one = files.make("one"), four = files.make("four");
    MatchRun serial = run_match(args(one, 1));
    ASSERT_EQ(serial.status, 0) << serial.out << serial.err;
    MatchRun parallel = run_match(args(four, 4));
    ASSERT_EQ(parallel.status, 0) << parallel.err;
    std::map<int, json> games = games_of(one);
    ASSERT_EQ(games.size(), 4u);
    EXPECT_EQ(games_of(four), games);
    EXPECT_EQ(table_of(parallel.out), table_of(serial.out));
    EXPECT_NE(serial.out.find("Games: 4 of 4, 4 scored, 0 void"), std::string::npos) << serial.out;
    // Pairs share a seed and swap the first hammer.
    for (int i : {0, 2}) {
        EXPECT_EQ(games[i]["seed"], games[i + 1]["seed"]);
        EXPECT_NE(games[i]["rules"]["first_hammer"], games[i + 1]["rules"]["first_hammer"]);
    }
    EXPECT_EQ(games[0]["seed"], 99u);
    EXPECT_EQ(games[2]["seed"], 100u);
    // The record is written in game order.
    std::vector<std::string> lines = lines_of(one);
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(json::parse(lines[i])["index"], i);

    // Games 1 and 2 lost: resuming plays those two and counts all four. The
    // seed comes from the record.
    fs::path partial = files.make("partial");
    std::ofstream(partial) << lines[0] << "\n" << lines[3] << "\n";
    std::vector<std::string> resume = {"--games",       "4",         "--ends",   "1",
                                       "--concurrency", "2",         "--record", partial.string(),
                                       "--resume",      "--verbose", PLAYER_EXE, PLAYER_EXE};
    MatchRun resumed = run_match(resume);
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_EQ(resumed.out.find("Game 1 of"), std::string::npos) << resumed.out;
    EXPECT_NE(resumed.out.find("Game 2 of"), std::string::npos) << resumed.out;
    EXPECT_NE(resumed.out.find("Game 3 of"), std::string::npos);
    EXPECT_EQ(resumed.out.find("Game 4 of"), std::string::npos);
    EXPECT_EQ(table_of(resumed.out), table_of(serial.out));
    EXPECT_EQ(games_of(partial), games);

    // Nothing left to play: the table of the whole match, again.
    MatchRun complete = run_match(resume);
    ASSERT_EQ(complete.status, 0) << complete.err;
    EXPECT_EQ(complete.out.find("Game "), std::string::npos);
    EXPECT_EQ(table_of(complete.out), table_of(serial.out));
    EXPECT_EQ(lines_of(partial).size(), 4u);

    // A record of another match is refused and left as it was.
    std::string before = read_file(partial);
    struct Case {
        std::vector<std::string> change;
        const char* message;
    } other[] = {
        {{"--ends", "2"}, "rule ends"},
        {{"--seed", "5"}, "seed"},
        {{"--hammer", "A"}, "rule first_hammer"},
        {{"--no-free-guard-zone"}, "rule free_guard_zone"},
    };
    for (const Case& c : other) {
        std::vector<std::string> a = {"--record", partial.string(), "--resume", "--games", "4"};
        if (c.change[0] != "--ends") a.insert(a.end(), {"--ends", "1"});
        a.insert(a.end(), c.change.begin(), c.change.end());
        a.insert(a.end(), {PLAYER_EXE, PLAYER_EXE});
        MatchRun r = run_match(a);
        EXPECT_EQ(r.status, 2) << c.message << r.out;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    MatchRun other_player = run_match({"--record", partial.string(), "--resume", "--games", "4",
                                       "--ends", "1", PLAYER_EXE, scripted("good")});
    EXPECT_EQ(other_player.status, 2);
    EXPECT_NE(other_player.err.find("players"), std::string::npos) << other_player.err;
    EXPECT_EQ(read_file(partial), before);
}
#endif

#ifdef PLAYER_EXE
// The built player against one that only draws to the house: a decided match.
TEST(RefereeMatch, SprtStopsADecidedMatchTheSameWayAtAnyConcurrency) {
    Files files;
    std::map<int, json> first;
    for (int concurrency : {1, 4}) {
        fs::path record = files.make("record" + std::to_string(concurrency));
        MatchRun r = run_match({"--games", "60", "--ends", "1", "--seed", "3", "--concurrency",
                                std::to_string(concurrency), "--sprt", "0", "200", "0.05", "0.05",
                                "--record", record.string(), PLAYER_EXE, scripted("good")});
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_NE(r.out.find("H1 accepted"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("match stopped after"), std::string::npos) << r.out;
        std::map<int, json> games = games_of(record);
        EXPECT_LT(games.size(), 60u);
        EXPECT_EQ(games.size() % 2, 0u);
        if (first.empty()) {
            first = games;
        } else {
            EXPECT_EQ(games, first);
        }
    }
}
#endif

TEST(RefereeMatch, FaultsAndVoidGamesAreCountedApart) {
    MatchRun faults = run_match(
        {"--games", "4", "--ends", "1", "--quiet", scripted("good"), scripted("garbage")});
    EXPECT_EQ(faults.status, 0) << faults.err;
    EXPECT_NE(faults.out.find("fault of B: illegal_reply           4      0      -"),
              std::string::npos)
        << faults.out;
    EXPECT_NE(faults.out.find("Elo A-B: A took every point, too few pairs for a bound"),
              std::string::npos)
        << faults.out;

    MatchRun r = run_match({"--games", "3", "--quiet", "/nonexistent/player", scripted("good")});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.out.find("Games: 3 of 3, 0 scored, 3 void (failed_to_start 3)"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Elo A-B: not computed"), std::string::npos);
}

TEST(RefereeMatch, BadArgumentsAreRefusedBeforeAnyGame) {
    Files files;
    fs::path used = files.make("used");
    std::ofstream(used) << "{}\n";
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } bad[] = {
        {{"--games", "0", "a", "b"}, "--games"},
        {{"--concurrency", "0", "a", "b"}, "--concurrency"},
        {{"--sprt", "0", "5", "0.05", "a", "b"}, "--sprt"},
        {{"--sprt", "5", "0", "0.05", "0.05", "a", "b"}, "--sprt"},
        {{"--sprt", "0", "5", "0.6", "0.6", "a", "b"}, "--sprt"},
        {{"--sprt", "0", "nan", "0.05", "0.05", "a", "b"}, "--sprt"},
        {{"--resume", "--games", "2", "a", "b"}, "--record"},
        {{"--games", "2", "--record", used.string(), "a", "b"}, "--resume"},
        {{"--games", "2", "--resume", "--record", used.string(), "a", "b"}, "no index"},
    };
    for (const Case& c : bad) {
        MatchRun r = run_match(c.args);
        EXPECT_EQ(r.status, 2) << c.message << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(read_file(used), "{}\n");

    MatchRun help = run_match({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* option : {"--games", "--concurrency", "--sprt", "--resume", "A match: 0"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
}

TEST(RefereeMatch, InterruptEndsThePlayersOfEveryRunningGame) {
    Files files;
    fs::path pids = files.make("pids"), record = files.make("record");
    setenv("REFEREE_TEST_PID_FILE", pids.c_str(), 1);
    // Interrupted once all four games are under way: each stubborn player
    // hangs on its first GO.
    MatchRun r = run_match({"--games", "8", "--concurrency", "4", "--shot-limit", "30", "--record",
                            record.string(), scripted("stubborn"), scripted("good")},
                           [&] { return noted_pids(pids).size() == 4 * 3; });
    unsetenv("REFEREE_TEST_PID_FILE");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.out.find("Interrupted: 0 of 8 games counted"), std::string::npos) << r.out;
    EXPECT_EQ(read_file(record), ""); // games cut short are played again on --resume
    std::vector<int> started = noted_pids(pids);
    for (int pid : started)
        EXPECT_TRUE(process_ended(pid)) << "process " << pid << " left behind";
    EXPECT_EQ(started.size(),
              4u * 3); // per game the stubborn player, its child and the good player
}
