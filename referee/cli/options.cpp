#include "referee/cli/options.h"

#include "referee/game/command_words.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#ifndef CURLING_VERSION
#define CURLING_VERSION "unknown"
#endif

namespace referee {

namespace {

constexpr int HELP_WIDTH = 80;
constexpr int HELP_NAME_COLUMN = 28; // where an option's description starts

// The shortest decimal form of a double, for messages ("1e+06" stays 1000000).
std::string plain(double v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return std::string(buf, r.ptr);
}

// Whether all of `text` reads as a finite decimal number.
bool reads_as_number(const std::string& text, double& value) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(value);
}

// A whole number from `low` to `high`; the message says which of the three
// ways the text fails ("2.5" is a number but not a whole one).
CLI::Validator whole_number(long long low, long long high) {
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            long long v = 0;
            auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
            bool whole = !text.empty() && end == text.data() + text.size();
            double as_double = 0;
            if (!whole && reads_as_number(text, as_double)) return "not a whole number: " + text;
            if (!whole && error != std::errc::result_out_of_range) {
                return "not a number: " + text;
            }
            if (error == std::errc::result_out_of_range || v < low || v > high) {
                return "must be from " + std::to_string(low) + " to " + std::to_string(high) +
                       ", not " + text;
            }
            return {};
        },
        "");
}

// A finite number in [low, high], or in (low, high] when `low_open`; "nan"
// and "inf" are refused.
CLI::Validator finite_number(double low, double high, bool low_open) {
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            double v = 0;
            if (!reads_as_number(text, v)) return "not a number: " + text;
            bool above_low = low_open ? v > low : v >= low;
            if (!above_low || v > high) {
                return std::string("must be ") + (low_open ? "above " : "at least ") + plain(low) +
                       " and at most " + plain(high) + ", not " + text;
            }
            return {};
        },
        "");
}

// Decimal digits of a 64-bit unsigned number: "-1" or 2^64 are refused, not
// wrapped or capped.
CLI::Validator unsigned_64() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            uint64_t value = 0;
            auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
            if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos ||
                error != std::errc() || end != text.data() + text.size()) {
                return "not a whole number from 0 to 18446744073709551615: " + text;
            }
            return {};
        },
        "");
}

// A path that names something: "" would silently mean "none".
CLI::Validator non_empty_path(const char* what) {
    return CLI::Validator(
        [what](std::string& text) -> std::string {
            return text.empty() ? std::string("an empty path names no ") + what : std::string();
        },
        "");
}

// A or B, either case.
CLI::Validator side_letter() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            if (text == "a" || text == "b") text[0] = static_cast<char>(text[0] - 'a' + 'A');
            return text == "A" || text == "B" ? std::string() : "must be A or B, not " + text;
        },
        "");
}

// Appends `text` to `out` in lines of at most HELP_WIDTH columns, each
// starting at column `indent`; `column` is where the first word goes.
void wrap(std::string& out, const std::string& text, size_t indent, size_t column) {
    size_t at = column;
    size_t i = 0;
    bool line_empty = true;
    while (i < text.size()) {
        if (text[i] == '\n') {
            out += '\n' + std::string(indent, ' ');
            at = indent, line_empty = true, ++i;
            continue;
        }
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        size_t end = text.find_first_of(" \n", i);
        if (end == std::string::npos) end = text.size();
        size_t length = end - i;
        if (!line_empty && at + 1 + length > static_cast<size_t>(HELP_WIDTH)) {
            out += '\n' + std::string(indent, ' ');
            at = indent, line_empty = true;
        }
        if (!line_empty) out += ' ', ++at;
        out.append(text, i, length);
        at += length, line_empty = false, i = end;
    }
    out += '\n';
}

// What an option's value is called in the help ("N", "FILE"): the type name
// given to it, without what validators add after a colon.
std::string value_name(const CLI::Option& option) {
    std::string name = option.get_type_name();
    return name.substr(0, name.find(':'));
}

std::string option_heading(const CLI::Option& option) {
    if (option.get_positional()) return "  " + option.get_name(true);
    std::string names;
    for (const std::string& s : option.get_snames())
        names += (names.empty() ? "-" : ", -") + s;
    for (const std::string& l : option.get_lnames())
        names += (names.empty() ? "--" : ", --") + l;
    std::string value = option.get_items_expected_max() > 0 ? " " + value_name(option) : "";
    return "  " + names + value;
}

// The help: usage, what the program does, examples, the players, the
// options with their defaults, and the exit statuses, wrapped to 80 columns.
std::string help_text(const CLI::App& app, const std::string& examples) {
    std::string out = "Usage: curling-match [options] PLAYER_A PLAYER_B\n"
                      "       curling-match --tournament KIND [options] [name=NAME] PLAYER...\n"
                      "       curling-match --report RECORD... [--games N] [--sprt ...]\n\n";
    wrap(out, app.get_description(), 0, 0);
    out += "\nExamples:\n" + examples;
    for (bool positional : {true, false}) {
        out += positional ? "\nPlayers:\n" : "\nOptions:\n";
        for (const CLI::Option* option : app.get_options()) {
            if (option->get_positional() != positional) continue;
            std::string heading = option_heading(*option);
            std::string text = option->get_description();
            std::string fallback = option->get_default_str();
            if (!fallback.empty() && option->get_items_expected_max() > 0) {
                text += " (default: " + fallback + ")";
            }
            out += heading;
            size_t column = heading.size();
            if (column + 2 > static_cast<size_t>(HELP_NAME_COLUMN)) {
                out += '\n';
                column = 0;
            }
            out += std::string(HELP_NAME_COLUMN - column, ' ');
            wrap(out, text, HELP_NAME_COLUMN, HELP_NAME_COLUMN);
        }
    }
    out += '\n';
    wrap(out, app.get_footer(), 0, 0);
    return out;
}

// Edit distance between two option names, for suggesting the one meant.
size_t distance(const std::string& a, const std::string& b) {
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

// The option `app` knows by `name` ("--ends", "-h"), or null.
const CLI::Option* find_option(const CLI::App& app, const std::string& name) {
    for (const CLI::Option* option : app.get_options()) {
        if (!option->get_positional() && option->check_name(name)) return option;
    }
    return nullptr;
}

// "unknown option --game (did you mean --games?)".
std::string unknown_option(const CLI::App& app, const std::string& name) {
    std::string best;
    size_t best_distance = 0;
    for (const CLI::Option* option : app.get_options()) {
        for (const std::string& l : option->get_lnames()) {
            std::string candidate = "--" + l;
            size_t d = distance(name, candidate);
            // A prefix ("--conc") or a few letters off, relative to length.
            if (candidate.rfind(name, 0) == 0 && name.size() > 3) d = 1;
            if (best.empty() || d < best_distance) best = candidate, best_distance = d;
        }
    }
    std::string message = "unknown option " + name;
    if (!best.empty() && best_distance <= std::max<size_t>(2, name.size() / 3)) {
        message += " (did you mean " + best + "?)";
    } else {
        message += " (--help lists the options)";
    }
    return message;
}

// What walking the arguments as the parser will finds, to say plainly what
// the parser would say in its own words: an unknown option (before it takes
// its value for a player), an option without its value, and the wrong
// number of players, which is told once the values were checked.
struct Shape {
    std::string error;
    std::string players_error;
};

// `positional`: where the players' words are in argv.
Shape check_shape(const CLI::App& app, int argc, const char* const* argv, bool tournament,
                  std::vector<int>& positional) {
    int players = 0;
    bool report = false; // --report and --draw read records and run no player
    std::string extra;
    int at = 0;
    auto player = [&](const std::string& arg) {
        positional.push_back(at);
        if (++players > 2 && extra.empty()) extra = arg;
    };
    auto is_option = [&](const std::string& arg) {
        return arg.size() > 1 && arg[0] == '-' && find_option(app, arg.substr(0, arg.find('=')));
    };
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        at = i;
        if (arg == "--") {
            for (++i; i < argc; ++i)
                at = i, player(argv[i]);
            break;
        }
        if (arg.size() < 2 || arg[0] != '-') {
            player(arg);
            continue;
        }
        std::string name = arg.substr(0, arg.find('='));
        const CLI::Option* option = find_option(app, name);
        if (!option) return {unknown_option(app, name), {}};
        if (name == "--draw") report = true;
        if (name == "--report") {
            report = true;
            while (i + 1 < argc && argv[i + 1][0] != '-')
                ++i;
            continue;
        }
        int values = option->get_items_expected_max();
        if (values <= 0 || name.size() < arg.size()) continue;
        for (int k = 0; k < values; ++k, ++i) {
            if (i + 1 >= argc || is_option(argv[i + 1])) {
                return {name + " needs " +
                            (values == 1 ? "a value" : std::to_string(values) + " values") + " (" +
                            value_name(*option) + ")",
                        {}};
            }
        }
    }
    if (tournament) return {}; // its players are counted apart
    if (report && players == 0) return {};
    if (players == 0) return {{}, "no players given: name PLAYER_A and PLAYER_B (--help explains)"};
    if (players == 1) return {{}, "only one player given: name PLAYER_B too"};
    if (players > 2) {
        return {{},
                "more than two players given (\"" + extra +
                    "\"): a player with arguments is one quoted command line, as \"wine "
                    "player.exe\""};
    }
    return {};
}

// The arguments with every "--name=value" before a "--" split in two, so
// that an empty value ("--record=") reads as the empty value it is.
std::vector<std::string> split_inline_values(int argc, const char* const* argv) {
    std::vector<std::string> out;
    bool options_end = false;
    for (int i = 0; i < argc; ++i) {
        std::string arg = argv[i];
        options_end = options_end || arg == "--";
        size_t equals = arg.find('=');
        if (i > 0 && !options_end && arg.rfind("--", 0) == 0 && equals != std::string::npos) {
            out.push_back(arg.substr(0, equals));
            out.push_back(arg.substr(equals + 1));
        } else {
            out.push_back(arg);
        }
    }
    return out;
}

// A tournament's players from their words: each a command line, with an
// optional "name=NAME" before it; names are unique (a command given twice
// needs names to tell them apart). Empty, or what is wrong.
std::string read_entrants(const std::vector<std::string>& words, std::vector<Entrant>& out) {
    std::optional<std::string> name;
    for (const std::string& word : words) {
        if (word.rfind("name=", 0) == 0) {
            if (name) return "--tournament: " + word + " follows name=" + *name + ", not a player";
            name = word.substr(5);
            if (name->empty()) return "--tournament: name= needs a name";
            continue;
        }
        CommandWords split = split_command_words(word);
        if (!split.error.empty()) return "--tournament: player \"" + word + "\": " + split.error;
        Entrant e{name.value_or(word), word, std::move(split.words)};
        name.reset();
        for (const Entrant& other : out) {
            if (other.name == e.name) {
                return "--tournament: two players named \"" + e.name +
                       "\": give each a name=NAME before its command";
            }
        }
        out.push_back(std::move(e));
    }
    if (name) return "--tournament: name=" + *name + " is not followed by a player";
    if (out.size() > static_cast<size_t>(MAX_TOURNAMENT_PLAYERS)) {
        return "--tournament takes at most " + std::to_string(MAX_TOURNAMENT_PLAYERS) +
               " players, not " + std::to_string(out.size());
    }
    if (out.size() < 2) {
        return "--tournament needs two players at least, not " + std::to_string(out.size());
    }
    return {};
}

bool asks_for(int argc, const char* const* argv, std::initializer_list<std::string_view> names) {
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--") return false;
        for (std::string_view name : names) {
            if (name == argv[i]) return true;
        }
    }
    return false;
}

} // namespace

ParsedOptions parse_options(int argc, const char* const* argv, MatchOptions& out) {
    CLI::App app{"Plays one game of curling between two player programs and says who won and "
                 "why, or a match of many games with the statistics that say which player is "
                 "the stronger.\n"
                 "Each player is a command line, split into words as a shell splits them "
                 "(quotes and backslashes work) but run without a shell. Player A is the first "
                 "named, B the second; A's stones are red, B's yellow."};
    const std::string examples =
        "  curling-match ./my-player curling-player\n"
        "  curling-match --seed 7 --ends 4 --html game.html \"./mine --fast\" ./mine\n"
        "  curling-match --games 200 --concurrency 8 --record match.jsonl ./new ./old\n";
    GameRules& rules = out.rules;
    std::string hammer = "B";
    uint64_t seed = 0;
    app.add_option("PLAYER_A", out.players[0], "Command line of player A");
    app.add_option("PLAYER_B", out.players[1], "Command line of player B");
    bool version = false; // answered before parsing, like --help
    app.add_flag("--version", version, "Print the version and exit");
    app.add_option("--ends", rules.ends, "Number of regular ends")
        ->type_name("N")
        ->default_val(rules.ends)
        ->check(whole_number(1, 100));
    app.add_option("--extra-ends", rules.extra_ends,
                   "Most extra ends played while the score is tied; still tied, a draw")
        ->type_name("N")
        ->default_val(rules.extra_ends)
        ->check(whole_number(0, 100));
    app.add_option("--hammer", hammer, "Side with the hammer in the first end, A or B")
        ->type_name("SIDE")
        ->default_val(hammer)
        ->transform(side_letter());
    auto* seed_option =
        app.add_option("--seed", seed,
                       "Seed of the game: the same seed and programs give the same game "
                       "(default: a fresh one, printed); of a match, the seed of its first pair")
            ->type_name("N")
            ->check(unsigned_64());
    app.add_option("--spread", rules.spread,
                   "Random error of every delivery: standard deviation in metres of where it "
                   "would stop, from 0 (none) to 10")
        ->type_name("M")
        ->default_val(rules.spread)
        ->check(finite_number(0, 10, false));
    app.add_option("--startup-limit", rules.startup_limit,
                   "Seconds each player has from its start to READYOK")
        ->type_name("S")
        ->default_val(rules.startup_limit)
        ->check(finite_number(0, 1e6, true));
    app.add_option("--shot-limit", rules.shot_limit,
                   "Seconds each player has per shot, from POSITION, the turn's first "
                   "command, to the end of its reply (and to read each command)")
        ->type_name("S")
        ->default_val(rules.shot_limit)
        ->check(finite_number(0, 1e6, true));
    app.add_option("--time-budget", rules.time_budget,
                   "Seconds each player has for all its shots of the game")
        ->type_name("S")
        ->default_val(rules.time_budget)
        ->check(finite_number(0, 1e6, true));
    bool no_fgz = false;
    app.add_flag("--no-free-guard-zone", no_fgz,
                 "Play without the free guard zone (five-rock) rule");
    auto* record_option =
        app.add_option("--record", out.record_path,
                       "Append the game's record as one JSON line to FILE (JSON Lines); in a "
                       "match every game in game order, with its index from 0 (game k: k-1). A "
                       "match writes only to a new or empty FILE, unless --resume")
            ->type_name("FILE")
            ->check(non_empty_path("file"));
    app.add_option("--log", out.log_dir,
                   "Write each player's standard error (A.stderr, B.stderr) and the raw protocol "
                   "of both directions (protocol.log) to DIR, created if missing; without it the "
                   "players' standard error is discarded")
        ->type_name("DIR")
        ->check(non_empty_path("folder"));
    app.add_option("--html", out.html_path,
                   "Write the game's replay page to FILE: one self-contained HTML page to step "
                   "through the game shot by shot and watch each shot move; with several "
                   "games, game k's page is FILE with -k before its extension (replay.html, "
                   "replay-2.html, ...)")
        ->type_name("FILE")
        ->check(non_empty_path("file"));
    app.add_option("--svg", out.svg_dir,
                   "Write an SVG diagram of every scored end to DIR (end-01.svg, end-02.svg, "
                   "...), created if missing: the house and the stones as they lay, the end's "
                   "score in the title; with several games, one folder DIR/game-k per game")
        ->type_name("DIR")
        ->check(non_empty_path("folder"));
    app.add_flag("--quiet", out.quiet,
                 "Print only the result line, no scoreboard; in a match only the results table");
    app.add_option("--games", out.games,
                   "Play a match of N games: pairs on one seed, the second of each with the "
                   "first hammer swapped; games 1 and 2 play on the seed, 3 and 4 on seed+1, "
                   "and so on. An odd N leaves the last game without a partner")
        ->type_name("N")
        ->default_val(out.games)
        ->check(whole_number(1, MAX_MATCH_GAMES));
    app.add_option("--concurrency", out.concurrency,
                   "Play J games at once, each with its own two player processes; the results "
                   "and the record do not depend on J")
        ->type_name("J")
        ->default_val(out.concurrency)
        ->check(whole_number(1, 1024));
    std::vector<double> sprt;
    auto* sprt_option =
        app.add_option("--sprt", sprt,
                       "Stop the match once a sequential probability ratio test on the game "
                       "pairs accepts H0 (A-B is ELO0) or H1 (A-B is ELO1), with error rates "
                       "ALPHA and BETA (e.g. --sprt 0 5 0.05 0.05)")
            ->expected(4)
            ->allow_extra_args(false)
            ->type_name("ELO0 ELO1 ALPHA BETA")
            ->check(finite_number(-1e6, 1e6, false));
    app.add_flag("--resume", out.resume,
                 "Continue the match in the --record file: play only the games it lacks and "
                 "count them all; a record of other players, rules or seed is refused")
        ->needs(record_option);
    std::string shard;
    auto* shard_option =
        app.add_option("--shard", shard,
                       "Play only shard K of N of the match: pair K and every N pairs on "
                       "(counted from 1), into its own --record; the games are those of the "
                       "whole match, so --report on every shard's record gives the match's "
                       "results. Needs --seed")
            ->type_name("K/N");
    app.add_option("--report", out.report_paths,
                   "Play nothing: merge the records of one match (its shards or resumed parts, "
                   "in any order), say which games are missing, and print the match's table; "
                   "with --sprt, the test on the games so far; --games gives the match's size")
        ->type_name("RECORD...")
        ->expected(1, -1)
        ->check(non_empty_path("file"));
    std::string tournament_kind;
    app.add_option("--tournament", tournament_kind,
                   "Play a tournament of any number of players (PLAYER... instead of PLAYER_A "
                   "PLAYER_B, each with an optional name=NAME before it): round-robin pairs "
                   "everyone with everyone, gauntlet the first player with each other one. Each "
                   "pairing plays --games games (default 2, even: pairs with the hammer "
                   "swapped) on seeds of its own, drawn from --seed; a crosstable and the "
                   "ratings of all follow")
        ->type_name("KIND")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                return text == "round-robin" || text == "gauntlet"
                           ? std::string()
                           : "must be round-robin or gauntlet, not " + text;
            },
            ""));
    app.add_flag("--verbose", out.verbose,
                 "In a match, print a line as every game starts, and one as it finishes also "
                 "on a terminal (where the progress line stands for them otherwise)");
    app.add_option("--interval", out.interval,
                   "In a match whose output is not a terminal (a file, a pipe, a cluster job), "
                   "which prints a line for every game finished, print the score and the Elo "
                   "so far every N games counted; 0: never")
        ->type_name("N")
        ->default_val(out.interval)
        ->check(whole_number(0, MAX_MATCH_GAMES));
    app.add_option("--draw", out.draw_path,
                   "Play nothing: draw the pictures of the games of RECORD (a game's, a "
                   "match's or a tournament's --record) again, to --html and --svg as the "
                   "match or tournament laid them out, each shot's motion played again from "
                   "the game's seed")
        ->type_name("RECORD")
        ->check(non_empty_path("file"));
    int draw_game = 0;
    auto* game_option = app.add_option("--game", draw_game,
                                       "With --draw: draw only game N of the record (a match's "
                                       "game k, or a single game's record's k-th game), to "
                                       "--html FILE and --svg DIR themselves")
                            ->type_name("N")
                            ->check(whole_number(1, 1000000));
    int draw_pairing = 0;
    auto* pairing_option =
        app.add_option("--pairing", draw_pairing,
                       "With --draw of a tournament's record: draw only pairing P (counted from "
                       "1), as a match of its games, or with --game N its game N alone")
            ->type_name("P")
            ->check(whole_number(1, MAX_TOURNAMENT_PAIRINGS));
    app.footer("Exit status: 0 when the game was played to a result (whatever it was, a player's "
               "fault included), 1 when it could not be (void: both players failed at once, a "
               "player could not be started, or the referee was interrupted) or its output could "
               "not be written, 2 for bad arguments (a player's program that cannot be run "
               "included). A match: 0 when it was played (to its end or to the test's "
               "decision) with at least one game not void, 1 when every game was void, the "
               "referee was interrupted or the record could not be written, 2 for bad arguments "
               "(a --record that belongs to another match included). A report: 0 when every game "
               "is recorded or the test has decided, 1 when games are missing, 2 for a record "
               "refused. A drawing (--draw): 0 when drawn, 1 when a picture could not be "
               "written, 2 for a record that cannot be read or holds no such game. A "
               "tournament: as a match, over all its pairings.");

    if (asks_for(argc, argv, {"--help", "-h"})) return {false, 0, help_text(app, examples)};
    if (asks_for(argc, argv, {"--version"})) {
        return {false, 0, std::string("curling-match ") + CURLING_VERSION + "\n"};
    }
    std::vector<std::string> words = split_inline_values(argc, argv);
    std::vector<const char*> split_argv;
    for (const std::string& w : words)
        split_argv.push_back(w.c_str());
    argc = static_cast<int>(split_argv.size());
    argv = split_argv.data();
    bool tournament = asks_for(argc, argv, {"--tournament"});
    std::vector<int> positional;
    Shape shape = check_shape(app, argc, argv, tournament, positional);
    if (!shape.error.empty()) return {false, 2, shape.error};
    // A tournament's players, any number, are read here, not by the parser.
    std::vector<std::string> entrant_words;
    if (tournament) {
        std::vector<const char*> options_only;
        for (int i = 0; i < argc; ++i) {
            bool is_player = std::find(positional.begin(), positional.end(), i) != positional.end();
            if (is_player) {
                entrant_words.push_back(argv[i]);
            } else if (std::string_view(argv[i]) != "--") {
                options_only.push_back(argv[i]);
            }
        }
        split_argv = options_only;
        argc = static_cast<int>(split_argv.size());
        argv = split_argv.data();
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ExtrasError&) {
        return {false, 2,
                shape.players_error.empty() ? "unexpected arguments" : shape.players_error};
    } catch (const CLI::ParseError& e) {
        return {false, 2, e.what()};
    }
    if (!shape.players_error.empty()) return {false, 2, shape.players_error};
    rules.first_hammer = hammer == "A" ? Side::A : Side::B;
    out.games_given = app.count("--games") > 0;
    if (shard_option->count() > 0) {
        int k = 0, n = 0;
        char extra = 0;
        if (std::sscanf(shard.c_str(), "%d/%d%c", &k, &n, &extra) != 2 || n < 1 ||
            n > MAX_MATCH_GAMES || k < 1 || k > n ||
            shard.find_first_not_of("0123456789/") != std::string::npos) {
            return {false, 2,
                    "--shard " + shard + ": needs K/N, whole numbers with 1 <= K <= N <= " +
                        std::to_string(MAX_MATCH_GAMES)};
        }
        out.shard = {k, n};
        if (seed_option->count() == 0 && !out.resume) {
            return {false, 2, "--shard: needs --seed, so that every shard plays the same match"};
        }
        if (sprt_option->count() > 0) {
            return {false, 2,
                    "--shard: --sprt runs across the shards: give it to --report, which says "
                    "whether the test has decided on the games so far"};
        }
    }
    rules.free_guard_zone = !no_fgz;
    if (seed_option->count() > 0) out.seed = seed;
    if (sprt_option->count() > 0) {
        SprtSettings test{sprt[0], sprt[1], sprt[2], sprt[3]};
        if (!(test.elo0 < test.elo1) || !(test.alpha > 0 && test.beta > 0) ||
            !(test.alpha + test.beta < 1)) {
            return {false, 2,
                    "--sprt: needs ELO0 < ELO1, ALPHA and BETA above 0 and ALPHA + BETA below 1"};
        }
        out.sprt = test;
    }

    if (tournament) {
        out.tournament =
            tournament_kind == "gauntlet" ? TournamentKind::gauntlet : TournamentKind::round_robin;
        if (app.count("--report") > 0) {
            return {false, 2,
                    "--report knows a tournament's records by themselves: give it without "
                    "--tournament and the players"};
        }
        std::string error = read_entrants(entrant_words, out.entrants);
        if (!error.empty()) return {false, 2, error};
        if (!out.games_given) out.games = 2;
        if (out.games % 2 != 0) {
            return {false, 2,
                    "--tournament: --games N is the games of each pairing, played in pairs "
                    "with the hammer swapped: an even N, not " +
                        std::to_string(out.games)};
        }
        if (game_option->count() > 0 || pairing_option->count() > 0) {
            return {false, 2,
                    "--tournament: --game and --pairing choose what --draw RECORD draws; "
                    "--games N sets the games of each pairing"};
        }
        for (const char* alone : {"--sprt"}) {
            if (app.count(alone) > 0) {
                return {false, 2,
                        std::string("--tournament: ") + alone +
                            " is for a match of two players (not done for tournaments)"};
            }
        }
        return {true, 0, {}};
    }
    if (game_option->count() > 0) {
        if (out.draw_path.empty())
            return {false, 2,
                    "--game: names a game of --draw RECORD (--games N plays a match of N games)"};
        out.draw_game = draw_game;
    }
    if (pairing_option->count() > 0) {
        if (out.draw_path.empty())
            return {false, 2, "--pairing: names a pairing of --draw RECORD, a tournament's"};
        out.draw_pairing = draw_pairing;
    }
    if (!out.draw_path.empty() && out.html_path.empty() && out.svg_dir.empty()) {
        return {false, 2, "--draw: name what to draw, --html FILE or --svg DIR or both"};
    }
    if (!out.report_paths.empty()) {
        // No game is played: an option of playing would silently do nothing.
        for (const CLI::Option* option : app.get_options()) {
            if (option->count() == 0) continue;
            std::string name = option->get_name();
            if (name == "--report" || name == "--games" || name == "--sprt" || name == "--quiet")
                continue;
            if (option->get_positional()) {
                return {false, 2,
                        "--report plays no game: " + name +
                            " is not used (--report takes records "
                            "only)"};
            }
            std::string drawing = name == "--html" || name == "--svg"
                                      ? "; pictures of recorded games: --draw RECORD"
                                      : "";
            return {false, 2,
                    "--report plays no game: " + name +
                        " is not used (a report takes --games, --sprt and --quiet" + drawing + ")"};
        }
        return {true, 0, {}};
    }
    if (!out.draw_path.empty()) return {true, 0, {}}; // no player
    for (int s = 0; s < 2; ++s) {
        CommandWords split = split_command_words(out.players[s]);
        if (!split.error.empty()) {
            return {false, 2, std::string(s == 0 ? "PLAYER_A" : "PLAYER_B") + ": " + split.error};
        }
        out.words[s] = std::move(split.words);
    }
    return {true, 0, {}};
}

} // namespace referee
