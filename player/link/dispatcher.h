// The wire protocol: turns each received text into actions on the game
// state and replies to the server.
#pragma once

#include "model/game_state.h"
#include "model/output.h"
#include "model/shot_records.h"
#include "search/search.h"
#include "sim/simulator_api.h"

#include <cstddef>

// Writes the received line to `out`'s diagnostics, then carries out every
// line of `text` in order (several may arrive in one read), each reply sent
// through `out` as soon as its command is done. `text` is terminated and
// shortened in place. False when a command lacked one of its arguments.
// GO is answered by the search when `search` is given, else by the rule set.
bool handle_message(GameState& state, const SimulatorApi& api, Output& out, char* text,
                    SearchPlayer* search = nullptr);

// Formats the reply to GO, "BESTSHOT %f %f %d", into `reply` of `size` bytes
// with a point as the decimal separator whatever the locale. Never longer
// than 108 characters.
void format_bestshot(char* reply, size_t size, const ShotVector& vec);
