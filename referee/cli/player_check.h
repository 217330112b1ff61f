// Checking a player's program before any game, so a mistyped command costs a
// message instead of a match of void games.
#pragma once

#include <string>

namespace referee {

// Why `program` (a player's first word) cannot be run, or "" when it can:
// found as execvp would find it (as given when it holds a slash, else along
// PATH), a regular file, and executable.
std::string program_problem(const std::string& program);

} // namespace referee
