// What a player says of its own shot, when the referee asks for it: the
// `INFO` lines it may send before its BESTSHOT, as the record keeps them.
// The extension is optional on both sides, so nothing here may fault a
// player: a line that does not read is simply no information.
#pragma once

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace referee {

// The call in a curler's words and what the player thinks of it; each part
// is optional, as the player chose to say it.
struct ShotInfo {
    std::string kind;                            // "draw", "take-out", ...; empty: not said
    std::optional<std::array<double, 2>> target; // the aim on the sheet, metres
    std::optional<int> stone;                    // the slot of the stone it plays on
    std::optional<double> weight;                // metres beyond the target; 0 a draw's weight
    std::optional<int> spin;                     // 0 clockwise, 1 counter-clockwise
    std::optional<double> win;                   // its win probability, 0 to 1
    std::optional<uint64_t> nodes;               // its work: simulations or positions
    std::optional<double> time;                  // seconds it thought
};

// The longest INFO line the referee reads, its line break included; a
// longer one is skipped whole and says nothing.
inline constexpr size_t MAX_INFO_LINE = 256;

// How the bytes at hand start, for INFO: no INFO line, perhaps the start of
// one (wait for more), or a whole line of `length` bytes, line break included.
enum class InfoStart { none, partial, line };
struct InfoScan {
    InfoStart start = InfoStart::none;
    size_t length = 0;
};
InfoScan scan_info_start(std::string_view bytes);

// The information of one INFO line (without its line break): `INFO`, then
// keys each followed by its values, in this order and each at most once,
// any of them left out:
//   kind WORD  target X Y  stone N  weight W  spin S  win P  nodes N  time T
// Nothing when the line is malformed in any way or says nothing.
std::optional<ShotInfo> parse_info_line(std::string_view line);

// As the record writes it: an object with the parts said.
nlohmann::ordered_json shot_info_json(const ShotInfo& info);

// The record's object read back, held to the same ranges as a line; throws
// std::invalid_argument for anything else.
ShotInfo read_shot_info(const nlohmann::ordered_json& value);

} // namespace referee
