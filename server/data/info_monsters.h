// The monster files: races ("r_info.txt") and race egos ("re_info.txt"). The
// records live in monster/monster_race.h.
#pragma once

#include "monster/monster_race.h"

#include <cstdio>

// Allocate one file's zeroed array, header and blocks (freeing any earlier
// ones) and set the block sizes for its parse.
void alloc_r_info();
void alloc_re_info();

// Each reads an open file with the line buffer (PARSE_LINE_SIZE bytes) into
// its array and returns 0 or the error code. The race file stops the server
// when a race has more weapon hands than arms.
int parse_r_info(FILE *fp, char *buf);
int parse_re_info(FILE *fp, char *buf);

// Set the bit of a race flag word (words 1, 2, 3, 7, 8, 9) named by word:
// grab_monster_flags in the ego's add_flags (add set) or remove_flags,
// grab_monster_flags2 in its need_flags (need set) or forbid_flags. 0, or 1
// after logging "Unknown monster flag '%s'." when no word holds the name.
int grab_monster_flags(monster_ego_type *ego, const char *word, bool add);
int grab_monster_flags2(monster_ego_type *ego, const char *word, bool need);
