/*
 * Chooses the text that stands for each player in a picture: the given names or, without them,
 * commands shortened word by word to the last part of each path.
 */
#include "referee/report/picture_names.h"

#include "referee/game/command_words.h"

namespace referee {

std::string short_command(const std::string& command) {
    CommandWords split = split_command_words(command);
    if (!split.error.empty()) return command;
    std::string out;
    for (const std::string& word : split.words) {
        std::string shown = word;
        size_t slash = word.rfind('/');
        // A word ending in a slash is kept whole, since nothing would be left after the cut.
        if (slash != std::string::npos && slash + 1 < word.size()) {
            // The path starts after an option's "=" when there is one before it.
            size_t equals = word.rfind('=', slash);
            // For "--weights=/data/w.bin" the last "=" before the slash is at 9, so path is 10 and
            // "--weights=" is joined to "w.bin".
            size_t path = equals == std::string::npos ? 0 : equals + 1;
            shown = word.substr(0, path) + word.substr(slash + 1);
        }
        out += (out.empty() ? "" : " ") + shown;
    }
    return out;
}

std::array<std::string, 2> picture_players(const std::array<std::string, 2>& commands,
                                           const std::array<std::string, 2>& names) {
    // Only A's name is tested, so names must be given for both sides or neither.
    if (!names[0].empty()) return names;
    return {short_command(commands[0]), short_command(commands[1])};
}

} // namespace referee
