// curling-player: a computer curling player that a game server runs with its
// standard input and output as the link. Built twice: curling-player answers
// with the rule set unless told otherwise, curling-player-search with the
// search (PLAYER_SEARCH_BY_DEFAULT), for servers that pass no arguments.
#include "app/options.h"
#include "app/processors.h"
#include "app/search_bench.h"
#include "app/transport.h"
#include "link/dispatcher.h"
#include "model/game_state.h"
#include "model/output.h"
#include "search/search_params.h"
#include "search/threads.h"
#include "sim/simulator_api.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#ifndef PLAYER_SEARCH_BY_DEFAULT
#define PLAYER_SEARCH_BY_DEFAULT 0
#endif

namespace {

// Replies through the transport, diagnostic lines to standard error.
struct StandardStreams final : Output {
    bool reply(const char* text) override { return send_message(text); }
    void diagnostic(std::string_view head, std::string_view tail) override {
        // An empty view may hold no pointer at all, which fwrite must not see.
        if (!head.empty()) std::fwrite(head.data(), 1, head.size(), stderr);
        if (!tail.empty()) std::fwrite(tail.data(), 1, tail.size(), stderr);
        std::fputc('\n', stderr);
        std::fflush(stderr);
    }
};

GameState game_state;    // the one live record, all zero at start
SimulatorApi simulator;  // loaded once, never unloaded
StandardStreams streams; // the server link and the diagnostic stream
SearchPlayer search;     // the search's state across a game's shots
char message[1024];      // the receive buffer, reused for every read

// The tree's threads beside the first, which uses the library loaded at
// start; each loads its own private instance in the background.
SearchThreadsHandle start_threads() {
    uint32_t threads = search.settings.threads;
    if (threads == 0) threads = usable_processors();
    if (threads <= 1) return nullptr;
    return start_search_threads(simulator, threads - 1, std::getenv("CURLING_SIM_SEED"));
}

} // namespace

// Reads the options, loads the simulator, then reads and dispatches messages
// until standard input ends.
int main(int argc, char** argv) {
    PlayerOptions options;
    options.search = PLAYER_SEARCH_BY_DEFAULT != 0;
    std::string error;
    if (!parse_options(argc, argv, options, error)) {
        std::fprintf(stderr, "%s: %s (see --help)\n", argv[0], error.c_str());
        return 2;
    }
    for (const std::string& note : options.notes)
        std::fprintf(stderr, "%s: %s\n", argv[0], note.c_str());
    if (options.version) {
        std::printf("%s %s\n",
                    PLAYER_SEARCH_BY_DEFAULT ? "curling-player-search" : "curling-player",
                    CURLING_VERSION);
        return 0;
    }
    if (options.help) {
        const std::string text = options_help(argv[0], PLAYER_SEARCH_BY_DEFAULT != 0);
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    if (options.param_help) {
        const std::string text = search_params_help();
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    search.settings = options.settings;
    if (!load_simulator(simulator)) {
        streams.diagnostic("failed to load CurlingSimulator.dll", "");
        return 1;
    }
    if (options.bench) {
        bool ok = false;
        run_search_bench(simulator, options.bench_nodes, ok);
        if (!ok) streams.diagnostic("CurlingSimulator.dll has no SetSimulationSeed", "");
        return ok ? 0 : 1;
    }
    SearchPlayer* searcher = options.search ? &search : nullptr;
    SearchThreadsHandle threads;
    if (searcher && search.settings.kind == SearchKind::tree) threads = start_threads();
    search.threads = threads.get();
    for (;;) {
        std::memset(message, 0, sizeof message);
        // One byte less than the buffer, so the text is always terminated.
        if (!read_message(message, sizeof message - 1)) break;
        handle_message(game_state, simulator, streams, message, searcher);
    }
    search.threads = nullptr;
    threads.reset();
    return 0;
}
