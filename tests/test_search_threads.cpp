// The tree search's threads each on a private instance of the library: a
// double that counts calls made from two threads at once into one instance
// finds none, while the same search on one shared instance finds some (so
// the double can tell); the private copies leave no file behind.
#include "sim/shared_library.h"
#include "sim/simulator_api.h"
#include "strategy/search_threads.h"

#include <gtest/gtest.h>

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

TEST(SearchThreads, EachThreadCallsOnlyItsOwnInstance) {
    SimulatorApi first;
    ASSERT_TRUE(load_simulator_at(THREAD_DOUBLE, first));
    std::vector<SimulatorApi> copies(3);
    std::vector<std::string> files(3);
    for (unsigned i = 0; i < copies.size(); ++i)
        ASSERT_TRUE(load_simulator_copy(first, i + 1, copies[i], files[i]));
    std::vector<const SimulatorApi*> apis{&first};
    for (const SimulatorApi& c : copies)
        apis.push_back(&c);

    const TreeSearchResult r = run_tree_search(apis, opening(), 200000, 20.0, 0.145f);
    EXPECT_GE(r.simulations, 200000u);
    for (const SimulatorApi* api : apis)
        EXPECT_EQ(clashes(*api), 0);

    // The control: four threads on one instance clash.
    const std::vector<const SimulatorApi*> shared(4, &first);
    run_tree_search(shared, opening(), 200000, 20.0, 0.145f);
    EXPECT_GT(clashes(first), 0);

    for (unsigned i = 0; i < copies.size(); ++i) {
        unload_simulator_copy(copies[i], files[i]);
        if (!files[i].empty()) {
            EXPECT_FALSE(std::filesystem::exists(files[i])) << files[i];
        }
    }
    // Nothing of this process's copies is left in the temporary folder.
    const std::string prefix = "curling-simulator-" + std::to_string(process_id()) + "-";
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
        EXPECT_NE(entry.path().filename().string().rfind(prefix, 0), 0u) << entry.path();
}

TEST(SearchThreads, ACopyOfNoLibraryIsRefusedAndLeavesNothing) {
    SimulatorApi none{};
    SimulatorApi copy;
    std::string file;
    EXPECT_FALSE(load_simulator_copy(none, 9, copy, file));
    EXPECT_EQ(copy.handle, nullptr);
    EXPECT_TRUE(file.empty());
}

} // namespace
