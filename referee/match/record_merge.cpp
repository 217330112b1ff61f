/*
 * Merges game records in two passes: the first finds whose games they are, the second reads each
 * record against that identity and gathers the outcomes by game index. A single match takes its
 * identity from the first game found; a tournament fills one identity per pairing from all the
 * records and checks that they form a possible tournament before any game is merged. The first
 * refusal ends the merge with `error` set, and whatever was gathered until then must not be used.
 * A last line cut off is no refusal: it sets `cut` and leaves a note.
 */
#include "referee/match/record_merge.h"

#include "referee/match/tournament.h"

#include <algorithm>

namespace referee {

namespace {

// Decides whether a game found twice is a harmless repeat: these four fields must agree, and a
// difference in anything else is let pass.
bool same_outcome(const GameOutcome& a, const GameOutcome& b) {
    return a.result == b.result && a.ended_by == b.ended_by && a.faults == b.faults &&
           a.total == b.total;
}

// The first game of `paths`: its identity, or none with `error` set when
// no record holds one or one is refused.
std::optional<MatchIdentity> first_identity(const std::vector<std::string>& paths,
                                            std::string& error) {
    // An empty record is told from a refused one only by how its error text ends, so that wording
    // has to stay in step with the function that writes it, here and in merge_tournament_records.
    for (const std::string& path : paths) {
        std::optional<MatchIdentity> identity = record_identity(path, error);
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
    // Set before the reading below, because each record is read against this identity, planned
    // count included.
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
            // try_emplace leaves its argument unmoved when the index is already there, so
            // g.outcome is still whole for the comparison that follows. With emplace or insert
            // that would not be assured.
            auto [it, added] = out.games.try_emplace(g.index, std::move(g.outcome));
            if (!added && !same_outcome(it->second, g.outcome)) {
                out.error =
                    "game " + std::to_string(g.index + 1) + " (index " + std::to_string(g.index) +
                    ") is recorded twice with different results, the second time in " + path;
                return out;
            }
        }
    }
    // Indices start at 0 and the map is ordered, so its last key plus one is the count: games 0, 1
    // and 7 give 8, with 2 to 6 missing.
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
    std::optional<MatchIdentity> identity = first_identity(paths, out.error);
    if (!identity) return out;
    // A game of a plain match carries a negative pairing in its tag; this is how the two kinds of
    // record are told apart.
    if (identity->tag.pairing >= 0) {
        out.error = "the records are a tournament's, not a match's";
        return out;
    }
    return merge_with(paths, *identity, planned_games);
}

MergedTournament merge_tournament_records(const std::vector<std::string>& paths,
                                          std::optional<int> planned_games) {
    MergedTournament out;
    std::optional<MatchIdentity> first = first_identity(paths, out.error);
    if (!first) return out;
    if (first->tag.pairing < 0) {
        out.error = "the records are a match's, not a tournament's";
        return out;
    }
    // Each pairing's identity from its first game in any record; the
    // reading below holds every game to it.
    int pairings = first->tag.pairings;
    // One slot per pairing, in pairing order. A slot keeps its negative default pairing until a
    // game of that pairing turns up, and the later steps take that as not recorded.
    std::vector<MatchIdentity> identities(static_cast<size_t>(pairings));
    for (const std::string& path : paths) {
        std::string error;
        std::vector<MatchIdentity> found = record_identities(path, error);
        if (found.empty() && !error.ends_with(": holds no game")) {
            out.error = error;
            return out;
        }
        for (MatchIdentity& id : found) {
            if (id.tag.pairing < 0) {
                out.error = path + ": a match's record, not a tournament's: report it on its own";
                return out;
            }
            // Has to come before the slot is looked up, as the slots were sized by the first
            // record's number of pairings.
            if (id.tag.pairings != pairings || id.match_seed != first->match_seed) {
                out.error = id.source + ": a game of another tournament (its seed or size differ)";
                return out;
            }
            if (id.shared_seeds != first->shared_seeds) {
                // The side with shared seeds is the older one, whichever was read first, so the
                // message names the two the right way round.
                const MatchIdentity& older = id.shared_seeds ? id : *first;
                const MatchIdentity& newer = id.shared_seeds ? *first : id;
                out.error = older.source +
                            ": a game of an older referee's tournament, whose pairings all play "
                            "the same seeds, with " +
                            newer.source + ", whose pairing has seeds of its own";
                return out;
            }
            // The first record to show a pairing fixes its identity; what later records say of it
            // does not replace it.
            MatchIdentity& slot = identities[static_cast<size_t>(id.tag.pairing)];
            if (slot.tag.pairing < 0) slot = std::move(id);
        }
    }
    // Waits until every record has been seen, since one shard may hold only some pairings and a
    // clash may lie between two files.
    if (std::string impossible = impossible_pairings(identities); !impossible.empty()) {
        out.error = "no tournament could have played this: " + impossible;
        return out;
    }
    for (MatchIdentity& id : identities) {
        if (planned_games) {
            id.games = *planned_games;
            id.games_given = true;
        }
    }
    // Errors, notes and the cut flag are kept on the tournament as a whole; those of the single
    // pairings stay at their defaults.
    out.pairings.resize(identities.size());
    for (size_t p = 0; p < identities.size(); ++p)
        out.pairings[p].identity = identities[p];
    for (const std::string& path : paths) {
        MatchRecordRead read = read_match_record(path, identities);
        if (!read.error.empty()) {
            out.error = read.error;
            return out;
        }
        if (read.cut_at >= 0) {
            out.cut = true;
            out.notes.push_back(path + ": its last line is not whole (still being written, or "
                                       "cut off); that game is counted as missing");
        }
        for (RecordedGame& g : read.games) {
            MatchGames& games = out.pairings[static_cast<size_t>(g.pairing)].games;
            // As in merge_with, the outcome is moved only when the index is new, which the
            // comparison below relies on.
            auto [it, added] = games.try_emplace(g.index, std::move(g.outcome));
            if (!added && !same_outcome(it->second, g.outcome)) {
                out.error = "game " + std::to_string(g.index + 1) + " of pairing " +
                            std::to_string(g.pairing + 1) +
                            " is recorded twice with different results, the second time in " + path;
                return out;
            }
        }
    }
    // One count for all pairings: if they reach 40, 38 and 0 games, each is planned at 40, so the
    // second lacks 2 and the third all 40. A cut line does not raise this count, unlike in a
    // single match.
    int highest = 0;
    for (const MergedRecords& m : out.pairings) {
        if (!m.games.empty()) highest = std::max(highest, m.games.rbegin()->first + 1);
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
