#include "referee/cli/draw_command.h"

#include "referee/cli/command_setup.h"
#include "referee/cli/messages.h"
#include "referee/game/game_record_read.h"
#include "referee/game/game_replay.h"
#include "referee/match/record_merge.h"
#include "referee/report/console_output.h"
#include "referee/report/console_text.h"
#include "referee/report/html_svg_files.h"
#include "referee/report/picture_names.h"
#include "referee/report/scoreboard.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <set>

namespace referee {

namespace {

using json = nlohmann::ordered_json;

// Where a game's line lies in the record: only that is kept of each line,
// so that a record of thousands of games is drawn a game at a time.
struct RecordLine {
    int number = 0;            // the line's line number in the file, from 1
    std::streamoff offset = 0; // where it starts
};

// A game's place in the record: its pairing (from 0; -1 outside a
// tournament) and its number (from 1) in its match or among the games.
using GameKey = std::pair<int, int>;

// The games of the record at `path` by their place in it: a match's line by
// its index + 1, a tournament's by its pairing and index + 1, a single
// game's by its place among the games. A game recorded twice (an
// interrupted game played again on --resume) is its last line. A last line
// cut off mid-way is left out with a note; any other line that is not JSON
// or not a game record, and a record that mixes a tournament's or a match's
// games with others, is an error. `indexed`: the games are a match's or a
// tournament's.
bool read_record_lines(const std::string& path, std::map<GameKey, RecordLine>& games, bool& indexed,
                       std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    std::string text;
    int place = 0;
    std::optional<bool> tournament; // as its first game says
    std::optional<bool> in_match;
    for (int number = 1;; ++number) {
        std::streamoff offset = in.tellg();
        if (!std::getline(in, text)) break;
        if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
        std::string where = path + " line " + std::to_string(number) + ": ";
        json line = json::parse(text, nullptr, false);
        if (line.is_discarded() || !line.is_object()) {
            if (in.eof()) {
                report_error("--draw " + path + " line " + std::to_string(number) +
                             ": cut off, left out");
                break;
            }
            error = where + "not a line of JSON";
            return false;
        }
        if (!read_game_record(line, error)) {
            error = where + error;
            return false;
        }
        ++place;
        GameKey key{-1, place};
        // Each number as a whole number within its bounds, or the line is refused.
        auto whole = [&](const char* name, int64_t bound, int& into) {
            const json& value = line[name];
            if (!value.is_number_integer() || value.get<int64_t>() < 0 ||
                value.get<int64_t>() >= bound) {
                error = where + "its " + name + " is out of range";
                return false;
            }
            into = static_cast<int>(value.get<int64_t>());
            return true;
        };
        if (line.contains("index")) {
            if (!whole("index", INT_MAX, key.second)) return false;
            ++key.second;
        }
        if (in_match && *in_match != line.contains("index")) {
            error = where + (*in_match ? "a game of no match in a match's record"
                                       : "a match's game in a record of single games");
            return false;
        }
        in_match = line.contains("index");
        bool in_tournament = line.contains("pairing");
        if (tournament && *tournament != in_tournament) {
            error = where + (in_tournament ? "a tournament's game in a record of other games"
                                           : "a game of no pairing in a tournament's record");
            return false;
        }
        tournament = in_tournament;
        if (in_tournament && !whole("pairing", MAX_TOURNAMENT_PAIRINGS, key.first)) return false;
        games[key] = {number, offset};
    }
    if (in.bad()) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    if (games.empty()) {
        error = path + ": holds no game";
        return false;
    }
    indexed = *in_match;
    return true;
}

// Why --report would refuse the match's or tournament's record at `path`,
// or empty: what it reads, --draw reads through the same reader, so that a
// line one command refuses, every command refuses.
std::string refused_as_report(const std::string& path, bool tournament) {
    return tournament ? merge_tournament_records({path}, std::nullopt).error
                      : merge_match_records({path}, std::nullopt).error;
}

// "games 1 to 8", "games 1, 3 and 8", as far as it stays short: the
// numbers held, of games or of pairings.
std::string held(const std::set<int>& numbers, const std::string& what) {
    if (numbers.size() == 1) return "only " + what + " " + std::to_string(*numbers.begin());
    int first = *numbers.begin(), last = *numbers.rbegin();
    if (static_cast<size_t>(last - first + 1) == numbers.size()) {
        return what + "s " + std::to_string(first) + " to " + std::to_string(last);
    }
    return std::to_string(numbers.size()) + " " + what + "s from " + std::to_string(first) +
           " to " + std::to_string(last);
}

// The games numbers of `pairing` in `games`, or the pairings (from 1) when
// `pairing` is none.
std::set<int> numbers_held(const std::map<GameKey, RecordLine>& games, std::optional<int> pairing) {
    std::set<int> out;
    for (const auto& [key, line] : games) {
        if (!pairing) {
            out.insert(key.first + 1);
        } else if (key.first == *pairing) {
            out.insert(key.second);
        }
    }
    return out;
}

// Keeps only the games --pairing and --game choose; false with the message
// written when the record holds none such.
bool choose_games(const MatchOptions& options, std::map<GameKey, RecordLine>& games) {
    const std::string& path = options.draw_path;
    bool tournament = games.begin()->first.first >= 0;
    std::optional<int> pairing;
    if (options.draw_pairing) {
        if (!tournament) {
            report_error("--pairing: " + path +
                         " is a game's or a match's record, not a tournament's");
            return false;
        }
        pairing = *options.draw_pairing - 1;
        if (numbers_held(games, pairing).empty()) {
            report_error("--pairing " + std::to_string(*options.draw_pairing) + ": " + path +
                         " holds " + held(numbers_held(games, std::nullopt), "pairing"));
            return false;
        }
    } else if (tournament && options.draw_game) {
        report_error("--game: " + path +
                     " is a tournament's record: --pairing P names the pairing whose game it is");
        return false;
    }
    std::map<GameKey, RecordLine> chosen;
    for (auto& [key, line] : games) {
        bool in_pairing = !pairing || key.first == *pairing;
        if (in_pairing && (!options.draw_game || key.second == *options.draw_game))
            chosen.emplace(key, line);
    }
    if (chosen.empty()) {
        std::string of = pairing ? "pairing " + std::to_string(*pairing + 1) + " of " : "";
        report_error("--game " + std::to_string(*options.draw_game) + ": " + of + path + " holds " +
                     held(numbers_held(games, pairing.value_or(-1)), "game"));
        return false;
    }
    games = std::move(chosen);
    return true;
}

// The players as the line's pictures show them: by the names a
// tournament's line, or a named match's, gives them, else by the short
// form of their commands.
void name_players(const json& line, GameRecord& record) {
    std::array<std::string, 2> given;
    const json* names = line.is_object() && line.contains("names") ? &line["names"] : nullptr;
    if (names && names->is_object()) {
        for (int s = 0; s < 2; ++s) {
            auto it = names->find(s == 0 ? "A" : "B");
            if (it != names->end() && it->is_string()) given[s] = it->get<std::string>();
        }
    }
    if (given[0].empty() || given[1].empty()) given = {};
    record.players = picture_players(record.players, given);
}

} // namespace

int run_draw_command(const MatchOptions& options) {
    const std::string& path = options.draw_path;
    std::map<GameKey, RecordLine> games;
    std::string error;
    bool indexed = false;
    if (!read_record_lines(path, games, indexed, error)) {
        report_error("--draw " + error);
        return 2;
    }
    if (indexed) {
        error = refused_as_report(path, games.begin()->first.first >= 0);
        if (!error.empty()) {
            report_error("--draw " + error);
            return 2;
        }
    }
    if (!choose_games(options, games)) return 2;
    PictureTargets targets = picture_targets(options);
    if (!prepare_picture_targets(targets, error)) {
        report_error(error);
        return 2;
    }
    // One game drawn goes to the paths as given, several as a match lays
    // them out; a tournament's every pairing apart, as it laid them out.
    bool pairings_apart = games.begin()->first.first >= 0 && !options.draw_pairing;
    bool several = !options.draw_game && games.size() > 1;
    int status = 0;
    for (auto& [key, line] : games) {
        auto [pairing, number] = key;
        std::string where = path + " line " + std::to_string(line.number) + ": ";
        std::ifstream in(path, std::ios::binary);
        std::string text;
        in.seekg(line.offset);
        if (!std::getline(in, text)) {
            report_error("--draw " + where + "no longer readable");
            return 2;
        }
        const json line_json = json::parse(text, nullptr, false);
        std::optional<GameRecord> record = read_game_record(line_json, error);
        if (!record) {
            report_error("--draw " + where + error);
            return 2;
        }
        name_players(line_json, *record);
        std::string game = "game " + std::to_string(number);
        if (pairing >= 0) game = "pairing " + std::to_string(pairing + 1) + ", " + game;
        ReplayCheck check = replay_traces(*record);
        if (!check.first_difference.empty()) {
            report_error("--draw " + where + game + " from " + check.first_difference +
                         " on does not replay to the recorded stones (made by another version "
                         "of the physics, or edited): drawn as recorded, without the motion "
                         "of those shots");
        }
        std::vector<std::string> written;
        PictureTargets to = targets;
        if (pairings_apart) {
            PairingTag tag;
            tag.pairing = pairing;
            to = pairing_picture_targets(targets, tag);
        }
        bool numbered = several || pairings_apart; // as a tournament numbers them all
        bool ok = write_game_pictures(*record, to, numbered ? number : 1, numbered ? 2 : 1, written,
                                      error);
        game[0] = 'G';
        if (pairing >= 0) {
            game[0] = 'P';
            game += " (" + console_text(record->players[0]) + " vs " +
                    console_text(record->players[1]) + ")";
        }
        std::printf("%s: %s", game.c_str(), format_result_line(*record).c_str());
        for (const std::string& file : written)
            std::printf("  %s\n", console_text(file).c_str());
        if (!ok) {
            report_error(error);
            status = 1;
            break;
        }
    }
    std::fflush(stdout);
    return status;
}

} // namespace referee
