/*
 * Carries out walking, running, taking stairs and picking up for one player, given his index.
 * Walking, stairs and pickup first go through mover_on_level, which yields both the player and the
 * cave array of his level. Walking may turn into opening a door or disarming a trap, and otherwise
 * ends in step_player and a charge of one turn. Both stair commands share take_staircase, which
 * reads its differences from a stair_way table, tests the refusals in a fixed order, and then
 * clears the old grid before it changes the depth. The energy spent here is the cost of an action
 * on the player's level, so that cost is read before the level changes.
 */
#include "cmd/walk.h"

#include "cmd/doors.h"
#include "cmd/missile.h"
#include "cmd/house_door.h"
#include "cmd/move.h"
#include "cmd/pickup.h"
#include "cmd/run.h"
#include "cmd/search.h"
#include "core/level_change.h"
#include "core/log.h"
#include "core/message.h"
#include "core/player_texts.h"
#include "core/rand.h"
#include "core/speed_tables.h"
#include "data/config.h"
#include "data/info_terrain.h"
#include "magic/directed.h"
#include "magic/effects.h"
#include "monster/monster_race.h"
#include "object/store.h"
#include "player/player.h"
#include "player/timed.h"
#include "script/hooks.h"
#include "world/cave.h"
#include "world/display.h"
#include "world/grid_special.h"
#include "world/house_shape.h"
#include "world/level_util.h"
#include "world/view.h"
#include "world/world_tables.h"
#include "world/worldpos.h"

#include <cstdarg>
#include <cstdio>

namespace {

// One action on the player's level.
int one_turn(const player_type *p) { return level_action_cost(&p->wpos); }

// Energy may go below zero. The sum is made in int and held at the int16_t minimum, as a plain
// cast could wrap a deep debt into a large credit: -32000 less 1000 is stored as -32768, not as a
// positive number.
void spend_turn(player_type *p, int amount)
{
    int e = p->energy - amount;
    p->energy = (int16_t)(e < INT16_MIN ? INT16_MIN : e);
}

level_cave player_cave(const player_type *p)
{
    // Null covers both a level with no cave and a position outside the array, so callers may index
    // cave[py][px] without a further test.
    level_cave cave = find_level_cave(&p->wpos);
    if (!cave || p->py < 0 || p->py >= MAX_HGT || p->px < 0 || p->px >= MAX_WID)
        return nullptr;
    return cave;
}

// The player at Ind when he may move on his level now, with the level in
// *cave: null when he is not in play, is between levels, or stands off it.
player_type *mover_on_level(int Ind, level_cave *cave)
{
    player_type *p = player_at_index(Ind);
    if (!p || p->new_level_flag)
        return nullptr;
    *cave = player_cave(p);
    return *cave ? p : nullptr;
}

// The race number is checked against the loaded table before it is used as an index. With no
// table, or a number past its end, the player counts as able to move.
bool never_moves(const player_type *p)
{
    return p->body_monster > 0 && r_info && r_head &&
           (uint32_t)p->body_monster < r_head->max_records &&
           (r_info[p->body_monster].flags1 & RF1_NEVER_MOVE);
}

const char *kind_name(int kind)
{
    // Kind 0 and numbers out of range give an empty string rather than null, so the result can go
    // straight into a %s.
    if (!d_info || !d_name || kind <= 0 || kind >= max_d_idx)
        return "";
    return d_name + d_info[kind].name;
}

// The tower or the dungeon of the player's sector.
level_stack_type *sector_stack(const player_type *p, bool tower)
{
    // The sector must be tested before wild_grid is indexed. The result may also be null for a
    // sector without such a stack, and callers have to test for it.
    if (!worldpos_in_world(&p->wpos))
        return nullptr;
    const wild_sector_type &w = wild_grid[p->wpos.wy][p->wpos.wx];
    return tower ? w.tower : w.dungeon;
}

// Either mark is enough: the stack's own deletion flag, or the sector's flag that its tower or
// dungeon is being removed. It expects a stack obtained from sector_stack, since it tests neither
// the pointer nor the sector.
bool stack_is_ruined(const player_type *p, const level_stack_type *s, bool tower)
{
    const wild_sector_type &w = wild_grid[p->wpos.wy][p->wpos.wx];
    return (s->flags2 & DF2_DELETED) ||
           (w.flags & (tower ? WILD_TOWER_REMOVING : WILD_DUNGEON_REMOVING));
}

// Tells the other connected members of the player's party.
void tell_party(int Ind, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void tell_party(int Ind, const char *fmt, ...)
{
    // Party 0 means no party. Without this test all players outside a party would receive each
    // other's news.
    player_type *p = player_at_index(Ind);
    if (!p || p->party == 0)
        return;
    char buf[256];
    va_list ap;
    va_start(ap, fmt);
    // Longer texts are cut to 255 characters. The text is built once, before the loop, because an
    // argument list cannot be read again for each receiver.
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    for (int i = 1; i <= NumPlayers; i++) {
        player_type *q = player_at_index(i);
        if (i != Ind && q && q->conn != -1 && q->party == p->party)
            msg_print(i, buf);
    }
}

// Entering a tower or dungeon from the surface may fill the player with fear;
// true when he stays where he is.
bool gripped_by_fear(int Ind, const level_stack_type *s, const char *text)
{
    player_type *p = player_at_index(Ind);
    bool fear;
    // A stack of kind 0 is judged by depth, others by the minimum player level of their kind. With
    // max_dlv 5, a kind 0 stack of base level 7 is entered freely and one of base level 8 causes
    // fear.
    if (s->kind == 0)
        fear = s->base_level > p->max_dlv + 2;
    else
        fear = d_info && s->kind < max_d_idx && d_info[s->kind].min_player_level > p->lev;
    // This comes after the level test and can only add fear: a player who is not a total winner is
    // held back whatever his level.
    if (s->kind == DUNGEON_KIND_WINNERS && !p->total_winner)
        fear = true;
    if (!fear)
        return false;
    msg_print(Ind, text);
    // Administrators see the message too, but are neither frightened nor stopped.
    if (is_admin(p))
        return false;
    // The further the stack starts below his deepest level, the longer the fear: base level 20
    // against max_dlv 5 gives 20 - 5 + 10 = 25.
    set_afraid(Ind, s->base_level - p->max_dlv + 10);
    return true;
}

// The player leaves his grid for the level change: AFK off, grid freed and
// redrawn, light and view cleared.
void leave_grid(int Ind, player_type *p, level_cave cave)
{
    if (p->afk)
        toggle_afk(Ind, "");
    // A player is stored in a grid as minus his index. The grid is cleared only while it still
    // holds him, so that another occupant is not wiped out.
    if (cave[p->py][p->px].occupant == -Ind)
        cave[p->py][p->px].occupant = 0;
    redraw_grid_for_level(&p->wpos, p->py, p->px);
    clear_player_light(Ind);
    clear_player_view(Ind);
}

// The request that the tick carries out: the depth moves by one floor.
void request_level_change(int Ind, player_type *p, int dz)
{
    // The counts follow wpos, so he is taken off the old level before wz changes and added to the
    // new one after it. Another order would count him on the wrong level.
    adjust_level_players(&p->wpos, -1, true);
    p->wpos.wz = (int16_t)(p->wpos.wz + dz);
    adjust_level_players(&p->wpos, 1, true);
    // From here on mover_on_level returns null for him, which keeps further walking, stair and
    // pickup commands off until the flag is cleared.
    p->new_level_flag = 1;
    clear_player_view(Ind);
    set_invuln_short(Ind, 3);
    enforce_final_boss_rule();
}

// A refusal that administrators pass: the message, and true when the
// command stops.
bool refused(int Ind, const player_type *p, const char *text)
{
    // The message is printed for administrators as well. Callers therefore put this call last in
    // their conditions, so that it runs only when the rule really applies.
    msg_print(Ind, text);
    return !is_admin(p);
}

void travel_through_gate(int Ind, player_type *p, level_cave cave, const grid_special_type *g)
{
    // The gate holds its target as row, then column, on the same level. Off the surface the limits
    // come from the floor's own size, and the outermost rows and columns are refused: with width
    // 66, tx may be 1 to 64.
    int ty = g->data.bytes[0], tx = g->data.bytes[1];
    int hgt = MAX_HGT, wid = MAX_WID;
    if (p->wpos.wz != 0) {
        const stack_floor_type *floor = find_stack_floor(&p->wpos);
        if (floor) {
            hgt = floor->height;
            wid = floor->width;
        }
    }
    if (ty == 0 || tx == 0 || tx >= wid - 1 || ty >= hgt - 1) {
        msg_print(Ind, "The gate seems broken.");
        return;
    }
    (void)cave;
    msg_print(Ind, "You fall into the void.");
    msg_print(Ind, "Brrrr! It's deadly cold.");
    if (p->prace == RACE_DRIDER) {
        // Armour softens the damage in steps of 50: a total of 60 gives 10 * (1 + 1) = 20, so a
        // jump of 45 grids costs 2. A total of -50 would give a divisor of 0, hence the lower
        // limit of 10.
        int divisor = 10 * ((p->ac + p->to_a) / 50 + 1);
        if (divisor < 10)
            divisor = 10;
        take_hit(Ind, approx_distance(ty, tx, p->py, p->px) / divisor, "going Between", 0);
    }
    swap_position(Ind, ty, tx);
    spend_turn(p, one_turn(p));
}

// Half the time a confused player stumbles a random step instead.
bool stumbles(int Ind, const player_type *p)
{
    // The walk spends the turn, so the caller must return at once when this is true. As the player
    // is confused, cmd_walk draws the direction anew, and the one passed here only has to be
    // valid.
    if (!p->confused || rand_int(100) >= 50)
        return false;
    cmd_walk(Ind, random_direction(), 0);
    return true;
}

// What a climb and a descent differ in. The stack ahead is the one the way
// leads into or through (the tower going up, the dungeon going down); the
// stack behind is the one it leaves.
struct stair_way {
    int dz;                       // +1 up, -1 down
    int stairs, passage;          // the staircase and the passage that lead this way
    uint32_t sector_flag;         // the sector has a stack ahead
    // Read only when he heads back towards the surface; on a way further in, the flags of the
    // stack ahead are tested instead.
    uint32_t behind_float_seal;   // first-word flags of the stack behind that bar floating
    uint8_t method;               // how the new level places one who took a staircase
    const char *no_stairs;
    const char *ghost_too_deep;
    const char *nothing_ahead;
    const char *ruins;
    const char *at_the_end;
    const char *stairs_sealed;
    const char *float_sealed;
    const char *fear;
    const char *no_valid_account;
    const char *passage_text;
    const char *maze;
    // Used as a printf format with a string and then an int, so a changed text must keep both in
    // that order.
    const char *party_depth;      // the mover's name, the new depth in feet
    const char *float_text;
};

// Climbing leads into or up a tower, or back out of a dungeon. A dungeon with DF1_FORCE_DOWN also
// bars floating up, a flag the way down does not test for floating.
const stair_way WAY_UP = {
    .dz = 1,
    .stairs = FEAT_UP_STAIR,
    .passage = FEAT_PASSAGE_UP,
    .sector_flag = WILD_HAS_TOWER,
    .behind_float_seal = DF1_NO_RECALL | DF1_FORCE_DOWN | DF1_NO_UP,
    .method = ARRIVE_DOWN_STAIR,
    .no_stairs = "I see no up staircase here.",
    .ghost_too_deep = "A mysterious force prevents you from going up.",
    .nothing_ahead = "There is nothing above you.",
    .ruins = "\xffsOnly ruins of a former tower remain at this place..",
    .at_the_end = "You are at the top of the tower!",
    .stairs_sealed = "\xffrThe stairways leading upwards are magically sealed in this dungeon.",
    .float_sealed = "\xffrA magical force prevents you from floating upwards.",
    .fear = "\xffrAs you attempt to ascend, you are gripped by an uncontrollable fear.",
    .no_valid_account = "You may go no higher without a valid account.",
    .passage_text = "You enter the previous area.",
    .maze = "You enter a maze of up staircases.",
    .party_depth = "\xffG[%s took a staircase upwards to %dft..]",
    .float_text = "You float upwards.",
};

// Descending leads into or down a dungeon, or back out of a tower, so the sealing flags here are
// those of the tower being left.
const stair_way WAY_DOWN = {
    .dz = -1,
    .stairs = FEAT_DOWN_STAIR,
    .passage = FEAT_PASSAGE_DOWN,
    .sector_flag = WILD_HAS_DUNGEON,
    .behind_float_seal = DF1_NO_RECALL | DF1_NO_UP,
    .method = ARRIVE_UP_STAIR,
    .no_stairs = "I see no down staircase here.",
    .ghost_too_deep = "A mysterious force prevents you from going down.",
    .nothing_ahead = "There is nothing below you.",
    .ruins = "\xffsOnly mud-filled ruins of a former cave remain at this place..",
    .at_the_end = "You are at the bottom of the dungeon.",
    .stairs_sealed = "\xffrThe stairways leading downwards are magically sealed in this tower.",
    .float_sealed = "\xffrA magical force prevents you from floating downwards.",
    .fear = "\xffrAs you attempt to descend, you are gripped by an uncontrollable fear.",
    .no_valid_account = "You may go no lower without a valid account.",
    .passage_text = "You enter the next area.",
    .maze = "You enter a maze of down staircases.",
    .party_depth = "\xffG[%s took a staircase downwards to %dft..]",
    .float_text = "You float downwards.",
};

// Takes a staircase (or floats) one floor the given way; the tick carries
// out the level change it requests.
void take_staircase(int Ind, const stair_way &way)
{
    level_cave cave;
    player_type *p = mover_on_level(Ind, &cave);
    if (!p)
        return;
    if (never_moves(p)) {
        msg_print(Ind, "You cannot move by nature.");
        return;
    }
    const bool up = way.dz > 0;
    const int wz = p->wpos.wz;
    // A confused climber stumbles before he finds the dungeon closed, a
    // confused descender after.
    if (up && stumbles(Ind, p))
        return;
    // Only entry from the surface is closed at run level 4 or below; those already inside can
    // still change floors.
    if (wz == 0 && cfg.runlevel <= 4) {
        msg_print(Ind, "The dungeon is closed");
        return;
    }
    if (!up && stumbles(Ind, p))
        return;
    // This concerns just the step from the first dungeon floor to the surface. Administrators read
    // the message and go on.
    if (up && wz == -1 && (p->event_flags & EVENT_BARS_LEAVING_UP) &&
        refused(Ind, p, "The staircase is blocked."))
        return;

    grid_cell_type *here = &cave[p->py][p->px];
    bool admin = is_admin(p);
    if (!up) {
        // The descend command doubles as the way into a shop and costs no energy here. A shop grid
        // without its store record passes -1. Ghosts are kept out unless they are administrators.
        if ((!p->ghost || admin) && here->feature == FEAT_STORE_ENTRANCE) {
            interrupt_player(Ind, false);
            const grid_special_type *s = find_grid_special(here, SPECIAL_STORE);
            enter_store(Ind, s ? s->data.value : -1);
            return;
        }
        // A descent costs its turn from here on, refused or not.
        spend_turn(p, one_turn(p));
        // When interfere succeeds the attempt ends with the turn already spent. A gate grid
        // without a gate record falls through to the staircase tests.
        if (here->feature == FEAT_GATE) {
            if (interfere(Ind, 20))
                return;
            const grid_special_type *g = find_grid_special(here, SPECIAL_GATE);
            if (g) {
                travel_through_gate(Ind, p, cave, g);
                return;
            }
        }
    }

    int feat = here->feature;
    bool on_stairs = feat == way.stairs || feat == way.passage;
    if (!admin && !on_stairs && !p->prob_travel) {
        if (!p->ghost) {
            msg_print(Ind, way.no_stairs);
            return;
        }
        // A ghost floats towards the surface: a floor on when that lies this way.
        worldpos to = p->wpos;
        // The product is negative when the way leads back to the surface. From wz -3 going up,
        // floor -2 is tested; going down, the present floor -3 is tested.
        if (to.wz * way.dz < 0)
            to.wz = (int16_t)(to.wz + way.dz);
        if (to.wz != 0 && worldpos_depth(&to) >= p->max_dlv + 5) {
            msg_print(Ind, way.ghost_too_deep);
            return;
        }
    }

    // From the surface or further in, ahead is set; on the way back, behind is set. Past this
    // block exactly one of them is non-null, and the code below relies on that.
    level_stack_type *ahead = nullptr, *behind = nullptr;
    if (wz == 0) {
        ahead = (wild_grid[p->wpos.wy][p->wpos.wx].flags & way.sector_flag) ? sector_stack(p, up)
                                                                           : nullptr;
        if (!ahead) {
            msg_print(Ind, way.nothing_ahead);
            return;
        }
        if (!on_stairs) {
            // Off the stairs, each means of floating has its own bar: DF2_NO_ENTRY_PROB for
            // prob_travel and DF2_NO_ENTRY_FLOAT for ghosts. One permitted means is enough.
            bool allowed = (p->prob_travel && !(ahead->flags2 & DF2_NO_ENTRY_PROB)) ||
                           (p->ghost && !(ahead->flags2 & DF2_NO_ENTRY_FLOAT));
            if (!allowed && refused(Ind, p, way.nothing_ahead))
                return;
        }
        if (stack_is_ruined(p, ahead, up) && refused(Ind, p, way.ruins))
            return;
    } else if (wz * way.dz > 0) {
        ahead = sector_stack(p, up);
        if (!ahead)
            return;
        // The product is the number of floors already gone in. In a dungeon of 10 floors, wz -10
        // going down gives 10 >= 10 and stops, for administrators too.
        if (wz * way.dz >= ahead->floor_count) {
            msg_print(Ind, way.at_the_end);
            return;
        }
    } else {
        behind = sector_stack(p, !up);
        if (!behind)
            return;
        // This bars the staircases that lead back towards the surface in iron or one-way stacks.
        // Those not on stairs are left to the floating test below.
        if (((behind->flags2 & DF2_IRON) || (behind->flags1 & (DF1_NO_UP | DF1_FORCE_DOWN))) &&
            on_stairs && refused(Ind, p, way.stairs_sealed))
            return;
    }
    if (!on_stairs && !p->ghost) {
        bool sealed = ahead ? (ahead->flags1 & DF1_NO_RECALL) || (ahead->flags2 & DF2_NO_RECALL_DOWN)
                            : (behind->flags1 & way.behind_float_seal);
        if (sealed && refused(Ind, p, way.float_sealed))
            return;
    }
    // Fear is tested only on entry from the surface, after the other entry refusals, so that a
    // player who could not enter anyway is not frightened.
    if (wz == 0 && gripped_by_fear(Ind, ahead, way.fear))
        return;
    // Such an account can reach floor 10 but not leave it further in: from wz -9 going down, 9 > 9
    // is false; from -10, 10 > 9 refuses.
    if (p->inval && wz * way.dz > 9) {
        msg_print(Ind, way.no_valid_account);
        return;
    }
    // Past all the refusals, floating is still left to administrators. Others lose their AFK state
    // and a turn and stay where they are; a descent has paid already, so only the climb pays here.
    if (!on_stairs && !admin) {
        if (p->afk)
            toggle_afk(Ind, "");
        if (up)
            spend_turn(p, one_turn(p));
        msg_print(Ind, "This harsh world knows not what you're trying to do.");
        return;
    }

    // This must come before request_level_change, since it frees and redraws the grid through the
    // old wpos.
    leave_grid(Ind, p, cave);
    if (up)
        spend_turn(p, one_turn(p));
    // Leaving the first floor of the stack behind, for the surface.
    const bool leaving = wz == -way.dz;
    // The hooks and messages run while wpos still names the old floor. A start from the surface
    // uses the name of the stack ahead, a return to it the name of the stack behind.
    if (on_stairs) {
        invoke_hooks(HOOK_STAIR, "d", Ind);
        if (feat == way.passage)
            msg_print(Ind, way.passage_text);
        else if (wz == 0)
            msg_print_formatted(Ind, "\xffuYou enter %s..", kind_name(ahead->kind));
        else if (leaving)
            msg_print_formatted(Ind, "\xffuYou leave %s..", kind_name(behind->kind));
        else
            msg_print(Ind, way.maze);
        // The party is told the floor he is going to, at 50 feet a floor: from wz -2 downwards the
        // text shows (-2 - 1) * 50 = -150.
        if (wz == 0)
            tell_party(Ind, "\xffG[%s has entered %s..]", p->name, kind_name(ahead->kind));
        else if (leaving)
            tell_party(Ind, "\xffG[%s has left %s..]", p->name, kind_name(behind->kind));
        else
            tell_party(Ind, way.party_depth, p->name, (wz + way.dz) * 50);
        p->new_level_method = way.method;
    } else {
        msg_print(Ind, "This harsh world knows not what you're trying to do.");
        if (wz == 0)
            msg_print_formatted(Ind, "\xffuYou float into %s..", kind_name(ahead->kind));
        else if (leaving)
            msg_print_formatted(Ind, "\xffuYou float out of %s..", kind_name(behind->kind));
        else
            msg_print(Ind, way.float_text);
        // A floating administrator did not use stairs, so he asks to arrive on the same grid
        // instead of at a staircase.
        p->new_level_method = ARRIVE_SAME_GRID;
    }
    request_level_change(Ind, p, way.dz);
}

} // namespace

void cmd_walk(int Ind, int dir, int pickup)
{
    level_cave cave;
    player_type *p = mover_on_level(Ind, &cave);
    if (!p)
        return;
    // No direction, or his own grid: he holds still, which costs nothing.
    if (holds_still(dir)) {
        interrupt_player(Ind, false);
        return;
    }
    // The direction indexes the offset table: only 1 to 9 may come in.
    if (!valid_direction(dir)) {
        server_log("$INTRUSION$ Bad direction %d for a walk of %s.\n", dir, p->name);
        return;
    }
    // The direction sent is checked first and replaced after, so a bad one is logged even for a
    // confused player.
    if (p->confused)
        dir = random_direction();

    // The target may lie outside the array, so the bump tests below check the bounds before
    // reading the grid.
    int y = p->py + ddy[dir], x = p->px + ddx[dir];
    if (cfg.door_bump_open && y >= 0 && y < MAX_HGT && x >= 0 && x < MAX_WID) {
        grid_cell_type *c = &cave[y][x];
        const grid_special_type *trap = find_grid_special(c, SPECIAL_TRAP);
        // Disarming by bumping needs a grid free of objects and a player who can see and act
        // clearly. Otherwise he goes on towards the trap as in a plain step.
        if ((cfg.door_bump_open & BUMP_DISARMS_TRAPS) && p->easy_disarm && trap &&
            trap->data.bytes[1] && !c->first_object && !p->stun && !p->confused && !p->image &&
            !p->blind && !p->paralyzed && !no_lite(Ind)) {
            cmd_disarm(Ind, dir);
            return;
        }
        if ((cfg.door_bump_open & BUMP_OPENS_DOORS) && p->easy_open && !p->ghost &&
            !p->tim_wraith) {
            if (c->feature >= FEAT_CLOSED_DOOR && c->feature <= FEAT_DOOR_LAST) {
                cmd_open(Ind, dir);
                return;
            }
            // The door is opened for him only when he may not use it. One who may, or an
            // administrator, goes on to step_player.
            const grid_special_type *door = find_grid_special(c, SPECIAL_HOUSE_DOOR);
            if (c->feature == FEAT_HOUSE_DOOR && door && door->data.ptr && !is_admin(p) &&
                !may_use_house_door(Ind, (const house_owner_type *)door->data.ptr)) {
                cmd_open(Ind, dir);
                return;
            }
        }
    }

    // The turn is charged whatever came of the step. The branches above return without a charge
    // here and leave the cost to the command they call.
    step_player(Ind, dir, pickup);
    spend_turn(p, one_turn(p));
}

int cmd_run(int Ind, int dir)
{
    player_type *p = player_at_index(Ind);
    if (!p || !player_cave(p))
        return 0;
    int s = effective_running_speed(Ind);
    if (holds_still(dir))
        return 2;
    if (!valid_direction(dir)) {
        server_log("$INTRUSION$ Bad direction %d for a run of %s.\n", dir, p->name);
        return 2;
    }
    int turn_cost = one_turn(p);
    // A blocked first step never starts a run. A closed door may be opened instead, if he has the
    // energy for a turn, and the result is 2 either way, so the request does not stay queued.
    if (wall_in_direction(Ind, dir, p->py, p->px)) {
        level_cave cave = player_cave(p);
        int feat = cave[p->py + ddy[dir]][p->px + ddx[dir]].feature;
        if (cfg.door_bump_open && p->easy_open && !p->ghost && !p->tim_wraith && feature_is_closed_door(feat)) {
            if (p->energy >= turn_cost)
                cmd_open(Ind, dir);
        } else {
            msg_print(Ind, "You cannot run in that direction.");
            interrupt_player(Ind, false);
        }
        return 2;
    }
    // Starting takes one turn plus the share of one running step. With a turn cost of 1000 and s =
    // 5, that is 1000 * 6 / 5 = 1200.
    if (p->energy < turn_cost * (s + 1) / s)
        return 0;
    p->running = 1000;
    advance_run(Ind, dir);
    // After the first step he keeps exactly one turn of energy, whatever he had saved: 1500 at a
    // turn cost of 1000 becomes 1000.
    p->energy = (int16_t)turn_cost;
    return 2;
}

void cmd_pickup(int Ind, int pickup)
{
    level_cave cave;
    player_type *p = mover_on_level(Ind, &cave);
    if (!p)
        return;
    // Standing on a shop entrance only interrupts what he was doing; the pickup still follows.
    if (cave[p->py][p->px].feature == FEAT_STORE_ENTRANCE)
        interrupt_player(Ind, false);
    pick_up_here(Ind, pickup);
}


// Climb and descent run the same procedure, so a rule changed in take_staircase affects both
// unless it tests the way.
void cmd_go_up(int Ind) { take_staircase(Ind, WAY_UP); }

void cmd_go_down(int Ind) { take_staircase(Ind, WAY_DOWN); }
