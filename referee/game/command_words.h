// Splitting a player's command line into words the way a POSIX shell splits
// them, so a player can be given with arguments, yet nothing is run through a
// shell: no expansion of variables, globs or `~`, no redirection.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace referee {

struct CommandWords {
    std::vector<std::string> words; // empty when `error` is set
    std::string error;              // why the line could not be split
};

// Splits `line` at unquoted blanks, tabs and line feeds. Single quotes keep
// everything literally; inside double quotes a backslash escapes only
// `\`, `"`, `$`, `` ` `` and a line feed; outside quotes a backslash escapes
// any character. An unterminated quote, a trailing backslash or a line
// without words is an error.
CommandWords split_command_words(std::string_view line);

} // namespace referee
