// The replay page of a game: one self-contained HTML file (script, style and
// data inline, nothing fetched) that draws the sheet, steps through the game
// shot by shot and end by end, and animates each shot along its trace.
//
// The page's template (referee/replay_page.html, .css, .js) is embedded into
// the program at build time; the game goes into it as JSON in a
// <script type="application/json" id="game-data"> element.
#pragma once

#include "referee/game/game_record.h"

#include <nlohmann/json.hpp>
#include <string>

namespace referee {

// What the page is given: players, rules, the sheet's measures, every end and
// shot with the stones after it (the same numbers as the JSON record), the
// lie and score so far after each shot, what its player said of it (its
// INFO), and each shot's motion when the record holds traces (only the
// stones that moved, in millimetres).
nlohmann::ordered_json replay_page_data(const GameRecord& record);

// One shot of an end (numbered `end_number`, `hammer` its hammer) as the
// page is given it, in the form of replay_page_data's shots.
nlohmann::ordered_json shot_page_json(const ShotRecord& shot, int end_number, Side hammer);

// JSON text that may stand inside a <script> element: '<', '>' and '&'
// (which can only occur inside strings) are written as \u escapes, so no
// data can end the element or open a comment in it. Bytes that are not
// UTF-8 become U+FFFD.
std::string script_safe_json(const nlohmann::ordered_json& data);

// The whole page of the game.
std::string replay_page(const GameRecord& record);

} // namespace referee
