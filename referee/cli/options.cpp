#include "referee/cli/options.h"

#include "referee/cli/option_checks.h"
#include "referee/cli/option_help.h"
#include "referee/cli/option_table.h"

#include "util/nearest_name.h"

#include <initializer_list>
#include <string_view>

#ifndef CURLING_VERSION
// Stands in when the build defines no version, so that --version still prints something.
#define CURLING_VERSION "unknown"
#endif

namespace referee {

namespace {

// "unknown option --game (did you mean --games?)".
std::string unknown_option(const std::vector<OptionEntry>& table, const std::string& name) {
    std::vector<std::string> names;
    for (const OptionEntry& entry : table) {
        if (entry.name[0] == '-') names.push_back(entry.name);
    }
    std::string best = util::nearest_name(name, names, true);
    return "unknown option " + name +
           (best.empty() ? " (--help lists the options)" : " (did you mean " + best + "?)");
}

// Whether one of `names` stands before any "--": --help and --version are
// answered whatever else the command line holds.
bool asks_for(int argc, const char* const* argv, std::initializer_list<std::string_view> names) {
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--") return false;
        for (std::string_view name : names) {
            if (name == argv[i]) return true;
        }
    }
    return false;
}

// Walks the arguments: each option with its values, as the table says how
// many it takes, and every other word (and all after "--") a player's. An
// option's value may follow it or be joined to it ("--record=" is the empty
// value it says). Empty, or the unknown option, the value missing, or the
// option given twice.
std::string walk(const std::vector<OptionEntry>& table, int argc, const char* const* argv,
                 GivenOptions& given, std::vector<std::vector<std::string>>& values) {
    given.given.assign(table.size(), false);
    values.assign(table.size(), {});
    auto is_option = [&](const std::string& arg) {
        return arg.size() > 1 && arg[0] == '-' && find_option(table, arg.substr(0, arg.find('=')));
    };
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--") {
            given.players.insert(given.players.end(), argv + i + 1, argv + argc);
            break;
        }
        if (arg.size() < 2 || arg[0] != '-') {
            given.players.push_back(arg);
            continue;
        }
        size_t equals = arg.rfind("--", 0) == 0 ? arg.find('=') : std::string::npos;
        std::string name = arg.substr(0, equals);
        const OptionEntry* entry = find_option(table, name);
        if (!entry) return unknown_option(table, name);
        size_t index = static_cast<size_t>(entry - table.data());
        int wanted = words_taken(*entry);
        std::vector<std::string> taken;
        if (equals != std::string::npos) {
            if (wanted == 0) return entry->name + " takes no value: " + arg;
            taken.push_back(arg.substr(equals + 1));
        }
        int needed = wanted == ONE_OR_MORE ? 1 : wanted;
        while (static_cast<int>(taken.size()) < needed) {
            if (i + 1 >= argc || is_option(argv[i + 1]) || std::string_view(argv[i + 1]) == "--") {
                return entry->name + " needs " +
                       (needed == 1 ? "a value" : std::to_string(needed) + " values") + " (" +
                       entry->value + ")";
            }
            taken.push_back(argv[++i]);
        }
        if (wanted == ONE_OR_MORE) {
            while (i + 1 < argc && argv[i + 1][0] != '-')
                taken.push_back(argv[++i]);
        } else if (wanted > 0 && given.given[index]) {
            return entry->name + " given twice (" + values[index][0] + ", then " + taken[0] +
                   "): give it once";
        }
        given.given[index] = true;
        values[index].insert(values[index].end(), taken.begin(), taken.end());
    }
    return {};
}

} // namespace

ParsedOptions parse_options(int argc, const char* const* argv, MatchOptions& out) {
    std::vector<OptionEntry> table = option_table(out);
    if (asks_for(argc, argv, {"--help", "-h"})) return {false, 0, help_text(table)};
    if (asks_for(argc, argv, {"--version"})) {
        return {false, 0, std::string("curling-match ") + CURLING_VERSION + "\n"};
    }
    GivenOptions given;
    std::vector<std::vector<std::string>> values;
    std::string error = walk(table, argc, argv, given, values);
    if (!error.empty()) return {false, 2, error};
    // Each value in its range, in the table's order, before what they must
    // be together.
    for (size_t i = 0; i < table.size(); ++i) {
        if (!given.given[i] || !table[i].set) continue;
        for (std::string& value : values[i]) {
            std::string problem = table[i].check ? table[i].check(value) : std::string();
            if (!problem.empty()) return {false, 2, table[i].name + ": " + problem};
        }
        error = table[i].set(values[i]);
        if (!error.empty()) return {false, 2, error};
    }
    error = check_options(table, given, out);
    if (!error.empty()) return {false, 2, error};
    return {true, 0, {}};
}

} // namespace referee
