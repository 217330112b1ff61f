// What is made of a game once it is played, the same for a single game and
// for each game of a match: its pictures written, the traces kept for them
// dropped, and its line of the record.
#pragma once

#include "referee/game/game_record.h"
#include "referee/report/html_svg_files.h"

#include <cstdint>
#include <string>
#include <vector>

namespace referee {

struct GameOutputs {
    std::string record_line;           // with its line feed
    std::vector<std::string> pictures; // the files written
    std::string picture_error;         // the first picture that could not be written
};

// Writes the pictures of game `index` (from 0) of `games`, then clears the
// record's traces, so the record line is the same with pictures or without.
GameOutputs finish_game(GameRecord& record, const PictureTargets& pictures, int index, int games,
                        uint64_t match_seed);

} // namespace referee
