#include "referee/match/record_merge.h"

#include <algorithm>

namespace referee {

namespace {

bool same_outcome(const GameOutcome& a, const GameOutcome& b) {
    return a.result == b.result && a.ended_by == b.ended_by && a.faults == b.faults &&
           a.total == b.total;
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
    if (planned_games) {
        identity->games = *planned_games;
        identity->games_given = true;
    }
    out.identity = *identity;
    bool cut = false;
    for (const std::string& path : paths) {
        MatchRecordRead read = read_match_record(path, *identity);
        if (!read.error.empty()) {
            out.error = read.error;
            return out;
        }
        if (read.cut_at >= 0) {
            cut = true;
            out.notes.push_back(path + ": its last line is not whole (still being written, or "
                                       "cut off); that game is counted as missing");
        }
        for (RecordedGame& g : read.games) {
            auto [it, added] = out.games.try_emplace(g.index, std::move(g.outcome));
            if (!added && !same_outcome(it->second, g.outcome)) {
                out.error =
                    "game " + std::to_string(g.index + 1) + " (index " + std::to_string(g.index) +
                    ") is recorded twice with different results, the second time in " + path;
                return out;
            }
        }
    }
    int highest = out.games.empty() ? 0 : out.games.rbegin()->first + 1;
    if (planned_games) {
        out.planned = *planned_games;
    } else if (cut) {
        // The game cut off lies past the whole ones of its record: at least
        // one more than the highest recorded, so the match is not taken as
        // complete while a game is known to be missing.
        out.planned = std::min(highest + 1, MAX_MATCH_GAMES);
        out.notes.push_back("the match taken as " + std::to_string(out.planned) +
                            " games, the highest recorded and the one cut off; --games says how "
                            "many were planned");
    } else {
        out.planned = highest;
        out.notes.push_back("the match taken as " + std::to_string(highest) +
                            " games, the highest recorded; --games says how many were planned");
    }
    return out;
}

} // namespace referee
