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
