#include "referee/game/command_words.h"

namespace referee {

namespace {

bool is_separator(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

// Characters a backslash escapes inside double quotes; before any other
// character the backslash stays, as in a shell.
bool escapable_in_double_quotes(char c) {
    return c == '\\' || c == '"' || c == '$' || c == '`' || c == '\n';
}

} // namespace

CommandWords split_command_words(std::string_view line) {
    CommandWords out;
    std::string word;
    bool in_word = false; // a quote starts a word even when it yields no characters
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (is_separator(c)) {
            if (in_word) out.words.push_back(std::move(word));
            word.clear();
            in_word = false;
            ++i;
        } else if (c == '\\') {
            if (i + 1 >= line.size()) return {{}, "command ends in a backslash"};
            // A backslash and line feed join two lines and give no character.
            if (line[i + 1] != '\n') {
                word += line[i + 1];
                in_word = true;
            }
            i += 2;
        } else if (c == '\'') {
            size_t close = line.find('\'', i + 1);
            if (close == std::string_view::npos) return {{}, "unterminated single quote"};
            word.append(line.substr(i + 1, close - i - 1));
            in_word = true;
            i = close + 1;
        } else if (c == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i];
                if (d == '"') {
                    closed = true;
                    ++i;
                    break;
                }
                if (d == '\\' && i + 1 < line.size() && escapable_in_double_quotes(line[i + 1])) {
                    if (line[i + 1] != '\n') word += line[i + 1];
                    i += 2;
                    continue;
                }
                word += d;
                ++i;
            }
            if (!closed) return {{}, "unterminated double quote"};
            in_word = true;
        } else {
            word += c;
            in_word = true;
            ++i;
        }
    }
    if (in_word) out.words.push_back(std::move(word));
    if (out.words.empty()) return {{}, "empty command"};
    return out;
}

} // namespace referee
