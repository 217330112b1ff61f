// What a match tells the world as it runs: a game started, a game finished,
// and the interval report of the games counted so far. The match makes no
// text and no pictures itself; whoever runs it decides what each of these
// becomes (lines on a terminal or in a file, the progress line, pictures).
#pragma once

#include "referee/game/game_record.h"
#include "referee/match/match_record.h"
#include "referee/match/match_results.h"

#include <cstdint>

namespace referee {

// Which game of the match a call is about: its index (from 0) of `games`,
// its seed and first hammer.
struct GameInMatch {
    int index = 0;
    int games = 1;
    uint64_t seed = 0;
    Side first_hammer = Side::B;
    PairingTag tag; // in a tournament, its pairing and the players' names
};

// How far the match is, for the interval report.
struct ProgressCounts {
    int done = 0, total = 0;     // games of the match known so far, and planned
    int played = 0, to_play = 0; // games of this run finished, and to be played in it
    double seconds = 0.0;        // since this run began
    // In a tournament, the same three of its whole run, over every pairing.
    int run_played = 0, run_to_play = 0;
    double run_seconds = 0.0;
};

class MatchOutput {
  public:
    virtual ~MatchOutput() = default;

    // A game is about to be played. From the thread that plays it, so at
    // the same time as calls for other games.
    virtual void game_started(const GameInMatch& game) = 0;

    // A game was played to its end (an interrupted one is not announced),
    // with its traces still in the record. From the thread that played it,
    // so what is made of it here (its pictures) is made alongside the other
    // games; the match counts the game afterwards, in game order.
    virtual void game_finished(const GameInMatch& game, const GameRecord& record) = 0;

    // The games counted so far (in a tournament, of the pairing `tag`):
    // after each game counted, about once a second while games run, and a
    // last time (`last`) when the match ends. From the coordinating thread
    // only.
    virtual void interval_report(const ProgressCounts& counts, const PairingTag& tag,
                                 const MatchGames& games, bool last) = 0;
};

} // namespace referee
