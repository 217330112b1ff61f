/*
 * Builds the text of --help from the option table and a few fixed paragraphs. help_text sets the
 * order of the sections and lays each row out in two columns, heading puts together the left one,
 * and wrap breaks running text into lines for the right one and for the paragraphs. Names, values
 * and defaults come from the table, so a new row appears in the help without a change here.
 */
#include "referee/cli/option_help.h"

namespace referee {

namespace {

constexpr size_t HELP_WIDTH = 80;
constexpr size_t HELP_NAME_COLUMN = 28; // where an option's description starts

const char* const DESCRIPTION =
    "Plays one game of curling between two player programs and says who won and why, or a "
    "match of many games with the statistics that say which player is the stronger.\n"
    "Each player is a command line, split into words as a shell splits them (quotes and "
    "backslashes work) but run without a shell. Player A is the first named, B the second; A's "
    "stones are red, B's yellow.";

const char* const EXAMPLES =
    "  curling-match ./my-player curling-player\n"
    "  curling-match --seed 7 --ends 4 --html game.html \"./mine --fast\" ./mine\n"
    "  curling-match --games 200 --concurrency 8 --record match.jsonl ./new ./old\n"
    "  curling-match human curling-player   (you play A in the browser)\n";

const char* const EXIT_STATUS =
    "Exit status: 0 when the game was played to a result (whatever it was, a player's fault "
    "included), 1 when it could not be (void: both players failed at once, a player could not "
    "be started, or the referee was interrupted) or its output could not be written, 2 for bad "
    "arguments (a player's program that cannot be run included). A match: 0 when it was played "
    "(to its end or to the test's decision) with at least one game not void, 1 when every game "
    "was void, the referee was interrupted or the record could not be written, 2 for bad "
    "arguments (a --record that belongs to another match included). A report: 0 when every "
    "game is recorded or the test has decided, 1 when games are missing, 2 for a record "
    "refused. A drawing (--draw): 0 when drawn, 1 when a picture could not be written, 2 for a "
    "record that cannot be read or holds no such game. A tournament: as a match, over all its "
    "pairings.";

// Appends `text` to `out` in lines of at most HELP_WIDTH columns, each
// starting at column `indent`; `column` is where the first word goes.
void wrap(std::string& out, const std::string& text, size_t indent, size_t column) {
    size_t at = column;
    size_t i = 0;
    // True until a word stands on the current line. It keeps a space from being put before the
    // first word, and lets a word too long for the line go out whole where it starts instead of
    // leaving an empty line.
    bool line_empty = true;
    while (i < text.size()) {
        if (text[i] == '\n') {
            out += '\n' + std::string(indent, ' ');
            at = indent, line_empty = true, ++i;
            continue;
        }
        // Spaces are skipped and one is written again between words, so a run of them in the text
        // shrinks to one.
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        size_t end = text.find_first_of(" \n", i);
        if (end == std::string::npos) end = text.size();
        size_t length = end - i;
        // The 1 is the space before the word. At column 75 a word of 4 letters ends exactly at 80
        // and stays; one of 5 moves to the next line.
        if (!line_empty && at + 1 + length > HELP_WIDTH) {
            out += '\n' + std::string(indent, ' ');
            at = indent, line_empty = true;
        }
        if (!line_empty) out += ' ', ++at;
        out.append(text, i, length);
        at += length, line_empty = false, i = end;
    }
    out += '\n';
}

// "  --ends N", "  -h, --help", "  PLAYER_A".
std::string heading(const OptionEntry& entry) {
    std::string names =
        entry.short_name.empty() ? entry.name : entry.short_name + ", " + entry.name;
    return "  " + names + (entry.value.empty() ? "" : " " + entry.value);
}

} // namespace

std::string help_text(const std::vector<OptionEntry>& table) {
    std::string out = "Usage: curling-match [options] [name=NAME] PLAYER_A [name=NAME] PLAYER_B\n"
                      "       curling-match --tournament KIND [options] [name=NAME] PLAYER...\n"
                      "       curling-match --report RECORD... [--games N] [--sprt ...] [--html "
                      "FILE]\n\n";
    wrap(out, DESCRIPTION, 0, 0);
    out += "\nExamples:\n";
    // Added as it stands, since wrap would drop the indent and the spacing of these lines.
    out += EXAMPLES;
    // Two passes over the table, players first. A row whose name does not begin with a dash is a
    // player, so a row's name must not be empty.
    for (bool players : {true, false}) {
        out += players ? "\nPlayers:\n" : "\nOptions:\n";
        for (const OptionEntry& entry : table) {
            if ((entry.name[0] != '-') != players) continue;
            std::string text = entry.help;
            // A switch takes no value, so no default is shown for it even if its row has one.
            if (!entry.fallback.empty() && !entry.value.empty()) {
                text += " (default: " + entry.fallback + ")";
            }
            std::string head = heading(entry);
            out += head;
            size_t column = head.size();
            // At least two spaces must part the columns. "  --ends N" is 10 wide and gets 18
            // spaces; "  --sprt ELO0 ELO1 ALPHA BETA" is 29 wide, so its description starts on the
            // next line.
            if (column + 2 > HELP_NAME_COLUMN) {
                out += '\n';
                // Starting again from 0 also keeps the unsigned subtraction below from wrapping
                // round when the heading is wider than the column.
                column = 0;
            }
            out += std::string(HELP_NAME_COLUMN - column, ' ');
            wrap(out, text, HELP_NAME_COLUMN, HELP_NAME_COLUMN);
        }
    }
    out += '\n';
    wrap(out, EXIT_STATUS, 0, 0);
    return out;
}

} // namespace referee
