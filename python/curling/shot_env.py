"""One shot as a learning problem: each episode is a single delivery from a
position, the end's last stone by default. It has the reset/step interface
of Gymnasium (a gymnasium.Env when Gymnasium is installed; import curling.env
registers it as "curling/CurlingShot-v0").

The options, the observation, the action and the reward are in
help(CurlingShotEnv).
"""

import numpy as np

from . import actions, rules
from .env import SHEET_CORNER, _Base, _action_shot, spaces
from .ruleset import RuleSetPlayer
from .simulator import DEFAULT_SPREAD, Simulator, check_spread
from .state import GameState

ENV_ID = "curling/CurlingShot-v0"  # registered by curling.env


class CurlingShotEnv(_Base):
    """One delivery from a position, as an episode.

    CurlingShotEnv(positions="last stone", spread=0.145, free_guard_zone=True,
                   action="call")

    The agent is the side about to deliver. An episode starts from
    `reset(options={"state": GameState})` (or "stones" and "shot"), else from a
    position drawn by `positions`:
      "last stone" (default): an end of 15 stones played by the built player's
                rule set for both sides, the agent holding the hammer;
      a list of GameStates, drawn from at random; or
      a callable(numpy Generator) -> GameState.

    Observation: a dict of "stones" (16, 2) float32 and "shot" (the agent's
    slot); the agent owns the slots with the parity of "shot".
    Action: as curling.env's, a called shot ("call", curling.actions) or the
    release vector ("velocity").
    Reward: the end's score from the agent's side once the shot comes to rest
    (the points of the end if it was the end's last stone, else the score as the
    stones lie), with the five-rock rule applied. `terminated` after the one step.

        >>> from curling import GameState
        >>> env = CurlingShotEnv()
        >>> guard = GameState([(2.375, 4.88)] + [(0, 0)] * 15, shot=1)   # theirs on the tee
        >>> obs, info = env.reset(seed=1, options={"state": guard})
        >>> int(obs["shot"])
        1
        >>> obs, reward, terminated, truncated, info = env.step([0.0, -0.56, 0.0, 0.0])
        >>> terminated, reward in (-1.0, 0.0, 1.0)      # a hit through the tee
        (True, True)
    """

    metadata = {"render_modes": []}

    def __init__(self, positions="last stone", spread=DEFAULT_SPREAD, free_guard_zone=True,
                 action="call"):
        if action not in ("call", "velocity"):
            raise ValueError(f'action must be "call" or "velocity", not {action!r}')
        if not (positions == "last stone" or callable(positions) or (
                isinstance(positions, (list, tuple)) and positions
                and all(isinstance(p, GameState) and p.shot < 16 for p in positions))):
            raise ValueError('positions must be "last stone", a callable, or a list of '
                             "GameStates with 0 to 15 stones delivered")
        self.positions = positions
        self.spread, self.free_guard_zone, self.action_mode = check_spread(spread), \
            free_guard_zone, action
        self.observation_space = spaces.Dict({
            "stones": spaces.Box(low=np.zeros((16, 2), np.float32),
                                 high=np.tile(np.array(SHEET_CORNER, np.float32), (16, 1)),
                                 dtype=np.float32),
            "shot": spaces.Discrete(16),
        })
        low, high = actions.bounds(action)
        self.action_space = spaces.Box(low=low, high=high, dtype=np.float32)
        self._sim = Simulator(0)
        self._builder = None
        self._state = None

    def reset(self, *, seed=None, options=None):
        """A new shot. `options` may hold "state" (a GameState) or "stones"
        and "shot"; any other key raises ValueError. info["state"] is the
        position as a GameState (to start from again with options)."""
        super().reset(seed=seed)
        options = {} if options is None else dict(options)
        unknown = sorted(set(options) - {"state", "stones", "shot"})
        if unknown:
            raise ValueError(f"unknown reset options {unknown}: the options are "
                             "['state', 'stones', 'shot']")
        self._sim.seed(int(self.np_random.integers(0, 2**63)))
        if "state" in options:
            if {"stones", "shot"} & set(options):
                raise ValueError('give "state", or "stones" and "shot", not both')
            state = options["state"]
            if not isinstance(state, GameState):
                raise TypeError(f"state must be a GameState, not {type(state).__name__}")
            state = state.copy()
        elif options:
            state = GameState(options.get("stones"), options.get("shot", 0))
        else:
            state = self._draw_position()
        if state.shot > 15:
            raise ValueError("the end is complete (shot 16): there is no shot to play")
        self._state = state
        return self._observation(), {"state": state.copy()}

    def step(self, action):
        """Plays the episode's shot (`action`, a call or a release vector as
        `action` says) and returns (observation, reward, True, False, info):
        the stones after it, the score from the agent's side, and info with
        "state" (a GameState) and "free_guard_zone_restored"."""
        if self._state is None:
            raise RuntimeError("call reset() first: the shot of this episode is played")
        shot = actions.shot_of(action) if self.action_mode == "call" else _action_shot(action)
        before = self._state
        after = self._sim.simulate(before, shot, self.spread)
        restored = self.free_guard_zone and rules.apply_free_guard_zone(before, after)
        # The score as the stones lie, + for the even slots; the agent owns before.shot's parity.
        score = after.score()
        reward = float(score if before.shot % 2 == 0 else -score)
        self._state = None
        obs = {"stones": after.stones.copy(), "shot": np.int64(min(after.shot, 15))}
        return obs, reward, True, False, {"state": after, "free_guard_zone_restored": bool(restored)}

    def _draw_position(self):
        if callable(self.positions):
            state = self.positions(self.np_random)
            if not isinstance(state, GameState):
                raise TypeError(f"positions() must return a GameState, not "
                                f"{type(state).__name__}")
            return state.copy()
        if self.positions != "last stone":
            return self.positions[int(self.np_random.integers(len(self.positions)))].copy()
        if self._builder is None:
            self._builder = RuleSetPlayer()
        self._builder.simulator.seed(int(self.np_random.integers(0, 2**63)))
        state = GameState()
        while state.shot < 15:
            shot = self._builder.go(state.copy())
            after = self._sim.simulate(state, shot, self.spread)
            if self.free_guard_zone:
                rules.apply_free_guard_zone(state, after)
            state = after
        return state

    def _observation(self):
        return {"stones": self._state.stones.copy(), "shot": np.int64(self._state.shot)}
