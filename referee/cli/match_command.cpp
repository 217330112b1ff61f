#include "referee/cli/match_command.h"

#include "referee/match/fd_limit.h"
#include "referee/match/match.h"
#include "referee/match/match_results.h"

#include <cerrno>
#include <cstring>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace referee {

namespace {

uint64_t fresh_seed() {
    std::random_device device;
    return (static_cast<uint64_t>(device()) << 32) ^ device();
}

bool holds_anything(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

} // namespace

int run_match_command(const MatchOptions& options, int interrupt_fd) {
    MatchSetup setup;
    setup.game.words_a = options.words_a;
    setup.game.words_b = options.words_b;
    setup.game.name_a = options.player_a;
    setup.game.name_b = options.player_b;
    setup.game.rules = options.rules;
    setup.game.log_dir = options.log_dir;
    setup.games = options.games;
    setup.shard = options.shard;
    setup.concurrency = options.concurrency;
    setup.sprt = options.sprt;
    setup.interrupt_fd = interrupt_fd;
    setup.progress = isatty(2) != 0;
    setup.pictures = {options.html_path, options.svg_dir};
    if (options.verbose) setup.out = stdout;

    ConcurrencyFit fit = fit_concurrency_to_file_limit(options.concurrency);
    if (fit.concurrency == 0) {
        std::fprintf(stderr, "curling-match: %s; raise it (ulimit -n) to play\n", fit.note.c_str());
        return 2;
    }
    if (!fit.note.empty()) std::fprintf(stderr, "curling-match: %s\n", fit.note.c_str());
    setup.concurrency = fit.concurrency;

    // Locked before it is read, so that no other referee adds to it meanwhile.
    RecordFile record;
    if (!options.record_path.empty()) {
        if (!options.resume && holds_anything(options.record_path)) {
            std::fprintf(stderr,
                         "curling-match: --record %s already holds games: --resume continues the "
                         "match in it, or name another file\n",
                         options.record_path.c_str());
            return 2;
        }
        record = open_record_file(options.record_path);
        if (record.fd < 0) {
            std::fprintf(stderr, "curling-match: --record %s\n", record.error.c_str());
            return 2;
        }
    }
    std::optional<uint64_t> seed = options.seed;
    if (options.resume) {
        MatchRecordRead read =
            read_match_record(options.record_path, {options.player_a, options.player_b,
                                                    options.rules, seed, options.shard});
        if (!read.error.empty()) {
            std::fprintf(stderr,
                         "curling-match: --resume: %s\nThe record belongs to another match: "
                         "resume it with the options it was made with, or use another file.\n",
                         read.error.c_str());
            return 2;
        }
        if (read.cut_at >= 0 || read.no_line_break) {
            std::string error = repair_record_end(record, read.cut_at);
            if (!error.empty()) {
                std::fprintf(stderr, "curling-match: --resume: cannot repair %s\n", error.c_str());
                return 1;
            }
            if (read.cut_at >= 0) {
                std::fprintf(stderr,
                             "curling-match: --resume: %s: its last line was cut off (the "
                             "referee stopped while writing it?); removed, and its game is "
                             "played again\n",
                             options.record_path.c_str());
            }
        }
        if (!seed) seed = read.match_seed;
        int beyond = 0;
        for (const RecordedGame& g : read.games)
            beyond += g.index >= options.games;
        if (beyond > 0) {
            std::fprintf(stderr,
                         "curling-match: the record holds %d game%s beyond --games %d, "
                         "not counted\n",
                         beyond, beyond == 1 ? "" : "s", options.games);
        }
        setup.recorded = std::move(read.games);
    }
    setup.seed = seed ? *seed : fresh_seed();
    if (record.fd >= 0) setup.record = &record;
    if (!options.quiet) {
        unsigned long long first = setup.seed;
        std::printf("Match of %d games, seed %llu: games 1 and 2 on seed %llu, 3 and 4 on %llu, "
                    "...\n",
                    options.games, first, first, first + 1);
        if (options.shard.n > 1) {
            std::printf("Shard %d of %d: %d of the games, pair %d and every %d pairs on "
                        "(--report on every shard's record gives the match's results)\n",
                        options.shard.k, options.shard.n, shard_games(options.shard, options.games),
                        options.shard.k, options.shard.n);
        }
        std::fflush(stdout);
    }

    MatchSummary summary = run_match(setup);

    std::string close_error = close_record_file(record);
    if (!close_error.empty() && summary.error.empty()) summary.error = "--record " + close_error;
    MatchTally tally = tally_match(summary.games);
    int planned = shard_games(options.shard, options.games);
    std::printf("A: %s\nB: %s\n", options.player_a.c_str(), options.player_b.c_str());
    std::printf("%s", format_match_table(tally, planned, summary.sprt).c_str());
    if (summary.interrupted) {
        std::printf("Interrupted: %d of %d games counted; --resume plays the rest\n", tally.games,
                    planned);
    }
    std::fflush(stdout);
    if (!summary.error.empty()) {
        std::fprintf(stderr, "curling-match: %s; match stopped\n", summary.error.c_str());
        return 1;
    }
    if (!summary.picture_error.empty()) {
        std::fprintf(stderr, "curling-match: %s\n", summary.picture_error.c_str());
        return 1;
    }
    if (summary.interrupted) return 1;
    bool none_scored = tally.games > 0 && tally.voids == tally.games;
    return none_scored ? 1 : 0;
}

} // namespace referee
