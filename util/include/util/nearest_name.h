// The name a mistyped one was meant to be ("--gmes": "--games"), for the
// did-you-mean notes of the programs' command lines.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace util {

// Edit distance between two names: the fewest letters added, removed or
// changed to make one the other.
inline size_t edit_distance(std::string_view a, std::string_view b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t substitute = diagonal + (a[i - 1] != b[j - 1]);
            diagonal = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, substitute});
        }
    }
    return row[b.size()];
}

// The one of `names` nearest to `name` when it is a few letters off,
// relative to its length; empty when none is that near. With
// `prefix_is_near`, a name of more than three letters that starts one of
// `names` ("--conc") is as near as one letter off.
inline std::string nearest_name(std::string_view name, const std::vector<std::string>& names,
                                bool prefix_is_near = false) {
    std::string best;
    size_t best_distance = 0;
    for (const std::string& candidate : names) {
        size_t d = edit_distance(name, candidate);
        if (prefix_is_near && name.size() > 3 && candidate.rfind(name, 0) == 0) d = 1;
        if (best.empty() || d < best_distance) best = candidate, best_distance = d;
    }
    if (best.empty() || best_distance > std::max<size_t>(2, name.size() / 3)) return {};
    return best;
}

} // namespace util
