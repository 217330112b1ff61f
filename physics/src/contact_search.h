// Earliest times at which stones touch each other or a line of the sheet,
// found by conservative advancement: every step is a proven lower bound on
// the time left before the gap can close, so no contact is ever stepped over,
// however slow the stones or however close the pass. Where one stone is at
// rest the steps are taken along the mover's path: its tangent ray, widened
// by how far the curl can bend the path from it, meets the target in closed
// form, so a contact is found in a few evaluations; a straight path is its
// ray, met in closed form from the start of its stretch. Two straight movers
// meet where the quartic of their distance first falls into the touching band.
#pragma once

#include "motion_law.h"

namespace physics {

inline constexpr double NEVER = 1e300;
// Gap (m) at which a closing pair counts as touching.
inline constexpr double CONTACT_GAP = 1e-9;

// The longest safe advance for a gap g (> 0) that changes at rate g_rate now
// and whose second derivative is never below -accel_bound.
double safe_advance(double g, double g_rate, double accel_bound);

// Searches from time t for the first time at which stones a and b touch while
// closing. True with t set to that time; false with t advanced to a time
// before which they provably do not touch (past `limit`, or NEVER).
// Each step spends one unit of `budget`; with none left the search stops
// where it is and returns false.
bool advance_to_contact(const StoneMotion& a, const StoneMotion& b, double& t, double limit,
                        long& budget);

// Whether stones a and b touch while closing at t, told as the first step of
// their search tells it (a stone at rest stands at its rest point), with d2
// set to the square of the distance of their centres.
bool touching_while_closing(const StoneMotion& a, const StoneMotion& b, double t, double& d2);

// True when two straight stones whose stretches both start moving at the
// same time, such as two that have just collided, provably never touch while
// closing during those stretches: a search of the pair from that time would
// end without an event, whatever steps it took.
bool parted_for_good(const StoneMotion& a, const StoneMotion& b);
// The same for two stones that the caller knows to be straight, moving, and
// starting their stretches at the same time.
bool straight_pair_parted(const StoneMotion& a, const StoneMotion& b);

// True when moving stone a, whose stretch starts at t, and moving stone b,
// whose stretch started at b.t0 <= t, provably keep parting (d.w > 0, d and
// w being b's place and velocity less a's) from t until t + span, so that
// they cannot touch while closing before then. It needs no evaluation of b
// at t: b is taken where its start and velocity carry it in a straight line,
// with the error its acceleration can make of that since b.t0.
bool keeps_parting(const StoneMotion& a, const StoneMotion& b, double t, double span);

// The same for a moving stone m and a stone at rest at (x, y).
bool advance_to_resting(const StoneMotion& m, double x, double y, double& t, double limit,
                        long& budget);

// The same for a line of the sheet: the stone's coordinate (x when `along_y`
// is false, else y) falling to `line`, or rising to it when `from_below`.
bool advance_to_crossing(const StoneMotion& m, bool along_y, bool from_below, double line,
                         double& t, double limit, long& budget);
// The same with the coordinate and the side fixed, each its own code: the
// event loop knows them for each line.
template <bool ALONG_Y, bool FROM_BELOW>
bool advance_to_crossing(const StoneMotion& m, double line, double& t, double limit, long& budget);

} // namespace physics
