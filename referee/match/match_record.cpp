#include "referee/match/match_record.h"

#include "referee/game/game_record_json.h"
#include "referee/match/match_plan.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <set>
#include <stdexcept>

namespace referee {

namespace {

using json = nlohmann::ordered_json;

std::string dump(const json& value) {
    // As the record writes it: bytes that are not UTF-8 replaced.
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// The value named `name` (one of `names`) in the enum E with `count` values.
template <typename E>
std::optional<E> parse_name(const std::string& text, int count, const char* (*name_of)(E)) {
    for (int v = 0; v < count; ++v) {
        if (text == name_of(static_cast<E>(v))) return static_cast<E>(v);
    }
    return std::nullopt;
}

// The whole number `value` as a T; throws for another kind of value or one
// out of T's range, where a plain conversion would be undefined.
template <typename T> T whole(const json& value) {
    bool fits = false;
    if (value.is_number_unsigned()) {
        fits = value.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<T>::max());
    } else if (value.is_number_integer()) {
        int64_t v = value.get<int64_t>();
        fits = v >= static_cast<int64_t>(std::numeric_limits<T>::min()) &&
               (v < 0 ||
                static_cast<uint64_t>(v) <= static_cast<uint64_t>(std::numeric_limits<T>::max()));
    }
    if (!fits) throw std::out_of_range("not a whole number in range: " + dump(value));
    return value.get<T>();
}

std::optional<Side> parse_side(const std::string& text) {
    if (text == "A") return Side::A;
    if (text == "B") return Side::B;
    return std::nullopt;
}

// The game's outcome from its line; throws json errors for missing fields.
std::optional<GameOutcome> parse_outcome(const json& line) {
    GameOutcome out;
    auto result = parse_name<Result>(line.at("result").get<std::string>(), 4, result_name);
    auto ended =
        parse_name<EndedBy>(line.at("ended_by").get<std::string>(), ENDINGS, ended_by_name);
    if (!result || !ended) return std::nullopt;
    out.result = *result;
    out.ended_by = *ended;
    for (const json& f : line.at("faults")) {
        auto side = parse_side(f.at("side").get<std::string>());
        auto kind =
            parse_name<FaultKind>(f.at("kind").get<std::string>(), FAULT_KINDS, fault_kind_name);
        if (!side || !kind) return std::nullopt;
        out.faults.emplace_back(*side, *kind);
    }
    if (out.ended_by == EndedBy::fault && out.faults.empty()) return std::nullopt;
    out.total = {whole<int>(line.at("score").at("A")), whole<int>(line.at("score").at("B"))};
    return out;
}

// The most points an end can give: every stone of one side.
constexpr int MAX_END_POINTS = 8;

// Why the outcome read from `line` is one no game under `rules` could end
// in, or empty: end scores out of reach, totals that are not their sum, or
// a result the ending and the totals contradict. What is trusted here is
// counted, so an edited line must not pass as a win.
std::string impossible_outcome(const json& line, const GameOutcome& o, const GameRules& rules) {
    const json& ends = line.at("ends");
    if (!ends.is_array()) return "its ends are not a list";
    size_t most_ends = static_cast<size_t>(rules.ends) + static_cast<size_t>(rules.extra_ends);
    if (ends.size() > most_ends) {
        return std::to_string(ends.size()) + " ends, where its rules allow " +
               std::to_string(most_ends);
    }
    int sum[2] = {0, 0};
    bool all_complete = true;
    for (size_t e = 0; e < ends.size(); ++e) {
        std::string which = "end " + std::to_string(e + 1);
        if (!ends[e].at("complete").get<bool>()) {
            if (e + 1 < ends.size()) return which + " is not complete, yet the game went on";
            all_complete = false;
            continue;
        }
        const json& score = ends[e].at("score");
        int points[2] = {whole<int>(score.at("A")), whole<int>(score.at("B"))};
        for (int p : points) {
            if (p < 0 || p > MAX_END_POINTS) {
                return which + " scored " + std::to_string(p) + ", where an end gives 0 to " +
                       std::to_string(MAX_END_POINTS);
            }
        }
        if (points[0] > 0 && points[1] > 0) return which + " scored for both sides";
        sum[0] += points[0];
        sum[1] += points[1];
        // Past the regular ends, a game not tied is over.
        bool over = e + 1 >= static_cast<size_t>(rules.ends) && sum[0] != sum[1];
        if (over && e + 1 < ends.size())
            return "the game was decided after " + which + ", yet went on";
    }
    if (o.total[0] != sum[0] || o.total[1] != sum[1]) {
        return "its score " + std::to_string(o.total[0]) + "-" + std::to_string(o.total[1]) +
               " is not the sum of its ends, " + std::to_string(sum[0]) + "-" +
               std::to_string(sum[1]);
    }
    Result expected = Result::void_game;
    switch (o.ended_by) {
    case EndedBy::score:
        if (!all_complete || ends.size() < static_cast<size_t>(rules.ends)) {
            return "it ended by score after " + std::to_string(ends.size()) + " complete ends of " +
                   std::to_string(rules.ends);
        }
        if (sum[0] == sum[1] && ends.size() < most_ends) {
            return "it ended tied after " + std::to_string(ends.size()) +
                   " ends, with extra ends still to play";
        }
        expected = o.total[0] > o.total[1]   ? Result::a_wins
                   : o.total[1] > o.total[0] ? Result::b_wins
                                             : Result::draw;
        break;
    case EndedBy::fault:
        if (o.faults.size() != 1)
            return "it ended by one fault but lists " + std::to_string(o.faults.size());
        expected = o.faults[0].first == Side::A ? Result::b_wins : Result::a_wins;
        break;
    case EndedBy::both_failed:
        if (o.faults.size() < 2) return "both players failed, but it lists fewer faults";
        break;
    case EndedBy::failed_to_start:
    case EndedBy::interrupted:
        break;
    }
    if (o.result != expected) {
        return std::string("its result is ") + result_name(o.result) + ", where its ending (" +
               ended_by_name(o.ended_by) + ") and score give " + result_name(expected);
    }
    return {};
}

// What in `line` differs from game `index` of the match, or empty.
std::string difference(const json& line, const MatchIdentity& id, uint64_t match_seed, int index) {
    GameRecord expected;
    expected.players = id.players;
    expected.seed = match_game_seed(match_seed, index);
    expected.rules = match_game_rules(id.rules, index);
    json want = json::parse(dump(game_record_json(expected)));
    if (line.at("players") != want["players"]) {
        return "its players are " + dump(line.at("players")) + ", not " + dump(want["players"]);
    }
    if (line.at("seed") != want["seed"]) {
        return "its seed is " + dump(line.at("seed")) + ", not " + dump(want["seed"]);
    }
    for (auto& [key, value] : want["rules"].items()) {
        const json& got = line.at("rules").at(key);
        if (got != value) return "its rule " + key + " is " + dump(got) + ", not " + dump(value);
    }
    return {};
}

// The rules a record line was played under; throws json errors.
GameRules parse_rules(const json& rules) {
    GameRules out;
    out.ends = whole<int>(rules.at("ends"));
    out.extra_ends = whole<int>(rules.at("extra_ends"));
    std::optional<Side> hammer = parse_side(rules.at("first_hammer").get<std::string>());
    if (!hammer) throw std::invalid_argument("first_hammer is neither A nor B");
    out.first_hammer = *hammer;
    double spread = rules.at("spread").get<double>();
    if (!(std::abs(spread) <= std::numeric_limits<float>::max())) {
        throw std::out_of_range("spread out of range");
    }
    out.spread = static_cast<float>(spread);
    out.free_guard_zone = rules.at("free_guard_zone").get<bool>();
    out.startup_limit = rules.at("startup_limit").get<double>();
    out.shot_limit = rules.at("shot_limit").get<double>();
    out.time_budget = rules.at("time_budget").get<double>();
    return out;
}

// Whether a tournament's line is on the seeds of its pairing: its
// tournament's seed (into `tournament_seed`) and its match seed drawn from
// that for the pairing, or, in a record of old, its match seed the
// tournament's own. Empty, or what is wrong; throws json errors.
std::string tournament_seed_error(const json& line, const MatchIdentity& identity, int pairing,
                                  uint64_t& tournament_seed) {
    uint64_t match_seed = whole<uint64_t>(line.at("match_seed"));
    bool shared = !line.contains("tournament_seed");
    if (shared != identity.shared_seeds) {
        return shared ? "a game of a tournament whose pairings all played the same seeds (a "
                        "record of an older referee): --report reads such a record alone; it "
                        "cannot be resumed or merged with a newer one"
                      : "a game whose pairing has seeds of its own, in a record of a tournament "
                        "whose pairings all play the same seeds";
    }
    tournament_seed = shared ? match_seed : whole<uint64_t>(line.at("tournament_seed"));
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
    line.update(game_record_json(record));
    return dump(line) + '\n';
}

void drop_traces(GameRecord& record) {
    for (EndRecord& end : record.ends) {
        for (ShotRecord& shot : end.shots)
            shot.trace.clear();
    }
}

MatchRecordRead read_match_record(const std::string& path, const MatchIdentity& identity) {
    return read_match_record(path, std::vector<MatchIdentity>{identity});
}

MatchRecordRead read_match_record(const std::string& path,
                                  const std::vector<MatchIdentity>& identities) {
    MatchRecordRead out;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (errno != ENOENT) out.error = path + ": " + std::strerror(errno);
        return out;
    }
    bool tournament = false;
    std::optional<uint64_t> seed;
    for (const MatchIdentity& id : identities) {
        tournament = tournament || id.tag.pairing >= 0;
        if (!seed) seed = id.match_seed;
    }
    std::set<std::pair<int, int>> seen; // pairing and index
    std::string text;
    long long offset = 0;
    for (int number = 1; std::getline(in, text); ++number) {
        long long line_start = offset;
        bool last_without_break = in.eof();
        offset += static_cast<long long>(text.size()) + (last_without_break ? 0 : 1);
        std::string where = path + " line " + std::to_string(number) + ": ";
        if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
        json line = json::parse(text, nullptr, false);
        if (line.is_discarded() || !line.is_object()) {
            if (last_without_break) {
                out.cut_at = line_start; // a line is written whole or cut off at its end
                break;
            }
            out.error = where + "not a line of JSON";
            return out;
        }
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
            int pairing = tournament ? whole<int>(line.at("pairing")) : -1;
            const MatchIdentity* found = nullptr;
            if (!tournament && !identities.empty()) found = &identities[0];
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
                if (whole<int>(line.at("pairings")) != identity.tag.pairings) {
                    out.error = where + "a game of a tournament of " + dump(line.at("pairings")) +
                                " pairings, not " + std::to_string(identity.tag.pairings);
                    return out;
                }
            }
            // A match's names, when it has them, are as much its own as a
            // tournament pairing's.
            json names;
            if (tournament || !identity.tag.names[0].empty())
                names = {{"A", identity.tag.names[0]}, {"B", identity.tag.names[1]}};
            json recorded = line.contains("names") ? line.at("names") : json();
            if (recorded != names) {
                auto shown = [](const json& n) { return n.is_null() ? "none" : dump(n); };
                out.error = where + "its names are " + shown(recorded) + ", not " + shown(names);
                return out;
            }
            int64_t index = whole<int64_t>(line.at("index"));
            uint64_t match_seed = whole<uint64_t>(line.at("match_seed"));
            if (index < 0 || index > INT_MAX) {
                out.error = where + "index " + std::to_string(index) + " out of range";
                return out;
            }
            // The seed every line of the record shares: a match's own, or
            // the tournament's, each pairing's match seed drawn from it.
            uint64_t record_seed = match_seed;
            if (tournament) {
                std::string error = tournament_seed_error(line, identity, pairing, record_seed);
                if (!error.empty()) {
                    out.error = where + error;
                    return out;
                }
                out.shared_seeds = identity.shared_seeds;
            }
            if (index >= identity.games) {
                out.error = where + "game " + std::to_string(index + 1) + " (index " +
                            std::to_string(index) + ") is beyond " +
                            (identity.games_given ? "--games " + std::to_string(identity.games)
                                                  : "the " + std::to_string(identity.games) +
                                                        " games a match can have");
                return out;
            }
            if (seed && record_seed != *seed) {
                out.error = where + "made by a " + (tournament ? "tournament" : "match") +
                            " on seed " + std::to_string(record_seed) + ", not " +
                            std::to_string(*seed);
                return out;
            }
            seed = record_seed;
            std::string diff = difference(line, identity, match_seed, static_cast<int>(index));
            if (!diff.empty()) {
                out.error = where + "made by other options: " + diff;
                return out;
            }
            if (!shard_holds(identity.shard, static_cast<int>(index))) {
                out.error = where + "game " + std::to_string(index) + " is not one of shard " +
                            std::to_string(identity.shard.k) + " of " +
                            std::to_string(identity.shard.n);
                return out;
            }
            std::optional<GameOutcome> outcome = parse_outcome(line);
            if (!outcome) {
                out.error = where + "a result, ending or fault this referee does not know";
                return out;
            }
            std::string impossible = impossible_outcome(
                line, *outcome, match_game_rules(identity.rules, static_cast<int>(index)));
            if (!impossible.empty()) {
                out.error = where + "a game no match could have played: " + impossible;
                return out;
            }
            if (outcome->ended_by == EndedBy::interrupted) continue;
            if (!seen.insert({pairing, static_cast<int>(index)}).second) {
                out.error = where + "game " + std::to_string(index) + " is recorded twice";
                return out;
            }
            out.games.push_back({static_cast<int>(index), std::move(*outcome), pairing});
        } catch (const std::exception& e) {
            out.error = where + "not a game record of this referee (" + e.what() + ")";
            return out;
        }
    }
    if (in.bad()) {
        out.error = path + ": " + std::strerror(errno);
        return out;
    }
    out.match_seed = seed;
    return out;
}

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
                id.tag.pairing = whole<int>(line.at("pairing"));
                id.tag.pairings = whole<int>(line.at("pairings"));
                id.tag.names = {line.at("names").at("A").get<std::string>(),
                                line.at("names").at("B").get<std::string>()};
                if (id.tag.pairings > MAX_TOURNAMENT_PAIRINGS || id.tag.pairing < 0 ||
                    id.tag.pairing >= id.tag.pairings) {
                    error = where + "pairing " + std::to_string(id.tag.pairing) + " of " +
                            std::to_string(id.tag.pairings) + " out of range";
                    return {};
                }
            }
            if (id.tag.pairing < 0 && line.contains("names")) {
                id.tag.names = {line.at("names").at("A").get<std::string>(),
                                line.at("names").at("B").get<std::string>()};
            }
            if (!pairings.insert(id.tag.pairing).second) continue; // a pairing seen before
            id.players = {line.at("players").at("A").get<std::string>(),
                          line.at("players").at("B").get<std::string>()};
            int64_t index = whole<int64_t>(line.at("index"));
            if (index < 0 || index > INT_MAX) {
                error = where + "index " + std::to_string(index) + " out of range";
                return {};
            }
            // The swap of the first hammer undone for an odd game.
            id.rules = match_game_rules(parse_rules(line.at("rules")), static_cast<int>(index));
            id.match_seed = whole<uint64_t>(line.at("match_seed"));
            if (id.tag.pairing >= 0) {
                id.shared_seeds = !line.contains("tournament_seed");
                if (!id.shared_seeds) id.match_seed = whole<uint64_t>(line.at("tournament_seed"));
                id.tag.seed = *id.match_seed;
            }
            id.source = path + " line " + std::to_string(number);
            found.push_back(std::move(id));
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
    if (found.empty()) error = path + ": holds no game";
    return found;
}

std::optional<MatchIdentity> record_identity(const std::string& path, std::string& error) {
    std::vector<MatchIdentity> found = record_identities(path, error);
    if (found.empty()) return std::nullopt;
    return found.front();
}

} // namespace referee
