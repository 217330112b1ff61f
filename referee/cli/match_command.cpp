/*
 * Runs a match from its checked options to an exit status. The options go into a MatchSetup
 * together with the start positions, the seed and the games of a resumed record; run_match plays
 * from that setup, and its summary feeds the tables, the report page and finish_run. Bad input
 * ends the command before a game is played, while a failure after the match is carried along as
 * text, so the results are still printed. The setup holds pointers to the console output and the
 * record file, both locals that live until the command returns.
 */
#include "referee/cli/match_command.h"

#include "referee/cli/command_setup.h"
#include "referee/cli/messages.h"
#include "referee/cli/run_end.h"
#include "referee/match/match.h"
#include "referee/match/match_results.h"
#include "referee/match/play_statistics.h"
#include "referee/report/console_output.h"
#include "referee/report/console_text.h"
#include "referee/report/html_match_report.h"
#include "referee/report/match_table.h"
#include "referee/report/play_table.h"

#include <algorithm>
#include <cstdio>

namespace referee {

int run_match_command(const MatchOptions& options, int interrupt_fd) {
    MatchSetup setup;
    setup.game = game_setup(options, -1);
    int games = options.games;
    if (!options.positions_path.empty()) {
        std::string error;
        setup.positions = read_position_suite(options.positions_path, options.rules,
                                              options.positions_end_only, error);
        if (setup.positions.empty()) {
            report_error("--positions " + error);
            return 2;
        }
        // The number of positions can decide the number of games, so the count is settled here,
        // before the setup, the record's identity and the heading use it.
        games = match_games(options, setup.positions.size());
    }
    setup.games = games;
    setup.shard = options.shard;
    setup.sprt = options.sprt;
    setup.interrupt_fd = interrupt_fd;
    setup.tag.names = options.names; // a plain match's: in its record when given
    ConsoleOutput output(console_settings(options));
    setup.output = &output;

    setup.concurrency = concurrency_within_file_limit(options.concurrency);
    if (setup.concurrency == 0) return 2;

    RecordFile record;
    if (!open_command_record(options, "match", record)) return 2;
    std::optional<uint64_t> seed = options.seed;
    if (options.resume) {
        MatchIdentity identity{options.players, options.rules, seed,     options.shard,
                               games,           true,          setup.tag};
        identity.positions = setup.positions;
        MatchRecordRead read = read_match_record(options.record_path, identity);
        if (!read.error.empty()) {
            report_error("--resume: " + read.error +
                         "; the record belongs to another match: resume it with the options it "
                         "was made with, or use another file");
            return 2;
        }
        // Repair comes only after the record was accepted as this match's, so a refused file is
        // not repaired. A missing last line break alone is mended without a message.
        if (read.cut_at >= 0 || read.no_line_break) {
            std::string error = repair_record_end(record, read.cut_at);
            if (!error.empty()) {
                report_error("--resume: cannot repair " + error);
                return 1;
            }
            if (read.cut_at >= 0) {
                report_error("--resume: " + options.record_path +
                             ": its last line was cut off (the referee stopped while writing "
                             "it?); removed, and its game is played again");
            }
        }
        // A seed from the command line comes first, then the record's. Only when both are absent
        // does seed_or_fresh below have to find one, so a resumed match keeps the seed its record
        // holds.
        if (!seed) seed = read.match_seed;
        setup.recorded = std::move(read.games);
    }
    setup.seed = seed_or_fresh(seed);
    if (record.fd >= 0) setup.record = &record;
    if (!options.quiet) {
        unsigned long long first = setup.seed;
        // With seed 7 this says games 1 and 2 on seed 7, 3 and 4 on 8.
        std::printf("Match of %d games, seed %llu: games 1 and 2 on seed %llu, 3 and 4 on %llu, "
                    "...\n",
                    games, first, first, first + 1);
        // Shard 2 of 4 is announced as pair 2 and every 4 pairs on, which is pairs 2, 6, 10 and so
        // on.
        if (options.shard.n > 1) {
            std::printf("Shard %d of %d: %d of the games, pair %d and every %d pairs on "
                        "(--report on every shard's record gives the match's results)\n",
                        options.shard.k, options.shard.n, shard_games(options.shard, games),
                        options.shard.k, options.shard.n);
        }
        std::fflush(stdout);
    }

    MatchSummary summary = run_match(setup);

    std::string close_error = close_record_file(record);
    // An error of the match itself is kept; the one from closing the record is used only when
    // there is no other.
    if (!close_error.empty() && summary.error.empty()) summary.error = "--record " + close_error;
    MatchTally tally = tally_match(summary.games);
    // A shard is measured against its own share of the games, not the whole match, both in the
    // table and in finish_run.
    int planned = shard_games(options.shard, games);
    std::printf("%s", format_match_players(options.players, options.names).c_str());
    std::printf("%s", format_match_table(tally, planned, summary.sprt).c_str());
    if (!options.quiet) std::printf("%s", format_play_table(tally_play(summary.games)).c_str());
    std::string page_error;
    if (!options.html_path.empty()) {
        std::string heading =
            "Match of " + std::to_string(games) + " games, seed " + std::to_string(setup.seed);
        // The page input points at summary.games, so the summary has to stay alive and unchanged
        // until the page is written.
        MatchReportInput page{match_player_labels(options.players, options.names),
                              heading,
                              planned,
                              options.rules.first_hammer,
                              &summary.games,
                              summary.sprt,
                              {}};
        std::string written;
        if (write_match_report(page, options.html_path, written, page_error)) {
            if (!options.quiet) std::printf("Report page: %s\n", written.c_str());
        }
    }
    // The report page is a picture of the match: a failure to write it
    // counts as a game's picture's, after one.
    std::string picture_error = output.picture_error();
    if (picture_error.empty()) picture_error = page_error;
    return finish_run({"match", summary.interrupted, tally.games, tally.voids, planned,
                       summary.error, summary.log_error, picture_error});
}

} // namespace referee
