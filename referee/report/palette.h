// The colours of every picture of a game, in one place for the end diagrams
// and the replay page (which is handed them with its data).
//
// As on broadcast graphics, the rings are pale and every stone has a dark
// granite band, so a stone stands out on each ring and on the ice: a red
// stone on the 4-foot ring is set off by its band, not by its colour.
#pragma once

namespace referee {

inline constexpr const char* ICE_COLOUR = "#f4f8fb";
// Outermost first, as RING_RADII: 12-foot, 8-foot, 4-foot, button.
inline constexpr const char* RING_COLOURS[4] = {"#8ab8e6", "#ffffff", "#f4a3a3", "#ffffff"};
inline constexpr const char* RING_EDGE_COLOUR = "#5b6b7b";
inline constexpr const char* LINE_COLOUR = "#1d3557";
inline constexpr const char* STONE_A_COLOUR = "#d62828"; // red
inline constexpr const char* STONE_B_COLOUR = "#f2c12e"; // yellow
inline constexpr const char* STONE_BAND_COLOUR = "#1b1b1b";
// The band's width as a share of the stone's radius.
inline constexpr double STONE_BAND_SHARE = 0.2;
// Numbers on the stones: white on red, black on yellow.
inline constexpr const char* LABEL_ON_A = "#ffffff";
inline constexpr const char* LABEL_ON_B = "#000000";
// The mark around a stone that counts in the end's score.
inline constexpr const char* COUNTING_COLOUR = "#00875a";

} // namespace referee
