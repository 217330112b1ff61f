// Reading a game's JSON record back into the in-memory record: the one
// reader of the record format, beside its writer (game_record_json.h), so
// that every command that reads a record (a match resumed, a report, a
// drawing, a tournament) takes and refuses the same lines. It gives back
// everything the record holds but the motion of its shots, which a replay
// of the shots gives back.
#pragma once

#include "referee/game/game_record.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace referee {

// The game of one record line (a single game's or a match's, whose extra
// fields are ignored). None, with `error` saying which field is wrong, for a
// line this referee did not write: a missing or mistyped field, a number out
// of range (the rules out of the bounds the referee plays by), a shot out of
// order or by the wrong side, a vector that is not finite, sixteen stones
// that are not there, or a game no referee could have played (see
// impossible_game).
std::optional<GameRecord> read_game_record(const nlohmann::ordered_json& line, std::string& error);

// The position of a line of a positions file, or of a record's "start"
// without its index and play: its end, score before it (each side at most
// every stone of the ends before), hammer, shot and stones, each delivered
// stone in play or out of play at 0 0, each stone still to come at 0 0.
// Throws std::exception saying which field is wrong.
StartPosition read_start_position(const nlohmann::ordered_json& position);

// A value of a record line as the record writes it (bytes that are not
// UTF-8 replaced), for a message that quotes it.
std::string record_json_text(const nlohmann::ordered_json& value);

// A whole number of a record line from `low` to `high`; throws
// std::out_of_range naming `what` for anything else, where a plain
// conversion would wrap or be undefined.
long long record_whole(const nlohmann::ordered_json& value, long long low, long long high,
                       const char* what);

// A 64-bit seed of a record line; throws std::out_of_range naming `what`
// for anything else.
uint64_t record_seed(const nlohmann::ordered_json& value, const char* what);

} // namespace referee
