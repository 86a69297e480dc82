// The names of the nine monster flag words, shared by the monster race and
// ego files and by the monster rules of the dungeon-kind file. Words 1, 2, 3,
// 7, 8 and 9 hold race properties; words 4, 5 and 6 spells and breaths.
#pragma once

#include "data/parse.h"

// monster_flag_names[w - 1] names the bits of word w.
extern const flag_name_table monster_flag_names[9];
