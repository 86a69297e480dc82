/*
 * Holds the grid of wilderness sectors and answers questions about the stairs of a level. A
 * position is first checked against the grid; its staircase and arrival bytes then come from the
 * sector on the surface or from the floor record elsewhere, through one shared pointer lookup. The
 * can_go functions also weigh the restriction flags of the tower or dungeon, while the level_has
 * functions go by position, sector flags and floor count alone. Nothing here creates towers,
 * dungeons or floors, so their pointers and counts must be set beforehand.
 */
#include "world/worldpos.h"

#include <cstdlib>

// Static storage starts zeroed, so until it is filled each sector has no flags and null tower and
// dungeon pointers, which the lookups below accept.
wild_sector_type wild_grid[MAX_WILD_Y][MAX_WILD_X];

static wild_sector_type *sector_of(const worldpos *wpos)
{
    if (!worldpos_in_world(wpos))
        return nullptr;
    return &wild_grid[wpos->wy][wpos->wx];
}

void copy_worldpos(worldpos *dest, const worldpos *src)
{
    dest->wx = src->wx;
    dest->wy = src->wy;
    dest->wz = src->wz;
}

// The six staircase and arrival bytes live in the sector on the surface and in
// the floor record elsewhere; a level that does not exist reads 0 and ignores
// writes.
enum stair_byte { DOWN_X, DOWN_Y, UP_X, UP_Y, ARRIVE_X, ARRIVE_Y };

static uint8_t *stair_byte_of(const worldpos *wpos, stair_byte which)
{
    // Both lists copied into this array must keep the order of stair_byte, which indexes it: UP_X
    // is 2, so up_x must stand third in each.
    uint8_t *base[6];
    wild_sector_type *w = sector_of(wpos);
    if (!w)
        return nullptr;
    if (wpos->wz == 0) {
        uint8_t *b[6] = {&w->down_x, &w->down_y, &w->up_x, &w->up_y, &w->arrive_x, &w->arrive_y};
        for (int i = 0; i < 6; i++)
            base[i] = b[i];
    } else {
        stack_floor_type *f = find_stack_floor(wpos);
        if (!f)
            return nullptr;
        uint8_t *b[6] = {&f->down_x, &f->down_y, &f->up_x, &f->up_y, &f->arrive_x, &f->arrive_y};
        for (int i = 0; i < 6; i++)
            base[i] = b[i];
    }
    return base[which];
}

static void set_stair_byte(const worldpos *wpos, stair_byte which, uint8_t value)
{
    uint8_t *p = stair_byte_of(wpos, which);
    if (p)
        *p = value;
}

static uint8_t get_stair_byte(const worldpos *wpos, stair_byte which)
{
    uint8_t *p = stair_byte_of(wpos, which);
    return p ? *p : 0;
}

void set_level_down_x(const worldpos *wpos, uint8_t value) { set_stair_byte(wpos, DOWN_X, value); }
void set_level_down_y(const worldpos *wpos, uint8_t value) { set_stair_byte(wpos, DOWN_Y, value); }
void set_level_up_x(const worldpos *wpos, uint8_t value) { set_stair_byte(wpos, UP_X, value); }
void set_level_up_y(const worldpos *wpos, uint8_t value) { set_stair_byte(wpos, UP_Y, value); }
void set_level_arrive_x(const worldpos *wpos, uint8_t value) { set_stair_byte(wpos, ARRIVE_X, value); }
void set_level_arrive_y(const worldpos *wpos, uint8_t value) { set_stair_byte(wpos, ARRIVE_Y, value); }
uint8_t level_down_x(const worldpos *wpos) { return get_stair_byte(wpos, DOWN_X); }
uint8_t level_down_y(const worldpos *wpos) { return get_stair_byte(wpos, DOWN_Y); }
uint8_t level_up_x(const worldpos *wpos) { return get_stair_byte(wpos, UP_X); }
uint8_t level_up_y(const worldpos *wpos) { return get_stair_byte(wpos, UP_Y); }
uint8_t level_arrive_x(const worldpos *wpos) { return get_stair_byte(wpos, ARRIVE_X); }
uint8_t level_arrive_y(const worldpos *wpos) { return get_stair_byte(wpos, ARRIVE_Y); }

// Going up in a dungeon and going down in a tower both lead back towards the
// surface; the two rules below are mirror images of each other.
bool can_go_up_from(const worldpos *wpos, int mode)
{
    wild_sector_type *w = sector_of(wpos);
    if (!w)
        return false;
    // The surface takes the tower here, since going up from wz 0 means entering it.
    level_stack_type *d = wpos->wz < 0 ? w->dungeon : w->tower;
    if (!d)
        return (w->flags & WILD_HAS_TOWER) != 0;
    // These flags bind staircases only. The entry flag counts on the surface, the exit flag on the
    // floor next to it, and the travel flag on any floor but not on the surface.
    if (mode & 1) {
        if (wpos->wz == 0) {
            if (d->flags2 & DF2_NO_ENTRY_STAIR)
                return false;
        } else if (wpos->wz == -1) {
            if (d->flags2 & DF2_NO_EXIT_STAIR)
                return false;
            if (d->flags2 & DF2_NO_TRAVEL_UP)
                return false;
        } else if (d->flags2 & DF2_NO_TRAVEL_UP) {
            return false;
        }
    }
    if (wpos->wz < 0)
        return !(d->flags1 & (DF1_NO_UP | DF1_FORCE_DOWN)) && !(d->flags2 & DF2_IRON);
    if (wpos->wz == 0)
        return (w->flags & WILD_HAS_TOWER) != 0;
    // The top floor has nothing above it: with 5 floors, wz 4 gives true and wz 5 gives false.
    return wpos->wz < d->floor_count;
}

bool can_go_down_from(const worldpos *wpos, int mode)
{
    wild_sector_type *w = sector_of(wpos);
    if (!w)
        return false;
    level_stack_type *d = wpos->wz > 0 ? w->tower : w->dungeon;
    if (!d)
        return (w->flags & WILD_HAS_DUNGEON) != 0;
    if (mode & 1) {
        if (wpos->wz == 0) {
            if (d->flags2 & DF2_NO_ENTRY_STAIR)
                return false;
        } else if (wpos->wz == 1) {
            if (d->flags2 & DF2_NO_EXIT_STAIR)
                return false;
            if (d->flags2 & DF2_NO_TRAVEL_DOWN)
                return false;
        } else if (d->flags2 & DF2_NO_TRAVEL_DOWN) {
            return false;
        }
    }
    // NO_UP and FORCE_DOWN bar a descent here, because down is the way back to the surface in a
    // tower.
    if (wpos->wz > 0)
        return !(d->flags1 & (DF1_NO_UP | DF1_FORCE_DOWN)) && !(d->flags2 & DF2_IRON);
    if (wpos->wz == 0)
        return (w->flags & WILD_HAS_DUNGEON) != 0;
    // Negating wz gives the floor number: with 4 floors, -3 may go down and -4 may not.
    return -wpos->wz < d->floor_count;
}

// Ignores the restriction flags that can_go_up_from obeys. Below the surface it answers true
// without checking that the dungeon exists.
bool level_has_up(const worldpos *wpos)
{
    wild_sector_type *w = sector_of(wpos);
    if (!w)
        return false;
    if (wpos->wz < 0)
        return true;
    if (wpos->wz == 0)
        return (w->flags & WILD_HAS_TOWER) != 0;
    return w->tower && wpos->wz < w->tower->floor_count;
}

bool level_has_down(const worldpos *wpos)
{
    wild_sector_type *w = sector_of(wpos);
    if (!w)
        return false;
    if (wpos->wz > 0)
        return true;
    if (wpos->wz == 0)
        return (w->flags & WILD_HAS_DUNGEON) != 0;
    return w->dungeon && -wpos->wz < w->dungeon->floor_count;
}
