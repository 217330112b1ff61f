// What the referee's end-to-end tests share: running the built curling-match
// and looking at the files and processes it leaves behind.
#pragma once

#include "child_process.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace referee_test {

namespace fs = std::filesystem;

// A path in the temporary folder that is this test's and this process's own.
inline fs::path temp_path(const std::string& what) {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    return fs::temp_directory_path() / ("referee_" + std::string(info->test_suite_name()) + "_" +
                                        what + "_" + info->name() + "_" + std::to_string(getpid()));
}

inline std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct MatchRun {
    int status = -1; // exit status, or -1 when it did not exit normally
    std::string out, err;
};

// Polls `done` every 10 ms for at most `limit`; its last answer.
inline bool wait_until(const std::function<bool()>& done,
                       std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

#ifdef MATCH_EXE
// Runs curling-match to its end. With `interrupt_when`, sends it `signal`
// (SIGINT unless said) as soon as that returns true (polled, not timed, so a loaded machine cannot
// make the interrupt come too early). With `stdout_to`, its standard output
// goes to that file instead of being captured.
inline MatchRun run_match(const std::vector<std::string>& args,
                          const std::function<bool()>& interrupt_when = nullptr,
                          const std::string& stdout_to = "", int signal = SIGINT) {
    test_process::Spawn spawn;
    spawn.args = {MATCH_EXE};
    spawn.args.insert(spawn.args.end(), args.begin(), args.end());
    spawn.stdout_file = stdout_to;
    test_process::ChildProcess match(spawn);
    match.close_input();
    if (interrupt_when) {
        // Read on while waiting, so a full pipe never holds the referee up.
        wait_until([&] {
            match.pump(0);
            return interrupt_when();
        });
        match.signal(signal);
    }
    test_process::Finished done = match.finish(std::chrono::minutes(10));
    return {done.status, done.out, done.err};
}
#endif

// The scripted test player in the given mode, as one player command line.
inline std::string scripted(const std::string& mode) {
    return std::string("'") + SCRIPTED_PLAYER + "' " + mode;
}

// The process ids the scripted players noted in `pid_file`.
inline std::vector<int> noted_pids(const fs::path& pid_file) {
    std::ifstream in(pid_file);
    std::vector<int> pids;
    for (int pid; in >> pid;)
        pids.push_back(pid);
    return pids;
}

// Whether `pid` has ended: gone, or a zombie left to an init that does not
// reap. A player's own child is not the referee's to wait for: it was sent
// SIGKILL with its group and dies as soon as the kernel gets to it, so this
// gives it a few seconds.
inline bool process_ended(int pid) {
    return wait_until(
        [pid] {
            std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
            size_t close = stat.rfind(')');
            bool zombie =
                close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
            return kill(pid, 0) != 0 || zombie;
        },
        std::chrono::seconds(5));
}

} // namespace referee_test
