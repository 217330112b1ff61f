/*
 * Writes a search's outcome as one line into the caller's buffer, first the part common to both
 * kinds of search, then a tail chosen by the kind.
 */
#include "search/search_result.h"

#include <cinttypes>
#include <cstdio>

void format_search_line(const SearchResult& r, char* line, size_t size) {
    const int n =
        std::snprintf(line, size, "search: %s spin %u at %.3f %.3f power %.2f, win %.3f",
                      shot_kind_name(r.best.kind), static_cast<unsigned>(r.best.target.spin),
                      static_cast<double>(r.best.target.x), static_cast<double>(r.best.target.y),
                      static_cast<double>(r.best.power), r.win);
    // snprintf returns the length the whole text needs, so n at or above size means the head was
    // already cut and no tail can follow. With size 100, n of 99 passes and leaves one byte, just
    // the terminator.
    if (n < 0 || static_cast<size_t>(n) >= size) return;
    char* rest = line + n;
    const size_t left = size - static_cast<size_t>(n);
    if (r.kind == SearchKind::tree)
        std::snprintf(rest, left,
                      ", points %+.2f, %" PRIu32 " candidates, tree %" PRIu32
                      " nodes depth %" PRIu32 ", %" PRIu64 " descents, %" PRIu64
                      " simulations, %.0f simulations/s, %" PRIu32 " threads, %.3f s",
                      r.points, r.candidates, r.nodes, r.depth, r.samples, r.simulations,
                      r.seconds > 0.0 ? r.simulations / r.seconds : 0.0, r.threads, r.seconds);
    else
        std::snprintf(rest, left,
                      ", %" PRIu32 " candidates, %" PRIu64 " samples, %" PRIu64
                      " simulations, %.3f s",
                      r.candidates, r.samples, r.simulations, r.seconds);
}
