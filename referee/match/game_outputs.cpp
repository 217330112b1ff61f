/*
 * Draws whatever pictures are asked for, then empties every shot's trace in the caller's own
 * record and builds the record line from what remains, so the drawing has to come first.
 */
#include "referee/match/game_outputs.h"

#include "referee/match/match_record.h"

namespace referee {

GameOutputs finish_game(GameRecord& record, const PictureTargets& pictures, int index, int games,
                        uint64_t match_seed) {
    GameOutputs out;
    if (!pictures.html_path.empty() || !pictures.svg_dir.empty()) {
        write_game_pictures(record, pictures, index + 1, games, out.pictures, out.picture_error);
    }
    for (EndRecord& end : record.ends) {
        for (ShotRecord& shot : end.shots)
            shot.trace.clear();
    }
    out.record_line = match_record_line(record, index, match_seed);
    return out;
}

} // namespace referee
