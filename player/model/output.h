// Where the player's text goes: replies to the server and diagnostic lines.
// The program layer provides the one implementation over the standard
// streams; the dispatcher and the strategy write only through it, so each
// reply still goes out the moment its command is carried out.
#pragma once

#include <string_view>

struct Output {
    virtual ~Output() = default;
    // One write of a reply, as it stands, with no line break. False when the
    // write failed.
    virtual bool reply(const char* text) = 0;
    // One diagnostic line: `head`, `tail` and a line break, flushed at once.
    // The two parts let a caller prefix a text of any length without a copy.
    virtual void diagnostic(std::string_view head, std::string_view tail = {}) = 0;
};
