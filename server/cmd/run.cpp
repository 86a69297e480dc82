/*
 * Carries a run forward one step at a time, steering by what the runner remembers and notices
 * around him. A call of advance_run with a heading has set_up_run note the walls on either side in
 * the player's find_ fields; later calls with 0 have look_around judge the neighbouring grids,
 * then step or stop. find_current is the direction of the next step and find_prevdir the heading
 * on which the next look-around is centred; at a corner the two can differ. find_openarea chooses
 * between crossing open ground and following a corridor.
 */
#include "cmd/run.h"

#include "cmd/move.h"
#include "core/speed_tables.h"
#include "data/config.h"
#include "monster/monster.h"
#include "monster/monster_race.h"
#include "player/form_bonuses.h"
#include "player/player.h"
#include "player/pending.h"
#include "player/skills.h"
#include "world/cave.h"
#include "world/grid_special.h"
#include "world/level_util.h"
#include "world/towns.h"
#include "world/view.h"
#include "world/world_tables.h"
#include "world/worldpos.h"

namespace {

bool is_water_feature(int feat)
{
    return feat == FEAT_SHAL_WATER || feat == FEAT_STAGNANT_POOL || feat == FEAT_RIVER_SHALLOWS ||
           feat == FEAT_DEEP_WATER;
}

bool is_tree_feature(int feat)
{
    return feat == FEAT_BRAMBLE || feat == FEAT_TREE || feat == FEAT_TOADSTOOL;
}

} // namespace

int effective_running_speed(int Ind)
{
    int s = cfg.running_speed;
    player_type *p = player_at_index(Ind);
    level_cave cave = p ? find_level_cave(&p->wpos) : nullptr;
    // Administrators, ghosts and wraiths keep the configured speed whatever they stand on.
    if (p && cave && !p->admin_wiz && !p->admin_dm && !p->ghost && !p->tim_wraith &&
        p->py >= 0 && p->py < MAX_HGT && p->px >= 0 && p->px < MAX_WID) {
        int feat = cave[p->py][p->px].feature;
        // For a swimmer in water the walking slowness flags stand in for the running ones, unless
        // he flies and the feature lets him pass over it.
        uint32_t one = FF_SLOW_RUNNING_1, two = FF_SLOW_RUNNING_2;
        if (p->can_swim && is_water_feature(feat) &&
            !(p->fly && feature_has_flag(feat, FF_CAN_FLY | FF_CAN_RUN))) {
            one = FF_SLOW_WALKING_1;
            two = FF_SLOW_WALKING_2;
        }
        // The two flags combine: a speed of 20 falls to 10 and then to 2, while 5 falls to 2 and
        // then to 0, which the return raises to 1.
        if (feature_has_flag(feat, one))
            s /= 2;
        if (feature_has_flag(feat, two))
            s /= 4;
    }
    // The run's energy test divides by it: a crawl is still one step a turn.
    return s > 0 ? s : 1;
}

namespace {

// The compass: directions in turning order, and each direction's place in
// it. Neighbours of a heading h are cycle[home[h] + i]: i = +1 and -1 lie 45
// degrees to either side, +2 and -2 90 degrees off. 0 and 5 have no place.
const int cycle[17] = {1, 2, 3, 6, 9, 8, 7, 4, 1, 2, 3, 6, 9, 8, 7, 4, 1};
// The places run from 4 to 11, in the middle of the doubled cycle, so offsets of up to 4 either
// way stay inside its 17 entries. Heading 6 has place 11, with 3 before it on the right and 9
// after it on the left.
const int home[10] = {0, 8, 9, 10, 7, 0, 11, 6, 5, 4};

bool has_heading(int dir) { return valid_direction(dir) && !holds_still(dir); }

// Off the surface sector's rows and columns: the next sector lies there.
bool past_sector_edge(int y, int x) { return y < 1 || y > 64 || x < 1 || x > 196; }

// Deep water does not trouble one who flies, swims or lives in water.
bool at_home_in_deep_water(const player_type *p)
{
    if (p->fly || p->can_swim || player_skill_level(p, SKILL_SWIM) > 29)
        return true;
    const monster_race_type *r = form_race(p);
    return r && ((r->flags7 & RF7_AQUATIC) || (r->flags3 & RF3_UNDEAD));
}

// A remembered feature that is worth stopping beside.
bool notable_feature(const player_type *p, int feat)
{
    if (!feature_has_flag(feat, FF_NOTICE) || feature_has_flag(feat, FF_DONT_NOTICE_RUNNING))
        return false;
    if ((feat == FEAT_OPEN_DOOR || feat == FEAT_BROKEN_DOOR) && p->find_ignore_doors)
        return false;
    if (p->find_ignore_stairs &&
        (feat == FEAT_UP_STAIR || feat == FEAT_DOWN_STAIR || feat == FEAT_SHAFT_UP ||
         feat == FEAT_SHAFT_DOWN || feat == FEAT_GATE || feat == FEAT_WAY_STONE ||
         feat == FEAT_PASSAGE_DOWN || feat == FEAT_PASSAGE_UP))
        return false;
    if ((feat == FEAT_SHAL_LAVA || feat == FEAT_DEEP_LAVA) && (p->invuln || p->immune_fire))
        return false;
    if (feat == FEAT_ICE && (p->feather_fall || p->fly))
        return false;
    if (feat == FEAT_DEEP_WATER && at_home_in_deep_water(p))
        return false;
    return true;
}

// Whether a grid beside the runner stops him: a monster, object or trap he
// knows of, deep water he cannot cross, or a notable feature he remembers.
bool grid_stops_run(const player_type *p, const grid_cell_type &c, uint8_t memory)
{
    if (c.occupant > 0 && c.occupant < MAX_M_IDX && p->mon_vis[c.occupant]) {
        const monster_type &m = monster_list[c.occupant];
        const monster_race_type *r =
            (r_info && r_head && m.r_idx > 0 && (uint32_t)m.r_idx < r_head->max_records)
                ? &r_info[m.r_idx]
                : nullptr;
        // Pets, monsters flagged own_race and races of level 0 are passed without stopping.
        if (!m.pet && !m.own_race && r && r->level > 0)
            return true;
    }
    if (c.first_object > 0 && c.first_object < MAX_O_IDX && p->obj_vis[c.first_object])
        return true;
    const grid_special_type *trap = find_grid_special(&c, SPECIAL_TRAP);
    // The second data byte marks a trap as found; one not yet found must not betray itself by
    // stopping the run.
    if (trap && trap->data.bytes[1])
        return true;
    // Deep water stops him even when the grid is not remembered, unlike the notable features
    // below.
    if (c.feature == FEAT_DEEP_WATER && !at_home_in_deep_water(p))
        return true;
    return (memory & GRID_REMEMBERED) && notable_feature(p, c.feature);
}

// Open ground for the runner: unknown grids, and remembered ones he may
// cross; anything else he remembers is a wall.
bool grid_is_open(const player_type *p, int y, int x)
{
    // Beyond the map array the surface counts as open, so a run can head for the next sector;
    // underground it counts as blocked.
    if (!in_cave(y, x))
        return p->wpos.wz == 0;
    if (!(p->cave_flag[y][x] & GRID_REMEMBERED))
        return true;
    if (p->wpos.wz == 0 && past_sector_edge(y, x))
        return true;
    int feat = find_level_cave(&p->wpos)[y][x].feature;
    return feature_has_flag(feat, FF_FLOOR) || (p->fly && feature_has_flag(feat, FF_CAN_FLY)) ||
           (p->pass_trees && is_tree_feature(feat)) || (p->can_swim && is_water_feature(feat));
}

// Whether the runner sees anything at a grid, for the corner test.
bool sees_something(int Ind, const player_type *p, int y, int x)
{
    bool town = p->wpos.wz == 0 && town_index_at(p->wpos.wx, p->wpos.wy) >= 0;
    // In a town row 0 and column 0 count as well; elsewhere the test starts at 1.
    int low = town ? 0 : 1;
    if (!in_cave(y, x) || y < low || y > 65 || x < low || x > 197)
        return false;
    if (p->cave_flag[y][x] & GRID_REMEMBERED)
        return true;
    return feature_has_flag(find_level_cave(&p->wpos)[y][x].feature, FF_FLOOR) &&
           player_sees_grid(Ind, y, x);
}

// Looks around the runner; false when the run stops here, else the next
// step's direction is in find_current.
bool look_around(int Ind, player_type *p)
{
    int h = p->find_prevdir;
    if (!has_heading(h))
        return false;
    level_cave cave = find_level_cave(&p->wpos);
    // A diagonal (odd) heading looks at five grids, up to 90 degrees to either side; a straight
    // one looks at three, up to 45 degrees.
    int m = (h & 1) ? 2 : 1;
    int option = 0, option2 = 0, check_dir = 0;
    for (int i = -m; i <= m; i++) {
        int d = cycle[home[h] + i];
        int y = p->py + ddy[d], x = p->px + ddx[d];
        if (in_cave(y, x) && grid_stops_run(p, cave[y][x], p->cave_flag[y][x]))
            return false;
        if (!grid_is_open(p, y, x)) {
            // Negative offsets lie to the right of the heading, positive ones to the left. A
            // blocked grid on open ground is remembered as a wall on that side for the test after
            // the loop.
            if (p->find_openarea) {
                if (i < 0)
                    p->find_breakright = 1;
                else if (i > 0)
                    p->find_breakleft = 1;
            }
            continue;
        }
        if (p->find_openarea)
            continue;
        if (!option) {
            // At most two open directions are allowed, and they must be neighbours in the cycle; a
            // third, or a gap between them, is a junction and stops the run.
            option = d;
        } else if (option2 || cycle[home[h] + i - 1] != option) {
            return false;
        } else if (d & 1) {
            // Neighbours in the cycle are one straight and one diagonal, and both branches leave
            // the straight one in option and the diagonal in option2. check_dir is the neighbour
            // of option on the side away from option2: heading 6 with 3 and 6 open gives option 6,
            // option2 3 and check_dir 9.
            option2 = d;
            check_dir = cycle[home[h] + i - 2];
        } else {
            option2 = option;
            option = d;
            check_dir = cycle[home[h] + i + 1];
        }
    }

    if (p->find_openarea) {
        auto open_at = [&](int i) {
            int d = cycle[home[h] + i];
            return grid_is_open(p, p->py + ddy[d], p->px + ddx[d]);
        };
        // A side that had a wall stops the run when it opens, and a side that is blocked stops it
        // when the other side has a wall too. So he halts at an opening in the wall he follows and
        // where the ground narrows to a corridor.
        for (int i = -m; i < 0; i++)
            if (open_at(i) ? p->find_breakright : p->find_breakleft)
                return false;
        for (int i = m; i > 0; i--)
            if (open_at(i) ? p->find_breakleft : p->find_breakright)
                return false;
    } else if (!option) {
        return false;   // a dead end
    } else if (!option2) {
        // With a single way on, both fields take it, which is how the run follows the bends of a
        // corridor.
        p->find_current = p->find_prevdir = (uint8_t)option;
    } else if (p->find_examine && !p->find_cut) {
        // He takes the straight step first but centres the next look-around on the diagonal, so
        // that he sees round the corner before turning.
        p->find_current = (uint8_t)option;
        p->find_prevdir = (uint8_t)option2;
    } else {
        // From the grid one straight step ahead, remembered walls both further on and towards
        // check_dir mean that the straight way leads nowhere but round the corner.
        int y = p->py + ddy[option], x = p->px + ddx[option];
        if (wall_in_direction(Ind, option, y, x) && wall_in_direction(Ind, check_dir, y, x)) {
            // An enclosed corner: cut it, or go round it.
            if (p->find_cut) {
                p->find_current = p->find_prevdir = (uint8_t)option2;
            } else {
                p->find_current = (uint8_t)option;
                p->find_prevdir = (uint8_t)option2;
            }
        } else if (!p->find_examine || sees_something(Ind, p, y + ddy[option], x + ddx[option]) ||
                   sees_something(Ind, p, y + ddy[option2], x + ddx[option2])) {
            // Here the two ways may be a real fork. He goes on only with find_examine set and
            // nothing seen a grid further on in either direction.
            return false;
        } else {
            p->find_current = (uint8_t)option;
            p->find_prevdir = (uint8_t)option2;
        }
    }
    // On open ground the loop ignores a blocked grid straight ahead, so this test is what ends the
    // run at a wall.
    return !wall_in_direction(Ind, p->find_current, p->py, p->px);
}

// The set-up of a run heading dir: which sides have walls, and whether it
// follows a corridor or crosses open ground.
void set_up_run(int Ind, player_type *p, int dir)
{
    p->update |= PU_LIGHT_RADIUS;
    p->corner_turn = 0;
    p->find_current = p->find_prevdir = (uint8_t)dir;
    // Open ground is assumed until walls turn up on both sides.
    p->find_openarea = 1;
    p->find_breakleft = p->find_breakright = 0;
    int i = home[dir];
    int row = p->py + ddy[dir], col = p->px + ddx[dir];
    // A short wall is met 45 degrees off the heading from the player's own grid, a deep one only
    // from the grid ahead.
    bool short_left = false, deep_left = false, short_right = false, deep_right = false;
    if (wall_in_direction(Ind, cycle[i + 1], p->py, p->px)) {
        p->find_breakleft = 1;
        short_left = true;
    } else if (wall_in_direction(Ind, cycle[i + 1], row, col)) {
        p->find_breakleft = 1;
        deep_left = true;
    }
    if (wall_in_direction(Ind, cycle[i - 1], p->py, p->px)) {
        p->find_breakright = 1;
        short_right = true;
    } else if (wall_in_direction(Ind, cycle[i - 1], row, col)) {
        p->find_breakright = 1;
        deep_right = true;
    }
    if (!p->find_breakleft || !p->find_breakright)
        return;
    p->find_openarea = 0;
    // Only the centre of the next look-around moves here; the first step still goes in dir. On a
    // diagonal with one deep wall it turns 45 degrees away from that wall: heading 9 with a deep
    // left and a short right wall looks around 6.
    if (dir & 1) {
        if (deep_left && !deep_right)
            p->find_prevdir = (uint8_t)cycle[i - 1];
        else if (deep_right && !deep_left)
            p->find_prevdir = (uint8_t)cycle[i + 1];
    } else if (wall_in_direction(Ind, dir, row, col)) {
        // The corridor is blocked two grids ahead, so the look-around turns 90 degrees away from
        // the short wall: heading 6 with a short wall only on the left looks around 2 next.
        if (short_left && !short_right)
            p->find_prevdir = (uint8_t)cycle[i - 2];
        else if (short_right && !short_left)
            p->find_prevdir = (uint8_t)cycle[i + 2];
    }
}

} // namespace

// A starting call may only set the run up, when the energy for a step is lacking; calls with dir 0
// then carry it on from the stored fields.
void advance_run(int Ind, int dir)
{
    player_type *p = player_at_index(Ind);
    if (!p || p->new_level_flag || !find_level_cave(&p->wpos) || !in_cave(p->py, p->px))
        return;
    int s = effective_running_speed(Ind);
    // Read before look_around, which may overwrite find_prevdir; the turn count below needs the
    // old heading.
    int heading = p->find_prevdir;
    if (dir) {
        // A direction without a place in the compass must not reach set_up_run: its home entry is
        // 0, and the entry before that lies outside the cycle.
        if (!has_heading(dir)) {
            interrupt_player(Ind, false);
            return;
        }
        set_up_run(Ind, p, dir);
        heading = dir;
        // A step of a run costs the action cost divided by the speed: a cost of 1000 at speed 5
        // asks for 200 energy.
        if (p->energy < level_action_cost(&p->wpos) / s)
            return;
    } else if (!p->ghost && !p->tim_wraith && !look_around(Ind, p)) {
        interrupt_player(Ind, false);
        p->corner_turn = 0;
        return;
    } else if (!has_heading(p->find_current)) {
        // A ghost's run carries on only in a heading it has.
        interrupt_player(Ind, false);
        p->corner_turn = 0;
        return;
    }
    if (p->find_current != heading)
        p->corner_turn++;
    // The count drops before the step, so a call that finds it at 1 ends the run without moving.
    if (--p->running <= 0) {
        p->running = 0;
        return;
    }
    step_player(Ind, p->find_current, p->always_pickup);
}

bool wall_in_direction(int Ind, int dir, int y, int x)
{
    player_type *p = player_at_index(Ind);
    if (!p || !valid_direction(dir) || !find_level_cave(&p->wpos))
        return false;
    if (p->ghost || p->tim_wraith)
        return false;
    int gy = y + ddy[dir], gx = x + ddx[dir];
    // Grids outside these bounds are not walls; on the surface this lets a run leave the sector.
    if (p->wpos.wz == 0) {
        if (gy < 1 || gy > 64 || gx < 1 || gx > 196)
            return false;
    } else if (gy < 1 || gy > 65 || gx < 1 || gx > 197) {
        return false;
    }
    int feat = find_level_cave(&p->wpos)[gy][gx].feature;
    if (feature_has_flag(feat, FF_FLOOR) || feature_has_flag(feat, FF_CAN_RUN))
        return false;
    if (p->fly && feature_has_flag(feat, FF_CAN_FLY))
        return false;
    if (p->pass_trees && is_tree_feature(feat))
        return false;
    if (p->can_swim && is_water_feature(feat))
        return false;
    // An impassable grid that he does not remember is no wall here, so a run does not give away
    // what he has yet to see.
    return p->cave_flag[gy][gx] & GRID_REMEMBERED;
}
