// Experience and level: the experience table.
#pragma once

#include <cstdint>

// Level L (2..100) needs player_exp[L - 2] experience; level 1 needs none.
extern const int32_t player_exp[101];
