// What the one-game, match and tournament commands share in setting up their
// games: checking the players, the game's setup from the options, the games
// at once within the open-file limit, the record, and the seed when none was
// given.
#pragma once

#include "referee/cli/options.h"
#include "referee/game/play_game.h"
#include "referee/match/record_file.h"
#include "referee/report/console_output.h"
#include "referee/report/html_svg_files.h"

#include <cstdint>
#include <string>

namespace referee {

// Whether both players' programs can be run; false with a message naming
// the side and the program otherwise.
bool players_can_run(const MatchOptions& options, std::string& error);

// The setup every game of the command is played with: the players, the
// rules, the logs, and the traces kept when a replay page is to show them.
GameSetup game_setup(const MatchOptions& options, int cancel_fd);

// The games a match plays: --games, or else, from start positions, a pair
// a position (`positions` of them; none: --games' default).
int match_games(const MatchOptions& options, size_t positions);

// Where the command's pictures go.
PictureTargets picture_targets(const MatchOptions& options);

// What a match or a tournament shows as it runs. No one watches output
// that is not a terminal: a line a game there, and the score so far every
// so many games; on a terminal the progress line says as much in place.
ConsoleSettings console_settings(const MatchOptions& options);

// Whether the file at `path` holds anything: a record a new match must not
// append to.
bool holds_anything(const std::string& path);

// The games a match or tournament may play at once within the open-file
// limit, what it asked for if that fits; 0, with the message written, when
// not even one game fits.
int concurrency_within_file_limit(int asked);

// Opens --record for a match or a tournament (`what`, for the message),
// locked before it is read so that no other referee adds to it meanwhile. A
// file that already holds games is refused unless resumed; false, with the
// message written, when the record cannot be used. No --record: true, and
// `record` stays closed.
bool open_command_record(const MatchOptions& options, const std::string& what, RecordFile& record);

// The seed given, or a fresh one from the system's random source.
uint64_t seed_or_fresh(const std::optional<uint64_t>& given);

} // namespace referee
