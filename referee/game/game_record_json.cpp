/*
 * Builds the JSON form of a game record from small pieces: sides, stones, shots, faults and start
 * position. game_record_json nests them, shots within ends within the game, and game_record_line
 * turns the whole into one line of text. The objects are ordered_json, so keys come out in the
 * order they are inserted here, and moving a statement changes the written line. Single-precision
 * values pass through short_float on the way, while times kept as doubles are written directly.
 */
#include "referee/game/game_record_json.h"

#include <charconv>
#include <cstdlib>

namespace referee {

// Goes through text on purpose: 0.145f cast straight to double would print as about 0.1449999958,
// whereas its shortest digits, parsed again, give 0.145. Those digits fit the buffer with room to
// spare, and the one byte held back is for the terminator that strtod needs.
double short_float(float v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf - 1, v);
    *r.ptr = '\0';
    return std::strtod(buf, nullptr);
}

// A string of one character, because the JSON library would store a bare char as a number.
nlohmann::ordered_json side_json(Side s) {
    return std::string(1, letter(s));
}

// Reads 16 positions through a bare pointer, so the caller must pass at least that many. Position
// in the array is the stone's slot, which is why stones not in play are written too.
nlohmann::ordered_json stones_json(const StonePos* stones) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (int i = 0; i < 16; ++i) {
        out.push_back({short_float(stones[i].x), short_float(stones[i].y)});
    }
    return out;
}

nlohmann::ordered_json start_position_json(const StartPosition& start, bool in_record) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    // These two keys are inserted first so that they lead the object; a positions file has no use
    // for them, its line order giving the index.
    if (in_record) {
        out["position"] = start.index;
        out["play"] = start.end_only ? "end" : "game";
    }
    out["name"] = start.name;
    out["end"] = start.end;
    // The score is the one before the end, and `end` above is counted from 0, so 7 means the
    // eighth end.
    out["score"] = by_side_json(start.score);
    out["hammer"] = side_json(start.hammer);
    out["shot"] = start.shot;
    out["stones"] = stones_json(start.stones.data());
    return out;
}

nlohmann::ordered_json faults_json(const std::vector<Fault>& faults) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const Fault& f : faults) {
        out.push_back({{"side", side_json(f.side)},
                       {"kind", fault_kind_name(f.kind)},
                       {"detail", f.detail},
                       {"received", f.received}});
    }
    return out;
}

namespace {

using json = nlohmann::ordered_json;

json shot_json(const ShotRecord& s) {
    json out = {
        {"shot", s.number},
        {"side", side_json(s.side)},
        {"reply", s.reply},
        {"vector",
         {{"x", short_float(s.vector.x)}, {"y", short_float(s.vector.y)}, {"spin", s.vector.spin}}},
        {"seconds", s.seconds},
        {"free_guard_zone_restored", s.free_guard_zone_restored},
        {"stones", stones_json(s.stones.data())},
    };
    // A shot without player information gets no "info" key at all, rather than a null one; "trace"
    // below is treated the same way.
    if (s.info) out["info"] = shot_info_json(*s.info);
    if (!s.trace.empty()) {
        json frames = json::array();
        for (const SimFrame& f : s.trace) {
            // Each frame repeats all 16 stones, so a kept trace makes up much of a line's length.
            frames.push_back({{"t", short_float(f.t)}, {"stones", stones_json(f.stones)}});
        }
        out["trace"] = std::move(frames);
    }
    return out;
}

} // namespace

// These names are written into records, so changing one changes the file format. The switch has no
// default, which lets compilers warn when a new kind is not handled; the "?" after it is reached
// only by a value outside the enumeration.
const char* fault_kind_name(FaultKind kind) {
    switch (kind) {
    case FaultKind::failed_to_start:
        return "failed_to_start";
    case FaultKind::no_readyok:
        return "no_readyok";
    case FaultKind::illegal_reply:
        return "illegal_reply";
    case FaultKind::shot_time_limit:
        return "shot_time_limit";
    case FaultKind::time_budget:
        return "time_budget";
    case FaultKind::process_ended:
        return "process_ended";
    }
    return "?";
}

// The winner is named by the same letter that side_json gives, so a result can be compared
// directly with the sides in the record.
const char* result_name(Result result) {
    switch (result) {
    case Result::a_wins:
        return "A";
    case Result::b_wins:
        return "B";
    case Result::draw:
        return "draw";
    case Result::void_game:
        return "void";
    }
    return "?";
}

const char* ended_by_name(EndedBy ended_by) {
    switch (ended_by) {
    case EndedBy::score:
        return "score";
    case EndedBy::fault:
        return "fault";
    case EndedBy::both_failed:
        return "both_failed";
    case EndedBy::failed_to_start:
        return "failed_to_start";
    case EndedBy::interrupted:
        return "interrupted";
    }
    return "?";
}

nlohmann::ordered_json game_record_json(const GameRecord& r) {
    json ends = json::array();
    for (const EndRecord& e : r.ends) {
        json shots = json::array();
        for (const ShotRecord& s : e.shots)
            shots.push_back(shot_json(s));
        json end = {{"end", e.number},
                    {"hammer", side_json(e.hammer)},
                    {"complete", e.complete},
                    {"shots", std::move(shots)}};
        // An end cut short is written with a null score, which keeps it apart from a finished end
        // without points, {"A": 0, "B": 0}.
        end["score"] = e.complete ? by_side_json(e.points) : json();
        ends.push_back(std::move(end));
    }
    const GameRules& rules = r.rules;
    json out = {
        {"players", by_side_json(r.players)},
        {"seed", r.seed},
        {"player_seeds", by_side_json(r.player_seeds)},
        {"rules",
         {{"ends", rules.ends},
          {"extra_ends", rules.extra_ends},
          {"first_hammer", side_json(rules.first_hammer)},
          {"spread", short_float(rules.spread)},
          {"free_guard_zone", rules.free_guard_zone},
          {"startup_limit", rules.startup_limit},
          {"shot_limit", rules.shot_limit},
          {"time_budget", rules.time_budget}}},
    };
    // Inserted between the rules and the ends, and left out for a game begun from the empty first
    // end.
    if (r.start) out["start"] = start_position_json(*r.start, true);
    out["ends"] = std::move(ends);
    out["score"] = by_side_json(r.total);
    out["time_used"] = by_side_json(r.time_used);
    out["result"] = result_name(r.result);
    out["ended_by"] = ended_by_name(r.ended_by);
    out["faults"] = faults_json(r.faults);
    // Present only when the referee itself failed, so a reader has to allow for the missing key.
    if (!r.error.empty()) out["error"] = r.error;
    return out;
}

// The indent of -1 keeps the object on one line, and line feeds inside strings are escaped by the
// JSON writer, so the one added at the end is the only one.
std::string game_record_line(const GameRecord& record) {
    // Command lines may hold any bytes; replace what is not UTF-8 rather than throw.
    return game_record_json(record).dump(-1, ' ', false, json::error_handler_t::replace) + '\n';
}

} // namespace referee
