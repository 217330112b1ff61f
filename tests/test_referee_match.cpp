// curling-match playing matches: the same record at any concurrency, a
// resumed match playing only the games it lacks, records of other matches
// refused, the sequential test stopping a match, void games, every player
// of every running game ended on an interrupt, shards merged by --report
// into the match played in one run, a record's end repaired and a failed
// write taken back, a locked record, the limit on open files, and the
// names given a match's players.
#include "record_clock.h"
#include "referee_test_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/file.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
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
        json g = without_clock_fields(json::parse(line));
        int index = g["index"];
        EXPECT_TRUE(games.emplace(index, g).second) << "game " << index << " twice";
    }
    return games;
}

// The results table: stdout from its first line on.
// The clocks' lines (a heading and a line a side) left out: they are the
// one part that depends on the machine's timing.
std::string table_of(const std::string& out) {
    size_t at = out.find("Games: ");
    if (at == std::string::npos) return "";
    std::string table = out.substr(at);
    size_t clock = table.find("\nClock ");
    if (clock == std::string::npos) return table;
    size_t end = clock;
    for (int line = 0; line < 3 && end != std::string::npos; ++line)
        end = table.find('\n', end + 1);
    return table.erase(clock + 1, end == std::string::npos ? std::string::npos : end - clock);
}

// curling-match run by sh after `setup` (limits to set, signals to ignore),
// with `args` as the shell reads them.
MatchRun run_match_in_shell(const std::string& setup, const std::string& args) {
    fs::path out = temp_path("out"), err = temp_path("err");
    std::string command = setup + " && exec '" + MATCH_EXE + "' " + args + " >'" + out.string() +
                          "' 2>'" + err.string() + "'";
    int status = std::system(command.c_str());
    MatchRun r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(out), read_file(err)};
    fs::remove(out);
    fs::remove(err);
    return r;
}

// The games of several records together, as one record would hold them.
std::map<int, json> games_of(const std::vector<fs::path>& records) {
    std::map<int, json> all;
    for (const fs::path& p : records) {
        for (auto& [index, game] : games_of(p))
            EXPECT_TRUE(all.emplace(index, game).second) << "game " << index << " in two shards";
    }
    return all;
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

    // Every pair won 2-0: the test decides after a run of them (20 pairs for
    // elo1 5, where the regularised variance lets it), not after one, and
    // the Elo is a bound.
    MatchRun sweep = run_match({"--games", "100", "--ends", "1", "--quiet", "--sprt", "0", "5",
                                "0.05", "0.05", scripted("good"), scripted("garbage")});
    EXPECT_EQ(sweep.status, 0) << sweep.err;
    EXPECT_NE(sweep.out.find("20 pairs: H1 accepted"), std::string::npos) << sweep.out;
    EXPECT_NE(sweep.out.find("match stopped after 40 of 100 games"), std::string::npos);
    EXPECT_NE(sweep.out.find("Elo A-B: above +"), std::string::npos) << sweep.out;
    // Not in the players' lines, whose paths may hold any word.
    const std::string figures = sweep.out.substr(sweep.out.find("Games: "));
    EXPECT_EQ(figures.find("inf"), std::string::npos) << sweep.out;

    // Executable, but no program the system can run: it fails at its start.
    Files files;
    fs::path broken = files.make("broken");
    std::ofstream(broken) << "not a program\n";
    fs::permissions(broken, fs::perms::owner_all);
    MatchRun r = run_match({"--games", "3", "--quiet", broken.string(), scripted("good")});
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
        {{"--games", "2", "--record", used.string(), "true", "true"}, "--resume"},
        {{"--games", "2", "--resume", "--record", used.string(), "true", "true"}, "no index"},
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

#ifdef PLAYER_EXE
// A match of 10 games in 3 shards: the shards' records together are the
// one-run record game for game, and --report on them prints its table.
TEST(RefereeMatch, ShardsMergedByReportAreTheMatchPlayedInOneRun) {
    Files files;
    std::vector<std::string> common = {"--games", "10", "--ends", "1", "--seed", "21"};
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> a = common;
        a.insert(a.end(), more.begin(), more.end());
        a.insert(a.end(), {PLAYER_EXE, PLAYER_EXE});
        return a;
    };
    fs::path whole = files.make("whole");
    MatchRun one = run_match(with({"--concurrency", "3", "--record", whole.string()}));
    ASSERT_EQ(one.status, 0) << one.out << one.err;
    std::vector<fs::path> shards;
    for (int k = 1; k <= 3; ++k) {
        shards.push_back(files.make("shard" + std::to_string(k)));
        std::string shard = std::to_string(k) + "/3";
        MatchRun r = run_match(
            with({"--shard", shard, "--concurrency", "2", "--record", shards.back().string()}));
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_NE(r.out.find("Shard " + std::to_string(k) + " of 3"), std::string::npos) << r.out;
    }
    EXPECT_EQ(games_of(shards[0]).size(), 4u); // pairs 1 and 4
    EXPECT_EQ(games_of(shards[2]).size(), 2u); // pair 3
    EXPECT_EQ(games_of(shards), games_of(whole));

    MatchRun report = run_match(
        {"--report", shards[2].string(), shards[0].string(), shards[1].string(), "--games", "10"});
    ASSERT_EQ(report.status, 0) << report.err;
    EXPECT_EQ(table_of(report.out), table_of(one.out));
    EXPECT_NE(report.out.find("A: " + std::string(PLAYER_EXE) + "\nB: "), std::string::npos);
    // The whole record reports the same, and so does a shard given twice.
    EXPECT_EQ(table_of(run_match({"--report", whole.string(), "--games", "10"}).out),
              table_of(one.out));
    EXPECT_EQ(table_of(run_match({"--report", whole.string(), shards[1].string()}).out),
              table_of(one.out));

    // With --html, the report page too, in a folder made for it, its table
    // the one printed.
    fs::path pages = files.make("pages");
    MatchRun drawn =
        run_match({"--report", whole.string(), "--html", (pages / "new" / "m.html").string()});
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    fs::path page = pages / "new" / "m-report.html";
    EXPECT_NE(drawn.out.find("Report page: " + page.string() + "\n"), std::string::npos)
        << drawn.out;
    std::string elo = one.out.substr(one.out.find("Elo A-B: "));
    elo = elo.substr(0, elo.find(" (A's score")); // the page writes ' as &apos;
    EXPECT_NE(read_file(page).find(elo), std::string::npos) << elo;

    // One shard still to come: its games named, exit status 1.
    MatchRun partial =
        run_match({"--report", shards[0].string(), shards[2].string(), "--games", "10"});
    EXPECT_EQ(partial.status, 1) << partial.err;
    EXPECT_NE(partial.out.find("Games: 6 of 10"), std::string::npos) << partial.out;
    EXPECT_NE(partial.out.find("Missing: 4 of 10 games: 3-4, 9-10\n"), std::string::npos)
        << partial.out;

    // The last line cut off and no --games: the cut game is missing, and the
    // table and the status say so as the message does.
    fs::path cut = files.make("cut");
    std::string whole_bytes = read_file(whole);
    std::ofstream(cut, std::ios::binary) << whole_bytes.substr(0, whole_bytes.size() - 100);
    MatchRun cut_report = run_match({"--report", cut.string()});
    EXPECT_EQ(cut_report.status, 1) << cut_report.out << cut_report.err;
    EXPECT_NE(cut_report.err.find("counted as missing"), std::string::npos) << cut_report.err;
    EXPECT_NE(cut_report.out.find("Games: 9 of 10"), std::string::npos) << cut_report.out;
    EXPECT_NE(cut_report.out.find("Missing: 1 of 10 games: 10\n"), std::string::npos)
        << cut_report.out;
    // --resume refuses a game past the match's size rather than keep it.
    MatchRun smaller = run_match({"--games", "4", "--ends", "1", "--seed", "21", "--resume",
                                  "--record", cut.string(), PLAYER_EXE, PLAYER_EXE});
    EXPECT_EQ(smaller.status, 2);
    EXPECT_NE(smaller.err.find(cut.string() + " line 5: game 5 (index 4) is beyond --games 4"),
              std::string::npos)
        << smaller.err;

    // A shard's task failed after its first pair: --resume plays only the rest.
    std::vector<std::string> lines = lines_of(shards[0]);
    std::ofstream(shards[0]) << lines[0] << "\n" << lines[1] << "\n";
    MatchRun resumed = run_match(
        with({"--shard", "1/3", "--resume", "--verbose", "--record", shards[0].string()}));
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_EQ(resumed.out.find("Game 1 of"), std::string::npos) << resumed.out;
    EXPECT_NE(resumed.out.find("Game 7 of"), std::string::npos) << resumed.out;
    EXPECT_EQ(games_of(shards), games_of(whole));
    // A shard's record is not another shard's, nor the whole match's.
    MatchRun wrong = run_match(with({"--shard", "2/3", "--resume", "--record", whole.string()}));
    EXPECT_EQ(wrong.status, 2);
    EXPECT_NE(wrong.err.find("not one of shard 2 of 3"), std::string::npos) << wrong.err;

    // Records of another match, or one game with two results, are refused.
    fs::path other_seed = files.make("other_seed"), changed = files.make("changed");
    ASSERT_EQ(run_match({"--games", "2", "--ends", "1", "--seed", "22", "--record",
                         other_seed.string(), PLAYER_EXE, PLAYER_EXE})
                  .status,
              0);
    json flipped = json::parse(lines_of(whole)[0]);
    flipped["result"] = flipped["result"] == "A" ? "B" : "A";
    std::swap(flipped["score"]["A"], flipped["score"]["B"]);
    for (json& end : flipped["ends"])
        std::swap(end["score"]["A"], end["score"]["B"]);
    std::ofstream(changed) << flipped.dump() << "\n";
    struct Refused {
        fs::path record;
        const char* message;
    } refused[] = {{other_seed, "seed 22, not 21"}, {changed, "different results"}};
    for (const Refused& r : refused) {
        MatchRun bad = run_match({"--report", whole.string(), r.record.string()});
        EXPECT_EQ(bad.status, 2) << r.message;
        EXPECT_NE(bad.err.find(r.message), std::string::npos) << bad.err;
        EXPECT_EQ(bad.out, "");
    }
}
#endif

#ifdef PLAYER_EXE
// The test across shards: the report runs it on the pairs so far and says
// when it has decided, so the remaining shards can be cancelled.
TEST(RefereeMatch, ReportRunsTheTestOnTheShardsSoFar) {
    Files files;
    fs::path first = files.make("first");
    MatchRun r =
        run_match({"--games", "60", "--ends", "1", "--seed", "3", "--shard", "1/3", "--concurrency",
                   "4", "--record", first.string(), PLAYER_EXE, scripted("good")});
    ASSERT_EQ(r.status, 0) << r.err;
    MatchRun report = run_match(
        {"--report", first.string(), "--games", "60", "--sprt", "0", "200", "0.05", "0.05"});
    EXPECT_EQ(report.status, 0) << report.out << report.err;
    EXPECT_NE(report.out.find("H1 accepted"), std::string::npos) << report.out;
    EXPECT_NE(report.out.find("decided on 20 of 60 games: the rest need not be played"),
              std::string::npos)
        << report.out;
    EXPECT_NE(report.out.find("Missing: 40 of 60 games"), std::string::npos);

    MatchRun refused = run_match({"--sprt", "0", "200", "0.05", "0.05", "--games", "60", "--seed",
                                  "3", "--shard", "1/3", PLAYER_EXE, PLAYER_EXE});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("give it to --report"), std::string::npos) << refused.err;
}
#endif

#ifdef PLAYER_EXE
// A record whose last line lacks its line break, or was cut off mid-line,
// is resumed into the one-run record; a record in use is refused.
TEST(RefereeMatch, ResumeRepairsTheRecordsEndAndALockedRecordIsRefused) {
    Files files;
    auto args = [](const fs::path& record, std::vector<std::string> more = {}) {
        std::vector<std::string> a = {"--games", "4", "--ends",   "1",
                                      "--seed",  "8", "--record", record.string()};
        a.insert(a.end(), more.begin(), more.end());
        a.insert(a.end(), {PLAYER_EXE, PLAYER_EXE});
        return a;
    };
    fs::path whole = files.make("whole");
    ASSERT_EQ(run_match(args(whole)).status, 0);
    std::string bytes = read_file(whole);
    size_t second_line = bytes.find('\n') + 1;
    struct Case {
        const char* name;
        std::string start;
        const char* message;
    } cases[] = {
        {"no line break", bytes.substr(0, second_line - 1), nullptr},
        {"cut off", bytes.substr(0, second_line + 30), "last line was cut off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path record = files.make(c.name);
        std::ofstream(record, std::ios::binary) << c.start;
        MatchRun r = run_match(args(record, {"--resume"}));
        ASSERT_EQ(r.status, 0) << r.err;
        if (c.message) {
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        } else {
            EXPECT_EQ(r.err, "");
        }
        EXPECT_EQ(games_of(record), games_of(whole));
    }

    // A write that fails (here a file size limit, as a full disk would)
    // stops the match and leaves the record a whole number of games, the
    // game it failed on not among them; --resume then completes it.
    fs::path limited = files.make("limited");
    MatchRun stopped =
        run_match_in_shell("trap '' XFSZ; ulimit -f " + std::to_string(bytes.size() * 5 / 8 / 1024),
                           "--games 4 --ends 1 --seed 8 --quiet --record '" + limited.string() +
                               "' '" + PLAYER_EXE + "' '" + PLAYER_EXE + "'");
    EXPECT_EQ(stopped.status, 1);
    EXPECT_NE(stopped.err.find("File too large; match stopped"), std::string::npos) << stopped.err;
    std::string kept = read_file(limited);
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept.back(), '\n');
    std::map<int, json> first_games = games_of(limited), all_games = games_of(whole);
    EXPECT_LT(first_games.size(), all_games.size());
    for (const auto& [index, game] : first_games)
        EXPECT_EQ(game, all_games[index]) << index;
    ASSERT_EQ(run_match(args(limited, {"--resume"})).status, 0);
    EXPECT_EQ(games_of(limited), games_of(whole));

    int fd = open(whole.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    MatchRun locked = run_match(args(whole, {"--resume"}));
    close(fd);
    EXPECT_EQ(locked.status, 2);
    EXPECT_NE(locked.err.find("in use by another referee"), std::string::npos) << locked.err;
    EXPECT_EQ(read_file(whole), bytes);
}
#endif

// Too few open files for the concurrency asked: fewer games at once, said
// so, and no game void; too few for one game: refused, a single game too.
TEST(RefereeMatch, ConcurrencyFitsTheOpenFileLimit) {
    auto run_limited = [](int limit, const std::string& options) {
        return run_match_in_shell("ulimit -n " + std::to_string(limit),
                                  "--ends 1 --quiet " + options + " \"" + scripted("good") +
                                      "\" \"" + scripted("good") + "\"");
    };
    MatchRun fitted = run_limited(128, "--games 16 --concurrency 64");
    EXPECT_EQ(fitted.status, 0) << fitted.err;
    EXPECT_NE(fitted.err.find("--concurrency 64 needs about"), std::string::npos) << fitted.err;
    EXPECT_NE(fitted.err.find("games at once"), std::string::npos) << fitted.err;
    EXPECT_NE(fitted.out.find("Games: 16 of 16, 16 scored, 0 void"), std::string::npos)
        << fitted.out;
    for (const char* options : {"--games 16 --concurrency 2", ""}) {
        SCOPED_TRACE(options);
        MatchRun refused = run_limited(40, options);
        EXPECT_EQ(refused.status, 2);
        EXPECT_NE(refused.err.find("raise it (ulimit -n)"), std::string::npos) << refused.err;
        EXPECT_EQ(refused.out, "");
    }
}

// Off a terminal (a file, a pipe, a cluster job) a match prints a line for
// every game and the score every --interval games; --quiet only the table;
// on a terminal the progress line stands for them.
TEST(RefereeMatch, OutputOffATerminalHasALinePerGameAndOnOneTheProgressLine) {
    std::vector<std::string> match = {
        "--games",       "6", "--ends", "1", "--seed", "5", "--interval", "2", scripted("good"),
        scripted("good")};
    MatchRun off = run_match(match);
    ASSERT_EQ(off.status, 0) << off.err;
    for (int game = 1; game <= 6; ++game)
        EXPECT_NE(off.out.find("Game " + std::to_string(game) + " of 6, seed "), std::string::npos)
            << off.out;
    for (const char* report : {"Progress: 2/6 games, A ", "Progress: 4/6 games, A "})
        EXPECT_NE(off.out.find(report), std::string::npos) << off.out;
    EXPECT_EQ(off.out.find("Progress: 6/6"), std::string::npos) << "the table follows";
    EXPECT_LT(off.out.find("Game 6 of 6"), off.out.find("Games: 6 of 6")) << off.out;
    EXPECT_EQ(off.out.find("Started game"), std::string::npos) << off.out;

    match.insert(match.begin(), "--quiet");
    MatchRun quiet = run_match(match);
    EXPECT_EQ(quiet.out.find("Game 1 of 6"), std::string::npos) << quiet.out;
    EXPECT_EQ(quiet.out.find("Progress:"), std::string::npos) << quiet.out;

    if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "no script(1)";
    fs::path typescript = temp_path("typescript");
    std::string command = "script -qec \"'" + std::string(MATCH_EXE) +
                          "' --games 4 --ends 1 --seed 5 '" + SCRIPTED_PLAYER + " good' '" +
                          SCRIPTED_PLAYER + " good'\" /dev/null >'" + typescript.string() +
                          "' 2>&1 </dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::string seen = read_file(typescript);
    fs::remove(typescript);
    EXPECT_NE(seen.find("\r4/4 games, A "), std::string::npos) << seen;
    EXPECT_EQ(seen.find("Game 1 of 4"), std::string::npos) << seen;
    EXPECT_NE(seen.find("Games: 4 of 4"), std::string::npos) << seen;
}

// A round robin of three named players: every pairing in the record with its
// names, the crosstable and the ratings printed, a cut record resumed into
// the same record, and records of other tournaments or of matches refused.
TEST(RefereeMatch, TournamentPlaysEveryPairingAndResumes) {
    Files files;
    fs::path record = files.make("tournament");
    auto args = [&](const std::string& last_name, std::vector<std::string> more = {}) {
        std::vector<std::string> a = {"--tournament", "round-robin", "--ends",   "1",
                                      "--seed",       "4",           "--record", record.string()};
        a.insert(a.end(), more.begin(), more.end());
        for (const std::string& name : {std::string("one"), std::string("two"), last_name})
            a.insert(a.end(), {"name=" + name, scripted("good")});
        return a;
    };
    MatchRun r = run_match(args("three"));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("one vs three: Game 2 of 2, seed "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Crosstable"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" 3  three "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Rank    #  Name"), std::string::npos) << r.out;
    std::vector<std::string> lines = lines_of(record);
    ASSERT_EQ(lines.size(), 6u);
    const char* names[3][2] = {{"one", "two"}, {"one", "three"}, {"two", "three"}};
    std::set<uint64_t> seeds; // of the pairings: each its own
    for (size_t i = 0; i < lines.size(); ++i) {
        json line = json::parse(lines[i]);
        EXPECT_EQ(line["pairing"], i / 2);
        EXPECT_EQ(line["index"], i % 2);
        EXPECT_EQ(line["names"]["A"], names[i / 2][0]);
        EXPECT_EQ(line["names"]["B"], names[i / 2][1]);
        EXPECT_EQ(line["tournament_seed"], 4u);
        EXPECT_EQ(line["seed"], line["match_seed"]);
        seeds.insert(line["match_seed"].get<uint64_t>());
    }
    EXPECT_EQ(seeds.size(), 3u);
    std::map<int, json> played;
    for (size_t i = 0; i < lines.size(); ++i)
        played[static_cast<int>(i)] = without_clock_fields(json::parse(lines[i]));

    std::string bytes = read_file(record);
    std::ofstream(record, std::ios::binary) << bytes.substr(0, bytes.size() - 50);
    MatchRun resumed = run_match(args("three", {"--resume"}));
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_NE(resumed.err.find("last line was cut off"), std::string::npos) << resumed.err;
    EXPECT_EQ(resumed.out.find("one vs two: Game"), std::string::npos) << resumed.out;
    std::vector<std::string> again = lines_of(record);
    ASSERT_EQ(again.size(), 6u);
    for (size_t i = 0; i < again.size(); ++i)
        EXPECT_EQ(without_clock_fields(json::parse(again[i])), played[static_cast<int>(i)]) << i;

    // Each pairing's pictures apart.
    fs::path pictures = files.make("pictures");
    fs::create_directory(pictures);
    MatchRun drawn = run_match({"--tournament", "gauntlet", "--ends", "1", "--seed", "4", "--svg",
                                (pictures / "svg").string(), "--html",
                                (pictures / "r.html").string(), "name=one", scripted("good"),
                                "name=two", scripted("good"), "name=three", scripted("good")});
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    for (const char* file :
         {"r-pairing-1.html", "r-pairing-2-2.html", "svg/pairing-2/game-2/end-01.svg"})
        EXPECT_TRUE(fs::exists(pictures / file)) << file;
    // The players are shown by their names; the gauntlet's second pairing
    // is one against three.
    const std::string diagram = read_file(pictures / "svg/pairing-2/game-2/end-01.svg");
    const std::string page = read_file(pictures / "r-pairing-2-2.html");
    for (const std::string* text : {&diagram, &page}) {
        EXPECT_NE(text->find("one"), std::string::npos);
        EXPECT_NE(text->find("three"), std::string::npos);
        EXPECT_EQ(text->find("referee_scripted_player"), std::string::npos);
    }

    MatchRun renamed = run_match(args("four", {"--resume"}));
    EXPECT_EQ(renamed.status, 2);
    EXPECT_NE(renamed.err.find("its names are"), std::string::npos) << renamed.err;
    MatchRun as_match =
        run_match({"--games", "2", "--ends", "1", "--seed", "4", "--resume", "--record",
                   record.string(), scripted("good"), scripted("good")});
    EXPECT_EQ(as_match.status, 2);
    EXPECT_NE(as_match.err.find("a game of a tournament, not of a match"), std::string::npos)
        << as_match.err;
}

// A gauntlet played in two shards is the gauntlet played in one run, game
// for game, and --report on the shards' records gives its tables; with a
// shard missing, the status says so.
TEST(RefereeMatch, TournamentShardsMergedByReport) {
    Files files;
    auto args = [&](const fs::path& record, std::vector<std::string> more) {
        std::vector<std::string> a = {
            "--tournament", "gauntlet",     "--games", "4", "--ends", "1", "--seed", "6",
            "--record",     record.string()};
        a.insert(a.end(), more.begin(), more.end());
        for (const char* name : {"name=one", "name=two", "name=three"})
            a.insert(a.end(), {name, scripted("good")});
        return a;
    };
    fs::path whole = files.make("whole"), first = files.make("first"),
             second = files.make("second");
    MatchRun one = run_match(args(whole, {}));
    ASSERT_EQ(one.status, 0) << one.err;
    ASSERT_EQ(run_match(args(first, {"--shard", "1/2"})).status, 0);
    MatchRun other = run_match(args(second, {"--shard", "2/2"}));
    ASSERT_EQ(other.status, 0) << other.err;
    EXPECT_NE(other.out.find("Shard 2 of 2"), std::string::npos) << other.out;
    auto games = [](const std::vector<fs::path>& records) {
        std::map<std::pair<int, int>, json> all;
        for (const fs::path& p : records) {
            for (const std::string& line : lines_of(p)) {
                json g = without_clock_fields(json::parse(line));
                all[{g["pairing"], g["index"]}] = g;
            }
        }
        return all;
    };
    EXPECT_EQ(games({first, second}), games({whole}));
    EXPECT_EQ(games({whole}).size(), 8u);

    auto tables = [](const std::string& out) { return out.substr(out.find("Crosstable")); };
    MatchRun report = run_match({"--report", second.string(), first.string(), "--games", "4"});
    ASSERT_EQ(report.status, 0) << report.err;
    EXPECT_EQ(tables(report.out), tables(one.out));
    EXPECT_NE(report.out.find("Report of a tournament of 2 pairings of 4 games each"),
              std::string::npos)
        << report.out;
    MatchRun partial = run_match({"--report", first.string(), "--games", "4"});
    EXPECT_EQ(partial.status, 1);
    EXPECT_NE(partial.out.find("Missing: 2 of 4 games: 3-4"), std::string::npos) << partial.out;
    MatchRun with_test =
        run_match({"--report", first.string(), "--sprt", "0", "5", "0.05", "0.05"});
    EXPECT_EQ(with_test.status, 2);
    MatchRun drawn = run_match({"--report", first.string(), "--html", first.string() + ".html"});
    EXPECT_EQ(drawn.status, 2);
    EXPECT_NE(drawn.err.find("--html draws the report page of a match of two players"),
              std::string::npos)
        << drawn.err;
}

// name= before a match's players, as in a tournament: the names stand in the
// scoreboard, the record (in front, where a tournament's stand), the
// pictures and the report, and a record of other names is not resumed.
// Without names the record holds none, and the pictures show the program's
// name first rather than the end of its path.
TEST(RefereeMatch, NamesStandInTheScoreboardRecordPicturesAndReport) {
    Files files;
    fs::path game = files.make("named-game"), match = files.make("named-match");
    fs::path pictures = files.make("named-pictures"), plain = files.make("plain-match");
    const std::string player = scripted("good");
    MatchRun one = run_match({"--ends", "1", "--seed", "5", "--record", game.string(), "--svg",
                              pictures.string(), "name=me", player, "name=them", player});
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_NE(one.out.find("A: me (" + player + ")   B: them (" + player + ")"), std::string::npos)
        << one.out;
    std::vector<std::string> line = lines_of(game);
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(line[0].rfind(R"({"names":{"A":"me","B":"them"},"index":0,)", 0), 0u) << line[0];
    std::string diagram = read_file(pictures / "end-01.svg");
    EXPECT_NE(diagram.find("A (red): me<"), std::string::npos) << diagram;
    EXPECT_NE(diagram.find("B (yellow): them<"), std::string::npos);

    std::vector<std::string> named = {"--games", "2",    "--ends",    "1",
                                      "--seed",  "6",    "--record",  match.string(),
                                      "name=me", player, "name=them", player};
    ASSERT_EQ(run_match(named).status, 0);
    MatchRun report = run_match({"--report", match.string()});
    EXPECT_NE(report.out.find("A: me (" + player + ")\nB: them ("), std::string::npos)
        << report.out;
    named[10] = "name=you";
    named.insert(named.begin(), "--resume");
    MatchRun other = run_match(named);
    EXPECT_EQ(other.status, 2);
    EXPECT_NE(other.err.find(R"(its names are {"A":"me","B":"them"}, not {"A":"me","B":"you"})"),
              std::string::npos)
        << other.err;
    MatchRun unnamed = run_match({"--resume", "--games", "2", "--ends", "1", "--seed", "6",
                                  "--record", match.string(), player, player});
    EXPECT_NE(unnamed.err.find(", not none"), std::string::npos) << unnamed.err;

    fs::remove_all(pictures);
    ASSERT_EQ(run_match({"--games", "2", "--ends", "1", "--seed", "6", "--record", plain.string(),
                         "--svg", pictures.string(), player, player})
                  .status,
              0);
    for (const std::string& text : lines_of(plain))
        EXPECT_EQ(json::parse(text).count("names"), 0u) << text;
    std::string legend = read_file(pictures / "game-1" / "end-01.svg");
    std::string program = fs::path(SCRIPTED_PLAYER).filename().string();
    EXPECT_NE(legend.find("A (red): " + program + " good<"), std::string::npos) << legend;
}

// Names with the rest of a match: a named match from start positions
// writes its report page under the names, and its record, names and starts
// both, is read back by every reader: a report and its page, a drawing,
// and a resume.
TEST(RefereeMatch, NamedMatchFromPositionsHasItsPageAndIsReadBack) {
    Files files;
    fs::path dir = files.make("named-positions");
    const std::string record = (dir / "m.jsonl").string(), player = scripted("good");
    std::vector<std::string> args = {"--positions",      POSITIONS_SUITE,
                                     "--positions-play", "end",
                                     "--games",          "2",
                                     "--seed",           "3",
                                     "--record",         record,
                                     "--html",           (dir / "m.html").string(),
                                     "name=me",          player,
                                     "name=them",        player};
    MatchRun played = run_match(args);
    ASSERT_EQ(played.status, 0) << played.err;
    const std::string label = "me (" + player + ")";
    EXPECT_NE(played.out.find("Report page: " + (dir / "m-report.html").string() + "\n"),
              std::string::npos)
        << played.out;
    // The page writes the quotes of the command as &apos;.
    std::string page = read_file(dir / "m-report.html");
    EXPECT_NE(page.find("<title>Match report: me (&apos;"), std::string::npos) << page;
    EXPECT_NE(page.find(" good) vs them (&apos;"), std::string::npos);
    EXPECT_NE(page.find("</span>A: me (&apos;"), std::string::npos);
    EXPECT_NE(page.find("Match of 2 games, seed 3"), std::string::npos);
    std::vector<std::string> lines = lines_of(record);
    ASSERT_EQ(lines.size(), 2u);
    for (const std::string& text : lines) {
        json line = json::parse(text);
        EXPECT_EQ(line["names"], json({{"A", "me"}, {"B", "them"}}));
        EXPECT_TRUE(line.contains("start"));
    }

    MatchRun report = run_match({"--report", record, "--html", (dir / "r.html").string()});
    ASSERT_EQ(report.status, 0) << report.err;
    EXPECT_NE(report.out.find("A: " + label + "\n"), std::string::npos) << report.out;
    EXPECT_NE(read_file(dir / "r-report.html").find("</span>B: them (&apos;"), std::string::npos);
    MatchRun drawn = run_match({"--draw", record, "--svg", (dir / "svg").string()});
    EXPECT_EQ(drawn.status, 0) << drawn.err;
    args.insert(args.begin(), "--resume");
    MatchRun resumed = run_match(args);
    EXPECT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_EQ(lines_of(record), lines);
}
