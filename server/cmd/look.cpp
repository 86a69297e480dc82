/*
 * Answers a player's requests to look around, scroll the map and pick targets. Looking keeps a
 * list of grids in the player record: direction 0 rebuilds and sorts it, and later directions step
 * through it, so the list, its length and look_index must outlive a single call. A step first
 * moves entries to where their creatures now stand, then the chosen grid is described and sent
 * with screen coordinates. Scrolling changes the panel fields and flushes the redraw flags, while
 * targeting is handed on to other modules.
 */
#include "cmd/look.h"

#include "cmd/move.h"
#include "core/calendar.h"
#include "core/message.h"
#include "core/server_packets.h"
#include "data/info_terrain.h"
#include "monster/monster.h"
#include "monster/monster_race.h"
#include "object/object.h"
#include "object/object_kind.h"
#include "object/object_name.h"
#include "object/store.h"
#include "object/tval.h"
#include "player/pending.h"
#include "player/player.h"
#include "player/target.h"
#include "world/cave.h"
#include "world/feature.h"
#include "world/grid_special.h"
#include "world/level_util.h"
#include "world/towns.h"
#include "world/traps.h"
#include "world/view.h"
#include "world/world_tables.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The longest description of a looked-at grid.
constexpr size_t LOOK_TEXT_MAX = 160;
// A fountain number above this is a potion of the second potion class.
constexpr int FOUNTAIN_SECOND_CLASS = 64;

// A negative occupant is a player's index with its sign turned, a positive one a monster, and 0 an
// empty grid. Null also covers a player p cannot see, and an admin_dm is not returned even when
// play_vis is set.
const player_type *visible_player(const player_type *p, int occ)
{
    if (occ >= 0)
        return nullptr;
    const player_type *q = player_at_index(-occ);
    if (!q || q->admin_dm || !p->play_vis[-occ])
        return nullptr;
    return q;
}

// The trap's record holds the kind in byte 0 and a found mark in byte 1. kind is written only for
// a found trap, so callers must give it a starting value.
const trap_type *found_trap(const grid_cell_type *c, int *kind)
{
    const grid_special_type *t = find_grid_special(c, SPECIAL_TRAP);
    if (!t || !t->data.bytes[1])
        return nullptr;
    *kind = t->data.bytes[0];
    return trap_kind_record(*kind);
}

// Kept apart from found_trap because a found trap may have no kind record: describe_grid then
// still calls the grid trapped, just without a kind name.
bool found_trap_here(const grid_cell_type *c)
{
    const grid_special_type *t = find_grid_special(c, SPECIAL_TRAP);
    return t && t->data.bytes[1];
}

// Whether the grid is an entry of the look list.
bool interesting(const player_type *p, const grid_cell_type *c, int y, int x)
{
    int occ = c->occupant;
    if (visible_player(p, occ))
        return true;
    // The range test has to come before the index is used on monster_list and mon_vis.
    if (occ > 0 && occ < MAX_M_IDX && monster_list[occ].r_idx && p->mon_vis[occ])
        return true;
    int o = c->first_object;
    if (o > 0 && o < MAX_O_IDX && o_list[o].k_idx && (p->obj_vis[o] || p->admin_dm))
        return true;
    if (found_trap_here(c) || find_grid_special(c, SPECIAL_MONSTER_TRAP))
        return true;
    // Plain terrain must be both remembered and flagged FF_NOTICE; creatures, objects and traps
    // above need neither.
    return (p->cave_flag[y][x] & GRID_REMEMBERED) && feature_has_flag(c->feature, FF_NOTICE);
}

// Null means the player has not identified this kind, and the caller then falls back to a general
// word such as "trapped".
const char *trap_word(const player_type *p, int kind)
{
    if (kind >= 0 && kind < MAX_T_IDX && p->trap_ident[kind])
        return trap_kind_name(kind);
    return nullptr;
}

const char *feature_name(int feat)
{
    if (!f_info || !f_name || feat < 0 || feat >= MAX_F_IDX)
        return "something";
    // The record's name field is an offset into the shared text block f_name, not a pointer.
    return f_name + f_info[feat].name;
}

// The store's name for a store entrance's record, null when none exists.
const char *store_name_at(const player_type *p, const grid_cell_type *c)
{
    const grid_special_type *s = find_grid_special(c, SPECIAL_STORE);
    // Names are looked up on the surface only (wz 0), since the town is found from the wx and wy
    // of the player's sector.
    if (!s || p->wpos.wz != 0 || !town_count || !st_name)
        return nullptr;
    int t = town_index_at(p->wpos.wx, p->wpos.wy);
    if (t < 0 || t >= town_count)
        return nullptr;
    const town_site_type *town = &town_list[t];
    // The entrance stores an index into its own town's stores, so it is checked against that
    // town's count and not a global one.
    int32_t i = s->data.value;
    if (!town->stores || i < 0 || i >= town->num_stores)
        return nullptr;
    const store_info_type *k = store_kind_of(&town->stores[i]);
    return k ? st_name + k->name_offset : nullptr;
}

// The potion a known fountain holds, null when unknown or no such kind.
const char *fountain_potion(int Ind, const grid_cell_type *c, char *buf)
{
    const grid_special_type *f = find_grid_special(c, SPECIAL_FOUNTAIN);
    // Byte 2 marks the fountain as known; until it is set the potion is not revealed.
    if (!f || !f->data.bytes[2])
        return nullptr;
    int code = f->data.bytes[0];
    // Codes up to 64 are used as they are, and higher ones have 64 taken off: 64 asks for
    // TV_POTION 64, while 65 asks for TV_POTION2 1.
    int k = code > FOUNTAIN_SECOND_CLASS ? find_kind_index(TV_POTION2, code - FOUNTAIN_SECOND_CLASS)
                                         : find_kind_index(TV_POTION, code);
    if (k <= 0)
        return nullptr;
    // A temporary object, built just so that the usual naming code can describe the potion.
    object_type o{};
    prepare_object(&o, k);
    describe_object(Ind, buf, &o, 0, 0);
    return buf;
}

// The first match wins: visible player, visible monster, object, then trap and terrain. The caller
// must already know that the level has a cave and that the grid lies in it, for neither is checked
// here.
std::string describe_grid(int Ind, player_type *p, int y, int x)
{
    level_cave cave = find_level_cave(&p->wpos);
    const grid_cell_type *c = &cave[y][x];
    char buf[OBJECT_NAME_LEN + 80];
    int occ = c->occupant;
    if (const player_type *q = visible_player(p, occ)) {
        // Health tracking takes the signed occupant number, so a player is passed as a negative
        // index.
        track_monster_health(Ind, occ);
        const char *title = player_title(q->pclass, q->lev, q->male);
        if (r_info && r_name && q->body_monster > 0 && q->body_monster < MAX_R_IDX)
            std::snprintf(buf, sizeof buf, "%s the %s (%s)", q->name, title ? title : "",
                          r_name + r_info[q->body_monster].name);
        else
            std::snprintf(buf, sizeof buf, "%s the %s %s", q->name, title ? title : "",
                          q->prace <= MAX_RACE && race_table[q->prace].title
                              ? race_table[q->prace].title : "");
        return buf;
    }
    if (occ > 0 && occ < MAX_M_IDX && monster_list[occ].r_idx && p->mon_vis[occ]) {
        const monster_type *m = &monster_list[occ];
        track_monster_health(Ind, occ);
        std::snprintf(buf, sizeof buf, "%s (Lv %d, %s%s)", monster_full_name(m), (int)m->level,
                      monster_health_word(occ), m->clone ? ", clone" : "");
        return buf;
    }
    int kind = 0;
    const trap_type *trap = found_trap(c, &kind);
    bool trapped = found_trap_here(c);
    int o = c->first_object;
    if (o > 0 && o < MAX_O_IDX && o_list[o].k_idx && (p->obj_vis[o] || p->admin_dm)) {
        char name[OBJECT_NAME_LEN];
        describe_object(Ind, name, &o_list[o], 1, 3);
        std::string s = std::string("You see ") + name;
        int next = o_list[o].next_object;
        if (next > 0 && next < MAX_O_IDX && o_list[next].k_idx)
            s += " on a pile";
        // An object hides the terrain text, so a trap under it is shown by a leading "^" and a
        // word in braces, as in "^ You see a Dagger {trapped}".
        if (trapped) {
            const char *w = trap ? trap_word(p, kind) : nullptr;
            s = "^ " + s + " {" + (w ? w : "trapped") + "}";
        }
        return s;
    }
    // From here on the text follows what feature_mimic returns, whereas the look list tested the
    // grid's own feature.
    int shown = feature_mimic(c->feature);
    std::string article, connector, name = feature_name(shown);
    if (trapped) {
        const char *w = trap ? trap_word(p, kind) : nullptr;
        article = w ? w : "A trap";
        connector = " on ";
    } else {
        article = is_vowel(name[0]) ? "An " : "A ";
    }
    if (shown == FEAT_STORE_ENTRANCE) {
        // With a trap on the entrance the article already holds the trap's word, giving "A trap
        // on" followed by the store's name.
        if (!trapped)
            article = "The entrance to ";
        if (const char *s = store_name_at(p, c))
            name = s;
    }
    char potion[OBJECT_NAME_LEN];
    if (shown == FEAT_FOUNTAIN && fountain_potion(Ind, c, potion))
        return article + connector + name + " (" + potion + ")";
    return article + connector + name;
}

// Scans the panel row by row and stops adding at VIEW_MAX, before any sorting, so on a crowded
// panel the entries kept are the first in scan order.
void build_look_list(int Ind, player_type *p, level_cave cave)
{
    p->target_n = 0;
    for (int y = p->panel_row_min; y <= p->panel_row_max; y++) {
        for (int x = p->panel_col_min; x <= p->panel_col_max; x++) {
            // in_cave must come first because the panel may reach past the level, and cave_flag is
            // indexed with the same y and x.
            if (!in_cave(y, x) || !(p->cave_flag[y][x] & GRID_IN_VIEW))
                continue;
            if (!interesting(p, &cave[y][x], y, x) || p->target_n >= VIEW_MAX)
                continue;
            p->target_y[p->target_n] = (uint8_t)y;
            p->target_x[p->target_n] = (uint8_t)x;
            p->target_n++;
        }
    }
    (void)Ind;
}

// Creatures move: their entries follow them; a player who left is (0, 0).
void refresh_look_list(player_type *p)
{
    // Entries whose target_idx is 0 are bare grids and keep their place.
    for (int i = 0; i < p->target_n && i < VIEW_MAX; i++) {
        int who = p->target_idx[i];
        if (who > 0 && who < MAX_M_IDX) {
            const monster_type *m = &monster_list[who];
            if (m->r_idx && m->wpos == p->wpos) {
                p->target_y[i] = m->my;
                p->target_x[i] = m->mx;
            } else {
                p->target_y[i] = p->target_x[i] = 0;
                // Clearing the index retires a monster's entry until the list is rebuilt. A
                // player's entry below keeps its index, so it follows him again if he returns to
                // the level.
                p->target_idx[i] = 0;
            }
        } else if (who < 0) {
            const player_type *q = player_at_index(-who);
            if (q && q->conn >= 0 && q->wpos == p->wpos) {
                p->target_y[i] = (uint8_t)q->py;
                p->target_x[i] = (uint8_t)q->px;
            } else {
                p->target_y[i] = p->target_x[i] = 0;
            }
        }
    }
}

} // namespace

void cmd_look(int Ind, int dir)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    level_cave cave = find_level_cave(&p->wpos);
    if (!cave)
        return;
    if (p->blind) {
        msg_print(Ind, "You can't see a damn thing!");
        return;
    }
    if (p->image) {
        msg_print(Ind, "You can't believe what you are seeing!");
        return;
    }
    // dir indexes ddy and ddx further down, so it must be within 0 to 9.
    if (dir < 0 || dir > 9)
        return;
    if (dir == 0) {
        build_look_list(Ind, p, cave);
        if (!p->target_n) {
            msg_print(Ind, "You see nothing special.");
            return;
        }
        p->look_index = 0;
        // The hooks are shared variables, so they are set right before the sort that relies on
        // them.
        sort_compare_hook = compare_target_distance;
        sort_swap_hook = swap_target_grids;
        sort_with_hooks(Ind, p->target_x, p->target_y, p->target_n);
        // The sort is given just the x and y arrays, so the occupants are recorded afterwards;
        // filled earlier, they would no longer match their grids.
        for (int i = 0; i < p->target_n; i++)
            p->target_idx[i] = cave[p->target_y[i]][p->target_x[i]].occupant;
    } else {
        // A direction on an empty list has nothing to step to.
        if (p->target_n <= 0)
            return;
        refresh_look_list(p);
        // look_index may be left from a longer list. The list is not empty here, so the clamp's
        // upper bound is at least 0.
        int i = std::clamp<int>(p->look_index, 0, p->target_n - 1);
        int16_t next = pick_target_in_direction(Ind, p->target_y[i], p->target_x[i], ddy[dir],
                                                ddx[dir]);
        // A negative result means nothing lies that way; the current entry stays and is described
        // again.
        if (next >= 0)
            p->look_index = next;
    }
    if (p->look_index < 0 || p->look_index >= p->target_n)
        return;
    int y = p->target_y[p->look_index], x = p->target_x[p->look_index];
    if (!in_cave(y, x))
        return;
    std::string text = describe_grid(Ind, p, y, x);
    // Cut before the prompt is added, so that the prompt survives: a text of 200 characters
    // becomes 160, then 171 with the prompt.
    if (text.size() > LOOK_TEXT_MAX)
        text.resize(LOOK_TEXT_MAX);
    text += " [<dir>, q]";
    send_target_info(Ind, x - p->panel_col_prt, y - p->panel_row_prt, text.c_str());
}

// Direction 0 returns the view to the player; the others move it a sector and tell where it lies
// relative to panel_row_old and panel_col_old, which direction 5 sets to the current sector.
void cmd_locate(int Ind, int dir)
{
    player_type *p = player_at_index(Ind);
    if (!p || dir < 0 || dir > 9)
        return;
    if (dir == 0) {
        recenter_panel(Ind);
    } else {
        if (dir == 5) {
            p->panel_row_old = p->panel_row;
            p->panel_col_old = p->panel_col;
        }
        // The inner max keeps the upper bound from falling below 0, which std::clamp requires. At
        // row 0 a step north stays at 0.
        int row = std::clamp<int>(p->panel_row + ddy[dir], 0, std::max<int>(0, p->max_panel_rows));
        int col = std::clamp<int>(p->panel_col + ddx[dir], 0, std::max<int>(0, p->max_panel_cols));
        char where[32] = "";
        // From old sector [2,3] to [1,2] the text reads "which is North West of your sector"; with
        // no difference where stays empty and it reads "which is your sector".
        if (row != p->panel_row_old || col != p->panel_col_old) {
            const char *ns = row < p->panel_row_old ? " North" : row > p->panel_row_old ? " South" : "";
            const char *ew = col < p->panel_col_old ? " West" : col > p->panel_col_old ? " East" : "";
            std::snprintf(where, sizeof where, "%s%s of", ns, ew);
        }
        msg_print_formatted(Ind, "Map sector [%d,%d], which is%s your sector.  Direction?", row, col,
                            where);
        p->panel_row = (int16_t)row;
        p->panel_col = (int16_t)col;
        // The bounds are derived from the sector just stored, so this must follow the two
        // assignments.
        set_panel_bounds(Ind);
    }
    p->update |= PU_REFRESH_MONSTERS;
    p->redraw |= PR_MAP;
    p->window |= PW_MAP;
    flush_player_state(Ind);
}

void cmd_target(int Ind, int mode)
{
    choose_target(Ind, mode);
}

void cmd_target_friendly(int Ind, int mode)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    // The confirmation needs both a successful choice and a player who has not silenced such
    // messages.
    if (target_friendly_player(Ind, mode, 0) && !p->taciturn_messages)
        msg_print(Ind, "Target Selected.");
}
