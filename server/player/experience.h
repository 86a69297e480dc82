// The experience table: a character needs player_exp[L - 2] experience for
// level L (2 to 100); level 1 needs nothing.
#pragma once

#include <cstdint>

constexpr int PY_MAX_LEVEL = 100;

extern const int32_t player_exp[PY_MAX_LEVEL + 1];
