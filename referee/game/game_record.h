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

// The bounds of the rules: the referee plays by no others, so its records
// hold no others either, and a record that does is not one of its games.
inline constexpr int MAX_ENDS = 100; // regular ends, at least 1
inline constexpr int MAX_EXTRA_ENDS = 100;
inline constexpr float MAX_SPREAD = 10.0f;       // metres, at least 0
inline constexpr double MAX_LIMIT_SECONDS = 1e6; // of each time limit, above 0
inline constexpr int MAX_END_POINTS = 8;         // every stone of one side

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

// A position a game starts from instead of the empty first end: an end
// part played, with the score before it. Its stones are by slot, as the
// game state has them (the side without the hammer's in the even slots);
// slots from `shot` on are not delivered yet and lie at 0 0.
struct StartPosition {
    int index = 0;              // in the file of positions it came from, from 0
    std::string name;           // as the file names it, for people
    bool end_only = false;      // the game is that end alone, not the rest of the game
    int end = 0;                // counted from 0, as EndRecord::number
    std::array<int, 2> score{}; // before the end, by side (index_of)
    Side hammer = Side::B;
    int shot = 0; // stones delivered, the next shot's number
    std::array<StonePos, 16> stones{};
};

// The pairs of the two sides are indexed by side (index_of).
struct GameRecord {
    std::array<std::string, 2> players; // the command lines as given
    uint64_t seed = 0;
    std::array<uint64_t, 2> player_seeds{}; // their CURLING_SIM_SEED
    GameRules rules;
    std::optional<StartPosition> start; // none: from the empty first end
    std::vector<EndRecord> ends;        // from the start's end on, its first shot the start's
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
