"""A player that samples: it tries a few draws and hits, plays each 48 times
with the referee's random error on its simulator, and keeps the one whose
outcomes score best for it on average as the stones then lie.

    curling-match "/usr/bin/python3 examples/sampling_player.py" build/bin/curling-player

(with build/python on PYTHONPATH, see the README).
"""

import numpy as np

from curling import DEFAULT_SPREAD, TEE_X, TEE_Y
from curling.player import Player
from curling.rules import in_free_guard_zone

SAMPLES = 48
DRAW_TARGETS = [(TEE_X, TEE_Y), (TEE_X, TEE_Y + 0.6), (TEE_X - 0.5, TEE_Y), (TEE_X + 0.5, TEE_Y),
                (TEE_X, TEE_Y - 0.6), (TEE_X, TEE_Y + 2.6), (TEE_X - 0.6, TEE_Y + 3.0),
                (TEE_X + 0.6, TEE_Y + 3.0)]
HIT_POWERS = (1.0, 4.0, 16.0)


class SamplingPlayer(Player):
    def go(self, state):
        sim = self.simulator
        candidates = [sim.create_shot(x, y, spin) for x, y in DRAW_TARGETS for spin in (0, 1)]
        for i in state.opponent_slots():
            if state.in_play()[i]:
                x, y = (float(v) for v in state.stones[i])
                candidates += [sim.create_hit_shot(x, y, spin, p) for spin in (0, 1)
                               for p in HIT_POWERS]
        rows = np.repeat(np.array(candidates, np.float32), SAMPLES, axis=0)
        after = sim.simulate_batch(state.stones, state.shot, rows, DEFAULT_SPREAD)
        after = self._five_rock_rule(state, after)
        scores = sim.score_batch(after, state.shot + 1).astype(np.float64)
        # The simulator's score counts for the even slots; ours share the shot's parity.
        mine = scores if state.shot % 2 == 0 else -scores
        best = int(np.argmax(mine.reshape(len(candidates), SAMPLES).mean(axis=1)))
        return candidates[best]

    @staticmethod
    def _five_rock_rule(state, after):
        """Outcomes as the referee leaves them: while the first five stones
        are delivered, taking out a guard of the other side puts every stone
        back and removes the delivered one."""
        if state.shot > 4:
            return after
        guards = [i for i in range(1 - state.shot % 2, state.shot, 2)
                  if in_free_guard_zone(*state.stones[i].tolist())]
        if not guards:
            return after
        removed = (after[:, guards] == 0).all(axis=2).any(axis=1)
        restored = state.stones.copy()
        restored[state.shot] = 0
        after[removed] = restored
        return after


if __name__ == "__main__":
    SamplingPlayer().run()
