#include "world/traps.h"

// Placeholder: trap placement is not built; no trap is laid.
void place_random_trap(const worldpos *wpos, int y, int x)
{
    (void)wpos; (void)y; (void)x;
}

// Placeholder: the trap kinds' chest and generation flags are not named yet; no chest trap is
// chosen and the chest's pval stays as it was (untrapped).
void pick_object_trap(object_type *o_ptr)
{
    (void)o_ptr;
}

#include "world/cave.h"
#include "world/display.h"
#include "world/grid_special.h"
#include "world/view.h"

void reveal_trap(const worldpos *wpos, int y, int x)
{
    level_cave cave = find_level_cave(wpos);
    if (!cave || y < 0 || y >= MAX_HGT || x < 0 || x >= MAX_WID)
        return;
    grid_special_type *t = find_grid_special(&cave[y][x], SPECIAL_TRAP);
    if (!t)
        return;
    t->data.bytes[1] = 1;
    remember_grid_for_level(wpos, y, x);
    redraw_grid_for_level(wpos, y, x);
}

// Placeholder: the trap effects are not built; no trap does anything and nothing is learnt.
bool trigger_trap_effect(int Ind, int y, int x, object_type *o_ptr, int item)
{
    (void)Ind; (void)y; (void)x; (void)o_ptr; (void)item;
    return false;
}
