/*
 * Maps parameter names given as text onto the members of one file-local object, through a constant
 * table of member pointers. set_search_param finds the entry, parses the text and checks it
 * against the entry's bounds, and writes only if all of that passes. search_params returns a
 * reference to the same object, so a reader sees a change at once. Nothing here locks, so writes
 * must end before other threads read.
 */
#include "search/search_params.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

SearchParams params;

// A number of the table: where it lives, its range, what it is.
struct ParamEntry {
    const char* name;
    float SearchParams::*real; // exactly one of these three is set
    int SearchParams::*whole;
    double SearchParams::*wide;
    // Both bounds are inclusive, and held as double whatever the member's type, so a value is
    // checked before it is narrowed.
    double low, high;
    const char* help;
};

constexpr ParamEntry ENTRIES[] = {
    {"firm_power", &SearchParams::firm_power, nullptr, nullptr, 4.0, 30.0,
     "weight of the firm take-outs and peels (metres past the target)"},
    {"firm_offset", &SearchParams::firm_offset, nullptr, nullptr, 0.0, 0.3,
     "off-centre aim of the firm hits' rolled variants (metres)"},
    {"last_stone_candidates", nullptr, &SearchParams::last_stone_candidates, nullptr, 0.0, 1.0,
     "the end's last stone weighs many more hits and draws (1) or not (0)"},
    {"rollout_hit_share", &SearchParams::rollout_hit_share, nullptr, nullptr, 0.0, 1.0,
     "play-outs: share of hits against the opponent's shot stone"},
    {"rollout_hit_power", &SearchParams::rollout_hit_power, nullptr, nullptr, 1.0, 30.0,
     "play-outs: mean weight of those hits"},
    {"rollout_hit_jitter", &SearchParams::rollout_hit_jitter, nullptr, nullptr, 0.0, 20.0,
     "play-outs: range of the hits' weight about the mean"},
    {"rollout_last_stone", nullptr, &SearchParams::rollout_last_stone, nullptr, 0.0, 1.0,
     "play-outs: the end's last stone drawn or hit as a curler would (1) or not (0)"},
    {"tree_depth", nullptr, &SearchParams::tree_depth, nullptr, 1.0, 16.0,
     "tree: shots below the root whose positions are kept"},
    {"tree_explore", &SearchParams::tree_explore, nullptr, nullptr, 0.0, 10.0,
     "tree: exploration weight, in standard deviations of the node's values"},
    {"tree_outcome_widening", &SearchParams::tree_outcome_widening, nullptr, nullptr, 0.0, 1.0,
     "tree: outcomes kept per action grow as visits to this power"},
    {"root_most_visited", nullptr, &SearchParams::root_most_visited, nullptr, 0.0, 1.0,
     "tree: the root's choice is the most visited shot (1) or the best mean (0)"},
    {"point_weight", &SearchParams::point_weight, nullptr, nullptr, 0.0, 0.1,
     "tree: weight of a point of the end beside the win probability"},
    {"flat_point_weight", nullptr, nullptr, &SearchParams::flat_point_weight, 0.0, 0.1,
     "flat: weight of a point of the end beside the win probability"},
};

// Tests wide, then real, and otherwise takes whole, so an entry with all three null would
// dereference a null member pointer.
double current(const ParamEntry& e) {
    if (e.wide) return params.*e.wide;
    return e.real ? static_cast<double>(params.*e.real) : static_cast<double>(params.*e.whole);
}

} // namespace

const SearchParams& search_params() {
    return params;
}

bool set_search_param(std::string_view name, std::string_view text, std::string& error) {
    for (const ParamEntry& e : ENTRIES) {
        if (name != e.name) continue;
        double value = 0.0;
        const char* end = text.data() + text.size();
        // The parse may stop early: "4x" yields 4 with r.ptr short of end, which the test below
        // refuses.
        const auto r = std::from_chars(text.data(), end, value);
        // floor leaves a whole value unchanged, so for tree_depth "4.0" and "1e1" pass while "4.5"
        // fails.
        const bool whole_ok = !e.whole || value == std::floor(value);
        // from_chars accepts "nan", and both range comparisons are false for it, so isfinite has
        // to refuse it.
        if (text.empty() || r.ec != std::errc{} || r.ptr != end || !std::isfinite(value) ||
            value < e.low || value > e.high || !whole_ok) {
            char line[160];
            std::snprintf(line, sizeof line, "%s is %s from %g to %g", e.name,
                          e.whole ? "a whole number" : "a number", e.low, e.high);
            error = line;
            return false;
        }
        // The range check above keeps the int conversion within bounds; a float member takes the
        // nearest float to the parsed value.
        if (e.wide)
            params.*e.wide = value;
        else if (e.real)
            params.*e.real = static_cast<float>(value);
        else
            params.*e.whole = static_cast<int>(value);
        return true;
    }
    error = "no search parameter " + std::string(name) + " (--param help lists them)";
    return false;
}

std::string search_params_help() {
    std::string text;
    char line[200];
    for (const ParamEntry& e : ENTRIES) {
        // Prints the value held now, which is the default only while the number has not been set.
        // A row must fit in 199 characters, or it is cut and loses its newline.
        std::snprintf(line, sizeof line, "%-22s %-8g [%g, %g]  %s\n", e.name, current(e), e.low,
                      e.high, e.help);
        text += line;
    }
    return text;
}
