// The referee's options, declared once: each one's name, its value, the
// range that value may take, its help and where it is stored. Parsing,
// --help and the did-you-mean note all read this table.
#pragma once

#include "referee/cli/option_values.h"
#include "referee/cli/options.h"

#include <string>
#include <vector>

namespace referee {

// `values` of an option that takes one value or more ("--report A B").
inline constexpr int ONE_OR_MORE = -1;

struct OptionEntry {
    std::string name;          // "--ends"; a player's ("PLAYER_A") has no dashes
    std::string value = {};    // what the help calls its value ("N"); empty for a flag
    int values = 1;            // the words its value takes; a flag (no value) takes none
    ValueCheck check = {};     // each value's range; none: any text
    std::string fallback = {}; // the default the help shows; empty for none
    std::string help = {};
    OptionSetter set = {};       // none: read apart (the players, --help and --version)
    std::string short_name = {}; // "-h"
};

// Every option and player of curling-match in the order the help lists them,
// their setters writing into `out` (which must outlive the table); the
// defaults shown are those `out` holds.
std::vector<OptionEntry> option_table(MatchOptions& out);

// The words `entry` takes after its name: 0 for a flag.
int words_taken(const OptionEntry& entry);

// The entry called `name` ("--ends", "-h"), or null; players are not found.
const OptionEntry* find_option(const std::vector<OptionEntry>& table, const std::string& name);

} // namespace referee
