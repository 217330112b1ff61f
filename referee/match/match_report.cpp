/*
 * Merges the records of one match, such as those of its shards, into one list of outcomes by game
 * index, and words the gaps left in such a list. The first record that holds a game fixes the
 * players, rules and seed; then all records, that one included, are read against it, so a game of
 * another match fails the merge. What leaves the result usable becomes a note, anything else sets
 * the error and ends the merge.
 */
#include "referee/match/match_report.h"

#include <algorithm>

namespace referee {

namespace {

bool same_outcome(const GameOutcome& a, const GameOutcome& b) {
    return a.result == b.result && a.ended_by == b.ended_by && a.faults == b.faults &&
           a.total_a == b.total_a && a.total_b == b.total_b;
}

} // namespace

MergedRecords merge_match_records(const std::vector<std::string>& paths,
                                  std::optional<int> planned_games) {
    MergedRecords out;
    std::optional<MatchIdentity> identity;
    for (const std::string& path : paths) {
        std::string error;
        identity = record_identity(path, error);
        if (identity) break;
        // A record with no game yet (a shard not started) adds nothing.
        if (!error.ends_with(": holds no game")) {
            out.error = error;
            return out;
        }
    }
    if (!identity) {
        out.error = "no game in any record";
        return out;
    }
    out.identity = *identity;
    std::vector<std::pair<std::string, int>> where; // record and line of each game
    for (const std::string& path : paths) {
        MatchRecordRead read = read_match_record(path, *identity);
        if (!read.error.empty()) {
            out.error = read.error;
            return out;
        }
        if (read.cut_at >= 0) {
            out.notes.push_back(path + ": its last line is not whole (still being written, or "
                                       "cut off); that game is counted as missing");
        }
        for (RecordedGame& g : read.games) {
            size_t i = static_cast<size_t>(g.index);
            if (out.games.size() <= i) out.games.resize(i + 1);
            // An index repeated within one record has already failed in read_match_record, so the
            // earlier copy came from another entry of `paths`. Equal outcomes count once.
            if (out.games[i]) {
                if (!same_outcome(*out.games[i], g.outcome)) {
                    out.error = "game " + std::to_string(g.index + 1) + " (index " +
                                std::to_string(g.index) +
                                ") is recorded twice with different "
                                "results, the second time in " +
                                path;
                    return out;
                }
                continue;
            }
            out.games[i] = std::move(g.outcome);
        }
    }
    // The list grew only to fit a recorded game, so its size is the highest game number: index 41
    // made 42 slots.
    int highest = static_cast<int>(out.games.size());
    if (planned_games) {
        if (highest > *planned_games) {
            out.error = "the records hold game " + std::to_string(highest) + ", beyond --games " +
                        std::to_string(*planned_games);
            return out;
        }
        out.planned = *planned_games;
    } else {
        out.planned = highest;
        out.notes.push_back("the match taken as " + std::to_string(highest) +
                            " games, the highest recorded; --games says how many were planned");
    }
    // The plan is no smaller than the list here, so this only adds empty slots, which count as
    // missing games.
    out.games.resize(static_cast<size_t>(out.planned));
    return out;
}

std::string format_missing_games(const std::vector<std::optional<GameOutcome>>& games) {
    std::vector<std::pair<int, int>> runs; // first and last, from 1
    int missing = 0;
    for (size_t i = 0; i < games.size(); ++i) {
        if (games[i]) continue;
        ++missing;
        int game = static_cast<int>(i) + 1;
        // A game right after the last run extends it. With 3, 4, 5 and 9 missing of 10, the runs
        // are (3, 5) and (9, 9), and the text is "Missing: 4 of 10 games: 3-5, 9".
        if (!runs.empty() && runs.back().second == game - 1) {
            runs.back().second = game;
        } else {
            runs.emplace_back(game, game);
        }
    }
    if (missing == 0) return {};
    // Limits the runs listed, not the games; the count in front still covers all that are missing.
    constexpr size_t SHOWN = 20;
    std::string out = "Missing: " + std::to_string(missing) + " of " +
                      std::to_string(games.size()) + " game" + (games.size() == 1 ? "" : "s") + ":";
    for (size_t r = 0; r < std::min(runs.size(), SHOWN); ++r) {
        out += r == 0 ? " " : ", ";
        out += std::to_string(runs[r].first);
        if (runs[r].second > runs[r].first) {
            out += '-';
            out += std::to_string(runs[r].second);
        }
    }
    if (runs.size() > SHOWN) out += ", ...";
    return out + "\n";
}

} // namespace referee
