#include "referee/game/game_record_read.h"

#include "referee/game/game_record_json.h"

#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace referee {

namespace {

using json = nlohmann::ordered_json;

std::string dump(const json& value) {
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// A whole number from `low` to `high`; throws for anything else, where a
// plain conversion would wrap or be undefined.
long long whole(const json& value, long long low, long long high, const char* what) {
    bool fits = false;
    long long v = 0;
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
                                dump(value));
    }
    return v;
}

uint64_t unsigned_64(const json& value, const char* what) {
    if (!value.is_number_unsigned() && !(value.is_number_integer() && value.get<int64_t>() >= 0))
        throw std::out_of_range(std::string(what) + " is not a seed: " + dump(value));
    return value.get<uint64_t>();
}

// A finite number that fits a float.
float single(const json& value, const char* what) {
    if (!value.is_number()) throw std::invalid_argument(std::string(what) + " is not a number");
    double v = value.get<double>();
    if (!(std::abs(v) <= std::numeric_limits<float>::max())) {
        throw std::out_of_range(std::string(what) + " is not a finite single: " + dump(value));
    }
    return static_cast<float>(v);
}

// The values of both sides, {"A": ..., "B": ...}, each read by `read`, A's
// first, into an array indexed by side (index_of).
template <class Read> auto by_side(const json& value, Read read) {
    std::array<decltype(read(value)), 2> out{};
    for (Side side : {Side::A, Side::B})
        out[index_of(side)] = read(value.at(std::string(1, letter(side))));
    return out;
}

Side side_of(const json& value) {
    std::string s = value.get<std::string>();
    if (s == "A") return Side::A;
    if (s == "B") return Side::B;
    throw std::invalid_argument("a side is neither A nor B: " + dump(value));
}

// The enum value whose record name is `text`.
template <typename E> E named(const json& value, int count, const char* (*name_of)(E)) {
    std::string text = value.get<std::string>();
    for (int v = 0; v < count; ++v) {
        if (text == name_of(static_cast<E>(v))) return static_cast<E>(v);
    }
    throw std::invalid_argument("a name this referee does not know: " + dump(value));
}

void read_stones(const json& list, std::array<StonePos, 16>& out) {
    if (!list.is_array() || list.size() != 16) {
        throw std::invalid_argument("stones are not sixteen positions");
    }
    for (size_t i = 0; i < 16; ++i) {
        out[i] = {single(list[i].at(0), "a stone's x"), single(list[i].at(1), "a stone's y")};
    }
}

ShotRecord read_shot(const json& s, const EndRecord& end, size_t position) {
    ShotRecord shot;
    shot.number = static_cast<int>(whole(s.at("shot"), 0, 15, "a shot's number"));
    if (shot.number != static_cast<int>(position)) {
        throw std::invalid_argument("shot " + std::to_string(shot.number) + " of end " +
                                    std::to_string(end.number) + " out of order");
    }
    shot.side = side_of(s.at("side"));
    if (shot.side != side_to_deliver(end.hammer, shot.number)) {
        throw std::invalid_argument("shot " + std::to_string(shot.number) + " of end " +
                                    std::to_string(end.number) + " by the wrong side");
    }
    shot.reply = s.at("reply").get<std::string>();
    const json& v = s.at("vector");
    shot.vector.x = single(v.at("x"), "a vector's x");
    shot.vector.y = single(v.at("y"), "a vector's y");
    shot.vector.spin = static_cast<int>(whole(v.at("spin"), 0, 1, "a spin"));
    shot.seconds = s.at("seconds").get<double>();
    shot.free_guard_zone_restored = s.at("free_guard_zone_restored").get<bool>();
    read_stones(s.at("stones"), shot.stones);
    if (s.contains("info")) shot.info = read_shot_info(s.at("info"));
    return shot;
}

GameRules read_rules(const json& r) {
    GameRules rules;
    rules.ends = static_cast<int>(whole(r.at("ends"), 1, 100, "ends"));
    rules.extra_ends = static_cast<int>(whole(r.at("extra_ends"), 0, 100, "extra_ends"));
    rules.first_hammer = side_of(r.at("first_hammer"));
    rules.spread = single(r.at("spread"), "spread");
    // As the referee's --spread allows: a replay with any other would draw
    // nothing like the game.
    if (!(rules.spread >= 0.0f && rules.spread <= 10.0f)) {
        throw std::out_of_range("spread is not from 0 to 10 m");
    }
    rules.free_guard_zone = r.at("free_guard_zone").get<bool>();
    rules.startup_limit = r.at("startup_limit").get<double>();
    rules.shot_limit = r.at("shot_limit").get<double>();
    rules.time_budget = r.at("time_budget").get<double>();
    return rules;
}

} // namespace

std::optional<GameRecord> read_game_record(const nlohmann::ordered_json& line, std::string& error) {
    try {
        GameRecord r;
        r.players = by_side(line.at("players"), [](const json& v) { return v.get<std::string>(); });
        r.seed = unsigned_64(line.at("seed"), "seed");
        r.player_seeds = by_side(line.at("player_seeds"),
                                 [](const json& v) { return unsigned_64(v, "a player's seed"); });
        r.rules = read_rules(line.at("rules"));
        const json& ends = line.at("ends");
        if (!ends.is_array() || ends.size() > 202) throw std::invalid_argument("ends not a list");
        for (const json& e : ends) {
            EndRecord end;
            end.number = static_cast<int>(whole(e.at("end"), 0, 201, "an end's number"));
            if (end.number != static_cast<int>(r.ends.size())) {
                throw std::invalid_argument("end " + std::to_string(end.number) + " out of order");
            }
            end.hammer = side_of(e.at("hammer"));
            end.complete = e.at("complete").get<bool>();
            const json& shots = e.at("shots");
            if (!shots.is_array() || shots.size() > 16) {
                throw std::invalid_argument("the shots of an end are not a list of at most 16");
            }
            for (const json& s : shots)
                end.shots.push_back(read_shot(s, end, end.shots.size()));
            if (end.complete) {
                if (end.shots.size() != 16) {
                    throw std::invalid_argument("end " + std::to_string(end.number) +
                                                " complete without its 16 shots");
                }
                end.points = by_side(e.at("score"), [](const json& v) {
                    return static_cast<int>(whole(v, 0, 8, "points"));
                });
            }
            r.ends.push_back(std::move(end));
        }
        r.total = by_side(line.at("score"), [](const json& v) {
            return static_cast<int>(whole(v, 0, 8 * 202, "a score"));
        });
        r.time_used = by_side(line.at("time_used"), [](const json& v) { return v.get<double>(); });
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
        return r;
    } catch (const std::exception& e) {
        error = std::string("not a game record of this referee (") + e.what() + ")";
        return std::nullopt;
    }
}

} // namespace referee
