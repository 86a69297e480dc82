/*
 * Builds the surface level of a town sector: the border and ground first, then either a map
 * template or a generic layout of roads and blocks, and last the hand-built houses and daylight.
 * The random draws run under a quick generator seeded from the sector and world_seed, so a rebuild
 * repeats the same layout. The generic layout deals a shuffled list of block kinds over a grid of
 * plots. Dwellings go on to place_house_door, which matches each door against the shared house
 * table, so a rebuilt town reuses its known houses instead of adding them again.
 */
#include "world/town_level.h"

#include "cmd/house_door.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/player_texts.h"
#include "core/rand.h"
#include "data/map_template.h"
#include "object/house.h"
#include "world/house_shape.h"
#include "object/store.h"
#include "object/object.h"
#include "world/cave.h"
#include "world/feature.h"
#include "world/grid_special.h"
#include "world/level_util.h"
#include "world/towns.h"

#include <cstring>

// Side draws for a door before the first side that faces the road is taken.
static constexpr int DOOR_SIDE_DRAWS = 1000;

// Indexed by town kind. The null at kind 0 is what sends build_town_level to the generic layout.
static const char *const town_templates[TOWN_KINDS] = {
    nullptr, "t_bree.txt", "t_gondol.txt", "t_minas.txt", "t_lorien.txt", "t_khazad.txt",
};

// Gives null both for a kind outside the table and for kind 0, so the caller treats either as a
// generic town.
const char *town_template_name(int town_kind)
{
    if (town_kind < 0 || town_kind >= TOWN_KINDS)
        return nullptr;
    return town_templates[town_kind];
}

// The same sector always gives the same seed within one world: sector (3, 2) gives 3 + 2 * 64 =
// 131, plus world_seed. House doors are recognised by position, so changing this formula would
// move the doors of generic towns away from the houses already in the table.
static uint32_t town_seed(const worldpos *wpos)
{
    return (uint32_t)(wpos->wx + wpos->wy * 64) + world_seed;
}

static void set_feat(level_cave cave, int y, int x, int feat)
{
    set_grid_feature(cave, y, x, feat);
}

// Does nothing unless the level's grid already exists and the position is on the surface (wz 0).
// The steps overwrite each other, so their order matters: ground, then layout, then houses, then
// light.
void build_town_level(const worldpos *wpos)
{
    level_cave cave = find_level_cave(wpos);
    if (!cave || wpos->wz != 0)
        return;
    int t = town_index_at(wpos->wx, wpos->wy);
    if (t < 0) {
        server_log("TRIED TO GENERATE NON-ALLOCATED TOWN! %s\n", describe_worldpos(0, wpos));
        return;
    }
    int kind = town_list[t].type;
    // An out-of-range kind borrows the ground of kind 0 here; town_template_name gives null for it
    // below, so such a town is generic throughout.
    const town_kind_type *tk = &town_kind_table[kind >= 0 && kind < TOWN_KINDS ? kind : 0];

    for (int x = 0; x < MAX_WID; x++) {
        set_feat(cave, 0, x, FEAT_BORDER);
        set_feat(cave, MAX_HGT - 1, x, FEAT_BORDER);
    }
    for (int y = 0; y < MAX_HGT; y++) {
        set_feat(cave, y, 0, FEAT_BORDER);
        set_feat(cave, y, MAX_WID - 1, FEAT_BORDER);
    }

    {
        // The inner braces end this guard before the layout starts; build_generic_town opens its
        // own from the same seed. feat1_chance is a percentage: 30 would give feat1 on draws 0 to
        // 29 and feat2 on the rest.
        rand_quick_guard quick(town_seed(wpos));
        for (int x = 2; x <= MAX_WID - 3; x++)
            for (int y = 2; y <= MAX_HGT - 3; y++)
                set_feat(cave, y, x, rand_int(100) < tk->feat1_chance ? tk->feat1 : tk->feat2);
    }
    // The random ground stops two grids short of the edge, which leaves this ring just inside the
    // border to be plain grass.
    for (int x = 1; x <= MAX_WID - 2; x++) {
        set_feat(cave, 1, x, FEAT_GRASS);
        set_feat(cave, MAX_HGT - 2, x, FEAT_GRASS);
    }
    for (int y = 1; y <= MAX_HGT - 2; y++) {
        set_feat(cave, y, 1, FEAT_GRASS);
        set_feat(cave, y, MAX_WID - 2, FEAT_GRASS);
    }

    const char *name = town_template_name(kind);
    if (name) {
        int row = 0, col = 0;
        load_map_template(name, wpos, &row, &col, MAX_HGT, MAX_WID, true);
    } else {
        build_generic_town(wpos);
    }
    // Houses built by hand on the sector stand again on the new layout.
    for (int i = 0; i < num_houses; i++)
        if (houses[i].wpos == *wpos && !(houses[i].flags & HF_GENERATED))
            wild_add_uhouse(&houses[i]);

    // Runs last so that the glow also covers what the template, the blocks and the houses put
    // down. At night only grids lit by the layout itself keep a glow.
    if (surface_daytime())
        for (int y = 0; y < MAX_HGT; y++)
            for (int x = 0; x < MAX_WID; x++)
                cave[y][x].info |= CELL_GLOW;
}

// Covers the whole area inside the border, so the ground laid by build_town_level does not show
// through. Ground comes first, then roads, then blocks. Adding, removing or reordering a random
// draw shifts all later ones and so changes the layout of existing towns.
void build_generic_town(const worldpos *wpos)
{
    level_cave cave = find_level_cave(wpos);
    if (!cave)
        return;
    rand_quick_guard quick(town_seed(wpos));

    for (int y = 1; y <= MAX_HGT - 2; y++) {
        for (int x = 1; x <= MAX_WID - 2; x++) {
            // The second draw is made only when the first fails, so trees get 15% of the remaining
            // 25%: about 4% trees, 21% dirt and 75% grass.
            int f = FEAT_DIRT;
            if (rand_int(100) < 75)
                f = FEAT_GRASS;
            else if (rand_int(100) < 15)
                f = FEAT_TREE;
            set_feat(cave, y, x, f);
        }
    }

    // Three roads run across, with floor on rows 9-11, 31-33 and 53-55 and a grass verge on either
    // side. They lie between block rows 0 and 1, 2 and 3, and 4 and 5, which is why draw_door can
    // find the road from the parity of yb.
    for (int r = 0; r <= 44; r += 22) {
        for (int y = r + 8; y <= r + 12; y++)
            for (int x = 5; x <= 193; x++)
                if (cave[y][x].feature != FEAT_FLOOR)
                    set_feat(cave, y, x, FEAT_GRASS);
        for (int y = r + 9; y <= r + 11; y++)
            for (int x = 5; x <= 193; x++)
                set_feat(cave, y, x, FEAT_FLOOR);
    }
    // Six roads run down, the first with floor on columns 19-21 and the last on 179-181. The test
    // for floor keeps their grass verges from cutting the crossing roads laid just before.
    for (int k = 0; k <= 5; k++) {
        for (int x = k * 32 + 18; x <= k * 32 + 22; x++)
            for (int y = 5; y <= 61; y++)
                if (cave[y][x].feature != FEAT_FLOOR)
                    set_feat(cave, y, x, FEAT_GRASS);
        for (int x = k * 32 + 19; x <= k * 32 + 21; x++)
            for (int y = 5; y <= 61; y++)
                set_feat(cave, y, x, FEAT_FLOOR);
    }

    // The deck of blocks: entries 0-7 are the numbered buildings, 8-15 ponds, 16-67 dwellings and
    // 68-71 groves. The first eight are dealt to the centre plots, the other 64 to the rest.
    int list[TOWN_BLOCK_ROWS * TOWN_BLOCK_COLS];
    for (int i = 0; i < 72; i++)
        list[i] = i < 8 ? i : i < 16 ? TOWN_BLOCK_POND : i < 68 ? TOWN_BLOCK_DWELLING : TOWN_BLOCK_GROVE;
    // Stairs replace the last two groves, and only when the sector has a dungeon or tower. Being
    // in the second part of the deck, they land outside the centre.
    const wild_sector_type *w = &wild_grid[wpos->wy][wpos->wx];
    if (w->flags & WILD_HAS_DUNGEON)
        list[70] = TOWN_BLOCK_DOWN_STAIRS;
    if (w->flags & WILD_HAS_TOWER)
        list[71] = TOWN_BLOCK_UP_STAIRS;

    // Draws without repeats: the last live entry fills the gap left by the one taken. If the first
    // draw is 3, block 3 is used, entry 7 moves to slot 3 and the next draw is from 7 entries. A
    // skipped kind 6 still uses up its plot, which stays open ground.
    int n = 8;
    for (int yb = 2; yb <= 3; yb++) {
        for (int xb = 4; xb <= 7; xb++) {
            int i = rand_int(n);
            // The store of kind 6 has no building in the generic town.
            if (list[i] != 6)
                build_town_block(wpos, list[i], yb, xb);
            list[i] = list[n - 1];
            n--;
        }
    }
    // The same dealing over entries 8 to 8 + m - 1, skipping the eight centre plots already
    // filled.
    int m = 64;
    for (int yb = 0; yb < TOWN_BLOCK_ROWS; yb++) {
        for (int xb = 0; xb < TOWN_BLOCK_COLS; xb++) {
            if ((yb == 2 || yb == 3) && xb >= 4 && xb <= 7)
                continue;
            int i = 8 + rand_int(m);
            build_town_block(wpos, list[i], yb, xb);
            list[i] = list[8 + m - 1];
            m--;
        }
    }
}

// The door of a building, on a wall that faces the road next to its block.
static void draw_door(int yb, int xb, int y1, int x1, int y2, int x2, int *dy, int *dx)
{
    // Sides are 0 bottom, 1 top, 2 right, 3 left. For any block two of the four qualify: with yb =
    // 2 and xb = 5 the road lies below and to the left, so sides 0 and 3 are accepted. Each draw
    // therefore succeeds half the time.
    int side = -1;
    for (int tries = 0; tries < DOOR_SIDE_DRAWS; tries++) {
        int s = rand_int(4);
        if ((s == 0 && yb % 2 == 0) || (s == 1 && yb % 2 == 1) || (s == 2 && xb % 2 == 0) ||
            (s == 3 && xb % 2 == 1)) {
            side = s;
            break;
        }
    }
    if (side < 0) {
        server_log("Town block (%d,%d): no door side drawn in %d draws; the road side taken\n",
                   yb, xb, DOOR_SIDE_DRAWS);
        side = yb % 2 == 0 ? 0 : 1;
    }
    switch (side) {
    case 0:
        *dy = y2;
        *dx = x1 + rand_int(x2 - x1 + 1);
        break;
    case 1:
        *dy = y1;
        *dx = x1 + rand_int(x2 - x1 + 1);
        break;
    case 2:
        *dx = x2;
        *dy = y1 + rand_int(y2 - y1 + 1);
        break;
    default:
        *dx = x1;
        *dy = y1 + rand_int(y2 - y1 + 1);
        break;
    }
}

// A free house slot, the table grown when it runs short. Null when the
// table cannot grow any further.
static house_type *next_house_slot()
{
    if (!grow_house_table(1))
        return nullptr;
    // The slot is not claimed yet: num_houses stays as it is until place_house_door has filled the
    // slot and counts it.
    return &houses[num_houses];
}

// Takes over h->owner_record: it ends up in the house table or is released here, so the caller
// must not use it afterwards. The interior size matters only for a house with HF_STOCK, where it
// sets the stock capacity.
void place_house_door(const worldpos *wpos, house_type *h, int dy, int dx, int interior)
{
    level_cave cave = find_level_cave(wpos);
    grid_cell_type *door = &cave[dy][dx];
    set_feat(cave, dy, dx, FEAT_HOUSE_DOOR);
    // A house already known at this door wins. The fresh record is released and the door is tied
    // to the stored one, so owner and price survive a rebuild of the level.
    int found = find_house_at_door(wpos, dy, dx);
    grid_special_type *r = ensure_grid_special(door, SPECIAL_HOUSE_DOOR);
    if (found >= 0) {
        mem_release(h->owner_record, (int32_t)sizeof(house_owner_type));
        if (r)
            r->data.ptr = houses[found].owner_record;
        return;
    }
    house_type *slot = next_house_slot();
    if (!slot) {
        server_log("No room for a house at (%d,%d) of %s\n", dy, dx, describe_worldpos(0, wpos));
        mem_release(h->owner_record, (int32_t)sizeof(house_owner_type));
        if (r)
            r->data.ptr = nullptr;
        return;
    }
    h->dy = (uint8_t)dy;
    h->dx = (uint8_t)dx;
    h->owner_record->owner = 0;
    if (h->flags & HF_STOCK) {
        // One stock place per interior grid, capped at STORE_STOCK_MAX. The allocation waits until
        // a slot is secured, so the early returns above have no stock to release. A size of 0
        // allocates nothing.
        int size = interior < STORE_STOCK_MAX ? interior : STORE_STOCK_MAX;
        if (size < 0)
            size = 0;
        h->stock_size = (int16_t)size;
        if (size) {
            h->stock = (object_type *)mem_allocate((int32_t)(sizeof(object_type) * size));
            std::memset(h->stock, 0, sizeof(object_type) * size);
        }
    }
    *slot = *h;
    // The door and the table entry share one owner record, so a change made through either is seen
    // by both.
    if (r)
        r->data.ptr = slot->owner_record;
    num_houses++;
}

static house_owner_type *new_owner_record(uint32_t price)
{
    house_owner_type *o = (house_owner_type *)mem_allocate((int32_t)sizeof(house_owner_type));
    std::memset(o, 0, sizeof *o);
    o->price = price;
    return o;
}

// Expects the rectangle already filled with wall by build_town_block. A stock house keeps that
// solid filling; the others are hollowed out. With four set, the block becomes four houses that
// share their inner walls.
static void build_town_dwelling(const worldpos *wpos, int yb, int xb, int y1, int x1, int y2, int x2,
                           bool four, bool stock)
{
    level_cave cave = find_level_cave(wpos);
    if (!stock)
        for (int y = y1 + 1; y <= y2 - 1; y++)
            for (int x = x1 + 1; x <= x2 - 1; x++) {
                set_feat(cave, y, x, FEAT_FLOOR);
                cave[y][x].info |= CELL_VAULT;
            }

    if (!four) {
        // The price is 20 * interior * a factor from 81 to 120. A block of 5 by 9 grids has 3 * 7
        // = 21 inside, so it costs from 34020 to 50400.
        int interior = (y2 - y1 - 1) * (x2 - x1 - 1);
        house_type h = {};
        h.owner_record = new_owner_record((uint32_t)(interior * 20 * (81 + rand_int(40))));
        h.x = (uint8_t)x1;
        h.y = (uint8_t)y1;
        h.coords.rect.width = (uint8_t)(x2 - x1 + 1);
        h.coords.rect.height = (uint8_t)(y2 - y1 + 1);
        h.flags = (uint16_t)(stock ? 0x46 : 0x06);
        h.wpos = *wpos;
        int dy, dx;
        draw_door(yb, xb, y1, x1, y2, x2, &dy, &dx);
        place_house_door(wpos, &h, dy, dx, interior);
        return;
    }

    // The cross of walls splits the block into quarters. This relies on even spans, which
    // build_town_block ensures before it sets four; with an odd span the quarters would differ in
    // size while hx and hy describe them as equal.
    int ym = (y1 + y2) / 2, xm = (x1 + x2) / 2;
    for (int x = x1; x <= x2; x++)
        set_feat(cave, ym, x, FEAT_BUILDING_WALL);
    for (int y = y1; y <= y2; y++)
        set_feat(cave, y, xm, FEAT_BUILDING_WALL);
    int hx = (x2 - x1) / 2, hy = (y2 - y1) / 2;
    // One offset serves all four doors, mirrored about the centre. Either u slides them along the
    // top and bottom walls or v along the sides. With x2 - x1 = 8, u is 0 to 2 and the dividing
    // wall is at x1 + 4, so no door meets it.
    int u = 0, v = 0;
    if (rand_int(100) < 75)
        u = rand_int((x2 - x1 - 1) / 2);
    else
        v = rand_int((y2 - y1 - 1) / 2);
    int interior = (hy - 1) * (hx - 1);
    uint32_t price = (uint32_t)(interior * 20 * (81 + rand_int(40)));
    // j runs top left, bottom left, top right, bottom right. The quarters cost the same, but each
    // needs its own owner record because each can belong to someone else. Width hx + 1 counts the
    // shared wall in both neighbours.
    for (int j = 0; j < 4; j++) {
        house_type h = {};
        h.owner_record = new_owner_record(price);
        h.x = (uint8_t)(j < 2 ? x1 : x1 + hx);
        h.y = (uint8_t)(j % 2 == 0 ? y1 : y1 + hy);
        h.coords.rect.width = (uint8_t)(hx + 1);
        h.coords.rect.height = (uint8_t)(hy + 1);
        h.flags = (uint16_t)(stock ? 0x66 : 0x26);
        h.wpos = *wpos;
        int dx = j < 2 ? x1 + u : x2 - u;
        int dy = j % 2 == 0 ? y1 + v : y2 - v;
        place_house_door(wpos, &h, dy, dx, interior);
    }
}

// Plots outside the block grid are ignored. The rectangle is sized by kind, filled with wall, and
// then reworked by the switch; kinds 0 to 6 keep the solid filling and only gain an entrance.
void build_town_block(const worldpos *wpos, int k, int yb, int xb)
{
    level_cave cave = find_level_cave(wpos);
    if (!cave || yb < 0 || yb >= TOWN_BLOCK_ROWS || xb < 0 || xb >= TOWN_BLOCK_COLS)
        return;
    // The plot centre, from which the walls spread by random amounts. Rows 0 and 1 may reach one
    // grid further, on the side away from their road: for yb = 0 the centre is row 5 and y1 is 2
    // to 4.
    int y0 = yb * 11 + 5, x0 = xb * 16 + 12;
    int y1 = y0 - rand_int(yb == 0 ? 3 : 2) - 1;
    int y2 = y0 + rand_int(yb == 1 ? 3 : 2) + 1;
    int x1 = x0 - rand_int(5) - 1;
    int x2 = x0 + rand_int(5) + 1;
    bool four = false, stock = false;

    if (k == TOWN_BLOCK_GROVE) {
        y1 = yb * 11 + 2;
        y2 = yb * 11 + 8;
        x1 = xb * 16 + 7;
        x2 = xb * 16 + 17;
    } else if (k == 7) {
        y1 = y0 - rand_int(2) - 2;
        y2 = y0 + rand_int(2) + 2;
        x1 = x0 - rand_int(2) - 4;
        x2 = x0 + rand_int(2) + 4;
    } else if (k == TOWN_BLOCK_DWELLING) {
        // These larger dwellings are the only ones that may be split in four. Odd spans are
        // trimmed by one: x1 = x0 - 5 and x2 = x0 + 4 span 9, so x2 becomes x0 + 3 and the span 8.
        if (rand_int(100) < 60) {
            y1 = y0 - rand_int(2) - 2;
            int r = rand_int(2);
            y2 = y0 + r + 2;
            x1 = x0 - rand_int(3) - 4;
            int s = rand_int(2);
            x2 = x0 + s + 4;
            if ((x2 - x1) % 2)
                x2 = x0 + s + 3;
            if ((y2 - y1) % 2)
                y2 = y0 + r + 1;
            four = rand_int(100) < 60;
        }
        // Draws 85 to 99 pass, so 15% of dwellings, split or whole, are stock houses.
        stock = rand_int(100) > 84;
    }

    int wall = k == TOWN_BLOCK_DWELLING ? FEAT_HOUSE_WALL : FEAT_BUILDING_WALL;
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++)
            set_feat(cave, y, x, wall);

    int ym = (y1 + y2) / 2, xm = (x1 + x2) / 2;
    switch (k) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7: {
        if (k == 7) {
            for (int y = y1 + 1; y <= y2 - 1; y++)
                for (int x = x1 + 1; x <= x2 - 1; x++) {
                    set_feat(cave, y, x, FEAT_FLOOR);
                    cave[y][x].info |= CELL_GLOW | CELL_ROOM | CELL_NO_PK;
                }
            // The up stairs block calls the same two setters. It is dealt after the centre blocks,
            // so in a sector with a tower its position is the one set last.
            set_level_up_y(wpos, (uint8_t)ym);
            set_level_up_x(wpos, (uint8_t)xm);
        }
        int dy, dx;
        draw_door(yb, xb, y1, x1, y2, x2, &dy, &dx);
        set_feat(cave, dy, dx, FEAT_STORE_ENTRANCE);
        cave[dy][dx].info |= CELL_NO_PK;
        // The entrance grid carries the store number in its special data. If no special can be
        // had, the entrance is still drawn but holds no number.
        grid_special_type *r = ensure_grid_special(&cave[dy][dx], SPECIAL_STORE);
        if (r)
            r->data.value = k;
        for (int y = dy - 1; y <= dy + 1; y++)
            for (int x = dx - 1; x <= dx + 1; x++)
                cave[y][x].info |= CELL_GLOW | CELL_ROOM;
        break;
    }
    case TOWN_BLOCK_POND:
        for (int y = y1; y <= y2; y++)
            for (int x = x1; x <= x2; x++)
                set_feat(cave, y, x, FEAT_DEEP_WATER);
        // Turning the corners to dirt rounds off the rectangle of water.
        set_feat(cave, y1, x1, FEAT_DIRT);
        set_feat(cave, y1, x2, FEAT_DIRT);
        set_feat(cave, y2, x1, FEAT_DIRT);
        set_feat(cave, y2, x2, FEAT_DIRT);
        break;
    case TOWN_BLOCK_DOWN_STAIRS:
    case TOWN_BLOCK_UP_STAIRS:
        for (int y = y1; y <= y2; y++)
            for (int x = x1; x <= x2; x++) {
                // 49% grass and 51% floor, over the whole rectangle, so none of the wall filling
                // remains around the stairs.
                set_feat(cave, y, x, rand_int(100) + 1 <= 49 ? FEAT_GRASS : FEAT_FLOOR);
                cave[y][x].info |= CELL_NO_PK;
            }
        if (k == TOWN_BLOCK_DOWN_STAIRS) {
            set_feat(cave, ym, xm, FEAT_DOWN_STAIR);
            set_level_down_y(wpos, (uint8_t)ym);
            set_level_down_x(wpos, (uint8_t)xm);
            set_level_arrive_y(wpos, (uint8_t)ym);
            set_level_arrive_x(wpos, (uint8_t)xm);
        } else {
            set_feat(cave, ym, xm, FEAT_UP_STAIR);
            set_level_up_y(wpos, (uint8_t)ym);
            set_level_up_x(wpos, (uint8_t)xm);
        }
        break;
    case TOWN_BLOCK_GROVE: {
        // The distance from centre to corner scales the thinning of the trees. The chance is 79%
        // at the centre, 29% at half that distance and nothing at the corners, where 80 - 100 is
        // negative. The floor of 1 keeps the division valid.
        int d = approx_distance(y2, x2, ym, xm);
        if (d < 1)
            d = 1;
        for (int y = y1; y <= y2; y++)
            for (int x = x1; x <= x2; x++) {
                set_feat(cave, y, x, FEAT_GRASS);
                if (rand_int(100) + 1 < 80 - approx_distance(y, x, ym, xm) * 100 / d)
                    set_feat(cave, y, x, FEAT_TREE);
            }
        break;
    }
    case TOWN_BLOCK_DWELLING:
        build_town_dwelling(wpos, yb, xb, y1, x1, y2, x2, four, stock);
        break;
    default:
        break;
    }
}
