// Town levels: the surface level of a town sector is laid out anew every
// time it is generated. The five template towns draw their map template on a
// ground of their kind; the generic town is built by rule from roads and 72
// blocks. All of it comes from the sector and the world seed, so the same
// town comes out every time and its dwellings find their saved houses again
// by their doors.
#pragma once

#include "world/worldpos.h"

// Blocks of the generic town: 6 rows by 12 columns.
constexpr int TOWN_BLOCK_ROWS = 6;
constexpr int TOWN_BLOCK_COLS = 12;

// Block kinds of the generic town besides the store kinds 0 to 7.
constexpr int TOWN_BLOCK_POND = 10;
constexpr int TOWN_BLOCK_DOWN_STAIRS = 11;
constexpr int TOWN_BLOCK_GROVE = 12;
constexpr int TOWN_BLOCK_DWELLING = 13;
constexpr int TOWN_BLOCK_UP_STAIRS = 15;

// The map template of each town kind; null for the generic town.
const char *town_template_name(int town_kind);

struct house_type;
// Hangs a prepared house's door (feature 25 and its grid record) at (dy, dx)
// of a level in memory. A saved house with that door keeps its record and
// owner and the prepared owner record is released; otherwise the house joins
// the table with owner 0 and, for a stock house, min(interior, 48) stock
// slots. When the table is full the door gets no owner record, the prepared
// one is released and a line is logged.
void place_house_door(const worldpos *wpos, house_type *h, int dy, int dx, int interior);

// Builds the town level of a surface sector whose level is in memory.
void build_town_level(const worldpos *wpos);
void build_generic_town(const worldpos *wpos);
void build_town_block(const worldpos *wpos, int k, int yb, int xb);
