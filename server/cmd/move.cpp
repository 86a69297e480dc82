/*
 * Carries one step of a player from the wanted direction to everything the new grid does to him.
 * step_player settles the target grid, then leaves early for a sector edge, another player, a
 * monster or a slide; otherwise the grid's specials and its terrain must let him through before
 * take_grid moves him. Searching, pickup, shops, houses and traps follow, and they rely on his
 * position being the new one. The shared state is the level's cave array, whose occupant is minus
 * the index for a player, the plain index for a monster and 0 when empty, so it must always change
 * together with py and px.
 */
#include "cmd/move.h"

#include "cmd/house_door.h"
#include "cmd/melee.h"
#include "cmd/pickup.h"
#include "cmd/tunnel.h"
#include "core/level_change.h"
#include "core/log.h"
#include "core/message.h"
#include "core/player_texts.h"
#include "core/player_turn.h"
#include "core/rand.h"
#include "core/server_packets.h"
#include "core/speed_tables.h"
#include "data/config.h"
#include "data/info_terrain.h"
#include "magic/detection.h"
#include "monster/monster.h"
#include "object/drop.h"
#include "object/house.h"
#include "object/object.h"
#include "object/pack.h"
#include "object/store.h"
#include "player/death.h"
#include "player/hostility.h"
#include "player/pending.h"
#include "player/form_bonuses.h"
#include "player/player.h"
#include "player/timed.h"
#include "player/skills.h"
#include "player/target.h"
#include "script/script_globals.h"
#include "world/cave.h"
#include "world/display.h"
#include "world/grid_special.h"
#include "world/house_shape.h"
#include "world/level_util.h"
#include "world/traps.h"
#include "world/view.h"
#include "world/world_tables.h"
#include "world/worldpos.h"

#include <cstdarg>
#include <cstdio>

// Offsets by direction, laid out as on a numeric keypad with y growing downwards: 7 is up and left
// (-1, -1), 3 is down and right (1, 1). Rows 0 and 5 are no movement, and directions d and 10 - d
// are opposites.
const int8_t ddy[10] = {0, 1, 1, 1, 0, 0, 0, -1, -1, -1};
const int8_t ddx[10] = {0, -1, 0, 1, -1, 0, 1, -1, 0, 1};

namespace {

// Update bits after a change of grid: view, light and the view hook, then
// with monster-and-player visibility for a step of one's own.
constexpr uint32_t UPDATE_AFTER_SWAP = PU_RECALC_VIEW | PU_RECALC_LIGHT | PU_VIEW_HOOK;
constexpr uint32_t UPDATE_AFTER_MOVE = UPDATE_AFTER_SWAP | PU_REFRESH_ALL_MONSTERS;


// Tests one monster flag of the form the player wears; word 1 picks flags1, any other value
// flags7. Without a form no flag is set, so the callers need no check of their own.
bool form_has(const player_type *p, int word, uint32_t flag)
{
    const monster_race_type *r = form_race(p);
    if (!r)
        return false;
    return ((word == 1 ? r->flags1 : r->flags7) & flag) != 0;
}

// How player Ind names player other: by name when he sees him, else "it".
const char *seen_name(const player_type *p, int other)
{
    player_type *q = player_at_index(other);
    // The range test stands before play_vis is indexed; an index outside the player table gives
    // "it".
    if (!q || other < 0 || other >= MAX_PLAYERS || !p->play_vis[other])
        return "it";
    return q->name;
}

// The other player's grid and one's own change places.
void swap_players(int Ind, int other, level_cave cave)
{
    player_type *p = player_at_index(Ind);
    player_type *q = player_at_index(other);
    // Both positions are saved first, as each player is written with the other's old grid.
    int oy = p->py, ox = p->px;
    int ny = q->py, nx = q->px;
    cave[oy][ox].occupant = (int16_t)-other;
    cave[ny][nx].occupant = (int16_t)-Ind;
    q->py = (int16_t)oy;
    q->px = (int16_t)ox;
    p->py = (int16_t)ny;
    p->px = (int16_t)nx;
    if (!q->admin_dm) {
        msg_print_formatted(Ind, "You switch places with %s.", seen_name(p, other));
        msg_print_formatted(other, "You switch places with %s.", seen_name(q, Ind));
        pass_black_breath(Ind, other);
    }
    interrupt_player(Ind, true);
    interrupt_player(other, true);
    redraw_two_grids_for_level(&p->wpos, oy, ox, ny, nx);
    p->update |= UPDATE_AFTER_SWAP;
    q->update |= UPDATE_AFTER_SWAP;
}

// The ball game's tackle; true when one was tried.
bool try_tackle(int Ind, int other)
{
    player_type *p = player_at_index(Ind);
    player_type *q = player_at_index(other);
    // Only a player on a team can tackle, and only someone outside that team who carries the ball.
    // In the other cases false lets the caller print the plain bump messages.
    if (p->team == 0 || q->team == p->team)
        return false;
    int slot = find_ball_in_pack(q);
    if (slot < 0 || slot >= INVEN_PACK + 1)
        return false;
    // A roll of 1 to 20: 1 to 10 fails (50%), 11 to 17 knocks the ball to the ground (35%), 18 to
    // 20 takes it into the tackler's pack (15%). A failed try still counts as tried.
    int r = rand_int(20) + 1;
    if (r <= 10) {
        msg_print_formatted(other, "\xffr%s tries to tackle you", p->name);
        msg_print_formatted(Ind, "\xffrYou fail to tackle %s", q->name);
        return true;
    }
    // A copy of a single ball is what gets dropped or carried, so the pack slot stays intact until
    // it is counted down below.
    object_type ball = q->inventory[slot];
    ball.number = 1;
    if (r <= 17) {
        msg_print_formatted_near(other, "\xffv%s is tackled by %s", q->name, p->name);
        msg_print_formatted(other, "\xffr%s tackles you", p->name);
        drop_object_near(&ball, 0, &q->wpos, q->py, q->px);
    } else {
        msg_print_formatted_near(other, "\xffv%s gets the ball from %s", p->name, q->name);
        msg_print_formatted(other, "\xffv%s gets the ball from you", p->name);
        carry_into_pack(Ind, &ball);
    }
    // All three calls name the same slot, so the one that may remove it comes last.
    change_inventory_count(other, slot, -1);
    report_inventory_item(other, slot);
    remove_empty_inventory_item(other, slot);
    // The tackled player loses his stored energy and must build it up again before he acts.
    q->energy = 0;
    return true;
}

// Meeting another player on the target grid; true when the step ends here.
bool meet_player(int Ind, int other, int dir, level_cave cave)
{
    player_type *p = player_at_index(Ind);
    player_type *q = player_at_index(other);
    if (!q)
        return true;
    // A hostile meeting ends here even when the form cannot strike or there are no blows, so
    // enemies never swap places by accident. With use_pk_rules at 2 this branch is off and hostile
    // players are treated like the rest.
    if (cfg.use_pk_rules != 2 && is_hostile_to(Ind, other)) {
        if (!form_has(p, 1, RF1_NEVER_BLOW) && p->num_blow != 0)
            attack_player(Ind, q->py, q->px, 1);
        return true;
    }
    // Two living players swap when their directions are opposite: one walks 6 (0, 1) while the
    // other's last step was 4 (0, -1). step_player stores last_dir before the meeting, so the
    // first one's bump already counts as his half of the agreement. A last_dir above 9 is read as
    // 0, which keeps the table index in range and matches no real step.
    int qdir = q->last_dir <= 9 ? q->last_dir : 0;
    bool propose = q->admin_dm ||
                   (!p->ghost && !q->ghost && ddy[qdir] == -ddy[dir] && ddx[qdir] == -ddx[dir]);
    if (propose) {
        // No swap with someone away, nor when just one of the two is a wraith, since the other
        // might then land on a grid he could not enter himself.
        if (p->afk || q->afk || ((p->tim_wraith != 0) != (q->tim_wraith != 0))) {
            interrupt_player(Ind, true);
            return true;
        }
        swap_players(Ind, other, cave);
        return true;
    }
    if (p->admin_dm)
        return true;
    if (!try_tackle(Ind, other)) {
        const char *them = seen_name(p, other);
        const char *me = seen_name(q, Ind);
        msg_print_formatted(Ind, "You bump into %s.", them);
        if (q->play_vis[Ind])
            msg_print_formatted(other, "%s bumps into you.", me);
        else
            msg_print_formatted(other, "It bumps into you.");
    }
    // Touching passes the black breath whether it was a tackle or a mere bump.
    pass_black_breath(Ind, other);
    interrupt_player(Ind, true);
    interrupt_player(other, true);
    return true;
}

// Meeting a monster on the target grid.
void meet_monster(int Ind, int m_idx, int y, int x, level_cave cave)
{
    player_type *p = player_at_index(Ind);
    // An admin_dm player never attacks by walking: he and the monster trade grids, with both
    // occupants and both positions rewritten together.
    if (p->admin_dm) {
        monster_type *m = &monster_list[m_idx];
        int oy = p->py, ox = p->px;
        m->my = (uint8_t)oy;
        m->mx = (uint8_t)ox;
        cave[oy][ox].occupant = (int16_t)m_idx;
        cave[y][x].occupant = (int16_t)-Ind;
        p->py = (int16_t)y;
        p->px = (int16_t)x;
        redraw_two_grids_for_level(&p->wpos, oy, ox, y, x);
        return;
    }
    if (form_has(p, 1, RF1_NEVER_BLOW) || p->num_blow == 0)
        return;
    attack_monster(Ind, y, x, 1);
}

// Leaving a surface sector over its edge; true when the step ends here.
bool cross_sector_edge(int Ind, int y, int x)
{
    player_type *p = player_at_index(Ind);
    if (p->new_level_flag)
        return true;
    // Grids 1 to 64 by 1 to 196 are the walkable part of a surface sector; a target inside it is
    // no crossing.
    if (y >= 1 && y <= 64 && x >= 1 && x <= 196)
        return false;
    bool admin = is_admin(p);
    // With sector00separation set, sector (0, 0) is closed both ways for non-admins: leaving is
    // refused here, entering by the test on the new sector below.
    if (sector00separation && p->wpos.wx == 0 && p->wpos.wy == 0 && !admin)
        return true;
    // The position is changed before the new sector is checked, so the old one is kept to be put
    // back on refusal. A diagonal can cross both edges: target (0, 197) gives wy + 1 and wx + 1
    // with arrival at (64, 1). An axis that crosses no edge keeps its old coordinate.
    int16_t oy = p->py, ox = p->px;
    worldpos to = p->wpos;
    if (y < 1) {
        to.wy++;
        p->py = 64;
    } else if (y > 64) {
        to.wy--;
        p->py = 1;
    }
    if (x < 1) {
        to.wx--;
        p->px = 196;
    } else if (x > 196) {
        to.wx++;
        p->px = 1;
    }
    bool allowed = worldpos_in_world(&to) &&
                   !(sector00separation && to.wx == 0 && to.wy == 0 && !admin);
    if (!allowed) {
        p->py = oy;
        p->px = ox;
        return true;
    }
    // Everything tied to the old sector is undone while wpos still names it: the occupant, the
    // redraw, light, view and the player count. Moving the assignment of wpos above these would
    // clean up the wrong level.
    level_cave cave = find_level_cave(&p->wpos);
    if (cave && in_cave(oy, ox) && cave[oy][ox].occupant == -Ind)
        cave[oy][ox].occupant = 0;
    redraw_grid_for_level(&p->wpos, oy, ox);
    clear_player_light(Ind);
    clear_player_view(Ind);
    p->energy = (int16_t)(p->energy - 5 * level_speed(0));   // one action on the surface
    adjust_level_players(&p->wpos, -1, true);
    enforce_final_boss_rule();
    p->wpos = to;
    if (!p->ghost) {
        // One bit for each sector, row by row: bit 19 is bit 3 of byte 2. Ghosts explore nothing,
        // and temple_revival reads the same bit to decide whether the priest helps.
        int bit = to.wx + MAX_WILD_X * to.wy;
        p->wild_map[bit / 8] |= (uint8_t)(1u << (bit % 8));
    }
    adjust_level_players(&p->wpos, 1, true);
    enforce_final_boss_rule();
    // The arrival is only requested here; until the flag is cleared, further steps on the surface
    // stop at the top of this function.
    p->new_level_flag = 1;
    p->new_level_method = ARRIVE_SECTOR_EDGE;
    return true;
}

// Whether the player knows the grid he bumps into.
bool grid_known(const player_type *p, int y, int x)
{
    // A remembered grid is known even to the blind; one merely lit by the player counts only while
    // he can see.
    uint8_t f = p->cave_flag[y][x];
    return (f & GRID_REMEMBERED) || (!p->blind && (f & GRID_OWN_LIGHT));
}

// The blocked step: a wraith through a house wall, or the bump messages.
// True when the player passes after all.
bool blocked_step(int Ind, int dir, int y, int x, level_cave cave)
{
    player_type *p = player_at_index(Ind);
    int feat = cave[y][x].feature;
    if ((p->ghost || p->tim_wraith) && feat == FEAT_HOUSE_WALL) {
        house_type *found = nullptr;
        int16_t oy = p->py, ox = p->px;
        // The house test is handed the player, so he is put on the wall grid for the length of the
        // search and back again before anything else can look at him.
        p->py = (int16_t)y;
        p->px = (int16_t)x;
        for (int i = 0; houses && i < num_houses && !found; i++)
            if (houses[i].wpos == p->wpos && walk_house_area(&houses[i], HOUSE_PLAYER_IN, p))
                found = &houses[i];
        p->py = oy;
        p->px = ox;
        // A wall belonging to no listed house lets him through. A house that was found stops
        // everyone but admins and those its owner record admits; without an owner record only
        // admins pass.
        if (!found || is_admin(p) || (found->owner_record && may_use_house_door(Ind, found->owner_record))) {
            msg_print(Ind, "\xffGYou pass through the house wall.");
            return true;
        }
        msg_print(Ind, "The wall blocks your movement.");
        interrupt_player(Ind, false);
        return false;
    }
    interrupt_player(Ind, false);
    if (grid_known(p, y, x)) {
        // The door test comes before digging, so an easy_tunnel player does not start tunnelling
        // through a closed door. Digging in turn comes before the terrain messages.
        if (feature_is_closed_door(feat))
            msg_print(Ind, "There is a closed door blocking your way.");
        else if (p->easy_tunnel || p->skill_dig > 4000)
            cmd_tunnel(Ind, dir);
        else if (feat == FEAT_RUBBLE)
            msg_print(Ind, "There is rubble blocking your way.");
        else if (feat == FEAT_BRAMBLE || feat == FEAT_TREE)
            msg_print(Ind, "There is a tree blocking your way.");
        else
            msg_print(Ind, "There is a wall blocking your way.");
        return false;
    }
    // An unknown grid is only felt and remembered on the first bump. The next bump finds it known
    // and takes the branch above, which is where automatic digging can begin.
    p->cave_flag[y][x] |= GRID_REMEMBERED;
    redraw_grid_for_level(&p->wpos, y, x);
    if (feat == FEAT_RUBBLE)
        msg_print(Ind, "\xffGYou feel some rubble blocking your way.");
    else if (feature_is_closed_door(feat))
        msg_print(Ind, "\xffGYou feel a closed door blocking your way.");
    else if (feat == FEAT_BRAMBLE || feat == FEAT_TREE)
        msg_print(Ind, "\xffGYou feel a tree blocking your way.");
    else
        msg_print(Ind, "\xffGYou feel a wall blocking your way.");
    return false;
}

// The player takes grid (y, x): occupant, position, redraws, panel, updates.
void take_grid(int Ind, int y, int x, level_cave cave)
{
    player_type *p = player_at_index(Ind);
    int oy = p->py, ox = p->px;
    // The old grid is released only if it still holds this player, so another occupant is not
    // wiped out.
    if (cave[oy][ox].occupant == -Ind)
        cave[oy][ox].occupant = 0;
    cave[y][x].occupant = (int16_t)-Ind;
    p->py = (int16_t)y;
    p->px = (int16_t)x;
    redraw_two_grids_for_level(&p->wpos, y, x, oy, ox);
    recenter_panel(Ind);
    p->update |= UPDATE_AFTER_MOVE;
    send_player_redraws(Ind);
    process_player_windows(Ind);
}

// A ghost on a shop entrance is revived if the shop is the temple and he had visited this sector
// while alive. Other shops do nothing for him.
void temple_revival(int Ind, const grid_cell_type *c)
{
    player_type *p = player_at_index(Ind);
    const grid_special_type *s = find_grid_special(c, SPECIAL_STORE);
    if (!s || s->data.value != STORE_TEMPLE)
        return;
    int bit = p->wpos.wx + MAX_WILD_X * p->wpos.wy;
    if (!(p->wild_map[bit / 8] & (1u << (bit % 8)))) {
        msg_print(Ind, "\xffrThe temple priest turns you away!");
        return;
    }
    resurrect_player(Ind, 0);
    // Paid only for a revival that happened.
    if (p->ghost || p->lev <= 1 || p->admin_dm)
        return;
    // The level is read after the revival. Levels 2 to 4 get 100 gold, level 10 gets 1000 / 5 +
    // 100 = 300, level 50 gets 25100. The sum is made in 64 bits and capped, so a rich player's
    // gold cannot wrap round to a negative amount.
    int64_t lev = p->lev;
    int64_t gold = lev <= 4 ? 100 : lev * lev * lev / 5 + 100;
    int64_t au = (int64_t)p->au + gold;
    p->au = au > INT32_MAX ? INT32_MAX : (int32_t)au;
    msg_print_formatted(Ind, "The temple priest gives you %ld gold pieces for your revival!", (long)gold);
}

// Byte 0 of the trap's data is its kind, byte 1 tells whether it has been found. A hidden trap is
// revealed with no roll to avoid it; a found one can be stepped around.
void step_on_trap(int Ind, level_cave cave)
{
    player_type *p = player_at_index(Ind);
    grid_special_type *t = find_grid_special(&cave[p->py][p->px], SPECIAL_TRAP);
    if (!t)
        return;
    interrupt_player(Ind, false);
    int kind = t->data.bytes[0];
    if (!t->data.bytes[1]) {
        msg_print(Ind, "You triggered a trap!");
        reveal_trap(&p->wpos, p->py, p->px);
    } else {
        // With a scaled skill of 60 and a penalty of 10 the trap is avoided on rolls 0 to 49, half
        // the time. Paralysis pushes the threshold so far down that no roll succeeds.
        int r = rand_int(100);
        int s = player_skill_scaled(p, SKILL_DISARM, 90);
        int penalty = impairment_penalty(p);
        if (p->paralyzed)
            penalty += 1000;
        if (r < s - penalty) {
            msg_print(Ind, "You carefully avoid touching the trap.");
            return;
        }
    }
    if (p->ghost || p->tim_traps || kind == 0)
        return;
    // The kind becomes known only if the effect reports true, and the message comes just once for
    // each kind. The bounds tests protect trap_ident and the name table, with "a trap" as the
    // fallback name.
    if (trigger_trap_effect(Ind, p->py, p->px, nullptr, -1) && kind < MAX_T_IDX &&
        !p->trap_ident[kind]) {
        p->trap_ident[kind] = 1;
        const char *name = (tr_info && tr_name && tr_head && (uint32_t)kind < tr_head->max_records)
                               ? tr_name + tr_info[kind].name
                               : "a trap";
        msg_print_formatted(Ind, "You identified the trap as %s.", name);
    }
}

} // namespace

// Rolls again on 5, leaving the eight real directions equally likely.
int random_direction()
{
    int d;
    do
        d = rand_int(9) + 1;
    while (d == 5);
    return d;
}

bool player_can_pass_feature(int Ind, int feat)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return false;
    // An admin_dm player is stopped by permanent solid walls alone, so this answer comes before
    // the range check and the table.
    if (p->admin_dm)
        return feat != FEAT_PERM_SOLID;
    bool ghostly = p->ghost || p->tim_wraith;
    if (feat == FEAT_BRAMBLE && (ghostly || p->fly))
        return true;
    if (feat == FEAT_BRAMBLE || feat == FEAT_TREE)
        return p->fly || p->pass_trees || ghostly;
    // Lava and deep water can be entered by everybody, whatever the flag table says about them.
    if (feat == FEAT_SHAL_LAVA || feat == FEAT_DEEP_LAVA || feat == FEAT_DEEP_WATER)
        return true;
    if (feat < 0 || feat >= WORLD_FEATURE_COUNT)
        return false;
    uint32_t f = world_feature_flags[feat];
    // The abilities are asked before FF_NO_WALK, because they are what opens such terrain: a
    // climber passes a grid with both FF_NO_WALK and FF_CAN_CLIMB. A web holds back all but spider
    // forms, unless an ability has already let the player through.
    if (p->climb && (f & FF_CAN_CLIMB))
        return true;
    if (p->fly && (f & (FF_CAN_FLY | FF_CAN_LEVITATE)))
        return true;
    if (p->feather_fall && (f & FF_CAN_LEVITATE))
        return true;
    if (ghostly && (f & FF_CAN_PASS))
        return true;
    if (f & FF_NO_WALK)
        return false;
    if (f & FF_WEB)
        return form_has(p, 7, RF7_SPIDER);
    return true;
}

void slide_player(int Ind, int dir)
{
    player_type *p = player_at_index(Ind);
    // Direction 5 has no offset, so the loop below would look at the player's own occupied grid
    // for ever.
    if (!p || !valid_direction(dir) || dir == 5)
        return;
    level_cave cave = find_level_cave(&p->wpos);
    if (!cave || !in_cave(p->py, p->px) || (cave[p->py][p->px].info & CELL_JAIL))
        return;
    if (p->wpos.wz != 0) {
        const stack_floor_type *floor = find_stack_floor(&p->wpos);
        if (floor && (floor->flags & LF_NO_MAGIC))
            return;
    }
    int y = p->py, x = p->px;
    // Walks on over walls, occupied grids and vault grids to the first free floor: from x = 10
    // going right, with walls at 11 and 12 and a monster at 13, he lands on a free 14. Running out
    // of the walkable area leaves him where he was.
    for (;;) {
        y += ddy[dir];
        x += ddx[dir];
        if (y < 1 || y > 64 || x < 1 || x > 196)
            return;
        const grid_cell_type &c = cave[y][x];
        if (feature_has_flag(c.feature, FF_FLOOR) && c.occupant == 0 && !(c.info & CELL_VAULT))
            break;
    }
    take_grid(Ind, y, x, cave);
}

void step_player(int Ind, int dir, int pickup)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    // Holding still: he would meet himself on his own grid.
    if (holds_still(dir))
        return;
    // The offset table has ten rows; anything else from a client is refused here.
    if (!valid_direction(dir)) {
        server_log("$INTRUSION$ Bad direction %d for a step of %s.\n", dir, p->name);
        return;
    }
    level_cave cave = find_level_cave(&p->wpos);
    if (!cave || !in_cave(p->py, p->px))
        return;
    if (p->afk)
        toggle_afk(Ind, "");

    if (form_has(p, 1, RF1_NEVER_MOVE)) {
        msg_print(Ind, "You cannot move by nature.");
        return;
    }

    int y = p->py + ddy[dir], x = p->px + ddx[dir];
    // Erratic forms stray in 10, 20 or, with both flags, 30 percent of their steps. Shamans keep
    // control of any form.
    if (p->pclass != CLASS_SHAMAN && form_race(p)) {
        bool r25 = form_has(p, 1, RF1_RAND_25), r50 = form_has(p, 1, RF1_RAND_50);
        int chance = r25 && r50 ? 30 : r50 ? 20 : r25 ? 10 : 0;
        if (chance && rand_int(100) < chance) {
            int d = random_direction();
            y = p->py + ddy[d];
            x = p->px + ddx[d];
        }
    }
    // The chance to slip falls with level: 50 percent at level 20, none from level 70. A slip
    // replaces a direction already made erratic above.
    if (cave[p->py][p->px].feature == FEAT_ICE && !p->feather_fall && !p->fly &&
        rand_int(100) < 70 - p->lev) {
        int d = random_direction();
        y = p->py + ddy[d];
        x = p->px + ddx[d];
        msg_print(Ind, "You slip on the icy floor.");
    }

    if (p->wpos.wz == 0 && (p->new_level_flag || y < 1 || y > 64 || x < 1 || x > 196)) {
        cross_sector_edge(Ind, y, x);
        return;
    }
    // Below or above the surface the level's outer wall keeps a step inside.
    if (!in_cave(y, x))
        return;

    // Stores the direction asked for, not the one a slip or an erratic form produced, since
    // meet_player compares intentions.
    p->last_dir = (uint8_t)dir;
    grid_cell_type *c = &cave[y][x];

    if (c->occupant < 0) {
        meet_player(Ind, -c->occupant, dir, cave);
        return;
    }
    if (c->occupant > 0) {
        meet_monster(Ind, c->occupant, y, x, cave);
        return;
    }

    if (p->prob_travel && !feature_has_flag(c->feature, FF_FLOOR)) {
        slide_player(Ind, dir);
        return;
    }

    bool allowed = true;
    // Every special with a known kind gets its hit call, even after one has refused; a single
    // refusal is enough to send the step to blocked_step.
    for (grid_special_type *r = c->specials; r; r = r->next) {
        if (r->kind >= GRID_SPECIAL_KINDS)
            continue;
        if (!grid_special_handlers[r->kind].hit(r, y, x, Ind)) {
            std::printf("csmove is false\n");
            allowed = false;
        }
    }
    // A handler may have changed the grid's terrain (a door opened by its key).
    if (allowed && player_can_pass_feature(Ind, c->feature)) {
        if (c->feature == FEAT_CHASM && !p->feather_fall && !p->fly && !p->admin_dm) {
            msg_print(Ind, "You can't cross the chasm.");
            interrupt_player(Ind, false);
            return;
        }
    } else if (!blocked_step(Ind, dir, y, x, cave)) {
        return;
    }

    // Read before take_grid, while the player's position is still the old grid.
    bool was_vault = cave[p->py][p->px].info & CELL_JAIL;
    bool to_vault = c->info & CELL_JAIL;
    if (to_vault && !was_vault)
        msg_print(Ind, "\xff" "DThe air in here feels very still.");
    else if (was_vault && !to_vault) {
        msg_print(Ind, "\xffsFresh air greets you as you leave the vault.");
        p->update |= PU_RECALC_BONUS;
    }

    take_grid(Ind, y, x, cave);

    // Above 74 the search is certain; below that it is one in 76 - skill_fos, so 1 in 76 at skill
    // 0 and 1 in 2 at 74. The first test also keeps the argument of rand_int above zero.
    if (p->skill_fos > 74 || rand_int(76 - p->skill_fos) == 0)
        search_around(Ind);
    if (p->searching) {
        if (p->pclass == CLASS_ROGUE)
            search_hidden_features(Ind, p->lev / 5 + 5);
        else
            search_around(Ind);
    }

    if (c->first_object && !p->admin_dm)
        pick_up_here(Ind, pickup);
    else
        send_floor_item(Ind, 0);

    bool admin = is_admin(p);
    // Living players and admins use shops and houses; other ghosts have only the temple.
    if (!p->ghost || admin) {
        if (c->feature == FEAT_STORE_ENTRANCE) {
            interrupt_player(Ind, false);
            const grid_special_type *s = find_grid_special(c, SPECIAL_STORE);
            enter_store(Ind, s ? s->data.value : -1);
        } else if (c->feature == FEAT_HOUSE_DOOR || c->feature == FEAT_HOUSE_DOOR_OPEN) {
            interrupt_player(Ind, false);
            enter_house(Ind);
        }
    } else if (c->feature == FEAT_STORE_ENTRANCE) {
        temple_revival(Ind, c);
    }

    // The ghost flag is read afresh, as temple_revival may just have cleared it.
    if (!p->ghost)
        step_on_trap(Ind, cave);

    // A building or summoning repeated at every step.
    if (p->move_hook)
        p->move_hook(Ind, nullptr);
}
