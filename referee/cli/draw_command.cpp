#include "referee/cli/draw_command.h"

#include "referee/cli/command_setup.h"
#include "referee/cli/messages.h"
#include "referee/game/game_record_read.h"
#include "referee/game/game_replay.h"
#include "referee/report/html_svg_files.h"
#include "referee/report/scoreboard.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>

namespace referee {

namespace {

using json = nlohmann::ordered_json;

// Where a game's line lies in the record: only that is kept of each line,
// so that a record of thousands of games is drawn a game at a time.
struct RecordLine {
    int number = 0;            // the line's line number in the file, from 1
    std::streamoff offset = 0; // where it starts
};

// The games of the record at `path` by their number in it: a match's line by
// its index + 1, a single game's by its place among the games. A game
// recorded twice (an interrupted game played again on --resume) is its last
// line. A last line cut off mid-way is left out with a note; any other line
// that is not JSON is an error.
bool read_record_lines(const std::string& path, std::map<int, RecordLine>& games,
                       std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    std::string text;
    int place = 0;
    for (int number = 1;; ++number) {
        std::streamoff offset = in.tellg();
        if (!std::getline(in, text)) break;
        if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
        json line = json::parse(text, nullptr, false);
        if (line.is_discarded() || !line.is_object()) {
            if (in.eof()) {
                report_error("--draw " + path + " line " + std::to_string(number) +
                             ": cut off, left out");
                break;
            }
            error = path + " line " + std::to_string(number) + ": not a line of JSON";
            return false;
        }
        ++place;
        int game = place;
        if (line.contains("index")) {
            const json& index = line["index"];
            if (!index.is_number_integer() || index.get<int64_t>() < 0 ||
                index.get<int64_t>() >= INT_MAX) {
                error = path + " line " + std::to_string(number) + ": an index out of range";
                return false;
            }
            game = static_cast<int>(index.get<int64_t>()) + 1;
        }
        games[game] = {number, offset};
    }
    if (in.bad()) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    if (games.empty()) {
        error = path + ": holds no game";
        return false;
    }
    return true;
}

// "games 1 to 8", "games 1, 3 and 8", as far as it stays short.
std::string held_games(const std::map<int, RecordLine>& games) {
    if (games.size() == 1) return "only game " + std::to_string(games.begin()->first);
    int first = games.begin()->first, last = games.rbegin()->first;
    if (static_cast<size_t>(last - first + 1) == games.size()) {
        return "games " + std::to_string(first) + " to " + std::to_string(last);
    }
    return std::to_string(games.size()) + " games from " + std::to_string(first) + " to " +
           std::to_string(last);
}

// A tournament's line also names its players, as its pictures show them.
void name_tournament_players(const json& line, GameRecord& record) {
    if (!line.is_object() || !line.contains("names")) return;
    const json& names = line["names"];
    if (!names.is_object()) return;
    for (int s = 0; s < 2; ++s) {
        auto it = names.find(s == 0 ? "A" : "B");
        if (it != names.end() && it->is_string()) record.players[s] = it->get<std::string>();
    }
}

} // namespace

int run_draw_command(const MatchOptions& options) {
    const std::string& path = options.draw_path;
    std::map<int, RecordLine> games;
    std::string error;
    if (!read_record_lines(path, games, error)) {
        report_error("--draw " + error);
        return 2;
    }
    if (options.draw_game) {
        auto it = games.find(*options.draw_game);
        if (it == games.end()) {
            report_error("--game " + std::to_string(*options.draw_game) + ": " + path + " holds " +
                         held_games(games));
            return 2;
        }
        RecordLine chosen = std::move(it->second);
        games.clear();
        games[*options.draw_game] = std::move(chosen);
    }
    PictureTargets targets = picture_targets(options);
    if (!prepare_picture_targets(targets, error)) {
        report_error(error);
        return 2;
    }
    // One game drawn goes to the paths as given; several as a match lays them out.
    bool several = !options.draw_game && games.size() > 1;
    int status = 0;
    for (auto& [number, line] : games) {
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
        name_tournament_players(line_json, *record);
        ReplayCheck check = replay_traces(*record);
        if (!check.first_difference.empty()) {
            report_error("--draw " + where + "game " + std::to_string(number) + " from " +
                         check.first_difference +
                         " on does not replay to the recorded stones (made by another version "
                         "of the physics, or edited): drawn as recorded, without the motion "
                         "of those shots");
        }
        std::vector<std::string> written;
        int game_number = several ? number : 1;
        int game_count = several ? 2 : 1;
        bool ok = write_game_pictures(*record, targets, game_number, game_count, written, error);
        std::printf("Game %d: %s", number, format_result_line(*record).c_str());
        for (const std::string& file : written)
            std::printf("  %s\n", file.c_str());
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
