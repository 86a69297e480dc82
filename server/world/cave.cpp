/*
 * Puts the grids of a level in memory and takes them out again, and builds and removes the stacks
 * of floors above and below the surface. A position leads to one slot, either in its wilderness
 * sector or in a floor of a stack, and a null slot means the level is not in memory. Grid writers
 * here keep two things in step: the feature byte and the sight bitmap stored in the same block.
 * Removing a stack frees its floors first, through the same release as a single level, and stops
 * while players are still counted on one.
 */
#include "world/cave.h"

#include "core/log.h"
#include "core/memory.h"
#include "data/guild_hall.h"
#include "monster/monster.h"
#include "object/object.h"
#include "world/grid_special.h"
#include "world/towns.h"
#include "world/world_tables.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

// The row table, the sight bitmap and all rows of a level are one block, so
// that a level leaves memory in one release and its pages go back to the
// system.

static level_cave *cave_slot_of(const worldpos *wpos)
{
    if (!worldpos_in_world(wpos))
        return nullptr;
    if (wpos->wz == 0)
        return &wild_grid[wpos->wy][wpos->wx].cave;
    // A floor has a slot only while its stack exists, so a depth without a floor gives nullptr,
    // which callers must test before they look into the slot itself.
    stack_floor_type *floor = find_stack_floor(wpos);
    return floor ? &floor->cave : nullptr;
}

// Refuses a grid outside the level, a permanent feature, or a pile holding an object with name1
// from 1 to 254 whose flags include TR4_SPECIAL_GENE. Other objects do not protect the grid, so a
// caller that overwrites it must deal with them.
bool grid_is_replaceable(level_cave cave, int y, int x)
{
    if (!cave || y < 0 || y >= MAX_HGT || x < 0 || x >= MAX_WID)
        return false;
    grid_cell_type *c = &cave[y][x];
    if (feature_is_permanent(c->feature))
        return false;
    // The pile is walked with a bound, so a damaged chain cannot loop forever.
    int guard = 0;
    for (int idx = c->first_object; idx > 0 && idx < MAX_O_IDX && guard < MAX_O_IDX; guard++) {
        object_type *o = &o_list[idx];
        if (o->name1 >= 1 && o->name1 <= 254) {
            uint32_t f1, f2, f3, f4, f5, esp;
            get_object_flags(o, &f1, &f2, &f3, &f4, &f5, &esp);
            if (f4 & TR4_SPECIAL_GENE)
                return false;
        }
        idx = o->next_object;
    }
    return true;
}

int32_t level_caves_in_memory = 0;

void alloc_level_cave(const worldpos *wpos)
{
    level_cave *slot = cave_slot_of(wpos);
    if (!slot || *slot)
        return;
    // One zeroed block holds everything. Zeroed sight bits would mean that sight passes nowhere,
    // so the bitmap is rebuilt from the features before the slot is set.
    char *block = (char *)mem_allocate(CAVE_BLOCK_BYTES);
    std::memset(block, 0, (size_t)CAVE_BLOCK_BYTES);
    level_cave rows = (level_cave)block;
    grid_cell_type *cells = (grid_cell_type *)(block + CAVE_CELLS_OFFSET);
    // Row y starts at cell y * 198, so row 2 starts at cell 396. level_grid computes the same
    // address without reading this table, so the row pointers must never be swapped or redirected.
    for (int y = 0; y < MAX_HGT; y++)
        rows[y] = cells + (size_t)y * MAX_WID;
    // Every grid holds feature 0.
    refresh_level_sight(rows);
    *slot = rows;
    level_caves_in_memory++;
}

void clear_grid(level_cave cave, int y, int x)
{
    // The bytes are cleared directly because assigning a feature is forbidden. That bypasses the
    // bitmap, so set_grid_feature follows to correct the grid's sight bit.
    std::memset((void *)&cave[y][x], 0, sizeof(grid_cell_type));
    set_grid_feature(cave, y, x, 0);
}

// The specials pointer is copied, not the chain behind it. Afterwards both grids point at the same
// chain, and one of them must give it up before free_level_cave releases the chains grid by grid.
void copy_grid(level_cave cave, int y, int x, const grid_cell_type &from)
{
    std::memcpy((void *)&cave[y][x], &from, sizeof(grid_cell_type));
    set_grid_feature(cave, y, x, from.feature);
}

// Every grid's sight bit set to one value (the padding past the last column
// stays clear, as set_grid_feature leaves it).
static void fill_level_sight(level_cave cave, bool pass)
{
    uint64_t *bits = level_sight_bits(cave);
    for (int y = 0; y < MAX_HGT; y++)
        for (int k = 0; k < SIGHT_ROW_WORDS; k++) {
            // With 198 columns a row takes 4 words: the first three are full, and the last has 6
            // columns left, giving the mask 63. Full words are handled apart because shifting a
            // 64-bit value by 64 is undefined.
            int left = MAX_WID - 64 * k;
            uint64_t row = left >= 64 ? ~0ull : left > 0 ? (1ull << left) - 1 : 0;
            bits[y * SIGHT_ROW_WORDS + k] = pass ? row : 0;
        }
}

void clear_all_grids(level_cave cave)
{
    for (int y = 0; y < MAX_HGT; y++)
        std::memset((void *)cave[y], 0, sizeof(grid_cell_type) * MAX_WID);
    fill_level_sight(cave, feature_lets_sight_pass(0));
}

void set_all_grid_features(level_cave cave, int feat)
{
    // Only the low byte is stored, so 300 becomes 44. The sight test below must use this same
    // byte, or the bitmap would disagree with the grids.
    uint8_t value = (uint8_t)feat;
    for (int y = 0; y < MAX_HGT; y++) {
        grid_cell_type *row = cave[y];
        // Six grids a turn of the loop (a row is 33 sixes): one store each.
#pragma GCC unroll 6
        for (int x = 0; x < MAX_WID; x++)
            row[x].feature.value = value;
    }
    fill_level_sight(cave, feature_lets_sight_pass(value));
}

void set_grid_row_features(level_cave cave, int y, int x0, int n, const uint8_t *feats)
{
    grid_cell_type *row = cave[y];
    uint64_t *bits = level_sight_bits(cave) + y * SIGHT_ROW_WORDS;
    // A word of the sight bitmap at a time: the run's bits in it replaced.
    for (int x = x0, end = x0 + n; x < end;) {
        int k = x >> 6, stop = std::min(end, (k + 1) * 64);
        // Marks the bits of this word that belong to the run. For x0 = 60 and n = 10, the first
        // turn covers bits 60 to 63 of word 0 and the second bits 0 to 5 of word 1; neighbours
        // outside the run keep their bits.
        uint64_t run = (~0ull << (x & 63)) & (~0ull >> (63 - ((stop - 1) & 63)));
        uint64_t pass = 0;
        for (; x < stop; x++) {
            uint8_t f = feats[x - x0];
            row[x].feature.value = f;
            pass |= (uint64_t)feature_lets_sight_pass(f) << (x & 63);
        }
        bits[k] = (bits[k] & ~run) | pass;
    }
}

void refresh_level_sight(level_cave cave)
{
    // refresh_all_level_sight passes every slot it finds, including those of levels that are not
    // in memory.
    if (!cave)
        return;
    uint64_t *bits = level_sight_bits(cave);
    std::memset(bits, 0, (size_t)CAVE_SIGHT_BYTES);
    for (int y = 0; y < MAX_HGT; y++)
        for (int x = 0; x < MAX_WID; x++)
            if (feature_lets_sight_pass(cave[y][x].feature))
                bits[y * SIGHT_ROW_WORDS + (x >> 6)] |= 1ull << (x & 63);
}

void refresh_all_level_sight()
{
    for (int wy = 0; wy < MAX_WILD_Y; wy++)
        for (int wx = 0; wx < MAX_WILD_X; wx++) {
            wild_sector_type *w = &wild_grid[wy][wx];
            refresh_level_sight(w->cave);
            for (level_stack_type *stack : {w->tower, w->dungeon})
                if (stack && stack->floors)
                    for (int n = 0; n < stack->floor_count; n++)
                        refresh_level_sight(stack->floors[n].cave);
        }
}

void free_level_cave(const worldpos *wpos)
{
    level_cave *slot = cave_slot_of(wpos);
    if (!slot || !*slot)
        return;
    // This happens while the slot still points at the grids, so the level can still be found by
    // its position during the clean-up.
    if (wpos->wz != 0) {
        clear_level_monsters(wpos);
        purge_level_objects(wpos);
    } else {
        save_guild_halls(wpos);
    }
    // Each turn removes the head of the chain, so the loop ends only because remove_grid_special
    // unlinks what it is given.
    level_cave cave = *slot;
    // The facts hung on grids live exactly as long as the grids.
    for (int y = 0; y < MAX_HGT; y++)
        for (int x = 0; x < MAX_WID; x++)
            while (cave[y][x].specials)
                remove_grid_special(&cave[y][x], cave[y][x].specials);
    // The row table is the start of the block, so this one release also frees the bitmap and the
    // cells. The size must match the one allocated.
    mem_release(cave, CAVE_BLOCK_BYTES);
    *slot = nullptr;
    level_caves_in_memory--;
}

// A nonzero kind takes the levels, the floor count and the choice of tower or dungeon from its
// rule, ignoring those arguments, while the flags of both are combined. Kind 0 uses the arguments
// as given.
void adddungeon(const worldpos *wpos, int base_level, int floor_count, uint32_t flags1,
                uint32_t flags2, const char *text_a, const char *text_b, bool tower, int kind)
{
    if (!worldpos_in_world(wpos))
        return;
    wild_sector_type *w = &wild_grid[wpos->wy][wpos->wx];
    const world_dungeon_rule_type *rule = nullptr;
    if (kind) {
        rule = world_dungeon_rule(kind);
        if (!rule) {
            server_log("adddungeon: no dungeon kind %d at (%d,%d)\n", kind, wpos->wx, wpos->wy);
            return;
        }
        // Must come before the test for an existing stack, which has to look at the side the rule
        // chose.
        tower = (rule->flags1 & DF1_TOWER) != 0;
    }

    // A stack that already stands here keeps its floors: the town builder asks
    // for its dungeons on every generation, and a restored world must not lose
    // the stored floors of its start town.
    if (tower ? w->tower : w->dungeon)
        return;

    if (tower) {
        if (w->flags & WILD_TOWER_REMOVING)
            return;
        w->flags |= WILD_HAS_TOWER;
    } else {
        if (w->flags & WILD_DUNGEON_REMOVING)
            return;
        w->flags |= WILD_HAS_DUNGEON;
    }

    level_stack_type *d = (level_stack_type *)mem_allocate((int32_t)sizeof(level_stack_type));
    std::memset(d, 0, sizeof *d);
    d->kind = (uint16_t)kind;

    uint32_t working2;
    if (rule) {
        d->base_level = rule->min_level;
        // Both end levels count: a rule from level 10 to 29 gives 20 floors.
        d->floor_count = (uint8_t)((rule->max_level - rule->min_level + 1) % 256);
        d->flags1 = flags1 | rule->flags1;
        working2 = flags2 | rule->flags2 | DF2_RANDOM;
    } else {
        d->base_level = (uint16_t)base_level;
        d->floor_count = (uint8_t)floor_count;
        d->flags1 = flags1;
        working2 = flags2;
    }

    bool town_sector = false;
    for (int i = 0; i < town_count; i++) {
        if (town_list[i].x == wpos->wx && town_list[i].y == wpos->wy) {
            town_sector = true;
            break;
        }
    }
    // Every stack gets DF2_IRON. One under the central town gets nothing more, one in another town
    // adds DF2_IRONFIX2, and one in the wilds adds DF2_IRONRND1.
    if (town_sector) {
        if (wpos->wx == WILD_CENTRE_X && wpos->wy == WILD_CENTRE_Y)
            working2 |= DF2_IRON;
        else
            working2 |= DF2_IRON | DF2_IRONFIX2;
    } else {
        working2 |= DF2_IRON | DF2_IRONRND1;
    }
    d->flags2 = working2;

    // At most one byte less than the field is copied, so the zeroed last byte always ends the
    // text.
    if (text_a)
        std::strncpy(d->text_a, text_a, sizeof d->text_a - 1);
    if (text_b)
        std::strncpy(d->text_b, text_b, sizeof d->text_b - 1);

    // Zeroed floors have no grids and no players; alloc_level_cave brings each into memory later.
    // Without floors the pointer stays null.
    if (d->floor_count) {
        int32_t bytes = (int32_t)(d->floor_count * sizeof(stack_floor_type));
        d->floors = (stack_floor_type *)mem_allocate(bytes);
        std::memset(d->floors, 0, (size_t)bytes);
    }

    if (tower)
        w->tower = d;
    else
        w->dungeon = d;
}

void remove_level_stack(const worldpos *wpos, bool tower)
{
    if (!worldpos_in_world(wpos))
        return;
    wild_sector_type *w = &wild_grid[wpos->wy][wpos->wx];
    level_stack_type *d = tower ? w->tower : w->dungeon;
    if (!d)
        return;
    if (tower) {
        w->flags |= WILD_TOWER_REMOVING;
        w->flags &= ~WILD_HAS_TOWER;
    } else {
        w->flags |= WILD_DUNGEON_REMOVING;
        w->flags &= ~WILD_HAS_DUNGEON;
    }
    d->flags2 |= DF2_DELETED;
    const char *what = tower ? "Tower" : "Dungeon";
    server_log("%s at (%d,%d) attempt remove\n", what, wpos->wx, wpos->wy);
    server_log("Deleted flag\n");

    // Floor n is entry n - 1 and lies at height n in a tower or -n in a dungeon. The stack stays
    // linked during the loop because free_level_cave finds each floor by position. After an early
    // return, floors already freed have a null cave and are skipped next time.
    for (int n = 1; n <= d->floor_count; n++) {
        stack_floor_type *floor = &d->floors[n - 1];
        // Someone is still down there: the stack stays marked and refuses new
        // additions until a later attempt finds it empty.
        if (floor->players)
            return;
        if (floor->cave) {
            worldpos fpos = {wpos->wx, wpos->wy, (int16_t)(tower ? n : -n)};
            free_level_cave(&fpos);
        }
    }

    if (d->floors)
        mem_release(d->floors, (int32_t)(d->floor_count * sizeof(stack_floor_type)));
    mem_release(d, (int32_t)sizeof(level_stack_type));
    if (tower)
        w->tower = nullptr;
    else
        w->dungeon = nullptr;
    server_log("%s at (%d,%d) removed\n", what, wpos->wx, wpos->wy);
    if (tower)
        w->flags &= ~WILD_TOWER_REMOVING;
    else
        w->flags &= ~WILD_DUNGEON_REMOVING;
}

void free_all_levels()
{
    for (int y = 0; y < MAX_WILD_Y; y++)
        for (int x = 0; x < MAX_WILD_X; x++) {
            const wild_sector_type &sector = wild_grid[y][x];
            if (!sector.cave && !sector.tower && !sector.dungeon)
                continue;
            worldpos w = {(int16_t)x, (int16_t)y, 0};
            free_level_cave(&w);
            for (int t = 0; t < 2; t++) {
                level_stack_type *s = t ? wild_grid[y][x].tower : wild_grid[y][x].dungeon;
                if (!s)
                    continue;
                // remove_level_stack gives up at the first floor with players, so the counts are
                // cleared to make it run to the end.
                for (int n = 0; n < s->floor_count; n++)
                    s->floors[n].players = 0;
                remove_level_stack(&w, t == 1);
            }
        }
}
