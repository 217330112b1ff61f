// Recognising a player's replies in the bytes received so far. A reply needs
// no line break, so it is taken the moment its bytes form a whole reply; one
// line break after it (LF or CR LF) is allowed and taken with it, whether it
// comes with the reply or after it. These functions judge the bytes at hand;
// the caller takes a complete reply out of them and leaves what follows it
// for the next reply.
#pragma once

#include "curling/curling_simulator.h"

#include <cstddef>
#include <string_view>

namespace referee {

enum class ReplyState {
    incomplete, // a prefix of a well-formed reply: wait for more bytes
    complete,   // a whole well-formed reply at the start of the bytes
    illegal,    // can never become a well-formed reply
};

struct ReplyScan {
    ReplyState state = ReplyState::incomplete;
    size_t length = 0; // when complete: the reply's bytes, its line break included
};

// Longest reply the referee waits for; a longer prefix is illegal, so a
// player cannot make the referee buffer without end.
inline constexpr size_t MAX_REPLY_BYTES = 128;

// What each reply must look like, for the faults of a player that got it wrong.
inline constexpr const char* READYOK_FORM =
    "expected READYOK: those seven bytes, no line break needed";
inline constexpr const char* BESTSHOT_FORM =
    "expected BESTSHOT x y spin: x and y plain decimals such as -0.05 or 2.4, spin 0 or 1, "
    "single blanks between, no line break needed";

// "READYOK", exactly those seven bytes.
ReplyScan scan_readyok(std::string_view bytes);

// `BESTSHOT x y spin`: the word, two decimal numbers (optional sign, digits,
// optional point and digits) and an integer, each after a single blank. The
// reply ends with the spin's last digit at hand: a digit that comes later
// belongs to the next reply. Only the form is judged here; the values are
// judged by `read_bestshot`.
ReplyScan scan_bestshot(std::string_view bytes);

// The bytes a line break after a reply taken without one may still leave at
// the start of the next bytes: 1 for LF, 2 for CR LF, 0 for none. `waiting`
// is set when the bytes are a lone CR that an LF may still complete.
size_t line_break_at_start(std::string_view bytes, bool* waiting);

struct BestShot {
    bool legal = false; // both numbers finite and spin 0 or 1
    ShotVector vector{};
    const char* error = ""; // why it is not legal
};

// The values of a reply that `scan_bestshot` found complete.
BestShot read_bestshot(std::string_view bytes);

} // namespace referee
