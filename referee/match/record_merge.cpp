#include "referee/match/record_merge.h"

#include <algorithm>

namespace referee {

namespace {

bool same_outcome(const GameOutcome& a, const GameOutcome& b) {
    return a.result == b.result && a.ended_by == b.ended_by && a.faults == b.faults &&
           a.total == b.total;
}

// The first game of `paths` (of `pairing`, in a tournament): its identity,
// or none with `error` set when no record holds one or one is refused.
std::optional<MatchIdentity> first_identity(const std::vector<std::string>& paths,
                                            std::optional<int> pairing, std::string& error) {
    for (const std::string& path : paths) {
        std::optional<MatchIdentity> identity = record_identity(path, error, pairing);
        if (identity) return identity;
        // A record with no game yet (a shard not started) adds nothing.
        if (!error.ends_with(": holds no game")) return std::nullopt;
    }
    error = "no game in any record";
    return std::nullopt;
}

// The games of `paths` that belong to the match `identity` describes,
// merged; see merge_match_records.
MergedRecords merge_with(const std::vector<std::string>& paths, MatchIdentity identity,
                         std::optional<int> planned_games) {
    MergedRecords out;
    if (planned_games) {
        identity.games = *planned_games;
        identity.games_given = true;
    }
    out.identity = identity;
    bool cut = false;
    for (const std::string& path : paths) {
        MatchRecordRead read = read_match_record(path, identity);
        if (!read.error.empty()) {
            out.error = read.error;
            return out;
        }
        if (read.cut_at >= 0) {
            out.cut = cut = true;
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

} // namespace

MergedRecords merge_match_records(const std::vector<std::string>& paths,
                                  std::optional<int> planned_games) {
    MergedRecords out;
    std::optional<MatchIdentity> identity = first_identity(paths, std::nullopt, out.error);
    if (!identity) return out;
    if (identity->tag.pairing >= 0) {
        out.error = "the records are a tournament's, not a match's";
        return out;
    }
    return merge_with(paths, *identity, planned_games);
}

MergedTournament merge_tournament_records(const std::vector<std::string>& paths,
                                          std::optional<int> planned_games) {
    MergedTournament out;
    std::optional<MatchIdentity> first = first_identity(paths, std::nullopt, out.error);
    if (!first) return out;
    if (first->tag.pairing < 0) {
        out.error = "the records are a match's, not a tournament's";
        return out;
    }
    int pairings = first->tag.pairings;
    std::optional<uint64_t> seed = first->match_seed;
    int highest = 0;
    for (int p = 0; p < pairings; ++p) {
        std::string error;
        std::optional<MatchIdentity> identity = first_identity(paths, p, error);
        if (!identity) {
            if (error != "no game in any record") {
                out.error = error;
                return out;
            }
            out.pairings.emplace_back(); // not started: no players known yet
            continue;
        }
        if (identity->match_seed != seed || identity->tag.pairings != pairings) {
            out.error = "pairing " + std::to_string(p + 1) +
                        " belongs to another tournament (its seed or size differ)";
            return out;
        }
        MergedRecords merged = merge_with(paths, *identity, planned_games);
        if (!merged.error.empty()) {
            out.error = merged.error;
            return out;
        }
        for (std::string& note : merged.notes) {
            if (note.find("the match taken as") != std::string::npos) continue; // said once below
            if (std::find(out.notes.begin(), out.notes.end(), note) == out.notes.end())
                out.notes.push_back(std::move(note));
        }
        if (merged.cut) out.cut = true;
        if (!merged.games.empty()) highest = std::max(highest, merged.games.rbegin()->first + 1);
        out.pairings.push_back(std::move(merged));
    }
    out.planned = planned_games.value_or(highest);
    if (!planned_games) {
        out.notes.push_back("every pairing taken as " + std::to_string(out.planned) +
                            " games, the most recorded; --games says how many were planned");
    }
    for (MergedRecords& m : out.pairings)
        m.planned = out.planned;
    return out;
}

} // namespace referee
