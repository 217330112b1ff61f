// The program's command line: which strategy answers GO and how hard the
// search works. A server may pass arguments of its own, so any argument that
// is not one of these is ignored.
#pragma once

#include "search/search.h"

#include <string>
#include <string_view>
#include <vector>

struct PlayerOptions {
    bool search = false; // false: the rule set
    bool help = false;
    bool version = false;
    bool param_help = false; // --param help: list the search's tunable numbers
    // `bench [NODES]` as the first arguments: print the search's signature.
    bool bench = false;
    uint64_t bench_nodes = 20000;
    // For standard error, a line each: an ignored argument a few letters off
    // an option, and that option.
    std::vector<std::string> notes;
    SearchSettings settings;
};

// One option of the player's command line: the one table that its parsing,
// --help and the did-you-mean note all read, and that the self-play tools
// reuse for the options they share.
struct PlayerOption {
    const char* name;  // "--think", or a word such as "bench"
    const char* value; // the value as --help names it ("SECONDS"); null: none
    // What a good value is, as a refusal names it after the option and its
    // value ("--think 0: ..."); null when there is no value to refuse.
    const char* range;
    // Its lines of --help, and the first of them for the program that
    // searches by default when that differs (null: the same).
    const char* help;
    const char* help_search_default;
    bool first_only; // counts only as the first argument
    // Sets `options` from `value`; false when the value is bad, with `error`
    // set when the range alone does not say why.
    bool (*set)(std::string_view value, PlayerOptions& options, std::string& error);
};

// Every option, in --help's order.
const std::vector<PlayerOption>& player_options();

// The option of that name, or null.
const PlayerOption* find_player_option(std::string_view name);

// The refusal of `value` for `option`: "--think 0: the time to think is...".
std::string refused_value(const PlayerOption& option, std::string_view value,
                          const std::string& why);

// Reads `argv[1..argc)` into `options`, which holds the defaults on entry.
// False, with `error` set to a line for the user, when one of the options
// has a missing or bad value. --help and --version count only as the first
// argument.
bool parse_options(int argc, const char* const* argv, PlayerOptions& options, std::string& error);

// Of `options`, the one a few letters from `name` (a mistyped "--gmaes"
// gives "--games"), so that a program can name what was meant; empty when
// none is that near.
std::string nearest_option(std::string_view name, const std::vector<std::string>& options);

// The text of --help for the program named `program`.
std::string options_help(const char* program, bool search_by_default);
