// curling-match as a user runs it: whole games of the built player, replays,
// exit statuses, the command line, and an interrupted referee.
#include "record_clock.h"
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

#ifdef PLAYER_EXE
// Built only where PLAYER_EXE is defined. The same command runs twice on one record file, and the
// two lines it then holds are compared; the first is also checked against itself, from its shots
// up to its result.
TEST(RefereeEndToEnd, FullGameOfTheBuiltPlayerAndItsReplay) {
    fs::path record_path = temp_path("record");
    // Each run adds its line to the end of the record, so a file left from before would be read as
    // the first run's line.
    fs::remove(record_path);
    std::vector<std::string> args = {"--seed",   "2024",    "--record", record_path.string(),
                                     PLAYER_EXE, PLAYER_EXE};
    MatchRun first = run_match(args);
    ASSERT_EQ(first.status, 0) << first.out << first.err;
    EXPECT_NE(first.out.find("| Total"), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("Result: "), std::string::npos);
    MatchRun again = run_match(args);
    ASSERT_EQ(again.status, 0) << again.err;

    std::ifstream in(record_path);
    std::string line1, line2;
    ASSERT_TRUE(std::getline(in, line1));
    ASSERT_TRUE(std::getline(in, line2));
    json r = json::parse(line1);
    EXPECT_EQ(r["ended_by"], "score") << line1.substr(0, 2000);
    EXPECT_EQ(r["seed"], 2024u);
    EXPECT_EQ(r["faults"].size(), 0u);
    int total[2] = {0, 0};
    // At least ten rather than exactly ten, since a tied game may go on into extra ends.
    ASSERT_GE(r["ends"].size(), 10u);
    for (const json& end : r["ends"]) {
        ASSERT_EQ(end["shots"].size(), 16u);
        for (const json& shot : end["shots"]) {
            EXPECT_EQ(shot["stones"].size(), 16u);
            EXPECT_TRUE(shot["reply"].get<std::string>().starts_with("BESTSHOT "));
        }
        int a = end["score"]["A"], b = end["score"]["B"];
        // Only one side can score in an end; both zero is a blank end, which passes too.
        EXPECT_TRUE(a == 0 || b == 0);
        total[0] += a;
        total[1] += b;
    }
    EXPECT_EQ(r["score"]["A"], total[0]);
    EXPECT_EQ(r["score"]["B"], total[1]);
    // Worked out again from the sums of the ends: 5 to 3 gives "A" and the printed "Result: A
    // wins", while 4 to 4 gives "draw" and "Result: draw", with no "wins" after it.
    std::string winner = total[0] > total[1] ? "A" : total[1] > total[0] ? "B" : "draw";
    EXPECT_EQ(r["result"], winner);
    EXPECT_NE(first.out.find("Result: " + (winner == "draw" ? "draw" : winner + " wins")),
              std::string::npos);

    // Fields measured by the clock differ from run to run and are dropped before comparing. The
    // printed output is compared whole, so nothing in it may depend on how long a reply took.
    EXPECT_EQ(without_clock_fields(json::parse(line2)), without_clock_fields(r));
    EXPECT_EQ(first.out, again.out);
    fs::remove(record_path);
}
#endif

// A game with a winner exits with 0 even when a fault decided it, a void game or a log that failed
// with 1, and a command line that is refused with 2.
TEST(RefereeEndToEnd, ExitStatusSaysWhetherTheGameHadAResult) {
    // A throws first and its only reply has a spin out of range, so the game ends before any stone
    // counts: hence 0-0 with a winner.
    MatchRun fault = run_match(
        {"--seed", "1", "--ends", "1", "--shot-limit", "1", scripted("spin7"), scripted("good")});
    EXPECT_EQ(fault.status, 0) << fault.err;
    EXPECT_NE(fault.out.find("Result: B wins 0-0, A at fault: illegal reply"), std::string::npos)
        << fault.out;

    // A program that is found and executable but fails at its start is the
    // game's business: a void game.
    fs::path broken = temp_path("broken");
    std::ofstream(broken) << "not a program\n";
    // Without the execute permission the check of the players' programs before the game would
    // refuse it, and the start itself would never be tried.
    fs::permissions(broken, fs::perms::owner_all);
    MatchRun failed = run_match({"--quiet", broken.string(), scripted("good")});
    EXPECT_EQ(failed.status, 1);
    // rfind from position 0 asks whether the text starts with this, so under --quiet nothing may
    // be printed before the result.
    EXPECT_EQ(failed.out.rfind("Result: void, A could not be started", 0), 0u) << failed.out;
    fs::remove(broken);

    // A log that cannot be written: the result stands, the exit status says so.
    fs::path log_dir = temp_path("full_log");
    fs::create_directories(log_dir);
    // Every write to /dev/full fails for want of space. The link already stands under the log's
    // name, so the referee opens it as its own log.
    fs::create_symlink("/dev/full", log_dir / "protocol.log");
    MatchRun full = run_match({"--seed", "1", "--ends", "1", "--log", log_dir.string(),
                               scripted("good"), scripted("good")});
    EXPECT_EQ(full.status, 1) << full.err;
    EXPECT_NE(full.out.find("Result: "), std::string::npos) << full.out;
    EXPECT_NE(full.err.find("protocol.log: No space left on device"), std::string::npos)
        << full.err;
    // Removes the link itself, not the device it points to.
    fs::remove_all(log_dir);

    // Each row is a command line with a part of the message it must give. Where an option is at
    // fault the players are mostly plain "a" and "b", so the option has to be refused before they
    // are looked up.
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } bad[] = {
        {{}, "PLAYER_A"},
        {{"only-one"}, "PLAYER_B"},
        {{"--ends", "0", "a", "b"}, "--ends"},
        {{"--hammer", "C", "a", "b"}, "--hammer"},
        {{"--shot-limit", "-1", "a", "b"}, "--shot-limit"},
        {{"--seed", "x", "a", "b"}, "--seed"},
        {{"--seed", "-1", "a", "b"}, "--seed"},
        {{"--seed", "18446744073709551616", "a", "b"}, "--seed"}, // 2^64
        {{"--spread", "nan", "a", "b"}, "--spread"},
        {{"--bogus", "a", "b"}, "--bogus"},
        {{"'unterminated", "b"}, "PLAYER_A"},
        {{"--record", "/nonexistent/dir/record.jsonl", "true", "true"}, "--record"},
        {{"--record", "", "a", "b"}, "--record: an empty path"},
        {{"--game", "4", "a", "b"}, "(--games N plays a match of N games)"},
        // The players' programs are checked before any game.
        {{"/nonexistent/player", "true"}, "PLAYER_A: /nonexistent/player: no such file"},
        {{"true", "/tmp"}, "PLAYER_B: /tmp: a folder"},
        {{"true", "no-such-player-program --x"}, "PLAYER_B: no-such-player-program: command not"},
    };
    // A refusal is status 2, a message that opens with the program's name, and nothing at all on
    // standard output.
    for (const Case& c : bad) {
        MatchRun r = run_match(c.args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.err.rfind("curling-match: ", 0), 0u) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST(RefereeEndToEnd, OutputThatCannotBeWrittenIsAFailure) {
    std::vector<std::string> game = {"--ends",        "1", "--seed", "3", scripted("good"),
                                     scripted("good")};
    // The third argument is where standard output goes; the null second one means there is no
    // moment to wait for.
    MatchRun full = run_match(game, nullptr, "/dev/full");
    EXPECT_EQ(full.status, 1) << full.err;
    EXPECT_NE(full.err.find("curling-match: standard output could not be written"),
              std::string::npos)
        << full.err;
    MatchRun help = run_match({"--help"}, nullptr, "/dev/full");
    EXPECT_EQ(help.status, 1);

    fs::path record = temp_path("record");
    fs::remove(record);
    // Put at the very front, so that the erase of the first two words further down takes out
    // exactly this option and its value.
    game.insert(game.begin(), {"--record", "/dev/full"});
    MatchRun lost = run_match(game);
    EXPECT_EQ(lost.status, 1);
    EXPECT_NE(lost.err.find("curling-match: --record /dev/full: No space left on device"),
              std::string::npos)
        << lost.err;

    // A diagram that cannot take its place: a folder stands where it goes.
    fs::path svg = temp_path("svg");
    // A file can neither be written over a folder nor renamed onto one, so only the first end's
    // diagram is blocked.
    fs::create_directories(svg / "end-01.svg");
    game.erase(game.begin(), game.begin() + 2);
    game.insert(game.begin(), {"--svg", svg.string()});
    MatchRun blocked = run_match(game);
    EXPECT_EQ(blocked.status, 1);
    EXPECT_NE(blocked.err.find("curling-match: --svg " + (svg / "end-01.svg").string()),
              std::string::npos)
        << blocked.err;
    EXPECT_NE(blocked.out.find("Result: "), std::string::npos) << "the game is still reported";
    fs::remove_all(svg);
}

// The list is kept by hand: an option is looked for in the help only if it is named here.
TEST(RefereeEndToEnd, HelpExplainsEveryOption) {
    MatchRun help = run_match({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* option :
         {"--ends", "--extra-ends", "--hammer", "--seed", "--spread", "--startup-limit",
          "--shot-limit", "--time-budget", "--no-free-guard-zone", "--record", "--log", "--quiet",
          "PLAYER_A", "PLAYER_B", "Exit status"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
}

// Ctrl-C, a closed terminal and a plain kill end the players before the
// referee exits; a referee killed outright leaves them to their keepers,
// which end them as soon as it is gone.
TEST(RefereeEndToEnd, InterruptedRefereeEndsItsPlayersFirst) {
    for (int sig : {SIGINT, SIGHUP, SIGTERM, SIGKILL}) {
        SCOPED_TRACE(sig);
        fs::path pids = temp_path("pids");
        // Must go before each signal's run: ids left from the last one would make the count reach
        // three before this game's players have started.
        fs::remove(pids);
        // Set in this process so that the players inherit it through the referee.
        setenv("REFEREE_TEST_PID_FILE", pids.c_str(), 1);
        fs::path log_dir = temp_path("log");
        // Once both players and the stubborn one's child have started, the
        // game is under way: the stubborn player hangs on its first GO.
        MatchRun r = run_match(
            {"--shot-limit", "30", "--log", log_dir.string(), scripted("stubborn"),
             scripted("good")},
            [&] { return noted_pids(pids).size() == 3; }, "", sig);
        unsetenv("REFEREE_TEST_PID_FILE");
        // SIGKILL cannot be caught, so that referee has no chance to report a result or choose its
        // status; only its processes and its log are checked.
        if (sig != SIGKILL) {
            EXPECT_EQ(r.status, 1) << r.err;
            EXPECT_NE(r.out.find("Result: void, interrupted"), std::string::npos) << r.out;
        }
        std::vector<int> started = noted_pids(pids);
        for (int pid : started)
            EXPECT_TRUE(process_ended(pid)) << "process " << pid << " left behind";
        // Guards the loop above, which would pass without checking anything if no id had been
        // noted.
        EXPECT_EQ(started.size(), 3u); // the stubborn player and its child, the good player
        EXPECT_TRUE(fs::exists(log_dir / "protocol.log"));
        fs::remove(pids);
        fs::remove_all(log_dir);
    }
}
