// How the pictures name the players: by the names given them, or else by a
// short form of their commands that starts with the program's name, so
// that a title or a legend too narrow for the whole command still says
// which program played.
#pragma once

#include <array>
#include <string>

namespace referee {

// `command` with every word that is a path reduced to its last part, and
// the path in a word's "--option=PATH" likewise
// ("/opt/x/bin/curling-player-search --weights=/data/w.bin --nodes 200" as
// "curling-player-search --weights=w.bin --nodes 200"); the words joined by
// single blanks. A command that cannot be split is shown as it is.
std::string short_command(const std::string& command);

// By side: the name when `names` gives the players names, else the short
// form of the command.
std::array<std::string, 2> picture_players(const std::array<std::string, 2>& commands,
                                           const std::array<std::string, 2>& names);

} // namespace referee
