// The referee's command line.
#pragma once

#include "referee/game/game_record.h"
#include "referee/match/match_plan.h"
#include "referee/match/statistics.h"
#include "referee/match/tournament.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace referee {

struct LocalSeat;

// The word that, in place of a player's command line, seats a person.
inline constexpr const char* HUMAN_WORD = "human";

struct MatchOptions {
    // By side (index_of): each player's command line as given, and split as
    // a shell splits words.
    std::array<std::string, 2> players;
    std::array<std::vector<std::string>, 2> words;
    // By side, the names given with name=NAME before the players; when one
    // side has one, the other is known by its command. Both empty: unnamed.
    std::array<std::string, 2> names;
    GameRules rules;
    std::optional<uint64_t> seed; // none: a fresh one, printed so the game can be replayed
    std::string record_path;      // JSON Lines file the game's record is appended to
    std::string log_dir;
    std::string html_path; // the replay page of the game, when given
    std::string svg_dir;   // the diagrams of its ends, when given
    bool quiet = false;
    int games = 1; // a match: pairs on one seed, the first hammer swapped
    int concurrency = 1;
    std::optional<SprtSettings> sprt;
    bool resume = false;                   // play only the games --record does not hold yet
    bool games_given = false;              // --games was on the command line
    Shard shard;                           // --shard K/N: the part of the match played here
    std::vector<std::string> report_paths; // --report: records to merge, no game played
    bool verbose = false;                  // a line a game in a match, on a terminal too
    int interval = 10; // off a terminal, the score so far every N games of a match; 0: never
    std::optional<TournamentKind> tournament; // many players; `players` and `words` unused
    std::vector<Entrant> entrants;            // of a tournament, in the order given
    std::string draw_path;                    // --draw: a record whose pictures are drawn
    std::optional<int> draw_game;             // --game: the one game of it drawn
    std::optional<int> draw_pairing;          // --pairing: of a tournament's, the one drawn
    std::string positions_path;               // --positions: the games start from these
    bool positions_end_only = false;          // --positions-play end: only each position's end
    std::optional<Side> human;                // the side a person plays at the seat's page
    double human_time = 300.0;                // seconds a person has for each shot
    int human_port = 0;                       // the seat's port; 0: any free one
    const LocalSeat* seat = nullptr;          // the person's seat while it is open
};

struct ParsedOptions {
    bool run = false;  // false: exit at once with `exit_code`
    int exit_code = 0; // 0 after --help or --version, 2 for bad arguments
    std::string text;  // the help or the version (for standard output), or
                       // what is wrong with the arguments, in one line without
                       // the program's name
};

// Reads the command line into `out`; checks ranges and splits the player
// commands, so a game is only started on arguments that make sense. A
// mistyped option is named with the nearest one; the players' programs are
// not looked at here (see program_problem).
ParsedOptions parse_options(int argc, const char* const* argv, MatchOptions& out);

} // namespace referee
