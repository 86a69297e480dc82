/*
 * Makes hidden things known to one player by walking either the grids around him or the monster
 * and player tables. The grid detections hand a visitor to detect_grids, which finds the player
 * and his level and clips the radius; the creature detections use mark_monsters and mark_players,
 * limited to his panel, and finish with sensed for the message and refresh. Marks go into the
 * player's own arrays and map flags, while changed features alter the level itself. A mark or
 * feature is set before its grid is redrawn.
 */
#include "magic/detection.h"

#include "core/message.h"
#include "core/rand.h"
#include "core/server_packets.h"
#include "magic/teleport.h"
#include "monster/monster.h"
#include "monster/visibility.h"
#include "object/flavour.h"
#include "object/object.h"
#include "object/tval.h"
#include "player/player.h"
#include "world/cave.h"
#include "world/display.h"
#include "world/feature.h"
#include "world/grid_special.h"
#include "world/level_util.h"
#include "world/traps.h"
#include "world/view.h"
#include "world/worldpos.h"

namespace {

// The grids of a detection: within rad of the player, inside the level. A
// script may pass any radius, so the square is clipped to the level before
// it is walked.
template <typename F> void for_area(const player_type *p, int rad, F &&visit)
{
    if (rad < 0)
        return;
    // The cap keeps py + rad and px + rad from overflowing for a huge radius, and is still wide
    // enough to cover a whole level.
    if (rad > MAX_HGT + MAX_WID)
        rad = MAX_HGT + MAX_WID;
    int hgt, wid;
    level_bounds(&p->wpos, &hgt, &wid);
    // The outermost rows and columns are left out: with py 5, rad 20 and hgt 66 the rows run from
    // 1 to 25, and with py 60 from 40 to 64.
    int y1 = p->py - rad < 1 ? 1 : p->py - rad;
    int y2 = p->py + rad > hgt - 2 ? hgt - 2 : p->py + rad;
    int x1 = p->px - rad < 1 ? 1 : p->px - rad;
    int x2 = p->px + rad > wid - 2 ? wid - 2 : p->px + rad;
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++)
            if (approx_distance(p->py, p->px, y, x) <= rad)
                visit(y, x);
}

// The player and his level's grids, or null for either.
player_type *detector(int Ind, level_cave *cave)
{
    player_type *p = player_at_index(Ind);
    *cave = p ? find_level_cave(&p->wpos) : nullptr;
    // A player returned here means that the cave was found too, so callers test just the one
    // pointer.
    return *cave ? p : nullptr;
}

// The first object of the grid's pile, null when there is none.
object_type *first_object(const grid_cell_type *c)
{
    int o = c->first_object;
    // Index 0 stands for an empty pile, and an index outside o_list is treated the same way. A
    // non-null result therefore also vouches for the index the callers use on obj_vis.
    return o > 0 && o < MAX_O_IDX ? &o_list[o] : nullptr;
}

// The grid becomes part of the player's map and is sent to him again.
void show_grid(int Ind, player_type *p, int y, int x)
{
    p->cave_flag[y][x] |= GRID_REMEMBERED;
    redraw_grid(Ind, y, x);
}

// Runs `visit` (player, grid, y, x; true when it found something) on every
// grid of the area; true when anything was found.
template <typename F> bool detect_grids(int Ind, int rad, F &&visit)
{
    level_cave cave;
    player_type *p = detector(Ind, &cave);
    if (!p)
        return false;
    bool found = false;
    // The walk does not stop at the first find, because the visitor does the marking and must
    // reach the remaining grids too.
    for_area(p, rad, [&](int y, int x) {
        if (visit(p, &cave[y][x], y, x))
            found = true;
    });
    return found;
}

// Marks the first object of the grid seen when `wanted` holds for it.
template <typename F> bool detect_objects_by(int Ind, int rad, F &&wanted)
{
    return detect_grids(Ind, rad, [&](player_type *p, grid_cell_type *c, int y, int x) {
        const object_type *o = first_object(c);
        // An object already marked does not count, so a repeated detection can come back false.
        // The null test stands first because it guards the index into obj_vis.
        if (!o || p->obj_vis[c->first_object] || !wanted(o))
            return false;
        p->obj_vis[c->first_object] = 1;
        redraw_grid(Ind, y, x);
        return true;
    });
}

bool trapped_chest(const object_type *o) { return o->tval == TV_CHEST && o->pval != 0; }

bool is_passage(int feat)
{
    return feat == FEAT_UP_STAIR || feat == FEAT_DOWN_STAIR || feat == FEAT_PASSAGE_DOWN ||
           feat == FEAT_PASSAGE_UP;
}

// A secret door becomes a plain closed door for everybody.
void open_secret_door(const worldpos *wpos, grid_cell_type *c, int y, int x)
{
    // The door's special goes first, so that the closed door does not keep a secret door's data.
    // Without one, just the feature changes.
    if (grid_special_type *d = find_grid_special(c, SPECIAL_SECRET_DOOR))
        remove_grid_special(c, d);
    cave_set_feat(wpos, y, x, FEAT_CLOSED_DOOR);
}

bool trap_unfound(const grid_cell_type *c)
{
    const grid_special_type *t = find_grid_special(c, SPECIAL_TRAP);
    // A zero in bytes[1] means not yet found; a grid without a trap gives false.
    return t && !t->data.bytes[1];
}

// The monster is one a detection may show the player: alive, not yet seen,
// on his level and inside his screen panel.
const monster_race_type *detectable_monster(const player_type *p, int m)
{
    const monster_type *m_ptr = &monster_list[m];
    // A zero r_idx is an empty slot. The cheap tests come before the race lookup, and callers must
    // expect null.
    if (!m_ptr->r_idx || p->mon_vis[m] || !(m_ptr->wpos == p->wpos) ||
        !in_panel(p, m_ptr->my, m_ptr->mx))
        return nullptr;
    return monster_race_of(m_ptr);
}

// Marks the detectable monsters for which `wanted` holds seen and sends
// their grids; true when any was.
template <typename F> bool mark_monsters(int Ind, player_type *p, F &&wanted)
{
    bool found = false;
    // Slot 0 is never a monster, and the second bound keeps the index inside the arrays even if
    // m_max is larger.
    for (int m = 1; m < m_max && m < MAX_M_IDX; m++) {
        const monster_race_type *r = detectable_monster(p, m);
        if (!r || !wanted(m, r))
            continue;
        p->mon_vis[m] = 1;
        monster_marks_changed(m);
        redraw_grid(Ind, monster_list[m].my, monster_list[m].mx);
        found = true;
    }
    return found;
}

// Marks the other players on his level inside his panel for whom `wanted`
// holds; dungeon masters are never shown.
template <typename F> bool mark_players(int Ind, player_type *p, F &&wanted)
{
    bool found = false;
    for (int i = 1; i <= NumPlayers; i++) {
        player_type *q = player_at_index(i);
        // The caster himself is not left out here; the index is passed to `wanted` so that a
        // caller can do it.
        if (!q || q->conn == -1 || q->admin_dm || !(q->wpos == p->wpos) ||
            !in_panel(p, q->py, q->px) || !wanted(i, q))
            continue;
        p->play_vis[i] = 1;
        redraw_grid(Ind, q->py, q->px);
        found = true;
    }
    return found;
}

// What every detection of creatures ends with.
void sensed(int Ind, bool found, bool players, const char *what)
{
    // With nothing found no mark has changed, so the message is enough and the refreshes are
    // skipped.
    if (!found) {
        msg_print_formatted(Ind, "You sense the absence of %s.", what);
        return;
    }
    msg_print_formatted(Ind, "You sense the presence of %s!", what);
    send_skills_redraw(Ind);
    refresh_all_monster_visibility(false);
    // `players` tells whether this detection looks for players at all, not whether it found one.
    if (players)
        refresh_all_player_visibility();
}

}  // namespace

// Handles veins and loose gold in one pass. A vein already showing treasure counts only if the
// player had not mapped it, a hidden one counts whether mapped or not.
bool detect_treasure(int Ind, int rad)
{
    return detect_grids(Ind, rad, [&](player_type *p, grid_cell_type *c, int y, int x) {
        bool found = false;
        if (c->feature == FEAT_MAGMA_TREASURE || c->feature == FEAT_QUARTZ_TREASURE) {
            if (!(p->cave_flag[y][x] & GRID_REMEMBERED)) {
                show_grid(Ind, p, y, x);
                found = true;
            }
        } else if (c->feature == FEAT_MAGMA_ORE || c->feature == FEAT_QUARTZ_ORE) {
            // The vein shows its treasure to everybody from now on.
            cave_set_feat(&p->wpos, y, x, c->feature + 2);
            show_grid(Ind, p, y, x);
            found = true;
        }
        // Tested apart from the vein, since gold may lie on a grid of another kind.
        const object_type *o = first_object(c);
        if (o && o->tval == TV_GOLD && !p->obj_vis[c->first_object]) {
            p->obj_vis[c->first_object] = 1;
            redraw_grid(Ind, y, x);
            found = true;
        }
        return found;
    });
}

// Some kinds count whatever their bonuses; other objects need a name field or a positive bonus.
bool detect_magic(int Ind, int rad)
{
    return detect_objects_by(Ind, rad, [](const object_type *o) {
        switch (o->tval) {
        case TV_AMULET: case TV_RING: case TV_STAFF: case TV_WAND:
        case TV_ROD: case TV_SCROLL: case TV_POTION:
            return true;
        default:
            break;
        }
        // Hit and damage are judged by their sum: +5 and -3 give 2 and count, +3 and -3 give 0 and
        // do not. Armour bonus is judged alone.
        return o->name1 || o->name2 || o->name2b || o->to_a > 0 || o->to_h + o->to_d > 0;
    });
}

// Gold is left to detect_treasure, so the two together cover the top object of a pile without
// overlap.
bool detect_object(int Ind, int rad)
{
    return detect_objects_by(Ind, rad, [](const object_type *o) { return o->tval != TV_GOLD; });
}

bool detect_trap(int Ind, int rad)
{
    return detect_grids(Ind, rad, [&](player_type *p, grid_cell_type *c, int y, int x) {
        bool found = false;
        // The chest and the floor trap are separate tests, so one grid can yield both.
        if (object_type *o = first_object(c); o && trapped_chest(o)) {
            mark_object_known(o);
            found = true;
        }
        // Traps found earlier are passed over and do not make the result true.
        if (trap_unfound(c)) {
            reveal_trap(&p->wpos, y, x);
            show_grid(Ind, p, y, x);
            found = true;
        }
        return found;
    });
}

bool detect_sdoor(int Ind, int rad)
{
    return detect_grids(Ind, rad, [&](player_type *p, grid_cell_type *c, int y, int x) {
        bool found = false;
        if (c->feature == FEAT_SECRET_DOOR) {
            // The feature changes before the grid is shown, so the player is sent the plain door.
            open_secret_door(&p->wpos, c, y, x);
            show_grid(Ind, p, y, x);
            found = true;
        }
        // A door just opened above is already remembered, so it cannot pass this test as well.
        if (!(p->cave_flag[y][x] & GRID_REMEMBERED) &&
            (is_passage(c->feature) || c->feature == FEAT_STORE_ENTRANCE)) {
            show_grid(Ind, p, y, x);
            found = true;
        }
        return found;
    });
}

bool detect_monsters_xxx(int Ind, uint32_t match_flag)
{
    level_cave cave;
    player_type *p = detector(Ind, &cave);
    // The cave is not read afterwards, but a level out of memory still ends the detection here
    // without a message.
    if (!p)
        return false;
    bool found = mark_monsters(Ind, p, [&](int, const monster_race_type *r) {
        // One shared bit is enough to match.
        return (r->flags3 & match_flag) != 0;
    });
    // The wording needs the exact mask: RF3_ORC | RF3_DEMON marks both kinds, yet the message
    // speaks of weird monsters.
    const char *what = match_flag == RF3_ORC      ? "orcs"
                       : match_flag == RF3_DEMON  ? "demons"
                       : match_flag == RF3_UNDEAD ? "the undead"
                       : match_flag == RF3_GOOD   ? "good"
                                                  : "weird monsters";
    sensed(Ind, found, false, what);
    return found;
}

bool detect_evil(int Ind) { return detect_monsters_xxx(Ind, RF3_EVIL); }

bool detect_invisible(int Ind)
{
    level_cave cave;
    player_type *p = detector(Ind, &cave);
    if (!p)
        return false;
    bool found = mark_monsters(Ind, p, [](int m, const monster_race_type *r) {
        if (!(r->flags2 & RF2_INVISIBLE))
            return false;
        // The lore learns what made it unseen.
        int r_idx = monster_list[m].r_idx;
        // r_info is shared, so this knowledge is not kept per player; the tests guard a missing
        // table and an index outside it.
        if (r_info && r_idx > 0 && r_idx < MAX_R_IDX)
            r_info[r_idx].known_flags2 |= RF2_INVISIBLE;
        return true;
    });
    // Kept as a separate step so that ghosts are marked even when monsters were already found.
    if (mark_players(Ind, p, [](int, const player_type *q) { return q->ghost != 0; }))
        found = true;
    sensed(Ind, found, true, "invisible creatures");
    return found;
}

bool detect_creatures(int Ind)
{
    level_cave cave;
    player_type *p = detector(Ind, &cave);
    if (!p)
        return false;
    bool found = mark_monsters(Ind, p, [](int, const monster_race_type *r) {
        return !(r->flags2 & RF2_INVISIBLE);
    });
    // Leaves out the caster, players already marked, and ghosts, which belong to detect_invisible.
    if (mark_players(Ind, p, [&](int i, const player_type *q) {
            return i != Ind && !p->play_vis[i] && !q->ghost;
        }))
        found = true;
    sensed(Ind, found, true, "creatures");
    return found;
}

bool detection(int Ind, int rad)
{
    // The |= runs each detection even after a success; || would stop at the first find and leave
    // the rest unmarked. Creatures go by the panel, not by rad.
    bool found = false;
    found |= detect_treasure(Ind, rad);
    found |= detect_object(Ind, rad);
    found |= detect_trap(Ind, rad);
    found |= detect_sdoor(Ind, rad);
    found |= detect_creatures(Ind);
    return found;
}

bool search_hidden_features(int Ind, int rad)
{
    level_cave cave;
    player_type *p = detector(Ind, &cave);
    if (!p)
        return false;
    int chance = p->lev + 10;
    // At level 20 the chance is 30, so rolls 0 to 29 of 0 to 99 succeed; from level 90 on a roll
    // cannot fail.
    auto lucky = [&] { return rand_int(100) < chance; };
    bool found = false;
    for_area(p, rad, [&](int y, int x) {
        grid_cell_type *c = &cave[y][x];
        // The roll stands last in each condition, so it is made only where there is something to
        // find, and separately for each thing on the grid.
        if (object_type *o = first_object(c); o && trapped_chest(o) && lucky()) {
            mark_object_known(o);
            found = true;
        }
        if (find_grid_special(c, SPECIAL_TRAP) && lucky()) {
            if (trap_unfound(c))
                reveal_trap(&p->wpos, y, x);
            // Only the map flag is set in these branches; the redraw at the end sends a grid once
            // even when it held several finds.
            p->cave_flag[y][x] |= GRID_REMEMBERED;
            found = true;
        }
        if (c->feature == FEAT_SECRET_DOOR && lucky()) {
            open_secret_door(&p->wpos, c, y, x);
            p->cave_flag[y][x] |= GRID_REMEMBERED;
            found = true;
        }
        if ((is_passage(c->feature) || c->feature == FEAT_STORE_ENTRANCE) && lucky()) {
            p->cave_flag[y][x] |= GRID_REMEMBERED;
            found = true;
        }
        if (found)
            redraw_grid(Ind, y, x);
    });
    return found;
}

void stair_creation(int Ind)
{
    level_cave cave;
    player_type *p = detector(Ind, &cave);
    if (!p)
        return;
    int y = p->py, x = p->px;
    // Tested before anything is touched, so a refusal costs the player no objects.
    if (!grid_is_replaceable(cave, y, x)) {
        msg_print(Ind, "The object resists the spell.");
        return;
    }
    delete_grid_objects(&p->wpos, y, x, true);
    // With both ways open the direction is an even draw; with one open it is that one; with
    // neither the feature stays as it was.
    bool down = can_go_down_from(&p->wpos, 1), up = can_go_up_from(&p->wpos, 1);
    if (down && up)
        cave_set_feat(&p->wpos, y, x, rand_int(100) < 50 ? FEAT_DOWN_STAIR : FEAT_UP_STAIR);
    else if (down)
        cave_set_feat(&p->wpos, y, x, FEAT_DOWN_STAIR);
    else if (up)
        cave_set_feat(&p->wpos, y, x, FEAT_UP_STAIR);
    // The caster's memory is updated for him alone, while the redraw goes to the level, since the
    // staircase is there for others too.
    remember_grid(Ind, y, x);
    redraw_grid_for_level(&p->wpos, y, x);
}
