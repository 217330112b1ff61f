// The report page of a match: one self-contained HTML file (style inline, no
// script, nothing fetched) with the match's table, the points and the Elo
// over the games with its 95% interval as a band, the ends with and without
// the hammer, the players' clocks, and every game with a link to its replay
// page. The numbers are those of the text report, formatted by the same
// functions.
//
// Its tables carry ids for readers of the page: #match-table (the text
// table as printed), #hammer-table, #rates-table, #scores-table,
// #clock-table and #games; the charts are those of svg_chart.h, with the
// series points-A, points-B, elo, elo-interval, time-A, time-B, reply-A,
// reply-B and the bar charts scores-A-hammer, scores-A-without,
// scores-B-hammer, scores-B-without.
#pragma once

#include "referee/match/match_results.h"

#include <array>
#include <map>
#include <optional>
#include <string>

namespace referee {

struct MatchReportInput {
    std::array<std::string, 2> players; // by side (index_of), as the table names them
    std::string heading;                // "Match of 30 games, seed 1"
    int planned = 0;                    // games of the match
    Side first_hammer = Side::B;        // of the first end of even games; odd games swap it
    const MatchGames* games = nullptr;
    std::optional<SprtReport> sprt;
    std::map<int, std::string> links; // by game index: the address of its replay page
};

std::string match_report_page(const MatchReportInput& input);

// Writes the report page of the match whose games' pages are `html_path`
// (--html FILE) to report_html_path(html_path), with a link to each game's
// page (numbered_html_path) that exists as it is written: a report of
// records whose pages were never drawn links none. `input.links` is filled
// here. The path written goes to `written`; false with a message when the
// page could not be written.
bool write_match_report(MatchReportInput input, const std::string& html_path, std::string& written,
                        std::string& error);

// A path relative to the page, as the address in a link: bytes outside
// letters, digits and -._~/ percent-encoded, so that a name with a space,
// '#' or '?' still leads to its file.
std::string link_address(const std::string& path);

} // namespace referee
