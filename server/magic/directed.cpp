#include "magic/directed.h"

#include "cmd/move.h"
#include "core/rand.h"
#include "magic/project.h"
#include "monster/monster.h"
#include "monster/visibility.h"
#include "player/pending.h"
#include "player/player.h"
#include "player/target.h"
#include "world/cave.h"
#include "world/display.h"
#include "world/view.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// The flag sets of the casters.
static constexpr uint32_t BALL_FLAGS = PROJECT_STOP | PROJECT_GRID | PROJECT_ITEM | PROJECT_KILL;
static constexpr uint32_t BOLT_FLAGS = PROJECT_STOP | PROJECT_THRU | PROJECT_KILL;
static constexpr uint32_t BEAM_FLAGS = PROJECT_BEAM | PROJECT_THRU | PROJECT_KILL;
static constexpr uint32_t WALL_FLAGS =
    PROJECT_LASTING | PROJECT_BEAM | PROJECT_THRU | PROJECT_STOP | PROJECT_GRID | PROJECT_ITEM |
    PROJECT_KILL;
static constexpr uint32_t TOUCH_FLAGS = PROJECT_GRID | PROJECT_ITEM | PROJECT_HIDE;
static constexpr uint32_t SLEEP_TOUCH_FLAGS = PROJECT_KILL | PROJECT_HIDE;
static constexpr uint32_t DOOR_BEAM_FLAGS = PROJECT_BEAM | PROJECT_THRU | PROJECT_GRID | PROJECT_ITEM;

// How far the far-aimed casters look along their direction.
static constexpr int FAR_AIM = 99;

// The damage in the caster's present form: halved in wraith form.
static int wraith_halved(const player_type *p, int dam)
{
    return p->tim_wraith ? dam / 2 : dam;
}

// Where a caster aims: the grid `steps` away in dir, or his target's grid
// for direction 5 while the target is valid (at_target set then). False for
// a missing caster or a direction outside 0..9.
struct aim_type {
    player_type *p = nullptr;
    int y = 0, x = 0;
    bool at_target = false;
};

static bool aim(int Ind, int dir, int steps, aim_type *a)
{
    a->p = player_at_index(Ind);
    if (!a->p || dir < 0 || dir > 9)
        return false;
    a->y = a->p->py;
    a->x = a->p->px;
    a->at_target = false;
    if (dir == 5 && refresh_target(Ind)) {
        a->y = a->p->target_row;
        a->x = a->p->target_col;
        a->at_target = true;
    } else {
        a->y += steps * ddy[dir];
        a->x += steps * ddx[dir];
    }
    return true;
}

// The caster's name followed by the suffix, cut at 79 characters.
static void name_with_suffix(char out[80], const player_type *p, const char *suffix)
{
    const char *tail = suffix ? suffix : "";
    size_t n = strnlen(p->name, 79);
    size_t m = std::min(std::strlen(tail), 79 - n);
    std::memcpy(out, p->name, n);
    std::memcpy(out + n, tail, m);
    out[n + m] = '\0';
}

static bool cast_at(const aim_type &a, int who, int rad, int dam, int typ, uint32_t flg,
                    const char *text)
{
    return project(who, rad, &a.p->wpos, a.y, a.x, dam, typ, flg, text ? text : "");
}

// A near-aimed projection of the caster with the flags and text given.
static bool near_cast(int Ind, int typ, int dir, int dam, uint32_t flg, const char *text)
{
    aim_type a;
    if (!aim(Ind, dir, 1, &a))
        return false;
    return cast_at(a, -Ind, 0, wraith_halved(a.p, dam), typ, flg, text);
}

// A near-aimed projection whose attacker text is the caster's name and the
// suffix.
static bool near_cast_named(int Ind, int typ, int dir, int dam, uint32_t flg, const char *suffix)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return false;
    char text[80];
    name_with_suffix(text, p, suffix);
    return near_cast(Ind, typ, dir, dam, flg, text);
}

bool fire_ball(int Ind, int typ, int dir, int dam, int rad, const char *suffix)
{
    aim_type a;
    if (!aim(Ind, dir, FAR_AIM, &a))
        return false;
    char text[80];
    name_with_suffix(text, a.p, suffix);
    uint32_t flg = a.at_target ? BALL_FLAGS & ~PROJECT_STOP : BALL_FLAGS;
    return cast_at(a, -Ind, rad, wraith_halved(a.p, dam), typ, flg, text);
}

bool fire_cloud(int Ind, int typ, int dir, int dam, int rad, int time, const char *suffix)
{
    aim_type a;
    if (!aim(Ind, dir, FAR_AIM, &a))
        return false;
    char text[80];
    name_with_suffix(text, a.p, suffix);
    uint32_t flg = PROJECT_LASTING | (a.at_target ? BALL_FLAGS & ~PROJECT_STOP : BALL_FLAGS);
    if (rad > PROJECT_MAX_RADIUS)
        rad = PROJECT_MAX_RADIUS;
    if (dam != 9999)
        dam = wraith_halved(a.p, dam);
    // A healing cloud acts on players as the effect source does, so it is
    // never taken for an attack of the caster.
    int who = typ == GF_HEALINGCLOUD ? PROJECTOR_EFFECT : -Ind;
    project_time = time;
    bool noticed = cast_at(a, who, rad, dam, typ, flg, text);
    // Also when project() refused before it read them.
    project_time = 0;
    project_effect_flags = 0;
    return noticed;
}

bool fire_wave(int Ind, int typ, int dir, int dam, int rad, int time, int eff,
               const char *suffix)
{
    if (!player_at_index(Ind) || dir < 0 || dir > 9)
        return false;
    project_effect_flags = eff;
    return fire_cloud(Ind, typ, dir, dam, rad, time, suffix);
}

bool fire_bolt(int Ind, int typ, int dir, int dam, const char *suffix)
{
    return near_cast_named(Ind, typ, dir, dam, BOLT_FLAGS, suffix);
}

bool fire_beam(int Ind, int typ, int dir, int dam, const char *suffix)
{
    return near_cast_named(Ind, typ, dir, dam, BEAM_FLAGS, suffix);
}

bool fire_bolt_or_beam(int Ind, int prob, int typ, int dir, int dam, const char *suffix)
{
    uint32_t flg = rand_int(100) < prob ? BEAM_FLAGS : BOLT_FLAGS;
    return near_cast_named(Ind, typ, dir, dam, flg, suffix);
}

bool fire_wall(int Ind, int typ, int dir, int dam, int time, const char *text)
{
    if (!player_at_index(Ind) || dir < 0 || dir > 9)
        return false;
    project_time = time;
    bool noticed = near_cast(Ind, typ, dir, dam, WALL_FLAGS, text);
    project_time = 0;   // also when project() refused before it read it
    project_effect_flags = 0;
    return noticed;
}

bool project_hook(int Ind, int typ, int dir, int dam, uint32_t flg, const char *text)
{
    return near_cast(Ind, typ, dir, dam, flg | PROJECT_THRU, text);
}

bool lite_line(int Ind, int dir)
{
    return near_cast(Ind, GF_LITE_WEAK, dir, damroll(6, 8),
                     PROJECT_BEAM | PROJECT_THRU | PROJECT_GRID | PROJECT_KILL, "");
}

bool drain_life(int Ind, int dir, int dam)
{
    return near_cast(Ind, GF_OLD_DRAIN, dir, dam, BOLT_FLAGS, "");
}

bool wall_to_mud(int Ind, int dir)
{
    return near_cast(Ind, GF_KILL_WALL, dir, 21 + rand_int(30),
                     PROJECT_BEAM | PROJECT_THRU | PROJECT_GRID | PROJECT_ITEM | PROJECT_KILL, "");
}

bool destroy_door(int Ind, int dir)
{
    return near_cast(Ind, GF_KILL_DOOR, dir, 0, DOOR_BEAM_FLAGS, "");
}

bool disarm_trap(int Ind, int dir)
{
    return near_cast(Ind, GF_KILL_TRAP, dir, 0, DOOR_BEAM_FLAGS, "");
}

// A healing bolt: the caster's own attacker buffer names him as the healer,
// so a healed player reads who healed him and by how much.
static bool healing_bolt(int Ind, int typ, int dir, int dam)
{
    player_type *p = player_at_index(Ind);
    if (!p || dir < 0 || dir > 9)
        return false;
    name_with_suffix(p->attacker, p, " heals you for");
    return near_cast(Ind, typ, dir, dam, BOLT_FLAGS, p->attacker);
}

bool heal_monster(int Ind, int dir)
{
    return healing_bolt(Ind, GF_OLD_HEAL, dir, damroll(4, 6));
}

// The caster's level, 0 for a missing caster (who then projects nothing).
static int caster_level(int Ind)
{
    const player_type *p = player_at_index(Ind);
    return p ? p->lev : 0;
}

bool speed_monster(int Ind, int dir)
{
    return near_cast(Ind, GF_OLD_SPEED, dir, caster_level(Ind), BOLT_FLAGS, "");
}

bool slow_monster(int Ind, int dir)
{
    return near_cast(Ind, GF_OLD_SLOW, dir, caster_level(Ind), BOLT_FLAGS, "");
}

bool sleep_monster(int Ind, int dir)
{
    return near_cast(Ind, GF_OLD_SLEEP, dir, caster_level(Ind), BOLT_FLAGS, "");
}

bool confuse_monster(int Ind, int dir, int power)
{
    return near_cast(Ind, GF_OLD_CONF, dir, power, BOLT_FLAGS, "");
}

bool poly_monster(int Ind, int dir)
{
    return near_cast(Ind, GF_OLD_POLY, dir, caster_level(Ind), BOLT_FLAGS, "");
}

bool clone_monster(int Ind, int dir)
{
    return near_cast(Ind, GF_OLD_CLONE, dir, 0, BOLT_FLAGS, "");
}

bool fear_monster(int Ind, int dir, int power)
{
    return near_cast(Ind, GF_TURN_ALL, dir, power, BOLT_FLAGS, "");
}

bool teleport_monster(int Ind, int dir)
{
    // 100, halved in wraith form like the rest.
    return near_cast(Ind, GF_AWAY_ALL, dir, 100, BEAM_FLAGS, "");
}

bool cure_light_wounds_proj(int Ind, int dir)
{
    return healing_bolt(Ind, GF_HEAL_PLAYER, dir, damroll(2, 10));
}

bool cure_serious_wounds_proj(int Ind, int dir)
{
    return healing_bolt(Ind, GF_HEAL_PLAYER, dir, damroll(4, 10));
}

bool cure_critical_wounds_proj(int Ind, int dir)
{
    return healing_bolt(Ind, GF_HEAL_PLAYER, dir, damroll(6, 10));
}

bool heal_other_proj(int Ind, int dir)
{
    return healing_bolt(Ind, GF_HEAL_PLAYER, dir, 2000);
}

// A touch: a projection centred on the caster's own grid with an empty
// attacker text.
static bool touch(int Ind, int rad, int dam, int typ, uint32_t flg)
{
    aim_type a;
    if (!aim(Ind, 0, 0, &a))
        return false;
    return cast_at(a, -Ind, rad, dam, typ, flg, "");
}

bool door_creation(int Ind)
{
    return touch(Ind, 1, 0, GF_MAKE_DOOR, TOUCH_FLAGS);
}

bool trap_creation(int Ind, int dam, int rad)
{
    return touch(Ind, rad, dam, GF_MAKE_TRAP, TOUCH_FLAGS);
}

bool destroy_doors_touch(int Ind, int rad)
{
    return touch(Ind, rad, 0, GF_KILL_DOOR, TOUCH_FLAGS);
}

bool sleep_monsters_touch(int Ind)
{
    return touch(Ind, 1, caster_level(Ind), GF_OLD_SLEEP, SLEEP_TOUCH_FLAGS);
}

// After a move: his panel follows him and his view, light and monsters are
// worked out again, at once unless he is dead.
static void after_swap(int Ind, player_type *p)
{
    recenter_panel(Ind);
    p->update |= PU_RECALC_VIEW | PU_RECALC_LIGHT | PU_REFRESH_MONSTERS;
    if (!p->death)
        flush_player_state(Ind);
}

void swap_position(int Ind, int y, int x)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    level_cave cave = find_level_cave(&p->wpos);
    if (!cave || y < 0 || y >= MAX_HGT || x < 0 || x >= MAX_WID || p->py < 0 ||
        p->py >= MAX_HGT || p->px < 0 || p->px >= MAX_WID)
        return;
    int oy = p->py, ox = p->px;
    p->py = (int16_t)y;
    p->px = (int16_t)x;
    int who = cave[y][x].occupant;
    player_type *q = who < 0 && -who != Ind ? player_at_index(-who) : nullptr;
    if (who > 0 && who < MAX_M_IDX) {
        monster_list[who].my = (uint8_t)oy;
        monster_list[who].mx = (uint8_t)ox;
        cave[oy][ox].occupant = (int16_t)who;
        cave[y][x].occupant = (int16_t)-Ind;
        refresh_monster_visibility(who, true);
    } else if (q) {
        q->py = (int16_t)oy;
        q->px = (int16_t)ox;
        cave[y][x].occupant = (int16_t)-Ind;
        cave[oy][ox].occupant = (int16_t)who;
    } else {
        cave[oy][ox].occupant = 0;
        cave[y][x].occupant = (int16_t)-Ind;
    }
    remember_grid_for_level(&p->wpos, oy, ox);
    redraw_grid_for_level(&p->wpos, oy, ox);
    redraw_grid_for_level(&p->wpos, y, x);
    if (q)
        after_swap(-who, q);
    after_swap(Ind, p);
}
