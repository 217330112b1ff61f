// One whole game between two player programs, from starting them to ending
// and reaping them. Everything a game needs is passed in or lives on its own
// stack (its generator, its processes, its log files), so several games can
// run at once on several threads.
#pragma once

#include "referee/game/game_log.h"
#include "referee/game/game_record.h"
#include "referee/game/player_process.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace referee {

// A seat the referee serves itself in place of a program (a person's): it
// opens the link's pipes as start_player does and then speaks the protocol
// on them, so the game treats it as any player; it hears of the game as it
// goes. Its own limits stand in for the rules' shot limit and time budget.
struct LocalSeat {
    std::function<StartResult(PlayerProcess&)> start;
    // After the game's start, every shot and every end, and once more with
    // `over` when the game has ended and its record is whole.
    std::function<void(const GameRecord&, bool over)> on_progress;
    // Why no reply came in time, for the record of a fault on time.
    std::function<std::string()> describe_silence;
    double shot_limit = 60.0;
    double time_budget = 600.0;
};

struct GameSetup {
    // By side (index_of): each player's program and arguments, and its
    // command line for the record.
    std::array<std::vector<std::string>, 2> words;
    std::array<std::string, 2> names;
    GameRules rules;
    std::optional<StartPosition> start; // none: from the empty first end
    std::string log_dir;            // empty: no log files, the players' standard error discarded
    std::string log_tag;            // prefix of this game's file names in `log_dir`
    size_t log_cap = MAX_LOG_BYTES; // bytes each log file may hold
    bool keep_traces = false;       // keep each shot's motion in the record
    int cancel_fd = -1;             // when readable, the game stops as void (interrupted)
    int end_grace_ms = 500;         // between SIGTERM and SIGKILL when a player is ended
    std::array<const LocalSeat*, 2> seats{}; // by side: a seat in place of the program, or null
};

// Plays the game on `seed`: the same seed and the same programs give the same
// game. Never throws for anything a player does; every way a game can end is
// in the record.
GameRecord play_game(const GameSetup& setup, uint64_t seed);

// The CURLING_SIM_SEED of a side, derived from the game's seed so that the two
// sides differ and neither is the game's own.
uint64_t player_seed(uint64_t game_seed, Side side);

} // namespace referee
