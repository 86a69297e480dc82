#include "magic/area.h"

#include "core/message.h"
#include "core/rand.h"
#include "magic/effects.h"
#include "magic/project.h"
#include "magic/teleport.h"
#include "monster/monster.h"
#include "monster/visibility.h"
#include "object/object.h"
#include "player/pending.h"
#include "player/player.h"
#include "player/skills.h"
#include "player/target.h"
#include "player/timed.h"
#include "world/cave.h"
#include "world/display.h"
#include "world/feature.h"
#include "world/grid_special.h"
#include "world/level_util.h"
#include "world/towns.h"
#include "world/view.h"
#include "world/world_tables.h"
#include "world/worldpos.h"

#include <cstring>

// The largest radius of an earthquake and of a wipe.
constexpr int QUAKE_MAX_RADIUS = 12;
// The side of the earthquake's map of damaged grids, centred on the quake.
constexpr int QUAKE_MAP = 32;
// The most earthquake damage one player takes in one quake.
constexpr int QUAKE_DAMAGE_CAP = 300;
// Above this SKILL_EARTH level the quake hurts a player a quarter as much.
constexpr int QUAKE_EARTH_SKILL = 44;
// The most grids one room flood lists.
constexpr int ROOM_FLOOD_MAX = 1536;

// A surface sector that destruction, quakes, wipes and level-wide changes of
// terrain leave alone: a town and its close neighbours.
bool protected_surface(const worldpos *wpos)
{
    if (wpos->wz != 0)
        return false;
    if (!worldpos_in_world(wpos))
        return true;
    const wild_sector_type *w = &wild_grid[wpos->wy][wpos->wx];
    return w->terrain == TERRAIN_TOWN || w->level <= 2;
}

namespace {

// The grids of the area spells: within r of the centre, inside rows 1 .. 64
// and columns 1 .. 196. The square is clipped before it is walked, so any
// radius is safe.
template <typename F> void for_area(int cy, int cx, int r, F &&visit)
{
    if (r < 0)
        return;
    if (r > MAX_WID)
        r = MAX_WID;
    int y1 = cy - r < 1 ? 1 : cy - r, y2 = cy + r > MAX_HGT - 2 ? MAX_HGT - 2 : cy + r;
    int x1 = cx - r < 1 ? 1 : cx - r, x2 = cx + r > MAX_WID - 2 ? MAX_WID - 2 : cx + r;
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++)
            if (approx_distance(cy, cx, y, x) <= r)
                visit(y, x);
}

// A level that destruction and quakes leave alone, also one not in memory.
bool protected_level(const worldpos *wpos)
{
    if (!find_level_cave(wpos) || protected_surface(wpos))
        return true;
    const stack_floor_type *floor = wpos->wz ? find_stack_floor(wpos) : nullptr;
    return floor && (floor->flags & LF_NO_DESTROY);
}

const monster_race_type *occupant_race(const grid_cell_type *c)
{
    int m = c->occupant;
    if (m <= 0 || m >= MAX_M_IDX || !monster_list[m].r_idx)
        return nullptr;
    return monster_race_of(&monster_list[m]);
}

// The player standing on the grid, null when none.
player_type *player_on(const grid_cell_type *c, int *Ind)
{
    *Ind = -c->occupant;
    return c->occupant < 0 ? player_at_index(*Ind) : nullptr;
}

// What a change of the grids about a player makes his view work out again.
void view_changed(player_type *p)
{
    p->update |= PU_RECALC_VIEW | PU_RECALC_LIGHT | PU_REFRESH_MONSTERS;
    p->redraw |= PR_MAP;
}

// The earthquake's map of damaged grids.
struct quake_map {
    int cy, cx;
    bool marks[QUAKE_MAP][QUAKE_MAP] = {};
    bool &at(int y, int x) { return marks[y - cy + QUAKE_MAP / 2][x - cx + QUAKE_MAP / 2]; }
    bool inside(int y, int x) const
    {
        return y - cy + QUAKE_MAP / 2 >= 0 && y - cy + QUAKE_MAP / 2 < QUAKE_MAP &&
               x - cx + QUAKE_MAP / 2 >= 0 && x - cx + QUAKE_MAP / 2 < QUAKE_MAP;
    }
};

// A free floor grid next to (y, x) that the quake spares, each with the
// same chance; false when none is. A monster does not count the glyph.
bool safe_grid_near(level_cave cave, quake_map &map, int y, int x, bool monster, int *sy,
                    int *sx)
{
    int n = 0;
    for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++) {
            int ny = y + dy, nx = x + dx;
            if ((!dy && !dx) || ny < 0 || ny >= MAX_HGT || nx < 0 || nx >= MAX_WID)
                continue;
            const grid_cell_type *c = &cave[ny][nx];
            if (!feature_has_flag(c->feature, FF_FLOOR) || c->occupant ||
                (monster && c->feature == FEAT_GLYPH))
                continue;
            if (map.inside(ny, nx) && map.at(ny, nx))
                continue;
            if (rand_int(++n) == 0) {
                *sy = ny;
                *sx = nx;
            }
        }
    return n > 0;
}

// A player on a damaged grid: crushed where he stands without a way out,
// else dodging or hurt as he jumps clear.
void quake_player(int Ind, player_type *p, level_cave cave, quake_map &map, int *taken)
{
    int y = p->py, x = p->px, sy = 0, sx = 0;
    bool safe = safe_grid_near(cave, map, y, x, false, &sy, &sx);
    static const char *const shakes[3] = {"The cave ceiling collapses!",
                                          "The cave floor twists in an unnatural way!",
                                          "The cave quakes! You are pummeled with debris!"};
    msg_print(Ind, shakes[rand_int(3)]);
    bool earth = player_skill_level(p, SKILL_EARTH) > QUAKE_EARTH_SKILL;
    int damage = 0;
    const char *fmt = nullptr;
    bool stun = false;
    if (!safe) {
        damage = earth ? QUAKE_DAMAGE_CAP / 4 : QUAKE_DAMAGE_CAP;
        fmt = "You are severely crushed for \xffo%d\xffw damage!";
    } else {
        switch (rand_int(3)) {
        case 0:
            msg_print(Ind, "You nimbly dodge the blast and take no damage!");
            break;
        case 1:
            damage = damroll(10, 4);
            fmt = "You are bashed by rubble for \xffo%d\xffw damage!";
            stun = true;
            break;
        default:
            damage = damroll(30, 4);
            fmt = "You are crushed between the floor and ceiling for \xffo%d\xffw damage!";
            stun = true;
            break;
        }
        if (earth)
            damage /= 4;
    }
    if (damage > QUAKE_DAMAGE_CAP - *taken)
        damage = QUAKE_DAMAGE_CAP - *taken;
    if (damage < 0)
        damage = 0;
    if (fmt && damage > 0)
        msg_print_formatted(Ind, fmt, damage);
    if (stun)
        set_stun(Ind, p->stun + rand_int(50) + 1);
    if (safe) {
        move_player_to(Ind, p, cave, sy, sx);
        redraw_grid_for_level(&p->wpos, sy, sx);
        recenter_panel(Ind);
    }
    map.at(p->py, p->px) = false;
    if (damage > 0) {
        take_hit(Ind, damage, "an earthquake", 0);
        *taken += damage;
    }
    view_changed(p);
}

// A monster on a damaged grid that cannot go through walls.
void quake_monster(int m, level_cave cave, quake_map &map)
{
    monster_type *m_ptr = &monster_list[m];
    const monster_race_type *r = monster_race_of(m_ptr);
    if (r->flags2 & (RF2_KILL_WALL | RF2_PASS_WALL))
        return;
    int y = m_ptr->my, x = m_ptr->mx, sy = 0, sx = 0;
    bool safe = !(r->flags1 & RF1_NEVER_MOVE) && safe_grid_near(cave, map, y, x, true, &sy, &sx);
    m_ptr->hp -= safe ? damroll(4, 8) : 200;
    m_ptr->sleep = 0;
    if (m_ptr->hp < 0) {
        erase_monster_at(&m_ptr->wpos, y, x, true);
        return;
    }
    if (safe)
        move_monster_to(m, cave, sy, sx);
}

// The rooms' flood: the room grids joined to (y1, x1), into the caster's
// scratch list, marked with CELL_TEMP; at most ROOM_FLOOD_MAX of them.
void flood_room(player_type *p, level_cave cave, int y1, int x1)
{
    auto add = [&](int y, int x) {
        if (y < 0 || y >= MAX_HGT || x < 0 || x >= MAX_WID || p->temp_n >= ROOM_FLOOD_MAX)
            return;
        grid_cell_type *c = &cave[y][x];
        if (!(c->info & CELL_ROOM) || (c->info & CELL_TEMP))
            return;
        c->info |= CELL_TEMP;
        p->temp_y[p->temp_n] = (uint8_t)y;
        p->temp_x[p->temp_n] = (uint8_t)x;
        p->temp_n++;
    };
    p->temp_n = 0;
    add(y1, x1);
    static const int order[8][2] = {{1, 0},  {-1, 0},  {0, 1},  {0, -1},
                                    {1, 1}, {-1, -1}, {-1, 1}, {1, -1}};
    for (int i = 0; i < p->temp_n; i++) {
        int y = p->temp_y[i], x = p->temp_x[i];
        if (!feature_has_flag(cave[y][x].feature, FF_FLOOR))
            continue;
        for (const auto &d : order)
            add(y + d[0], x + d[1]);
    }
}

}  // namespace

void destroy_area(const worldpos *wpos, int y1, int x1, int r, bool spare, int feat)
{
    (void)spare;
    if (!wpos || protected_level(wpos))
        return;
    level_cave cave = find_level_cave(wpos);
    if (feat <= 0 || feat >= WORLD_FEATURE_COUNT)
        feat = FEAT_FLOOR;
    for_area(y1, x1, r, [&](int y, int x) {
        grid_cell_type *c = &cave[y][x];
        if ((c->info & CELL_VAULT) || find_grid_special(c, SPECIAL_KEY_DOOR))
            return;
        if (wpos->wz)
            c->info &= (uint16_t)~(CELL_ROOM | CELL_VAULT);
        c->info &= (uint16_t)~CELL_GLOW;
        forget_grid_for_level(wpos, y, x);
        int Ind;
        if (player_type *p = player_on(c, &Ind)) {
            msg_print(Ind, "There is a searing blast of light!");
            if (!p->resist_blind && !p->resist_lite)
                set_blind(Ind, p->blind + 11 + rand_int(10));
            view_changed(p);
            return;
        }
        if (y == y1 && x == x1)
            return;
        if (const monster_race_type *race = occupant_race(c)) {
            if (race->flags9 & RF9_IM_TELE)
                return;
            erase_monster_at(wpos, y, x, true);
        }
        if (!grid_is_replaceable(cave, y, x))
            return;
        delete_grid_objects(wpos, y, x, true);
        int t = rand_int(200);
        if (grid_special_type *trap = find_grid_special(c, SPECIAL_TRAP)) {
            if (t < 100)
                remove_grid_special(c, trap);
            else
                trap->data.bytes[1] = 0;
        }
        cave_set_feat(wpos, y, x,
                      t < 20 ? FEAT_GRANITE : t < 70 ? FEAT_QUARTZ : t < 100 ? FEAT_MAGMA : feat);
    });
}

void earthquake(const worldpos *wpos, int cy, int cx, int r)
{
    if (!wpos || protected_level(wpos))
        return;
    level_cave cave = find_level_cave(wpos);
    if (r > QUAKE_MAX_RADIUS)
        r = QUAKE_MAX_RADIUS;
    quake_map map;
    map.cy = cy;
    map.cx = cx;
    int taken[MAX_PLAYERS] = {};
    bool surface = wpos->wz == 0;

    for_area(cy, cx, r, [&](int y, int x) {
        grid_cell_type *c = &cave[y][x];
        if (find_grid_special(c, SPECIAL_KEY_DOOR) || (surface && (c->info & CELL_VAULT)))
            return;
        c->info &= (uint16_t)~(CELL_GLOW | CELL_VAULT | CELL_ROOM);
        forget_grid_for_level(wpos, y, x);
        if ((y == cy && x == cx) || rand_int(100) <= 84)
            return;
        map.at(y, x) = true;
        int Ind;
        if (player_type *p = player_on(c, &Ind); p && Ind < MAX_PLAYERS)
            quake_player(Ind, p, cave, map, &taken[Ind]);
    });

    for_area(cy, cx, r, [&](int y, int x) {
        int m = cave[y][x].occupant;
        if (map.at(y, x) && m > 0 && m < MAX_M_IDX && monster_list[m].r_idx)
            quake_monster(m, cave, map);
    });

    for_area(cy, cx, r, [&](int y, int x) {
        grid_cell_type *c = &cave[y][x];
        if (!map.at(y, x) || c->occupant < 0 || !grid_is_replaceable(cave, y, x))
            return;
        delete_grid_objects(wpos, y, x, true);
        int feat = FEAT_FLOOR;
        if (feature_has_flag(c->feature, FF_FLOOR)) {
            int t = rand_int(100);
            feat = t < 20 ? FEAT_GRANITE : t < 70 ? FEAT_QUARTZ : FEAT_MAGMA;
        }
        cave_set_feat(wpos, y, x, feat);
    });
}

void wipe_spell(const worldpos *wpos, int cy, int cx, int r)
{
    if (!wpos || !find_level_cave(wpos) || protected_surface(wpos))
        return;
    level_cave cave = find_level_cave(wpos);
    if (r > QUAKE_MAX_RADIUS)
        r = QUAKE_MAX_RADIUS;
    for_area(cy, cx, r, [&](int y, int x) {
        grid_cell_type *c = &cave[y][x];
        if (c->info & CELL_VAULT)
            return;
        // A monster that cannot be moved by magic holds its grid as it is.
        const monster_race_type *race = occupant_race(c);
        if (race && (race->flags9 & RF9_IM_TELE))
            return;
        if (race)
            erase_monster_at(wpos, y, x, true);
        delete_grid_objects(wpos, y, x, true);
        c->info &= (uint16_t)~CELL_ROOM;
        cave_set_feat(wpos, y, x, FEAT_FLOOR);
        redraw_grid_for_level(wpos, y, x);
    });
}

// A sleeping monster in a room that lights up may wake: one in four, one in
// ten for a stupid race, always for a smart one.
static void woken_by_light(int Ind, const player_type *p, int m)
{
    monster_type *m_ptr = &monster_list[m];
    if (!m_ptr->sleep)
        return;
    const monster_race_type *r = monster_race_of(m_ptr);
    int chance = (r->flags2 & RF2_SMART) ? 100 : (r->flags2 & RF2_STUPID) ? 10 : 25;
    if (rand_int(100) >= chance)
        return;
    m_ptr->sleep = 0;
    if (p->mon_vis[m]) {
        char name[MONSTER_DESC_SIZE];
        describe_monster(Ind, name, m, 0);
        msg_print_formatted(Ind, "%^s wakes up.", name);
    }
}

// Lights or darkens the room of (y1, x1) for everybody on the level; when it
// grows dark the caster forgets its plain floor.
static void set_room_light(int Ind, const worldpos *wpos, int y1, int x1, bool light)
{
    player_type *p = player_at_index(Ind);
    level_cave cave = p && wpos ? find_level_cave(wpos) : nullptr;
    if (!cave)
        return;
    flood_room(p, cave, y1, x1);
    for (int i = 0; i < p->temp_n; i++) {
        int y = p->temp_y[i], x = p->temp_x[i];
        grid_cell_type *c = &cave[y][x];
        c->info &= (uint16_t)~(CELL_TEMP | CELL_GLOW);
        if (light)
            c->info |= CELL_GLOW;
        else if (feature_has_flag(c->feature, FF_FLOOR) &&
                 !feature_has_flag(c->feature, FF_REMEMBER)) {
            p->cave_flag[y][x] &= (uint8_t)~GRID_REMEMBERED;
            remember_grid_for_level(wpos, y, x);
        }
        int m = c->occupant;
        if (m > 0 && m < MAX_M_IDX && monster_list[m].r_idx) {
            refresh_monster_visibility(m, false);
            if (light)
                woken_by_light(Ind, p, m);
        }
        if (light)
            remember_grid_for_level(wpos, y, x);
        redraw_grid_for_level(wpos, y, x);
    }
    p->temp_n = 0;
}

void lite_room(int Ind, const worldpos *wpos, int y1, int x1)
{
    set_room_light(Ind, wpos, y1, x1, true);
}

void unlite_room(int Ind, const worldpos *wpos, int y1, int x1)
{
    set_room_light(Ind, wpos, y1, x1, false);
}

// Light or darkness about the caster, then on the room he stands in.
static bool light_about(int Ind, int dam, int rad, bool light)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return true;
    if (p->tim_wraith)
        dam /= 2;
    if (!p->blind)
        msg_print(Ind, light ? "You are surrounded by a white light." : "Darkness surrounds you.");
    worldpos wpos = p->wpos;
    project(-Ind, rad, &wpos, p->py, p->px, dam, light ? GF_LITE_WEAK : GF_DARK_WEAK,
            PROJECT_GRID | PROJECT_KILL, "");
    // The projection may have moved or removed him.
    p = player_at_index(Ind);
    if (p && p->wpos == wpos) {
        if (light)
            lite_room(Ind, &wpos, p->py, p->px);
        else
            unlite_room(Ind, &wpos, p->py, p->px);
    }
    return true;
}

bool lite_area(int Ind, int dam, int rad) { return light_about(Ind, dam, rad, true); }

bool unlite_area(int Ind, int dam, int rad) { return light_about(Ind, dam, rad, false); }
