/*
 * Parses the player's command line and builds its help text, both from one table of options. Each
 * row carries a setter that checks a value and stores it; parse_options finds the row, works out
 * where the value comes from, calls the setter and words the refusal when it returns false.
 * Arguments that match no row are passed over, with a note when they resemble an option. The
 * lookup, refusal and nearest-name functions are also used by the self-play data program, which
 * walks its own arguments but sets the search's options through the same rows.
 */
#include "app/options.h"

#include "search/search_params.h"
#include "util/nearest_name.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// The whole of `text` as a finite number.
bool read_number(std::string_view text, double& value) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto r = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it cannot use, so the pointer test refuses "5s"; it
    // also accepts "inf" and "nan", which isfinite turns away.
    return r.ec == std::errc{} && r.ptr == end && std::isfinite(value);
}

// The whole of `text` as an unsigned count. from_chars takes no sign for an unsigned type, so "-1"
// is refused rather than wrapped, and a number beyond 64 bits fails with an error code.
bool read_count(std::string_view text, uint64_t& value) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto r = std::from_chars(text.data(), end, value);
    return r.ec == std::errc{} && r.ptr == end;
}

// The setters, one an option: each reads its value whole and keeps it only
// when it lies in the option's range.

bool set_strategy(std::string_view v, PlayerOptions& o, std::string&) {
    if (v != "rules" && v != "search") return false;
    o.search = v == "search";
    return true;
}

bool set_think(std::string_view v, PlayerOptions& o, std::string&) {
    double seconds;
    // The order matters: `seconds` is unset when read_number fails, and the short circuit keeps it
    // from being read.
    if (!read_number(v, seconds) || !(seconds > 0.0) || seconds > 3600.0) return false;
    o.settings.think_seconds = seconds;
    return true;
}

bool set_nodes(std::string_view v, PlayerOptions& o, std::string&) {
    uint64_t nodes;
    // Zero is refused as a value because the self-play data program takes a `nodes` of 0 to mean
    // that the option was not given.
    if (!read_count(v, nodes) || nodes == 0) return false;
    o.settings.nodes = nodes;
    return true;
}

bool set_search(std::string_view v, PlayerOptions& o, std::string&) {
    if (v != "flat" && v != "tree") return false;
    o.settings.kind = v == "flat" ? SearchKind::flat : SearchKind::tree;
    return true;
}

bool set_threads(std::string_view v, PlayerOptions& o, std::string&) {
    uint64_t threads;
    // Zero passes: main replaces it with the number of usable processors. The upper bound is
    // tested before the value is narrowed to 32 bits.
    if (!read_count(v, threads) || threads > 1024) return false;
    o.settings.threads = static_cast<uint32_t>(threads);
    return true;
}

bool set_game_time(std::string_view v, PlayerOptions& o, std::string&) {
    double seconds;
    if (!read_number(v, seconds) || !(seconds > 0.0) || seconds > 1e6) return false;
    o.settings.game_time = seconds;
    return true;
}

bool set_spread(std::string_view v, PlayerOptions& o, std::string&) {
    double spread;
    // Unlike the times, a spread of 0 is allowed. The range is tested on the double, before the
    // rounding to float.
    if (!read_number(v, spread) || spread < 0.0 || spread > 10.0) return false;
    o.settings.spread = static_cast<float>(spread);
    return true;
}

bool set_eval(std::string_view v, PlayerOptions& o, std::string&) {
    if (v != "rollout" && v != "net") return false;
    o.settings.eval = v == "net" ? SearchEval::net : SearchEval::rollout;
    return true;
}

// "help" lists the table; NAME=VALUE sets one number of it, whose own range
// the table of parameters names.
bool set_param(std::string_view v, PlayerOptions& o, std::string& error) {
    if (v == "help") {
        o.param_help = true;
        return true;
    }
    const size_t eq = v.find('=');
    // Without an '=' `error` stays empty, and the refusal falls back on the row's range text;
    // otherwise set_search_param can give its own reason. It is not handed `o`, so the number is
    // not stored in the PlayerOptions.
    return eq != std::string_view::npos &&
           set_search_param(v.substr(0, eq), v.substr(eq + 1), error);
}

bool set_bench(std::string_view v, PlayerOptions& o, std::string&) {
    o.bench = true;
    // A bare `bench` keeps the default already in bench_nodes.
    if (v.empty()) return true;
    uint64_t nodes;
    if (!read_count(v, nodes) || nodes == 0 || nodes > 100000000) return false;
    o.bench_nodes = nodes;
    return true;
}

bool set_help(std::string_view, PlayerOptions& o, std::string&) {
    o.help = true;
    return true;
}

bool set_version(std::string_view, PlayerOptions& o, std::string&) {
    o.version = true;
    return true;
}

// --help's layout: the name and value in a column this wide after two
// spaces, the text after it, its further lines indented to the text.
constexpr size_t NAME_COLUMN = 25;

// A row's fields follow PlayerOption: name, value, range, help, help for the search build,
// first_only, setter. A row whose setter can return false needs a range, since the refusal text is
// built from it; --help and --version may leave it null because their setters always succeed. A
// '\n' in a help text starts a new line, which options_help indents.
const std::vector<PlayerOption> OPTIONS = {
    {"--strategy", "rules|search", "the strategy is rules or search",
     "how to choose shots (default: rules,\nthe fixed rule set)",
     "how to choose shots (default: search)", false, set_strategy},
    {"--think", "SECONDS", "the time to think is a number of seconds above 0, at most 3600",
     "the search's time per shot (default 1)", nullptr, false, set_think},
    {"--nodes", "N", "the work per shot is a whole number of simulations above 0",
     "the search's work per shot in simulations instead\n"
     "of a time: with CURLING_SIM_SEED and one thread the\n"
     "same input gives the same shot, as long as the work\n"
     "fits the clock; the clock still bounds each shot (at\n"
     "most twice its share of the game's time left), so\n"
     "work that does not fit is cut short and no longer\n"
     "repeats exactly",
     nullptr, false, set_nodes},
    {"--search", "tree|flat", "the search is flat or tree",
     "the search (default tree): tree also searches the\n"
     "replies over the end's remaining shots, flat weighs\n"
     "one shot's candidates by play-outs alone",
     nullptr, false, set_search},
    {"--threads", "N", "the threads are a whole number from 0 (one per usable processor) to 1024",
     "threads of the tree search, each with its own copy\n"
     "of the library (default 1; 0: one per processor\n"
     "the process may run on)",
     nullptr, false, set_threads},
    {"--game-time", "SECONDS", "the game's time is a number of seconds above 0, at most 1e6",
     "the game's time for all of its shots when the server\n"
     "sends no TIME line (default 600)",
     nullptr, false, set_game_time},
    {"--spread", "METRES", "the spread is a number of metres from 0 to 10",
     "the delivery error the search assumes (default 0.145)", nullptr, false, set_spread},
    {"--eval", "rollout|net", "the evaluation is rollout or net",
     "how the search values a position: by play-outs of\n"
     "the end, or by the value network (default rollout)",
     nullptr, false, set_eval},
    {"--param", "NAME=VALUE", "a search parameter is NAME=VALUE",
     "sets one of the search's tunable numbers, for trials\n"
     "(--param help lists them with their ranges)",
     nullptr, false, set_param},
    {"bench", "[N]", "the work per search is from 1 to 100000000 simulations",
     "as the first argument: searches a fixed set of\n"
     "positions at N simulations each (default 20000)\n"
     "and prints the replies and their signature",
     nullptr, true, set_bench},
    {"--help", nullptr, nullptr, "this text (as the first argument)", nullptr, true, set_help},
    {"--version", nullptr, nullptr, "the version (as the first argument)", nullptr, true,
     set_version},
};

// The names a mistyped option may have been meant as: every "--" option.
std::vector<std::string> option_names() {
    std::vector<std::string> names;
    for (const PlayerOption& o : OPTIONS)
        if (std::string_view(o.name).starts_with("--")) names.emplace_back(o.name);
    return names;
}

// The note for an ignored argument that is a few letters off an option
// ("--thnk"): the option nearest to it, so that a mistyped option is not
// silently without effect. Empty for any other argument: a server's own
// arguments stay as silent as ever.
std::string unknown_option_note(std::string_view name) {
    // A --help or --version that was not the first argument arrives here as an ignored one. It is
    // an option's exact name, so without this test the note could suggest the very word that was
    // typed.
    if (name.size() < 2 || name[0] != '-' || name == "--help" || name == "-h" ||
        name == "--version")
        return {};
    const std::string best = nearest_option(name, option_names());
    if (best.empty()) return {};
    return "ignoring unknown argument " + std::string(name) + " (did you mean " + best + "?)";
}

} // namespace

const std::vector<PlayerOption>& player_options() {
    return OPTIONS;
}

// The match is exact, and the table is never changed, so callers may keep the pointer, as the
// self-play data program does while it reads the rest of its arguments.
const PlayerOption* find_player_option(std::string_view name) {
    for (const PlayerOption& o : OPTIONS)
        if (name == o.name) return &o;
    return nullptr;
}

std::string refused_value(const PlayerOption& option, std::string_view value,
                          const std::string& why) {
    return std::string(option.name) + " " + std::string(value) + ": " +
           (why.empty() ? option.range : why);
}

std::string nearest_option(std::string_view name, const std::vector<std::string>& options) {
    return util::nearest_name(name, options);
}

bool parse_options(int argc, const char* const* argv, PlayerOptions& options, std::string& error) {
    // A repeated option is set again, so its last value stands. On a refusal `options` keeps
    // whatever the earlier arguments set.
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "-h") arg = "--help";
        // Only as the first argument: a server's own arguments after it may
        // hold a --help that is not meant for the player.
        if (const PlayerOption* o = find_player_option(arg); i == 1 && o && o->first_only) {
            // A word's value is optional: the next argument when it reads as
            // a count.
            std::string_view value;
            uint64_t count;
            // `bench 5000` takes both arguments, while in `bench --nodes 5` the value stays empty
            // and --nodes is read on the next turn. `bench 0` does read as a count, so it is
            // consumed here and then refused by the setter.
            if (o->value && i + 1 < argc && read_count(argv[i + 1], count)) value = argv[++i];
            if (!o->set(value, options, error)) {
                error = std::string(o->name) + ": " + o->range;
                return false;
            }
            continue;
        }
        // --name VALUE or --name=VALUE, for the options that take one.
        std::string_view name = arg, value;
        // Kept apart from an empty `value`: "--think=" has a value, an empty one, and is refused
        // instead of taking the next argument. The split is at the first '=', so "--param=NAME=3"
        // leaves "NAME=3" for set_param to split again.
        bool has_value = false;
        if (const size_t eq = arg.find('='); eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            has_value = true;
        }
        const PlayerOption* o = find_player_option(name);
        // Only this one argument is skipped. Whatever follows an unknown option is looked at in
        // its own turn, and may itself be an option of the player.
        if (!o || o->first_only) {
            if (std::string note = unknown_option_note(name); !note.empty())
                options.notes.push_back(note);
            continue;
        }
        if (!has_value) {
            if (i + 1 >= argc) {
                error = std::string(name) + " needs a value";
                return false;
            }
            // The next argument is taken whatever it looks like: "--think --nodes" gives --think
            // the value "--nodes", which its setter refuses.
            value = argv[++i];
        }
        // A fresh string for each option, so that refused_value can tell a setter's own reason
        // from none and use the range instead.
        std::string why;
        if (!o->set(value, options, why)) {
            error = refused_value(*o, value, why);
            return false;
        }
    }
    return true;
}

std::string options_help(const char* program, bool search_by_default) {
    std::string text = std::string("Usage: ") + program + " [options]\n";
    text += "A computer curling player. A game server runs it with its standard input and\n"
            "output as the link; it loads CurlingSimulator.dll from its own folder.\n\n"
            "Options:\n";
    const std::string indent(2 + NAME_COLUMN, ' ');
    for (const PlayerOption& o : OPTIONS) {
        std::string head = o.name;
        if (o.value) head += std::string(" ") + o.value;
        // Pads to the column but always leaves at least one space: "--think SECONDS" has 15
        // characters and grows to 25, while a head of 25 or more gets a single space and pushes
        // its first help line to the right.
        head.resize(std::max(head.size() + 1, NAME_COLUMN), ' ');
        const char* help =
            search_by_default && o.help_search_default ? o.help_search_default : o.help;
        text += "  " + head;
        for (const char* c = help; *c; ++c) {
            text += *c;
            // The indent is 27 spaces, the two before the name plus the column, so further lines
            // start under the first.
            if (*c == '\n') text += indent;
        }
        text += '\n';
    }
    text += "Other arguments are ignored; one a few letters off an option is named on\n"
            "standard error with that option.\n";
    return text;
}
