// The refinement both searches share: the best few shots get nearby variants
// to be weighed as shots of their own.
#pragma once

#include "search/candidates.h"
#include "sim/simulator_api.h"

#include <vector>

// Variants of the first shots of `best` (best first), a little way off in aim
// and weight, whose values the delivery error makes close to their own: a
// draw's steps are 0.1 m, a hit's 0.04 m, both times `scale`, which a later
// round shrinks.
std::vector<Candidate> refinements(const SimulatorApi& api, const std::vector<Candidate>& best,
                                   float scale);
