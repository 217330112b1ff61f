// curling-match as a user runs it: whole games of the built player, replays,
// exit statuses, the command line, and an interrupted referee.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

fs::path temp_path(const std::string& what) {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    return fs::temp_directory_path() /
           ("referee_e2e_" + what + "_" + info->name() + "_" + std::to_string(getpid()));
}

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct MatchRun {
    int status = -1; // exit status, or -1 when it did not exit normally
    std::string out, err;
};

// Runs curling-match with `args`; with `interrupt_after_ms` sends it SIGINT
// after that long.
// Runs curling-match to its end. With `interrupt_when`, sends it SIGINT as
// soon as that returns true (polled; the run is not timed, so a loaded
// machine cannot make it interrupt too early).
MatchRun run_match(const std::vector<std::string>& args,
                   const std::function<bool()>& interrupt_when = nullptr) {
    fs::path out_path = temp_path("stdout"), err_path = temp_path("stderr");
    std::vector<char*> argv;
    std::string exe = MATCH_EXE;
    argv.push_back(exe.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (interrupt_when) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!interrupt_when() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        kill(pid, SIGINT);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    MatchRun run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = read_file(out_path);
    run.err = read_file(err_path);
    fs::remove(out_path);
    fs::remove(err_path);
    return run;
}

std::string scripted(const std::string& mode) {
    return std::string("'") + SCRIPTED_PLAYER + "' " + mode;
}

// The record without what the clock decides.
json without_times(json record) {
    record.erase("time_used");
    for (json& end : record["ends"]) {
        for (json& shot : end["shots"])
            shot.erase("seconds");
    }
    return record;
}

} // namespace

#ifdef PLAYER_EXE
TEST(RefereeEndToEnd, FullGameOfTheBuiltPlayerAndItsReplay) {
    fs::path record_path = temp_path("record");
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
    ASSERT_GE(r["ends"].size(), 10u);
    for (const json& end : r["ends"]) {
        ASSERT_EQ(end["shots"].size(), 16u);
        for (const json& shot : end["shots"]) {
            EXPECT_EQ(shot["stones"].size(), 16u);
            EXPECT_TRUE(shot["reply"].get<std::string>().starts_with("BESTSHOT "));
        }
        int a = end["score"]["A"], b = end["score"]["B"];
        EXPECT_TRUE(a == 0 || b == 0);
        total[0] += a;
        total[1] += b;
    }
    EXPECT_EQ(r["score"]["A"], total[0]);
    EXPECT_EQ(r["score"]["B"], total[1]);
    std::string winner = total[0] > total[1] ? "A" : total[1] > total[0] ? "B" : "draw";
    EXPECT_EQ(r["result"], winner);
    EXPECT_NE(first.out.find("Result: " + (winner == "draw" ? "draw" : winner + " wins")),
              std::string::npos);

    EXPECT_EQ(without_times(json::parse(line2)), without_times(r));
    EXPECT_EQ(first.out, again.out);
    fs::remove(record_path);
}
#endif

TEST(RefereeEndToEnd, ExitStatusSaysWhetherTheGameHadAResult) {
    MatchRun fault = run_match(
        {"--seed", "1", "--ends", "1", "--shot-limit", "1", scripted("spin7"), scripted("good")});
    EXPECT_EQ(fault.status, 0) << fault.err;
    EXPECT_NE(fault.out.find("Result: B wins 0-0, A at fault: illegal reply"), std::string::npos)
        << fault.out;

    MatchRun missing = run_match({"--quiet", "/nonexistent/player", scripted("good")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out.rfind("Result: void, A could not be started", 0), 0u) << missing.out;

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
        {{"--record", "/nonexistent/dir/record.jsonl", "a", "b"}, "--record"},
    };
    for (const Case& c : bad) {
        MatchRun r = run_match(c.args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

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

TEST(RefereeEndToEnd, InterruptedRefereeEndsItsPlayersFirst) {
    fs::path pids = temp_path("pids");
    fs::remove(pids);
    setenv("REFEREE_TEST_PID_FILE", pids.c_str(), 1);
    fs::path log_dir = temp_path("log");
    // Once both players and the stubborn one's child have started, the game
    // is under way: the stubborn player hangs on its first GO.
    auto all_started = [&] {
        std::ifstream in(pids);
        int pid, count = 0;
        while (in >> pid)
            ++count;
        return count == 3;
    };
    MatchRun r = run_match(
        {"--shot-limit", "30", "--log", log_dir.string(), scripted("stubborn"), scripted("good")},
        all_started);
    unsetenv("REFEREE_TEST_PID_FILE");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.out.find("Result: void, interrupted"), std::string::npos) << r.out;
    std::ifstream in(pids);
    int pid, count = 0;
    while (in >> pid) {
        ++count;
        // Gone, or a zombie left to an init that does not reap. The stubborn
        // player's child is not the referee's to wait for: it was sent
        // SIGKILL with its group, and dies as soon as the kernel gets to it.
        auto ended = [pid] {
            std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
            size_t close = stat.rfind(')');
            bool zombie =
                close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
            return kill(pid, 0) != 0 || zombie;
        };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!ended() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(ended()) << "process " << pid << " left behind";
    }
    EXPECT_EQ(count, 3); // the stubborn player and its child, the good player
    EXPECT_TRUE(fs::exists(log_dir / "protocol.log"));
    fs::remove(pids);
    fs::remove_all(log_dir);
}
