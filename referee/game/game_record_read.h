// Reading a game's JSON record back into the in-memory record, so that a
// recorded game can be drawn again: everything the record holds but the
// motion of its shots, which a replay of the shots gives back.
#pragma once

#include "referee/game/game_record.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace referee {

// The game of one record line (a single game's or a match's, whose extra
// fields are ignored). None, with `error` saying which field is wrong, for a
// line this referee did not write: a missing or mistyped field, a number out
// of range, a shot out of order or by the wrong side, a vector that is not
// finite, or sixteen stones that are not there.
std::optional<GameRecord> read_game_record(const nlohmann::ordered_json& line, std::string& error);

} // namespace referee
