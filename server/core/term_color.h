// The colour codes of the client's palette, as the map packet carries them.
// Codes 16 and up are the client's own shimmering colours, which only the
// projection drawings use.
#pragma once

constexpr int TERM_DARK = 0;
constexpr int TERM_WHITE = 1;
constexpr int TERM_SLATE = 2;
constexpr int TERM_ORANGE = 3;
constexpr int TERM_RED = 4;
constexpr int TERM_GREEN = 5;
constexpr int TERM_BLUE = 6;
constexpr int TERM_UMBER = 7;
constexpr int TERM_L_DARK = 8;
constexpr int TERM_L_WHITE = 9;
constexpr int TERM_VIOLET = 10;
constexpr int TERM_YELLOW = 11;
constexpr int TERM_L_RED = 12;
constexpr int TERM_L_GREEN = 13;
constexpr int TERM_L_BLUE = 14;
constexpr int TERM_L_UMBER = 15;

constexpr int TERM_MULTI = 16;      // chaos
constexpr int TERM_POIS = 17;
constexpr int TERM_FIRE = 18;
constexpr int TERM_COLD = 19;
constexpr int TERM_ACID = 20;
constexpr int TERM_ELEC = 21;
constexpr int TERM_ICEPOIS = 24;
constexpr int TERM_LITE = 25;
constexpr int TERM_SHADE = 26;      // darkness
