// Map templates: text files in the game directory that draw a fixed layout
// (the five template towns, the shores of Valinor) onto a level in memory.
// A template defines a legend of characters, then gives the map row by row.
#pragma once

#include "world/worldpos.h"

#include <cstdint>

struct map_legend_entry {
    int32_t feature;
    int32_t monster;
    int32_t object;         // level bonus of a random object
    int32_t ego;
    int32_t artifact;
    int32_t trap;
    int32_t info;           // grid bits added to the grid (low 16 bits)
    int32_t special;        // store index of a store entrance, -1 for none
    uint32_t random_marks;
    int32_t extra;
    uint8_t defined;
    uint8_t defined_by_line;
};

// random_marks
constexpr uint32_t MAP_RANDOM_FEATURE = 0x01;
constexpr uint32_t MAP_RANDOM_MONSTER = 0x02;
constexpr uint32_t MAP_RANDOM_OBJECT = 0x04;
constexpr uint32_t MAP_RANDOM_EGO = 0x08;
constexpr uint32_t MAP_RANDOM_ARTIFACT = 0x10;
constexpr uint32_t MAP_RANDOM_TRAP = 0x20;

// One entry per character code 0 to 254; 0xFF has none and is refused.
constexpr int MAP_LEGEND_SIZE = 255;
extern map_legend_entry map_legend[MAP_LEGEND_SIZE];
// The asleep argument of every random monster of a template.
extern int8_t template_monsters_asleep;

// How deep templates may include one another; an include below this is
// refused with a log line.
constexpr int MAP_TEMPLATE_MAX_DEPTH = 8;
// How many files one load may read in all, the outer one counted: a file
// that includes another twice at every depth would otherwise read 2^8 files.
// An include beyond this is refused with a log line.
constexpr int MAP_TEMPLATE_MAX_FILES = 64;

// Draws the template onto the level, its first map row at *row and every
// row from *col; *row ends after the last map row, *col is left as it was.
// Rows at or beyond row_limit (and the level's own rows) and columns at or
// beyond col_limit are not drawn. reset clears the legend first.
// 0 when read to the end; -1 when the level is not in memory or the file
// cannot be opened; otherwise the code of the line that stopped the load.
int load_map_template(const char *name, const worldpos *wpos, int *row, int *col, int row_limit,
                      int col_limit, bool reset);
