// curling-match --draw RECORD: the pictures of recorded games, drawn again
// from the record alone, with no player run.
#pragma once

#include "referee/cli/options.h"

namespace referee {

// Draws the replay page (--html) and the end diagrams (--svg) of game
// --game N of the record, or of every game in it, each laid out as the
// match that played it would have: game k's page F-k, its diagrams
// DIR/game-k; a single game, or the one --game names, goes to F and DIR
// themselves. A tournament's record is drawn pairing by pairing as the
// tournament laid it out (F-pairing-P-k, DIR/pairing-P/game-k), or with
// --pairing P that pairing alone as a match. The motion of each shot comes
// from playing its recorded vector again from the game's seed. Exit status:
// 0 when drawn, 1 when a picture could not be written, 2 for a record that
// cannot be read or holds no such game.
int run_draw_command(const MatchOptions& options);

} // namespace referee
