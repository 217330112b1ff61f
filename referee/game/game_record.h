// What a game leaves behind: a plain in-memory record of every end and shot,
// the score, the result and how the game ended. It is what the JSON record,
// the scoreboard and later the pictures are made from.
#pragma once

#include "curling/curling_simulator.h"
#include "referee/game/game_rules.h"
#include "referee/game/shot_info.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace referee {

// The rules a game is played by.
struct GameRules {
    int ends = 10;
    int extra_ends = 2;
    Side first_hammer = Side::B;
    float spread = 0.145f;
    bool free_guard_zone = true;
    double startup_limit = 10.0; // seconds from the start until READYOK
    double shot_limit = 60.0;    // seconds per shot
    double time_budget = 600.0;  // seconds per player and game
};

struct ShotRecord {
    int number = 0; // the shot of the end, 0..15
    Side side = Side::A;
    std::string reply; // as received, escaped (see escape_bytes)
    ShotVector vector{};
    double seconds = 0.0; // from the write of GO to the end of the reply
    bool free_guard_zone_restored = false;
    std::array<StonePos, 16> stones{}; // after the shot
    std::vector<SimFrame> trace;       // the shot's motion, when the game keeps traces
    std::optional<ShotInfo> info;      // what the player said of it, when it said so
};

struct EndRecord {
    int number = 0; // counted from 0; extra ends go on from `ends`
    Side hammer = Side::B;
    std::vector<ShotRecord> shots;
    bool complete = false;       // all 16 stones delivered and scored
    std::array<int, 2> points{}; // by side (index_of)
};

enum class FaultKind {
    failed_to_start, // the program could not be run at all
    no_readyok,      // no READYOK in the startup time
    illegal_reply,
    shot_time_limit,
    time_budget,
    process_ended, // ended, or closed its output or input
};

struct Fault {
    Side side = Side::A;
    FaultKind kind = FaultKind::illegal_reply;
    std::string detail;   // for people: what exactly happened
    std::string received; // the bytes received, escaped
};

enum class Result { a_wins, b_wins, draw, void_game };

enum class EndedBy {
    score,       // played to the end
    fault,       // one player at fault lost
    both_failed, // void: both failed at the same moment
    failed_to_start,
    interrupted, // void: the referee was stopped
};

// The pairs of the two sides are indexed by side (index_of).
struct GameRecord {
    std::array<std::string, 2> players; // the command lines as given
    uint64_t seed = 0;
    std::array<uint64_t, 2> player_seeds{}; // their CURLING_SIM_SEED
    GameRules rules;
    std::vector<EndRecord> ends;
    std::array<int, 2> total{};
    std::array<double, 2> time_used{};
    Result result = Result::void_game;
    EndedBy ended_by = EndedBy::interrupted;
    std::vector<Fault> faults;
    std::string error; // a failure of the referee's own, such as a log it cannot open
    // A log that could not be written in full ("path: reason"). The game and
    // its result stand, but the referee must say so and exit non-zero. Not
    // part of the JSON record: it is about this run, not about the game.
    std::string log_error;
};

} // namespace referee
