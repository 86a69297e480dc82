/*
 * Moves monsters and players to other grids of their level, and sends a player to a neighbouring
 * level or sector. The grid jumps share one scheme: find the level's cave, refuse a creature that
 * is held (a dying player is let through), draw random grids until one passes a landing test, then
 * hand over to move_monster_to or move_player_to, which keep occupant marks and stored coordinates
 * in step. The level jump picks no grid; it changes the world position and raises new_level_flag.
 * Occupant marks are positive for monster slots and negative for player indexes.
 */
#include "magic/teleport.h"

#include "core/level_change.h"
#include "core/log.h"
#include "core/message.h"
#include "core/rand.h"
#include "monster/monster.h"
#include "monster/monster_move.h"
#include "monster/monster_race.h"
#include "monster/visibility.h"
#include "player/pending.h"
#include "player/player.h"
#include "player/target.h"
#include "world/cave.h"
#include "world/display.h"
#include "world/feature.h"
#include "world/level_util.h"
#include "world/towns.h"
#include "world/view.h"
#include "world/world_tables.h"
#include "world/worldpos.h"

void level_bounds(const worldpos *wpos, int *hgt, int *wid)
{
    *hgt = MAX_HGT;
    *wid = MAX_WID;
    if (wpos->wz == 0)
        return;
    // A floor that is not found, or one with a zero side, leaves the full array size set above.
    // The caps keep a floor's own size from reaching past the cave array.
    const stack_floor_type *floor = find_stack_floor(wpos);
    if (floor && floor->height && floor->width) {
        *hgt = floor->height < MAX_HGT ? floor->height : MAX_HGT;
        *wid = floor->width < MAX_WID ? floor->width : MAX_WID;
    }
}

void move_monster_to(int m_idx, level_cave cave, int ny, int nx)
{
    monster_type *m = &monster_list[m_idx];
    int oy = m->my, ox = m->mx;
    // The old mark is cleared before the new one is set, so a move onto the monster's own grid
    // still ends with it marked there. The slot is not checked here; callers pass one that
    // live_monster accepted.
    cave[oy][ox].occupant = 0;
    cave[ny][nx].occupant = (int16_t)m_idx;
    m->my = (uint8_t)ny;
    m->mx = (uint8_t)nx;
    refresh_monster_visibility(m_idx, true);
    redraw_grid_for_level(&m->wpos, oy, ox);
    redraw_grid_for_level(&m->wpos, ny, nx);
}

void move_player_to(int Ind, player_type *p, level_cave cave, int ny, int nx)
{
    int oy = p->py, ox = p->px;
    // Only his own mark is wiped: if something else is recorded on the old grid, it stays there.
    if (cave[oy][ox].occupant == -Ind)
        cave[oy][ox].occupant = 0;
    cave[ny][nx].occupant = (int16_t)-Ind;
    p->py = (int16_t)ny;
    p->px = (int16_t)nx;
    redraw_grid_for_level(&p->wpos, oy, ox);
}

namespace {

// Tries of one pass of a search before its band widens.
constexpr int PASS_TRIES = 500;
// Picks inside the distance band after which a search gives up.
constexpr int SEARCH_PICKS = 3000;
// Passes of the search for a grid near the player a monster follows to.
constexpr int FOLLOW_PASSES = 199;
// Widest bands of the searches.
constexpr int MONSTER_RANGE = 200;
constexpr int PLAYER_RANGE = 150;
constexpr int WILD_RANGE = 40;
// Counted tries of the search around a chosen grid.
constexpr int TARGET_TRIES = 200;
// Draws of a pick inside the band before the search is given up; with any
// band of at least one grid a pick lands in it long before.
constexpr int BAND_DRAWS = 100000;
// Draws of the wind's direction; two of the four are always open.
constexpr int WIND_DRAWS = 1000;

bool inside_level(const worldpos *wpos, int y, int x)
{
    int hgt, wid;
    level_bounds(wpos, &hgt, &wid);
    // The outermost ring of grids is left out: with a height of 20, rows 1 to 18 pass. Coordinates
    // off the array fail too, so this test has to come before a drawn grid is used to index the
    // cave.
    return y >= 1 && y <= hgt - 2 && x >= 1 && x <= wid - 2;
}

int clamp_int(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Draws a grid around (cy, cx) until it lies between min and dis from it:
// false (logged) when none comes.
bool pick_in_band(int cy, int cx, int min, int dis, int *y, int *x)
{
    // The draw covers a square around the centre: with dis 10, rand_int(21) gives 0 to 20, an
    // offset of -10 to 10. The distance test then drops grids that are too near and the corners
    // that are too far. The level's edges are not looked at, so the caller must still test the
    // result with inside_level.
    for (int d = 0; d < BAND_DRAWS; d++) {
        *y = cy - dis + rand_int(2 * dis + 1);
        *x = cx - dis + rand_int(2 * dis + 1);
        int far = approx_distance(cy, cx, *y, *x);
        if (far >= min && far <= dis)
            return true;
    }
    server_log("Teleport: no grid between %d and %d of (%d, %d) in %d draws\n", min, dis, cy, cx,
               BAND_DRAWS);
    return false;
}

monster_type *live_monster(int m_idx)
{
    // Zero and negative values are turned away before the array is read, so a cave occupant can be
    // passed in as it is: an empty grid or a player's mark yields null.
    if (m_idx <= 0 || m_idx >= MAX_M_IDX || !monster_list[m_idx].r_idx)
        return nullptr;
    return &monster_list[m_idx];
}

// Whether a teleported monster may land on the grid (anchors aside).
bool monster_may_land(const worldpos *wpos, level_cave cave, int y, int x, bool strict)
{
    if (!inside_level(wpos, y, x))
        return false;
    const grid_cell_type *c = &cave[y][x];
    if (!feature_has_flag(c->feature, FF_FLOOR) || c->occupant || c->feature == FEAT_GLYPH ||
        (c->info & CELL_VAULT))
        return false;
    // The strict form is used when a monster is sent away; one following a player is tested
    // without it and may land on grids marked CELL_NO_MONSTER or FF_SLOW_SWIMMING_1.
    return !strict ||
           (!(c->info & CELL_NO_MONSTER) && !feature_has_flag(c->feature, FF_SLOW_SWIMMING_1));
}


// The redraws after a player landed: his new grid, his panel, his view and
// what he sees; a living player's pending work is done at once.
void player_landed(int Ind, player_type *p)
{
    // move_player_to redraws only the grid he left, so the new one is drawn here.
    redraw_grid_for_level(&p->wpos, p->py, p->px);
    recenter_panel(Ind);
    p->update |= PU_RECALC_VIEW | PU_RECALC_LIGHT | PU_REFRESH_ALL_MONSTERS | PU_VIEW_HOOK;
    p->window |= PW_MAP;
    if (!p->death)
        flush_player_state(Ind);
}


// Monsters next to the old grid that can teleport themselves may follow.
void monsters_follow(int Ind, player_type *p, level_cave cave, int oy, int ox)
{
    static const int dy[8] = {1, 1, 1, 0, 0, -1, -1, -1};
    static const int dx[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
    for (int d = 0; d < 8; d++) {
        int y = oy + dy[d], x = ox + dx[d];
        if (!inside_level(&p->wpos, y, x))
            continue;
        // The old grid may lie beside a wall or the level's edge, hence the bounds test before
        // this read. The player has already been moved, so his own mark is not among these eight
        // neighbours unless he landed on one of them, and live_monster drops it then.
        int m_idx = cave[y][x].occupant;
        monster_type *m = live_monster(m_idx);
        if (!m)
            continue;
        const monster_race_type *r = monster_race_of(m);
        if (!r || !(r->flags6 & RF6_TPORT) || (r->flags3 & RF3_RES_TELE) ||
            (r->flags9 & RF9_IM_TELE) || m->sleep)
            continue;
        if (monster_should_flee(Ind, m_idx))
            continue;
        // The roll is 1 to 100 and must be below the race level: level 30 follows on 29 rolls of
        // 100, level 1 on none, and level 101 or more on every roll. The search it starts is
        // centred on p->py and p->px, which must therefore already hold the new grid.
        if (rand_int(100) + 1 < r->level)
            teleport_monster_near_player(Ind, m_idx);
    }
}

// Whether a player may land on the grid (anchors aside).
bool player_may_land(const worldpos *wpos, level_cave cave, int y, int x, bool ghost)
{
    if (!inside_level(wpos, y, x))
        return false;
    const grid_cell_type *c = &cave[y][x];
    if (c->occupant || (c->info & (CELL_VAULT | CELL_JAIL)))
        return false;
    // A ghost skips the floor, permanent-feature and object tests, but an occupied, vault or jail
    // grid refuses him like a living player.
    return ghost || (feature_has_flag(c->feature, FF_FLOOR) && !feature_is_permanent(c->feature) &&
                     !c->first_object);
}

} // namespace

// Whether the living player is held on his grid: he cannot be teleported,
// an anchor holds him, or he stands in a jail.
static bool held_on_grid(const player_type *p, level_cave cave)
{
    // The bounds test guards the cave read that follows it, since the jail mark is looked up at
    // his stored coordinates.
    return p->no_tele || check_st_anchor(&p->wpos, p->py, p->px) ||
           (inside_level(&p->wpos, p->py, p->px) && (cave[p->py][p->px].info & CELL_JAIL));
}

bool check_st_anchor(const worldpos *wpos, int y, int x)
{
    if (!wpos)
        return false;
    // The player being teleported is not left out of the loop, so an anchor he holds himself is
    // found at distance 0 and holds him as well.
    for (int i = 1; i <= NumPlayers; i++) {
        const player_type *p = player_at_index(i);
        if (p && p->conn != -1 && p->anti_tele && p->wpos == *wpos &&
            approx_distance(y, x, p->py, p->px) <= ANCHOR_REACH)
            return true;
    }
    return false;
}

// Both monster teleports; even_immune moves a race immune to teleportation.
static bool move_monster_away(int m_idx, int dis, bool even_immune)
{
    monster_type *m = live_monster(m_idx);
    if (!m)
        return false;
    const monster_race_type *r = monster_race_of(m);
    level_cave cave = find_level_cave(&m->wpos);
    if (!r || (!even_immune && (r->flags9 & RF9_IM_TELE)) || !cave ||
        check_st_anchor(&m->wpos, m->my, m->mx) ||
        (cave[m->my][m->mx].info & CELL_VAULT))
        return false;
    // Capped before the band is drawn: a band from half the asked distance
    // out to the cap would be empty for anything beyond twice the cap.
    dis = clamp_int(dis, 1, MONSTER_RANGE);
    int min = dis / 2;
    int picks = 0;
    // At 500 tries a pass, 3,000 picks make six passes, the band widening after each. Asked for
    // 10, they run 5 to 10, 2 to 20, 1 to 40, 0 to 80, 0 to 160 and 0 to 200.
    while (picks < SEARCH_PICKS) {
        for (int t = 0; t < PASS_TRIES && picks < SEARCH_PICKS; t++) {
            int y, x;
            if (!pick_in_band(m->my, m->mx, min, dis, &y, &x))
                return false;
            picks++;
            if (!monster_may_land(&m->wpos, cave, y, x, true))
                continue;
            // An anchor over the chosen grid ends the whole teleport instead of costing one try,
            // so a nearby anchor can stop a monster that starts outside its reach.
            if (check_st_anchor(&m->wpos, y, x))
                return false;
            move_monster_to(m_idx, cave, y, x);
            return true;
        }
        dis = dis * 2 > MONSTER_RANGE ? MONSTER_RANGE : dis * 2;
        min /= 2;
    }
    server_log("Teleport: no grid for monster %d after %d picks\n", m_idx, SEARCH_PICKS);
    return false;
}

bool teleport_away(int m_idx, int dis)
{
    return move_monster_away(m_idx, dis, false);
}

bool teleport_away_even_immune(int m_idx, int dis)
{
    return move_monster_away(m_idx, dis, true);
}

void teleport_monster_near_player(int Ind, int m_idx)
{
    player_type *p = player_at_index(Ind);
    monster_type *m = live_monster(m_idx);
    // Both must be on one level, because the grid is drawn around the player but written into the
    // cave of the monster's level. Immunity to teleportation is not tested here; monsters_follow
    // has done so before calling.
    if (!p || !m || !(m->wpos == p->wpos))
        return;
    level_cave cave = find_level_cave(&m->wpos);
    if (!cave || check_st_anchor(&m->wpos, m->my, m->mx))
        return;
    // The search starts 1 to 2 grids from the player, then reaches 4, 8, 16 and so on up to 200,
    // so nearer grids get the earlier chances.
    int radius = 2, min = 1;
    for (int pass = 0; pass < FOLLOW_PASSES; pass++) {
        for (int t = 0; t < PASS_TRIES; t++) {
            int y, x;
            if (!pick_in_band(p->py, p->px, min, radius, &y, &x))
                return;
            if (!monster_may_land(&m->wpos, cave, y, x, false))
                continue;
            if (check_st_anchor(&m->wpos, y, x))
                return;
            move_monster_to(m_idx, cave, y, x);
            return;
        }
        radius = radius * 2 > MONSTER_RANGE ? MONSTER_RANGE : radius * 2;
        min /= 2;
    }
}

void teleport_player(int Ind, int dis)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    level_cave cave = find_level_cave(&p->wpos);
    if (!cave)
        return;
    // For a dying player the hold on his grid, the shorter wilderness range and the anchor test on
    // the landing grid are all skipped.
    bool dying = p->death;
    int range = PLAYER_RANGE;
    if (!dying) {
        if (held_on_grid(p, cave))
            return;
        if (p->wpos.wz == 0 && !town_sector_surface(&p->wpos))
            range = WILD_RANGE;
    }
    dis = clamp_int(dis, 1, range);
    // The lower limit keeps a jump from ending next to where it began: dis 100 draws from 50 to
    // 100 in the first pass.
    int min = dis / 2;
    // The starting grid is kept because move_player_to overwrites p->py and p->px, while
    // monsters_follow needs the grid he left.
    int oy = p->py, ox = p->px;
    int picks = 0;
    bool found = false;
    int ny = 0, nx = 0;
    while (!found && picks < SEARCH_PICKS) {
        for (int t = 0; t < PASS_TRIES && picks < SEARCH_PICKS; t++) {
            if (!pick_in_band(oy, ox, min, dis, &ny, &nx))
                return;
            picks++;
            if (!player_may_land(&p->wpos, cave, ny, nx, p->ghost))
                continue;
            if (!dying && check_st_anchor(&p->wpos, ny, nx))
                return;
            found = true;
            break;
        }
        if (!found) {
            dis = dis * 2 > PLAYER_RANGE ? PLAYER_RANGE : dis * 2;
            min /= 2;
        }
    }
    if (!found) {
        server_log("Teleport: no grid for %s after %d picks\n", p->name, SEARCH_PICKS);
        return;
    }
    // The order matters: he is moved first so followers gather around his new grid, and the view
    // is refreshed last so that it takes in those who came along.
    move_player_to(Ind, p, cave, ny, nx);
    if (!p->ghost)
        monsters_follow(Ind, p, cave, oy, ox);
    player_landed(Ind, p);
}

void teleport_player_force(int Ind, int dis)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    // held_on_grid reads no_tele, so it is cleared for the one call and then put back. The player
    // is looked up again afterwards, and nothing is restored if he is no longer found.
    int8_t saved = p->no_tele;
    p->no_tele = 0;
    teleport_player(Ind, dis);
    p = player_at_index(Ind);
    if (p)
        p->no_tele = saved;
}

void teleport_player_to(int Ind, int ny, int nx)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    level_cave cave = find_level_cave(&p->wpos);
    // An anchor near him holds him here as it holds every other teleport.
    if (!cave || held_on_grid(p, cave))
        return;
    int hgt, wid;
    level_bounds(&p->wpos, &hgt, &wid);
    // A level under 3 grids high or wide has no inner grid, and the clamps below would get a lower
    // limit above the upper one.
    if (hgt < 3 || wid < 3)
        return;
    int y = clamp_int(ny, 1, hgt - 2), x = clamp_int(nx, 1, wid - 2);
    if (check_st_anchor(&p->wpos, y, x))
        return;
    int spread = 1, range = 3, count = 0;
    // The square around the target grows once its misses exceed its number of grids: 4 * (1 + 1) +
    // 1 is 9 for the 3 by 3 square, so it widens on the 10th miss, and the 5 by 5 one on its 26th.
    // The draws are random and may repeat, so a free grid can be missed. Within 200 tries the
    // spread gets as far as 5.
    for (int t = 0; t < TARGET_TRIES; t++) {
        int ty = y - spread + rand_int(range), tx = x - spread + rand_int(range);
        bool legal = false;
        if (inside_level(&p->wpos, ty, tx)) {
            const grid_cell_type *c = &cave[ty][tx];
            // An anchor over a drawn grid only rejects that grid here, and the search goes on.
            // Vault grids are refused on the surface only.
            legal = feature_has_flag(c->feature, FF_FLOOR) && !feature_is_permanent(c->feature) &&
                    !c->first_object && !c->occupant &&
                    !(p->wpos.wz == 0 && (c->info & CELL_VAULT)) &&
                    !check_st_anchor(&p->wpos, ty, tx);
        }
        if (legal) {
            move_player_to(Ind, p, cave, ty, tx);
            player_landed(Ind, p);
            return;
        }
        if (++count > 4 * (spread * spread + spread) + 1) {
            spread++;
            range += 2;
            count = 0;
        }
    }
    server_log("Teleport: no grid for %s near (%d, %d) in %d tries\n", p->name, y, x, TARGET_TRIES);
}

void teleport_player_level(int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    level_cave cave = find_level_cave(&p->wpos);
    if (!cave || held_on_grid(p, cave))
        return;
    worldpos old = p->wpos, to = old;
    const level_stack_type *stack = find_level_stack(&old);
    bool no_rising = stack && (stack->flags2 & DF2_IRON);
    bool down = can_go_down_from(&old, 0), up = can_go_up_from(&old, 0);
    const char *text;
    if (down || up) {
        // With only the way down open no roll is made. With both open, 0 to 49 of 100 means down,
        // except that below the surface of a DF2_IRON stack down is taken whenever it is open.
        bool go_down = down && (!up || rand_int(100) < 50 || (old.wz < 0 && no_rising));
        if (!go_down && old.wz > 0 && no_rising) {
            msg_print(Ind, "The scroll seemed to fail");
            return;
        }
        if (go_down) {
            text = "You sink through the floor.";
            to.wz--;
        } else {
            text = "You rise up through the ceiling.";
            to.wz++;
        }
        // The arrival method depends on the destination, so it is set after to.wz has changed:
        // surface land outside a town gets ARRIVE_RANDOM, other destinations ARRIVE_SPOT.
        p->new_level_method = (to.wz != 0 || town_sector_surface(&to)) ? ARRIVE_SPOT : ARRIVE_RANDOM;
    } else {
        if (old.wz != 0) {
            msg_print(Ind, "The scroll seemed to fail");
            return;
        }
        static const char *const winds[4] = {
            "A gust of wind blows you north.", "A gust of wind blows you east.",
            "A gust of wind blows you south.", "A gust of wind blows you west."};
        static const int wdy[4] = {1, 0, -1, 0}, wdx[4] = {0, 1, 0, -1};
        text = nullptr;
        // A draw that would leave the world map is thrown away and text stays null, so the loop
        // goes on. From sector (0, 0) only the north and east winds count, as north adds 1 to wy.
        for (int d = 0; d < WIND_DRAWS && !text; d++) {
            int k = rand_int(4);
            int wy = old.wy + wdy[k], wx = old.wx + wdx[k];
            if (wy < 0 || wy >= MAX_WILD_Y || wx < 0 || wx >= MAX_WILD_X)
                continue;
            to.wy = (int16_t)wy;
            to.wx = (int16_t)wx;
            text = winds[k];
        }
        if (!text) {
            server_log("Teleport: no wind out of sector (%d, %d) in %d draws\n", old.wx, old.wy,
                       WIND_DRAWS);
            return;
        }
        p->new_level_method = ARRIVE_RANDOM;
        if (!p->ghost) {
            // The map of known sectors holds one bit each, counted row by row: bit 13 is byte 1,
            // mask 32. A ghost's map is left as it was.
            int bit = to.wx + MAX_WILD_X * to.wy;
            p->wild_map[bit / 8] |= (uint8_t)(1u << (bit % 8));
        }
    }
    msg_print(Ind, text);
    // The old level is settled while p->wpos still names it: its player count, his occupant mark,
    // his grid, light and view. Only then does the position change and the new level get counted.
    // His coordinates still hold the old grid at the end; new_level_flag and new_level_method
    // carry the rest of the arrival.
    adjust_level_players(&old, -1, true);
    if (inside_level(&old, p->py, p->px) && cave[p->py][p->px].occupant == -Ind)
        cave[p->py][p->px].occupant = 0;
    redraw_grid_for_level(&old, p->py, p->px);
    clear_player_light(Ind);
    clear_player_view(Ind);
    p->wpos = to;
    adjust_level_players(&to, 1, true);
    p->new_level_flag = 1;
    enforce_final_boss_rule();
}
