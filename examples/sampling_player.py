"""A player that samples and looks one reply ahead. For each of a few draws
and hits it plays the shot a few times with the referee's random error on
its simulator; against each outcome it tries the other side's likely replies
(draws to the tee, hits on our stones in the house) and assumes the one
worst for us. It keeps the shot whose outcomes score best for it on
average, the stones as they then lie. Its last stone of an end looks no
further than the shot itself.

    curling-match "/usr/bin/python3 examples/sampling_player.py" build/bin/curling-player

(with build/python on PYTHONPATH, see the README).
"""

import numpy as np

from curling import DEFAULT_SPREAD, TEE_X, TEE_Y, in_house
from curling.player import Player
from curling.rules import apply_free_guard_zone_batch

SAMPLES = 8         # outcomes of each of our shots
REPLY_SAMPLES = 2   # outcomes of each reply
LAST_SAMPLES = 48   # outcomes of each shot when no reply follows
DRAW_TARGETS = [(TEE_X, TEE_Y), (TEE_X, TEE_Y + 0.6), (TEE_X - 0.5, TEE_Y), (TEE_X + 0.5, TEE_Y),
                (TEE_X, TEE_Y - 0.6), (TEE_X, TEE_Y + 2.6), (TEE_X - 0.6, TEE_Y + 3.0),
                (TEE_X + 0.6, TEE_Y + 3.0)]
HIT_POWERS = (1.0, 4.0, 16.0)


class SamplingPlayer(Player):
    def go(self, state):
        candidates = self._candidates(state.stones, state.shot, targets=range(1 - state.shot % 2,
                                                                               state.shot, 2))
        last = state.shot == 15
        samples = LAST_SAMPLES if last else SAMPLES
        rows = np.repeat(np.array(candidates, np.float32), samples, axis=0)
        after = self.simulator.simulate_batch(state.stones, state.shot, rows, DEFAULT_SPREAD)
        apply_free_guard_zone_batch(state.stones, state.shot, after)  # as the referee leaves them
        if last:
            values = self._ours(after, state.shot + 1, state.shot % 2)
        else:
            values = self._after_reply(after, state.shot + 1, state.shot % 2)
        best = int(np.argmax(values.reshape(len(candidates), samples).mean(axis=1)))
        return candidates[best]

    def _candidates(self, stones, shot, targets, powers=HIT_POWERS, draws=DRAW_TARGETS):
        """Draws to a few points with both spins, and hits on the stones of
        `targets` (slots) that are in play."""
        sim = self.simulator
        out = [sim.create_shot(x, y, spin) for x, y in draws for spin in (0, 1)]
        for i in targets:
            x, y = (float(v) for v in stones[i])
            if (x, y) != (0.0, 0.0):
                out += [sim.create_hit_shot(x, y, spin, p) for spin in (0, 1) for p in powers]
        return out

    def _ours(self, stones, shot_index, parity):
        """Our points as each state lies: the simulator's score counts for the
        even slots; ours have the parity of the shot we are playing."""
        scores = self.simulator.score_batch(stones, shot_index).astype(np.float64)
        return scores if parity == 0 else -scores

    def _after_reply(self, outcomes, shot_index, parity):
        """Our points after the other side's best reply to each outcome."""
        rows, states, owner = [], [], []
        for k, stones in enumerate(outcomes):
            ours_in_house = [i for i in range(parity, shot_index, 2)
                             if in_house(*stones[i].tolist())]
            replies = self._candidates(stones, shot_index, ours_in_house, powers=(4.0, 16.0),
                                       draws=[(TEE_X, TEE_Y)])
            rows += replies
            owner += [k] * len(replies)
        rows = np.repeat(np.array(rows, np.float32), REPLY_SAMPLES, axis=0)
        owner = np.repeat(np.array(owner), REPLY_SAMPLES)
        after = self.simulator.simulate_batch(outcomes[owner], shot_index, rows, DEFAULT_SPREAD)
        ours = self._ours(after, shot_index + 1, parity)
        # The mean of each reply's samples; the reply worst for us, per outcome.
        per_reply = ours.reshape(-1, REPLY_SAMPLES).mean(axis=1)
        reply_owner = owner[::REPLY_SAMPLES]
        worst = np.full(len(outcomes), np.inf)
        np.minimum.at(worst, reply_owner, per_reply)
        return worst


if __name__ == "__main__":
    SamplingPlayer().run()
