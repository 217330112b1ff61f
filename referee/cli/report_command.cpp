/*
 * Turns saved game records into a printed report. The records are first taken as a tournament's or
 * as those of a match of two players, and each kind is then merged, tallied and printed along its
 * own path. The merged records feed the tables, the list of missing games and, for a match, the
 * HTML page. The exit status is 2 when the request or the records are refused, 1 when the result
 * is still open or the page could not be written, and 0 otherwise.
 */
#include "referee/cli/report_command.h"

#include "referee/cli/messages.h"
#include "referee/match/match_results.h"
#include "referee/match/play_statistics.h"
#include "referee/match/record_merge.h"
#include "referee/report/console_text.h"
#include "referee/report/html_match_report.h"
#include "referee/report/html_svg_files.h"
#include "referee/report/match_table.h"
#include "referee/report/play_table.h"
#include "referee/report/tournament_table.h"

#include <algorithm>
#include <cstdio>

namespace referee {

namespace {

// Whether the records are a tournament's: what its first game says.
bool tournament_records(const std::vector<std::string>& paths) {
    // The first path that yields an identity decides for all of them. Paths that yield none are
    // passed over and their error is dropped; if none yields one, the answer is false and the
    // caller goes on to merge them as a match.
    for (const std::string& path : paths) {
        std::string error;
        std::optional<MatchIdentity> identity = record_identity(path, error);
        if (identity) return identity->tag.pairing >= 0;
    }
    return false;
}

// The report of a tournament: each pairing's table and missing games, the
// crosstable and the ratings of the games so far.
int report_tournament(const MatchOptions& options, std::optional<int> planned) {
    if (options.sprt) {
        report_error("--report: --sprt is for a match of two players, and these records are a "
                     "tournament's");
        return 2;
    }
    if (!options.html_path.empty()) {
        report_error("--report: --html draws the report page of a match of two players, and "
                     "these records are a tournament's");
        return 2;
    }
    MergedTournament merged = merge_tournament_records(options.report_paths, planned);
    if (!merged.error.empty()) {
        report_error("--report: " + merged.error);
        return 2;
    }
    for (const std::string& note : merged.notes)
        report_error("--report: " + note);
    if (!options.quiet) {
        std::printf("Report of a tournament of %zu pairings of %d games each, from %zu record%s\n",
                    merged.pairings.size(), merged.planned, options.report_paths.size(),
                    options.report_paths.size() == 1 ? "" : "s");
    }
    // The players numbered as they first appear, pairing by pairing: the
    // order they were given in, for a round robin and a gauntlet alike.
    std::vector<std::string> names;
    // Gives a name its index in `names`, adding it when new: pairings X-Y, X-Z and Y-Z number X, Y
    // and Z as 0, 1 and 2.
    auto number = [&](const std::string& name) {
        auto it = std::find(names.begin(), names.end(), name);
        if (it != names.end()) return static_cast<int>(it - names.begin());
        names.push_back(name);
        return static_cast<int>(names.size()) - 1;
    };
    std::vector<PairingResult> results;
    // A merge marked as cut cannot count as complete, even when each pairing below has all its
    // games.
    bool complete = !merged.cut;
    size_t total = merged.pairings.size();
    for (size_t p = 0; p < total; ++p) {
        const MergedRecords& m = merged.pairings[p];
        // A negative pairing number marks a slot without a game, so it has no names to read. Its
        // players reach the final tables only through other pairings.
        if (m.identity.tag.pairing < 0) {
            complete = false;
            std::printf("\nPairing %zu of %zu: no game recorded yet\n", p + 1, total);
            continue;
        }
        const PairingTag& tag = m.identity.tag;
        // Two separate initialisers, so side A is numbered before side B; as arguments of one
        // function call the order would be unspecified.
        int a = number(tag.names[0]), b = number(tag.names[1]);
        MatchTally tally = tally_match(m.games);
        results.push_back({{a, b}, tally});
        complete = complete && tally.games == m.planned;
        if (!options.quiet) {
            std::printf("\nPairing %zu of %zu: A %s, B %s\n", p + 1, total,
                        console_text(tag.names[0]).c_str(), console_text(tag.names[1]).c_str());
            std::printf("%s", format_match_table(tally, m.planned, std::nullopt).c_str());
        }
        // Missing games are listed under --quiet too, as are the final tables.
        std::printf("%s", format_missing_games(m.games, m.planned).c_str());
    }
    std::printf("\n%s", format_tournament_tables(names, results).c_str());
    std::fflush(stdout);
    return complete ? 0 : 1;
}

} // namespace

int run_report_command(const MatchOptions& options) {
    // Set only when --games was given: options.games is 1 by default, which would otherwise pass
    // for a claim that the match has one game.
    std::optional<int> planned;
    if (options.games_given) planned = options.games;
    if (tournament_records(options.report_paths)) return report_tournament(options, planned);
    std::string error;
    // Done before the merge, so a page that cannot be prepared ends the command with 2 before any
    // table is printed.
    if (!options.html_path.empty() && !prepare_picture_targets({options.html_path, ""}, error)) {
        report_error(error);
        return 2;
    }
    MergedRecords merged = merge_match_records(options.report_paths, planned);
    if (!merged.error.empty()) {
        report_error("--report: " + merged.error);
        return 2;
    }
    for (const std::string& note : merged.notes)
        report_error("--report: " + note);
    MatchTally tally = tally_match(merged.games);
    std::optional<SprtReport> test;
    // Without --sprt `test` stays empty, and the table, the page and the exit status then go by
    // the games alone.
    if (options.sprt) {
        // On every complete pair so far, wherever it lies in the match.
        test = SprtReport{*options.sprt, sprt(tally.pairs, *options.sprt), pair_count(tally.pairs),
                          false};
    }
    if (!options.quiet && merged.identity.match_seed) {
        std::printf("Report of a match of %d games, seed %llu, from %zu record%s\n", merged.planned,
                    static_cast<unsigned long long>(*merged.identity.match_seed),
                    options.report_paths.size(), options.report_paths.size() == 1 ? "" : "s");
    }
    std::printf("%s",
                format_match_players(merged.identity.players, merged.identity.tag.names).c_str());
    std::printf("%s", format_match_table(tally, merged.planned, test).c_str());
    if (!options.quiet) std::printf("%s", format_play_table(tally_play(merged.games)).c_str());
    std::printf("%s", format_missing_games(merged.games, merged.planned).c_str());
    int status = 0;
    if (!options.html_path.empty()) {
        std::string heading;
        if (merged.identity.match_seed) {
            heading = "Report of a match of " + std::to_string(merged.planned) + " games, seed " +
                      std::to_string(*merged.identity.match_seed);
        }
        // The page holds a pointer to merged.games, so `merged` must stay alive and unchanged
        // until the page is written.
        MatchReportInput page{
            match_player_labels(merged.identity.players, merged.identity.tag.names),
            heading,
            merged.planned,
            merged.identity.rules.first_hammer,
            &merged.games,
            test,
            {}};
        std::string written;
        if (write_match_report(page, options.html_path, written, error)) {
            if (!options.quiet) std::printf("Report page: %s\n", written.c_str());
        } else {
            // The failure is only noted here; its message waits until the tables already printed
            // have been flushed.
            status = 1;
        }
    }
    std::fflush(stdout);
    if (status != 0) {
        report_error(error);
        return status;
    }
    // A test decided either way settles the match early: with 60 of 100 planned games recorded the
    // status is 0 if the test has decided, and 1 if it is undecided or was not asked for.
    bool decided = test && test->state.decision != SprtDecision::undecided;
    return tally.games == merged.planned || decided ? 0 : 1;
}

} // namespace referee
