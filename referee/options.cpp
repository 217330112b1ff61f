/*
 * Reads the command line of a single game into MatchOptions with CLI11. Most options write
 * straight into the caller's struct; the hammer, the seed and the free guard zone flag go through
 * locals and are converted after a successful parse. The two player command lines are split into
 * words last. Nothing is printed here: help and error texts are returned with the exit status.
 */
#include "referee/options.h"

#include "referee/command_words.h"

#include <CLI/CLI.hpp>
#include <cmath>

namespace referee {

namespace {

// A number of seconds that can serve as a limit.
CLI::Validator positive_seconds() {
    // The validator follows CLI11's convention: an empty string accepts the value, anything else
    // is the error shown to the user.
    return CLI::Validator(
        [](std::string& text) -> std::string {
            double v = 0;
            try {
                size_t used = 0;
                v = std::stod(text, &used);
                // stod stops at the first character it can't use, so "10s" would pass as 10;
                // comparing the length used (2) with the text's (3) refuses it. Text with no
                // number at all, or one out of range, throws instead.
                if (used != text.size()) return "not a number: " + text;
            } catch (const std::exception&) {
                return "not a number: " + text;
            }
            // stod also accepts "inf" and "nan", which are no use as limits.
            if (!std::isfinite(v) || v <= 0 || v > 1e6) return "must be above 0 and at most 1e6";
            return {};
        },
        "SECONDS>0");
}

} // namespace

ParsedOptions parse_options(int argc, const char* const* argv, MatchOptions& out) {
    CLI::App app{"curling-match: plays one game of curling between two player programs and "
                 "says who won and why.\n"
                 "Each player is a command line, split into words as a shell splits them (quotes "
                 "and backslashes work) but run without a shell. Player A is the first named, B "
                 "the second."};
    app.get_formatter()->column_width(30);
    // A reference into `out`, so the values already there serve as defaults, and default_val also
    // puts them in the help text.
    GameRules& rules = out.rules;
    std::string hammer = "B";
    uint64_t seed = 0;
    app.add_option("PLAYER_A", out.player_a, "Command line of player A")->required();
    app.add_option("PLAYER_B", out.player_b, "Command line of player B")->required();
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
    // Kept so that the code after the parse can ask whether the option was given; the value can't
    // tell, since 0 is a valid seed.
    auto* seed_option =
        app.add_option("--seed", seed,
                       "Seed of the game: the same seed and programs give the same game "
                       "(default: a fresh one, printed)");
    app.add_option("--spread", rules.spread,
                   "Random error of every delivery: standard deviation in metres of where it "
                   "would stop; 0 for none")
        ->default_val(rules.spread)
        ->check(CLI::Range(0.0f, 10.0f));
    app.add_option("--startup-limit", rules.startup_limit,
                   "Seconds each player has from its start to READYOK")
        ->default_val(rules.startup_limit)
        ->check(positive_seconds());
    app.add_option("--shot-limit", rules.shot_limit,
                   "Seconds each player has per shot, from GO to the end of its reply (and to "
                   "read each command)")
        ->default_val(rules.shot_limit)
        ->check(positive_seconds());
    app.add_option("--time-budget", rules.time_budget,
                   "Seconds each player has for all its shots of the game")
        ->default_val(rules.time_budget)
        ->check(positive_seconds());
    // The flag switches the rule off while the field says it is on, hence the negation after the
    // parse.
    bool no_fgz = false;
    app.add_flag("--no-free-guard-zone", no_fgz,
                 "Play without the free guard zone (five-rock) rule");
    app.add_option("--record", out.record_path,
                   "Append the game's record as one JSON line to FILE (JSON Lines)")
        ->type_name("FILE");
    app.add_option("--log", out.log_dir,
                   "Write each player's standard error (A.stderr, B.stderr) and the raw protocol "
                   "of both directions (protocol.log) to DIR, created if missing; without it the "
                   "players' standard error is discarded")
        ->type_name("DIR");
    app.add_flag("--quiet", out.quiet, "Print only the result line, no scoreboard");
    app.footer("Exit status: 0 when the game was played to a result (whatever it was, a player's "
               "fault included), 1 when it could not be (void: both players failed at once, a "
               "player could not be started, or the referee was interrupted), 2 for bad "
               "arguments.");

    try {
        // CallForHelp derives from ParseError, so its handler has to stand first; otherwise --help
        // would end with status 2 as an error.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        return {false, 0, app.help()};
    } catch (const CLI::ParseError& e) {
        return {false, 2, std::string(e.what()) + "\nRun with --help for more information.\n"};
    }
    rules.first_hammer = hammer == "A" ? Side::A : Side::B;
    rules.free_guard_zone = !no_fgz;
    // Without --seed the field is left as the caller set it.
    if (seed_option->count() > 0) out.seed = seed;

    // The tuples hold pointers, so copying them in the loop still writes to `out`. The name is
    // there for the message, to say which command line could not be split. An error in PLAYER_B
    // returns with words_a already filled, so `out` is only complete when the first result is
    // true.
    for (auto [line, words, name] : {std::tuple{&out.player_a, &out.words_a, "PLAYER_A"},
                                     std::tuple{&out.player_b, &out.words_b, "PLAYER_B"}}) {
        CommandWords split = split_command_words(*line);
        if (!split.error.empty()) return {false, 2, std::string(name) + ": " + split.error + "\n"};
        *words = std::move(split.words);
    }
    return {true, 0, {}};
}

} // namespace referee
