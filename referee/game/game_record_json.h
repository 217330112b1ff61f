// The game record as one JSON object, one line of a JSON Lines file.
#pragma once

#include "referee/game/game_record.h"

#include <array>
#include <nlohmann/json.hpp>
#include <string>

namespace referee {

// The record with every field; traces only when the record holds them.
nlohmann::ordered_json game_record_json(const GameRecord& record);

// The record as one line of JSON with its line feed.
std::string game_record_line(const GameRecord& record);

// A single-precision value as the double that prints with the float's
// shortest digits (2.375, not 2.375000000001), read back to the same float,
// so the record and the pictures show the same numbers.
double short_float(float v);
// A side as the record names it: "A" or "B".
nlohmann::ordered_json side_json(Side s);
// A value of each side, indexed by side (index_of), as the record writes it:
// {"A": ..., "B": ...}.
template <class T> nlohmann::ordered_json by_side_json(const std::array<T, 2>& v) {
    return {{"A", v[0]}, {"B", v[1]}};
}
// Sixteen stone positions as [[x, y], ...].
nlohmann::ordered_json stones_json(const StonePos* stones);

// A start position as a line of a positions file holds it: its name, end,
// score before it, hammer, shot and stones; with `in_record`, as a game's
// record holds it, its index in the file and how much of the game is played
// from it in front.
nlohmann::ordered_json start_position_json(const StartPosition& start, bool in_record);

// The faults of a game as the record lists them.
nlohmann::ordered_json faults_json(const std::vector<Fault>& faults);

// Names used in the record and on the result line.
const char* fault_kind_name(FaultKind kind);
const char* result_name(Result result);
const char* ended_by_name(EndedBy ended_by);

} // namespace referee
