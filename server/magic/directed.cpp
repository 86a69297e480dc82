#include "magic/directed.h"

#include "monster/monster.h"
#include "player/player.h"
#include "player/target.h"
#include "world/cave.h"
#include "world/display.h"
#include "world/view.h"
#include "player/pending.h"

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
    if (who > 0 && who < MAX_M_IDX) {
        monster_list[who].my = (uint8_t)oy;
        monster_list[who].mx = (uint8_t)ox;
        cave[oy][ox].occupant = (int16_t)who;
    } else if (who < 0 && player_at_index(-who)) {
        player_type *q = player_at_index(-who);
        q->py = (int16_t)oy;
        q->px = (int16_t)ox;
        cave[oy][ox].occupant = (int16_t)who;
        recenter_panel(-who);
        q->update |= PU_RECALC_VIEW | PU_RECALC_LIGHT | PU_REFRESH_MONSTERS;
    } else {
        cave[oy][ox].occupant = 0;
    }
    cave[y][x].occupant = (int16_t)-Ind;
    p->update |= PU_RECALC_VIEW | PU_RECALC_LIGHT | PU_REFRESH_MONSTERS;
    redraw_grid_for_level(&p->wpos, oy, ox);
    redraw_grid_for_level(&p->wpos, y, x);
}

// Placeholder: the ball spells are not built; nothing is projected.
bool fire_ball(int Ind, int typ, int dir, int dam, int rad, const char *suffix)
{
    (void)Ind;
    (void)typ;
    (void)dir;
    (void)dam;
    (void)rad;
    (void)suffix;
    return false;
}

// Placeholder: the touch spells are not built; no trap is made.
bool trap_creation(int Ind, int dam, int rad)
{
    (void)Ind;
    (void)dam;
    (void)rad;
    return false;
}

// Placeholder: the touch spells are not built; no door is destroyed.
bool destroy_doors_touch(int Ind, int rad)
{
    (void)Ind;
    (void)rad;
    return false;
}

// Placeholder: the directed casters are not built; nothing is projected.
bool fire_bolt_or_beam(int Ind, int prob, int typ, int dir, int dam, const char *suffix)
{
    (void)Ind, (void)prob, (void)typ, (void)dir, (void)dam, (void)suffix;
    return false;
}

// Placeholder: the directed casters are not built; nothing is projected.
bool fire_bolt(int Ind, int typ, int dir, int dam, const char *suffix)
{
    (void)Ind, (void)typ, (void)dir, (void)dam, (void)suffix;
    return false;
}

// Placeholder: the directed casters are not built; nothing is projected.
bool fire_beam(int Ind, int typ, int dir, int dam, const char *suffix)
{
    (void)Ind, (void)typ, (void)dir, (void)dam, (void)suffix;
    return false;
}

// Placeholder: the directed casters are not built; nothing is projected.
bool fire_cloud(int Ind, int typ, int dir, int dam, int rad, int time, const char *suffix)
{
    (void)Ind, (void)typ, (void)dir, (void)dam, (void)rad, (void)time, (void)suffix;
    return false;
}

// Placeholder: the directed casters are not built; nothing is projected.
bool project_hook(int Ind, int typ, int dir, int dam, uint32_t flg, const char *text)
{
    (void)Ind, (void)typ, (void)dir, (void)dam, (void)flg, (void)text;
    return false;
}

// Placeholder: the fixed directed spells are not built; nothing is projected.
bool lite_line(int Ind, int dir) { (void)Ind, (void)dir; return false; }
// Placeholder: the fixed directed spells are not built; nothing is projected.
bool drain_life(int Ind, int dir, int dam) { (void)Ind, (void)dir, (void)dam; return false; }
// Placeholder: the fixed directed spells are not built; nothing is projected.
bool wall_to_mud(int Ind, int dir) { (void)Ind, (void)dir; return false; }
// Placeholder: the fixed directed spells are not built; nothing is projected.
bool destroy_door(int Ind, int dir) { (void)Ind, (void)dir; return false; }
// Placeholder: the fixed directed spells are not built; nothing is projected.
bool disarm_trap(int Ind, int dir) { (void)Ind, (void)dir; return false; }
// Placeholder: the fixed directed spells are not built; nothing is projected.
bool heal_monster(int Ind, int dir) { (void)Ind, (void)dir; return false; }
// Placeholder: the fixed directed spells are not built; nothing is projected.
bool speed_monster(int Ind, int dir) { (void)Ind, (void)dir; return false; }
// Placeholder: the fixed directed spells are not built; nothing is projected.
bool slow_monster(int Ind, int dir) { (void)Ind, (void)dir; return false; }
// Placeholder: the fixed directed spells are not built; nothing is projected.
bool sleep_monster(int Ind, int dir) { (void)Ind, (void)dir; return false; }
// Placeholder: the fixed directed spells are not built; nothing is projected.
bool confuse_monster(int Ind, int dir, int power) { (void)Ind, (void)dir, (void)power; return false; }
// Placeholder: the fixed directed spells are not built; nothing is projected.
bool poly_monster(int Ind, int dir) { (void)Ind, (void)dir; return false; }
// Placeholder: the fixed directed spells are not built; nothing is projected.
bool clone_monster(int Ind, int dir) { (void)Ind, (void)dir; return false; }
// Placeholder: the fixed directed spells are not built; nothing is projected.
bool fear_monster(int Ind, int dir, int power) { (void)Ind, (void)dir, (void)power; return false; }
// Placeholder: the fixed directed spells are not built; nothing is projected.
bool teleport_monster(int Ind, int dir) { (void)Ind, (void)dir; return false; }
