#include "core/area_effects.h"

#include "data/init.h"
#include "magic/project.h"
#include "monster/monster.h"
#include "player/player.h"
#include "world/area_effect.h"
#include "world/display.h"
#include "world/level_util.h"
#include "world/los.h"
#include "world/towns.h"
#include "world/worldpos.h"

// Whether the grid lies inside the level: a town's surface uses its whole
// frame, every other level keeps its outer rows and columns.
static bool effect_grid_inside(const worldpos *wpos, int y, int x)
{
    bool town = wpos->wz == 0 && worldpos_in_world(wpos) &&
                wild_grid[wpos->wy][wpos->wx].terrain == TERRAIN_TOWN;
    int low = town ? 0 : 1;
    return y >= low && y <= MAX_HGT - 1 && x >= low && x <= MAX_WID - 1;
}

// Frees the slot and takes its mark off the grids it still holds.
static void erase_area_effect(int k)
{
    area_effect_type *e = &area_effects[k];
    int rad = e->rad, cy = e->cy, cx = e->cx;
    if (rad < 0)
        rad = 0;
    if (rad > DIST_MAX)
        rad = DIST_MAX;
    worldpos wpos = e->wpos;
    e->time = e->dam = e->typ = 0;
    e->flags = 0;
    e->cy = e->cx = e->rad = 0;
    level_cave cave = find_level_cave(&wpos);
    if (!cave)
        return;
    for (int i = 0; i < dist_count[rad]; i++) {
        int y = cy + dist_offset_y[i], x = cx + dist_offset_x[i];
        if (!effect_grid_inside(&wpos, y, x) || cave[y][x].effect != k)
            continue;
        cave[y][x].effect = 0;
        redraw_grid_for_level(&wpos, y, x);
    }
}

// The caster as project takes it: a monster still alive on the level, minus
// the index of the player in play, or PROJECTOR_EFFECT.
static int effect_caster(const area_effect_type *e)
{
    if (e->who > 0) {
        const monster_type *m = e->who < MAX_M_IDX ? &monster_list[e->who] : nullptr;
        return m && m->r_idx && m->wpos == e->wpos ? e->who : PROJECTOR_EFFECT;
    }
    for (int i = 1; i <= NumPlayers; i++) {
        const player_type *p = player_at_index(i);
        if (p && p->id == -e->who)
            return -i;
    }
    return PROJECTOR_EFFECT;
}

// One pass of the effect in slot k; its level is in memory.
static void run_area_effect(int k, level_cave cave)
{
    area_effect_type *e = &area_effects[k];
    e->time--;
    int who = effect_caster(e);
    bool storm = e->flags & EFF_STORM, wave = e->flags & EFF_WAVE;
    if (storm && who == PROJECTOR_EFFECT) {
        erase_area_effect(k);
        return;
    }
    int rad = e->rad < 0 ? 0 : e->rad > DIST_MAX ? DIST_MAX : e->rad;
    worldpos wpos = e->wpos;
    for (int i = 0; i < dist_count[rad]; i++) {
        int y = e->cy + dist_offset_y[i], x = e->cx + dist_offset_x[i];
        if (!effect_grid_inside(&wpos, y, x))
            continue;
        if (cave[y][x].effect == k) {
            project(who, 0, &wpos, y, x, e->dam, e->typ,
                    PROJECT_JUMP | PROJECT_ITEM | PROJECT_KILL | PROJECT_HIDE, "");
            if (who < 0 && who != PROJECTOR_EFFECT) {
                const player_type *p = player_at_index(-who);
                if (!p || p->conn == -1)
                    who = PROJECTOR_EFFECT;
                if (storm && (who == PROJECTOR_EFFECT || p->death)) {
                    erase_area_effect(k);
                    return;
                }
            } else if (storm && who == PROJECTOR_EFFECT) {
                erase_area_effect(k);
                return;
            }
        }
        int d = approx_distance(e->cy, e->cx, y, x);
        if (!(e->flags & EFF_LAST)) {
            if ((wave && d < rad - 2) || (!wave && storm)) {
                cave[y][x].effect = 0;
                redraw_grid_for_level(&wpos, y, x);
            }
        }
        if (wave && d == rad && has_line_of_sight(&wpos, e->cy, e->cx, y, x)) {
            cave[y][x].effect = (uint8_t)k;
            redraw_grid_for_level(&wpos, y, x);
        }
    }

    if (wave) {
        // The distance tables end at 15: a wave that would grow past them ends.
        if (e->rad + 1 > DIST_MAX) {
            erase_area_effect(k);
            return;
        }
        e->rad++;
    } else if (storm && who != PROJECTOR_EFFECT) {
        // A player's storm moves to him; a monster's stays where it is.
        if (who < 0) {
            const player_type *p = player_at_index(-who);
            e->cy = p->py;
            e->cx = p->px;
        }
        for (int i = 0; i < dist_count[rad]; i++) {
            int y = e->cy + dist_offset_y[i], x = e->cx + dist_offset_x[i];
            if (!effect_grid_inside(&wpos, y, x) ||
                approx_distance(e->cy, e->cx, y, x) > rad ||
                !has_line_of_sight(&wpos, e->cy, e->cx, y, x))
                continue;
            cave[y][x].effect = (uint8_t)k;
            redraw_grid_for_level(&wpos, y, x);
        }
    }
}

void run_area_effects()
{
    for (int k = 0; k < MAX_EFFECTS; k++) {
        area_effect_type *e = &area_effects[k];
        if (!e->time)
            continue;
        level_cave cave = find_level_cave(&e->wpos);
        if (!cave) {
            e->time = 0;
            continue;
        }
        if (e->time - 1 <= 0) {
            erase_area_effect(k);
            continue;
        }
        run_area_effect(k, cave);
    }
}
