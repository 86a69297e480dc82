#include "core/level_change.h"

#include "core/log.h"
#include "core/message.h"
#include "core/player_texts.h"
#include "core/rand.h"
#include "core/server_packets.h"
#include "core/tick.h"
#include "data/config.h"
#include "monster/monster.h"
#include "object/artifact.h"
#include "object/object.h"
#include "object/object_name.h"
#include "object/pack.h"
#include "player/bonuses.h"
#include "player/id_table.h"
#include "player/player.h"
#include "player/target.h"
#include "world/cave.h"
#include "world/display.h"
#include "world/level_gen.h"
#include "world/level_util.h"
#include "world/los.h"
#include "world/towns.h"
#include "world/view.h"
#include "world/world_tables.h"
#include "world/worldpos.h"
#include "player/pending.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

constexpr int PLACEMENT_TRIES = 5000;
constexpr int PET_PLACEMENT_TRIES = 1500;

// Winners who may no longer carry true artifacts see them go at each change
// of level; the few that are theirs to keep stay.
void artifact_etiquette(int Ind, player_type *p)
{
    bool must_part = !is_admin(p) && ((cfg.fallenkings_etiquette && p->once_winner &&
                                    !p->total_winner) ||
                                   (cfg.kings_etiquette && p->total_winner));
    for (int slot = 0; slot < INVEN_TOTAL; slot++) {
        object_type *o = &p->inventory[slot];
        if (!o->k_idx || o->name1 < 1 || o->name1 > 254)
            continue;
        int a = o->name1;
        ensure_artifact_counted(a);
        bool in_table = a_info && a_head && (uint32_t)a < a_head->max_records;
        if (in_table && (o->ident & IDENT_KNOWN))
            a_info[a].known = 1;
        if (!must_part)
            continue;
        const char *name = in_table && a_name ? a_name + a_info[a].name_offset : "";
        if (std::strstr(name, "Grond") || std::strstr(name, "Morgoth") ||
            std::strstr(name, "Phasing"))
            continue;
        char desc[160];
        describe_object(Ind, desc, o, 1, 0);
        msg_print_formatted(Ind, "\xffy%s bids farewell to you...", desc);
        release_artifact(a);
        change_inventory_count(Ind, slot, -o->number);
        if (slot < INVEN_WIELD && remove_empty_inventory_item(Ind, slot))
            slot--;   // later pack slots moved up into this one
        else
            remove_empty_inventory_item(Ind, slot);
    }
}

void set_level_memory(player_type *p, level_cave cave)
{
    std::memset(p->cave_flag, 0, sizeof p->cave_flag);
    const worldpos *w = &p->wpos;
    if (w->wz == 0) {
        bool day = surface_daytime();
        if (day)
            light_level(w);
        else
            darken_level(w);
        p->cur_hgt = MAX_HGT;
        p->cur_wid = MAX_WID;
        p->max_panel_rows = 4;
        p->max_panel_cols = 4;
        const wild_sector_type &s = wild_grid[w->wy][w->wx];
        if (s.terrain == TERRAIN_TOWN || s.level <= 2) {
            for (int y = 0; y < MAX_HGT; y++)
                for (int x = 0; x < MAX_WID; x++) {
                    const grid_cell_type &c = cave[y][x];
                    if (day || !feature_has_flag(c.feature, FF_FLOOR) ||
                        feature_has_flag(c.feature, FF_REMEMBER) ||
                        (c.info & CELL_ROOM))
                        p->cave_flag[y][x] |= GRID_REMEMBERED;
                }
        }
        return;
    }
    const stack_floor_type *floor = find_stack_floor(w);
    int h = floor ? floor->height : MAX_HGT, wd = floor ? floor->width : MAX_WID;
    if (h > MAX_HGT || h < 4)
        h = MAX_HGT;
    if (wd > MAX_WID || wd < 4)
        wd = MAX_WID;
    p->max_panel_rows = (int16_t)((h + 11) / 22 * 2 - 2);
    p->max_panel_cols = (int16_t)((wd + 33) / 66 * 2 - 2);
    p->cur_hgt = (int16_t)h;
    p->cur_wid = (int16_t)wd;
}

// Whether the player may arrive on (y, x) by this method.
bool arrival_grid_ok(const player_type *p, level_cave cave, int y, int x, int method)
{
    if (y < 1 || x < 1 || y > p->cur_hgt - 2 || x > p->cur_wid - 2)
        return false;
    const grid_cell_type &c = cave[y][x];
    if (!feature_has_flag(c.feature, FF_FLOOR) || c.occupant != 0)
        return false;
    if (p->wpos.wz == 0 && ((c.info & CELL_VAULT) != 0) != (method == ARRIVE_JAIL))
        return false;
    if ((method == ARRIVE_SPOT || method == ARRIVE_RANDOM || method == ARRIVE_OUT_OF_DUNGEON ||
         method == ARRIVE_OUT_OF_TOWER) &&
        (c.info & CELL_JAIL))
        return false;
    return true;
}

// The first grid by rows that passes the arrival test, then the first free
// floor grid at all; false when the level has none.
bool scan_for_free_grid(const player_type *p, level_cave cave, int method, int *py, int *px)
{
    for (int pass = 0; pass < 2; pass++)
        for (int y = 1; y <= p->cur_hgt - 2; y++)
            for (int x = 1; x <= p->cur_wid - 2; x++) {
                const grid_cell_type &c = cave[y][x];
                bool ok = pass == 0 ? arrival_grid_ok(p, cave, y, x, method)
                                    : feature_has_flag(c.feature, FF_FLOOR) && c.occupant == 0;
                if (ok) {
                    *py = y;
                    *px = x;
                    return true;
                }
            }
    return false;
}

bool random_floor_grid_ok(const player_type *p, level_cave cave, int y, int x, bool deep_too)
{
    if (y < 0 || y >= MAX_HGT || x < 0 || x >= MAX_WID)
        return false;
    const grid_cell_type &c = cave[y][x];
    return !(c.info & CELL_VAULT) &&
           (deep_too || c.feature != FEAT_DEEP_WATER || p->wpos.wz == 0) &&
           feature_has_flag(c.feature, FF_FLOOR);
}

// A random floor grid of the level, drawn a bounded number of times.
bool random_floor_spot(const player_type *p, level_cave cave, bool deep_too, int *py, int *px)
{
    bool surface = p->wpos.wz == 0;
    int h = p->cur_hgt, w = p->cur_wid;
    for (int k = 0; k < PLACEMENT_TRIES; k++) {
        int y = surface ? rand_int(63) + 1 : rand_int(h - 3) + 1;
        int x = surface ? rand_int(195) + 1 : rand_int(w - 3) + 1;
        if (random_floor_grid_ok(p, cave, y, x, deep_too || surface)) {
            *py = y;
            *px = x;
            return true;
        }
    }
    return false;
}

void arrival_spot(const player_type *p, level_cave cave, int method, int *py, int *px)
{
    const worldpos *w = &p->wpos;
    int y = 0, x = 0;
    switch (method) {
    case ARRIVE_DOWN_STAIR: case ARRIVE_OUT_OF_DUNGEON: y = level_down_y(w); x = level_down_x(w); break;
    case ARRIVE_UP_STAIR: case ARRIVE_OUT_OF_TOWER: y = level_up_y(w); x = level_up_x(w); break;
    case ARRIVE_SPOT: y = level_arrive_y(w); x = level_arrive_x(w); break;
    case ARRIVE_SAME_GRID: case ARRIVE_SECTOR_EDGE: case ARRIVE_JAIL: y = p->py; x = p->px; break;
    case ARRIVE_RANDOM:
        if (!random_floor_spot(p, cave, false, &y, &x)) {
            server_log("No random floor grid drawn for %s at %d %d %d.\n", p->name, w->wx, w->wy,
                       w->wz);
            y = x = 0;
        }
        break;
    default: break;
    }
    if (w->wz != 0 && (y >= p->cur_hgt || x >= p->cur_wid)) {
        if (!random_floor_spot(p, cave, true, &y, &x))
            y = x = 0;
    }
    *py = y < 0 ? 0 : y >= MAX_HGT ? MAX_HGT - 1 : y;
    *px = x < 0 ? 0 : x >= MAX_WID ? MAX_WID - 1 : x;
}

// How many of the placement's tries scatter at each distance: the distance
// grows by one every 150 tries, from 0 (the spot alone) up to this.
constexpr int PLACEMENT_STEP = 150;
constexpr int MAX_PLACEMENT_DISTANCE = (PLACEMENT_TRIES - 1 + PLACEMENT_STEP - 1) / PLACEMENT_STEP;
constexpr int PLACEMENT_SIDE = 2 * MAX_PLACEMENT_DISTANCE + 1;

int placement_distance(int k) { return (k + PLACEMENT_STEP - 1) / PLACEMENT_STEP; }

} // namespace

// Each try at distance d scatters around the spot: a draw, over and over,
// from the square of side 2d + 1 until it lands on the level's inner area,
// within d and in sight of the spot. So a try gives each grid of that set (the
// grids a scatter can give) with the same odds, and succeeds when the grid
// lets him arrive. Drawn blind, a crowded spot or one with little in sight
// cost thousands of tries of many draws and sight lines each. Here the set
// of each distance is known grid by grid: a try is one draw among its grids,
// the free ones first, so that a draw below their count lands him on that
// free grid. The odds of every grid are the scatter's; sight is worked out
// once per grid, and only for the other grids of a distance at which some
// free grid is in sight (the odds need their count). A distance with no free
// grid in sight spends no draws: none of its tries could succeed.
bool find_arrival_grid(const player_type *p, level_cave cave, int method, int *py, int *px)
{
    int y0, x0;
    arrival_spot(p, cave, method, &y0, &x0);
    if (arrival_grid_ok(p, cave, y0, x0, method)) {
        *py = y0;
        *px = x0;
        return true;
    }
    // The grids seen so far: free ones in sight (the draw's first part), free
    // ones whose sight is not yet known, the others whose sight is not yet
    // known, and the count of others in sight.
    static int16_t free_seen[PLACEMENT_SIDE * PLACEMENT_SIDE][2];
    static int16_t free_unknown[PLACEMENT_SIDE * PLACEMENT_SIDE][2];
    static int16_t other_unknown[PLACEMENT_SIDE * PLACEMENT_SIDE][2];
    int n_free = 0, n_free_unknown = 0, n_other_unknown = 0, n_other_seen = 0;
    int d = 0;
    for (int k = 1; k < PLACEMENT_TRIES; k++) {
        if (placement_distance(k) != d) {
            d = placement_distance(k);
            // The grids that come within reach at this distance: those
            // approx_distance puts at d (at 1, the spot's own square).
            for (int dy = -d; dy <= d; dy++)
                for (int dx = -d; dx <= d; dx++) {
                    int y = y0 + dy, x = x0 + dx;
                    int at = approx_distance(y0, x0, y, x);
                    if (d == 1 ? at > 1 : at != d)
                        continue;
                    if (y < 1 || x < 1 || y > MAX_HGT - 2 || x > MAX_WID - 2)
                        continue;
                    if (arrival_grid_ok(p, cave, y, x, method)) {
                        free_unknown[n_free_unknown][0] = (int16_t)y;
                        free_unknown[n_free_unknown++][1] = (int16_t)x;
                    } else {
                        other_unknown[n_other_unknown][0] = (int16_t)y;
                        other_unknown[n_other_unknown++][1] = (int16_t)x;
                    }
                }
            for (int i = 0; i < n_free_unknown; i++) {
                int y = free_unknown[i][0], x = free_unknown[i][1];
                if (line_of_sight_in_cave(cave, y0, x0, y, x)) {
                    free_seen[n_free][0] = (int16_t)y;
                    free_seen[n_free++][1] = (int16_t)x;
                }
            }
            n_free_unknown = 0;
            if (n_free > 0) {
                for (int i = 0; i < n_other_unknown; i++)
                    if (line_of_sight_in_cave(cave, y0, x0, other_unknown[i][0],
                                              other_unknown[i][1]))
                        n_other_seen++;
                n_other_unknown = 0;
            }
        }
        if (n_free == 0) {
            // Nothing free in sight at this distance: on to the next one.
            k = d * PLACEMENT_STEP;
            continue;
        }
        int r = rand_int(n_free + n_other_seen);
        if (r < n_free) {
            *py = free_seen[r][0];
            *px = free_seen[r][1];
            return true;
        }
    }
    server_log("No arrival grid near %d %d for %s; searching the whole level.\n", y0, x0,
               p->name);
    return scan_for_free_grid(p, cave, method, py, px);
}

namespace {

void bring_pets(int Ind, player_type *p, level_cave cave)
{
    for (int i = 1; i < m_max && i < MAX_M_IDX; i++) {
        monster_type *m = &monster_list[i];
        if (!m->r_idx || m->owner != p->id || m->owner == 0)
            continue;
        bool follows = (m->pet_mode & PET_FOLLOW) ||
                       (m->wpos.wz != 0 && !(m->pet_mode & PET_FIGHT_ADJACENT));
        if (!follows || m->wpos == p->wpos)
            continue;
        int y = p->py, x = p->px;
        bool found = false;
        for (int k = 0; k < PET_PLACEMENT_TRIES && !found; k++) {
            scatter(&p->wpos, &y, &x, p->py, p->px, (k + 149) / 150, 1);
            const grid_cell_type &c = cave[y][x];
            found = feature_has_flag(c.feature, FF_FLOOR) && c.occupant == 0 &&
                    !(p->wpos.wz == 0 && (c.info & CELL_VAULT));
        }
        if (!found)
            continue;
        level_cave old = find_level_cave(&m->wpos);
        if (old && old[m->my][m->mx].occupant == i) {
            old[m->my][m->mx].occupant = 0;
            redraw_grid_for_level(&m->wpos, m->my, m->mx);
        }
        m->wpos = p->wpos;
        m->my = (uint8_t)y;
        m->mx = (uint8_t)x;
        cave[y][x].occupant = (int16_t)i;
        redraw_grid_for_level(&p->wpos, y, x);
    }
    (void)Ind;
}

int clamp_panel(int v, int most) { return v < 0 ? 0 : v > most ? most : v; }

} // namespace

// Moves a player whose arrival found no room to another level (made when it
// is not in memory) and looks for a grid there by the arrival spot. Returns
// whether a grid was found; cave, method and the grid follow the new level.
static bool arrive_elsewhere(int Ind, player_type *p, int wx, int wy, int wz, level_cave *cave,
                             int *method, int *y, int *x)
{
    worldpos *w = &p->wpos;
    adjust_level_players(w, -1, true);
    w->wx = (int16_t)wx;
    w->wy = (int16_t)wy;
    w->wz = (int16_t)wz;
    adjust_level_players(w, 1, true);
    if (!find_level_cave(w)) {
        alloc_level_cave(w);
        if (find_level_cave(w))
            generate_cave(w, Ind);
    }
    *cave = find_level_cave(w);
    *method = ARRIVE_SPOT;
    if (!*cave)
        return false;
    set_level_memory(p, *cave);
    return find_arrival_grid(p, *cave, *method, y, x);
}

void player_change_level(int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    worldpos *w = &p->wpos;
    if (!worldpos_in_world(w)) {
        server_log("Level change of %s to %d %d %d outside the world refused.\n", p->name, w->wx,
                   w->wy, w->wz);
        p->new_level_flag = 0;
        return;
    }

    if (w->wz != 0 && !p->ghost) {
        int depth = worldpos_depth(w);
        if (depth > p->max_dlv)
            p->max_dlv = (int16_t)depth;
    }
    if (p->store_num >= 0) {
        p->store_num = -1;
        send_store_kick(Ind);
    }
    artifact_etiquette(Ind, p);

    if (level_player_count(w) > 0 && !find_level_cave(w)) {
        alloc_level_cave(w);
        if (find_level_cave(w))
            generate_cave(w, Ind);
    }
    level_cave cave = find_level_cave(w);
    int method = p->new_level_method;
    int y = 0, x = 0;
    bool placed = false;
    if (cave) {
        set_level_memory(p, cave);
        placed = find_arrival_grid(p, cave, method, &y, &x);
    }
    if (!placed && w->wz != 0) {
        // A floor with no room (or none in memory) is refused: the player
        // goes to the surface of the sector instead.
        server_log("No room for %s on %d %d %d; sent to the surface.\n", p->name, w->wx, w->wy,
                   w->wz);
        placed = arrive_elsewhere(Ind, p, w->wx, w->wy, 0, &cave, &method, &y, &x);
    }
    if (!placed && !(w->wx == cfg.town_x && w->wy == cfg.town_y && w->wz == 0)) {
        // A surface with no room either: the start town always has ground,
        // so he goes there rather than stand on no grid at all.
        server_log("No room for %s on %d %d %d; sent to the start town.\n", p->name, w->wx,
                   w->wy, w->wz);
        placed = arrive_elsewhere(Ind, p, cfg.town_x, cfg.town_y, 0, &cave, &method, &y, &x);
    }
    if (!placed) {
        // Left pending: the next tick tries again, and the player stays off
        // every grid until there is room.
        server_log("No free grid for %s on %d %d %d; the move waits.\n", p->name, w->wx, w->wy,
                   w->wz);
        return;
    }

    p->py = (int16_t)y;
    p->px = (int16_t)x;
    cave[y][x].occupant = (int16_t)-Ind;

    bring_pets(Ind, p, cave);

    p->panel_row = (int16_t)clamp_panel((p->py - 5) / 11, p->max_panel_rows);
    p->panel_col = (int16_t)clamp_panel((p->px - 16) / 33, p->max_panel_cols);
    p->redraw |= PR_DEPTH | PR_MAP;
    set_panel_bounds(Ind);
    recompute_player_view(Ind);
    recompute_player_light(Ind);
    p->update |= PU_REFRESH_MONSTERS;
    redraw_grid_for_level(w, y, x);

    if (w->wz == 0) {
        const wild_sector_type &s = wild_grid[w->wy][w->wx];
        if (s.terrain != TERRAIN_TOWN && s.owner_id) {
            const char *owner = player_id_name(s.owner_id);
            msg_print_formatted(Ind, "You enter the land of %s.", owner ? owner : "Someone");
        }
    } else {
        show_level_feeling(Ind);
    }

    p->new_level_flag = 0;

    if (cave[y][x].info & CELL_JAIL)
        msg_print(Ind, "\xff" "DThe air in here feels very still.");
    if (w->wz == 0 && p->prace == RACE_VAMPIRE)
        recompute_player_bonuses(Ind);
}
