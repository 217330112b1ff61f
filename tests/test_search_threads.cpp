// The tree search's threads each on a private instance of the library: a
// double that counts calls made from two threads at once into one instance
// finds none, while the same search on one shared instance finds some (so
// the double can tell); the private copies leave no file or folder behind.
#include "sim/shared_library.h"
#include "sim/simulator_api.h"
#include "strategy/search_threads.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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

    const TreeSearchResult r = run_tree_search(apis, opening(), 200000, 20.0, 0.145f);
    EXPECT_GE(r.simulations, 200000u);
    for (const SimulatorApi* api : apis)
        EXPECT_EQ(clashes(*api), 0);

    // The control: four threads on one instance clash.
    const std::vector<const SimulatorApi*> shared(4, &first);
    run_tree_search(shared, opening(), 200000, 20.0, 0.145f);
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

} // namespace
