// The tree search's threads each on a private instance of the library: a
// double that counts calls made from two threads at once into one instance
// finds none, while the same search on one shared instance finds some (so
// the double can tell); the private copies leave no file or folder behind,
// even when the player is killed, and those of dead processes are removed.
// A thread that is not back at the deadline is not waited for. The built
// player: its threads deal their own delivery errors and still repeat, and
// --threads 0 counts the processors it may run on.
#include "search/threads.h"
#include "sim/shared_library.h"
#include "sim/simulator_api.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include "child_process.h"

#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using ClashesFn = int (*)();

int clashes(const SimulatorApi& api) {
    auto fn = reinterpret_cast<ClashesFn>(find_symbol(api.handle, "DoubleClashes"));
    EXPECT_NE(fn, nullptr);
    return fn ? fn() : -1;
}

GameState opening() {
    GameState s{};
    s.shot_index = 6;
    s.current_end = 2;
    set_regular_ends(s, 10);
    s.stones[0] = StonePos{2.4f, 4.9f};
    s.stones[1] = StonePos{2.0f, 6.5f};
    s.stones[2] = StonePos{2.6f, 7.5f};
    return s;
}

// Points the system's temporary folder at a fresh one of the test's own for
// this process, so that what the copies leave behind can be seen.
std::filesystem::path private_temporary_folder() {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() /
                         ("search-threads-test-" +
                          std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                          std::to_string(reinterpret_cast<uintptr_t>(&dir) & 0xffff));
    fs::remove_all(dir);
    fs::create_directories(dir);
#ifdef _WIN32
    _putenv_s("TMP", dir.string().c_str());
    _putenv_s("TEMP", dir.string().c_str());
#else
    setenv("TMPDIR", dir.c_str(), 1);
#endif
    return dir;
}

TEST(SearchThreads, EachThreadCallsOnlyItsOwnInstance) {
    const std::filesystem::path temporary = private_temporary_folder();
    SimulatorApi first;
    ASSERT_TRUE(load_simulator_at(THREAD_DOUBLE, first));
    std::vector<SimulatorCopy> copies(3);
    for (unsigned i = 0; i < copies.size(); ++i)
        ASSERT_TRUE(load_simulator_copy(first, i + 1, copies[i]));
    std::vector<const SimulatorApi*> apis{&first};
    for (const SimulatorCopy& c : copies)
        apis.push_back(&c.api);

    const SearchResult r = run_tree_search(apis, opening(), 200000, 20.0, DEFAULT_SPREAD);
    EXPECT_GE(r.simulations, 200000u);
    for (const SimulatorApi* api : apis)
        EXPECT_EQ(clashes(*api), 0);

    // The control: four threads on one instance clash.
    const std::vector<const SimulatorApi*> shared(4, &first);
    run_tree_search(shared, opening(), 200000, 20.0, DEFAULT_SPREAD);
    EXPECT_GT(clashes(first), 0);

    for (SimulatorCopy& c : copies) {
        const std::string file = c.file;
        unload_simulator_copy(c);
        if (!file.empty()) {
            EXPECT_FALSE(std::filesystem::exists(file)) << file;
        }
    }
    // Nothing of the copies, their files or their private folders, is left.
    for (const auto& entry : std::filesystem::directory_iterator(temporary))
        ADD_FAILURE() << "left behind: " << entry.path();
    std::filesystem::remove_all(temporary);
}

TEST(SearchThreads, ACopyOfNoLibraryIsRefusedAndLeavesNothing) {
    SimulatorApi none{};
    SimulatorCopy copy;
    EXPECT_FALSE(load_simulator_copy(none, 9, copy));
    EXPECT_EQ(copy.api.handle, nullptr);
    EXPECT_TRUE(copy.file.empty());
    EXPECT_EQ(copy.memory_file, -1);
}

// An instance whose simulations wait until the test lets them go, as a
// thread descheduled or still busy at the deadline would.
std::atomic<bool> gate_open{false};

int gated_simulation(GameState* state, ShotVector, float, SimFrame*, int) {
    while (!gate_open.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (state->shot_index >= 0 && state->shot_index < 16) ++state->shot_index;
    return 0;
}

int plain_shot(ShotTarget target, ShotVector* out) {
    *out = ShotVector{};
    out->x = target.x - 2.375f;
    out->y = -2.2f;
    out->spin = target.spin;
    return 1;
}

int plain_hit(ShotTarget target, float, ShotVector* out) {
    return plain_shot(target, out);
}

TEST(SearchThreads, AThreadNotBackAtTheDeadlineDoesNotDelayTheReply) {
    SimulatorApi fast;
    ASSERT_TRUE(load_simulator_at(THREAD_DOUBLE, fast));
    const SimulatorApi gated{nullptr, gated_simulation, plain_shot, plain_hit, nullptr, nullptr};
    gate_open = false;
    // Opens the gate at last, so that a search that waits for the gated
    // thread fails here rather than hanging.
    std::thread watchdog([] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!gate_open.load() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        gate_open = true;
    });
    SearchThreadsHandle threads = start_search_threads_on({&gated}, nullptr);
    const auto start = std::chrono::steady_clock::now();
    const SearchResult r = run_tree_search(threads.get(), fast, opening(), 0,
                                           start + std::chrono::milliseconds(100), DEFAULT_SPREAD);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const bool waited = gate_open.load();
    gate_open = true;
    watchdog.join();
    EXPECT_FALSE(waited);
    EXPECT_LT(seconds, 10.0);
    EXPECT_EQ(r.threads, 1u); // the caller's tree alone
    EXPECT_GT(r.samples, 0u);
    threads.reset();
}

#ifndef _WIN32

TEST(SearchThreads, TheFoldersOfDeadProcessesAloneAreRemoved) {
    namespace fs = std::filesystem;
    const fs::path temporary = private_temporary_folder();
    // A process that has ended, reaped, so its id is free.
    const pid_t child = fork();
    if (child == 0) _exit(0);
    ASSERT_GT(child, 0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    auto folder = [&](const std::string& name) {
        fs::create_directories(temporary / name);
        std::ofstream(temporary / name / "CurlingSimulator-1.dll") << "copy";
        return temporary / name;
    };
    const std::string prefix = PRIVATE_FOLDER_PREFIX;
    const fs::path dead = folder(prefix + std::to_string(child) + "-a1B2c3");
    const std::vector<fs::path> kept = {
        folder(prefix + std::to_string(getpid()) + "-d4E5f6"), // this process's
        folder(prefix + "1-g7H8i9"),                           // a live one's (init)
        folder(prefix + "X1b2C3"),                             // another shape
        folder(prefix + std::to_string(child)),                // no part after the id
        folder("other-" + std::to_string(child) + "-j1K2l3"),
    };
    // A link by the right name, to a folder of the test's: not followed.
    const fs::path target = folder("target");
    fs::create_directory_symlink(target, temporary / (prefix + std::to_string(child) + "-m4N5o6"));

    remove_stale_private_folders();
    EXPECT_FALSE(fs::exists(dead));
    for (const fs::path& p : kept)
        EXPECT_TRUE(fs::exists(p / "CurlingSimulator-1.dll")) << p;
    EXPECT_TRUE(fs::exists(target / "CurlingSimulator-1.dll"));
    fs::remove_all(temporary);
}

// The built player, run to its end on `input`, with `env` added.
test_process::Finished run_player(const std::vector<std::string>& args, const std::string& input,
                                  const std::vector<std::string>& env = {}) {
    test_process::Spawn spawn;
    spawn.args = args;
    spawn.set_env = env;
    test_process::ChildProcess child(spawn);
    EXPECT_TRUE(child.started());
    child.write(input);
    child.close_input();
    return child.finish(std::chrono::seconds(60));
}

// The search's line of one GO, from `err`.
std::string search_line(const std::string& err) {
    const size_t at = err.find("search: ");
    return at == std::string::npos ? "" : err.substr(at, err.find('\n', at) - at);
}

// The line's estimates and candidates: what repeats when the work does.
std::string estimates(const std::string& line) {
    const size_t from = line.find(", win ");
    const size_t to = line.find(" candidates");
    return from == std::string::npos || to == std::string::npos ? line
                                                                : line.substr(from, to - from);
}

const std::string LAST_STONE =
    "NEWGAME\nISREADY\n"
    "POSITION 2.4 4.9 2.0 6.5 2.6 5.2 1.9 4.7 2.9 4.4 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
    "SETSTATE 15 9 10 1\nGO\n";

TEST(SearchThreadsPlayer, EachThreadDealsItsOwnErrorsAndFixedWorkRepeats) {
    const std::vector<std::string> seed = {"CURLING_SIM_SEED=1"};
    const auto four = [&] {
        return run_player(
            {PLAYER_SEARCH_EXE, "--search", "tree", "--threads", "4", "--nodes", "400000"},
            LAST_STONE, seed);
    };
    const test_process::Finished a = four(), b = four();
    const test_process::Finished one =
        run_player({PLAYER_SEARCH_EXE, "--search", "tree", "--threads", "1", "--nodes", "100000"},
                   LAST_STONE, seed);
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_NE(search_line(a.err).find("4 threads"), std::string::npos) << a.err;
    EXPECT_EQ(a.out, b.out);
    EXPECT_EQ(estimates(search_line(a.err)), estimates(search_line(b.err)));
    // Three threads repeating the first one's errors would give exactly the
    // one thread's estimates and candidates.
    EXPECT_NE(estimates(search_line(a.err)), estimates(search_line(one.err)))
        << search_line(a.err) << "\n"
        << search_line(one.err);
}

TEST(SearchThreadsPlayer, ThreadsZeroCountsTheProcessorsTheAffinityAllows) {
    if (std::system("taskset -c 0,1 true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no taskset, or fewer than two processors";
    const test_process::Finished r =
        run_player({"taskset", "-c", "0,1", PLAYER_SEARCH_EXE, "--search", "tree", "--threads", "0",
                    "--nodes", "20000"},
                   LAST_STONE);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(search_line(r.err).find(" 2 threads"), std::string::npos) << r.err;
}

TEST(SearchThreadsPlayer, NoCopyOutlivesAKilledPlayerAndStaleOnesGoAtTheNextStart) {
    namespace fs = std::filesystem;
    const fs::path temporary = private_temporary_folder();
    const std::vector<std::string> env = {"TMPDIR=" + temporary.string()};
    // Killed while its threads load their copies, again and again.
    for (int kill = 0; kill < 10; ++kill) {
        test_process::Spawn spawn;
        spawn.args = {PLAYER_SEARCH_EXE, "--search", "tree", "--threads", "64", "--think", "5"};
        spawn.set_env = env;
        test_process::ChildProcess child(spawn);
        ASSERT_TRUE(child.started());
        child.write(LAST_STONE);
        std::this_thread::sleep_for(std::chrono::milliseconds(2 + 3 * kill));
        child.signal(SIGKILL);
        child.finish(std::chrono::seconds(10));
    }
    for (const auto& entry : fs::directory_iterator(temporary))
        ADD_FAILURE() << "left behind by a killed player: " << entry.path();

    // A copy that a killed process left (on a system where copies are files).
    const pid_t child = fork();
    if (child == 0) _exit(0);
    ASSERT_GT(child, 0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    const fs::path stale = temporary / (PRIVATE_FOLDER_PREFIX + std::to_string(child) + "-x1Y2z3");
    fs::create_directories(stale);
    std::ofstream(stale / "CurlingSimulator-1.dll") << "copy";
    const test_process::Finished r =
        run_player({PLAYER_SEARCH_EXE, "--search", "tree", "--threads", "2", "--nodes", "2000"},
                   LAST_STONE, env);
    EXPECT_EQ(r.status, 0) << r.err;
    for (const auto& entry : fs::directory_iterator(temporary))
        ADD_FAILURE() << "left behind: " << entry.path();
    fs::remove_all(temporary);
}

#endif

} // namespace
