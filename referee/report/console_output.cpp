#include "referee/report/console_output.h"

#include "referee/report/console_text.h"
#include "referee/report/picture_names.h"
#include "referee/report/progress_line.h"
#include "referee/report/scoreboard.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace referee {

namespace {

// "one vs three: " in a tournament, as a terminal may show the names;
// empty in a match.
std::string pairing_names(const PairingTag& tag) {
    if (tag.pairing < 0) return {};
    return console_text(tag.names[0]) + " vs " + console_text(tag.names[1]) + ": ";
}

} // namespace

std::string format_game_line(const GameInMatch& game, const GameRecord& record) {
    // Counted from 1 for people, as the pictures are; the record's index from 0.
    char head[128];
    std::snprintf(head, sizeof head, "Game %d of %d, seed %llu, hammer %c: ", game.index + 1,
                  game.games, static_cast<unsigned long long>(game.seed),
                  letter(game.first_hammer));
    return pairing_names(game.tag) + head + format_result_line(record);
}

PictureTargets pairing_picture_targets(const PictureTargets& targets, const PairingTag& tag) {
    if (tag.pairing < 0) return targets;
    namespace fs = std::filesystem;
    std::string mark = "pairing-" + std::to_string(tag.pairing + 1);
    PictureTargets out;
    if (!targets.html_path.empty()) {
        fs::path p(targets.html_path);
        out.html_path =
            (p.parent_path() / (p.stem().string() + "-" + mark + p.extension().string())).string();
    }
    if (!targets.svg_dir.empty()) out.svg_dir = (fs::path(targets.svg_dir) / mark).string();
    return out;
}

void ConsoleOutput::write_line(const std::string& line) {
    if (settings_.progress_line) clear_progress();
    std::fputs(line.c_str(), settings_.out);
    std::fflush(settings_.out);
    last_drawn_ = {}; // the progress line drawn again at once, below the line
}

void ConsoleOutput::game_started(const GameInMatch& game) {
    if (!settings_.started_lines || !settings_.out) return;
    char line[128];
    std::snprintf(line, sizeof line, "Started game %d of %d, seed %llu, hammer %c\n",
                  game.index + 1, game.games, static_cast<unsigned long long>(game.seed),
                  letter(game.first_hammer));
    std::lock_guard lock(mutex_);
    write_line(pairing_names(game.tag) + line);
}

void ConsoleOutput::game_finished(const GameInMatch& game, const GameRecord& record) {
    PictureTargets pictures = pairing_picture_targets(settings_.pictures, game.tag);
    std::string error;
    if (!pictures.svg_dir.empty() && game.tag.pairing >= 0) {
        std::error_code ignored; // a folder that cannot be made is told by the writing below
        std::filesystem::create_directory(pictures.svg_dir, ignored);
    }
    if (!pictures.html_path.empty() || !pictures.svg_dir.empty()) {
        // Outside the lock: each game's pictures are files of their own.
        std::vector<std::string> written;
        GameRecord shown = record;
        shown.players = picture_players(record.players, game.tag.names);
        write_game_pictures(shown, pictures, game.index + 1, game.games, written, error);
    }
    std::lock_guard lock(mutex_);
    if (picture_error_.empty()) picture_error_ = error;
    if (settings_.game_lines && settings_.out) write_line(format_game_line(game, record));
}

void ConsoleOutput::interval_report(const ProgressCounts& counts, const PairingTag& tag,
                                    const MatchGames& games, bool last) {
    std::lock_guard lock(mutex_);
    if (settings_.progress_line) {
        // Redrawn at most a few times a second: each drawing counts every
        // game. The last drawing stays, with a line break, above the table.
        auto now = std::chrono::steady_clock::now();
        if (last || now - last_drawn_ >= std::chrono::milliseconds(200)) {
            last_drawn_ = now;
            std::string line = format_progress(counts, tally_match(games), tag);
            if (last) {
                finish_progress(line);
            } else {
                show_progress(line);
            }
        }
    }
    // Games of a record being resumed are not news; nor, in a tournament,
    // those of the pairing before.
    if (reported_ < 0 || counts.done < reported_) reported_ = counts.done;
    int every = settings_.interval;
    bool due = every > 0 && counts.done / every > reported_ / every;
    // Not at the end: the table follows.
    if (due && settings_.out && !last && counts.done < counts.total) {
        reported_ = counts.done;
        write_line("Progress: " + format_progress(counts, tally_match(games), tag) + "\n");
    }
}

std::string ConsoleOutput::picture_error() const {
    std::lock_guard lock(mutex_);
    return picture_error_;
}

} // namespace referee
