#include "world/traps.h"

#include "core/log.h"
#include "core/message.h"
#include "core/rand.h"
#include "data/info_terrain.h"
#include "object/object.h"
#include "player/player.h"
#include "world/cave.h"
#include "world/display.h"
#include "world/feature.h"
#include "world/grid_special.h"
#include "world/level_util.h"
#include "world/view.h"
#include "world/world_tables.h"

namespace {

// Traps lie only inside the level's outer wall.
bool trap_grid_inside(int y, int x)
{
    return y >= 1 && y <= MAX_HGT - 2 && x >= 1 && x <= MAX_WID - 2;
}

constexpr int TRAP_DRAWS = 100;

} // namespace

const trap_type *trap_kind_record(int kind)
{
    if (!tr_info || !tr_head || kind < 0 || kind >= MAX_T_IDX ||
        (uint32_t)kind >= tr_head->max_records)
        return nullptr;
    const trap_type *t = &tr_info[kind];
    if (t->name == 0 || !tr_name || t->name >= tr_head->name_bytes_used)
        return nullptr;
    return t;
}

const char *trap_kind_name(int kind)
{
    const trap_type *t = trap_kind_record(kind);
    return t ? tr_name + t->name : "a trap";
}

void place_random_trap(const worldpos *wpos, int y, int x)
{
    level_cave cave = find_level_cave(wpos);
    if (!cave || !trap_grid_inside(y, x))
        return;
    if (wpos->wz == 0 && wpos->wx == world_options.town_x && wpos->wy == world_options.town_y)
        return;
    int depth = worldpos_depth(wpos);
    if (depth == 200 && wpos->wz == 1)
        return;
    grid_cell_type *g = &cave[y][x];
    if (g->specials)
        return;
    uint32_t family;
    if ((world_feature_flags[g->feature] & FF_FLOOR) || g->feature == FEAT_DEEP_WATER)
        family = TRAP_FLOOR;
    else if (g->feature >= FEAT_CLOSED_DOOR && g->feature <= FEAT_SECRET_DOOR)
        family = TRAP_DOOR;
    else
        return;
    for (int n = 0; n < TRAP_DRAWS; n++) {
        int kind = rand_int(MAX_T_IDX);
        const trap_type *t = trap_kind_record(kind);
        if (!t || t->min_level > depth || !(t->flags & family) || (t->flags & TRAP_SPECIAL_GENE))
            continue;
        if (rand_int(100) >= t->probability)
            continue;
        grid_special_type *r = add_grid_special(g, SPECIAL_TRAP);
        if (!r)
            return;
        r->data.bytes[0] = (uint8_t)kind;
        r->data.bytes[1] = 0;
        return;
    }
    server_log("No trap kind suited the grid after %d draws; none was placed.\n", TRAP_DRAWS);
}

void pick_object_trap(object_type *o_ptr)
{
    if (!o_ptr)
        return;
    for (int n = 0; n < TRAP_DRAWS; n++) {
        int kind = 1 + rand_int(MAX_T_IDX - 1);
        const trap_type *t = trap_kind_record(kind);
        if (!t || 4 * o_ptr->level < 3 * t->min_level || !(t->flags & TRAP_CHEST) ||
            (t->flags & TRAP_SPECIAL_GENE))
            continue;
        if (rand_int(100) >= t->probability)
            continue;
        o_ptr->pval = kind;
        return;
    }
    server_log("No chest trap suited the chest after %d draws; it stays as it was.\n", TRAP_DRAWS);
}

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

void hit_grid_trap(int Ind, int y, int x)
{
    player_type *p = player_at_index(Ind);
    if (!p || !trap_grid_inside(y, x))
        return;
    level_cave cave = find_level_cave(&p->wpos);
    if (!cave)
        return;
    grid_special_type *t = find_grid_special(&cave[y][x], SPECIAL_TRAP);
    if (!t || t->data.bytes[0] == 0)
        return;
    int kind = t->data.bytes[0];
    interrupt_player(Ind, false);
    msg_print(Ind, "You triggered a trap!");
    reveal_trap(&p->wpos, y, x);
    if (trigger_trap_effect(Ind, y, x, nullptr, -1) && !p->trap_ident[kind]) {
        p->trap_ident[kind] = 1;
        msg_print_formatted(Ind, "You identified that trap as %s.", trap_kind_name(kind));
    }
}

void place_trap_kind(int Ind, int kind)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    int y = p->py, x = p->px;
    level_cave cave = find_level_cave(&p->wpos);
    if (!cave || !trap_grid_inside(y, x))
        return;
    grid_cell_type *g = &cave[y][x];
    bool door = g->feature == FEAT_OPEN_DOOR ||
                (g->feature >= FEAT_CLOSED_DOOR && g->feature <= FEAT_DOOR_LAST);
    if (!(world_feature_flags[g->feature] & FF_FLOOR) && !door) {
        msg_print(Ind, "Inappropriate grid feature type!");
        return;
    }
    if (g->specials) {
        msg_print(Ind, "Cave-Special already exists!");
        return;
    }
    // Kind 0 is no trap at all: a record holding it would never go off.
    if (kind < 1 || kind >= MAX_T_IDX) {
        msg_print(Ind, "Trap index is out of range!");
        return;
    }
    const trap_type *t = trap_kind_record(kind);
    if (!t) {
        msg_print(Ind, "Specified no. of trap does not exist!");
        return;
    }
    if (worldpos_depth(&p->wpos) < t->min_level)
        msg_print(Ind, "Warning: The trap is out of depth!");
    if (!(t->flags & (door ? TRAP_DOOR : TRAP_FLOOR))) {
        msg_print(Ind, "Feature type(door/floor) is not proper!");
        return;
    }
    grid_special_type *r = add_grid_special(g, SPECIAL_TRAP);
    if (!r)
        return;
    r->data.bytes[0] = (uint8_t)kind;
    r->data.bytes[1] = 0;
}

// Placeholder: the trap effects are not built; no trap does anything and nothing is learnt.
bool trigger_trap_effect(int Ind, int y, int x, object_type *o_ptr, int item)
{
    (void)Ind; (void)y; (void)x; (void)o_ptr; (void)item;
    return false;
}
