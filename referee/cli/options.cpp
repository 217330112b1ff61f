#include "referee/cli/options.h"

#include "referee/game/command_words.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace referee {

namespace {

// A finite number in [low, high], or in (low, high] when `low_open`. CLI11's
// Range lets "nan" through, since every comparison with it is false.
CLI::Validator finite_number(double low, double high, bool low_open, const std::string& name) {
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            double v = 0;
            try {
                size_t used = 0;
                v = std::stod(text, &used);
                if (used != text.size()) return "not a number: " + text;
            } catch (const std::exception&) {
                return "not a number: " + text;
            }
            bool above_low = low_open ? v > low : v >= low;
            if (!std::isfinite(v) || !above_low || v > high) return "must be " + name;
            return {};
        },
        name);
}

// Decimal digits of a 64-bit unsigned number: CLI11 alone would take "-1"
// as 2^64-1 and cap larger numbers instead of refusing them.
CLI::Validator unsigned_64() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            uint64_t value = 0;
            auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
            if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos ||
                error != std::errc() || end != text.data() + text.size()) {
                return "not a number from 0 to 18446744073709551615: " + text;
            }
            return {};
        },
        "0..2^64-1");
}

} // namespace

ParsedOptions parse_options(int argc, const char* const* argv, MatchOptions& out) {
    CLI::App app{"curling-match: plays one game of curling between two player programs and "
                 "says who won and why, or a match of many games with the statistics that say "
                 "which player is the stronger.\n"
                 "Each player is a command line, split into words as a shell splits them (quotes "
                 "and backslashes work) but run without a shell. Player A is the first named, B "
                 "the second."};
    app.get_formatter()->column_width(30);
    GameRules& rules = out.rules;
    std::string hammer = "B";
    uint64_t seed = 0;
    // Required unless --report, which plays no game (checked after parsing).
    auto* player_a_option = app.add_option("PLAYER_A", out.player_a, "Command line of player A");
    app.add_option("PLAYER_B", out.player_b, "Command line of player B");
    app.add_option("--ends", rules.ends, "Number of regular ends")
        ->default_val(rules.ends)
        ->check(CLI::Range(1, 100));
    app.add_option("--extra-ends", rules.extra_ends,
                   "Most extra ends played while the score is tied; still tied, a draw")
        ->default_val(rules.extra_ends)
        ->check(CLI::Range(0, 100));
    app.add_option("--hammer", hammer, "Side with the hammer in the first end")
        ->default_val(hammer)
        ->check(CLI::IsMember({"A", "B"}));
    auto* seed_option =
        app.add_option("--seed", seed,
                       "Seed of the game: the same seed and programs give the same game "
                       "(default: a fresh one, printed); of a match, the seed of its first pair")
            ->check(unsigned_64());
    app.add_option("--spread", rules.spread,
                   "Random error of every delivery: standard deviation in metres of where it "
                   "would stop; 0 for none")
        ->default_val(rules.spread)
        ->check(finite_number(0, 10, false, "in [0, 10]"));
    app.add_option("--startup-limit", rules.startup_limit,
                   "Seconds each player has from its start to READYOK")
        ->default_val(rules.startup_limit)
        ->check(finite_number(0, 1e6, true, "in (0, 1e6]"));
    app.add_option("--shot-limit", rules.shot_limit,
                   "Seconds each player has per shot, from GO to the end of its reply (and to "
                   "read each command)")
        ->default_val(rules.shot_limit)
        ->check(finite_number(0, 1e6, true, "in (0, 1e6]"));
    app.add_option("--time-budget", rules.time_budget,
                   "Seconds each player has for all its shots of the game")
        ->default_val(rules.time_budget)
        ->check(finite_number(0, 1e6, true, "in (0, 1e6]"));
    bool no_fgz = false;
    app.add_flag("--no-free-guard-zone", no_fgz,
                 "Play without the free guard zone (five-rock) rule");
    auto* record_option =
        app.add_option("--record", out.record_path,
                       "Append the game's record as one JSON line to FILE (JSON Lines); in a "
                       "match every game in game order, with its index from 0 (game k: k-1). A "
                       "match writes only to a new or empty FILE, unless --resume")
            ->type_name("FILE");
    app.add_option("--log", out.log_dir,
                   "Write each player's standard error (A.stderr, B.stderr) and the raw protocol "
                   "of both directions (protocol.log) to DIR, created if missing; without it the "
                   "players' standard error is discarded")
        ->type_name("DIR");
    app.add_option("--html", out.html_path,
                   "Write the game's replay page to FILE: one self-contained HTML page (no "
                   "network, nothing else to load) to step through the game shot by shot and "
                   "watch each shot move; with several games, game 1's page is FILE and game "
                   "k's FILE with -k before its extension (replay.html, replay-2.html, ...)")
        ->type_name("FILE");
    app.add_option("--svg", out.svg_dir,
                   "Write an SVG diagram of every scored end to DIR (end-01.svg, end-02.svg, "
                   "...), created if missing: the house and the stones as they lay, the end's "
                   "score in the title; with several games, one folder DIR/game-k per game")
        ->type_name("DIR");
    app.add_flag("--quiet", out.quiet,
                 "Print only the result line, no scoreboard; in a match only the results table");
    app.add_option("--games", out.games,
                   "Play a match of N games: pairs on one seed, the second of each with the "
                   "first hammer swapped; games 1 and 2 play on the seed, 3 and 4 on seed+1, "
                   "and so on. An odd N leaves the last game without a partner")
        ->default_val(out.games)
        ->check(CLI::Range(1, 1000000));
    app.add_option("--concurrency", out.concurrency,
                   "Play J games at once, each with its own two player processes; the results "
                   "and the record do not depend on J")
        ->default_val(out.concurrency)
        ->check(CLI::Range(1, 1024));
    std::vector<double> sprt;
    auto* sprt_option =
        app.add_option("--sprt", sprt,
                       "Stop the match once a sequential probability ratio test on the game "
                       "pairs accepts H0 (A-B is ELO0) or H1 (A-B is ELO1), with error rates "
                       "ALPHA and BETA (e.g. --sprt 0 5 0.05 0.05)")
            ->expected(4)
            ->type_name("ELO0 ELO1 ALPHA BETA")
            ->check(finite_number(-1e6, 1e6, false, "a finite number"));
    std::string shard;
    auto* shard_option =
        app.add_option("--shard", shard,
                       "Play only shard K of N of the match (pairs K, K+N, K+2N, ... counted "
                       "from 1), into its own --record; the games are those of the whole "
                       "match, so --report on every shard's record gives the match's results. "
                       "Needs --seed")
            ->type_name("K/N");
    app.add_option("--report", out.report_paths,
                   "Play nothing: merge the records of one match (its shards or resumed parts, "
                   "in any order), say which games are missing, and print the match's table "
                   "(with --sprt, the test on the games so far); --games gives the match's size")
        ->type_name("RECORD...")
        ->expected(1, -1);
    app.add_flag("--verbose", out.verbose, "In a match, print a line for every game");
    app.add_flag("--resume", out.resume,
                 "Continue the match in the --record file: play only the games it lacks and "
                 "count them all; a record of other players, rules or seed is refused")
        ->needs(record_option);
    app.footer("Exit status: 0 when the game was played to a result (whatever it was, a player's "
               "fault included), 1 when it could not be (void: both players failed at once, a "
               "player could not be started, or the referee was interrupted), 2 for bad "
               "arguments. A match: 0 when it was played (to its end or to the test's "
               "decision) with at least one game not void, 1 when every game was void, the "
               "referee was interrupted or the record could not be written, 2 for bad arguments "
               "(a --record that belongs to another match included).");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        return {false, 0, app.help()};
    } catch (const CLI::ParseError& e) {
        return {false, 2, std::string(e.what()) + "\nRun with --help for more information.\n"};
    }
    rules.first_hammer = hammer == "A" ? Side::A : Side::B;
    out.games_given = app.count("--games") > 0;
    if (out.report_paths.empty() && player_a_option->count() + app.count("PLAYER_B") < 2) {
        return {false, 2,
                std::string(player_a_option->count() == 0 ? "PLAYER_A" : "PLAYER_B") +
                    " is required\nRun with --help for more information.\n"};
    }
    if (shard_option->count() > 0) {
        int k = 0, n = 0;
        char extra = 0;
        if (std::sscanf(shard.c_str(), "%d/%d%c", &k, &n, &extra) != 2 || n < 1 || n > 1000000 ||
            k < 1 || k > n || shard.find_first_not_of("0123456789/") != std::string::npos) {
            return {false, 2, "--shard " + shard + ": needs K/N, whole numbers with 1 <= K <= N\n"};
        }
        out.shard = {k, n};
        if (seed_option->count() == 0 && !out.resume) {
            return {false, 2, "--shard: needs --seed, so that every shard plays the same match\n"};
        }
        if (sprt_option->count() > 0) {
            return {false, 2,
                    "--shard: --sprt runs across the shards: give it to --report, which says "
                    "whether the test has decided on the games so far\n"};
        }
    }
    rules.free_guard_zone = !no_fgz;
    if (seed_option->count() > 0) out.seed = seed;
    if (sprt_option->count() > 0) {
        SprtSettings test{sprt[0], sprt[1], sprt[2], sprt[3]};
        if (!(test.elo0 < test.elo1) || !(test.alpha > 0 && test.beta > 0) ||
            !(test.alpha + test.beta < 1)) {
            return {false, 2,
                    "--sprt: needs ELO0 < ELO1, ALPHA and BETA above 0 and ALPHA + BETA below "
                    "1\n"};
        }
        out.sprt = test;
    }

    if (!out.report_paths.empty()) return {true, 0, {}}; // no player is run
    for (auto [line, words, name] : {std::tuple{&out.player_a, &out.words_a, "PLAYER_A"},
                                     std::tuple{&out.player_b, &out.words_b, "PLAYER_B"}}) {
        CommandWords split = split_command_words(*line);
        if (!split.error.empty()) return {false, 2, std::string(name) + ": " + split.error + "\n"};
        *words = std::move(split.words);
    }
    return {true, 0, {}};
}

} // namespace referee
