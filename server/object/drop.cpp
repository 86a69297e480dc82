#include "object/drop.h"

#include "core/format.h"
#include "core/log.h"
#include "core/message.h"
#include "core/rand.h"
#include "data/config.h"
#include "data/init.h"
#include "magic/item_damage.h"
#include "object/artifact.h"
#include "object/house.h"
#include "object/object.h"
#include "object/object_flag_bits.h"
#include "object/object_kind.h"
#include "object/object_make.h"
#include "object/object_name.h"
#include "object/pack.h"
#include "player/player.h"
#include "world/cave.h"
#include "world/display.h"
#include "world/feature.h"
#include "world/house_shape.h"
#include "world/los.h"
#include "world/view.h"
#include "world/world_tables.h"

#include <algorithm>
#include <cstring>

int16_t forced_coin_type;

// A grid holding this many objects takes no more.
constexpr int PILE_LIMIT = 100;

static bool is_true_artifact(const object_type *o)
{
    return o->name1 >= 1 && o->name1 <= 254;
}

static bool grid_takes_object(int feat)
{
    return feature_has_flag(feat, FF_FLOOR) && !feature_is_permanent(feat);
}

// Whether the terrain of the grid destroys the object: water soaks, fire
// burns, unless the object's own flags protect it.
static bool terrain_destroys(int feat, const object_type *o)
{
    switch (feat) {
    case FEAT_SHAL_WATER:
    case FEAT_STAGNANT_POOL:
    case FEAT_DEEP_WATER:
        return set_water_destroy(o);
    case FEAT_SHAL_LAVA:
    case FEAT_DEEP_LAVA:
    case FEAT_EMBERS:
    case FEAT_BRIMSTONE:
        return fire_destroys_object(o);
    default:
        return false;
    }
}

// Whether the object, placed at its iy/ix, lies inside a house of its level,
// rectangle or outline.
static bool inside_house(object_type *o)
{
    if (!houses)
        return false;
    for (int i = 0; i < num_houses; i++) {
        house_type *h = &houses[i];
        if (!(h->wpos == o->wpos))
            continue;
        if (walk_house_area(h, HOUSE_OBJECT_IN, o))
            return true;
    }
    return false;
}

enum drop_result_kind { DROP_NONE = 0, DROP_NEW = 1, DROP_COMBINE = 2, DROP_REPLACE = 3 };

// How well a grid at distance d whose pile would hold n objects takes a
// dropped object: nearer and smaller piles first, a vault's object replaced
// last.
static int drop_score(int n, int d, bool replace)
{
    return 10000 - (5 * n + d) - (replace ? 2000 : 0);
}

int drop_object_near(const object_type *o_ptr, int chance, const worldpos *wpos, int y, int x)
{
    if (!o_ptr || !wpos || !o_ptr->k_idx)
        return 0;
    level_cave cave = find_level_cave(wpos);
    if (!cave)
        return 0;
    if (y < 1 || y > MAX_HGT - 2 || x < 1 || x > MAX_WID - 2)
        return 0;

    object_type o;
    copy_object(&o, o_ptr);

    if (!o.name1 && rand_int(100) < chance)
        return -1;

    int best = -1, ties = 0, kind = DROP_NONE;
    int by = y, bx = x;
    int last = dist_count[DROP_DISTANCE];
    for (int i = 0, d = 0; i < last; i++) {
        while (d < DROP_DISTANCE && i >= dist_count[d])
            d++;
        // The offsets come nearest first, and a grid at distance d scores at
        // most that of a lone object there: once the best beats it, no
        // farther grid can take the object or tie for it.
        if (best > drop_score(1, d, false))
            break;
        int ny = y + dist_offset_y[i], nx = x + dist_offset_x[i];
        if (ny < 1 || ny > MAX_HGT - 2 || nx < 1 || nx > MAX_WID - 2)
            continue;
        grid_cell_type *c = &cave[ny][nx];
        if (!grid_takes_object(c->feature))
            continue;
        int n = 0;
        bool combine = false;
        for (int j = c->first_object, guard = 0; j > 0 && j < MAX_O_IDX && guard < MAX_O_IDX;
             j = o_list[j].next_object, guard++) {
            n++;
            if (!combine && can_stack_objects(0, &o, &o_list[j], 0))
                combine = true;
        }
        if (!combine)
            n++;
        bool replace = n > 1 && wpos->wz == 0 && !combine && (c->info & CELL_VAULT);
        if ((!o.name1 && replace) || n >= PILE_LIMIT)
            continue;
        int s = drop_score(n, d, replace);
        // The line of sight last, and only for a grid that could take the
        // object or tie for it: a grid that scores below the best changes
        // nothing whether it is seen or not, and most of a crowded search
        // are such grids.
        if (s < best || !has_line_of_sight(wpos, y, x, ny, nx))
            continue;
        bool take = false;
        if (s > best) {
            best = s;
            ties = 1;
            take = true;
        } else if (s == best) {
            ties++;
            take = rand_int(ties) == 0;
        }
        if (take) {
            by = ny;
            bx = nx;
            kind = replace ? DROP_REPLACE : combine ? DROP_COMBINE : DROP_NEW;
        }
    }
    if (kind == DROP_NONE)
        return 0;

    grid_cell_type *c = &cave[by][bx];
    if (terrain_destroys(c->feature, &o)) {
        // The artifact may be found again.
        if (is_true_artifact(&o))
            release_artifact(o.name1);
        return -1;
    }

    o.wpos = *wpos;
    o.iy = (uint8_t)by;
    o.ix = (uint8_t)bx;
    if (is_true_artifact(&o) && cfg.anti_arts_house && inside_house(&o)) {
        release_artifact(o.name1);
        return -1;
    }

    if (kind == DROP_COMBINE) {
        for (int j = c->first_object, guard = 0; j > 0 && j < MAX_O_IDX && guard < MAX_O_IDX;
             j = o_list[j].next_object, guard++) {
            if (can_stack_objects(0, &o_list[j], &o, 0)) {
                merge_object_stacks(0, &o_list[j], &o);
                return j;
            }
        }
        // The pile changed under the search (it cannot within one call); the
        // object is not placed.
        return 0;
    }

    // The slot first, so that a full list never costs the pile it replaces.
    int idx = pop_object_slot();
    if (!idx)
        return 0;

    if (kind == DROP_REPLACE)
        delete_grid_objects(wpos, by, bx, true);

    object_type *n = &o_list[idx];
    copy_object(n, &o);
    n->floor_age = 0;
    n->held_by_monster = 0;
    if (n->tval == TV_CURIOSITY && n->sval > 8)
        n->keep_on_floor = 1;
    n->next_object = (uint16_t)c->first_object;
    c->first_object = (int16_t)idx;

    clear_object_seen_marks(idx);
    remember_grid_for_level(wpos, by, bx);
    redraw_grid_for_level(wpos, by, bx);

    if (chance && c->occupant < 0)
        msg_print(-c->occupant, "You feel something roll beneath your feet.");
    return idx;
}

int drop_player_object(int Ind, const object_type *o_ptr, int chance, const worldpos *wpos, int y,
                       int x)
{
    player_type *p = player_at_index(Ind);
    if (!p || !o_ptr)
        return 0;
    object_type o;
    copy_object(&o, o_ptr);
    bool admin = p->admin_wiz || p->admin_dm;
    if (admin)
        o.keep_on_floor = 1;
    if (is_true_artifact(&o) && !admin &&
        (cfg.anti_arts_hoard ||
         (p->total_winner && o.name1 != ART_MORGOTH && o.name1 != ART_GROND &&
          o.name1 != ART_LAST_SHORE))) {
        char name[OBJECT_NAME_LEN];
        describe_object(Ind, name, &o, 1, 0);
        char text[OBJECT_NAME_LEN + 32];
        format_to_buffer(text, sizeof text, "%s fades into the air!", name);
        msg_print(Ind, text);
        release_artifact(o.name1);
        return -1;
    }
    return drop_object_near(&o, chance, wpos, y, x);
}

// The coin kind of sval i, or the nearest lower one that exists; 0 for none.
static int coin_kind(int i)
{
    for (; i >= 1; i--)
        if (int k = find_kind_index(TV_GOLD, i))
            return k;
    return 0;
}

void place_random_gold(const worldpos *wpos, int y, int x, int32_t bonus)
{
    if (!wpos || !find_level_cave(wpos))
        return;
    if (y < 1 || y > MAX_HGT - 2 || x < 1 || x > MAX_WID - 2)
        return;
    if (worldpos_depth(wpos) == 200 && wpos->wz == 1)
        return;
    int L = std::max<int>(0, object_generation_level);
    int i = (rand_int(L + 2) + 3) / 2;
    if (rand_int(20) == 0)
        i += rand_int(L + 1) + 1;
    if (forced_coin_type)
        i = forced_coin_type + 1;
    i = std::clamp(i, 1, (int)SV_GOLD_MAX);
    int k = coin_kind(i);
    if (!k)
        return;
    object_type o;
    prepare_object(&o, k);
    int64_t cost = std::max<int64_t>(0, k_info[k].cost);
    int64_t amount = cost + 8 * (int64_t)rand_int((int32_t)std::min<int64_t>(cost, INT32_MAX)) +
                     rand_int(8) + 9 + (int64_t)bonus;
    o.pval = (int32_t)std::clamp<int64_t>(amount, 1, INT32_MAX);
    drop_object_near(&o, -1, wpos, y, x);
}
