// Where a game's pictures go on disk, and writing them: the replay page
// (--html FILE) and one diagram per scored end (--svg DIR).
//
// With several games, game 1's page is FILE itself and game k's is FILE with
// "-k" before its extension (replay.html, replay-2.html, ...); a single
// game's diagrams are DIR/end-01.svg, DIR/end-02.svg, ..., and with several
// games each game has its own folder DIR/game-1/, DIR/game-2/, ...
#pragma once

#include "referee/game/game_record.h"

#include <string>
#include <vector>

namespace referee {

struct PictureTargets {
    std::string html_path; // empty: no page
    std::string svg_dir;   // empty: no diagrams
};

// Checks before any game is played that its pictures can be written, so a
// bad path costs no game: the page's folder and the diagrams' folder are made
// when missing and must be writable. False with a message otherwise.
bool prepare_picture_targets(const PictureTargets& targets, std::string& error);

// The page of game `game_number` (counted from 1).
std::string numbered_html_path(const std::string& path, int game_number);

// The report page of a match whose games' pages are `path`: `path` with
// "-report" before its extension (replay-report.html beside replay.html).
std::string report_html_path(const std::string& path);

// The diagrams' folder of game `game_number` of `games`.
std::string game_svg_dir(const std::string& dir, int game_number, int games);

// "end-01.svg" for the end counted from 0 as `end_number` 0.
std::string end_svg_name(int end_number);

// Writes `text` to a temporary file beside `path` and renames it into
// place, so a reader never finds half a file and a failed write leaves no
// wreck. False with "path: reason" otherwise.
bool write_whole_file(const std::string& path, const std::string& text, std::string& error);

// Writes the page and the diagrams of one game, each file whole or with an
// error. Returns false with a message at the first failure; the paths
// written so far are appended to `written`.
bool write_game_pictures(const GameRecord& record, const PictureTargets& targets, int game_number,
                         int games, std::vector<std::string>& written, std::string& error);

} // namespace referee
