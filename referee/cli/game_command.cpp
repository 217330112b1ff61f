#include "referee/cli/game_command.h"

#include "referee/cli/command_setup.h"
#include "referee/cli/messages.h"
#include "referee/match/fd_limit.h"
#include "referee/match/match_record.h"
#include "referee/match/record_file.h"
#include "referee/report/html_svg_files.h"
#include "referee/report/picture_names.h"
#include "referee/report/scoreboard.h"

#include <cstdio>
#include <string>
#include <vector>

namespace referee {

int run_game_command(const MatchOptions& options, int interrupt_fd) {
    // Too few open files would void the game at its start: as in a match,
    // the soft limit is raised, or the game refused before it is played.
    ConcurrencyFit fit = fit_concurrency_to_file_limit(1);
    if (fit.concurrency == 0) {
        report_error(fit.note + "; raise it (ulimit -n) to play");
        return 2;
    }
    // Opened and locked before the game, as a match's record is, so a bad
    // path costs no game and no other referee adds to it meanwhile.
    RecordFile record_file;
    if (!options.record_path.empty()) {
        record_file = open_record_file(options.record_path);
        if (record_file.fd < 0) {
            report_error("--record " + record_file.error);
            return 2;
        }
    }
    uint64_t seed = seed_or_fresh(options.seed);
    GameRecord record = play_game(game_setup(options, interrupt_fd), seed);

    if (!options.quiet) {
        std::printf("%s", format_scoreboard(record, options.names).c_str());
        std::printf("Seed: %llu\n", static_cast<unsigned long long>(seed));
    }
    std::printf("%s", format_result_line(record).c_str());
    std::fflush(stdout);

    int status = record.result == Result::void_game ? 1 : 0;
    if (!record.log_error.empty()) {
        report_error("--log " + record.log_error + " (the game's result stands)");
        status = 1;
    }
    // A single game is game 0 of a match of one on its seed.
    PictureTargets pictures = picture_targets(options);
    std::vector<std::string> written;
    std::string picture_error;
    if (!pictures.html_path.empty() || !pictures.svg_dir.empty()) {
        GameRecord shown = record;
        shown.players = picture_players(record.players, options.names);
        write_game_pictures(shown, pictures, 1, 1, written, picture_error);
    }
    drop_traces(record);
    PairingTag names;
    names.names = options.names;
    std::string record_line = match_record_line(record, 0, seed, names);
    if (!picture_error.empty()) {
        report_error(picture_error);
        status = 1;
    }
    if (!options.quiet && !options.html_path.empty() && !written.empty()) {
        std::printf("Replay page: %s\n", written.front().c_str());
    }
    if (!options.quiet && !options.svg_dir.empty()) {
        std::printf("End diagrams: %s\n", options.svg_dir.c_str());
    }
    if (record_file.fd >= 0) {
        std::string error = append_record_line(record_file, record_line);
        std::string closing = close_record_file(record_file);
        if (error.empty()) error = closing;
        if (!error.empty()) {
            report_error("--record " + error);
            status = 1;
        }
    }
    return status;
}

} // namespace referee
