// The player's link to the game server: its standard input and output.
// Each platform implements these two calls in its own file.
#pragma once

#include <cstdint>

// One blocking read of at most `size` bytes of standard input into `buffer`;
// no terminator is added. False when the read failed or standard input has
// ended (no bytes), which ends the player.
bool read_message(char* buffer, uint32_t size);

// One write of `text` (without its terminator) to standard output, with no
// line break or other framing. False when the write failed.
bool send_message(const char* text);
