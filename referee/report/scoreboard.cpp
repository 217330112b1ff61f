/*
 * Lays out a finished game as plain text: a table of points by end, and a one-line result. Both
 * formatters only read the game record and return a string ending in a line break, so printing is
 * left to the caller. The table pads its fields through one helper, so header and rows stay
 * aligned while numbers fit their widths. The result line is built up in order: the outcome, how
 * the game ended, an error text, then extra ends.
 */
#include "referee/report/scoreboard.h"

#include <algorithm>
#include <cstdio>

namespace referee {

namespace {

// Pads on the left to `width`. Longer text is not cut to it, so it pushes the rest of its row to
// the right; the buffer holds at most 31 characters.
std::string cell(const char* text, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%*s", width, text);
    return buf;
}

// What a fault says on the result line, after the side's letter.
std::string describe_fault(const Fault& f) {
    std::string what;
    switch (f.kind) {
    case FaultKind::failed_to_start:
        what = "could not be started";
        break;
    case FaultKind::no_readyok:
        what = "no READYOK in time";
        break;
    case FaultKind::illegal_reply:
        what = "illegal reply";
        break;
    case FaultKind::shot_time_limit:
        what = "shot time limit passed";
        break;
    case FaultKind::time_budget:
        what = "time budget used up";
        break;
    case FaultKind::process_ended:
        what = "process ended";
        break;
    }
    // The detail follows in brackets and the received text in quotes, each left out when empty.
    std::string out = what;
    if (!f.detail.empty()) out += " (" + f.detail + ")";
    if (!f.received.empty()) out += " \"" + f.received + "\"";
    return out;
}

} // namespace

std::string format_scoreboard(const GameRecord& r, const std::array<std::string, 2>& names) {
    // A column an end, by its number: a game from a start position has none
    // for the ends before it.
    int first = r.ends.empty() ? 0 : r.ends.front().number;
    // Unplayed ends still get a column. With 8 ends in the rules, a game starting at number 2 with
    // 5 ends played has 8 columns, the first two and the last blank; 9 ends played from number 0
    // give 9.
    int columns = std::max<int>(r.rules.ends, first + static_cast<int>(r.ends.size()));
    std::string header = "End ";
    for (int e = 0; e < columns; ++e)
        header += cell(std::to_string(e + 1).c_str(), 4);
    header += " | Total\n";
    std::string out = header;
    for (Side side : {Side::A, Side::B}) {
        std::string row(1, letter(side));
        row += "   ";
        for (int e = 0; e < columns; ++e) {
            std::string text;
            char mark = ' ';
            if (e >= first && e - first < static_cast<int>(r.ends.size())) {
                const EndRecord& end = r.ends[static_cast<size_t>(e - first)];
                text = end.complete ? std::to_string(end.points[index_of(side)]) : "-";
                if (end.hammer == side) mark = '*';
            }
            // Three characters and the mark fill the header's four, which keeps the columns in
            // line.
            row += cell(text.c_str(), 3);
            row += mark;
        }
        // The total comes from the record and is not summed from the columns.
        row += " | " + cell(std::to_string(r.total[index_of(side)]).c_str(), 5);
        out += row + "\n";
    }
    auto player = [&](int s) {
        return names[s].empty() ? r.players[s] : names[s] + " (" + r.players[s] + ")";
    };
    out += "* hammer   A: " + player(0) + "   B: " + player(1) + "\n";
    return out;
}

std::string format_result_line(const GameRecord& r) {
    // The winner's points first, as a score is said: "B wins 9-7".
    auto score = [](int first, int second) {
        return std::to_string(first) + "-" + std::to_string(second);
    };
    std::string out = "Result: ";
    switch (r.result) {
    case Result::a_wins:
        out += "A wins " + score(r.total[0], r.total[1]);
        break;
    case Result::b_wins:
        out += "B wins " + score(r.total[1], r.total[0]);
        break;
    case Result::draw:
        out += "draw " + score(r.total[0], r.total[1]);
        break;
    case Result::void_game:
        out += "void";
        break;
    }
    if (r.ended_by == EndedBy::interrupted) out += ", interrupted";
    auto side = [](const Fault& f) { return std::string(1, letter(f.side)); };
    // The count is checked because both entries are read by index; otherwise the faults are listed
    // by the last branch.
    if (r.ended_by == EndedBy::both_failed && r.faults.size() == 2) {
        out += ", both at fault: " + side(r.faults[0]) + " " + describe_fault(r.faults[0]) + "; " +
               side(r.faults[1]) + " " + describe_fault(r.faults[1]);
    } else if (r.ended_by == EndedBy::fault) {
        out += ", " + side(r.faults[0]) + " at fault: " + describe_fault(r.faults[0]);
    } else {
        // Faults that did not decide the game are still listed, without "at fault".
        for (const Fault& f : r.faults)
            out += ", " + side(f) + " " + describe_fault(f);
    }
    if (!r.error.empty()) out += ", " + r.error;
    int extra = static_cast<int>(r.ends.size()) - r.rules.ends;
    if (r.ended_by == EndedBy::score && extra > 0) {
        out += " after " + std::to_string(extra) + (extra == 1 ? " extra end" : " extra ends");
    }
    return out + "\n";
}

} // namespace referee
