// What either search found: the shot to reply with, what it thinks of it and
// the work behind it, and the one line on standard error that says so.
#pragma once

#include "search/candidates.h"

#include <cstddef>
#include <cstdint>

// Which search answers GO: the successive halving over one shot's
// candidates, or the tree over the end's remaining shots.
enum class SearchKind : uint8_t { flat, tree };

struct SearchResult {
    SearchKind kind;
    Candidate best;
    double win;          // its estimated win probability
    double points;       // the end's expected points for the side with it
    uint32_t candidates; // the root's shots weighed
    uint64_t samples;    // the root's shots sampled: the tree's descents
    uint64_t simulations;
    uint32_t nodes;   // the tree's positions kept, over every tree
    uint32_t depth;   // the deepest of them
    uint32_t threads; // the trees merged, the caller's included
    double seconds;
};

// The diagnostic line of `r` into `line` of `size` bytes: the shot, its win,
// and the work; the tree's adds the points, its positions, the rate and the
// threads.
void format_search_line(const SearchResult& r, char* line, size_t size);
