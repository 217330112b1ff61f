#include "referee/cli/match_command.h"

#include "referee/cli/command_setup.h"
#include "referee/cli/messages.h"
#include "referee/match/match.h"
#include "referee/match/match_results.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace referee {

namespace {

bool holds_anything(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

} // namespace

int run_match_command(const MatchOptions& options, int interrupt_fd) {
    MatchSetup setup;
    setup.game = game_setup(options, -1);
    setup.games = options.games;
    setup.concurrency = options.concurrency;
    setup.sprt = options.sprt;
    setup.record_path = options.record_path;
    setup.interrupt_fd = interrupt_fd;
    setup.progress = isatty(2) != 0;
    setup.pictures = picture_targets(options);
    if (!options.quiet) setup.out = stdout;

    std::optional<uint64_t> seed = options.seed;
    if (options.resume) {
        MatchRecordRead read = read_match_record(
            options.record_path, {options.player_a, options.player_b, options.rules, seed});
        if (!read.error.empty()) {
            report_error("--resume: " + read.error +
                         "; the record belongs to another match: resume it with the options it "
                         "was made with, or use another file");
            return 2;
        }
        if (!seed) seed = read.match_seed;
        int beyond = 0;
        for (const RecordedGame& g : read.games)
            beyond += g.index >= options.games;
        if (beyond > 0) {
            report_error("the record holds " + std::to_string(beyond) +
                         (beyond == 1 ? " game" : " games") + " beyond --games " +
                         std::to_string(options.games) + ", not counted");
        }
        setup.recorded = std::move(read.games);
    } else if (!options.record_path.empty() && holds_anything(options.record_path)) {
        report_error("--record " + options.record_path +
                     " already holds games: --resume continues the match in it, or name "
                     "another file");
        return 2;
    }
    setup.seed = seed_or_fresh(seed);

    FILE* record_file = nullptr;
    if (!options.record_path.empty()) {
        std::string error;
        record_file = open_record(options.record_path, error);
        if (!record_file) {
            report_error(error);
            return 2;
        }
    }
    setup.record_file = record_file;
    if (!options.quiet) {
        unsigned long long first = setup.seed;
        std::printf("Match of %d games, seed %llu: games 1 and 2 on seed %llu, 3 and 4 on %llu, "
                    "...\n",
                    options.games, first, first, first + 1);
        std::fflush(stdout);
    }

    MatchSummary summary = run_match(setup);

    if (record_file && std::fclose(record_file) != 0 && summary.error.empty()) {
        summary.error = "--record " + options.record_path + ": " + std::strerror(errno);
    }
    MatchTally tally = tally_match(summary.games);
    std::printf("A: %s\nB: %s\n", options.player_a.c_str(), options.player_b.c_str());
    std::printf("%s", format_match_table(tally, options.games, summary.sprt).c_str());
    if (summary.interrupted) {
        std::printf("Interrupted: %d of %d games counted; --resume plays the rest\n", tally.games,
                    options.games);
    }
    std::fflush(stdout);
    if (!summary.error.empty()) {
        report_error(summary.error + "; match stopped");
        return 1;
    }
    if (!summary.picture_error.empty()) {
        report_error(summary.picture_error);
        return 1;
    }
    if (summary.interrupted) return 1;
    bool none_scored = tally.games > 0 && tally.voids == tally.games;
    return none_scored ? 1 : 0;
}

} // namespace referee
