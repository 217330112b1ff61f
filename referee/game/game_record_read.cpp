/*
 * Turns one parsed JSON line into a GameRecord, converting and checking field by field, so that a
 * caller gets either a filled record or an error text. Rules and start position are read before
 * the ends, because the first end's number, hammer and first shot are held against the start. The
 * helpers report trouble by throwing, as the JSON library's at() and get() do for a missing key or
 * a wrong type. read_game_record catches that in one place, while read_start_position lets it pass
 * to its caller. The game as a whole is judged last, by impossible_game.
 */
#include "referee/game/game_record_read.h"

#include "referee/game/game_record_check.h"
#include "referee/game/game_record_json.h"

#include <array>
#include <climits>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace referee {

using json = nlohmann::ordered_json;

std::string record_json_text(const nlohmann::ordered_json& value) {
    // The replace handler matters: dump's default throws on bytes that are not UTF-8, and that
    // exception would take the place of the message being built around this text.
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

long long record_whole(const nlohmann::ordered_json& value, long long low, long long high,
                       const char* what) {
    bool fits = false;
    long long v = 0;
    // Unsigned comes first because is_number_integer is true for unsigned values too. Comparing as
    // uint64_t refuses 9223372036854775808 before a cast could turn it negative; `high` must be 0
    // or more for that comparison to mean anything. A value written 3.0 is a float, matches
    // neither branch and is refused.
    if (value.is_number_unsigned()) {
        uint64_t u = value.get<uint64_t>();
        fits = u <= static_cast<uint64_t>(high);
        v = fits ? static_cast<long long>(u) : 0;
    } else if (value.is_number_integer()) {
        v = value.get<int64_t>();
        fits = true;
    }
    if (!fits || v < low || v > high) {
        throw std::out_of_range(std::string(what) + " is not a whole number from " +
                                std::to_string(low) + " to " + std::to_string(high) + ": " +
                                record_json_text(value));
    }
    return v;
}

uint64_t record_seed(const nlohmann::ordered_json& value, const char* what) {
    // The sign is tested before the conversion below, which would quietly turn -1 into
    // 18446744073709551615. Seeds above the signed 64-bit range are held as unsigned and pass
    // whole.
    if (!value.is_number_unsigned() && !(value.is_number_integer() && value.get<int64_t>() >= 0))
        throw std::out_of_range(std::string(what) + " is not a seed: " + record_json_text(value));
    return value.get<uint64_t>();
}

namespace {

// A finite number that fits a float.
float single(const json& value, const char* what) {
    if (!value.is_number()) throw std::invalid_argument(std::string(what) + " is not a number");
    double v = value.get<double>();
    // Written as a negated <= so that NaN, which fails any comparison, is refused too. The test
    // comes before the cast because a double beyond float's range, such as 1e39, has no defined
    // conversion.
    if (!(std::abs(v) <= std::numeric_limits<float>::max())) {
        throw std::out_of_range(std::string(what) +
                                " is not a finite single: " + record_json_text(value));
    }
    return static_cast<float>(v);
}

// The values of both sides, {"A": ..., "B": ...}, each read by `read`, A's
// first, into an array indexed by side (index_of).
template <class Read> auto by_side(const json& value, Read read) {
    // The element type follows what `read` returns, so seeds stay uint64_t. A missing "A" or "B"
    // throws from at(); other keys are not looked at.
    std::array<decltype(read(value)), 2> out{};
    for (Side side : {Side::A, Side::B})
        out[index_of(side)] = read(value.at(std::string(1, letter(side))));
    return out;
}

Side side_of(const json& value) {
    std::string s = value.get<std::string>();
    if (s == "A") return Side::A;
    if (s == "B") return Side::B;
    throw std::invalid_argument("a side is neither A nor B: " + record_json_text(value));
}

// The enum value whose record name is `text`.
template <typename E> E named(const json& value, int count, const char* (*name_of)(E)) {
    std::string text = value.get<std::string>();
    // Tries the values 0 to count - 1 in turn, so E must number its values from 0 without gaps and
    // `count` must match them: too low refuses a valid name, too high hands name_of a value
    // outside the enum.
    for (int v = 0; v < count; ++v) {
        if (text == name_of(static_cast<E>(v))) return static_cast<E>(v);
    }
    throw std::invalid_argument("a name this referee does not know: " + record_json_text(value));
}

void read_stones(const json& list, std::array<StonePos, 16>& out) {
    // The type is tested as well as the size, since an object with sixteen keys also has size 16.
    if (!list.is_array() || list.size() != 16) {
        throw std::invalid_argument("stones are not sixteen positions");
    }
    for (size_t i = 0; i < 16; ++i) {
        out[i] = {single(list[i].at(0), "a stone's x"), single(list[i].at(1), "a stone's y")};
    }
}

// `position` is the shot number expected here, counted from 0 within the end. The caller must have
// set end.number and end.hammer already, as the messages and the side check use them.
ShotRecord read_shot(const json& s, const EndRecord& end, int position) {
    ShotRecord shot;
    shot.number = static_cast<int>(record_whole(s.at("shot"), 0, 15, "a shot's number"));
    if (shot.number != position) {
        throw std::invalid_argument("shot " + std::to_string(shot.number) + " of end " +
                                    std::to_string(end.number) + " out of order");
    }
    shot.side = side_of(s.at("side"));
    // With B holding the hammer, shot 0 must be A's and shot 1 B's.
    if (shot.side != side_to_deliver(end.hammer, shot.number)) {
        throw std::invalid_argument("shot " + std::to_string(shot.number) + " of end " +
                                    std::to_string(end.number) + " by the wrong side");
    }
    shot.reply = s.at("reply").get<std::string>();
    const json& v = s.at("vector");
    shot.vector.x = single(v.at("x"), "a vector's x");
    shot.vector.y = single(v.at("y"), "a vector's y");
    shot.vector.spin = static_cast<int>(record_whole(v.at("spin"), 0, 1, "a spin"));
    shot.seconds = s.at("seconds").get<double>();
    shot.free_guard_zone_restored = s.at("free_guard_zone_restored").get<bool>();
    read_stones(s.at("stones"), shot.stones);
    // play_delivery sets info only when an INFO line came with the reply, so a shot without this
    // key is ordinary.
    if (s.contains("info")) shot.info = read_shot_info(s.at("info"));
    return shot;
}

// A time limit in seconds, as the referee's options allow one.
double seconds_limit(const json& value, const char* what) {
    if (!value.is_number()) throw std::invalid_argument(std::string(what) + " is not a number");
    double v = value.get<double>();
    // Zero is refused, and so is NaN, as both fail the inner test.
    if (!(v > 0 && v <= MAX_LIMIT_SECONDS)) {
        throw std::out_of_range(std::string(what) + " is not above 0 and at most " +
                                std::to_string(static_cast<long long>(MAX_LIMIT_SECONDS)) +
                                " s: " + record_json_text(value));
    }
    return v;
}

// The rules within the bounds the referee plays by: a game under any other
// is not one of its games, and a replay of it would draw nothing like one.
GameRules read_rules(const json& r) {
    GameRules rules;
    rules.ends = static_cast<int>(record_whole(r.at("ends"), 1, MAX_ENDS, "ends"));
    rules.extra_ends =
        static_cast<int>(record_whole(r.at("extra_ends"), 0, MAX_EXTRA_ENDS, "extra_ends"));
    rules.first_hammer = side_of(r.at("first_hammer"));
    rules.spread = single(r.at("spread"), "spread");
    // Both bounds are allowed, 0 included. The message spells out the upper bound, so it has to
    // change together with MAX_SPREAD.
    if (!(rules.spread >= 0.0f && rules.spread <= MAX_SPREAD)) {
        throw std::out_of_range("spread is not from 0 to 10 m: " +
                                record_json_text(r.at("spread")));
    }
    rules.free_guard_zone = r.at("free_guard_zone").get<bool>();
    rules.startup_limit = seconds_limit(r.at("startup_limit"), "startup_limit");
    rules.shot_limit = seconds_limit(r.at("shot_limit"), "shot_limit");
    rules.time_budget = seconds_limit(r.at("time_budget"), "time_budget");
    return rules;
}

} // namespace

// Leaves index and end_only at their defaults; read_game_record fills them in from the record's
// own fields.
StartPosition read_start_position(const nlohmann::ordered_json& p) {
    StartPosition out;
    if (!p.is_object()) throw std::invalid_argument("a position is not an object");
    if (p.contains("name")) out.name = p.at("name").get<std::string>();
    constexpr int most_ends = MAX_ENDS + MAX_EXTRA_ENDS;
    // Ends count from 0, so this number is also how many ends were played before. At end 0 `most`
    // below is 0, and only a score of 0 to 0 passes.
    out.end = static_cast<int>(record_whole(p.at("end"), 0, most_ends - 1, "its end"));
    // Each end before gave one side at most every stone of its own.
    int most = MAX_END_POINTS * out.end;
    out.score = by_side(p.at("score"), [most](const json& v) {
        return static_cast<int>(record_whole(v, 0, most, "its score"));
    });
    // Only one side scores in an end, so the sum has the same bound as each side alone. After one
    // end, a full count for both sides passes the check above but adds up to twice `most`.
    if (out.score[0] + out.score[1] > most) {
        throw std::out_of_range("its score is more than " + std::to_string(out.end) +
                                " ends can give");
    }
    out.hammer = side_of(p.at("hammer"));
    out.shot = static_cast<int>(record_whole(p.at("shot"), 0, 15, "its shot"));
    read_stones(p.at("stones"), out.stones);
    for (int slot = 0; slot < 16; ++slot) {
        StonePos stone = out.stones[static_cast<size_t>(slot)];
        bool off = stone.x == 0.0f && stone.y == 0.0f;
        // out.shot is also the number of stones delivered. With shot 5, slots 0 to 4 may lie in
        // play or at 0 0, while slots 5 to 15 must be at 0 0.
        if (slot >= out.shot && !off) {
            throw std::invalid_argument("stone " + std::to_string(slot) +
                                        " is not delivered yet (shot " + std::to_string(out.shot) +
                                        "), so lies at 0 0");
        }
        if (!off && !in_play(stone)) {
            throw std::invalid_argument("stone " + std::to_string(slot) +
                                        " is neither in play nor out of play at 0 0");
        }
    }
    return out;
}

// `error` is written only when the line is refused; on success it keeps what it held.
std::optional<GameRecord> read_game_record(const nlohmann::ordered_json& line, std::string& error) {
    try {
        GameRecord r;
        r.players = by_side(line.at("players"), [](const json& v) { return v.get<std::string>(); });
        r.seed = record_seed(line.at("seed"), "seed");
        r.player_seeds = by_side(line.at("player_seeds"),
                                 [](const json& v) { return record_seed(v, "a player's seed"); });
        r.rules = read_rules(line.at("rules"));
        if (line.contains("start")) {
            const json& start = line.at("start");
            r.start = read_start_position(start);
            r.start->index = static_cast<int>(
                record_whole(start.at("position"), 0, INT_MAX, "its start's position"));
            std::string play = start.at("play").get<std::string>();
            if (play != "end" && play != "game")
                throw std::invalid_argument("its start's play is neither end nor game");
            r.start->end_only = play == "end";
        }
        int first_end = r.start ? r.start->end : 0;
        const json& ends = line.at("ends");
        constexpr int most_ends = MAX_ENDS + MAX_EXTRA_ENDS;
        if (!ends.is_array() || ends.size() > most_ends)
            throw std::invalid_argument("ends not a list of at most " + std::to_string(most_ends));
        for (const json& e : ends) {
            EndRecord end;
            end.number =
                static_cast<int>(record_whole(e.at("end"), 0, most_ends - 1, "an end's number"));
            // r.ends grows only at the bottom of the loop, so its size is this end's place in the
            // list. A game started at end 3 must list 3, 4, 5 and so on.
            if (end.number != first_end + static_cast<int>(r.ends.size())) {
                throw std::invalid_argument("end " + std::to_string(end.number) + " out of order");
            }
            end.hammer = side_of(e.at("hammer"));
            // The end the game started in goes on from the start's shot.
            int first_shot = 0;
            // An empty r.ends marks the first end, so this must run before the end is pushed.
            if (r.start && r.ends.empty()) {
                first_shot = r.start->shot;
                if (end.hammer != r.start->hammer)
                    throw std::invalid_argument("its first end's hammer is not its start's");
            }
            end.complete = e.at("complete").get<bool>();
            const json& shots = e.at("shots");
            if (!shots.is_array() || shots.size() > 16) {
                throw std::invalid_argument("the shots of an end are not a list of at most 16");
            }
            for (const json& s : shots)
                end.shots.push_back(
                    read_shot(s, end, first_shot + static_cast<int>(end.shots.size())));
            if (end.complete) {
                // A game started at shot 10 completes its first end with six shots, 10 to 15; any
                // later end needs all sixteen. The score is read for complete ends only, so an
                // unfinished one keeps its default points.
                if (first_shot + end.shots.size() != 16) {
                    throw std::invalid_argument("end " + std::to_string(end.number) +
                                                " complete without its 16 shots");
                }
                // Any int: the check below says what is out of reach.
                end.points = by_side(e.at("score"), [](const json& v) {
                    return static_cast<int>(record_whole(v, INT_MIN, INT_MAX, "points"));
                });
            }
            r.ends.push_back(std::move(end));
        }
        r.total = by_side(line.at("score"), [](const json& v) {
            return static_cast<int>(record_whole(v, INT_MIN, INT_MAX, "a score"));
        });
        r.time_used = by_side(line.at("time_used"), [](const json& v) { return v.get<double>(); });
        // The counts passed to `named` here and below must grow with their enums, or records
        // holding a new value will be refused.
        r.result = named<Result>(line.at("result"), 4, result_name);
        r.ended_by = named<EndedBy>(line.at("ended_by"), 5, ended_by_name); // its five values
        for (const json& f : line.at("faults")) {
            Fault fault;
            fault.side = side_of(f.at("side"));
            fault.kind = named<FaultKind>(f.at("kind"), 6, fault_kind_name); // its six kinds
            fault.detail = f.at("detail").get<std::string>();
            fault.received = f.at("received").get<std::string>();
            r.faults.push_back(std::move(fault));
        }
        if (line.contains("error")) r.error = line.at("error").get<std::string>();
        // Runs last because it needs the filled record. Its finding is returned directly, not
        // thrown, so the message keeps its own wording instead of the one in the catch below.
        if (std::string impossible = impossible_game(r); !impossible.empty()) {
            error = "a game no referee could have played: " + impossible;
            return std::nullopt;
        }
        return r;
    } catch (const std::exception& e) {
        error = std::string("not a game record of this referee (") + e.what() + ")";
        return std::nullopt;
    }
}

} // namespace referee
