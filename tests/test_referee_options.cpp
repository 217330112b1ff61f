// The referee's command line: a table of good command lines and what they
// set, a table of bad ones and what the message says, a bad value of every
// option refused with its range, the help itself, and the check of a
// player's program before any game.
#include "referee/cli/option_table.h"
#include "referee/cli/options.h"
#include "referee/cli/player_check.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace referee;
namespace fs = std::filesystem;

namespace {

// Runs the parser on the words of a shell command line, given without the program's name. The
// option tests below go through it. Settings land in `out`, while the result says whether to run,
// with which exit code and with what text.
ParsedOptions parse(std::vector<std::string> args, MatchOptions& out) {
    // The program's name takes the place of argv[0]. It has to go in before any pointer is taken,
    // since inserting at the front moves the strings and would leave earlier c_str() pointers
    // dangling.
    args.insert(args.begin(), "curling-match");
    std::vector<const char*> argv;
    // By reference, because the pointers must lead into `args` itself, which lives until parse
    // returns. A copy made in the loop would be gone after each step.
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    // The count includes the program's name, so an empty `args` still gives 1. That is how the row
    // with no words at all reaches the "no players given" message.
    return parse_options(static_cast<int>(argv.size()), argv.data(), out);
}

} // namespace

// Each row is parsed on its own and then judged by a small predicate over the options it filled
// in. A row checks just the fields it is about, so a changed default breaks few rows other than
// "defaults".
TEST(Options, GoodCommandLinesSetWhatTheySay) {
    struct Case {
        std::vector<std::string> args;
        // Each lambda has a type of its own. std::function gives them a common one, so that they
        // fit in one array.
        std::function<bool(const MatchOptions&)> holds;
        // Names the row when it fails. It plays no part in the check.
        const char* what;
    } cases[] = {
        {{"a", "b"},
         [](const MatchOptions& o) {
             // With no name= and two different commands, each side is named by its command. One
             // game is the default for a match, while the round-robin row below gets 2 without
             // asking.
             return o.rules.ends == 10 && o.rules.first_hammer == Side::B && !o.seed &&
                    o.games == 1 && o.words[0] == std::vector<std::string>{"a"};
         },
         "defaults"},
        {{"--ends", "4", "--extra-ends", "0", "a", "b"},
         [](const MatchOptions& o) { return o.rules.ends == 4 && o.rules.extra_ends == 0; },
         "ends"},
        {{"--hammer", "a", "a", "b"},
         [](const MatchOptions& o) { return o.rules.first_hammer == Side::A; },
         "hammer in lower case"},
        {{"--hammer=A", "a", "b"},
         [](const MatchOptions& o) { return o.rules.first_hammer == Side::A; },
         "option=value"},
        {{"--seed", "18446744073709551615", "a", "b"},
         [](const MatchOptions& o) { return o.seed == 18446744073709551615ull; },
         "largest seed"},
        {{"--spread", "0", "--shot-limit", "0.5", "a", "b"},
         [](const MatchOptions& o) { return o.rules.spread == 0 && o.rules.shot_limit == 0.5; },
         "limits"},
        {{"--sprt", "-5", "5", "0.05", "0.1", "--games", "20", "a", "b"},
         [](const MatchOptions& o) { return o.sprt && o.sprt->elo0 == -5 && o.games == 20; },
         "sprt with a negative bound"},
        {{"--record", "r.jsonl", "--resume", "--no-free-guard-zone", "a", "b"},
         [](const MatchOptions& o) { return o.resume && !o.rules.free_guard_zone; },
         "resume"},
        {{"wine 'my player.exe' --fast", "b"},
         [](const MatchOptions& o) {
             // A player's command is one argument that the parser splits into words itself. The
             // single quotes hold "my player.exe" together and are dropped, so the command gives
             // three words, not four.
             return o.words[0] == std::vector<std::string>{"wine", "my player.exe", "--fast"};
         },
         "player words"},
        {{"name=me", "a", "name=them", "b"},
         [](const MatchOptions& o) {
             // A name= word belongs to the player that follows it and takes no seat. Four words
             // here therefore make two players, and players[1] is "b", not "name=them".
             return o.names[0] == "me" && o.names[1] == "them" && o.players[1] == "b";
         },
         "names"},
        {{"a", "name=them", "b"},
         [](const MatchOptions& o) { return o.names[0] == "a" && o.names[1] == "them"; },
         "one side named, the other by its command"},
        {{"a", "a"},
         [](const MatchOptions& o) { return o.names[0].empty() && o.names[1].empty(); },
         "no names"},
        {{"--", "a", "-b"},
         [](const MatchOptions& o) { return o.players[1] == "-b"; },
         "players after --"},
        {{"--tournament", "round-robin", "--ends", "2", "name=fast", "p --think 1", "q", "r s"},
         [](const MatchOptions& o) {
             // Unnamed entrants go by their whole command, so "r s" is both one entrant and its
             // name. Naming "p --think 1" changes neither its command nor its words.
             return o.tournament == TournamentKind::round_robin && o.entrants.size() == 3 &&
                    o.entrants[0].name == "fast" && o.entrants[0].command == "p --think 1" &&
                    o.entrants[0].words == std::vector<std::string>{"p", "--think", "1"} &&
                    o.entrants[2].name == "r s" && o.games == 2 && o.rules.ends == 2;
         },
         "tournament with a name"},
        {{"--tournament=gauntlet", "a", "--games", "6", "name=x", "a", "--", "-c"},
         [](const MatchOptions& o) {
             // Entrants and options may be mixed in any order, and after -- even "-c" is a player.
             // The command "a" enters twice, which is accepted because the second has the name
             // "x"; without it the two would clash, as a row of the next test shows.
             return o.tournament == TournamentKind::gauntlet && o.entrants.size() == 3 &&
                    o.entrants[1].name == "x" && o.entrants[2].command == "-c" && o.games == 6;
         },
         "gauntlet"},
        {{"--positions", "p.jsonl", "--positions-play", "end", "a", "b"},
         [](const MatchOptions& o) {
             // The row after this one leaves out --positions-play and expects false, so playing
             // the rest of the game is the default.
             return o.positions_path == "p.jsonl" && o.positions_end_only;
         },
         "positions, their end only"},
        {{"--positions", "p.jsonl", "a", "b"},
         [](const MatchOptions& o) { return !o.positions_end_only && !o.games_given; },
         "positions, the rest of the game"},
        {{"--report", "r.jsonl", "--html", "r.html"},
         [](const MatchOptions& o) { return o.html_path == "r.html"; },
         "a report's page"},
        {{"human", "b"},
         [](const MatchOptions& o) { return o.human == Side::A && o.words[1][0] == "b"; },
         "the word human seats a person"},
        {{"--human", "b", "--human-time", "30", "p --fast"},
         [](const MatchOptions& o) {
             // With --human the command line names one program, which gets the seat left over.
             // Here the person has B, so "p --fast" becomes players[0] and the word "human" is
             // filled in as players[1].
             return o.human == Side::B && o.players[0] == "p --fast" && o.players[1] == "human" &&
                    o.human_time == 30;
         },
         "--human names the person's side, the one program the other"},
        {{"name=You", "human", "name=Bot", "p"},
         [](const MatchOptions& o) {
             // The word human is a player like the others as far as name= goes: "You" goes to the
             // person's seat and "Bot" to the program's.
             return o.human == Side::A && o.names[0] == "You" && o.names[1] == "Bot" &&
                    o.words[1][0] == "p";
         },
         "names with a person seated"},
        {{"--human", "A", "name=Bot", "p"},
         [](const MatchOptions& o) {
             // The name follows its program, not the order of words. "p" is the first player on
             // the line but sits at index 1 because the person has A, so "Bot" must be at names[1]
             // too.
             return o.human == Side::A && o.players[0] == "human" && o.players[1] == "p" &&
                    o.names[1] == "Bot";
         },
         "--human with a named program"},
        {{"--positions", "p.jsonl", "human", "b"},
         [](const MatchOptions& o) { return o.human == Side::A && o.positions_path == "p.jsonl"; },
         "a person plays from start positions"},
    };
    // EXPECT_ rather than ASSERT_ throughout, so one bad row does not hide the rows after it.
    for (const Case& c : cases) {
        // Fresh options for every row. Shared ones would carry settings over, and a later row
        // could pass on what an earlier one had set.
        MatchOptions out;
        ParsedOptions parsed = parse(c.args, out);
        EXPECT_TRUE(parsed.run) << c.what << ": " << parsed.text;
        // After a refused line the options need not be filled in, so the predicate is asked only
        // when parsing succeeded. The refusal has already been reported above.
        if (parsed.run) {
            EXPECT_TRUE(c.holds(out)) << c.what;
        }
    }
}

// The rows cover unknown options, bad or missing values, and options that do not go together.
// Values are counted strictly: "--sprt 0 5 a b" takes "a" as its third number and complains of
// that, while "--sprt 0 5" at the end of the line runs out and is told that 4 are needed.
TEST(Options, BadCommandLinesSayWhatIsWrong) {
    struct Case {
        std::vector<std::string> args;
        // A piece of the expected message, searched for anywhere in the text. Some rows give just
        // an option's name and so leave the wording free. The full wording of the range messages
        // is held by the next test.
        const char* message;
    } cases[] = {
        {{}, "no players given"},
        {{"only-one"}, "only one player"},
        {{"a", "b", "c"}, "more than two players given (\"c\")"},
        {{"--gmes", "4", "a", "b"}, "unknown option --gmes (did you mean --games?)"},
        {{"--concurency", "4", "a", "b"}, "did you mean --concurrency?"},
        {{"--bogus", "a", "b"}, "unknown option --bogus (--help lists the options)"},
        {{"--ends", "2.5", "a", "b"}, "--ends: not a whole number: 2.5"},
        {{"--ends", "0", "a", "b"}, "--ends: must be from 1 to 100, not 0"},
        {{"--ends", "99999999999999999999", "a", "b"}, "--ends: must be from 1 to 100"},
        {{"--games", "PLAYER", "b"}, "--games: not a number: PLAYER"},
        {{"a", "b", "--ends"}, "--ends needs a value (N)"},
        {{"--ends", "--seed", "1", "a", "b"}, "--ends needs a value (N)"},
        {{"--sprt", "0", "5", "a", "b"}, "--sprt: not a number: a"},
        {{"a", "b", "--sprt", "0", "5"}, "--sprt needs 4 values"},
        {{"--hammer", "C", "a", "b"}, "--hammer: must be A or B, not C"},
        {{"--shot-limit", "0", "a", "b"}, "--shot-limit: must be above 0"},
        {{"--shot-limit", "-1", "a", "b"}, "--shot-limit"},
        {{"--spread", "nan", "a", "b"}, "--spread: not a number: nan"},
        {{"--seed", "-1", "a", "b"}, "--seed: not a whole number from 0"},
        {{"--seed", "18446744073709551616", "a", "b"}, "--seed"},
        {{"--record", "", "a", "b"}, "--record: an empty path names no file"},
        {{"--record=", "a", "b"}, "--record: an empty path names no file"},
        {{"--log", "", "a", "b"}, "--log: an empty path names no folder"},
        {{"--html", "", "a", "b"}, "--html: an empty path"},
        {{"--svg", "", "a", "b"}, "--svg: an empty path"},
        {{"--report", "r.jsonl", ""}, "--report: an empty path names no file"},
        // A report plays nothing: the options of playing are refused, not ignored.
        {{"--report", "r.jsonl", "--svg", "pics"}, "--report plays no game: --svg is not used"},
        {{"--svg", "d", "--report", "r.jsonl"}, "--report plays no game: --svg is not used"},
        {{"--report", "r.jsonl", "--record", "x.jsonl"}, "--record is not used"},
        {{"--report", "r.jsonl", "--log", "d"}, "--log is not used"},
        {{"--report", "r.jsonl", "--ends", "3"}, "--ends is not used"},
        {{"--report", "r.jsonl", "--spread=0"}, "--spread is not used"},
        {{"--report", "r.jsonl", "--verbose"}, "--verbose is not used"},
        {{"a", "b", "--report", "r.jsonl"}, "PLAYER_A is not used"},
        {{"--tournament", "round-robin", "a"}, "--tournament needs two players at least, not 1"},
        {{"--tournament", "league", "a", "b"}, "--tournament"},
        {{"--tournament", "gauntlet", "a", "a"}, "two players named \"a\""},
        {{"--tournament", "gauntlet", "a", "b", "name=c"}, "name=c is not followed by a player"},
        {{"--tournament", "gauntlet", "name=", "a", "b"}, "name= needs a name"},
        {{"--tournament", "gauntlet", "--games", "3", "a", "b"}, "an even N, not 3"},
        {{"--tournament", "gauntlet", "--sprt", "0", "5", "0.05", "0.05", "a", "b"},
         "--sprt is for a match of two players"},
        {{"--tournament", "gauntlet", "--pairing", "1", "a", "b"},
         "choose what --draw RECORD draws"},
        {{"--pairing", "2", "--html", "p.html", "a", "b"}, "--pairing: names a pairing of --draw"},
        {{"--draw", "t.jsonl", "--pairing", "0", "--svg", "d"}, "--pairing"},
        {{"--shard", "1/100000000", "--seed", "1", "a", "b"},
         "--shard 1/100000000: needs K/N, whole numbers with 1 <= K <= N <= 1000000"},
        {{"--resume", "a", "b"}, "--record"},
        {{"--sprt", "5", "0", "0.05", "0.05", "a", "b"}, "--sprt: needs ELO0 < ELO1"},
        {{"'unterminated", "b"}, "PLAYER_A"},
        {{"name=x", "a", "name=x", "b"}, "two players named \"x\""},
        {{"a", "name=a", "b"}, "two players named \"a\""},
        {{"a", "b", "name=c"}, "name=c is not followed by a player"},
        {{"name=", "a", "b"}, "name= needs a name"},
        {{"name=x", "a", "name=y", "b", "name=z", "c"}, "more than two players given (\"c\")"},
        {{"--ends", "3", "--ends", "4", "a", "b"}, "--ends given twice (3, then 4)"},
        {{"--quiet=1", "a", "b"}, "--quiet takes no value: --quiet=1"},
        {{"--help=1"}, "--help takes no value"},
        {{"--report", "--games", "3"}, "--report needs a value (RECORD...)"},
        {{"--ends", "--", "a", "b"}, "--ends needs a value (N)"},
        {{"--positions-play", "end", "a", "b"},
         "--positions-play: says how games from --positions FILE are played"},
        {{"--tournament", "gauntlet", "--positions", "p.jsonl", "a", "b"},
         "--positions: for a match of two players (not done for tournaments)"},
        {{"--report", "r.jsonl", "--positions", "p.jsonl"}, "--positions is not used"},
        {{"human", "human"}, "both players are human"},
        {{"--human", "A", "a", "b"}, "name only the program"},
        {{"--concurrency", "2", "human", "b"}, "a person plays one game at a time"},
        {{"--human", "C", "a"}, "--human: must be A or B"},
        {{"--shard", "1/2", "--seed", "1", "human", "b"},
         "--shard: a person's games are not split"},
        {{"--tournament", "gauntlet", "--human", "A", "a", "b"},
         "plays a game or a match, not a tournament"},
        {{"--tournament", "round-robin", "a", "human", "b"}, "not a tournament"},
        {{"--human-time", "30", "a", "b"}, "--human-time: for a person's seat"},
        {{"--human-port", "8080", "a", "b"}, "--human-port: for a person's seat"},
        {{"--report", "r.jsonl", "--human", "A"}, "--report plays no game: --human is not used"},
    };
    for (const Case& c : cases) {
        MatchOptions out;
        ParsedOptions parsed = parse(c.args, out);
        EXPECT_FALSE(parsed.run) << c.message;
        // 2 is the exit code of a refused command line. Help and version also do not run, but give
        // 0, so `run` alone cannot tell the two apart.
        EXPECT_EQ(parsed.exit_code, 2) << c.message;
        EXPECT_NE(parsed.text.find(c.message), std::string::npos) << c.message << "\n"
                                                                  << parsed.text;
        // No line break at all may be in the text, not even a closing one. Whoever prints the
        // message has to add it.
        EXPECT_EQ(parsed.text.find('\n'), std::string::npos) << "one line: " << parsed.text;
    }
    // What a report does use.
    MatchOptions report;
    // The other side of the "is not used" rows: --games, --sprt and --quiet still have a meaning
    // for a report and must be let through. --report also takes several files, ending at the next
    // option.
    ParsedOptions used = parse({"--report", "r.jsonl", "s.jsonl", "--games", "10", "--sprt", "0",
                                "5", "0.05", "0.05", "--quiet"},
                               report);
    EXPECT_TRUE(used.run) << used.text;
    // Both paths belong to --report. Had it taken only one, "s.jsonl" would have been left over as
    // a player.
    EXPECT_EQ(report.report_paths.size(), 2u);
}

// Every option that takes a value refuses one outside its range and says
// what the range is; a new option needs its row here.
TEST(Options, EveryOptionRefusesAValueOutsideItsRange) {
    // One row for each option that takes a value, with the bad value alone at fault.
    struct Case {
        // The first word must be the option's name exactly as the option table spells it, and
        // apart from its values, because that word is what gets ticked off as covered.
        std::vector<std::string> option; // the option and its bad value(s)
        // The whole message this time, compared for equality, so that a changed bound or wording
        // shows up here.
        const char* message;
    } cases[] = {
        {{"--ends", "101"}, "--ends: must be from 1 to 100, not 101"},
        {{"--extra-ends", "-1"}, "--extra-ends: must be from 0 to 100, not -1"},
        {{"--hammer", "C"}, "--hammer: must be A or B, not C"},
        {{"--seed", "1.5"}, "--seed: not a whole number from 0 to 18446744073709551615: 1.5"},
        {{"--spread", "10.5"}, "--spread: must be at least 0 and at most 10, not 10.5"},
        {{"--startup-limit", "0"}, "--startup-limit: must be above 0 and at most 1000000, not 0"},
        {{"--shot-limit", "1e7"}, "--shot-limit: must be above 0 and at most 1000000, not 1e7"},
        {{"--time-budget", "-1"}, "--time-budget: must be above 0 and at most 1000000, not -1"},
        {{"--record", ""}, "--record: an empty path names no file"},
        {{"--log", ""}, "--log: an empty path names no folder"},
        {{"--html", ""}, "--html: an empty path names no file"},
        {{"--svg", ""}, "--svg: an empty path names no folder"},
        {{"--games", "0"}, "--games: must be from 1 to 1000000, not 0"},
        {{"--concurrency", "1025"}, "--concurrency: must be from 1 to 1024, not 1025"},
        {{"--sprt", "0", "2e6", "0.05", "0.05"},
         "--sprt: must be at least -1000000 and at most 1000000, not 2e6"},
        {{"--shard", "5/4"}, "--shard 5/4: needs K/N, whole numbers with 1 <= K <= N <= 1000000"},
        {{"--report", ""}, "--report: an empty path names no file"},
        {{"--tournament", "league"}, "--tournament: must be round-robin or gauntlet, not league"},
        {{"--interval", "-1"}, "--interval: must be from 0 to 1000000, not -1"},
        {{"--draw", ""}, "--draw: an empty path names no file"},
        {{"--game", "0"}, "--game: must be from 1 to 1000000, not 0"},
        {{"--pairing", "4951"}, "--pairing: must be from 1 to 4950, not 4951"},
        {{"--positions", ""}, "--positions: an empty path names no file"},
        {{"--positions-play", "both"}, "--positions-play: must be end or game, not both"},
        {{"--human", "C"}, "--human: must be A or B, not C"},
        {{"--human-time", "inf"}, "--human-time: not a number: inf"},
        {{"--human-port", "65536"}, "--human-port: must be from 0 to 65535, not 65536"},
    };
    // Gathers the options that have a row, to be held against the parser's own table after the
    // loop.
    std::set<std::string> covered;
    for (const Case& c : cases) {
        std::vector<std::string> args = c.option;
        // Two players complete the line, so that missing players are not what gets refused.
        args.insert(args.end(), {"a", "b"});
        MatchOptions out;
        ParsedOptions parsed = parse(args, out);
        EXPECT_EQ(parsed.exit_code, 2) << c.message;
        // Equality also fixes the order of checks: the range comes before the rules on combining
        // options. "--pairing 4951" without --draw gets its range here, while "--pairing 2"
        // without --draw, in the test above, is told that it goes with --draw.
        EXPECT_EQ(parsed.text, c.message);
        covered.insert(c.option[0]);
    }
    // Needed to build the table, which takes a MatchOptions. Nothing is parsed into this one.
    MatchOptions unused;
    // Walks the table rather than a second list, so an option added there without a row fails by
    // name. The reverse needs no check: a row for an option that is gone would get another message
    // and fail above.
    for (const OptionEntry& entry : option_table(unused)) {
        // Entries without a leading dash and switches without a value have no range to break, so
        // they are passed over.
        if (entry.name[0] == '-' && !entry.value.empty()) {
            EXPECT_TRUE(covered.count(entry.name)) << entry.name << " has no row above";
        }
    }
}

TEST(Options, HelpFitsEightyColumnsWithExamplesAndNoParserJargon) {
    MatchOptions out;
    // Help wins over an error that stands before it: "--ends 0" alone is refused with exit code 2,
    // but with --help on the line the help is shown and the code is 0.
    ParsedOptions help = parse({"--ends", "0", "--help"}, out);
    EXPECT_FALSE(help.run);
    EXPECT_EQ(help.exit_code, 0);
    std::istringstream lines(help.text);
    // size() counts bytes, so a character outside ASCII would count for more than its one column.
    for (std::string line; std::getline(lines, line);)
        EXPECT_LE(line.size(), 80u) << line;
    // Type names and range notation that a reader of the help should not meet. The search is by
    // plain substring and minds case, so a capitalised word that merely contains one of them, such
    // as PRINT, fails as well.
    for (const char* jargon : {"INT", "FLOAT", "TEXT", "UINT", " x 4", "[1 - ", "finite"})
        EXPECT_EQ(help.text.find(jargon), std::string::npos) << jargon;
    // A sample of each section, including a default value and an option with several values. The
    // rest of the wording is free to change.
    for (const char* part :
         {"Usage: curling-match", "Examples:", "  curling-match --games", "--ends N",
          "(default: 10)", "--hammer SIDE", "--sprt ELO0 ELO1", "--version", "Exit status"})
        EXPECT_NE(help.text.find(part), std::string::npos) << part;

    // Reusing `out` does no harm here, as only the text and the exit code are looked at.
    ParsedOptions version = parse({"--version"}, out);
    EXPECT_EQ(version.exit_code, 0);
    // rfind with position 0 can match only at the very start, so this is a test for a prefix. What
    // follows the name is left open, and a new version does not break the test.
    EXPECT_EQ(version.text.rfind("curling-match ", 0), 0u) << version.text;
}

// program_problem answers with an empty string when a program can be run and otherwise with the
// reason. It is tried on full paths first, then on bare names looked up along PATH. The test
// changes PATH and the current folder for the whole process, so both are put back at the end.
TEST(PlayerCheck, RefusesWhatCannotRunAndFindsProgramsAlongPath) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("referee_player_check_" + std::to_string(getpid()));
    // Makes the outer folder too, which the files written next need.
    fs::create_directories(dir / "folder");
    fs::path plain = dir / "plain.txt", tool = dir / "tool";
    // The unnamed stream closes at the end of the statement, so the file is complete on disk
    // before it is checked. It is left without the right to execute, which is the fault looked for
    // later.
    std::ofstream(plain) << "not a program\n";
    std::ofstream(tool) << "#!/bin/sh\n";
    // A file made by a stream is not executable, so the right has to be given. Without this line
    // "tool" would be refused just like plain.txt.
    fs::permissions(tool, fs::perms::owner_all);

    // EXPECT_ matters in this test: a failing ASSERT_ would return at once and skip the lines that
    // restore PATH and the current folder.
    EXPECT_EQ(program_problem(tool.string()), "");
    EXPECT_NE(program_problem((dir / "missing").string()).find("no such file"), std::string::npos);
    EXPECT_NE(program_problem((dir / "folder").string()).find("a folder"), std::string::npos);
    EXPECT_NE(program_problem(plain.string()).find("not an executable"), std::string::npos);

    // getenv gives null when PATH is not set, and a std::string must not be built from null. The
    // value is copied because the pointer may no longer hold once setenv has changed the variable.
    std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The missing folder comes first on purpose: the search has to go past it to find "tool" in
    // the second. The final 1 lets setenv replace the value already there.
    setenv("PATH", ("/nonexistent:" + dir.string()).c_str(), 1);
    EXPECT_EQ(program_problem("tool"), "");
    // A folder of the right name along PATH is not a program, and the message says so instead of
    // "command not found". The same goes for the file without execute rights below.
    EXPECT_NE(program_problem("folder").find("only as a folder"), std::string::npos);
    EXPECT_NE(program_problem("plain.txt").find("not executable"), std::string::npos);
    EXPECT_NE(program_problem("no-such-tool").find("command not found"), std::string::npos);
    // In the current folder but not along PATH: named, with the way to run it.
    setenv("PATH", "/nonexistent", 1);
    // Kept so that the way back does not depend on where the tests were started.
    std::string here = fs::current_path().string();
    fs::current_path(dir);
    // "tool" now lies in the current folder, but a bare name is looked up along PATH only, so it
    // is still refused. The hint gives the spelling that would work.
    EXPECT_NE(program_problem("tool").find("say ./tool"), std::string::npos);
    // Has to come before remove_all, or the process would be left standing in a deleted folder and
    // later uses of relative paths would fail.
    fs::current_path(here);
    setenv("PATH", saved.c_str(), 1);
    fs::remove_all(dir);
}
