/*
 * Holds the command line's options as data: a row has a name and help text and, where they apply,
 * a value, a check, a default and a setter that writes into one MatchOptions. find_option leads
 * from a typed name to its row, words_taken tells how many words belong to it, and the row's
 * setter stores them. The same rows give help_text its contents and check_options the index by
 * which it knows what was given. Setters refer to the options object directly, so it has to
 * outlive the table. Rules between different options are not kept here but in check_options.
 */
#include "referee/cli/option_table.h"

#include "referee/match/match_plan.h"

#include <cstdio>

namespace referee {

namespace {

// --sprt's four numbers, each in range, as a test that can decide.
std::string set_sprt(MatchOptions& out, const std::vector<std::string>& values) {
    // The words are read by position, in the order ELO0 ELO1 ALPHA BETA, so there must be four of
    // them; the row's `values` asks for that number.
    SprtSettings test{number_value(values[0]), number_value(values[1]), number_value(values[2]),
                      number_value(values[3])};
    // The row's check looks at one number at a time; these conditions concern the numbers
    // together. 0 5 0.05 0.05 passes, 5 0 0.05 0.05 fails on the order, and 0 5 0.5 0.5 fails
    // because the error rates add up to 1. Written as negated comparisons, they would also refuse
    // a NaN, for which every such comparison is false.
    if (!(test.elo0 < test.elo1) || !(test.alpha > 0 && test.beta > 0) ||
        !(test.alpha + test.beta < 1)) {
        return "--sprt: needs ELO0 < ELO1, ALPHA and BETA above 0 and ALPHA + BETA below 1";
    }
    // Stored only once all conditions hold, so a refused test leaves the options as they were.
    out.sprt = test;
    return {};
}

// --shard K/N: two whole numbers, 1 <= K <= N.
std::string set_shard(MatchOptions& out, const std::string& text) {
    int k = 0, n = 0;
    // Takes a character after the second number, if there is one, and is otherwise not used.
    char extra = 0;
    // sscanf must fill exactly two fields: 2/4 gives 2, while 2/4x also fills `extra` and gives 3.
    // %d by itself would accept leading blanks and signs, so +2/4 is caught by the search for
    // other characters at the end. 5/4 fails because K is above N. The order matters too: k and n
    // are compared only after both were read.
    if (std::sscanf(text.c_str(), "%d/%d%c", &k, &n, &extra) != 2 || n < 1 || n > MAX_MATCH_GAMES ||
        k < 1 || k > n || text.find_first_not_of("0123456789/") != std::string::npos) {
        return "--shard " + text +
               ": needs K/N, whole numbers with 1 <= K <= N <= " + std::to_string(MAX_MATCH_GAMES);
    }
    // K stays counted from 1, as typed; the heading of run_match_command prints it as it is.
    out.shard = {k, n};
    return {};
}

} // namespace

// Number of words that follow the option on the command line. A row without a value is a switch
// and takes none, whatever its `values` says; --sprt takes 4, and --report hands back the marker
// ONE_OR_MORE, which a caller must treat as a case of its own and not as a count.
int words_taken(const OptionEntry& entry) {
    return entry.value.empty() ? 0 : entry.values;
}

// Finds a row by its long or short name, so -h and --help lead to the same one. The pointer goes
// into the caller's table: it is good only while that table exists and is not changed in size. An
// unknown name gives nullptr.
const OptionEntry* find_option(const std::vector<OptionEntry>& table, const std::string& name) {
    for (const OptionEntry& entry : table) {
        // The test for a dash leaves out the rows of the players, which are there for the help
        // text; the word PLAYER_A typed as a command is therefore not taken for an option.
        if (entry.name[0] == '-' && (entry.name == name || entry.short_name == name)) return &entry;
    }
    return nullptr;
}

// Makes the rows for one MatchOptions. Defaults are turned into text from the values `out` holds
// at this moment, so the table has to be built before options are stored, or the help would show
// the user's values as defaults. Building it changes nothing in `out`; that happens when a setter
// is called.
std::vector<OptionEntry> option_table(MatchOptions& out) {
    // A reference into `out`, not a copy. The setters that capture it go on writing to the
    // caller's rules after this function has returned.
    GameRules& rules = out.rules;
    using Values = const std::vector<std::string>&;
    // The order of the rows is the order of the help, and a row's index is also its place in
    // GivenOptions::given, so a list of given options fits only the table it was made with. A
    // member left out keeps its default: without `value` the row is a switch, without `fallback`
    // the help adds no default. The members named in a row must follow the order of their
    // declaration, as C++ demands of designated initializers.
    return {
        {.name = "PLAYER_A",
         .help = "Command line of player A; a name=NAME before it names it in the scoreboard, "
                 "the tables, the record and the pictures (else its command does)"},
        {.name = "PLAYER_B",
         .help = "Command line of player B, with an optional name=NAME before it"},
        {.name = "--help", .help = "Print this help message and exit", .short_name = "-h"},
        {.name = "--version", .help = "Print the version and exit"},
        {.name = "--ends",
         .value = "N",
         .check = whole_number(1, 100),
         .fallback = shown(rules.ends),
         .help = "Number of regular ends",
         .set = store(rules.ends)},
        {.name = "--extra-ends",
         .value = "N",
         .check = whole_number(0, 100),
         .fallback = shown(rules.extra_ends),
         .help = "Most extra ends played while the score is tied; still tied, a draw",
         .set = store(rules.extra_ends)},
        {.name = "--hammer",
         .value = "SIDE",
         .check = one_of({"A", "B"}, true),
         .fallback = rules.first_hammer == Side::A ? "A" : "B",
         .help = "Side with the hammer in the first end, A or B",
         .set =
             [&rules](Values v) {
                 // Any word other than exactly "A" becomes B, so this relies on the row's check to
                 // have refused a third choice.
                 rules.first_hammer = v[0] == "A" ? Side::A : Side::B;
                 // An empty string means the value was stored, as with set_sprt and set_shard; a
                 // setter that can refuse a value returns its message instead.
                 return std::string();
             }},
        {.name = "--seed",
         .value = "N",
         .check = unsigned_64(),
         .help = "Seed of the game: the same seed and programs give the same game (default: a "
                 "fresh one, printed); of a match, the seed of its first pair",
         .set =
             [&out](Values v) {
                 // strtoull does not report a number that is too large but returns the largest
                 // one, so the range has to be tested by the row's check beforehand. The seed is
                 // optional in the options: storing 0 still counts as a seed given, and no fresh
                 // one is drawn.
                 out.seed = std::strtoull(v[0].c_str(), nullptr, 10);
                 return std::string();
             }},
        {.name = "--spread",
         .value = "M",
         .check = finite_number(0, 10, false),
         .fallback = shown(rules.spread),
         .help = "Random error of every delivery: standard deviation in metres of where it "
                 "would stop, from 0 (none) to 10",
         .set = store(rules.spread)},
        {.name = "--startup-limit",
         .value = "S",
         .check = finite_number(0, 1e6, true),
         .fallback = shown(rules.startup_limit),
         .help = "Seconds each player has from its start to READYOK",
         .set = store(rules.startup_limit)},
        {.name = "--shot-limit",
         .value = "S",
         .check = finite_number(0, 1e6, true),
         .fallback = shown(rules.shot_limit),
         .help = "Seconds each player has per shot, from POSITION, the turn's first command, to "
                 "the end of its reply (and to read each command)",
         .set = store(rules.shot_limit)},
        {.name = "--time-budget",
         .value = "S",
         .check = finite_number(0, 1e6, true),
         .fallback = shown(rules.time_budget),
         .help = "Seconds each player has for all its shots of the game",
         .set = store(rules.time_budget)},
        {.name = "--human",
         .value = "SIDE",
         .check = one_of({"A", "B"}, true),
         .help = "A person plays side A or B at a page the referee serves on 127.0.0.1 (the "
                 "address is printed); name the one program. The word human in place of a "
                 "player does the same",
         .set =
             [&out](Values v) {
                 // Only the wish is noted here. For a game or a match, seat_person later puts the
                 // person among the players and sets this side again from the place found.
                 out.human = v[0] == "A" ? Side::A : Side::B;
                 return std::string();
             }},
        {.name = "--human-time",
         .value = "S",
         .check = finite_number(0, 1e6, true),
         .fallback = shown(out.human_time),
         .help = "Seconds a person has for each shot (the page closed, the game is lost when "
                 "they run out)",
         .set = store(out.human_time)},
        {.name = "--human-port",
         .value = "PORT",
         .check = whole_number(0, 65535),
         .help = "Port of the person's page on 127.0.0.1 (default: any free one)",
         .set = store(out.human_port)},
        {.name = "--no-free-guard-zone",
         .help = "Play without the free guard zone (five-rock) rule",
         .set =
             [&rules](Values) {
                 // The option can only turn the rule off. It has no value, so the list of words is
                 // not looked at.
                 rules.free_guard_zone = false;
                 return std::string();
             }},
        {.name = "--record",
         .value = "FILE",
         .check = non_empty_path("file"),
         .help = "Append the game's record as one JSON line to FILE (JSON Lines); in a match "
                 "every game in game order, with its index from 0 (game k: k-1). A match writes "
                 "only to a new or empty FILE, unless --resume",
         .set = store(out.record_path)},
        {.name = "--log",
         .value = "DIR",
         .check = non_empty_path("folder"),
         .help = "Write each player's standard error (A.stderr, B.stderr) and the raw protocol "
                 "of both directions (protocol.log) to DIR, created if missing; without it the "
                 "players' standard error is discarded",
         .set = store(out.log_dir)},
        {.name = "--html",
         .value = "FILE",
         .check = non_empty_path("file"),
         .help = "Write the game's replay page to FILE: one self-contained HTML page to step "
                 "through the game shot by shot and watch each shot move; with several games, "
                 "game k's page is FILE with -k before its extension (replay.html, "
                 "replay-2.html, ...) and the match's report page, with its charts and a link "
                 "to each game's page, is FILE with -report before its extension "
                 "(replay-report.html); the folder is created if missing",
         .set = store(out.html_path)},
        {.name = "--svg",
         .value = "DIR",
         .check = non_empty_path("folder"),
         .help = "Write an SVG diagram of every scored end to DIR (end-01.svg, end-02.svg, ...), "
                 "created if missing: the house and the stones as they lay, the end's score in "
                 "the title; with several games, one folder DIR/game-k per game",
         .set = store(out.svg_dir)},
        {.name = "--quiet",
         .help = "Print only the result line, no scoreboard; in a match only the results table",
         .set = raise(out.quiet)},
        {.name = "--games",
         .value = "N",
         .check = whole_number(1, MAX_MATCH_GAMES),
         .fallback = shown(out.games),
         .help = "Play a match of N games: pairs on one seed, the second of each with the first "
                 "hammer swapped; games 1 and 2 play on the seed, 3 and 4 on seed+1, and so on. "
                 "An odd N leaves the last game without a partner",
         .set =
             [&out](Values v) {
                 // The row's check limits the number to MAX_MATCH_GAMES before it is narrowed to
                 // an int.
                 out.games = static_cast<int>(whole_value(v[0]));
                 // Remembers that the number was typed, even when it equals the default.
                 // check_tournament needs this: without --games it sets 2 games a pairing, and the
                 // number alone could not tell the two cases apart.
                 out.games_given = true;
                 return std::string();
             }},
        {.name = "--concurrency",
         .value = "J",
         .check = whole_number(1, 1024),
         .fallback = shown(out.concurrency),
         .help = "Play J games at once, each with its own two player processes; the results and "
                 "the record do not depend on J",
         .set = store(out.concurrency)},
        {.name = "--sprt",
         .value = "ELO0 ELO1 ALPHA BETA",
         .values = 4,
         .check = finite_number(-1e6, 1e6, false),
         .help = "Stop the match once a sequential probability ratio test on the game pairs "
                 "accepts H0 (A-B is ELO0) or H1 (A-B is ELO1), with error rates ALPHA and BETA "
                 "(e.g. --sprt 0 5 0.05 0.05)",
         .set = [&out](Values v) { return set_sprt(out, v); }},
        {.name = "--resume",
         .help = "Continue the match in the --record file: play only the games it lacks and "
                 "count them all; a record of other players, rules or seed is refused",
         .set = raise(out.resume)},
        {.name = "--shard",
         .value = "K/N",
         .help = "Play only shard K of N of the match: pair K and every N pairs on (counted "
                 "from 1), into its own --record; the games are those of the whole match, so "
                 "--report on every shard's record gives the match's results. Needs --seed",
         .set = [&out](Values v) { return set_shard(out, v[0]); }},
        {.name = "--report",
         .value = "RECORD...",
         .values = ONE_OR_MORE,
         .check = non_empty_path("file"),
         .help =
             "Play nothing: merge the records of one match (its shards or resumed parts, in "
             "any order), say which games are missing, and print the match's table; with "
             "--sprt, the test on the games so far; --games gives the match's size; with --html "
             "FILE, the report page too, as a match with --html FILE writes it",
         .set = store(out.report_paths)},
        {.name = "--tournament",
         .value = "KIND",
         .check = one_of({"round-robin", "gauntlet"}, false),
         .help = "Play a tournament of any number of players (PLAYER... instead of PLAYER_A "
                 "PLAYER_B, each with an optional name=NAME before it): round-robin pairs "
                 "everyone with everyone, gauntlet the first player with each other one. Each "
                 "pairing plays --games games (default 2, even: pairs with the hammer swapped) "
                 "on seeds of its own, drawn from --seed; a crosstable and the ratings of all "
                 "follow",
         .set =
             [&out](Values v) {
                 // Storing a kind is also what makes the command a tournament: check_options asks
                 // only whether there is a value here. Every word but gauntlet means round-robin,
                 // so a new kind needs a case here as well as a word in the check above.
                 out.tournament =
                     v[0] == "gauntlet" ? TournamentKind::gauntlet : TournamentKind::round_robin;
                 return std::string();
             }},
        {.name = "--verbose",
         .help = "In a match, print a line as every game starts, and one as it finishes also on "
                 "a terminal (where the progress line stands for them otherwise)",
         .set = raise(out.verbose)},
        {.name = "--interval",
         .value = "N",
         .check = whole_number(0, MAX_MATCH_GAMES),
         .fallback = shown(out.interval),
         .help = "In a match whose output is not a terminal (a file, a pipe, a cluster job), "
                 "which prints a line for every game finished, print the score and the Elo so "
                 "far every N games counted; 0: never",
         .set = store(out.interval)},
        {.name = "--draw",
         .value = "RECORD",
         .check = non_empty_path("file"),
         .help = "Play nothing: draw the pictures of the games of RECORD (a game's, a match's or "
                 "a tournament's --record) again, to --html and --svg as the match or tournament "
                 "laid them out, each shot's motion played again from the game's seed",
         .set = store(out.draw_path)},
        {.name = "--game",
         .value = "N",
         .check = whole_number(1, 1000000),
         .help = "With --draw: draw only game N of the record (a match's game k, or a single "
                 "game's record's k-th game), to --html FILE and --svg DIR themselves",
         .set =
             [&out](Values v) {
                 // Counted from 1, as typed. That it needs --draw is not tested here, since
                 // options may come in any order; check_options does so once all are stored.
                 out.draw_game = static_cast<int>(whole_value(v[0]));
                 return std::string();
             }},
        {.name = "--pairing",
         .value = "P",
         .check = whole_number(1, MAX_TOURNAMENT_PAIRINGS),
         .help = "With --draw of a tournament's record: draw only pairing P (counted from 1), as "
                 "a match of its games, or with --game N its game N alone",
         .set =
             [&out](Values v) {
                 // Like the number of the game, counted from 1 and refused by check_options when
                 // there is no --draw.
                 out.draw_pairing = static_cast<int>(whole_value(v[0]));
                 return std::string();
             }},
        {.name = "--positions",
         .value = "FILE",
         .check = non_empty_path("file"),
         .help = "Play the match from the start positions of FILE (JSON Lines, a position a "
                 "line: end, score, hammer, shot and stones, as a record's \"start\" holds "
                 "them), each as a pair of games with the sides swapped; --games defaults to two "
                 "a position, and more go round the positions again",
         .set = store(out.positions_path)},
        {.name = "--positions-play",
         .value = "end|game",
         .check = one_of({"end", "game"}, false),
         .fallback = out.positions_end_only ? "end" : "game",
         .help = "With --positions: play the rest of the game from each position, or only the "
                 "end it is in (the game over after it, a tie a draw)",
         .set =
             [&out](Values v) {
                 // Both words store a value, so game sets the flag to false instead of leaving
                 // what was there. run_match_command hands the flag to read_position_suite, so it
                 // matters while the positions are read, before the first game.
                 out.positions_end_only = v[0] == "end";
                 return std::string();
             }},
    };
}

} // namespace referee
