// The INFO line of the protocol's extension: the search's call as a curler
// names it (kind, aim, the stone it plays on, weight, spin) and what it
// thinks of it (win, work, time). Sent before BESTSHOT only when the server
// asked for it with SENDINFO.
#pragma once

#include "model/game_state.h"
#include "model/output.h"
#include "model/shot_records.h"

#include <cstddef>
#include <cstdint>

struct ShotCall {
    const char* kind;  // the shot's name, as shot_kind_name gives it
    ShotTarget target; // the rest point of a draw, the point a hit passes through
    float power;       // 0 for a draw, else metres beyond the target
};

// Formats "INFO kind K target X Y [stone N] weight W spin S win P nodes N
// time T" and a line feed into `line` of `size` bytes, with points as
// decimal separators whatever the locale. The stone is named for a hit: the
// one in play nearest its target, when there is one within a stone's width.
void format_info_line(char* line, size_t size, const GameState& state, const ShotCall& call,
                      double win, uint64_t nodes, double seconds);

// Sends that line to the server, in one write of its own.
void send_info_line(Output& out, const GameState& state, const ShotCall& call, double win,
                    uint64_t nodes, double seconds);
