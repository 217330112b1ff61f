#include "search/refine.h"

#include <algorithm>

namespace {

// Only the best few: past them the variants' samples are better spent on
// the shots already in the running.
constexpr size_t REFINED_SHOTS = 3;

} // namespace

std::vector<Candidate> refinements(const SimulatorApi& api, const std::vector<Candidate>& best,
                                   float scale) {
    std::vector<Candidate> variants;
    for (size_t k = 0; k < std::min(REFINED_SHOTS, best.size()); ++k) {
        const Candidate& c = best[k];
        append_variants(api, c, (c.power > 0.0f ? 0.04f : 0.1f) * scale, variants);
    }
    return variants;
}
