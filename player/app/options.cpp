#include "app/options.h"

#include "search/search_params.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// Edit distance between two option names, for naming the one meant.
size_t distance(std::string_view a, std::string_view b) {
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

// The note for an ignored argument that is a few letters off an option
// ("--thnk"): the option nearest to it, as the help lists them, so that a
// mistyped option is not silently without effect. Empty for any other
// argument: a server's own arguments stay as silent as ever.
std::string unknown_option_note(std::string_view name) {
    if (name.size() < 2 || name[0] != '-' || name == "--help" || name == "-h" ||
        name == "--version")
        return {};
    const std::string help = options_help("", true);
    std::vector<std::string> listed;
    for (size_t at = help.find("\n  --"); at != std::string::npos;
         at = help.find("\n  --", at + 1)) {
        size_t from = at + 3;
        listed.push_back(help.substr(from, help.find_first_of(" \n", from) - from));
    }
    const std::string best = nearest_option(name, listed);
    if (best.empty()) return {};
    return "ignoring unknown argument " + std::string(name) + " (did you mean " + best + "?)";
}

// The whole of `text` as a finite number.
bool read_number(std::string_view text, double& value) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto r = std::from_chars(text.data(), end, value);
    return r.ec == std::errc{} && r.ptr == end && std::isfinite(value);
}

bool read_count(std::string_view text, uint64_t& value) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto r = std::from_chars(text.data(), end, value);
    return r.ec == std::errc{} && r.ptr == end;
}

} // namespace

std::string nearest_option(std::string_view name, const std::vector<std::string>& options) {
    std::string best;
    size_t best_distance = 0;
    for (const std::string& option : options) {
        size_t d = distance(name, option);
        if (best.empty() || d < best_distance) best = option, best_distance = d;
    }
    if (best.empty() || best_distance > std::max<size_t>(2, name.size() / 3)) return {};
    return best;
}

bool parse_options(int argc, const char* const* argv, PlayerOptions& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // Only as the first argument: a server's own arguments after it may
        // hold a --help that is not meant for the player.
        if (i == 1 && (arg == "--help" || arg == "-h")) {
            options.help = true;
            continue;
        }
        if (i == 1 && arg == "--version") {
            options.version = true;
            continue;
        }
        if (i == 1 && arg == "bench") {
            options.bench = true;
            if (i + 1 < argc && read_count(argv[i + 1], options.bench_nodes)) {
                if (options.bench_nodes == 0 || options.bench_nodes > 100000000) {
                    error = "bench: the work per search is from 1 to 100000000 simulations";
                    return false;
                }
                ++i;
            }
            continue;
        }
        // --name VALUE or --name=VALUE, for the options that take one.
        std::string_view name = arg, value;
        bool has_value = false;
        if (const size_t eq = arg.find('='); eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            has_value = true;
        }
        if (name != "--strategy" && name != "--think" && name != "--nodes" && name != "--spread" &&
            name != "--eval" && name != "--search" && name != "--threads" &&
            name != "--game-time" && name != "--param") {
            if (std::string note = unknown_option_note(name); !note.empty())
                options.notes.push_back(note);
            continue;
        }
        if (!has_value) {
            if (i + 1 >= argc) {
                error = std::string(name) + " needs a value";
                return false;
            }
            value = argv[++i];
        }
        const std::string shown = std::string(name) + " " + std::string(value);
        if (name == "--param") {
            if (value == "help") {
                options.param_help = true;
                continue;
            }
            const size_t eq = value.find('=');
            if (eq == std::string_view::npos ||
                !set_search_param(value.substr(0, eq), value.substr(eq + 1), error)) {
                if (eq == std::string_view::npos) error = "a search parameter is NAME=VALUE";
                error = shown + ": " + error;
                return false;
            }
        } else if (name == "--strategy") {
            if (value == "rules")
                options.search = false;
            else if (value == "search")
                options.search = true;
            else {
                error = shown + ": the strategy is rules or search";
                return false;
            }
        } else if (name == "--eval") {
            if (value != "rollout" && value != "net") {
                error = shown + ": the evaluation is rollout or net";
                return false;
            }
            options.settings.eval = value == "net" ? SearchEval::net : SearchEval::rollout;
        } else if (name == "--think") {
            double seconds;
            if (!read_number(value, seconds) || !(seconds > 0.0) || seconds > 3600.0) {
                error = shown + ": the time to think is a number of seconds above 0";
                return false;
            }
            options.settings.think_seconds = seconds;
        } else if (name == "--nodes") {
            uint64_t nodes;
            if (!read_count(value, nodes) || nodes == 0) {
                error = shown + ": the work per shot is a whole number of simulations above 0";
                return false;
            }
            options.settings.nodes = nodes;
        } else if (name == "--search") {
            if (value == "flat")
                options.settings.kind = SearchKind::flat;
            else if (value == "tree")
                options.settings.kind = SearchKind::tree;
            else {
                error = shown + ": the search is flat or tree";
                return false;
            }
        } else if (name == "--threads") {
            uint64_t threads;
            if (!read_count(value, threads) || threads > 1024) {
                error =
                    shown +
                    ": the threads are a whole number from 0 (one per usable processor) to 1024";
                return false;
            }
            options.settings.threads = static_cast<uint32_t>(threads);
        } else if (name == "--game-time") {
            double seconds;
            if (!read_number(value, seconds) || !(seconds > 0.0) || seconds > 1e6) {
                error = shown + ": the game's time is a number of seconds above 0";
                return false;
            }
            options.settings.game_time = seconds;
        } else {
            double spread;
            if (!read_number(value, spread) || spread < 0.0 || spread > 10.0) {
                error = shown + ": the spread is a number of metres from 0 to 10";
                return false;
            }
            options.settings.spread = static_cast<float>(spread);
        }
    }
    return true;
}

std::string options_help(const char* program, bool search_by_default) {
    std::string text = std::string("Usage: ") + program + " [options]\n";
    text += "A computer curling player. A game server runs it with its standard input and\n"
            "output as the link; it loads CurlingSimulator.dll from its own folder.\n\n"
            "Options:\n";
    text += search_by_default ? "  --strategy rules|search  how to choose shots (default: search)\n"
                              : "  --strategy rules|search  how to choose shots (default: rules,\n"
                                "                           the fixed rule set)\n";
    text += "  --think SECONDS          the search's time per shot (default 1)\n"
            "  --nodes N                the search's work per shot in simulations instead\n"
            "                           of a time: with CURLING_SIM_SEED and one thread the\n"
            "                           same input gives the same shot, as long as the work\n"
            "                           fits the clock; the clock still bounds each shot (at\n"
            "                           most twice its share of the game's time left), so\n"
            "                           work that does not fit is cut short and no longer\n"
            "                           repeats exactly\n"
            "  --search tree|flat       the search (default tree): tree also searches the\n"
            "                           replies over the end's remaining shots, flat weighs\n"
            "                           one shot's candidates by play-outs alone\n"
            "  --threads N              threads of the tree search, each with its own copy\n"
            "                           of the library (default 1; 0: one per processor\n"
            "                           the process may run on)\n"
            "  --game-time SECONDS      the game's time for all of its shots when the server\n"
            "                           sends no TIME line (default 600)\n"
            "  --spread METRES          the delivery error the search assumes (default 0.145)\n"
            "  --eval rollout|net       how the search values a position: by play-outs of\n"
            "                           the end, or by the value network (default rollout)\n"
            "  --param NAME=VALUE       sets one of the search's tunable numbers, for trials\n"
            "                           (--param help lists them with their ranges)\n"
            "  bench [N]                as the first argument: searches a fixed set of\n"
            "                           positions at N simulations each (default 20000)\n"
            "                           and prints the replies and their signature\n"
            "  --help                   this text (as the first argument)\n"
            "  --version                the version (as the first argument)\n"
            "Other arguments are ignored; one a few letters off an option is named on\n"
            "standard error with that option.\n";
    return text;
}
