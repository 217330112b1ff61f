/*
 * Writes a played game as one line of JSON and reads files of such lines back, for a match or a
 * tournament. The reader takes the identities of the matches it expects and rebuilds from them
 * what each line should say, so a game made with other players, seeds or rules stops the read with
 * an error naming the line. An unfinished last line is no error. record_identities goes the other
 * way and draws the identities from the file itself, taking one game of a match or one for each
 * pairing.
 */
#include "referee/match/match_record.h"

#include "referee/game/game_record_json.h"
#include "referee/game/game_record_read.h"
#include "referee/match/match_plan.h"
#include "referee/match/play_statistics.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <set>
#include <stdexcept>

namespace referee {

namespace {

using json = nlohmann::ordered_json;

// What in `line` differs from game `index` of the match, or empty.
std::string difference(const json& line, const MatchIdentity& id, uint64_t match_seed, int index) {
    // A record holding just what the plan fixes for this index. It goes through the same writer
    // and parser as a real line, so that both sides are compared in the form a file gives them.
    GameRecord expected;
    expected.players = id.players;
    expected.seed = match_game_seed(match_seed, index);
    expected.rules = match_game_rules(id.rules, index);
    json want = json::parse(record_json_text(game_record_json(expected)));
    if (line.at("players") != want["players"]) {
        return "its players are " + record_json_text(line.at("players")) + ", not " +
               record_json_text(want["players"]);
    }
    if (line.at("seed") != want["seed"]) {
        return "its seed is " + record_json_text(line.at("seed")) + ", not " +
               record_json_text(want["seed"]);
    }
    // Goes by the rules the plan expects: one that the line lacks throws from at(), which
    // read_match_record turns into an error, while an extra one in the line is not compared.
    for (auto& [key, value] : want["rules"].items()) {
        const json& got = line.at("rules").at(key);
        if (got != value)
            return "its rule " + key + " is " + record_json_text(got) + ", not " +
                   record_json_text(value);
    }
    if (id.positions) {
        json start = line.contains("start") ? line.at("start") : json();
        // Stays null when the list of positions is empty, which equals a line without a start:
        // both mean the empty sheet. With no list at all in the identity, the start is not
        // compared.
        json want_start;
        if (!id.positions->empty()) {
            want_start = json::parse(record_json_text(
                start_position_json(match_game_start(*id.positions, index), true)));
        }
        // Compared as values, whatever order a line's keys were written in.
        if (nlohmann::json::parse(record_json_text(start)) !=
            nlohmann::json::parse(record_json_text(want_start))) {
            auto said = [](const json& s) {
                return s.is_null() ? std::string("the empty sheet") : record_json_text(s);
            };
            return "it started from " + said(start) + ", not " + said(want_start);
        }
    }
    return {};
}

// Whether a tournament's line is on the seeds of its pairing: its
// tournament's seed (into `tournament_seed`) and its match seed drawn from
// that for the pairing, or, in a record of old, its match seed the
// tournament's own. Empty, or what is wrong; throws json errors.
std::string tournament_seed_error(const json& line, const MatchIdentity& identity, int pairing,
                                  uint64_t& tournament_seed) {
    uint64_t match_seed = record_seed(line.at("match_seed"), "match_seed");
    bool shared = !line.contains("tournament_seed");
    // The two kinds of record cannot be mixed, as a match seed means different things in them: the
    // tournament's own seed in one, a seed drawn for the pairing in the other.
    if (shared != identity.shared_seeds) {
        return shared ? "a game of a tournament whose pairings all played the same seeds (a "
                        "record of an older referee): --report reads such a record alone; it "
                        "cannot be resumed or merged with a newer one"
                      : "a game whose pairing has seeds of its own, in a record of a tournament "
                        "whose pairings all play the same seeds";
    }
    tournament_seed =
        shared ? match_seed : record_seed(line.at("tournament_seed"), "tournament_seed");
    // With shared seeds this equals match_seed and the test below passes; the caller then compares
    // the tournament seed with that of the other lines.
    uint64_t expected = shared ? match_seed : pairing_match_seed(tournament_seed, pairing);
    if (match_seed != expected) {
        return "its match_seed " + std::to_string(match_seed) + " is not pairing " +
               std::to_string(pairing + 1) + "'s, " + std::to_string(expected) +
               ", of the tournament on seed " + std::to_string(tournament_seed);
    }
    return {};
}

} // namespace

std::string match_record_line(const GameRecord& record, int index, uint64_t match_seed,
                              const PairingTag& tag) {
    json line = json::object();
    // A pairing below 0 marks a plain match, which gets neither pairing nor tournament_seed. The
    // reader tells the two kinds of line apart by whether the pairing key is there.
    if (tag.pairing >= 0) {
        line["pairing"] = tag.pairing;
        line["pairings"] = tag.pairings;
        line["names"] = {{"A", tag.names[0]}, {"B", tag.names[1]}};
        line["tournament_seed"] = tag.seed;
    } else if (!tag.names[0].empty()) {
        line["names"] = {{"A", tag.names[0]}, {"B", tag.names[1]}};
    }
    line["index"] = index;
    line["match_seed"] = match_seed;
    // The keys are kept in the order they were added, so the game's own fields follow those that
    // place it in its match.
    line.update(game_record_json(record));
    return record_json_text(line) + '\n';
}

// Empties the traces but keeps the shots. To be called once the pictures are made, since they need
// the traces, and before match_record_line, as the match's worker does.
void drop_traces(GameRecord& record) {
    for (EndRecord& end : record.ends) {
        for (ShotRecord& shot : end.shots)
            shot.trace.clear();
    }
}

MatchRecordRead read_match_record(const std::string& path, const MatchIdentity& identity) {
    return read_match_record(path, std::vector<MatchIdentity>{identity});
}

// In a tournament the identity of pairing p must stand at position p of the list. The first faulty
// line ends the read, and the games before it are still in the result, so the error has to be
// looked at before the games are used.
MatchRecordRead read_match_record(const std::string& path,
                                  const std::vector<MatchIdentity>& identities) {
    MatchRecordRead out;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // A file that does not exist yet is an empty record and not an error, so a first run and a
        // resumed one can start the same way.
        if (errno != ENOENT) out.error = path + ": " + std::strerror(errno);
        return out;
    }
    bool tournament = false;
    std::optional<uint64_t> seed;
    for (const MatchIdentity& id : identities) {
        tournament = tournament || id.tag.pairing >= 0;
        // The first seed given is the one the lines must be on. When no identity gives one, the
        // first line read sets it for the rest.
        if (!seed) seed = id.match_seed;
    }
    std::set<std::pair<int, int>> seen; // pairing and index
    std::string text;
    long long offset = 0;
    for (int number = 1; std::getline(in, text); ++number) {
        long long line_start = offset;
        // getline reaches the end of the file only when no line feed closed the line. The text
        // leaves the line feed out, so it is added to the offset: after two lines of 100
        // characters the third starts at byte 202.
        bool last_without_break = in.eof();
        offset += static_cast<long long>(text.size()) + (last_without_break ? 0 : 1);
        std::string where = path + " line " + std::to_string(number) + ": ";
        if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
        json line = json::parse(text, nullptr, false);
        if (line.is_discarded() || !line.is_object()) {
            if (last_without_break) {
                // The offset where the cut line begins, and so the length of the file without it.
                out.cut_at = line_start; // a line is written whole or cut off at its end
                break;
            }
            out.error = where + "not a line of JSON";
            return out;
        }
        // A last line that parses is kept as a game even without its line feed. The flag tells of
        // it because a line appended straight after would run into it and spoil both.
        out.no_line_break = last_without_break;
        try {
            if (!line.contains("index") || !line.contains("match_seed")) {
                out.error = where + "a game with no index in a match; not a match record";
                return out;
            }
            if (line.contains("pairing") != tournament) {
                out.error = where + (tournament ? "a game of a match, not of a tournament"
                                                : "a game of a tournament, not of a match");
                return out;
            }
            int pairing =
                tournament
                    ? static_cast<int>(record_whole(line.at("pairing"), 0, INT_MAX, "pairing"))
                    : -1;
            const MatchIdentity* found = nullptr;
            if (!tournament && !identities.empty()) found = &identities[0];
            // The pairing is used as a position in the list, so it is held against the size first,
            // and then against the tag found there.
            if (tournament && pairing >= 0 && static_cast<size_t>(pairing) < identities.size() &&
                identities[static_cast<size_t>(pairing)].tag.pairing == pairing) {
                found = &identities[static_cast<size_t>(pairing)];
            }
            if (!found) {
                out.error = where + "pairing " + std::to_string(pairing) +
                            " is not one of this tournament's";
                return out;
            }
            const MatchIdentity& identity = *found;
            if (tournament) {
                if (record_whole(line.at("pairings"), 1, MAX_TOURNAMENT_PAIRINGS, "pairings") !=
                    identity.tag.pairings) {
                    out.error = where + "a game of a tournament of " +
                                record_json_text(line.at("pairings")) + " pairings, not " +
                                std::to_string(identity.tag.pairings);
                    return out;
                }
            }
            // A match's names, when it has them, are as much its own as a
            // tournament pairing's.
            json names;
            // Left null for a match without names, so that a line with names is refused there,
            // just as a line without them is refused where names are expected.
            if (tournament || !identity.tag.names[0].empty())
                names = {{"A", identity.tag.names[0]}, {"B", identity.tag.names[1]}};
            json recorded = line.contains("names") ? line.at("names") : json();
            if (recorded != names) {
                auto shown = [](const json& n) {
                    return n.is_null() ? std::string("none") : record_json_text(n);
                };
                out.error = where + "its names are " + shown(recorded) + ", not " + shown(names);
                return out;
            }
            int64_t index = record_whole(line.at("index"), 0, INT_MAX, "index");
            uint64_t match_seed = record_seed(line.at("match_seed"), "match_seed");
            // The seed every line of the record shares: a match's own, or
            // the tournament's, each pairing's match seed drawn from it.
            uint64_t shared_seed = match_seed;
            if (tournament) {
                std::string error = tournament_seed_error(line, identity, pairing, shared_seed);
                if (!error.empty()) {
                    out.error = where + error;
                    return out;
                }
                out.shared_seeds = identity.shared_seeds;
            }
            // The index counts from 0 and the message from 1: in a match of 10 games, index 10 is
            // told as game 11.
            if (index >= identity.games) {
                out.error = where + "game " + std::to_string(index + 1) + " (index " +
                            std::to_string(index) + ") is beyond " +
                            (identity.games_given ? "--games " + std::to_string(identity.games)
                                                  : "the " + std::to_string(identity.games) +
                                                        " games a match can have");
                return out;
            }
            if (seed && shared_seed != *seed) {
                out.error = where + "made by a " + (tournament ? "tournament" : "match") +
                            " on seed " + std::to_string(shared_seed) + ", not " +
                            std::to_string(*seed);
                return out;
            }
            // Kept even when no identity gave a seed, which makes the next lines answer to this
            // one.
            seed = shared_seed;
            std::string error;
            std::optional<GameRecord> game = read_game_record(line, error);
            if (!game) {
                out.error = where + error;
                return out;
            }
            std::string diff = difference(line, identity, match_seed, static_cast<int>(index));
            if (!diff.empty()) {
                out.error = where + "made by other options: " + diff;
                return out;
            }
            // Checked for lines that are right in all else. Shard 2 of 3 holds pairs 1, 4 and so
            // on, which are games 2, 3, 8 and 9, so a line for game 4 is refused.
            if (!shard_holds(identity.shard, static_cast<int>(index))) {
                out.error = where + "game " + std::to_string(index) + " is not one of shard " +
                            std::to_string(identity.shard.k) + " of " +
                            std::to_string(identity.shard.n);
                return out;
            }
            GameOutcome outcome = outcome_of(*game);
            // Passed over before its index is noted as seen, so that the same game played again in
            // full further down is not taken for a duplicate.
            if (outcome.ended_by == EndedBy::interrupted) continue;
            // The pairing is part of the key because each pairing numbers its games from 0. In a
            // plain match it is -1 throughout.
            if (!seen.insert({pairing, static_cast<int>(index)}).second) {
                out.error = where + "game " + std::to_string(index) + " is recorded twice";
                return out;
            }
            out.games.push_back({static_cast<int>(index), std::move(outcome), pairing});
        } catch (const std::exception& e) {
            out.error = where + "not a game record of this referee (" + e.what() + ")";
            return out;
        }
    }
    // The loop ends in the same way at the end of the file and on a failed read; this tells them
    // apart, so that a record read in part is not taken for a whole one.
    if (in.bad()) {
        out.error = path + ": " + std::strerror(errno);
        return out;
    }
    out.match_seed = seed;
    return out;
}

// Gives the identities in the order the file first shows them, which need not be the order of the
// pairings. read_match_record finds a pairing by its position, so a list meant for it must be put
// in that order first.
std::vector<MatchIdentity> record_identities(const std::string& path, std::string& error) {
    std::vector<MatchIdentity> found;
    std::set<int> pairings;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": " + std::strerror(errno);
        return {};
    }
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
        if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
        std::string where = path + " line " + std::to_string(number) + ": ";
        json line = json::parse(text, nullptr, false);
        if (line.is_discarded() || !line.is_object()) {
            if (in.eof()) break; // cut off: as if not there
            error = where + "not a line of JSON";
            return {};
        }
        try {
            if (!line.contains("index") || !line.contains("match_seed")) {
                error = where + "a game with no index in a match; not a match record";
                return {};
            }
            MatchIdentity id;
            if (line.contains("pairing")) {
                id.tag.pairing =
                    static_cast<int>(record_whole(line.at("pairing"), 0, INT_MAX, "pairing"));
                id.tag.pairings = static_cast<int>(
                    record_whole(line.at("pairings"), 1, MAX_TOURNAMENT_PAIRINGS, "pairings"));
                if (id.tag.pairing >= id.tag.pairings) {
                    error = where + "pairing " + std::to_string(id.tag.pairing) + " of " +
                            std::to_string(id.tag.pairings) + " out of range";
                    return {};
                }
            }
            // A tournament's lines name their players; a match's when it was
            // given names.
            if (id.tag.pairing >= 0 || line.contains("names")) {
                const json& names = line.at("names");
                id.tag.names = {names.at("A").get<std::string>(), names.at("B").get<std::string>()};
            }
            // Later lines of a pairing have had their range and names read by now, but are not
            // compared with the first; that is left to read_match_record.
            if (!pairings.insert(id.tag.pairing).second) continue; // a pairing seen before
            int64_t index = record_whole(line.at("index"), 0, INT_MAX, "index");
            std::optional<GameRecord> game = read_game_record(line, error);
            if (!game) {
                error = where + error;
                return {};
            }
            id.players = game->players;
            // The swap of the first hammer undone for an odd game.
            id.rules = match_game_rules(game->rules, static_cast<int>(index));
            id.match_seed = record_seed(line.at("match_seed"), "match_seed");
            if (id.tag.pairing >= 0) {
                id.shared_seeds = !line.contains("tournament_seed");
                if (!id.shared_seeds)
                    id.match_seed = record_seed(line.at("tournament_seed"), "tournament_seed");
                // The tournament's seed in both cases: with shared seeds the line's match_seed is
                // that seed already. match_record_line writes it back as tournament_seed.
                id.tag.seed = *id.match_seed;
            }
            id.source = path + " line " + std::to_string(number);
            found.push_back(std::move(id));
            // The lines after it are not looked at, so a fault further down shows up when the
            // record itself is read.
            if (found.front().tag.pairing < 0) return found; // a match: its first game says all
        } catch (const std::exception& e) {
            error = where + "not a game record of this referee (" + e.what() + ")";
            return {};
        }
    }
    if (in.bad()) {
        error = path + ": " + std::strerror(errno);
        return {};
    }
    // Also the answer for a file with nothing but blank lines or one line cut off, since neither
    // yields a game.
    if (found.empty()) error = path + ": holds no game";
    return found;
}

// For a tournament this is the pairing the file shows first. An error leaves the list empty, so
// none is returned and the message stays in `error`.
std::optional<MatchIdentity> record_identity(const std::string& path, std::string& error) {
    std::vector<MatchIdentity> found = record_identities(path, error);
    if (found.empty()) return std::nullopt;
    return found.front();
}

} // namespace referee
