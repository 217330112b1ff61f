"""The built player's fixed rule set, as a Python player: the default opponent
of curling.env. It looks at the delivered stone nearest the tee: none in the
house, a draw (an opening draw in front of the house for the first stone of
an end); an opponent's stone near the tee, a take-out whose spin is chosen by
trials; an opponent's stone farther out, a draw to the tee; its own stone
near the tee, a guard in front of it; its own farther out, a draw to the tee.
Its trials draw on its own simulator, so it plays the same rules as
curling-player but not the same random trials."""

import numpy as np

from . import _physics
from .player import Player
from .state import Shot

TEE_X, TEE_Y = np.float32(_physics.TEE_X), np.float32(_physics.TEE_Y)
HOUSE_RADIUS = np.float32(_physics.HOUSE_RADIUS)
NEAR_TEE_DIST2 = np.float32(1.5)
GUARD_OFFSET_Y = np.float32(1.5)
OPENING_DRAW_Y = np.float32(6.78)
TRIAL_COUNT = 100
HIT_POWER = 16.0
TRIAL_SPREAD = 0.145


def _dist2(stones):
    """Squared distances from the tee, every step in single precision as the player's."""
    d = stones.astype(np.float32) - np.array([TEE_X, TEE_Y], np.float32)
    return (d * d).sum(axis=-1, dtype=np.float32)


class RuleSetPlayer(Player):
    """The built player's rule set (see the module's documentation) as a
    Player: CurlingEnv's default opponent, and a player of its own with
    `RuleSetPlayer().run()`."""

    def go(self, state):
        """The rule set's shot on `state`, a Shot."""
        stones = state.stones
        n = min(state.shot, 16)
        d2 = _dist2(stones)
        # The nearest delivered stone, the lower slot on a tie (slot 0 when none).
        s = int(np.argmin(d2[:n])) if n > 0 else 0
        d = d2[s]
        if not d < HOUSE_RADIUS * HOUSE_RADIUS:
            return self._draw(TEE_X, OPENING_DRAW_Y if state.shot < 1 else TEE_Y, 0)
        own = (s & 1) == (state.shot & 1)
        if not own:
            return self._take_out(state, s) if d < NEAR_TEE_DIST2 else self._draw(TEE_X, TEE_Y, 0)
        if d > NEAR_TEE_DIST2:
            return self._draw(TEE_X, TEE_Y, 0)
        x, y = stones[s]
        return self._draw(x, np.float32(y + GUARD_OFFSET_Y), 0 if x < TEE_X else 1)

    def _draw(self, x, y, spin):
        return self.simulator.create_shot(float(x), float(y), spin)

    def _take_out(self, state, stone):
        """The hit on `stone` with the spin that more often left it outside
        the house in trials (spin 0 on equal counts)."""
        x, y = (float(v) for v in state.stones[stone])
        best, best_count = None, -1
        for spin in (0, 1):
            hit = self.simulator.create_hit_shot(x, y, spin, HIT_POWER)
            rows = np.tile(np.array(hit, np.float32), (TRIAL_COUNT, 1))
            after = self.simulator.simulate_batch(state.stones, state.shot, rows, TRIAL_SPREAD)
            count = int((~(_dist2(after[:, stone]) < HOUSE_RADIUS * HOUSE_RADIUS)).sum())
            if count > best_count:
                best, best_count = Shot(*hit), count
        return best


if __name__ == "__main__":
    RuleSetPlayer().run()
