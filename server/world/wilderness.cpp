/*
 * Lays out the surface levels of the world so that the same sector gets the same land from the
 * same world seed. generate_wild_level drives it: it seeds the quick generator from the sector,
 * fixes the terrain, turns it into a mix of chances in 1000, draws the ground grid by grid, then
 * adds areas, dwellings, crop fields and stored houses. Rand_quick and Rand_value are shared
 * state, so the order and number of draws are part of the layout. Reserved ground is marked with
 * CELL_XTRA and house interiors with CELL_VAULT, which later placements read. The sector's done
 * flags stop loot and monsters from being made again when the level is laid out anew.
 */
#include "world/wilderness.h"

#include "cmd/house_door.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/rand.h"
#include "data/guild_hall.h"
#include "monster/monster.h"
#include "monster/monster_place.h"
#include "monster/monster_race.h"
#include "monster/monster_select.h"
#include "object/drop.h"
#include "object/house.h"
#include "object/object.h"
#include "object/object_make.h"
#include "object/tval.h"
#include "script/hooks.h"
#include "script/script_globals.h"
#include "world/cave.h"
#include "world/feature.h"
#include "world/house_shape.h"
#include "world/town_level.h"
#include "world/towns.h"
#include "world/world_tables.h"

#include <algorithm>
#include <cstring>

namespace {

// The inner part of a level, inside the permanent border.
constexpr int INNER_TOP = 1;
// The far edge of a level is index MAX_HGT - 1, which holds the border, so the last inner row is
// one less.
constexpr int INNER_BOTTOM = MAX_HGT - 2;   // 64
constexpr int INNER_LEFT = 1;
constexpr int INNER_RIGHT = MAX_WID - 2;    // 196

bool inner_grid(int y, int x)
{
    return y >= INNER_TOP && y <= INNER_BOTTOM && x >= INNER_LEFT && x <= INNER_RIGHT;
}

bool on_world(int y, int x)
{
    return y >= 0 && y < MAX_WILD_Y && x >= 0 && x < MAX_WILD_X;
}

// The seeds of a sector: its terrain and first layout, and its areas. All of
// it in unsigned 32 bits, wrapping.
uint32_t sector_seed(int wx, int wy)
{
    // The cast comes before the multiplication so that the product and the sum wrap as unsigned.
    // Sector (2,1) is number 1 * 64 + 2 = 66, giving 39600 + world_seed.
    return (uint32_t)(wy * MAX_WILD_X + wx) * 600u + world_seed;
}

uint32_t area_seed(int wx, int wy)
{
    // Another factor and offset than sector_seed, so that the areas run on a sequence of their own
    // and not on a repeat of the ground's.
    return (uint32_t)(wy * MAX_WILD_X + wx) * 287u + world_seed + 490836u;
}

// Quick mode for a scope; on every way out only the mode the caller had
// comes back, the quick state runs on.
struct quick_mode_scope {
    // The member initialiser runs before the constructor body, so this holds the caller's mode and
    // not the 1 set next. Nested scopes therefore unwind correctly.
    uint8_t saved = Rand_quick;
    quick_mode_scope() { Rand_quick = 1; }
    ~quick_mode_scope() { Rand_quick = saved; }
    quick_mode_scope(const quick_mode_scope &) = delete;
    quick_mode_scope &operator=(const quick_mode_scope &) = delete;
};

// The quick state for a scope: draws inside it leave the caller's sequence
// where it was.
struct quick_state_scope {
    // Covers Rand_value alone; the mode is left as it is, so this is meant for use where quick
    // mode is already on.
    uint32_t saved = Rand_value;
    quick_state_scope() = default;
    ~quick_state_scope() { Rand_value = saved; }
    quick_state_scope(const quick_state_scope &) = delete;
    quick_state_scope &operator=(const quick_state_scope &) = delete;
};

// Gives null when the race table is not loaded or the index is outside 1 to MAX_R_IDX - 1. The
// filters below turn that null into a refusal, so index 0 is never accepted by them.
const monster_race_type *wild_race(int r_idx)
{
    if (!r_info || r_idx < 1 || r_idx >= MAX_R_IDX)
        return nullptr;
    return &r_info[r_idx];
}

// The terrain walk of an undecided sector: up to 50 moves over the world,
// each seeded from the sector it leaves; a move that leaves the grid keeps
// stepping until it is back on it, at most TERRAIN_WALK_MAX_STEPS steps, then
// it is clamped onto the grid. The result is the seed of the decision.
uint32_t terrain_walk_seed(int wx, int wy)
{
    uint32_t total = 0;
    int x = wx, y = wy;
    for (int move = 0; move < 50; move++) {
        // Seeding afresh from the sector being left makes the move depend on that sector alone,
        // not on how the walk came there.
        Rand_value = sector_seed(x, y);
        (void)rand_int(100);
        int steps = 0;
        do {
            switch (rand_int(4)) {
            case 0: x++; break;
            case 1: y++; break;
            case 2: x--; break;
            default: y--; break;
            }
            // Steps taken off the world go on drawing from the same seed, so one move can use many
            // draws; the count bounds a walk that does not find its way back.
            steps++;
        } while (!on_world(y, x) && steps < TERRAIN_WALK_MAX_STEPS);
        if (!on_world(y, x)) {
            server_log("The terrain walk of (%d,%d) stayed off the world for %d steps\n", wx, wy,
                       steps);
            x = std::clamp(x, 0, MAX_WILD_X - 1);
            y = std::clamp(y, 0, MAX_WILD_Y - 1);
        }
        // The sum of the sector numbers passed through becomes the seed, so sectors whose walks
        // share a stretch still differ by the rest of their paths.
        total += (uint32_t)(y * MAX_WILD_X + x);
        // Back at the start the walk would repeat the same loop, since the moves depend on nothing
        // but the sector left. The start's own number has been added by then.
        if (x == wx && y == wy)
            break;
    }
    return total * 8973u + world_seed;
}

// A chain of separate draws, where each test sees only what the earlier ones let through. Overall
// about 42 in 100 sectors become grass, 37 forest, 7 lake, 6 swamp, 5 dense forest and 3 waste.
// Reordering the tests changes both these odds and the terrain of existing worlds.
int decide_pending_terrain()
{
    if (rand_int(100) <= 2)
        return TERRAIN_WASTE;
    if (rand_int(100) <= 4)
        return TERRAIN_DENSE_FOREST;
    if (rand_int(100) < 40)
        return TERRAIN_FOREST;
    if (rand_int(100) < 10)
        return TERRAIN_SWAMP;
    // Draws 15 to 99 pass, so 85 in 100 of what is left here becomes grass and the other 15 a
    // lake.
    if (rand_int(100) > 14)
        return TERRAIN_GRASS;
    return TERRAIN_LAKE;
}

// Two sectors or fewer from a town the land is gentler: never waste, and
// most forests and swamps open into grass land.
int soften_near_town(int t)
{
    switch (t) {
    case TERRAIN_WASTE:
        return TERRAIN_GRASS;
    case TERRAIN_FOREST:
        // A draw of 0 to 29 opens the forest, 30 in 100. Dense forest opens in 80 of 100 cases and
        // swamp in 50; the other terrains use no draw.
        return rand_int(100) <= 29 ? TERRAIN_GRASS : t;
    case TERRAIN_DENSE_FOREST:
        return rand_int(100) <= 79 ? TERRAIN_GRASS : t;
    case TERRAIN_SWAMP:
        return rand_int(100) <= 49 ? TERRAIN_GRASS : t;
    default:
        return t;
    }
}

// Picks the race filter that spawn_wild_monster installs while it chooses a race. Terrains without
// a case of their own, such as mountain and volcano, fall back to the dungeon's races.
race_accept_hook terrain_filter(int terrain)
{
    switch (terrain) {
    case TERRAIN_LAKE:
    case TERRAIN_OCEAN:
    case TERRAIN_RIVER:
        return race_fits_wild_water;
    case TERRAIN_GRASS:
        return race_fits_wild_grass;
    case TERRAIN_FOREST:
    case TERRAIN_DENSE_FOREST:
        return race_fits_wild_wood;
    case TERRAIN_WASTE:
        return race_fits_wild_waste;
    case TERRAIN_TOWN:
        return race_fits_wild_town;
    case TERRAIN_SWAMP:
        return race_fits_wild_swamp;
    default:
        return race_lives_in_dungeon;
    }
}

// Free means floor that is not permanent and holds no object, so loot is spread over different
// grids. Monsters are not looked at; a caller that cares must test the occupant itself.
bool free_floor(level_cave cave, int y, int x)
{
    int f = cave[y][x].feature;
    return feature_has_flag(f, FF_FLOOR) && !feature_has_flag(f, FF_PERMANENT) &&
           !cave[y][x].first_object;
}

// Grids a dwelling's door may open onto.
bool walkable_grid(level_cave cave, int y, int x)
{
    // The CELL_VAULT test keeps doors from counting another house's interior, or a moat, as open
    // ground.
    const grid_cell_type *c = &cave[y][x];
    return !(c->info & CELL_VAULT) && !feature_has_flag(c->feature, FF_WALL) &&
           c->feature != FEAT_DEEP_WATER && c->feature != FEAT_SHAL_LAVA;
}

// Looks at the eight neighbours, diagonals included. The bounds test is needed because a caller
// may ask about a grid on the rim of the level.
bool door_opens_out(level_cave cave, int y, int x)
{
    for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++) {
            if (!dy && !dx)
                continue;
            int ny = y + dy, nx = x + dx;
            if (ny >= 0 && ny < MAX_HGT && nx >= 0 && nx < MAX_WID && walkable_grid(cave, ny, nx))
                return true;
        }
    return false;
}

// Sets a grid of the inner part; grids outside it are left alone.
void set_inner(level_cave cave, int y, int x, int feat, uint16_t info)
{
    if (!inner_grid(y, x))
        return;
    set_grid_feature(cave, y, x, feat);
    // The flags are added to those already there, so passing 0 changes the feature without
    // clearing a mark here.
    cave[y][x].info |= info;
}

// A food object of the sval with its keep mark, dropped at the grid. A sval
// without a kind makes nothing.
void grow_food(const worldpos *wpos, int y, int x, int sval)
{
    int k_idx = find_kind_index(TV_FOOD, sval);
    if (!k_idx)
        return;
    object_type food;
    prepare_object(&food, k_idx);
    // A second test, because preparing the object may leave it without a kind, and an empty object
    // must not be dropped.
    if (!food.k_idx)
        return;
    food.keep_on_floor = 1;
    drop_object_near(&food, -1, wpos, y, x);
}

// The rectangle of a dwelling: its walls from (x1, y1) to (x2, y2).
struct dwelling_box {
    int x1, y1, x2, y2;
    // Both corners are walls, so the interior runs from x1 + 1 to x2 - 1. With x1 = 10 and x2 = 14
    // the draw is 0 to 2 and the result 11 to 13. A box must be at least 3 wide and 3 high to have
    // an interior.
    int interior_x() const { return x1 + 1 + rand_int(x2 - x1 - 1); }
    int interior_y() const { return y1 + 1 + rand_int(y2 - y1 - 1); }
};

// A random interior grid that is free floor; false after `tries` draws.
bool free_interior_grid(level_cave cave, const dwelling_box &b, int tries, int *y, int *x)
{
    // The row is drawn before the column; swapping them would change what a given seed yields. The
    // outputs are written on success only.
    for (int i = 0; i < tries; i++) {
        int ty = b.interior_y();
        int tx = b.interior_x();
        if (free_floor(cave, ty, tx)) {
            *y = ty;
            *x = tx;
            return true;
        }
    }
    return false;
}

// What was drawn for one dwelling. The defaults describe a deserted, empty house, which is the
// outcome when neither branch of draw_dwelling_people applies.
struct dwelling_people {
    bool owner = false;
    bool invaded = false;
    int food = 0;
    int gold = 0;
    int objects = 0;
};

// The people and the loot of a dwelling whose first draw was p.
dwelling_people draw_dwelling_people(int p)
{
    dwelling_people d;
    // Three quarters of the houses are lived in or were lately, and 80 in 100 of those have their
    // owner at home. Of the remaining quarter, half are invaded and half stay empty, so an owner
    // and invaders do not occur together.
    if (p < 75) {
        d.owner = rand_int(100) < 80;
        // The nested draw favours small numbers: an inner draw of 12 leaves 0 to 11 for the outer
        // one. The result can be 0 even though the chance was won.
        if (rand_int(100) < 80)
            d.food = rand_int(rand_int(20));
        if (rand_int(100) < 40)
            d.gold = rand_int(10);
        if (rand_int(100) < 50)
            d.objects = rand_int(rand_int(10));
    } else if (rand_int(100) < 50) {
        d.invaded = true;
        if (rand_int(100) < 40)
            d.gold = rand_int(20);
        if (rand_int(100) < 50)
            d.objects = rand_int(rand_int(10));
        if (rand_int(100) < 33)
            d.food = rand_int(3);
    }
    return d;
}

void furnish_dwelling(const worldpos *wpos, level_cave cave, const dwelling_box &b,
                      const dwelling_people &d, int level)
{
    int y, x;
    if (d.gold && free_interior_grid(cave, b, 50, &y, &x)) {
        int16_t saved = object_generation_level;
        // The drawn gold value is not an amount but the generation level under which a single pile
        // is made. The global is put back afterwards because other object making reads it too.
        object_generation_level = (int16_t)d.gold;
        place_random_gold(wpos, y, x, 0);
        object_generation_level = saved;
    }
    if (d.objects) {
        int16_t saved = object_generation_level;
        // Loot is made at about half the sector's level: level 7 gives 7 / 2 + 1 = 4.
        object_generation_level = (int16_t)(level / 2 + 1);
        int left = d.objects;
        // Up to 300 draws look for free floor. The count falls only when a grid was found, and the
        // limit ends the loop in a house too small for all its loot.
        for (int i = 0; i < 300 && left > 0; i++) {
            int ty = b.interior_y();
            int tx = b.interior_x();
            if (!free_floor(cave, ty, tx))
                continue;
            place_random_object(wpos, ty, tx, false, false, false, true, default_item_theme, 0, 0);
            left--;
        }
        object_generation_level = saved;
    }
    int left = d.food;
    for (int i = 0; i < 100 && left > 0; i++) {
        int ty = b.interior_y();
        int tx = b.interior_x();
        if (!free_floor(cave, ty, tx))
            continue;
        // Maps twelve draws onto food svals with gaps: 0 to 5 give 20 to 25, 6 and 7 give 32 and
        // 33, and 8 to 11 give 35 to 38. Draw 8, for instance, becomes 28, then 34, and the last
        // step over 34 makes it 35.
        int draw = rand_int(12);
        int k = draw + 20;
        if (k > 25)
            k = draw + 26;
        grow_food(wpos, ty, tx, k > 33 ? k + 1 : k);
        left--;
    }
    if (d.owner) {
        race_hook_guard guard(nullptr, race_fits_dwelling_owner);
        int r_idx = pick_monster_race(level, 0);
        int cx = b.interior_x();
        // The owner is shifted by -20 to +19 columns and -8 to +7 rows from an interior grid, so
        // he may well stand outside his house. That is why the grid is tested against the inner
        // part before placing.
        cx = cx - 20 + rand_int(40);
        int cy = b.interior_y();
        cy = cy - 8 + rand_int(16);
        if (r_idx && inner_grid(cy, cx))
            place_monster_with_company(wpos, cy, cx, r_idx, false, true, 0, 0);
    }
    if (d.invaded) {
        race_hook_guard guard(nullptr, race_fits_dwelling_invader);
        // One race is chosen for the whole house and then tried on every interior grid, so the
        // invaders are all of a kind. The filter bars uniques and breeders because of this
        // filling.
        int r_idx = pick_monster_race(level / 2 + 1, 0);
        if (r_idx)
            for (int ty = b.y1 + 1; ty <= b.y2 - 1; ty++)
                for (int tx = b.x1 + 1; tx <= b.x2 - 1; tx++)
                    place_monster_with_company(wpos, ty, tx, r_idx, false, true, 0, 0);
    }
}

// The edge feature that a neighbouring sector of that terrain lends the
// border rows and columns of a level; -1 for none.
int edge_feature(int terrain)
{
    switch (terrain) {
    case TERRAIN_LAKE:
    case TERRAIN_OCEAN:
    case TERRAIN_RIVER:
        return FEAT_SHAL_WATER;
    case TERRAIN_VOLCANO:
        return FEAT_DEEP_LAVA;
    case TERRAIN_MOUNTAIN:
        return FEAT_MOUNTAIN;
    default:
        return -1;
    }
}

// One grid of the level's edge takes the neighbour's edge feature with a
// chance of 30 in 100; staircases stay.
void blend_grid(level_cave cave, int y, int x, int ny, int nx)
{
    // ny and nx are sector coordinates here, while y and x are grids of the level. At the rim of
    // the world there is no neighbour, and wild_grid must not be read.
    if (!on_world(ny, nx))
        return;
    if (rand_int(100) > 29)
        return;
    int f = edge_feature(wild_grid[ny][nx].terrain);
    int here = cave[y][x].feature;
    // Neighbours such as grass or forest lend nothing. The stairs are already in place when the
    // edges are blended, so without this test a level could lose its way up or down.
    if (f < 0 || here == FEAT_UP_STAIR || here == FEAT_DOWN_STAIR)
        return;
    set_grid_feature(cave, y, x, f);
}

// The areas of a level: ellipses twice as wide as high with a ragged rim,
// each a pond, a wood, a meadow, a clearing or a thicket by the sector's
// terrain, some with a dwelling at their centre.
void paint_areas(const worldpos *wpos, level_cave cave, const wild_sector_type *w, int count)
{
    // Each round settles a centre and radius, then a mix of its own, then paints the ellipse over
    // the ground already there. Later areas paint over earlier ones.
    for (int n = 0; n < count; n++) {
        terrain_mix_type area = {};
        int cx = 0, cy = 0, r = 0;
        bool drawn = false;
        for (int draw = 0; draw < WILD_AREA_DRAWS; draw++) {
            cx = rand_int(187) + 5;
            cy = rand_int(55) + 5;
            // The distance to the nearest edge bounds the radius, and three nested draws pull it
            // strongly towards small values. With cx = 100 and cy = 30, m is 30 and r can be at
            // most 27. Radii under 3 are drawn again.
            int m = std::min({cx, cy, MAX_HGT - cy, MAX_WID - cx});
            r = rand_int(rand_int(rand_int(m)));
            if (r >= 3) {
                drawn = true;
                break;
            }
        }
        if (!drawn) {
            server_log("An area of (%d,%d) found no radius in %d draws\n", wpos->wx, wpos->wy,
                       WILD_AREA_DRAWS);
            // The area is given up without stopping the others; the sequence simply goes on from
            // the draws already used.
            continue;
        }
        int q = r * r;
        // k is the width of the ragged rim in squared units. As r is at least 3, q is at least 9
        // and k at least 18 / 5 = 3, so the draw from k below has a proper range.
        int k = 2 * q / (rand_int(5) + 1);
        bool dwelling = false;
        switch (w->terrain) {
        case TERRAIN_LAKE:
            // The type must be set first, because init_terrain_mix chooses its chances by it.
            area.type = TERRAIN_GRASS;
            init_terrain_mix(&area, w->level);
            break;
        case TERRAIN_GRASS:
            if (rand_int(100) < 50) {
                // A chance of 1000 in 1000 passes for each grid, and the features tested after
                // water stay at 0, so the area is deep water throughout.
                area.water = 1000;
            } else {
                area.grass = rand_int(200) + 850;
                area.trees = rand_int(600) + 300;
            }
            break;
        case TERRAIN_FOREST:
            if (rand_int(100) < 60) {
                area.water = 1000;
            } else {
                area.grass = rand_int(150) + 900;
                // Gives -3 to 2; zero and negative values mean no trees at all, so at most 2 grids
                // in 1000 carry one.
                area.trees = rand_int(6) - 3;
                if (r > 8 && rand_int(100) <= 24)
                    dwelling = true;
            }
            break;
        case TERRAIN_DENSE_FOREST:
            // The first draw leaves the mix all zero in 80 of 100 cases, which
            // pick_terrain_feature turns into bare dirt. Of the rest, 14 in 100 overall are ponds
            // and 6 are thickets.
            if (rand_int(100) <= 79) {
                // a clearing of dirt
            } else if (rand_int(100) <= 69) {
                area.water = 1000;
            } else {
                area.trees = rand_int(30) + 7;
                if (r > 8 && rand_int(100) <= 49)
                    dwelling = true;
            }
            break;
        case TERRAIN_SWAMP:
            if (rand_int(100) < 40) {
                area.water = 1000;
            } else {
                area.type = TERRAIN_SWAMP;
                init_terrain_mix(&area, w->level);
                // Must follow init_terrain_mix, which clears this field.
                area.feat94 = rand_int(150) + 700;
            }
            break;
        default:
            area.feat92 = rand_int(800) + 100;
            break;
        }
        for (int y = cy - r; y <= cy + r; y++)
            for (int x = cx - r; x <= cx + r; x++) {
                int ragged = rand_int(k);
                // The row distance counts fourfold, which makes the ellipse twice as wide as high.
                // With r = 6, q is 36: in the centre row columns up to 5 away are certain, while
                // column 6 needs a ragged draw above 0.
                if ((x - cx) * (x - cx) + 4 * (y - cy) * (y - cy) >= ragged + q)
                    continue;
                // The draw is made for every grid, so that the layout is the
                // same wherever the area reaches past the border.
                int f = pick_terrain_feature(&area);
                if (inner_grid(y, x))
                    set_grid_feature(cave, y, x, f);
            }
        // Built once the area is painted, since painting would otherwise overwrite its walls. A
        // centre without room for the house leaves the area as it is.
        if (dwelling)
            build_dwelling(wpos, cx, cy);
    }
}

// A lone grid of deep water is only a puddle.
void dry_puddles(level_cave cave)
{
    // Only inner grids are visited, so the neighbours are inside the array without a bounds test.
    // Changing grids during the scan does no harm: a grid that dries has no deep neighbour whose
    // result could depend on it.
    for (int y = INNER_TOP; y <= INNER_BOTTOM; y++)
        for (int x = INNER_LEFT; x <= INNER_RIGHT; x++) {
            if (cave[y][x].feature != FEAT_DEEP_WATER)
                continue;
            bool wet = false;
            for (int ny = y - 1; ny <= y + 1 && !wet; ny++)
                for (int nx = x - 1; nx <= x + 1; nx++) {
                    if (ny == y && nx == x)
                        continue;
                    int f = cave[ny][nx].feature;
                    if (f == FEAT_SHAL_WATER || f == FEAT_RIVER_SHALLOWS || f == FEAT_DEEP_WATER) {
                        wet = true;
                        break;
                    }
                }
            if (!wet)
                set_grid_feature(cave, y, x, FEAT_SHAL_WATER);
        }
}

} // namespace

// Returns the terrain of a sector, deciding and storing it on first use, or -1 outside the world.
// An unset sector goes through the pending state and calls itself once. Both generator variables
// are restored, so asking costs the caller no draws.
int determine_sector_terrain(const worldpos *wpos)
{
    if (!worldpos_in_world(wpos))
        return -1;
    wild_sector_type *w = &wild_grid[wpos->wy][wpos->wx];
    if (w->terrain != TERRAIN_UNSET && w->terrain != TERRAIN_PENDING)
        return w->terrain;

    uint8_t saved_quick = Rand_quick;
    uint32_t saved_value = Rand_value;
    Rand_quick = 1;
    Rand_value = sector_seed(wpos->wx, wpos->wy);

    // A pending sector swaps its plain seed for the one gathered by the walk.
    if (w->terrain == TERRAIN_PENDING)
        Rand_value = terrain_walk_seed(wpos->wx, wpos->wy);
    // Drawn and compared, but it decides nothing.
    (void)rand_int(100);
    if (w->terrain == TERRAIN_PENDING) {
        w->terrain = (int16_t)decide_pending_terrain();
    } else {
        // Marking the sector pending before the call is what ends the recursion; left unset, it
        // would call itself without end.
        w->terrain = TERRAIN_PENDING;
        // The inner call restores Rand_value on return, so the draw in soften_near_town continues
        // from this sector's own seed and not from the walk's.
        int t = determine_sector_terrain(wpos);
        if (w->level <= 2)
            t = soften_near_town(t);
        w->terrain = (int16_t)t;
    }

    Rand_quick = saved_quick;
    Rand_value = saved_value;
    return w->terrain;
}

// Fills the chances in 1000 and the counts for mix->type, which the caller must have set. The
// order of the draws is part of the layout: adding or moving one changes the levels that follow
// from the same seed.
void init_terrain_mix(terrain_mix_type *mix, int level)
{
    int h = level / 2;
    // Night raises monster levels in two terrains but neither adds nor removes a draw, so the land
    // is the same by day and by night.
    bool night = !surface_daytime();
    // These four are set in some cases only, so they are cleared for the rest; the remaining
    // numbers are assigned in every case.
    mix->feat94 = mix->feat92 = mix->feat97 = mix->lava = 0;
    switch (mix->type) {
    case TERRAIN_LAKE:
    case TERRAIN_OCEAN:
    case TERRAIN_RIVER:
        mix->grass = rand_int(900);
        mix->trees = rand_int(400);
        mix->water = rand_int(4) + 996;
        // A chance in 1000 for the first round of building; generate_wild_level scales it near
        // towns and lowers it by 50 a round.
        mix->dwellings = 25;
        mix->areas = rand_int(15) + 4;
        mix->monster_level = h + 1;
        break;
    case TERRAIN_FOREST:
        mix->grass = rand_int(400) + 500;
        mix->trees = rand_int(200) + 100;
        mix->water = rand_int(20);
        mix->dwellings = 37;
        mix->areas = rand_int(rand_int(10));
        mix->monster_level = h + 5;
        break;
    case TERRAIN_VOLCANO:
        mix->grass = rand_int(100);
        mix->trees = 0;
        mix->water = 0;
        mix->feat92 = rand_int(4);
        mix->feat97 = rand_int(100) + 450;
        mix->lava = rand_int(150) + 800;
        mix->dwellings = 0;
        mix->areas = rand_int(15) + 4;
        mix->monster_level = h + 20;
        break;
    case TERRAIN_WASTE:
        mix->grass = rand_int(100);
        mix->trees = 0;
        mix->water = 0;
        mix->feat92 = rand_int(4);
        mix->dwellings = 0;
        mix->areas = rand_int(15) + 4;
        mix->monster_level = h + 20;
        break;
    case TERRAIN_MOUNTAIN:
        mix->grass = rand_int(100);
        mix->trees = rand_int(5);
        mix->water = 0;
        mix->feat92 = rand_int(4);
        mix->feat97 = rand_int(100) + 850;
        mix->lava = rand_int(150) + 200;
        mix->dwellings = 0;
        mix->areas = rand_int(15) + 4;
        mix->monster_level = h + 20;
        break;
    case TERRAIN_DENSE_FOREST:
        mix->grass = rand_int(100) + 850;
        mix->trees = rand_int(150) + 600;
        mix->feat92 = rand_int(10) + 5;
        mix->water = rand_int(15);
        mix->dwellings = 8;
        mix->areas = rand_int(15) + 4;
        mix->monster_level = h + 15 + (night ? 10 : 0);
        // At level 6, h is 3, which gives 18 by day and 28 by night.
        break;
    case TERRAIN_SWAMP:
        mix->grass = rand_int(900);
        mix->trees = rand_int(500);
        mix->water = rand_int(450) + 300;
        mix->dwellings = 8;
        mix->areas = rand_int(15) + 4;
        // Here the night doubles the whole sum: level 6 gives 15 by day and 30 by night.
        mix->monster_level = (h + 12) * (night ? 2 : 1);
        break;
    default:
        mix->grass = rand_int(200) + 850;
        mix->trees = rand_int(15);
        mix->water = rand_int(10);
        // Terrains without a case are treated as grass, and the mix records that. The sector
        // itself keeps its terrain.
        mix->type = TERRAIN_GRASS;
        mix->dwellings = 100;
        mix->areas = rand_int(rand_int(6));
        mix->monster_level = h + 1;
        break;
    }
}

// Each test is drawn whether or not an earlier one passed, and a later success replaces the
// earlier feature, so the order is a ranking with lava on top. With feat97 at 900 and lava at 300,
// 30 in 100 grids are lava, 63 mountain, and 7 come from the earlier tests.
int pick_terrain_feature(const terrain_mix_type *mix)
{
    int f = FEAT_DIRT;
    if (rand_int(1000) < mix->grass)
        f = FEAT_GRASS;
    if (rand_int(1000) < mix->trees)
        f = FEAT_TREE;
    if (rand_int(1000) < mix->feat92)
        f = FEAT_BRAMBLE;
    if (rand_int(1000) < mix->water)
        f = FEAT_DEEP_WATER;
    if (rand_int(1000) < mix->feat94)
        f = FEAT_MARSH;
    if (rand_int(1000) < mix->feat97)
        f = FEAT_MOUNTAIN;
    // Lava takes an eighth draw to choose its depth, 30 in 100 shallow, so the number of draws per
    // grid is not fixed.
    if (rand_int(1000) < mix->lava)
        f = rand_int(100) <= 29 ? FEAT_SHAL_LAVA : FEAT_DEEP_LAVA;
    return f;
}

bool race_fits_wild_water(int r_idx)
{
    const monster_race_type *r = wild_race(r_idx);
    // The refusals come first: a breeder or a race with a fire aura is turned away even if it
    // could swim or fly.
    if (!r || (r->flags7 & RF7_MULTIPLY) || (r->flags2 & RF2_AURA_FIRE))
        return false;
    return (r->flags3 & RF3_ANIMAL) || r->d_char == 'p' || r->d_char == 'h' ||
           (r->flags7 & (RF7_AQUATIC | RF7_CAN_SWIM | RF7_CAN_FLY));
}

bool race_fits_wild_grass(int r_idx)
{
    const monster_race_type *r = wild_race(r_idx);
    // Breeders are barred here as on water; the wood, waste, town and swamp filters test their
    // flag alone.
    return r && (r->flags8 & RF8_WILD_GRASS) && !(r->flags7 & RF7_MULTIPLY);
}

bool race_fits_wild_wood(int r_idx)
{
    const monster_race_type *r = wild_race(r_idx);
    return r && (r->flags8 & RF8_WILD_WOOD);
}

bool race_fits_wild_waste(int r_idx)
{
    const monster_race_type *r = wild_race(r_idx);
    return r && (r->flags8 & RF8_WILD_WASTE);
}

bool race_fits_wild_town(int r_idx)
{
    const monster_race_type *r = wild_race(r_idx);
    return r && (r->flags8 & RF8_WILD_TOWN);
}

bool race_fits_wild_swamp(int r_idx)
{
    const monster_race_type *r = wild_race(r_idx);
    return r && (r->flags8 & RF8_WILD_SWAMP);
}

// The people who live in a dwelling: humans and half-humans, no uniques.
bool race_fits_dwelling_owner(int r_idx)
{
    const monster_race_type *r = wild_race(r_idx);
    return r && !(r->flags1 & RF1_UNIQUE) && (r->d_char == 'p' || r->d_char == 'h');
}

// What takes over a deserted dwelling: animals, orcs and kobolds, no uniques
// and no breeders (the invaders fill the whole house).
bool race_fits_dwelling_invader(int r_idx)
{
    const monster_race_type *r = wild_race(r_idx);
    if (!r || (r->flags1 & RF1_UNIQUE) || (r->flags7 & RF7_MULTIPLY))
        return false;
    return (r->flags3 & RF3_ANIMAL) || r->d_char == 'o' || r->d_char == 'k';
}

// Places one monster, with its company, on a random grid. The race is drawn for the global
// spawn_level, which generate_wild_level sets from the terrain mix, so that must have been done
// first.
void spawn_wild_monster(const worldpos *wpos)
{
    level_cave cave = worldpos_in_world(wpos) ? find_level_cave(wpos) : nullptr;
    if (!cave)
        return;
    if (sector00separation && wpos->wx == 0 && wpos->wy == 0)
        return;
    // The terrain's filter decides alone: the resting main filter refuses
    // the races that live only in the wilderness.
    race_hook_guard guard(nullptr, terrain_filter(wild_grid[wpos->wy][wpos->wx].terrain));
    int x = 0, y = 0;
    // Up to 50 grids are tried for free floor without a monster. If none fits, the last one drawn
    // is handed on.
    for (int tries = 0; tries < 50; tries++) {
        x = rand_int(MAX_WID);
        y = rand_int(MAX_HGT);
        if (free_floor(cave, y, x) && !cave[y][x].occupant)
            break;
    }
    int r_idx = pick_monster_race(spawn_level, 0);
    // Index 0 means that no race passed the filter at this level, and nothing is placed.
    if (r_idx)
        place_monster_with_company(wpos, y, x, r_idx, false, true, 0, 0);
}

// Finds w by h grids of unbuilt ground and reserves them. A valid cx, cy fixes the place; -1, -1
// asks for a random one. The corners returned are inclusive, and all four stay -1 on failure.
bool find_free_rectangle(const worldpos *wpos, int *x1, int *y1, int *x2, int *y2, int w, int h,
                         int cx, int cy)
{
    *x1 = *y1 = *x2 = *y2 = -1;
    level_cave cave = find_level_cave(wpos);
    if (!cave || w < 1 || h < 1)
        return false;
    bool centred = cx > 0 && cy > 0 && cy <= INNER_BOTTOM && cx <= INNER_RIGHT;
    for (int tries = 0; tries < FREE_RECTANGLE_TRIES; tries++) {
        int ax, ay;
        if (centred) {
            ax = cx - w / 2;
            ay = cy - h / 2;
        } else {
            // Keeps a random rectangle one grid off the inner rim at least: with w = 20, ax is 2
            // to 175 and the right edge at most 194.
            ax = rand_int(194 - w) + 2;
            ay = rand_int(62 - h) + 2;
        }
        int bx = ax + w - 1, by = ay + h - 1;
        if (!inner_grid(ay, ax) || !inner_grid(by, bx)) {
            if (centred)
                return false;
            // Too large for the level: this try fails.
            continue;
        }
        bool free = true;
        for (int y = ay; y <= by && free; y++)
            for (int x = ax; x <= bx; x++) {
                const grid_cell_type *c = &cave[y][x];
                // Both marks matter: CELL_XTRA is ground reserved by an earlier call, CELL_VAULT
                // an interior or a moat. The features catch crops and walls.
                if ((c->info & (CELL_VAULT | CELL_XTRA)) || c->feature == FEAT_CROP_ROW ||
                    c->feature == FEAT_CROP_FIELD || c->feature == FEAT_DWELLING_WALL ||
                    c->feature == FEAT_HOUSE_WALL || c->feature == FEAT_GRANITE ||
                    c->feature == FEAT_BUILDING_WALL) {
                    free = false;
                    break;
                }
            }
        if (!free)
            continue;
        // Two opposite corners stand for the whole: a rectangle with deep water at just one of
        // them, or in its middle, is still accepted.
        if (cave[ay][ax].feature == FEAT_DEEP_WATER && cave[by][bx].feature == FEAT_DEEP_WATER)
            continue;
        for (int y = ay; y <= by; y++)
            for (int x = ax; x <= bx; x++)
                cave[y][x].info |= CELL_XTRA;
        *x1 = ax;
        *y1 = ay;
        *x2 = bx;
        *y2 = by;
        return true;
    }
    return false;
}

void add_crop_field(const worldpos *wpos)
{
    level_cave cave = worldpos_in_world(wpos) ? find_level_cave(wpos) : nullptr;
    if (!cave)
        return;
    int kind = rand_int(7);
    int w = rand_int(rand_int(60)) + 15;
    int h = rand_int(rand_int(20)) + 7;
    int x1, y1, x2, y2;
    if (!find_free_rectangle(wpos, &x1, &y1, &x2, &y2, w, h, -1, -1))
        return;
    // Chooses whether the rows of crops run along odd columns or odd lines of the level. The
    // outermost ring stays plain field.
    int across = rand_int(2);
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++)
            set_grid_feature(cave, y, x, FEAT_CROP_FIELD);

    // On a level laid out again the field and its rows return, but no new food grows.
    bool grows = !(wild_grid[wpos->wy][wpos->wx].flags & WILD_OBJECTS_DONE);
    // Making food may use draws of its own. Restoring the state keeps the later layout the same
    // whether or not anything grew.
    quick_state_scope keep_sequence;
    for (int y = y1 + 1; y <= y2 - 1; y++)
        for (int x = x1 + 1; x <= x2 - 1; x++) {
            if (!(across ? (x & 1) : (y & 1)))
                continue;
            set_grid_feature(cave, y, x, FEAT_CROP_ROW);
            if (rand_int(100) >= 40)
                continue;
            // Kind 4 is a patch of mushrooms of any sort.
            static const int crop_svals[7] = {20, 21, 22, 23, -1, 24, 25};
            int sval = crop_svals[kind];
            if (sval < 0)
                sval = rand_int(rand_int(20));
            if (grows)
                grow_food(wpos, y, x, sval);
        }
}

// Sizes a dwelling, reserves its ground, builds it, and then either registers it as a house for
// sale or fills it with people and loot. With cx, cy of -1 the place is random. When no room is
// found nothing is built, though the draws are spent.
void build_dwelling(const worldpos *wpos, int cx, int cy)
{
    level_cave cave = worldpos_in_world(wpos) ? find_level_cave(wpos) : nullptr;
    if (!cave)
        return;
    quick_mode_scope quick;
    wild_sector_type *sector = &wild_grid[wpos->wy][wpos->wx];
    int level = sector->level;

    bool stock = rand_int(100) > 84;
    int W, H;
    // Half the dwellings are large, 9 to 26 by 6 to 13 with the walls; a quarter are small, 3 to 6
    // by 3 or 4; the last quarter 3 to 12 by 3 to 7.
    if (rand_int(2) == 0) {
        W = rand_int(10) + 9;
        W += rand_int(rand_int(10));
        H = rand_int(5) + 6;
        H += rand_int(rand_int(5));
    } else if (rand_int(2) == 0) {
        W = rand_int(4) + 3;
        H = rand_int(2) + 3;
    } else {
        W = rand_int(10) + 3;
        H = rand_int(5) + 3;
    }
    // The floor area inside the walls, which decides yard, moat and price from here on.
    int A = (H - 2) * (W - 2);
    int W2 = W, H2 = H;
    // From 30 grids on the house is no longer stock and gets a yard. The added size is even, so
    // the house sits in the middle. A 10 by 6 house has A = 32 and reserves 10 + 2 * 2 = 14 by 6 +
    // 1 * 2 = 8.
    if (A >= 30) {
        stock = false;
        if (A < 60) {
            W2 = W + (A / 15) * 2;
            H2 = H + (A / 25) * 2;
        } else {
            W2 = W + (A / 8) * 2;
            H2 = H + (A / 14) * 2;
        }
    }
    // The draws are made only where the area allows them and stop at the first success, so the
    // size of the house affects how far the sequence advances.
    bool moat = (A > 69 && rand_int(16) == 0) || (A > 79 && rand_int(6) == 0) ||
                (A > 99 && rand_int(2) == 0);
    if (A >= 130 && rand_int(4) <= 2)
        moat = true;
    if (moat) {
        // Four more grids on each side: one dry, two of water, and one dry beyond the moat.
        W2 += 8;
        H2 += 8;
    }

    int yx1, yy1, yx2, yy2;
    if (!find_free_rectangle(wpos, &yx1, &yy1, &yx2, &yy2, W2, H2, cx, cy))
        return;
    dwelling_box b = {yx1 + (W2 - W) / 2, yy1 + (H2 - H) / 2, yx2 - (W2 - W) / 2,
                      yy2 - (H2 - H) / 2};

    // The kind of building: 0 to 2 index the wall tables below, and 4 is a house for sale. Far
    // from towns about 60 in 100 are 0, 37 are 1 and 3 are 2.
    int d;
    if (rand_int(100) < 60)
        d = 0;
    else
        d = rand_int(100) < 8 ? 2 : 1;
    if (level == 1) {
        if (d == 0 && rand_int(100) < 80)
            d = 1;
        // Overrides whatever was drawn before, so 90 in 100 dwellings at level 1 are for sale, and
        // 80 in 100 at level 2.
        if (rand_int(100) < 90)
            d = 4;
    } else if (level == 2) {
        if (rand_int(100) < 80)
            d = 4;
    }
    int wall, door;
    if (d == 4) {
        wall = FEAT_HOUSE_WALL;
        door = FEAT_HOUSE_DOOR;
    } else {
        static const int walls[3] = {FEAT_DWELLING_WALL, FEAT_GRANITE, FEAT_BUILDING_WALL};
        static const int locked_below[3] = {32, 59, 89};
        wall = walls[d];
        door = FEAT_CLOSED_DOOR;
        // The chances are 33, 60 and 90 in 100 for kinds 0, 1 and 2. One of the seven variants is
        // the plain closed door itself.
        if (rand_int(100) <= locked_below[d])
            door = FEAT_CLOSED_DOOR + rand_int(7);
    }

    // A house for sale near the towns.
    house_type house = {};
    if (d == 4) {
        // The cubic term counts only above 40 grids. For A = 60 it is 60 * 20 * 20 = 24000; with
        // 118800 from the square term and 54000 to 65940 from the last, the price is 196800 to
        // 208740.
        int64_t x_term = A > 40 ? (int64_t)(3 * A - 120) * (A - 40) * (A - 40) : 0;
        int64_t price = x_term + (int64_t)A * A * 33 + (int64_t)(rand_int(200) + 900) * A;
        auto *owner = (house_owner_type *)mem_allocate((int32_t)sizeof(house_owner_type));
        std::memset(owner, 0, sizeof *owner);
        owner->price = (uint32_t)std::clamp<int64_t>(price, 0, UINT32_MAX);
        house.owner_record = owner;
        house.x = (uint8_t)b.x1;
        house.y = (uint8_t)b.y1;
        house.flags = (uint16_t)(HF_RECT | HF_GENERATED | (stock ? HF_STOCK : 0) |
                                 (moat ? HF_MOAT : 0));
        house.coords.rect.width = (uint8_t)(b.x2 - b.x1 + 1);
        house.coords.rect.height = (uint8_t)(b.y2 - b.y1 + 1);
        house.wpos = *wpos;
    }

    // The door: the first drawn spot that opens onto walkable ground, else
    // the last one drawn.
    int dx = b.x1, dy = b.y1, side = 0;
    // The sides are numbered clockwise from the top, and out_y and out_x below use the same
    // numbering to lead the bridge outward.
    for (int tries = 0; tries < 30; tries++) {
        side = rand_int(4);
        switch (side) {
        case 0:
            dy = b.y1;
            dx = b.x1 + rand_int(b.x2 - b.x1 + 1);
            break;
        case 1:
            dx = b.x2;
            dy = b.y1 + rand_int(b.y2 - b.y1 + 1);
            break;
        case 2:
            dy = b.y2;
            dx = b.x1 + rand_int(b.x2 - b.x1 + 1);
            break;
        default:
            dx = b.x1;
            dy = b.y1 + rand_int(b.y2 - b.y1 + 1);
            break;
        }
        if (door_opens_out(cave, dy, dx))
            break;
    }
    static const int out_y[4] = {-1, 0, 1, 0}, out_x[4] = {0, 1, 0, -1};

    for (int y = b.y1; y <= b.y2; y++)
        for (int x = b.x1; x <= b.x2; x++)
            set_inner(cave, y, x, wall, 0);
    // A stock house for sale is left as a solid block of wall; the others get a floor whose
    // CELL_VAULT mark keeps later rectangles off it.
    if (!(d == 4 && stock))
        for (int y = b.y1 + 1; y <= b.y2 - 1; y++)
            for (int x = b.x1 + 1; x <= b.x2 - 1; x++)
                set_inner(cave, y, x, FEAT_FLOOR, CELL_VAULT);
    // Set after the walls, which would otherwise cover it.
    set_inner(cave, dy, dx, door, 0);

    if (moat) {
        for (int x = b.x1 - 2; x <= b.x2 + 2; x++)
            for (int y : {b.y1 - 2, b.y1 - 3, b.y2 + 2, b.y2 + 3})
                set_inner(cave, y, x, FEAT_DEEP_WATER, CELL_VAULT);
        for (int y = b.y1 - 2; y <= b.y2 + 2; y++)
            for (int x : {b.x1 - 2, b.x1 - 3, b.x2 + 2, b.x2 + 3})
                set_inner(cave, y, x, FEAT_DEEP_WATER, CELL_VAULT);
        // Laid over the finished moat: one dry grid, then the two of water, straight out from the
        // door.
        for (int i = 1; i <= 3; i++)
            set_inner(cave, dy + out_y[side] * i, dx + out_x[side] * i, FEAT_BRIDGE, CELL_VAULT);
    }

    if (d == 4) {
        // A saved house keeps its record; it takes the size drawn now.
        int found = find_house_at_door(wpos, dy, dx);
        if (found >= 0) {
            houses[found].coords.rect.width = house.coords.rect.width;
            houses[found].coords.rect.height = house.coords.rect.height;
        }
        place_house_door(wpos, &house, dy, dx, A);
    }

    // Inhabitants and loot come from their own stretch of the sequence, so
    // that the layout after them is the same whether or not they are placed.
    quick_state_scope keep_sequence;
    int p = rand_int(100);
    // A dwelling of kind 0 may get two fields, one of kind 1 a single one. Their rectangles must
    // avoid the house, so it has to be standing and reserved by now.
    if (d == 0 && level > 1 && rand_int(100) < 50)
        add_crop_field(wpos);
    if ((d == 0 || d == 1) && level > 1 && rand_int(100) < 40)
        add_crop_field(wpos);
    if (d == 4)
        return;
    dwelling_people people = draw_dwelling_people(p);
    // The people are drawn above in either case, but placed only on the first laying out of the
    // sector.
    if (!(sector->flags & WILD_OBJECTS_DONE))
        furnish_dwelling(wpos, cave, b, people, level);
}

// Builds the surface level of a sector in memory already allocated for it; other depths and levels
// without a cave are left alone. It may run again for the same sector: the land is repeated from
// the seeds, while the flags hold back loot and monsters.
void generate_wild_level(const worldpos *wpos)
{
    level_cave cave = worldpos_in_world(wpos) && wpos->wz == 0 ? find_level_cave(wpos) : nullptr;
    if (!cave)
        return;
    wild_sector_type *w = &wild_grid[wpos->wy][wpos->wx];
    // Scripts get the sector's number, wy * 64 + wx.
    invoke_hooks(HOOK_WILD_GEN, "d", wpos->wy * MAX_WILD_X + wpos->wx);

    for (int x = 0; x < MAX_WID; x++) {
        set_grid_feature(cave, 0, x, FEAT_BORDER);
        set_grid_feature(cave, MAX_HGT - 1, x, FEAT_BORDER);
    }
    for (int y = 0; y < MAX_HGT; y++) {
        set_grid_feature(cave, y, 0, FEAT_BORDER);
        set_grid_feature(cave, y, MAX_WID - 1, FEAT_BORDER);
    }

    {
        // The layout, from the sector's seeds alone.
        quick_mode_scope quick;
        Rand_value = sector_seed(wpos->wx, wpos->wy);
        // Deciding the terrain restores Rand_value, so the draws below are the same whether it was
        // known before or not.
        if (w->terrain == TERRAIN_UNSET || w->terrain == TERRAIN_PENDING)
            determine_sector_terrain(wpos);
        terrain_mix_type mix = {};
        mix.type = w->terrain;
        init_terrain_mix(&mix, w->level);
        spawn_level = (int16_t)mix.monster_level;

        // A level laid out again in memory starts from bare ground: the marks
        // of reserved rectangles and house interiors go with the old layout.
        for (int y = INNER_TOP; y <= INNER_BOTTOM; y++)
            for (int x = INNER_LEFT; x <= INNER_RIGHT; x++) {
                set_grid_feature(cave, y, x, pick_terrain_feature(&mix));
                cave[y][x].info = 0;
            }

        // A fresh seed frees the areas from the ground's draws, whose number varies with the lava
        // grids.
        Rand_value = area_seed(wpos->wx, wpos->wy);
        paint_areas(wpos, cave, w, mix.areas);

        int chance = mix.dwellings;
        if (w->level == 1) {
            chance *= 100;
            // The corners go unused; what counts is the CELL_XTRA mark that keeps later dwellings
            // and fields off the plot.
            if (rand_int(2) == 0) {
                // An empty plot that nothing is built on.
                int ph = rand_int(20) + 10;
                int pw = rand_int(30) + 15;
                int x1, y1, x2, y2;
                find_free_rectangle(wpos, &x1, &y1, &x2, &y2, pw, ph, -1, -1);
            }
        } else if (w->level == 2) {
            chance *= 20;
        } else if (w->level == 3) {
            chance *= 3;
        }
        // The chance falls by 50 a round. Grass at level 3 starts at 300 and gets six rounds; at
        // level 1 it starts at 10000, and the first 181 of its 200 rounds are sure to try a
        // dwelling. Many of those may find no room.
        for (; chance > 0; chance -= 50)
            if (rand_int(1000) < chance)
                build_dwelling(wpos, -1, -1);

        for (int i = 0; i < num_houses; i++)
            if (houses[i].wpos == *wpos && !(houses[i].flags & HF_GENERATED))
                wild_add_uhouse(&houses[i]);
        load_guild_halls(wpos);
        // Comes last in the layout, so that it judges the water left after all the building.
        dry_puddles(cave);
    }
    rehang_level_objects();
    relink_monster_grids();

    // The stairs go in after the layout, so nothing above can cover them. The stored position is
    // checked because a grid outside the inner part would break the border.
    if ((w->flags & WILD_HAS_TOWER) && can_go_up_from(wpos, 1) && inner_grid(w->up_y, w->up_x))
        set_grid_feature(cave, w->up_y, w->up_x, FEAT_UP_STAIR);
    if ((w->flags & WILD_HAS_DUNGEON) && can_go_down_from(wpos, 1) &&
        inner_grid(w->down_y, w->down_x))
        set_grid_feature(cave, w->down_y, w->down_x, FEAT_DOWN_STAIR);

    if (surface_daytime())
        light_level(wpos);

    if (!(w->flags & WILD_MONSTERS_DONE)) {
        // The numeric value of the terrain is the number of spawns, held to 0 to WILD_SPAWN_MAX,
        // so renumbering the terrain constants would change how crowded the sectors are.
        int calls = std::clamp<int>(w->terrain, 0, WILD_SPAWN_MAX);
        for (int i = 0; i < calls; i++)
            spawn_wild_monster(wpos);
    }
    // Set only now, because the crop fields, dwellings and spawns above read these flags to know
    // that this is the first time.
    w->flags |= WILD_OBJECTS_DONE | WILD_MONSTERS_DONE;

    // The edges take a little of the neighbouring sectors' water, lava and
    // rock, in the normal generator mode.
    for (int x = INNER_LEFT; x <= INNER_RIGHT; x++) {
        // The top row borders the sector with the higher wy, the bottom row the one with the
        // lower. Corner grids are visited twice, once for each neighbour.
        blend_grid(cave, INNER_TOP, x, wpos->wy + 1, wpos->wx);
        blend_grid(cave, INNER_BOTTOM, x, wpos->wy - 1, wpos->wx);
    }
    for (int y = INNER_TOP; y <= INNER_BOTTOM; y++) {
        blend_grid(cave, y, INNER_RIGHT, wpos->wy, wpos->wx + 1);
        blend_grid(cave, y, INNER_LEFT, wpos->wy, wpos->wx - 1);
    }
}
