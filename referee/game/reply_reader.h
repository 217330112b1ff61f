// Recognising a player's replies in the bytes received so far. The replies
// carry no line break, so a reply is known to be complete only when its bytes
// form a whole reply and nothing more follows; these functions judge the bytes
// at hand, and the caller decides whether more are on their way.
#pragma once

#include "curling/curling_simulator.h"

#include <string_view>

namespace referee {

enum class ReplyState {
    incomplete, // a prefix of a well-formed reply: wait for more bytes
    complete,   // a whole well-formed reply, if no more bytes follow
    illegal,    // can never become a well-formed reply
};

// Longest reply the referee waits for; a longer prefix is illegal, so a
// player cannot make the referee buffer without end.
inline constexpr size_t MAX_REPLY_BYTES = 128;

// "READYOK", exactly those seven bytes.
ReplyState classify_readyok(std::string_view bytes);

// `BESTSHOT x y spin`: the word, two decimal numbers (optional sign, digits,
// optional point and digits) and an integer, each after a single blank. Only
// the form is judged here; the values are judged by `read_bestshot`.
ReplyState classify_bestshot(std::string_view bytes);

struct BestShot {
    bool legal = false; // both numbers finite and spin 0 or 1
    ShotVector vector{};
    const char* error = ""; // why it is not legal
};

// The values of a reply that `classify_bestshot` found complete.
BestShot read_bestshot(std::string_view bytes);

} // namespace referee
