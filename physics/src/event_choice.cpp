#include "event_choice.h"

namespace physics {

namespace {

// Goes on as earliest_event would from the leaders of a scan, one search at
// the least time or several with no contact at that time itself: it carries
// them on in turn, without a scan each. A new scan would choose the same:
// times only grow, so the least stays while one is left at it, the lowest
// place among those left comes first, and the runner-up is the least time
// again while two are left, else the least of the others' times, `next`,
// which the searches carried past it lower as they go. Answers as
// earliest_event does, or scan_again once none is left at that time.
[[gnu::noinline]] EventChoice take_leaders(SearchList& list, const ShotStones& st, Leaders lead) {
    int first = lead.first;
    int ties = lead.ties;
    const double least = lead.least;
    double next = lead.next;
    while (ties > 0) {
        const double runner_up = ties > 1 ? least : next;
        Search& e = list.items[first];
        if (e.found) return {Chosen::event, first};
        if (list.budget <= 0) return {Chosen::guard};
        carry_on(e, st, std::max(runner_up, e.time + SEARCH_STRIDE), list.budget);
        if (e.found && e.time < runner_up) return {Chosen::event, first};
        if (e.time == least) continue; // still the first at the least time
        --ties;
        if (e.time < NEVER) {
            next = std::min(next, e.time); // one of the others now
        } else {
            // Removed: the last search moves to its place, the lowest of
            // those at the least time if it is one of them; any other keeps
            // its time, so `next` holds.
            list.items[first] = list.items[--list.size];
            if (first < list.size && list.items[first].time == least) continue;
        }
        if (ties > 0) // the next at the least time lies further on
            while (list.items[first].time != least)
                ++first;
    }
    return {Chosen::scan_again};
}

// Of two or more searches at the least time, the contact there to be played
// first: a stone reaching a line, then the nearest pair, the lower slots
// first where two pairs are as near. A pair not yet carried on is tried at
// that time as the first step of its search would try it, and marked where
// it does not touch while closing there, so that it is not tried again; a
// line's search is carried on to that time. Answers the contact, none where
// there is none at that time, or scan_again where a line's search moved on.
EventChoice nearest_contact(SearchList& list, const ShotStones& st, const Leaders& lead) {
    const double t = lead.least;
    int best = -1;
    double best_d2 = NEVER;
    bool moved = false;
    for (int k = lead.first; k < list.size; ++k) {
        Search& e = list.items[k];
        if (e.time != t || e.probed) continue;
        double d2 = -1.0; // below every pair's
        if (e.j >= 0) {
            const bool touching = touching_while_closing(st.motion[e.i], st.motion[e.j], t, d2);
            if (!e.found) {
                e.found = touching;
                e.probed = !touching;
                if (!touching) continue;
            }
        } else if (!e.found) {
            advance(e, st, t, list.budget); // found only at t itself
            moved |= e.time != t;
            if (!e.found) continue;
        }
        const bool nearer =
            best < 0 || d2 < best_d2 ||
            (d2 == best_d2 &&
             (e.i < list.items[best].i || (e.i == list.items[best].i && e.j < list.items[best].j)));
        if (nearer) {
            best = k;
            best_d2 = d2;
        }
    }
    if (best >= 0) return {Chosen::event, best};
    return {moved ? Chosen::scan_again : Chosen::none};
}

} // namespace

EventChoice from_leaders(SearchList& list, const ShotStones& st, const Leaders& lead) {
    if (lead.ties > 1) {
        const EventChoice c = nearest_contact(list, st, lead);
        if (c.kind != Chosen::none) return c;
    }
    return take_leaders(list, st, lead);
}

} // namespace physics
