// Rooms of a dungeon or tower floor: the block map that keeps rooms apart,
// the choice of a room's kind, and the builders of the rooms of fixed shape
// with the routines they share with the cave rooms and vaults.
#pragma once

#include "world/worldpos.h"

// The room kinds that build_room_of_kind offers; 0 is no room.
enum room_kind {
    ROOM_PLAIN = 1,           // maybe with pillars
    ROOM_OVERLAPPING = 2,     // two overlapping rectangles
    ROOM_CROSS = 3,           // a cross of two rectangles
    ROOM_INNER = 4,           // a large room with an inner feature
    ROOM_NEST = 5,            // monster nest
    ROOM_PIT = 6,             // monster pit
    ROOM_LESSER_VAULT = 7,
    ROOM_GREATER_VAULT = 8,
    ROOM_CIRCULAR = 9,
    ROOM_CAVE = 10,           // fractal cave room
    ROOM_RANDOM_VAULT = 11,
    ROOM_SHAPED = 12,         // a distorted circle, maybe with an inner cell
    ROOM_KINDS = 13,
};

// The least depth of each room kind, indexed by kind.
extern const int room_kind_table[ROOM_KINDS];

// A room kind that every try of the room phase offers first, before the
// usual choice; 0 (the default) leaves the choice alone. The tests and
// benchmarks set it to build floors full of one kind.
extern int forced_room_kind;

// One try of the room phase at block (by, bx): the kinds in the order the
// depth and chance give, until one is accepted.
void try_room(const worldpos *wpos, int by, int bx, int Ind);
// False when the depth, the crowding or the kind forbids it (and for a vault
// kind whose plan table offers no plan); otherwise the builder runs and the
// try is used, whether or not it found room.
bool build_room_of_kind(const worldpos *wpos, int by, int bx, int kind, int Ind);
// Reserves the blocks for a room of xsize by ysize grids about block
// (by, bx), records its centre for the tunnels and gives it in (*y, *x).
bool reserve_room_blocks(const worldpos *wpos, int xsize, int ysize, bool crowd, int by, int bx,
                         int *x, int *y);

void place_guard_monsters(const worldpos *wpos, int y, int x, int batches);
void place_nearby_traps(const worldpos *wpos, int y, int x, int dy, int dx, int n);
void scatter_room_treasure(const worldpos *wpos, int y, int x, int n, int Ind);
// Object placement as the rooms ask for it: neither good nor great.
void place_room_object(const worldpos *wpos, int y, int x, int Ind);
// The large room with an inner part: floor and room bits over rows yc - 5 to
// yc + 5 and columns xc - 12 to xc + 12, its outer-wall ring, and the
// inner-wall ring of rows yc - 3 to yc + 3 by columns xc - 10 to xc + 10.
void build_walled_inner_room(const worldpos *wpos, int yc, int xc, bool lit);
// A secret door in the middle of one side of that inner ring.
void place_inner_room_door(const worldpos *wpos, int yc, int xc);
int shape_distance(int dy, int dx, int s1, int s2, int s3, int s4);
void mark_room_flood(const worldpos *wpos, int x, int y, bool lit, int x1, int y1, int x2, int y2);
