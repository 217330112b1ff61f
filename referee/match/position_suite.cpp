/*
 * Turns a file of JSON lines into the start positions of a match and picks each game's start from
 * them. The reader stops at the first bad line and returns an empty list with `error` set, so a
 * partly read suite never reaches its caller. match_game_start works on a list read this way and
 * needs it to hold at least one position.
 */
#include "referee/match/position_suite.h"

#include "referee/game/game_record_read.h"
#include "referee/game/start_position.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace referee {

std::vector<StartPosition> read_position_suite(const std::string& path, const GameRules& rules,
                                               bool end_only, std::string& error) {
    std::vector<StartPosition> out;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": " + std::strerror(errno);
        return {};
    }
    std::string text;
    // Counts blank lines too, since `continue` still runs the increment: the number in an error is
    // the line's place in the file.
    for (int number = 1; std::getline(in, text); ++number) {
        if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
        std::string where = path + " line " + std::to_string(number) + ": ";
        // With exceptions off, malformed text comes back as a discarded value, which the next test
        // catches.
        auto line = nlohmann::ordered_json::parse(text, nullptr, false);
        if (line.is_discarded() || !line.is_object()) {
            error = where + "not a line of JSON";
            return {};
        }
        if (out.size() >= static_cast<size_t>(MAX_POSITIONS)) {
            error = where + "more than " + std::to_string(MAX_POSITIONS) + " positions";
            return {};
        }
        try {
            StartPosition p = read_start_position(line);
            p.index = static_cast<int>(out.size());
            p.end_only = end_only;
            if (std::string unplayable = unplayable_start(rules, p); !unplayable.empty()) {
                error = where + "not playable under these rules: " + unplayable;
                return {};
            }
            out.push_back(std::move(p));
        } catch (const std::exception& e) {
            error = where + "not a position (" + e.what() + ")";
            return {};
        }
    }
    // getline ends the loop on a read error just as at the end of the file; without this test a
    // suite cut short would pass as whole.
    if (in.bad()) {
        error = path + ": " + std::strerror(errno);
        return {};
    }
    if (out.empty()) error = path + ": holds no position";
    return out;
}

// With 3 positions, games 4 and 5 play position 2, game 5 with sides swapped, and game 6 wraps
// round to position 0. `index` must not be negative.
StartPosition match_game_start(const std::vector<StartPosition>& positions, int index) {
    const StartPosition& p = positions[static_cast<size_t>(index / 2) % positions.size()];
    return index % 2 == 0 ? p : swapped_sides(p);
}

} // namespace referee
