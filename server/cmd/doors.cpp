/*
 * Carries out a player's open, close, spike and bash commands on a neighbouring grid, with the
 * lock, chest and energy helpers they rest on. A command has aim turn the direction into a grid,
 * refuses with a message where it must, attacks a monster found there instead, and otherwise
 * changes the door or object. Traps may kill the player or take him off the level, so the level
 * position is copied beforehand and the player is looked up again before his pointer is used.
 * Opening or closing a door also sets update bits, so that view, light and monsters are worked out
 * afresh.
 */
#include "cmd/doors.h"

#include "cmd/house_door.h"
#include "cmd/missile.h"
#include "cmd/move.h"
#include "cmd/pickup.h"
#include "cmd/melee.h"
#include "cmd/player_commands.h"
#include "core/message.h"
#include "core/player_texts.h"
#include "core/protocol.h"
#include "core/rand.h"
#include "core/speed_tables.h"
#include "data/info_terrain.h"
#include "magic/project.h"
#include "object/drop.h"
#include "monster/monster_race.h"
#include "object/flavour.h"
#include "object/object.h"
#include "object/object_alloc.h"
#include "object/object_kind.h"
#include "object/object_make.h"
#include "object/object_name.h"
#include "object/pack.h"
#include "object/tval.h"
#include "player/bonuses.h"
#include "player/experience.h"
#include "player/pending.h"
#include "player/player.h"
#include "player/timed.h"
#include "world/cave.h"
#include "world/display.h"
#include "world/feature.h"
#include "world/grid_special.h"
#include "world/level_util.h"
#include "world/traps.h"
#include "world/view.h"
#include "world/worldpos.h"

#include <cstring>

namespace {

// Inclusive bound: the pack loops run with <= up to this slot.
constexpr int PACK_LAST_SLOT = INVEN_PACK - 1;
// A door that opens or shuts changes what can be seen through it, so these go into p->update
// together.
constexpr uint32_t DOOR_UPDATE = PU_RECALC_VIEW | PU_RECALC_LIGHT | PU_REFRESH_MONSTERS;

// In a monster form whose race lacks the flag (of the second word).
bool form_lacks(const player_type *p, uint32_t flag)
{
    // No form, no race table or an index beyond the table all count as lacking nothing, so the
    // command is then allowed.
    if (p->body_monster <= 0 || !r_info || !r_head ||
        (uint32_t)p->body_monster >= r_head->max_records)
        return false;
    return !(r_info[p->body_monster].flags2 & flag);
}

// Keeps a stat's index inside the strength and dexterity tables: below 0 becomes 0, too high
// becomes the last row.
int stat_index(const player_type *p, int stat)
{
    int i = p->stat_ind[stat];
    return i < 0 ? 0 : (i >= STAT_TABLE_SIZE ? STAT_TABLE_SIZE - 1 : i);
}

// The player and the grid his command aims at; null when he has no level in
// memory, the direction is not a keypad direction or the grid lies outside.
player_type *aim(int Ind, int dir, int *y, int *x)
{
    // A non-null result also means the level is in memory, which lets callers use find_level_cave
    // without a check of their own. Direction 0 passes here, so each command deals with it
    // separately.
    player_type *p = player_at_index(Ind);
    if (!p || dir < 0 || dir > 9 || !find_level_cave(&p->wpos))
        return nullptr;
    *y = p->py + ddy[dir];
    *x = p->px + ddx[dir];
    // Both coordinates are already written when this fails; callers may use them only after a
    // non-null result.
    if (*y < 0 || *y >= MAX_HGT || *x < 0 || *x >= MAX_WID)
        return nullptr;
    return p;
}

void show_grid(const player_type *p, int y, int x)
{
    remember_grid_for_level(&p->wpos, y, x);
    redraw_grid_for_level(&p->wpos, y, x);
}

// The level must be in memory, since the cave pointer is handed on unchecked. After a trap,
// callers confirm that with player_still_on first.
void set_feature(const player_type *p, int y, int x, int feat)
{
    set_grid_feature(find_level_cave(&p->wpos), y, x, feat);
    show_grid(p, y, x);
}

// Only an occupant above 0 is a monster. When it returns true the action is spent and the blow
// struck, so the caller must drop its own command. The attack comes last, and callers use nothing
// but Ind after it.
bool monster_in_the_way(int Ind, player_type *p, int y, int x)
{
    if (find_level_cave(&p->wpos)[y][x].occupant <= 0)
        return false;
    spend_action(p);
    msg_print(Ind, "There is a monster in the way!");
    attack_grid(Ind, y, x, 1);
    return true;
}

// Used for failures that another try may overcome, such as a missed lock roll. Those paths end
// without calling interrupt_player.
void repeat_if_asked(player_type *p, int command)
{
    if (p->auto_repeat)
        p->command_rep = command;
}

// Restores the chest-contents flag and the generation level however the
// drops end.
struct generation_guard {
    // The copies are taken when the guard is constructed, so it has to be declared before either
    // global is changed.
    bool chest = opening_chest;
    int16_t level = object_generation_level;
    ~generation_guard()
    {
        opening_chest = chest;
        object_generation_level = level;
    }
};

void drop_chest_contents(player_type *p, int y, int x, const object_type &chest)
{
    // The low two bits of sval give 0, 2, 4 or 6 drops; sval 5 gives 2. A zero count must leave
    // here, because n divides the gold bonus below. A pval of 0 marks a chest already emptied.
    int n = (chest.sval & 3) * 2;
    if (chest.pval == 0 || n <= 0)
        return;
    generation_guard guard;
    bool small = chest.sval <= 3;
    // Worked in 64 bits and then capped, as the level enters squared. Level 10 with 2 drops gives
    // 60 * 20 / 2 = 600.
    int64_t bonus = (3 * (int64_t)chest.level + 30) * ((int64_t)chest.level + 10) / n;
    bonus = bonus < 0 ? 0 : (bonus > INT32_MAX ? INT32_MAX : bonus);
    for (int i = 0; i < n; i++) {
        // Both globals are set again on every round, because the level is put back to the depth
        // after each drop.
        opening_chest = true;
        // The level's size without its sign, plus 10: level 10 gives 20, and level -5 gives 15.
        object_generation_level = (int16_t)(chest.level >= 0 ? chest.level + 10 : 10 - chest.level);
        // Rolls 0 to 74 give gold, so a small chest yields gold three times in four; larger ones
        // hold objects only.
        if (small && rand_int(100) <= 74) {
            place_random_gold(&p->wpos, y, x, (int32_t)bonus);
        } else {
            std::memset(item_theme, 0, sizeof item_theme);
            place_random_object(&p->wpos, y, x, true, false, false, p->total_winner != 0,
                                default_item_theme, p->luck_cur, 0);
        }
        object_generation_level = (int16_t)worldpos_depth(&p->wpos);
    }
}

void open_chest(int Ind, player_type *p, int y, int x, int o_idx)
{
    worldpos wpos = p->wpos;
    leave_afk(Ind, p);
    spend_action(p);
    object_type *o = &o_list[o_idx];
    // Only a positive pval means a lock to pick; otherwise the lid opens without a roll.
    if (o->pval > 0) {
        // A pval above 255 has no trap record and adds no difficulty, but the lock must still be
        // picked.
        const trap_type *t = (o->pval <= 255) ? trap_kind_record(o->pval) : nullptr;
        int j = lock_skill(Ind, p) - (t ? t->difficulty : 0);
        // The chance never falls below 2 in 100. Skill 40 against difficulty 15 succeeds on rolls
        // under 25.
        if (rand_int(100) < (j < 2 ? 2 : j)) {
            msg_print(Ind, "You have picked the lock.");
            award_experience(Ind, 1);
        } else {
            msg_print(Ind, "You failed to pick the lock.");
            repeat_if_asked(p, PKT_OPEN);
            return;
        }
    }
    // The trap goes off whether or not the lock was picked.
    set_off_chest_trap(Ind, y, x, o_idx);
    // The trap may have killed or moved him, or destroyed the chest. The same index must still be
    // the first object on the grid before anything is dropped.
    if (!(p = player_still_on(Ind, wpos)) || chest_at(p, y, x) != o_idx)
        return;
    o = &o_list[o_idx];
    drop_chest_contents(p, y, x, *o);
    // The drops may have moved the list; the chest is looked up again.
    if (chest_at(p, y, x) == o_idx) {
        // Zero keeps a second opening from paying out again: no lock, no trap and no contents.
        o_list[o_idx].pval = 0;
        mark_object_known(&o_list[o_idx]);
    }
    interrupt_player(Ind, false);
}

// A closed house door: its owners, an administrator or the right key open it.
void open_house_door(int Ind, player_type *p, int y, int x)
{
    // A door with a house record is settled by ownership alone and never reaches the key check. A
    // refusal costs no energy.
    grid_cell_type *c = &find_level_cave(&p->wpos)[y][x];
    if (grid_special_type *h = find_grid_special(c, SPECIAL_HOUSE_DOOR)) {
        const house_owner_type *owner = (const house_owner_type *)h->data.ptr;
        if (owner && (may_use_house_door(Ind, owner) || is_admin(p))) {
            set_grid_feature(find_level_cave(&p->wpos), y, x, FEAT_HOUSE_DOOR_OPEN);
            leave_afk(Ind, p);
            spend_action(p, true);
            show_grid(p, y, x);
            p->update |= DOOR_UPDATE;
            return;
        }
        // The exact text "nobody.", full stop included, is what marks a house as for sale and
        // selects the price message.
        char name[80];
        house_owner_name(owner, name, sizeof name);
        if (!std::strcmp(name, "nobody."))
            msg_print_formatted(Ind, "\xffoThat house costs %ld gold.",
                                (long)house_price_for_player(Ind, owner));
        else
            msg_print_formatted(Ind, "\xffsThat house is owned by %s.", name);
        return;
    }
    if (grid_special_type *k = find_grid_special(c, SPECIAL_KEY_DOOR)) {
        uint16_t code = key_door_code(k);
        // An administrator gets through at the first slot, whatever it holds. Others need a key
        // whose pval equals the door's code.
        for (int i = 0; i <= PACK_LAST_SLOT; i++) {
            const object_type *key = &p->inventory[i];
            bool fits = key->k_idx && key->tval == TV_KEY && key->pval == code;
            if (!fits && !is_admin(p))
                continue;
            set_grid_feature(find_level_cave(&p->wpos), y, x, FEAT_HOUSE_DOOR_OPEN);
            leave_afk(Ind, p);
            spend_action(p, true);
            show_grid(p, y, x);
            p->update |= DOOR_UPDATE;
            if (fits)
                msg_print_formatted(Ind, "\xffgThe key fits in the lock. %d:%d", (int)code,
                                    (int)key->pval);
            else
                msg_print_formatted(Ind, "\xffgThe door crashes open. %d", (int)code);
            return;
        }
        msg_print(Ind, "\xffrYou need a key to open this door.");
    }
    interrupt_player(Ind, false);
}

// The feature number holds the door's state: FEAT_CLOSED_DOOR is unlocked, higher numbers are
// harder locks, and from FEAT_STUCK_DOOR on it is jammed and cannot be opened by picking.
void open_door(int Ind, player_type *p, int y, int x, int feat)
{
    worldpos wpos = p->wpos;
    if (feat == FEAT_CLOSED_DOOR) {
        // The trap acts before the door moves, so a player it kills or carries off leaves the door
        // closed.
        hit_grid_trap(Ind, y, x);
        if (!(p = player_still_on(Ind, wpos)))
            return;
        leave_afk(Ind, p);
        // An unlocked door costs half an action; a locked or stuck one costs a full action even
        // when it stays shut.
        spend_action(p, true);
        set_feature(p, y, x, FEAT_OPEN_DOOR);
        p->update |= DOOR_UPDATE;
        interrupt_player(Ind, false);
        return;
    }
    leave_afk(Ind, p);
    spend_action(p);
    if (feat >= FEAT_STUCK_DOOR) {
        msg_print(Ind, "The door appears to be stuck.");
        interrupt_player(Ind, false);
        return;
    }
    // Each step of lock power takes 4 from the skill. Skill 50 against a door 3 above
    // FEAT_CLOSED_DOOR gives 38 in 100, and 2 in 100 is the least.
    int j = lock_skill(Ind, p) - 4 * (feat - FEAT_CLOSED_DOOR);
    if (rand_int(100) >= (j < 2 ? 2 : j)) {
        msg_print(Ind, "You failed to pick the lock.");
        repeat_if_asked(p, PKT_OPEN);
        return;
    }
    msg_print(Ind, "You have picked the lock.");
    // The trap waits for the lock to give, so failed attempts do not set it off.
    hit_grid_trap(Ind, y, x);
    if (!(p = player_still_on(Ind, wpos)))
        return;
    award_experience(Ind, 1);
    set_feature(p, y, x, FEAT_OPEN_DOOR);
    p->update |= DOOR_UPDATE;
    interrupt_player(Ind, false);
}

bool shatters(int tval)
{
    return tval == TV_POTION || tval == TV_POTION2 || tval == TV_FLASK || tval == TV_BOTTLE;
}

// Bashing what lies on a grid that holds no door.
void bash_object(int Ind, player_type *p, int dir, int y, int x)
{
    // Only the first object on the grid is bashed: in water it merely splashes, a fragile one
    // breaks, and anything else is kicked away.
    level_cave cave = find_level_cave(&p->wpos);
    int o_idx = cave[y][x].first_object;
    if (o_idx <= 0 || o_idx >= MAX_O_IDX || !o_list[o_idx].k_idx) {
        msg_print(Ind, "You see nothing there to bash.");
        interrupt_player(Ind, false);
        return;
    }
    object_type *o = &o_list[o_idx];
    // The object's own record must agree that it lies here; if not, the command ends without
    // message or cost.
    if (object_not_at(o, &p->wpos, x, y))
        return;
    int feat = cave[y][x].feature;
    if (feat == FEAT_SHAL_WATER || feat == FEAT_DEEP_WATER) {
        leave_afk(Ind, p);
        spend_action(p);
        msg_print(Ind, "Splash!");
        return;
    }
    if (shatters(o->tval)) {
        char name[OBJECT_NAME_LEN];
        describe_object(Ind, name, o, 0, 3);
        leave_afk(Ind, p);
        spend_action(p, true);
        // Position, kind and sval are copied out before the count drops, because the object's slot
        // may be emptied before the potion's spill needs them.
        worldpos wpos = p->wpos;
        msg_format_grid_viewers(y, x, &wpos, "The %s shatters!", name);
        bool potion = k_info && o->k_idx > 0 && k_info[o->k_idx].tval == TV_POTION;
        int sval = o->sval;
        // The broken one leaves the floor before its spill, which may
        // destroy the rest of the stack.
        change_floor_count(o_idx, -1);
        remove_empty_floor_item(o_idx);
        if (potion)
            project_shattered_potion(-Ind, &wpos, y, x, sval);
        return;
    }
    // The grid's trap goes off only after the kick, and only if he is still on the level he kicked
    // from.
    worldpos wpos = p->wpos;
    kick_object(Ind, dir, o_idx);
    if (player_still_on(Ind, wpos))
        hit_grid_trap(Ind, y, x);
}

} // namespace

// Works from the index, not from a pointer kept across the event. It also requires the level to be
// in memory, so a caller may go straight on to change its grids.
player_type *player_still_on(int Ind, const worldpos &wpos)
{
    player_type *p = player_at_index(Ind);
    if (!p || p->death || !(p->wpos == wpos) || !find_level_cave(&p->wpos))
        return nullptr;
    return p;
}

// The call is a toggle, so without the test it would put an active player into AFK.
void leave_afk(int Ind, const player_type *p)
{
    if (p->afk)
        toggle_afk(Ind, "");
}

// The divisions are whole-numbered and build up: 80 becomes 8 when blind, and 0 when confused as
// well. Lock rolls set their own minimum on top of this.
int lock_skill(int Ind, const player_type *p)
{
    int i = p->skill_dis;
    if (p->blind || no_lite(Ind))
        i /= 10;
    if (p->confused || p->image)
        i /= 10;
    return i;
}

// Energy may go below zero. The subtraction is done in int and stops at the 16-bit minimum, where
// a plain store would wrap to a large positive value.
void spend_action(player_type *p, bool half)
{
    int cost = level_action_cost(&p->wpos);
    if (half)
        cost /= 2;
    int e = p->energy - cost;
    p->energy = (int16_t)(e < INT16_MIN ? INT16_MIN : e);
}

// A chest lying under another object is not found. Index 0 is never a usable object, so it can
// stand for none.
int chest_at(const player_type *p, int y, int x)
{
    level_cave cave = find_level_cave(&p->wpos);
    if (!cave || y < 0 || y >= MAX_HGT || x < 0 || x >= MAX_WID)
        return 0;
    int o = cave[y][x].first_object;
    if (o <= 0 || o >= MAX_O_IDX || !o_list[o].k_idx || o_list[o].tval != TV_CHEST)
        return 0;
    return o;
}

void set_off_chest_trap(int Ind, int y, int x, int o_idx)
{
    player_type *p = player_at_index(Ind);
    if (!p || o_idx <= 0 || chest_at(p, y, x) != o_idx)
        return;
    // The kind is read before the trap acts, since the effect is handed the chest and may change
    // it.
    int kind = o_list[o_idx].pval;
    if (kind <= 0 || kind > 255 || !trap_kind_record(kind))
        return;
    msg_print(Ind, "You triggered a trap!");
    bool shown = trigger_trap_effect(Ind, y, x, &o_list[o_idx], o_idx);
    // Only his presence in the game is checked, so he still learns the kind when the trap has
    // taken him off the level.
    p = player_at_index(Ind);
    if (p && shown && !p->trap_ident[kind]) {
        p->trap_ident[kind] = 1;
        msg_print_formatted(Ind, "You identified the trap as %s.", trap_kind_name(kind));
    }
}

void cmd_open(int Ind, int dir)
{
    int y, x;
    player_type *p = aim(Ind, dir, &y, &x);
    if (!p)
        return;
    // Administrators are excused from the ghost and wraith bar, but not from the limits of a
    // monster form.
    if (((p->ghost || p->tim_wraith) && !is_admin(p)) || form_lacks(p, RF2_OPEN_DOOR)) {
        msg_print(Ind, "You cannot open things!");
        return;
    }
    if (dir == 0) {
        interrupt_player(Ind, false);
        return;
    }
    int feat = find_level_cave(&p->wpos)[y][x].feature;
    int chest = chest_at(p, y, x);
    // Comes before the monster check, so an open command aimed at bare floor never turns into an
    // attack.
    if (!chest && !feature_is_closed_door(feat)) {
        msg_print(Ind, "You see nothing there to open.");
        interrupt_player(Ind, false);
        return;
    }
    if (monster_in_the_way(Ind, p, y, x)) {
        interrupt_player(Ind, false);
        return;
    }
    // A chest takes precedence over a door on the same grid.
    if (chest)
        open_chest(Ind, p, y, x, chest);
    else if (feat == FEAT_HOUSE_DOOR)
        open_house_door(Ind, p, y, x);
    else
        open_door(Ind, p, y, x, feat);
}

// All outcomes past the ghost and form check end in the interrupt, except when a door's trap
// removes the player.
void cmd_close(int Ind, int dir)
{
    int y, x;
    player_type *p = aim(Ind, dir, &y, &x);
    if (!p)
        return;
    if (((p->ghost || p->tim_wraith) && !is_admin(p)) || form_lacks(p, RF2_OPEN_DOOR)) {
        msg_print(Ind, "You cannot close things!");
        return;
    }
    level_cave cave = find_level_cave(&p->wpos);
    int feat = cave[y][x].feature;
    worldpos wpos = p->wpos;
    if (dir == 0) {
        // Only the interrupt.
    } else if (feat == FEAT_BROKEN_DOOR && !holds_still(dir)) {
        msg_print(Ind, "The door appears to be broken.");
    } else if ((feat != FEAT_OPEN_DOOR && feat != FEAT_HOUSE_DOOR_OPEN) || holds_still(dir)) {
        // He cannot close a door on the grid he stands on.
        msg_print(Ind, "You see nothing there to close.");
    } else if (monster_in_the_way(Ind, p, y, x)) {
    } else if (cave[y][x].first_object) {
        // A blocked doorway costs a full action, while a broken or absent door costs nothing.
        spend_action(p);
        msg_print(Ind, "There is an object blocking the doorway!");
    } else {
        // Ordinary doors set off a trap on their grid before they close; house doors skip this.
        if (feat == FEAT_OPEN_DOOR) {
            hit_grid_trap(Ind, y, x);
            if (!(p = player_still_on(Ind, wpos)))
                return;
        }
        leave_afk(Ind, p);
        spend_action(p);
        // A closed ordinary door comes back unlocked, whatever lock it had before.
        set_feature(p, y, x, feat == FEAT_OPEN_DOOR ? FEAT_CLOSED_DOOR : FEAT_HOUSE_DOOR);
        p->update |= DOOR_UPDATE;
    }
    interrupt_player(Ind, false);
}

void cmd_spike(int Ind, int dir)
{
    int y, x;
    player_type *p = aim(Ind, dir, &y, &x);
    if (!p)
        return;
    // Administrators get no exception here, unlike in opening and closing.
    if (p->ghost || p->tim_wraith) {
        msg_print(Ind, "You cannot spike doors!");
        return;
    }
    if (dir == 0)
        return;
    int feat = find_level_cave(&p->wpos)[y][x].feature;
    if (holds_still(dir) || feat < FEAT_CLOSED_DOOR || feat > FEAT_DOOR_LAST) {
        msg_print(Ind, "You see nothing there to spike.");
        return;
    }
    int slot = -1;
    // Takes the first stack of spikes he is able to use; the slot test ends the search.
    for (int i = 0; i <= PACK_LAST_SLOT && slot < 0; i++)
        if (p->inventory[i].k_idx && p->inventory[i].tval == TV_SPIKE &&
            can_use(Ind, &p->inventory[i]))
            slot = i;
    if (slot < 0) {
        msg_print(Ind, "You have no spikes!");
        return;
    }
    // Tested here as well as in the helper, so that AFK is left before the blow is struck.
    if (find_level_cave(&p->wpos)[y][x].occupant > 0) {
        leave_afk(Ind, p);
        monster_in_the_way(Ind, p, y, x);
        return;
    }
    spend_action(p);
    msg_print(Ind, "You jam the door with a spike.");
    // The door is jammed and the spike used before the trap acts, so nothing
    // is left half done when the trap moves or kills him.
    if (feat <= FEAT_CLOSED_DOOR + 7)
        feat += 8;
    // A door 3 above FEAT_CLOSED_DOOR goes to 11 and then 12, and the next spike makes it 13. At
    // FEAT_DOOR_LAST it gets no tighter, yet the spike is still used up.
    if (feat < FEAT_DOOR_LAST)
        feat++;
    set_grid_feature(find_level_cave(&p->wpos), y, x, feat);
    // The slot number serves all three calls, so removing the emptied item has to come last.
    change_inventory_count(Ind, slot, -1);
    report_inventory_item(Ind, slot);
    remove_empty_inventory_item(Ind, slot);
    hit_grid_trap(Ind, y, x);
}

void cmd_bash(int Ind, int dir)
{
    int y, x;
    player_type *p = aim(Ind, dir, &y, &x);
    if (!p)
        return;
    // A fruit bat is barred only outside a monster form; in one, the race's flag decides.
    if (p->ghost || (p->fruit_bat && p->body_monster <= 0) || p->tim_wraith ||
        form_lacks(p, RF2_BASH_DOOR)) {
        msg_print(Ind, "You cannot bash things!");
        return;
    }
    if (dir == 0) {
        interrupt_player(Ind, false);
        return;
    }
    // Unlike opening, this precedes any look at the feature, so bashing towards a monster attacks
    // it even on open floor.
    if (monster_in_the_way(Ind, p, y, x)) {
        interrupt_player(Ind, false);
        return;
    }
    int feat = find_level_cave(&p->wpos)[y][x].feature;
    if (!feature_is_closed_door(feat)) {
        bash_object(Ind, p, dir, y, x);
        return;
    }
    leave_afk(Ind, p);
    spend_action(p);
    msg_print(Ind, "You smash into the door!");
    // The low three bits of the feature each count 10 against his strength: a table value of 60
    // with bits worth 2 gives 40 in 100. At least 1 in 100 remains.
    int b = strength_throw_table[stat_index(p, A_STR)] - 10 * (feat & 7);
    // A house door never gives way; it goes on to the balance roll like any failed bash.
    if (rand_int(100) < (b < 1 ? 1 : b) && feat != FEAT_HOUSE_DOOR) {
        msg_print(Ind, "The door crashes open!");
        worldpos wpos = p->wpos;
        hit_grid_trap(Ind, y, x);
        if (!(p = player_still_on(Ind, wpos)))
            return;
        // Half the doors end up broken, and cmd_close refuses those.
        set_feature(p, y, x, rand_int(100) < 50 ? FEAT_BROKEN_DOOR : FEAT_OPEN_DOOR);
        // His momentum carries him into the doorway, and that step can have effects of its own, so
        // he is looked up again.
        step_player(Ind, dir, 0);
        if ((p = player_at_index(Ind)))
            p->update |= PU_RECALC_VIEW | PU_RECALC_LIGHT | PU_REFRESH_ALL_MONSTERS;
        interrupt_player(Ind, false);
    } else if (rand_int(100) < dex_balance_table[stat_index(p, A_DEX)] + p->lev) {
        msg_print(Ind, "The door holds firm.");
        repeat_if_asked(p, PKT_BASH);
    } else {
        msg_print(Ind, "You are off-balance.");
        // Adds 2 or 3 to any paralysis he already has.
        set_paralyzed(Ind, p->paralyzed + 2 + rand_int(2));
        interrupt_player(Ind, false);
    }
}
