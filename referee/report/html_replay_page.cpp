/*
 * Turns the record of a game into its replay page. replay_page_data gathers the game, its ends and
 * their shots into one JSON object, script_safe_json makes that text fit to stand inside the page,
 * and replay_page sets it between the fixed head and tail. The sheet's measures and the colours
 * travel with the data, taken from the shared constants. Motion coordinates are multiplied by 1000
 * and rounded, while the sheet's measures go out unscaled, so a reader of the data must bring the
 * two together.
 */
#include "referee/report/html_replay_page.h"

#include "curling/sheet.h"
#include "referee/game/game_record_json.h"
#include "referee/report/palette.h"
#include "referee/report/replay_page_text.h"
#include "referee/report/scoreboard.h"
#include "referee/report/svg_end_diagram.h"

#include <array>
#include <cmath>

namespace referee {

namespace {

using json = nlohmann::ordered_json;

// lround has no defined result for NaN or infinity, so these become 0, the same value as out of
// play. Otherwise 2.3456 gives 2346.
long millimetres(float v) {
    return std::isfinite(v) ? std::lround(static_cast<double>(v) * 1000.0) : 0;
}

// The shot's motion: the frame times, and the path of each stone that moved,
// as x, y pairs in millimetres (0, 0 while out of play). Stones that lay
// still are drawn where the previous shot left them.
json motion_json(const std::vector<SimFrame>& trace) {
    // Rounded to three decimals, which keeps the page small: 1.23456 is written as 1.235.
    json times = json::array();
    for (const SimFrame& f : trace)
        times.push_back(std::round(static_cast<double>(f.t) * 1000.0) / 1000.0);
    json paths = json::array();
    for (int slot = 0; slot < 16; ++slot) {
        // front() needs at least one frame; shot_page_json calls this only for a trace that is not
        // empty. Every frame is compared with the first, so a stone that moves and comes back to
        // its place still gets a path.
        const StonePos first = trace.front().stones[slot];
        bool moved = false;
        for (const SimFrame& f : trace) {
            if (f.stones[slot].x != first.x || f.stones[slot].y != first.y) moved = true;
        }
        if (!moved) continue;
        // A flat list with two numbers for each frame: frame k has its x at 2k and its y at 2k +
        // 1, and its time at k in "t". No frame may be skipped, or the positions would slip
        // against the times.
        json xy = json::array();
        for (const SimFrame& f : trace) {
            xy.push_back(millimetres(f.stones[slot].x));
            xy.push_back(millimetres(f.stones[slot].y));
        }
        paths.push_back({{"slot", slot}, {"xy", std::move(xy)}});
    }
    return {{"t", std::move(times)}, {"paths", std::move(paths)}};
}

// The sheet's measures, and the delivering end mirrored from the playing
// end: its tee as far behind the release (its hog line) as the playing
// tee is before the near hog line, and the hack 12 feet behind its tee.
json sheet_json() {
    using namespace physics;
    const double far_tee = RELEASE_Y + (HOG_LINE_Y - TEE_Y);
    // The back line is half as far behind the tee as the hack, so this distance is used once for
    // the far back line and twice for the hack.
    const double tee_to_back = TEE_Y - BACK_LINE_Y;
    return {{"width", SHEET_WIDTH},
            {"tee", {TEE_X, TEE_Y}},
            {"house_radius", HOUSE_RADIUS},
            {"rings", RING_RADII},
            {"back_line", BACK_LINE_Y},
            {"hog_line", HOG_LINE_Y},
            {"release", {RELEASE_X, RELEASE_Y}},
            {"far_tee", far_tee},
            {"far_back_line", far_tee + tee_to_back},
            {"hack", far_tee + 2 * tee_to_back},
            {"stone_radius", STONE_RADIUS},
            {"view_past_hog", VIEW_PAST_HOG}};
}

json colours_json() {
    return {{"ice", ICE_COLOUR},
            {"rings", RING_COLOURS},
            {"ring_edge", RING_EDGE_COLOUR},
            {"line", LINE_COLOUR},
            {"A", STONE_A_COLOUR},
            {"B", STONE_B_COLOUR},
            {"band", STONE_BAND_COLOUR},
            {"band_share", STONE_BAND_SHARE},
            {"label_A", LABEL_ON_A},
            {"label_B", LABEL_ON_B},
            {"counting", COUNTING_COLOUR}};
}

} // namespace

nlohmann::ordered_json shot_page_json(const ShotRecord& s, int end_number, Side hammer) {
    // Rebuilds the position after the shot to ask score_end what would count if the end stopped
    // there. The shot has been played, so number 0 gives a shot_index of 1. The result is only
    // shown as the lie and does not enter the totals.
    GameState lie = empty_end_state(end_number);
    std::copy(s.stones.begin(), s.stones.end(), std::begin(lie.stones));
    lie.shot_index = s.number + 1;
    EndScore lying = score_end(lie, hammer);
    json shot = {
        {"shot", s.number},
        {"side", side_json(s.side)},
        {"reply", s.reply},
        {"vector",
         {{"x", short_float(s.vector.x)}, {"y", short_float(s.vector.y)}, {"spin", s.vector.spin}}},
        {"seconds", s.seconds},
        {"free_guard_zone_restored", s.free_guard_zone_restored},
        {"stones", stones_json(s.stones.data())},
        {"lie", {{"A", lying.a}, {"B", lying.b}}},
    };
    // Shots without info or a trace have no such key at all, rather than a null.
    if (s.info) shot["info"] = shot_info_json(*s.info);
    if (!s.trace.empty()) shot["motion"] = motion_json(s.trace);
    return shot;
}

nlohmann::ordered_json replay_page_data(const GameRecord& r) {
    json ends = json::array();
    std::array<int, 2> total{}; // after each end, by side
    if (r.start) total = r.start->score;
    for (const EndRecord& e : r.ends) {
        json shots = json::array();
        for (const ShotRecord& s : e.shots)
            shots.push_back(shot_page_json(s, e.number, e.hammer));
        // The points are added before the end's object is built, because total_after must include
        // them. From 2-1, a complete end of 0-2 gives 2-3; an incomplete end adds nothing, repeats
        // the total before it and has a null score.
        if (e.complete)
            for (int side = 0; side < 2; ++side)
                total[side] += e.points[side];
        json end = {{"end", e.number},
                    {"hammer", side_json(e.hammer)},
                    {"complete", e.complete},
                    {"score", e.complete ? by_side_json(e.points) : json()},
                    {"total_after", by_side_json(total)},
                    {"shots", std::move(shots)}};
        ends.push_back(std::move(end));
    }
    json out = {
        {"players", by_side_json(r.players)},
        {"seed", r.seed},
        {"rules", {{"ends", r.rules.ends}, {"free_guard_zone", r.rules.free_guard_zone}}},
        {"sheet", sheet_json()},
        {"colours", colours_json()},
        {"ends", std::move(ends)},
        {"score", by_side_json(r.total)},
        {"result", result_name(r.result)},
        {"ended_by", ended_by_name(r.ended_by)},
        {"result_line", format_result_line(r)},
        {"faults", faults_json(r.faults)},
    };
    if (r.start) out["start"] = start_position_json(*r.start, true);
    if (!r.error.empty()) out["error"] = r.error;
    return out;
}

std::string script_safe_json(const nlohmann::ordered_json& data) {
    // Compact output with UTF-8 kept as it is. Bytes that are not valid UTF-8, as a name may hold,
    // are replaced; the default handler would throw and there would be no page.
    std::string text = data.dump(-1, ' ', false, json::error_handler_t::replace);
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '<':
            out += "\\u003c";
            break;
        case '>':
            out += "\\u003e";
            break;
        case '&':
            out += "\\u0026";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string replay_page(const GameRecord& record) {
    std::string data = script_safe_json(replay_page_data(record));
    std::string page;
    // The sizes are summed first so that the page is allocated once; the loops below must append
    // the same parts, with the data between head and tail.
    size_t size = data.size();
    for (std::string_view part : REPLAY_PAGE_HEAD)
        size += part.size();
    for (std::string_view part : REPLAY_PAGE_TAIL)
        size += part.size();
    page.reserve(size);
    for (std::string_view part : REPLAY_PAGE_HEAD)
        page += part;
    page += data;
    for (std::string_view part : REPLAY_PAGE_TAIL)
        page += part;
    return page;
}

} // namespace referee
