/*
 * Carries a bolt, beam or ball from its caster to the grids it reaches and hands each grid to the
 * stages that act on it. A trace walks the line until something stops it, and a blast is then laid
 * around that grid. Both fill one list, ordered by distance, which the drawing and the stages for
 * grids, objects, monsters and players read in that order. The flags choose the stages, and each
 * may report that something was noticed. Some inputs and results travel in globals, and since
 * stages can start further projections, the player stage saves and restores its stamp.
 */
#include "magic/project.h"

#include "core/message.h"
#include "core/rand.h"
#include "core/server_packets.h"
#include "core/term_color.h"
#include "data/init.h"
#include "magic/project_monster.h"
#include "magic/project_player.h"
#include "magic/project_stage.h"
#include "monster/monster.h"
#include "player/hostility.h"
#include "player/player.h"
#include "world/area_effect.h"
#include "world/cave.h"
#include "world/display.h"
#include "world/level_util.h"
#include "world/los.h"
#include "world/towns.h"
#include "world/view.h"
#include "world/world_tables.h"
#include "world/worldpos.h"

#include <algorithm>

// Together with project_effect_flags this is a hidden argument: the caller sets both before a
// projection with PROJECT_GRID and PROJECT_LASTING, and project uses them once and zeroes them.
int32_t project_time;
int32_t project_effect_flags;
int16_t bolt_anim_count;
// Reset at the start of each monster stage, with the position of the last hit; read after it to
// decide whose health the caster follows.
int32_t monsters_hit_count;
int32_t last_monster_hit_y, last_monster_hit_x;
uint32_t projection_stamp;

// The stamps handed out so far; 0 is never handed out, so a fresh record
// (hit_by_projection 0) was struck by no projection.
static uint32_t last_projection_stamp;

// Only this many projections between two resets of bolt_anim_count are drawn.
constexpr int DRAWN_PROJECTIONS = 8;

// Every grid one projection can reach: the path and the rings of the
// largest blast.
constexpr int PROJECT_LIST_MAX = PROJECT_PATH_STEPS + 1 + DIST_OFFSETS + 1;

// Used by path_stops_at to end such a projection at the first player it meets. The default case
// relies on the numeric order of the GF_ values: a type numbered between GF_BLESS_PLAYER and
// GF_SHERO_PLAYER counts as a blessing.
bool projection_blesses_players(int typ)
{
    switch (typ) {
    case GF_HEAL_PLAYER:
    case GF_WRAITH_PLAYER:
    case GF_SPEED_PLAYER:
    case GF_SHIELD_PLAYER:
    case GF_RECALL_PLAYER:
    case GF_TELEPORT_PLAYER:
    case GF_RESTORESTATS_PLAYER:
    case GF_RESTORELIFE_PLAYER:
    case GF_CURE_PLAYER:
    case GF_RESURRECT_PLAYER:
    case GF_SANITY_PLAYER:
    case GF_ZEAL_PLAYER:
    case GF_SOULCURE_PLAYER:
        return true;
    default:
        return typ >= GF_BLESS_PLAYER && typ <= GF_SHERO_PLAYER;
    }
}

bool projection_protected_level(const worldpos *wpos)
{
    if (wpos->wz == 0 && wpos->wx == world_options.town_x && wpos->wy == world_options.town_y)
        return true;
    return wpos->wz == 1 && worldpos_depth(wpos) == VALINOR_DEPTH;
}

namespace {

// The grids of one call: the path grids of a beam and the blast centre at
// distance 0, then ring after ring. ring_start[d] is where distance d
// begins; ring_start[rings] is the count.
struct grid_list_type {
    uint8_t y[PROJECT_LIST_MAX];
    uint8_t x[PROJECT_LIST_MAX];
    int count = 0;
    int ring_start[DIST_MAX + 2] = {};
    int rings = 0;   // distances 0 .. rings - 1 are in the list

    // A full list drops further grids silently. Grids must be added in order of distance, because
    // ring_start only stores where each distance begins.
    void add(int gy, int gx)
    {
        if (count < PROJECT_LIST_MAX) {
            y[count] = (uint8_t)gy;
            x[count] = (uint8_t)gx;
            count++;
        }
    }
    // The distance of the grid at list position i, walking forward.
    int advance(int i, int d) const
    {
        // A loop and not a single step, because a ring whose grids were all refused is empty. With
        // ring_start 0, 1, 1, 5 position 1 goes from distance 0 straight to 2. Positions must not
        // go backwards, so each stage starts again with d = 0.
        while (d + 1 < rings && i >= ring_start[d + 1])
            d++;
        return d;
    }
};

bool grid_lets_projections_pass(level_cave cave, int y, int x)
{
    return feature_has_flag(cave[y][x].feature, FF_FLOOR);
}

// Whether the caster code names something that may cast.
bool valid_caster(int who)
{
    // From 1 up the code is a monster slot, from -1 to -999 a negated player index. project
    // indexes both tables with it, so dead slots and absent players must be refused first.
    if (who >= 1)
        return who < MAX_M_IDX && who < m_max && monster_list[who].r_idx != 0;
    if (who <= -1 && who >= -999)
        return -who <= NumPlayers && Players_real[-who] != nullptr;
    return who == 0 || (who <= PROJECTOR_UNUSUAL && who >= PROJECTOR_EFFECT);
}

// Whether the path stops on a grid where a creature (occupant) stands.
bool path_stops_at(int who, int occupant, int typ, uint32_t flg)
{
    // A blessing stops at any player, even without PROJECT_STOP. Otherwise a monster's shot passes
    // other monsters and stops at players, while a player's stops at monsters and hostile players
    // but passes friendly ones, unless the type is GF_OLD_POLY. Other casters' shots are stopped
    // by nobody.
    if (occupant < 0 && projection_blesses_players(typ))
        return true;
    if (!(flg & PROJECT_STOP))
        return false;
    if (who >= 1)
        return occupant < 0;
    if (who <= -1 && who >= -999) {
        if (occupant > 0)
            return true;
        return occupant < 0 && -occupant != -who &&
               (typ == GF_OLD_POLY || is_hostile_to(-who, -occupant));
    }
    return false;
}

// The players who see a drawing on the grid.
bool is_onlooker(const player_type *p, const worldpos *wpos, int y, int x)
{
    // The panel test has to come before cave_flag is read, and a grid out of view is not drawn
    // even when it is on the panel.
    return p && p->conn >= 0 && p->wpos == *wpos && !p->blind && y >= p->panel_row_min &&
           y <= p->panel_row_max && x >= p->panel_col_min && x <= p->panel_col_max &&
           (p->cave_flag[y][x] & GRID_IN_VIEW);
}

// Draws the glyph on the grid for every onlooker in the type's colour;
// marks those drawn to.
void draw_for_onlookers(const worldpos *wpos, int y, int x, int typ, char glyph, bool *drawn)
{
    // In the monster pass, where every level change is announced, only the
    // level's own players are asked: a monster's bolt passes a grid at a
    // time, and the players elsewhere are most of the world.
    if (level_player_copies_held()) {
        int n;
        const int16_t *on_level = players_on_level(wpos, &n);
        int16_t onlookers[MAX_PLAYERS];
        std::copy(on_level, on_level + n, onlookers);
        for (int k = 0; k < n; k++) {
            int i = onlookers[k];
            if (!is_onlooker(player_at_index(i), wpos, y, x))
                continue;
            // The colour is rolled anew for each onlooker and grid, so types with mixed colours
            // flicker and two players may see different ones.
            if (draw_grid_glyph(i, y, x, (uint8_t)spell_color(typ), glyph) && drawn)
                drawn[i] = true;
        }
        return;
    }
    for (int i = 1; i <= NumPlayers; i++) {
        const player_type *p = Players_real[i];
        if (!is_onlooker(p, wpos, y, x))
            continue;
        if (draw_grid_glyph(i, y, x, (uint8_t)spell_color(typ), glyph) && drawn)
            drawn[i] = true;
    }
}

void flush_drawn(bool *drawn)
{
    for (int i = 1; i <= NumPlayers; i++)
        if (drawn[i])
            send_flush(i);
}

char bolt_glyph(int y, int x, int ny, int nx)
{
    // Rows grow downwards, so a step up and to the right has dy = -1 and dx = 1 and gives a slash.
    int dy = ny - y, dx = nx - x;
    if (dy == 0 && dx == 0)
        return '*';
    if (dy == 0)
        return '-';
    if (dx == 0)
        return '|';
    if (dy == -dx)
        return '/';
    if (dy == dx)
        return '\\';
    return '*';
}

// Whether a blast grid lies inside the part of the level a blast may reach.
bool inside_blast_bounds(const worldpos *wpos, const stack_floor_type *floor, int y, int x)
{
    if (wpos->wz == 0) {
        if (town_sector_surface(wpos))
            return in_cave(y, x);
        return y >= 1 && y <= MAX_HGT - 2 && x >= 1 && x <= MAX_WID - 2;
    }
    // A floor 66 rows high allows rows 1 to 64, which keeps the blast off its border. Without a
    // floor record the size is 0 and no grid passes.
    int hgt = floor ? std::min<int>(floor->height, MAX_HGT) : 0;
    int wid = floor ? std::min<int>(floor->width, MAX_WID) : 0;
    return y >= 1 && y <= hgt - 2 && x >= 1 && x <= wid - 2;
}

// The grids the monster and player stages look at.
bool inside_creature_bounds(const worldpos *wpos, int y, int x)
{
    if (town_sector_surface(wpos))
        return in_cave(y, x);
    // Wider than the blast bounds: the last row and column count here, since a path may end on
    // them.
    return y >= 1 && y < MAX_HGT && x >= 1 && x < MAX_WID;
}

// The grids the grid and object stages look at.
bool inside_level_interior(int y, int x)
{
    return y >= 1 && y <= MAX_HGT - 2 && x >= 1 && x <= MAX_WID - 2;
}

// Disintegration and rockets open the grid before the blast looks at it.
void carve_grid(const worldpos *wpos, level_cave cave, int y, int x)
{
    static const int spared[] = {FEAT_SHAL_WATER, FEAT_DEEP_WATER,     FEAT_RIVER_SHALLOWS,
                                 FEAT_SHAL_LAVA,  FEAT_DEEP_LAVA,      FEAT_MARSH,
                                 FEAT_DIRT,       FEAT_HOUSE_DOOR};
    // Permanent grids, the listed terrain and protected levels stay as they are; other grids
    // become floor or cinders with equal chance.
    if (!grid_is_replaceable(cave, y, x))
        return;
    int feat = cave[y][x].feature;
    if (std::find(std::begin(spared), std::end(spared), feat) != std::end(spared))
        return;
    if (projection_protected_level(wpos))
        return;
    cave_set_feat(wpos, y, x, rand_int(2) ? FEAT_FLOOR : FEAT_CINDERS);
}

// A stamp for this call's player stage; never 0.
uint32_t next_projection_stamp()
{
    if (++last_projection_stamp == 0)
        last_projection_stamp = 1;
    return last_projection_stamp;
}

} // namespace

// Invalid arguments, an unknown caster or a level without a cave return false before any counter
// or global changes. The stages run in a fixed order, grids, objects, monsters, players, so later
// ones see the level as earlier ones left it.
bool project(int who, int rad, const worldpos *wpos, int y, int x, int dam, int typ, uint32_t flg,
             const char *attacker)
{
    if (!wpos || !in_cave(y, x) || typ < 0 || typ > GF_MAX || !valid_caster(who))
        return false;
    level_cave cave = find_level_cave(wpos);
    if (!cave)
        return false;
    const stack_floor_type *floor = wpos->wz ? find_stack_floor(wpos) : nullptr;
    rad = std::clamp(rad, 0, PROJECT_MAX_RADIUS);
    // The offset tables end at distance 15.
    int rings = std::min(rad, DIST_MAX);

    bolt_anim_count++;
    // Hidden projections are counted too, so they use up part of the allowance of drawn ones.
    bool draw = !(flg & PROJECT_HIDE) && bolt_anim_count <= DRAWN_PROJECTIONS;

    int y1 = y, x1 = x;
    if (!(flg & PROJECT_JUMP)) {
        if (who >= 1) {
            y1 = monster_list[who].my;
            x1 = monster_list[who].mx;
        } else if (who <= -1 && who >= -999) {
            y1 = Players_real[-who]->py;
            x1 = Players_real[-who]->px;
        }
        if (!in_cave(y1, x1))
            return false;
    }
    // With start and target on the same grid the line has no direction to run on in, so the trace
    // must be allowed to stop at once. This covers PROJECT_JUMP and casters without a position.
    if ((flg & PROJECT_THRU) && y1 == y && x1 == x)
        flg &= ~PROJECT_THRU;

    grid_list_type list;

    // The trace.
    int cy = y1, cx = x1;
    int steps = 0;
    bool ran_out = false;
    for (;;) {
        if (flg & PROJECT_BEAM) {
            list.add(cy, cx);
            if (steps > 0 && draw)
                draw_for_onlookers(wpos, cy, cx, typ, '*', nullptr);
        }
        // The start grid is exempt, so a caster standing inside a wall can still shoot out of it.
        if (steps > 0 && !grid_lets_projections_pass(cave, cy, cx))
            break;
        if (!(flg & PROJECT_THRU) && cy == y && cx == x)
            break;
        if (steps > 0 && cave[cy][cx].occupant &&
            path_stops_at(who, cave[cy][cx].occupant, typ, flg))
            break;
        int ny = cy, nx = cx;
        step_along_line(&ny, &nx, y1, x1, y, x);
        // The line leaves the level's cells (a surface border row is floor).
        if (!in_cave(ny, nx))
            break;
        // A ball stops in front of a wall, so that its centre has a line of sight to the grids
        // around it. With radius 0 the path enters the wall grid and stops there, so that the wall
        // itself is struck.
        if (rad > 0 && !grid_lets_projections_pass(cave, ny, nx))
            break;
        // Past the longest path there is no blast. A beam keeps the grids it has crossed, while a
        // bolt or ball has an empty list and returns false below.
        if (++steps > PROJECT_PATH_STEPS) {
            ran_out = true;
            break;
        }
        if (draw) {
            bool step_drawn[MAX_PLAYERS] = {};
            draw_for_onlookers(wpos, ny, nx, typ, bolt_glyph(cy, cx, ny, nx), step_drawn);
            // Flushes on steps 1, 3, 5 and so on, which halves the flushes. The redraw below
            // removes the glyph; a beam then marks the grid again with a star.
            if (steps % 2)
                flush_drawn(step_drawn);
        }
        redraw_grid_for_level(wpos, ny, nx);
        cy = ny;
        cx = nx;
    }

    // The blast around the grid where the trace stopped.
    list.ring_start[0] = 0;
    if (ran_out) {
        list.rings = 1;
        list.ring_start[1] = list.count;
    } else {
        int d = 0;
        for (int i = 0;; i++) {
            // The offsets are sorted by distance and dist_count[d] is where distance d ends.
            // Reaching it closes ring d, even an empty one, and the same offset then goes on as
            // the first of the next ring.
            if (i == dist_count[d]) {
                list.ring_start[d + 1] = list.count;
                if (++d > rings)
                    break;
            }
            int gy = cy + dist_offset_y[i], gx = cx + dist_offset_x[i];
            if (!inside_blast_bounds(wpos, floor, gy, gx))
                continue;
            bool near_centre = std::abs(gy - cy) <= 1 && std::abs(gx - cx) <= 1;
            // Carving comes before the line of sight test, so a grid just opened can be struck and
            // can let the blast through to grids behind it. A rocket opens only the centre and its
            // eight neighbours.
            if (typ == GF_DISINTEGRATE || (typ == GF_ROCKET && near_centre))
                carve_grid(wpos, cave, gy, gx);
            if (has_line_of_sight(wpos, cy, cx, gy, gx))
                list.add(gy, gx);
        }
        list.rings = rings + 1;
    }
    if (list.count == 0)
        return false;

    if (draw) {
        bool any = false;
        bool ring_drawn[MAX_PLAYERS] = {};
        // One flush per ring makes the blast appear to grow outwards.
        for (int t = 0; t < list.rings; t++) {
            std::fill(std::begin(ring_drawn), std::end(ring_drawn), false);
            for (int i = list.ring_start[t]; i < list.ring_start[t + 1]; i++)
                draw_for_onlookers(wpos, list.y[i], list.x[i], typ, '*', ring_drawn);
            for (int i = 1; i <= NumPlayers; i++)
                any |= ring_drawn[i];
            flush_drawn(ring_drawn);
        }
        if (any) {
            for (int i = 0; i < list.count; i++)
                redraw_grid_for_level(wpos, list.y[i], list.x[i]);
            flush_drawn(ring_drawn);
        }
    }

    bool noticed = false;

    if (flg & PROJECT_GRID) {
        int slot = -1;
        if (flg & PROJECT_LASTING) {
            // For a beam from column 10 to column 18 in 8 steps, the effect is centred on column
            // 14 with radius 8 / 2 + 1 = 5, enough to reach both ends.
            int ey = cy, ex = cx, erad = rad;
            if (rad == 0) {
                // A lasting beam covers its path from the middle.
                ey = (y1 + cy) / 2;
                ex = (x1 + cx) / 2;
                erad = steps / 2 + 1;
            }
            slot = start_area_effect(who, typ, dam, project_time, wpos, ey, ex, erad,
                                     project_effect_flags);
            project_time = 0;
            project_effect_flags = 0;
        }
        int d = 0;
        for (int i = 0; i < list.count; i++) {
            d = list.advance(i, d);
            int gy = list.y[i], gx = list.x[i];
            if (!inside_level_interior(gy, gx))
                continue;
            // The damage is already divided here: 90 at distance 2 arrives as 30. The other stages
            // get the full dam along with d.
            if (project_on_grid(who, d, wpos, gy, gx, dam / (d + 1), typ))
                noticed = true;
            if (slot != -1) {
                cave[gy][gx].effect = (uint8_t)slot;
                redraw_grid_for_level(wpos, gy, gx);
            }
        }
    }

    if (flg & PROJECT_ITEM) {
        int d = 0;
        for (int i = 0; i < list.count; i++) {
            d = list.advance(i, d);
            int gy = list.y[i], gx = list.x[i];
            if (!inside_level_interior(gy, gx))
                continue;
            if (project_on_objects(-who, who, d, wpos, gy, gx, dam, typ))
                noticed = true;
        }
    }

    if (flg & PROJECT_KILL) {
        monsters_hit_count = 0;
        last_monster_hit_y = 0;
        last_monster_hit_x = 0;
        uint8_t saved_suppress = suppress_messages;
        bool player_caster = who <= -1 && who >= -999;
        // A taciturn caster gets no messages from the monster stage. The former value is put back
        // afterwards and not simply cleared, since an outer caller may have set it.
        if (player_caster && Players_real[-who]->taciturn_messages)
            suppress_messages = 1;
        int d = 0;
        for (int i = 0; i < list.count; i++) {
            d = list.advance(i, d);
            int gy = list.y[i], gx = list.x[i];
            if (!inside_creature_bounds(wpos, gy, gx))
                continue;
            const grid_cell_type *c = &cave[gy][gx];
            // Occupants are read as the stage goes, so a monster killed or moved by an earlier hit
            // is not struck on its old grid. One standing on a grid that blocks projections is
            // passed over.
            if (c->occupant <= 0 || !grid_lets_projections_pass(cave, gy, gx))
                continue;
            if (project_on_monster(who, d, wpos, gy, gx, dam, typ, flg))
                noticed = true;
        }
        // A player whose projection struck one creature follows its health.
        if (player_caster && monsters_hit_count == 1 && -who <= NumPlayers &&
            in_cave(last_monster_hit_y, last_monster_hit_x)) {
            int Ind = -who;
            const player_type *p = Players_real[Ind];
            // The grid is looked up again because the creature may be gone; an occupant of 0
            // tracks nothing. Unseen creatures are not tracked either, as their health would give
            // them away.
            int occ = cave[last_monster_hit_y][last_monster_hit_x].occupant;
            if (occ > 0 && occ < MAX_M_IDX && p->mon_vis[occ])
                track_monster_health(Ind, occ);
            else if (occ < 0 && -occ < MAX_PLAYERS && p->play_vis[-occ])
                track_monster_health(Ind, occ);
        }
        suppress_messages = saved_suppress;

        // The stamp of this call's player stage; a nested call in between
        // hands out its own and gives this one back when it returns.
        uint32_t outer_stamp = projection_stamp;
        projection_stamp = next_projection_stamp();
        d = 0;
        for (int i = 0; i < list.count; i++) {
            d = list.advance(i, d);
            int gy = list.y[i], gx = list.x[i];
            if (!inside_creature_bounds(wpos, gy, gx))
                continue;
            uint32_t stamp = projection_stamp;
            // Called for every grid in bounds, not only for those with a player: an empty grid
            // passes 0 and a monster's grid a negative number. Unlike the monster stage, it does
            // not ask whether the grid lets projections pass.
            if (project_on_player(-cave[gy][gx].occupant, who, d, wpos, gy, gx, dam, typ, rad,
                                  flg, attacker ? attacker : ""))
                noticed = true;
            projection_stamp = stamp;
        }
        projection_stamp = outer_stamp;
    }

    return noticed;
}

// Mixed types roll on each call, so two calls for one type may differ. A bare rand_int(n) picks
// the first colour unless the roll is 0: plasma is light red four times in five and red once.
int spell_color(int typ)
{
    if (!use_color)
        return TERM_WHITE;
    switch (typ) {
    case GF_ELEC: return TERM_ELEC;
    case GF_POIS: return TERM_POIS;
    case GF_ACID: return TERM_ACID;
    case GF_COLD:
    case GF_WATERPOISON: return TERM_COLD;
    case GF_FIRE: return TERM_FIRE;
    case GF_CHAOS: return TERM_MULTI;
    case GF_ICEPOISON: return TERM_ICEPOIS;
    case GF_LITE:
    case GF_LITE_WEAK:
    case GF_HEALINGCLOUD: return TERM_LITE;
    case GF_DARK:
    case GF_DARK_WEAK: return TERM_SHADE;
    case GF_MISSILE: return TERM_SLATE;
    case GF_ARROW: return TERM_L_UMBER;
    case GF_PLASMA: return rand_int(5) ? TERM_L_RED : TERM_RED;
    case GF_HOLY_ORB: return rand_int(6) ? TERM_L_DARK : TERM_ORANGE;
    case GF_WATER:
    case GF_WAVE: return rand_int(4) ? TERM_BLUE : TERM_L_BLUE;
    case GF_SHARDS: return rand_int(5) < 3 ? TERM_SLATE : TERM_UMBER;
    case GF_SOUND: return rand_int(4) ? TERM_WHITE : TERM_VIOLET;
    case GF_CONFUSION: {
        static const int choice[] = {TERM_RED, TERM_GREEN, TERM_BLUE, TERM_YELLOW};
        return choice[rand_int(4)];
    }
    case GF_FORCE: return rand_int(5) < 3 ? TERM_ORANGE : TERM_L_WHITE;
    case GF_INERTIA: return rand_int(5) < 3 ? TERM_L_WHITE : TERM_SLATE;
    case GF_MANA: return rand_int(5) ? TERM_VIOLET : TERM_L_BLUE;
    case GF_METEOR: return rand_int(3) ? TERM_UMBER : TERM_RED;
    case GF_ICE: return rand_int(4) ? TERM_WHITE : TERM_L_BLUE;
    case GF_NETHER: return rand_int(4) ? TERM_L_DARK : TERM_SLATE;
    case GF_DISENCHANT: return rand_int(5) ? TERM_L_BLUE : TERM_VIOLET;
    case GF_NEXUS: return rand_int(5) < 3 ? TERM_VIOLET : TERM_L_RED;
    case GF_TIME: return rand_int(2) ? TERM_L_DARK : TERM_WHITE;
    case GF_GRAVITY: return rand_int(3) ? TERM_UMBER : TERM_L_UMBER;
    case GF_PSI: return rand_int(3) ? TERM_L_BLUE : TERM_WHITE;
    case GF_HOLY_FIRE: return rand_int(5) ? TERM_WHITE : TERM_ORANGE;
    case GF_DISINTEGRATE:
        if (rand_int(3))
            return TERM_L_DARK;
        return rand_int(2) ? TERM_L_UMBER : TERM_ORANGE;
    case GF_HELL_FIRE: return rand_int(6) ? TERM_L_DARK : TERM_RED;
    case GF_ROCKET:
        // Half the rockets' grids are light red; of the rest three in four are light umber, so the
        // shares are 4, 3 and 1 in 8.
        if (rand_int(2))
            return TERM_L_RED;
        return rand_int(4) ? TERM_L_UMBER : TERM_RED;
    case GF_NUKE: return rand_int(2) ? TERM_RED : TERM_GREEN;
    case GF_UNBREATH: return rand_int(7) < 5 ? TERM_GREEN : TERM_L_GREEN;
    case GF_CURSE: return rand_int(2) ? TERM_L_DARK : TERM_SHADE;
    default: return TERM_WHITE;
    }
}
