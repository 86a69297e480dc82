// The skill file ("s_info.txt") and the town-building files: store types
// ("st_info.txt"), store owners ("ow_info.txt") and building actions
// ("ba_info.txt"). The records live in player/skills.h, object/store.h and
// object/building.h.
#pragma once

#include "object/store.h"

#include <cstdio>

// Allocate one file's zeroed array, header and blocks (freeing any earlier
// ones) and set the block sizes for its parse.
void alloc_s_info();
void alloc_st_info();
void alloc_ow_info();
void alloc_ba_info();

// Each reads an open file with the line buffer (PARSE_LINE_SIZE bytes) into
// its array and returns 0 or the error code.
int parse_s_info(FILE *fp, char *buf);
int parse_st_info(FILE *fp, char *buf);
int parse_ow_info(FILE *fp, char *buf);
int parse_ba_info(FILE *fp, char *buf);

// Adds a race or class name to the owner's disfavoured (category 0) or
// favoured (category 1) customers. 0, or 1 after logging the unknown name.
int grab_owner_flags(store_owner_type *owner, int category, const char *word);
