/*
 * Builds a match's report page as one HTML string and writes it to disk. write_match_report first
 * looks for the replay pages that exist and keeps their names as links; match_report_page then
 * tallies the games once and joins the sections in page order, each returned as finished markup.
 * The ends are drawn from the play tally alone, the course and the list of games from the games
 * themselves, and the clocks from both. Names and headings joined to the markup here pass through
 * escape, while charts come back as SVG and are appended unchanged. No state outlives a call, and
 * input.games must point to the games throughout it.
 */
#include "referee/report/html_match_report.h"

#include "referee/game/game_record_json.h"
#include "referee/match/match_curve.h"
#include "referee/match/play_statistics.h"
#include "referee/report/html_svg_files.h"
#include "referee/report/match_table.h"
#include "referee/report/palette.h"
#include "referee/report/play_table.h"
#include "referee/report/svg_chart.h"
#include "referee/report/svg_end_diagram.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace referee {

namespace {

// Chart colours: side A's stone red, and for B a darker gold than its stone,
// since a thin yellow line hardly shows on white.
constexpr const char* LINE_A = STONE_A_COLOUR;
constexpr const char* LINE_B = "#b8860b";
// Shared by the Elo line and its interval band, so that the two read as one series.
constexpr const char* ELO_COLOUR = "#1d3557";

// Joined to the page unescaped, inside its style element, so it must never contain a closing style
// tag. The players, charts and note classes are set by the functions below; a class renamed there
// has to be renamed here too.
constexpr const char* STYLE = R"css(
body { font-family: sans-serif; margin: 1.5em auto; max-width: 1100px; color: #222; padding: 0 1em; }
h1 { font-size: 1.5em; margin-bottom: 0.2em; }
h2 { font-size: 1.2em; margin-top: 1.6em; border-bottom: 1px solid #ccd; }
pre { background: #f4f6f8; padding: 0.8em; overflow-x: auto; }
table { border-collapse: collapse; margin: 0.6em 0; }
th, td { padding: 0.2em 0.7em; text-align: right; border-bottom: 1px solid #e3e6ea;
  white-space: nowrap; }
th:first-child, td:first-child { text-align: left; }
.players span { display: inline-block; width: 0.9em; height: 0.9em; border-radius: 50%;
  border: 2px solid #1b1b1b; vertical-align: middle; margin-right: 0.3em; }
.charts { display: flex; flex-wrap: wrap; gap: 1em; }
.chart { width: 100%; max-width: 720px; height: auto; }
.bar-chart { max-width: 250px; flex: 1 1 200px; }
.chart .title { font-size: 15px; font-weight: bold; fill: #222; }
.chart .label, .chart .count { font-size: 12px; fill: #333; }
.chart .grid { stroke: #e3e6ea; }
.chart .axis { stroke: #555; }
.chart .frame { fill: none; stroke: #99a; }
.note { color: #555; font-size: 0.9em; }
)css";

// Text made safe for the page's markup.
std::string escape(const std::string& text) {
    return xml_text(text);
}

// printf into a string; every piece is short.
template <typename... Args> std::string text(const char* format, Args... args) {
    // snprintf cuts whatever passes 127 characters, so no name or path may be formatted here. The
    // two uses below are bounded: a sentence with two ints, and a single percent-encoded byte.
    char buf[128];
    std::snprintf(buf, sizeof buf, format, args...);
    return buf;
}

// A table cell of plain text, and a row of such cells.
std::string cell(const std::string& body, const char* tag = "td") {
    // The body is escaped here, so callers pass plain text; markup given to it would show as text.
    // That is why games_section builds its link cell by hand.
    return std::string("<") + tag + ">" + escape(body) + "</" + tag + ">";
}

std::string row(const std::vector<std::string>& cells, const char* tag = "td") {
    std::string out = "<tr>";
    for (const std::string& c : cells)
        out += cell(c, tag);
    return out + "</tr>\n";
}

// "A" or "B" for a side's index.
std::string letter_of(int side) {
    return side == 0 ? "A" : "B";
}

// The range of the Elo chart: wide enough for the values of the match's
// course, but not so wide that the first games' huge or infinite estimates
// flatten the rest; beyond it the values are drawn at the edge.
std::pair<double, double> elo_range(const std::vector<CurvePoint>& curve) {
    // The reach is at least 100, so a close match is not magnified to fill the chart. The cap is
    // 800, or 1.5 times the largest finite value of the final estimate if that is more: a final
    // high of 700 gives a cap of 1050, and an early estimate of 2000 is then cut to 1050. The
    // final finite values therefore always fit.
    double reach = 100, cap = 800;
    if (!curve.empty()) {
        const EloEstimate& last = curve.back().elo;
        for (double v : {last.elo, last.low, last.high}) {
            if (last.valid && std::isfinite(v)) cap = std::max(cap, 1.5 * std::abs(v));
        }
    }
    for (const CurvePoint& p : curve) {
        if (!p.elo.valid) continue;
        for (double v : {p.elo.elo, p.elo.low, p.elo.high}) {
            if (std::isfinite(v)) reach = std::max(reach, std::abs(v));
        }
    }
    reach = std::min(reach, cap);
    // Rounds the reach up to a whole number of tick steps, so that the range ends on a multiple of
    // the step: with ticks 500 apart, 1050 becomes 1500. With fewer than two ticks the reach is
    // its own step and stays as it is; being at least 100, it never makes the division one by
    // zero.
    std::vector<double> ticks = chart_ticks(0, reach, 4);
    double step = ticks.size() > 1 ? ticks[1] - ticks[0] : reach;
    reach = std::ceil(reach / step) * step;
    return {-reach, reach};
}

// The points of both sides and the Elo with its band, game by game.
std::string course_charts(const MatchReportInput& in) {
    std::vector<CurvePoint> curve = match_curve(*in.games);
    LineChart points{"Points over the games", "game", "points", {}, {}, std::nullopt};
    for (int s = 0; s < 2; ++s) {
        ChartLine line{letter_of(s) + ": " + in.players[s],
                       "points-" + letter_of(s),
                       s == 0 ? LINE_A : LINE_B,
                       {}};
        // The x value is the game's number counted from 1, so index 0 is drawn at 1, as the games
        // table numbers it.
        for (const CurvePoint& p : curve)
            line.points.push_back({p.index + 1.0, p.points[s]});
        points.lines.push_back(std::move(line));
    }
    LineChart elo{
        "Elo A-B over the games, with its 95% interval", "game", "Elo", {}, {}, elo_range(curve)};
    ChartBand band{"95% interval", "elo-interval", ELO_COLOUR, {}};
    ChartLine line{"Elo A-B", "elo", ELO_COLOUR, {}};
    for (const CurvePoint& p : curve) {
        // A game without a valid estimate adds no point, and one without an interval adds to the
        // line but not to the band, so the band may start later than the line. Infinite estimates
        // are handed on as they are; the note below tells the reader where they are drawn.
        if (!p.elo.valid) continue;
        line.points.push_back({p.index + 1.0, p.elo.elo});
        if (p.elo.interval) band.points.push_back({p.index + 1.0, p.elo.low, p.elo.high});
    }
    elo.bands.push_back(std::move(band));
    elo.lines.push_back(std::move(line));
    std::string out = "<h2>The match over its games</h2>\n<div class=\"charts\">\n";
    out += svg_line_chart(points) + svg_line_chart(elo) + "</div>\n";
    // The range was set when elo was built, so there is a value to read; the note quotes the very
    // limits that the chart was given.
    auto [low, high] = *elo.y_range;
    out += "<p class=\"note\">The Elo and its interval come from the pairs complete after each "
           "game, as the table's; before " +
           std::to_string(MIN_INTERVAL_PAIRS) + " pairs there is no interval. Values beyond " +
           format_elo(low) + " and " + format_elo(high) +
           " (an infinite Elo when one side took every point) are drawn at "
           "the chart's edge.</p>\n";
    return out;
}

// The ends with the hammer, the rates, and the end scores as a table and
// as bars, the same numbers as format_play_table's.
std::string end_section(const PlayTally& t) {
    std::string out = "<h2>Ends</h2>\n<p>" +
                      escape(text("%d complete ends, %d blank", t.ends,
                                  t.hammer[0].blanks + t.hammer[1].blanks)) +
                      "</p>\n";
    // With no complete end the section is just the sentence above: no tables of zeros, and no
    // rates or score range asked of an empty tally.
    if (t.ends == 0) return out;
    out += "<table id=\"hammer-table\">\n";
    out += row({"With the hammer", "Ends", "Blank", "Scored 2+", "Scored 1", "Stolen"}, "th");
    for (int s = 0; s < 2; ++s) {
        const HammerEnds& h = t.hammer[s];
        out += row({letter_of(s), std::to_string(h.ends), std::to_string(h.blanks),
                    std::to_string(h.converted), std::to_string(h.held_to_one),
                    std::to_string(h.stolen)});
    }
    out += "</table>\n<table id=\"rates-table\">\n";
    out += row({"Player", "Conversion", "Force", "Steal", "Blank"}, "th");
    for (int s = 0; s < 2; ++s) {
        PlayRates r = play_rates(t, s);
        out += row({letter_of(s), format_share(r.conversion), format_share(r.force),
                    format_share(r.steal), format_share(r.blank)});
    }
    out += "</table>\n<p class=\"note\">Conversion: 2 or more with the hammer; force: the other "
           "side, with the hammer, held to 1; steal: scored without the hammer; each of the "
           "ends not blanked. Blank: of the ends with the hammer.</p>\n";

    // The table's columns and the bars both run over this one range, low and high included, so
    // every row has as many cells as the head.
    auto [low, high] = shown_end_scores(t);
    std::vector<std::string> head{"End score"};
    for (int p = low; p <= high; ++p)
        head.push_back(format_end_score(p));
    out += "<table id=\"scores-table\">\n" + row(head, "th");
    std::string charts = "<div class=\"charts\">\n";
    // Each pass fills a table row and its bar chart from the same counts, so the two cannot
    // disagree. The charts gather in a string of their own because the table has to be closed
    // before they are placed. In the tally's second index, 0 is with the hammer and 1 without.
    for (int s = 0; s < 2; ++s) {
        for (int h = 0; h < 2; ++h) {
            std::string name = letter_of(s) + (h == 0 ? " with hammer" : " without");
            BarChart bars{letter_of(s) + (h == 0 ? ", with the hammer" : ", without the hammer"),
                          "scores-" + letter_of(s) + (h == 0 ? "-hammer" : "-without"),
                          s == 0 ? LINE_A : LINE_B,
                          {},
                          {}};
            std::vector<std::string> cells{name};
            for (int p = low; p <= high; ++p) {
                // An end score may be negative, for points of the other side, so the counts are
                // stored shifted by MOST_END_POINTS: a score of -2 is read at MOST_END_POINTS - 2,
                // and a blank end at MOST_END_POINTS itself.
                int n = t.scores[s][h][MOST_END_POINTS + p];
                cells.push_back(std::to_string(n));
                bars.labels.push_back(format_end_score(p));
                bars.counts.push_back(n);
            }
            out += row(cells);
            charts += svg_bar_chart(bars);
        }
    }
    out += "</table>\n" + charts + "</div>\n";
    return out + "<p class=\"note\">End score: the player's points in the end; - the other "
                 "side's.</p>\n";
}

// The clocks as the text report gives them, and per game as curves.
std::string clock_section(const MatchReportInput& in, const PlayTally& t) {
    // Without a counted game there is no section at all, which also keeps A's average below from
    // dividing by zero.
    if (t.clock[0].games == 0) return {};
    std::string out = "<h2>Clocks</h2>\n<table id=\"clock-table\">\n";
    out += row({"Clock", "Used a game", "Most in a game", "Longest reply"}, "th");
    for (int s = 0; s < 2; ++s) {
        const ClockUse& c = t.clock[s];
        // most_game and longest_game are indexes from 0, so 4 is shown as game 5, the number the
        // games table gives it.
        out += row(
            {letter_of(s), format_seconds(c.used / c.games, 1),
             format_seconds(c.most, 1) + " game " + std::to_string(c.most_game + 1),
             format_seconds(c.longest_reply, 2) + " game " + std::to_string(c.longest_game + 1)});
    }
    out += "</table>\n";
    LineChart used{"Time used per game", "game", "seconds", {}, {}, std::nullopt};
    LineChart reply{"Longest reply per game", "game", "seconds", {}, {}, std::nullopt};
    for (int s = 0; s < 2; ++s) {
        const char* colour = s == 0 ? LINE_A : LINE_B;
        ChartLine u{letter_of(s) + ": " + in.players[s], "time-" + letter_of(s), colour, {}};
        ChartLine r{letter_of(s) + ": " + in.players[s], "reply-" + letter_of(s), colour, {}};
        for (const auto& [index, game] : *in.games) {
            // Games for which halves_for_a is negative get no point. The x value comes from the
            // game's index and not from a running count, so the games after a skipped one keep
            // their own numbers.
            if (halves_for_a(game) < 0) continue;
            u.points.push_back({index + 1.0, game.time_used[s]});
            r.points.push_back({index + 1.0, game.longest_reply[s]});
        }
        used.lines.push_back(std::move(u));
        reply.lines.push_back(std::move(r));
    }
    // The y axes from 0: a clock is read against none used.
    for (LineChart* c : {&used, &reply}) {
        // Values that are not finite are left out of the maximum, since a single one would spoil
        // the axis. If nothing above 0 remains, the ticks are made for 1, so the axis never has
        // zero height.
        double most = 0;
        for (const ChartLine& l : c->lines) {
            for (const auto& p : l.points) {
                if (std::isfinite(p[1])) most = std::max(most, p[1]);
            }
        }
        std::vector<double> ticks = chart_ticks(0, most > 0 ? most : 1, 5);
        // The top is the last tick or the largest value, whichever is higher: with a most of 47,
        // ticks ending at 40 give 47 and ticks ending at 50 give 50.
        c->y_range = {0, ticks.empty() ? 1 : std::max(ticks.back(), most)};
    }
    out += "<div class=\"charts\">\n" + svg_line_chart(used) + svg_line_chart(reply) + "</div>\n";
    return out;
}

// How a game ended, for its row: "score", "fault of A: illegal_reply".
std::string ending(const GameOutcome& g) {
    // Only the first fault is named, even when the game has several. A game ended by a fault but
    // with an empty list falls through to the plain name, as front() may not be called on an empty
    // list.
    if (g.ended_by == EndedBy::fault && !g.faults.empty()) {
        return std::string("fault of ") + letter(g.faults.front().first) + ": " +
               fault_kind_name(g.faults.front().second);
    }
    return ended_by_name(g.ended_by);
}

// Who won a game, for its row.
std::string result_of(const GameOutcome& g) {
    switch (g.result) {
    case Result::a_wins:
        return "A wins";
    case Result::b_wins:
        return "B wins";
    case Result::draw:
        return "draw";
    case Result::void_game:
        break;
    }
    // Reached for a void game, and for a value outside the enumerators, so every path returns a
    // text.
    return "void";
}

// A row a game known, with its link when its page exists.
std::string games_section(const MatchReportInput& in) {
    std::string out = "<h2>Games</h2>\n<table id=\"games\">\n";
    out += row({"Game", "First hammer", "Score A-B", "Result", "Ended by", "Time A", "Time B",
                "Longest reply A", "Longest reply B", "Replay"},
               "th");
    Side other = in.first_hammer == Side::A ? Side::B : Side::A;
    for (const auto& [index, g] : *in.games) {
        // data-index holds the index from 0, while the first cell shows the number from 1: index 2
        // is game 3.
        out += "<tr data-index=\"" + std::to_string(index) + "\">";
        out += cell(std::to_string(index + 1));
        // The hammer is worked out from the index's parity and not read from the game. With
        // first_hammer B, index 0 shows B and index 1 shows A, so a gap in the games does not
        // shift the later ones.
        out += cell(std::string(1, letter(index % 2 == 0 ? in.first_hammer : other)));
        out += cell(std::to_string(g.total[0]) + "-" + std::to_string(g.total[1]));
        out += cell(result_of(g)) + cell(ending(g));
        for (int s = 0; s < 2; ++s)
            out += cell(format_seconds(g.time_used[s], 1));
        for (int s = 0; s < 2; ++s)
            out += cell(format_seconds(g.longest_reply[s], 2));
        auto link = in.links.find(index);
        if (link == in.links.end()) {
            out += cell("-");
        } else {
            // The address is percent-encoded for the link and then escaped for the attribute. The
            // visible text is only escaped, so the reader sees the file's name as it is on disk.
            std::string address = escape(link_address(link->second));
            out += "<td><a href=\"" + address + "\">" + escape(link->second) + "</a></td>";
        }
        out += "</tr>\n";
    }
    return out + "</table>\n";
}

} // namespace

std::string link_address(const std::string& path) {
    std::string out;
    // The bytes are taken as unsigned: a negative char would be widened to an int and print as
    // eight hex digits instead of two. "a b#1.html" becomes "a%20b%231.html". A percent sign is
    // encoded as well, so a name that already holds "%20" still leads to its own file, and so is a
    // colon, which could otherwise read as the end of a URL scheme.
    for (unsigned char c : path) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += text("%%%02X", c);
        }
    }
    return out;
}

std::string match_report_page(const MatchReportInput& in) {
    MatchTally tally = tally_match(*in.games);
    PlayTally play = tally_play(*in.games);
    std::string title = "Match report: " + in.players[0] + " vs " + in.players[1];
    std::string out = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                      "<title>" +
                      escape(title) + "</title>\n<style>" + STYLE + "</style>\n</head>\n<body>\n";
    out += "<h1>Match report</h1>\n";
    if (!in.heading.empty()) out += "<p id=\"heading\">" + escape(in.heading) + "</p>\n";
    out += "<p class=\"players\"><span style=\"background:" + std::string(STONE_A_COLOUR) +
           "\"></span>A: " + escape(in.players[0]) +
           "<br><span style=\"background:" + STONE_B_COLOUR +
           "\"></span>B: " + escape(in.players[1]) + "</p>\n";
    // The text table relies on pre to keep its line breaks and column spacing; the list of missing
    // games follows in the same block.
    out += "<pre id=\"match-table\">" +
           escape(format_match_table(tally, in.planned, in.sprt) +
                  format_missing_games(*in.games, in.planned)) +
           "</pre>\n";
    out += course_charts(in);
    out += end_section(play);
    out += clock_section(in, play);
    out += games_section(in);
    return out + "</body>\n</html>\n";
}

bool write_match_report(MatchReportInput input, const std::string& html_path, std::string& written,
                        std::string& error) {
    namespace fs = std::filesystem;
    // The input is a copy, so the caller's links stay untouched. Whatever links came with it are
    // dropped, leaving only pages found on disk now.
    input.links.clear();
    for (const auto& [index, game] : *input.games) {
        // Pages are numbered from 1, as game_finished numbers them when it has them written, so
        // index 2 looks for game 3's page. With the error code given, a path that cannot be
        // examined raises no exception and simply gets no link.
        fs::path page = numbered_html_path(html_path, index + 1);
        std::error_code ec;
        // The pages lie beside the report, so the link is the file's name.
        if (fs::is_regular_file(page, ec)) input.links[index] = page.filename().string();
    }
    // Set before the writing, so the caller has the path even when false is returned.
    written = report_html_path(html_path);
    if (!write_whole_file(written, match_report_page(input), error)) {
        error = "--html " + error;
        return false;
    }
    return true;
}

} // namespace referee
