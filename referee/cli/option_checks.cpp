/*
 * Judges the command line as a whole after the single values have been stored, and fills in the
 * players. Each helper returns an empty string for success or the message to show, and
 * check_options returns the first message it meets, so the order of the checks decides what the
 * user reads. It takes names off the players' words, seats a person, tests which options go
 * together, then branches: a tournament and a report finish in their own functions, a drawing
 * stops before any command is split, and a match or single game ends with two split command lines.
 * Results already written to the options stay there when a later check fails.
 */
#include "referee/cli/option_checks.h"

#include "referee/game/command_words.h"
#include "referee/match/match_plan.h"

#include <algorithm>
#include <optional>

namespace referee {

namespace {

// Players from their words: each a command line, with an optional
// "name=NAME" before it; `names` gets the name given or, for none, the
// command. `context` ("--tournament: ") goes before a message. Empty, or
// what is wrong with a name.
std::string read_named(const std::vector<std::string>& words, const std::string& context,
                       std::vector<std::string>& commands, std::vector<std::string>& names) {
    std::optional<std::string> name;
    for (const std::string& word : words) {
        // rfind with position 0 looks only at the start of the word, so this is a prefix test. A
        // command that has name= further in is still a player.
        if (word.rfind("name=", 0) == 0) {
            if (name) return context + word + " follows name=" + *name + ", not a player";
            name = word.substr(5);
            if (name->empty()) return context + "name= needs a name";
            continue;
        }
        // From name=New ./a ./b the names become New and ./b, and the commands ./a and ./b. Both
        // lists grow together, so one index serves both, and the reset keeps New from reaching
        // ./b.
        names.push_back(name.value_or(word));
        commands.push_back(word);
        name.reset();
    }
    // A name still waiting after the last word has no player to belong to.
    if (name) return context + "name=" + *name + " is not followed by a player";
    return {};
}

// Names are unique (a command given twice needs names to tell them apart):
// the message for one given twice.
std::string named_twice(const std::string& name, const std::string& context) {
    return context + "two players named \"" + name + "\": give each a name=NAME before its command";
}

// A tournament's players from their words. Empty, or what is wrong.
std::string read_entrants(const std::vector<std::string>& words, std::vector<Entrant>& out) {
    const std::string context = "--tournament: ";
    std::vector<std::string> commands, names;
    std::string error = read_named(words, context, commands, names);
    if (!error.empty()) return error;
    for (size_t i = 0; i < commands.size(); ++i) {
        CommandWords split = split_command_words(commands[i]);
        if (!split.error.empty()) {
            return context + "player \"" + commands[i] + "\": " + split.error;
        }
        // Only the entrants already accepted are compared, so the second holder of a name is the
        // one reported. An unnamed player goes by its command, so the same command twice is
        // refused here too.
        for (const Entrant& other : out) {
            if (other.name == names[i]) return named_twice(names[i], context);
        }
        out.push_back({names[i], commands[i], std::move(split.words)});
    }
    // The count is tested after the loop, so a bad command line or a repeated name is reported
    // before a wrong number of players.
    if (out.size() > static_cast<size_t>(MAX_TOURNAMENT_PLAYERS)) {
        return "--tournament takes at most " + std::to_string(MAX_TOURNAMENT_PLAYERS) +
               " players, not " + std::to_string(out.size());
    }
    if (out.size() < 2) {
        return "--tournament needs two players at least, not " + std::to_string(out.size());
    }
    return {};
}

// What is wrong with the number of a match's players, or empty.
std::string player_count_problem(const std::vector<std::string>& players, bool plays_nothing) {
    // No players at all is fine for a report or a drawing; for those the tests below find nothing
    // to object to.
    if (players.empty() && !plays_nothing) {
        return "no players given: name PLAYER_A and PLAYER_B (--help explains)";
    }
    if (players.size() == 1) return "only one player given: name PLAYER_B too";
    if (players.size() > 2) {
        return "more than two players given (\"" + players[2] +
               "\"): a player with arguments is one quoted command line, as \"wine "
               "player.exe\"";
    }
    return {};
}

// A tournament's own rules: its players, games in pairs, and no option
// of a two-player match or of a drawing.
std::string check_tournament(const GivenOptions& given, bool has_game_or_pairing, bool has_sprt,
                             MatchOptions& out) {
    std::string error = read_entrants(given.players, out.entrants);
    if (!error.empty()) return error;
    // The default is put in before the test for an even number, so that test judges the value that
    // will be used. With 6 games a pairing plays three pairs; 5 is refused.
    if (!out.games_given) out.games = 2;
    if (out.games % 2 != 0) {
        return "--tournament: --games N is the games of each pairing, played in pairs with the "
               "hammer swapped: an even N, not " +
               std::to_string(out.games);
    }
    if (has_game_or_pairing) {
        return "--tournament: --game and --pairing choose what --draw RECORD draws; --games N "
               "sets the games of each pairing";
    }
    if (has_sprt) {
        return "--tournament: --sprt is for a match of two players (not done for tournaments)";
    }
    return {};
}

// A report plays no game: an option of playing would silently do nothing.
std::string check_report(const std::vector<OptionEntry>& table, const GivenOptions& given) {
    if (!given.players.empty()) {
        return "--report plays no game: PLAYER_A is not used (--report takes records only)";
    }
    for (size_t i = 0; i < table.size(); ++i) {
        const std::string& name = table[i].name;
        // `given` runs parallel to the table, so entry i of one belongs to row i of the other.
        // Options not given and the ones a report understands are passed over; the first other
        // one, in table order, is named in the message.
        if (!given.given[i] || name == "--report" || name == "--games" || name == "--sprt" ||
            name == "--quiet" || name == "--html")
            continue;
        std::string drawing = name == "--svg" ? "; pictures of recorded games: --draw RECORD" : "";
        return "--report plays no game: " + name +
               " is not used (a report takes --games, --sprt, --quiet and --html" + drawing + ")";
    }
    return {};
}

// A person's seat: --human SIDE before the one program (which takes the
// other side), or the word human in place of a player. Puts the person in
// `players` and `names` (by side, as read) and sets `out.human`; empty, or
// what is wrong.
std::string seat_person(bool side_given, std::vector<std::string>& players,
                        std::vector<std::string>& names, MatchOptions& out) {
    if (side_given) {
        int seat = index_of(*out.human);
        std::string side(1, letter(*out.human));
        if (players.size() == 1) {
            // With --human B and the one program ./bot, the seat is 1 and the players become ./bot
            // and human. The names get the same insertion, or they would no longer match the
            // players by index.
            players.insert(players.begin() + seat, HUMAN_WORD);
            names.insert(names.begin() + seat, HUMAN_WORD);
        } else if (players.size() == 2 && players[seat] != HUMAN_WORD) {
            return "--human " + side + ": the person takes side " + side +
                   ", so name only the program that plays against them";
        }
    }
    std::optional<Side> seen;
    // Only two seats are looked at, because this runs before the number of players is checked; a
    // third player is left for player_count_problem to report.
    for (size_t s = 0; s < players.size() && s < 2; ++s) {
        if (players[s] != HUMAN_WORD) continue;
        if (seen) return "both players are human: a person plays one side";
        seen = static_cast<Side>(s);
    }
    // The players' words have the last say: the side is set again from where the word human
    // stands, and is empty when it stands nowhere.
    out.human = seen;
    return {};
}

// What a game with a person in it cannot do: several games at once, or a
// share of a match.
std::string check_person(const MatchOptions& out) {
    if (out.concurrency != 1) return "--concurrency: a person plays one game at a time";
    if (out.shard.n > 1) return "--shard: a person's games are not split";
    return {};
}

} // namespace

std::string check_options(const std::vector<OptionEntry>& table, const GivenOptions& given,
                          MatchOptions& out) {
    // Looks an option up by its long name and tells whether it was given. A name that is not in
    // the table counts as not given, so a misspelt one here would go unnoticed.
    auto has = [&](const char* name) {
        for (size_t i = 0; i < table.size(); ++i) {
            if (table[i].name == name) return static_cast<bool>(given.given[i]);
        }
        return false;
    };
    if (out.resume && out.record_path.empty()) return "--resume requires --record";
    bool tournament = out.tournament.has_value();
    bool plays_nothing = has("--report") || has("--draw");
    std::vector<std::string> players, names;
    bool named = false;
    if (!tournament) {
        std::string error = read_named(given.players, "", players, names);
        // read_named drops the name= words, so a list that differs from the original means a name
        // was given. This must come before seat_person, whose insertion of the person would make
        // the lists differ as well.
        named = players != given.players;
        if (error.empty() && !plays_nothing)
            error = seat_person(has("--human"), players, names, out);
        if (error.empty()) error = player_count_problem(players, plays_nothing);
        if (!error.empty()) return error;
    }
    if (has("--shard")) {
        // A resumed shard may do without --seed, since run_match_command can take the seed from
        // the record.
        if (!has("--seed") && !out.resume) {
            return "--shard: needs --seed, so that every shard plays the same match";
        }
        if (has("--sprt")) {
            return "--shard: --sprt runs across the shards: give it to --report, which says "
                   "whether the test has decided on the games so far";
        }
    }
    if (has("--positions-play") && !has("--positions"))
        return "--positions-play: says how games from --positions FILE are played";
    if (tournament && has("--positions"))
        return "--positions: for a match of two players (not done for tournaments)";
    // The original words are searched, because `players` stays empty for a tournament.
    bool person_named =
        std::find(given.players.begin(), given.players.end(), HUMAN_WORD) != given.players.end();
    if (tournament && (has("--human") || person_named))
        return "--tournament: a person (--human, or the word human) plays a game or a match, "
               "not a tournament";
    // For a game or a match, seat_person has set the side by now, so the word human allows these
    // options just as --human does.
    if (!out.human && (has("--human-time") || has("--human-port"))) {
        return std::string(has("--human-time") ? "--human-time" : "--human-port") +
               ": for a person's seat (--human SIDE, or the word human as a player)";
    }
    if (tournament) {
        if (has("--report")) {
            return "--report knows a tournament's records by themselves: give it without "
                   "--tournament and the players";
        }
        return check_tournament(given, has("--game") || has("--pairing"), has("--sprt"), out);
    }
    if (has("--game") && out.draw_path.empty()) {
        return "--game: names a game of --draw RECORD (--games N plays a match of N games)";
    }
    if (has("--pairing") && out.draw_path.empty()) {
        return "--pairing: names a pairing of --draw RECORD, a tournament's";
    }
    if (!out.draw_path.empty() && out.html_path.empty() && out.svg_dir.empty()) {
        return "--draw: name what to draw, --html FILE or --svg DIR or both";
    }
    if (!out.report_paths.empty()) return check_report(table, given);
    // player_count_problem has let through two players at most, so the index stays within the two
    // sides.
    for (size_t s = 0; s < players.size(); ++s) {
        out.players[s] = players[s];
        // One name is enough to store both; the side without one is stored under its command.
        if (named) out.names[s] = names[s];
    }
    if (!out.draw_path.empty()) return {}; // no player
    // Two equal commands without names are accepted. With name=./b ./a ./b both sides would be
    // called ./b, which is refused.
    if (named && out.names[0] == out.names[1]) return named_twice(out.names[0], "");
    if (out.human) {
        std::string error = check_person(out);
        if (!error.empty()) return error;
    }
    // Only a game or a match gets this far, and it has exactly two players.
    for (size_t s = 0; s < 2; ++s) {
        CommandWords split = split_command_words(out.players[s]);
        if (!split.error.empty()) {
            return std::string(s == 0 ? "PLAYER_A" : "PLAYER_B") + ": " + split.error;
        }
        out.words[s] = std::move(split.words);
    }
    return {};
}

} // namespace referee
