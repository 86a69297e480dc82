// The high-score screen. Until built, no screen is sent.
#pragma once

#include <cstdint>

void show_scores_around(int Ind, int line);
