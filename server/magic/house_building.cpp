#include "magic/house_building.h"

#include "core/memory.h"
#include "core/message.h"
#include "object/house.h"
#include "player/id_table.h"
#include "player/pending.h"
#include "player/player.h"
#include "world/cave.h"
#include "world/feature.h"
#include "world/house_shape.h"
#include "world/towns.h"
#include "world/world_tables.h"
#include "world/worldpos.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// One player's build in progress.
struct house_builder_type {
    int32_t builder;            // the builder's character id; 0 when over
    int corner_x, corner_y;     // where the current straight segment began
    int last_x, last_y;         // the builder's previous grid
    int min_x, min_y, max_x, max_y;
    int start_x, start_y;       // the door
    uint8_t direction;          // bits of the current segment; 0 before the first step
    int budget;                 // steps left
    int outline_count;          // bytes of outline used
    int8_t outline[HOUSE_OUTLINE_BYTES]; // (dx, dy) per finished segment, ended by 0, 0
    worldpos wpos;
    bool no_floor, jail;
    house_owner_type owner;
    house_builder_type *next;
};

house_builder_type *house_builders = nullptr;

// Segment direction bits.
constexpr uint8_t DIR_EAST = 1, DIR_WEST = 2, DIR_SOUTH = 4, DIR_NORTH = 8;

// Steps one casting of the effect gives.
constexpr int BUILD_BUDGET = 25;

// Whether a grid may be walled by the walk: plain ground, not part of a
// house, a door, stairs, an entrance, anything hung with a special, or a
// grid the level protects.
bool may_wall(const grid_cell_type *c)
{
    int f = c->feature;
    if (c->info & (CELL_VAULT | CELL_PERMANENT_VAULT))
        return false;
    if (c->specials)
        return false;
    if (f == FEAT_UP_STAIR || f == FEAT_DOWN_STAIR || f == FEAT_STORE_ENTRANCE ||
        f == FEAT_WAY_STONE || f == FEAT_HOUSE_DOOR || f == FEAT_HOUSE_DOOR_OPEN ||
        f == FEAT_HOUSE_WALL)
        return false;
    return !feature_has_flag(f, FF_DOOR) && !feature_has_flag(f, FF_PROTECTED) &&
           !feature_has_flag(f, FF_PERMANENT);
}

// Appends a pair to the outline; false when its end mark would no longer fit.
bool append_pair(house_builder_type *b, int dx, int dy)
{
    if (b->outline_count + 2 > HOUSE_OUTLINE_BYTES - 2)
        return false;
    b->outline[b->outline_count++] = (int8_t)dx;
    b->outline[b->outline_count++] = (int8_t)dy;
    return true;
}

// Unlinks and frees every finished record and every record of a character
// that no longer exists; gives the player's own record, or null.
house_builder_type *prune_builders(int32_t id)
{
    house_builder_type *own = nullptr;
    for (house_builder_type **link = &house_builders; *link;) {
        house_builder_type *b = *link;
        if (!b->builder || (b->builder != id && !player_id_name(b->builder))) {
            *link = b->next;
            delete b;
            continue;
        }
        if (b->builder == id)
            own = b;
        link = &b->next;
    }
    return own;
}

int fail_build(int Ind, player_type *p, house_builder_type *b)
{
    msg_print(Ind, "Your house building attempt has failed");
    b->builder = 0;
    p->move_hook = nullptr;
    p->update |= PU_RECALC_VIEW;
    return 0;
}

// The walk came back to the door: the outline becomes a house when the
// house code accepts it.
int close_house(int Ind, player_type *p, house_builder_type *b, int x, int y)
{
    b->builder = 0;
    p->move_hook = nullptr;
    p->update |= PU_RECALC_VIEW;
    if (!append_pair(b, x - b->corner_x, y - b->corner_y) || !grow_house_table(1)) {
        msg_print(Ind, "Your house was built unsoundly");
        return 1;
    }
    house_type h{};
    if (b->outline_count == 8 || b->outline_count == 10) {
        h.x = (uint8_t)b->min_x;
        h.y = (uint8_t)b->min_y;
        h.flags = HF_RECT;
        h.coords.rect.width = (uint8_t)(b->max_x - b->min_x + 1);
        h.coords.rect.height = (uint8_t)(b->max_y - b->min_y + 1);
        h.dx = (uint8_t)(b->start_x - b->min_x);
        h.dy = (uint8_t)(b->start_y - b->min_y);
    } else {
        h.x = (uint8_t)b->start_x;
        h.y = (uint8_t)b->start_y;
        h.flags = 0;
        h.coords.poly = (int8_t *)mem_allocate(HOUSE_OUTLINE_BYTES);
        std::memcpy(h.coords.poly, b->outline, HOUSE_OUTLINE_BYTES);
    }
    if (b->no_floor)
        h.flags |= HF_NO_FLOOR;
    if (b->jail)
        h.flags |= HF_JAIL;
    h.wpos = b->wpos;
    if (b->outline_count <= 7 || !walk_house_area(&h, HOUSE_CHECK, nullptr)) {
        msg_print(Ind, "Your house was built unsoundly");
        if (!(h.flags & HF_RECT))
            mem_release(h.coords.poly, HOUSE_OUTLINE_BYTES);
        return 1;
    }
    h.owner_record = (house_owner_type *)mem_allocate((int32_t)sizeof(house_owner_type));
    *h.owner_record = b->owner;
    h.owner_record->price = house_build_price(b->max_x - b->min_x, b->max_y - b->min_y);
    houses[num_houses] = h;
    wild_add_uhouse(&houses[num_houses]);
    num_houses++;
    if (p->houses_owned < 255)
        p->houses_owned++;
    msg_print(Ind, "You have completed your house");
    return 1;
}

} // namespace

uint32_t house_build_price(int width, int height)
{
    int64_t area = (int64_t)std::max(width, 0) * std::max(height, 0);
    // The square of the area overflows 64 bits only far beyond any level.
    area = std::min<int64_t>(area, 1 << 20);
    return (uint32_t)std::min<int64_t>(area * area * 400, UINT32_MAX);
}

void house_creation(int Ind, bool floor, bool jail)
{
    player_type *p = player_at_index(Ind);
    std::printf("floor: %d jail: %d\n", floor ? 1 : 0, jail ? 1 : 0);
    if (!p || p->wpos.wz != 0 || !worldpos_in_world(&p->wpos))
        return;
    const wild_sector_type *w = &wild_grid[p->wpos.wy][p->wpos.wx];
    if (w->terrain == TERRAIN_TOWN || w->level <= 2)
        return;
    if (house_alloc - num_houses < 32 && !grow_house_table(32))
        return;
    char options[3] = {floor ? 'Y' : 'N', jail ? 'Y' : 'N', 0};
    p->move_hook = house_build_step;
    house_build_step(Ind, options);
}

int house_build_step(int Ind, const char *options)
{
    player_type *p = player_at_index(Ind);
    level_cave cave = p ? find_level_cave(&p->wpos) : nullptr;
    if (!cave)
        return 0;
    house_builder_type *b = prune_builders(p->id);
    if (b && options) {
        b->budget += BUILD_BUDGET;
        return 1;
    }
    if (!b && !options)
        return 0;
    int x = p->px, y = p->py;
    if (!b) {
        if (!in_cave(y, x))
            return 0;
        grid_cell_type *start = &cave[y][x];
        if (start->feature == FEAT_HOUSE_WALL || !may_wall(start)) {
            msg_print(Ind, "Your foundations were laid insecurely");
            p->move_hook = nullptr;
            return 0;
        }
        b = new house_builder_type{};
        b->builder = p->id;
        b->corner_x = b->last_x = b->min_x = b->max_x = b->start_x = x;
        b->corner_y = b->last_y = b->min_y = b->max_y = b->start_y = y;
        b->budget = BUILD_BUDGET;
        b->wpos = p->wpos;
        b->no_floor = options[0] != 'Y';
        b->jail = options[0] && options[1] == 'Y';
        b->owner.creator = p->dna;
        b->owner.owner = (uint32_t)p->id;
        b->owner.owner_type = OT_PLAYER;
        set_grid_feature(cave, y, x, FEAT_HOUSE_DOOR_OPEN);
        b->next = house_builders;
        house_builders = b;
        return 1;
    }

    if (!(p->wpos == b->wpos) || !in_cave(y, x))
        return fail_build(Ind, p, b);
    b->min_x = std::min(b->min_x, x);
    b->max_x = std::max(b->max_x, x);
    b->min_y = std::min(b->min_y, y);
    b->max_y = std::max(b->max_y, y);
    uint8_t d = x > b->last_x ? DIR_EAST : x < b->last_x ? DIR_WEST : 0;
    if (y != b->last_y) {
        if (d)
            b->budget = 0;   // a diagonal step
        d = y > b->last_y ? DIR_SOUTH : DIR_NORTH;
    }
    if (d != b->direction) {
        if (b->direction && !append_pair(b, b->last_x - b->corner_x, b->last_y - b->corner_y))
            return fail_build(Ind, p, b);
        b->corner_x = b->last_x;
        b->corner_y = b->last_y;
        b->direction = d;
    }
    b->last_x = x;
    b->last_y = y;
    if (x == b->start_x && y == b->start_y && b->budget > 0)
        return close_house(Ind, p, b, x, y);
    grid_cell_type *c = &cave[y][x];
    if (!may_wall(c))
        return fail_build(Ind, p, b);
    set_grid_feature(cave, y, x, FEAT_GRANITE);
    if (--b->budget > 0)
        return 1;
    return fail_build(Ind, p, b);
}

void forget_house_builders()
{
    while (house_builders) {
        house_builder_type *b = house_builders;
        house_builders = b->next;
        delete b;
    }
}
