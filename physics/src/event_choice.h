// The choice of the next event among the searches: the earliest contact of
// any pair of stones or of a stone and a line, found by carrying on the
// search at the least time until one finds its event before every other
// search's time. Where several contacts share that time, the nearest pair
// is played first.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>

#include "search_list.h"
#include "shot_stones.h"

namespace physics {

// What a choice came to.
enum class Chosen : int {
    event,      // `index` is the search whose event comes next
    none,       // no search ends in an event (at the time asked, for a tie)
    guard,      // the search budget ran out first
    scan_again, // a search moved: the list must be scanned for its leaders again
};

struct EventChoice {
    Chosen kind;
    int index = -1; // the event's search in the list, for Chosen::event
};

// A list longer than this is scanned for its leaders at once, without
// branches; a shorter one by the plain scan of earliest_event, which costs
// less there (the take-out's lists are short, the packs' long and full of
// ties).
inline constexpr int LONG_LIST = 10;

// What a scan of the list tells of its least time: the lowest place that
// has it (the scan's choice), how many searches have it (all at that place
// or later), and the least of the other times. Searches at NEVER or later
// never count.
struct Leaders {
    int first = -1;
    int ties = 0;
    double least = NEVER, next = NEVER;
};

// Scans a short list for its leaders, whose branches predict well there
// (as in the take-out's lists): `next` >= `least` throughout, so most
// searches take one comparison.
inline Leaders find_leaders(const SearchList& list) {
    Leaders lead;
    for (int k = 0; k < list.size; ++k) {
        const double time = list.items[k].time;
        if (time < lead.next) {
            if (time < lead.least) {
                lead.next = lead.least;
                lead.least = time;
                lead.first = k;
                lead.ties = 1;
            } else if (time == lead.least) {
                ++lead.ties;
            } else {
                lead.next = time;
            }
        }
    }
    return lead;
}

// As find_leaders, for a list longer than LONG_LIST. The times are compared
// as the integers of their bits, which order alike for times >= +0 (every time of a shot is),
// so that each search costs selections rather than branches: in a pack the
// times come in no order that a branch could learn. `parked` (at most NEVER)
// takes part as one more time before the list's: where it is the least,
// `first` is -1 and `next` the list's least time.
inline Leaders find_leaders_long(const SearchList& list, double parked) {
    constexpr std::uint64_t never = std::bit_cast<std::uint64_t>(NEVER);
    std::uint64_t least = std::bit_cast<std::uint64_t>(parked), next = never;
    int first = -1, ties = 0;
    for (int k = 0; k < list.size; ++k) {
        const std::uint64_t time = std::bit_cast<std::uint64_t>(list.items[k].time);
        const bool below = time < least, same = time == least;
        // The least so far becomes the runner-up when a lower time comes.
        const std::uint64_t runner_up = std::min(next, std::max(time, least));
        next = same ? next : runner_up;
        ties = below ? 1 : ties + same;
        first = below ? k : first;
        least = below ? time : least;
    }
    Leaders lead;
    lead.first = first;
    lead.ties = least < never ? ties : 0;
    lead.least = std::bit_cast<double>(least);
    lead.next = std::bit_cast<double>(next);
    return lead;
}

// The event among the leaders of a scan: where two or more share the least
// time, the contact there that is played first; else the searches there
// carried on in turn, without a scan each. Answers as earliest_event does,
// or scan_again where the list must be scanned again.
EventChoice from_leaders(SearchList& list, const ShotStones& st, const Leaders& lead);

// The earliest event among the searches of `list`: of those at the least
// time, the contact that is played first. A search that has not found its
// event yet is carried on past the runner-up's time, by SEARCH_STRIDE at
// least, and the choice made again (a search's result does not depend on
// where it was interrupted). Parked searches come back into the list when
// their time comes. Answers event, none or guard.
// Inlined into the event loop, its one caller, which it runs for every event.
[[gnu::always_inline]] inline EventChoice earliest_event(SearchList& list, const ShotStones& st) {
    for (;;) {
        // The parked searches take part in each scan as one search at their
        // least time: where that comes first, they are brought back, those
        // due by the list's own least time, and the list scanned again.
        const double parked = list.parked_least;
        if (list.size > LONG_LIST) {
            const Leaders lead = find_leaders_long(list, parked);
            if (lead.first < 0) {
                if (lead.least >= NEVER) return {Chosen::none};
                release_parked(list, st, lead.next);
                continue;
            }
            if (lead.ties == 0) return {Chosen::none};
            const EventChoice c = from_leaders(list, st, lead);
            if (c.kind != Chosen::scan_again) return c;
            continue;
        }
        int first = -1;
        double least = parked, runner_up = NEVER;
        for (int k = 0; k < list.size; ++k) {
            const double time = list.items[k].time;
            if (time < least) {
                runner_up = least;
                least = time;
                first = k;
            } else if (time < runner_up) {
                runner_up = time;
            }
        }
        if (first < 0) {
            if (least >= NEVER) return {Chosen::none};
            release_parked(list, st, runner_up);
            continue;
        }
        if (runner_up == least) { // two or more at the least time
            Leaders lead = find_leaders(list);
            lead.next = std::min(lead.next, list.parked_least);
            const EventChoice c = from_leaders(list, st, lead);
            if (c.kind != Chosen::scan_again) return c;
            continue;
        }
        Search& e = list.items[first];
        if (e.found) return {Chosen::event, first};
        if (list.budget <= 0) return {Chosen::guard};
        carry_on(e, st, std::max(runner_up, e.time + SEARCH_STRIDE), list.budget);
        // Found before every other search's time: it is the earliest, and
        // a scan of the list would choose it again.
        if (e.found && e.time < runner_up) return {Chosen::event, first};
        if (e.time >= NEVER) list.items[first] = list.items[--list.size];
    }
}

} // namespace physics
