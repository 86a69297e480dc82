/*
 * Carries out what a player does with objects: taking off, wielding, dropping, destroying, looking
 * at, inscribing and stealing them, and dropping gold. A command turns its item index into an
 * object with item_object, goes through refusals such as inscriptions and curses, and then acts;
 * where a copy is moved, the source stack usually shrinks only once the copy has a place.
 * take_off_item and drop_item do the bare move and leave curses to their callers. They share the
 * one-shot skip_inscription_check, which the inscription test uses up. Changed equipment is only
 * marked through gear_changed, for later recalculation.
 */
#include "cmd/inventory.h"

#include "cmd/doors.h"
#include "cmd/move.h"
#include "cmd/pickup.h"
#include "core/intern.h"
#include "core/log.h"
#include "core/message.h"
#include "core/player_texts.h"
#include "core/player_turn.h"
#include "core/rand.h"
#include "data/config.h"
#include "magic/effects.h"
#include "magic/mimic.h"
#include "monster/monster_race.h"
#include "object/artifact.h"
#include "object/drop.h"
#include "object/examine.h"
#include "object/object.h"
#include "object/object_flag_bits.h"
#include "object/object_kind.h"
#include "object/object_name.h"
#include "object/pack.h"
#include "object/tval.h"
#include "player/bonuses.h"
#include "player/combat.h"
#include "player/pending.h"
#include "player/player.h"
#include "player/race_class.h"
#include "player/skills.h"
#include "script/hooks.h"
#include "world/cave.h"
#include "world/towns.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

// Set to true just before a take-off or drop that must ignore the inscription. The next test in
// inscription_allows clears it again, so it has to be set anew for each object.
bool skip_inscription_check = false;

namespace {

// The update bits after equipment changed: bonuses, light, sanity, hit
// points and mana.
constexpr uint32_t UPDATE_GEAR =
    PU_RECALC_BONUS | PU_LIGHT_RADIUS | PU_RECALC_SANITY | PU_RECALC_HP | PU_RECALC_MANA;
// The most a counter of misdeeds holds.
constexpr int32_t MISDEED_LIMIT = 65535;
// How long a thief must wait before trying again.
constexpr int STEAL_PAUSE = 10;

void gear_changed(player_type *p)
{
    p->update |= UPDATE_GEAR;
    p->redraw |= PR_PLUSSES;
    p->window |= PW_PACK_WINDOWS;
}

// Null stands for the player's own body (index 0) as well as for an index out of range;
// form_can_use_slot takes null to mean that no form restricts the slots.
const monster_race_type *race_record(int r_idx)
{
    if (!r_info || r_idx <= 0 || r_idx >= MAX_R_IDX)
        return nullptr;
    return &r_info[r_idx];
}

// The object an item index names: a pack slot 0 .. 22, an equipment slot
// 24 .. 37 when equipment is allowed, or minus a floor object on the
// player's own grid when the floor is allowed. Null for anything else or an
// empty one.
object_type *item_object(player_type *p, int item, bool equipment, bool floor)
{
    // Zero counts as pack slot 0, so floor object 0 cannot be named; -57 means o_list[57].
    if (item >= 0) {
        if (item < INVEN_PACK || (equipment && item >= INVEN_WIELD && item < INVEN_TOTAL)) {
            object_type *o = &p->inventory[item];
            return o->k_idx ? o : nullptr;
        }
        return nullptr;
    }
    if (!floor || item <= -MAX_O_IDX)
        return nullptr;
    object_type *o = &o_list[-item];
    // A floor index may point at an object elsewhere in the world, so the place is compared as
    // well as the index.
    if (!o->k_idx || object_not_at(o, &p->wpos, p->px, p->py))
        return nullptr;
    return o;
}

bool forbids(const object_type *o, char command) { return inscription_forbids_command(o->note, command); }

bool kind_flags(const object_type *o, uint32_t *f3, uint32_t *f4)
{
    uint32_t f1, f2, f5, esp;
    get_object_flags(o, &f1, &f2, f3, f4, &f5, &esp);
    return true;
}

bool has_curse_no_drop(const object_type *o)
{
    uint32_t f3, f4;
    kind_flags(o, &f3, &f4);
    return (o->ident & IDENT_CURSED) && (f4 & TR4_CURSE_NO_DROP);
}

bool is_shirt(const object_type *o) { return o->tval == TV_SOFT_ARMOR && o->sval == SV_SHIRT; }

const char *take_off_phrase(int slot, bool whole)
{
    if (!whole || slot < INVEN_WIELD)
        return "Took off";
    switch (slot) {
    case INVEN_WIELD: return "You were wielding";
    case INVEN_BOW: return "You were shooting with";
    case INVEN_LITE: return "Light source was";
    case INVEN_AMMO: return "You were carrying in your quiver";
    case INVEN_TOOL: return "You were using";
    default: return "You were wearing";
    }
}

const char *drop_phrase(int slot, bool whole)
{
    if (!whole || slot < INVEN_WIELD)
        return "Dropped";
    switch (slot) {
    case INVEN_WIELD: return "Was wielding";
    case INVEN_BOW: return "Was shooting with";
    case INVEN_LITE: return "Light source was";
    default: return "Was wearing";
    }
}

const char *wield_phrase(int slot)
{
    switch (slot) {
    case INVEN_WIELD: return "You are wielding";
    case INVEN_BOW: return "You are shooting with";
    case INVEN_LITE: return "Your light source is";
    case INVEN_AMMO: return "In your quiver you have";
    case INVEN_TOOL: return "You are using";
    default: return "You are wearing";
    }
}

// The player gives up a form that the ring of mimicry held and that he could
// not take on his own. True when he changed back.
bool polymorph_ring_check(int Ind, player_type *p, int slot, const object_type *o)
{
    if (slot != INVEN_LEFT && slot != INVEN_RIGHT)
        return false;
    // The ring's pval holds the race it turns its wearer into, so a ring for another form leaves
    // the present one alone.
    if (o->tval != TV_RING || o->sval != SV_RING_POLYMORPH || o->pval != p->body_monster)
        return false;
    const monster_race_type *r = race_record(p->body_monster);
    if (!r)
        return false;
    // Both tests must be met to keep the form: for a race of level 30 that takes at least 30 kills
    // of it and a scaled mimicry skill of 30. Falling short in one changes him back.
    if (p->r_killed[p->body_monster] < r->level ||
        player_skill_scaled(p, SKILL_MIMIC, 100) < r->level) {
        msg_print(Ind, "You polymorph back to your normal form.");
        polymorph_into_form(Ind, 0, true);
        return true;
    }
    return false;
}

// Ends a wraith form that the object gave; 1 for the kind's flag, 2 for the
// artifact's, 0 when nothing ended.
int wraith_check(player_type *p, const object_type *o, bool artifact_too)
{
    if (!p->tim_wraith)
        return 0;
    // The timer is cut to 1, not 0, so the form is still running when this returns. The kind is
    // looked at first, so an artifact of a wraith kind gives 1.
    if (k_info && o->k_idx > 0 && o->k_idx < MAX_K_IDX && (k_info[o->k_idx].flags3 & TR3_WRAITH)) {
        p->tim_wraith = 1;
        return 1;
    }
    if (artifact_too && a_info && o->name1 > 0 && o->name1 < MAX_A_IDX &&
        (a_info[o->name1].flags3 & TR3_WRAITH)) {
        p->tim_wraith = 1;
        return 2;
    }
    return 0;
}

// Whether the inscription test is passed, taking the one-shot skip.
bool inscription_allows(const object_type *o, char command)
{
    bool skip = skip_inscription_check;
    // Cleared before the result is known, so the skip covers one test even when the inscription
    // would have allowed the command.
    skip_inscription_check = false;
    return skip || !forbids(o, command);
}

void say_slot(int Ind, const char *phrase, const char *name, int slot)
{
    msg_print_formatted(Ind, "%^s %s (%c).", phrase, name, index_to_label(slot));
}

void object_name_of(int Ind, char *buf, const object_type *o, int mode)
{
    describe_object(Ind, buf, o, 1, mode);
}

int penalty(const player_type *x, bool thief)
{
    // Adds up the handicaps that weigh on a theft. Stun counts in one of two steps and the rest
    // are summed: stun 60 with confusion and blindness gives 25 + 25 + 20 = 70.
    int pen = 0;
    if (x->stun > 50)
        pen = 25;
    else if (x->stun > 0)
        pen = 15;
    if (x->confused)
        pen += 25;
    if (x->image)
        pen += 10;
    if (x->blind)
        pen += 20;
    // Doubled in cmd_steal, this takes 2,000 off the thief's chance, as much as a paralysed victim
    // adds there.
    if (thief && x->paralyzed)
        pen += 1000;
    return pen;
}

int stat_index(const player_type *p, int stat)
{
    return std::clamp<int>(p->stat_ind[stat], 0, STAT_TABLE_SIZE - 1);
}

uint16_t add_misdeed(uint16_t counter, int d)
{
    // The sum is made in 32 bits and then cut: 65,530 + 20 stays at 65,535, where 16 bits would
    // have wrapped to 14.
    return (uint16_t)std::min<int32_t>(MISDEED_LIMIT, (int32_t)counter + d);
}

} // namespace

bool form_can_use_slot(int Ind, int slot)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return false;
    const monster_race_type *r = race_record(p->body_monster);
    bool shaman_spirit = p->pclass == CLASS_SHAMAN && r && (r->d_char == 'E' || r->d_char == 'G');
    // Druids, and shamans in an 'E' or 'G' form, are not judged by the form's body. Vampires are
    // kept out of the body part table as well but still count as being in a form further down.
    bool form_rules = r && p->pclass != CLASS_DRUID && !shaman_spirit;
    if (form_rules && p->prace != RACE_VAMPIRE) {
        if (slot < INVEN_WIELD || slot >= INVEN_TOTAL)
            return false;
        const uint8_t *b = r->body_parts;
        int weapon = b[0], torso = b[1], arms = b[2], finger = b[3], head = b[4], legs = b[5];
        switch (slot) {
        case INVEN_WIELD:
        case INVEN_BOW: return weapon > 0;
        // One finger is enough for the right ring, and the left needs a second.
        case INVEN_LEFT: return finger > 1;
        case INVEN_RIGHT: return finger > 0;
        case INVEN_NECK:
        case INVEN_HEAD: return head > 0;
        case INVEN_LITE: return weapon > 0 || finger > 0 || head > 0 || arms > 0;
        case INVEN_ARM:
        case INVEN_HANDS: return arms > 0;
        case INVEN_FEET: return legs > 0;
        case INVEN_TOOL: return weapon > 0 || arms > 0;
        default: return torso > 0;   // body, cloak, quiver
        }
    }
    if (slot < INVEN_WIELD || slot >= INVEN_TOTAL)
        return false;
    if (!p->fruit_bat)
        return true;
    // A vampire in a form keeps all equipment slots even with fruit_bat set; without a form the
    // list below applies to him as to anyone.
    if (form_rules && p->prace == RACE_VAMPIRE)
        return true;
    // What a bat can still wear: rings, neck, light, cloak, arm, head and tool. Weapon, bow,
    // hands, feet and quiver fall to the default and are refused.
    switch (slot) {
    case INVEN_LEFT:
    case INVEN_RIGHT:
    case INVEN_NECK:
    case INVEN_LITE:
    case INVEN_OUTER:
    case INVEN_ARM:
    case INVEN_HEAD:
    case INVEN_TOOL: return true;
    default: return false;
    }
}

bool find_pack_item_of_kind(int Ind, int tval, int *slot)
{
    player_type *p = player_at_index(Ind);
    if (!p || !slot)
        return false;
    for (int i = 0; i < INVEN_PACK; i++) {
        object_type *o = &p->inventory[i];
        if (o->k_idx && o->tval == tval && can_use(Ind, o)) {
            *slot = i;
            return true;
        }
    }
    return false;
}

void remove_forbidden_equipment(int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    for (int slot = INVEN_WIELD; slot < INVEN_TOTAL; slot++) {
        object_type *o = &p->inventory[slot];
        if (!o->k_idx || form_can_use_slot(Ind, slot))
            continue;
        uint32_t f3, f4;
        kind_flags(o, &f3, &f4);
        if (f3 & TR3_PERMA_CURSE)
            continue;
        // Each take-off skips the inscription test: the shape, not the
        // player, takes it off.
        skip_inscription_check = true;
        take_off_item(Ind, slot, 255);
    }
    skip_inscription_check = false;
}

// Whether the slot's object may leave it by the command of that inscription
// letter: not from an empty slot (which ends a one-shot skip of the test as
// well), nor against the inscription (the player is told).
static bool may_leave_slot(int Ind, const object_type *o, bool empty, char command)
{
    if (empty) {
        skip_inscription_check = false;
        return false;
    }
    if (!inscription_allows(o, command)) {
        msg_print(Ind, "The item's inscription prevents it.");
        return false;
    }
    return true;
}

// Cuts *amount to what the stack holds and makes *part a copy of that many;
// true when that is the whole stack.
static bool part_of_stack(const object_type *o, int *amount, object_type *part)
{
    *amount = std::min<int>(*amount, o->number);
    *part = *o;
    part->number = (uint8_t)*amount;
    return *amount == o->number;
}

// Curses are not tested here, so callers that care must do it first. When neither pack nor floor
// takes the object, it stays worn.
void take_off_item(int Ind, int slot, int amount)
{
    player_type *p = player_at_index(Ind);
    if (!p || amount <= 0 || slot < INVEN_WIELD || slot >= INVEN_TOTAL)
        return;
    object_type *o = &p->inventory[slot];
    if (!may_leave_slot(Ind, o, !o->k_idx, 't'))
        return;
    object_type copy;
    bool whole = part_of_stack(o, &amount, &copy);
    polymorph_ring_check(Ind, p, slot, o);
    wraith_check(p, o, true);

    char name[OBJECT_NAME_LEN];
    object_name_of(Ind, name, o, 3);
    // From here until change_inventory_count the stack exists twice. Every way out must either
    // take the original down or, like the return below, have placed no copy.
    int at = carry_into_pack(Ind, &copy);
    if (at >= 0) {
        pack_overflow(Ind);
        say_slot(Ind, take_off_phrase(slot, whole), name, at);
    } else {
        // No room in the pack: it falls at his feet, or stays on him.
        if (drop_player_object(Ind, &copy, 0, &p->wpos, p->py, p->px) == 0)
            return;
        say_slot(Ind, drop_phrase(slot, whole), name, slot);
    }
    change_inventory_count(Ind, slot, -amount);
    remove_empty_inventory_item(Ind, slot);
    gear_changed(p);
}

void drop_item(int Ind, int slot, int amount)
{
    player_type *p = player_at_index(Ind);
    if (!p || amount <= 0 || slot < 0 || slot >= INVEN_TOTAL || slot == INVEN_PACK)
        return;
    object_type *o = &p->inventory[slot];
    if (!may_leave_slot(Ind, o, !o->k_idx || o->number <= 0, 'd'))
        return;
    object_type copy;
    bool whole = part_of_stack(o, &amount, &copy);
    char name[OBJECT_NAME_LEN];
    // The charges leave with the copy only once it lies on the floor.
    if (o->tval == TV_WAND) {
        // A throwaway copy takes the first split, which only yields the share of charges; a
        // refused drop then leaves the wand stack as it was.
        object_type trial = *o;
        copy.pval = (int16_t)split_wand_charges(&trial, amount);
    }
    object_name_of(Ind, name, &copy, 3);
    int placed = drop_player_object(Ind, &copy, 0, &p->wpos, p->py, p->px);
    if (placed == 0) {
        msg_print(Ind, "There is no room here to drop it.");
        return;
    }
    if (o->tval == TV_WAND)
        split_wand_charges(o, amount);
    if (polymorph_ring_check(Ind, p, slot, o))
        server_log("DROP_EXPLOIT (poly): %s dropped %s\n", p->name, name);
    switch (wraith_check(p, o, true)) {
    case 1: server_log("DROP_EXPLOIT (wraith): %s dropped %s\n", p->name, name); break;
    case 2: server_log("DROP_EXPLOIT (wraith, art): %s dropped %s\n", p->name, name); break;
    default: break;
    }
    say_slot(Ind, drop_phrase(slot, whole), name, slot);
    change_inventory_count(Ind, slot, -amount);
    report_inventory_item(Ind, slot);
    remove_empty_inventory_item(Ind, slot);
    if (slot >= INVEN_WIELD)
        gear_changed(p);
}

void cmd_take_off(int Ind, int item)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    object_type *o = (item >= INVEN_WIELD && item < INVEN_TOTAL) ? &p->inventory[item] : nullptr;
    if (!o || !o->k_idx)
        return;
    // Two letters guard a worn object: 'T' stops only this command, and 't' is tested in
    // take_off_item and so stops other take-offs too.
    if (forbids(o, 'T')) {
        msg_print(Ind, "The item's inscription prevents it.");
        return;
    }
    if ((o->ident & IDENT_CURSED) && !is_admin(p)) {
        msg_print(Ind, "Hmmm, it seems to be cursed.");
        return;
    }
    spend_action(p, true);
    take_off_item(Ind, item, 255);
}

void cmd_wield(int Ind, int item)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    object_type *o = item_object(p, item, false, true);
    if (!o)
        return;
    if (forbids(o, 'w')) {
        msg_print(Ind, "The item's inscription prevents it.");
        return;
    }
    int slot = get_wield_slot(Ind, o);
    if (slot < INVEN_WIELD || !form_can_use_slot(Ind, slot)) {
        msg_print(Ind, "You may not wield that item.");
        return;
    }
    if (!can_use_verbose(Ind, o))
        return;
    object_type *worn = &p->inventory[slot];
    char name[OBJECT_NAME_LEN];
    // A cursed object in the way blocks the swap for administrators as well, unlike in
    // cmd_take_off.
    if (worn->k_idx && (worn->ident & IDENT_CURSED)) {
        object_name_of(Ind, name, worn, 0);
        msg_print_formatted(Ind, "The %s you are %s appears to be cursed.", name,
                            describe_slot_use(Ind, slot));
        return;
    }
    uint32_t f3, f4;
    kind_flags(o, &f3, &f4);
    // The two-handed rule is tested from both sides: here for such a weapon while a shield is on,
    // and next for a shield while such a weapon is wielded.
    if ((f4 & TR4_MUST2H) && p->inventory[INVEN_ARM].k_idx) {
        object_name_of(Ind, name, o, 0);
        msg_print_formatted(Ind, "You cannot wield your %s with a shield.", name);
        return;
    }
    if (o->tval == TV_SHIELD && p->inventory[INVEN_WIELD].k_idx) {
        uint32_t w3, w4;
        kind_flags(&p->inventory[INVEN_WIELD], &w3, &w4);
        if (w4 & TR4_MUST2H) {
            object_name_of(Ind, name, o, 0);
            msg_print_formatted(Ind, "You cannot wield your %s with a two-handed weapon.", name);
            return;
        }
    }
    // Tested before anything moves. take_off_item would refuse on the same letter, but by then the
    // new object would have left the pack or floor.
    if (worn->k_idx && forbids(worn, 't')) {
        msg_print(Ind, "The item's inscription prevents it.");
        return;
    }
    if (!p->total_winner && !is_admin(p)) {
        if (o->name1 == ART_MORGOTH) {
            msg_print(Ind, "You are blasted by the Crown's power!");
            // The old value is put back rather than 0, so a bypass already in force outlasts this
            // hit.
            uint8_t saved = bypass_invuln;
            bypass_invuln = 1;
            take_hit(Ind, 10000, "the Massive Iron Crown of Morgoth", 0);
            bypass_invuln = saved;
            return;
        }
        if (o->name1 == ART_GROND) {
            msg_print(Ind, "You are far too weak to wield the mighty Grond.");
            return;
        }
    }
    // The tests above hold for one slot only, so after the hooks an object that now belongs in
    // another slot is given up.
    invoke_hooks(HOOK_WIELD, "d", Ind);
    // The hooks may have changed the pack: the object is looked up again.
    if (!(o = item_object(p, item, false, true)) || get_wield_slot(Ind, o) != slot)
        return;
    spend_action(p);

    object_type copy = *o;
    // Ammunition goes to the quiver as a whole stack; of other objects one is taken and the rest
    // stays behind.
    copy.number = (uint8_t)(slot == INVEN_AMMO ? o->number : 1);
    // The new object leaves its place first, so a single object frees the pack slot that the
    // replaced one may need.
    if (item >= 0) {
        change_inventory_count(Ind, item, -copy.number);
        remove_empty_inventory_item(Ind, item);
    } else {
        change_floor_count(-item, -copy.number);
        remove_empty_floor_item(-item);
    }
    worn = &p->inventory[slot];
    if (worn->k_idx && worn->tval == TV_AMULET && worn->sval == SV_AMULET_HERMIT &&
        copy.tval == TV_AMULET && copy.sval == SV_AMULET_ARENA_CHAMPION) {
        // The worn hermit's amulet takes up the champion's bonus and stays on: 3 and 2 give 5,
        // held to 16 bits. The second amulet is used up, having already left the pack or floor.
        worn->bpval = (int16_t)std::clamp<int>(worn->bpval + copy.bpval, INT16_MIN, INT16_MAX);
        gear_changed(p);
        return;
    }
    if (worn->k_idx) {
        if (slot == INVEN_AMMO && can_stack_objects(Ind, &copy, worn, STACK_TOLERATE_BONUS)) {
            // The worn ammunition is added to the copy, which then takes the slot. Its weight and
            // its place in the equipment count go off here because the merged stack is counted in
            // full below: with 10 worn and 15 new, 10 go off and 25 come on.
            merge_object_stacks(Ind, &copy, worn);
            p->total_weight -= worn->number * worn->weight;
            wipe_object(worn);
            p->equip_cnt--;
        } else {
            take_off_item(Ind, slot, 255);
        }
    }
    worn = &p->inventory[slot];
    if (worn->k_idx) {
        // It could not come off (a full pack and no room at his feet): the
        // new object goes back where it came from.
        if (carry_into_pack(Ind, &copy) < 0)
            drop_player_object(Ind, &copy, 0, &p->wpos, p->py, p->px);
        return;
    }
    *worn = copy;
    p->total_weight += copy.weight * copy.number;
    p->equip_cnt++;
    object_name_of(Ind, name, worn, 3);
    say_slot(Ind, wield_phrase(slot), name, slot);
    kind_flags(worn, &f3, &f4);
    // Some objects become cursed by being put on; the message and the sensed mark below then apply
    // as for one that was cursed already.
    if (f3 & TR3_AUTO_CURSE)
        worn->ident |= IDENT_CURSED;
    if (worn->ident & IDENT_CURSED) {
        msg_print(Ind, "Oops! It feels deathly cold!");
        worn->ident |= IDENT_SENSED;
    }
    gear_changed(p);
}

void cmd_drop(int Ind, int item, int amount)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    object_type *o = item_object(p, item, true, false);
    if (!o || amount <= 0)
        return;
    if (forbids(o, 'd')) {
        msg_print(Ind, "The item's inscription prevents it.");
        return;
    }
    // Except for administrators, a worn cursed object cannot leave this way, while one in the pack
    // is held back only by the no-drop curse.
    if ((o->ident & IDENT_CURSED) && !is_admin(p)) {
        if (item >= INVEN_WIELD) {
            msg_print(Ind, "Hmmm, it seems to be cursed.");
            return;
        }
        if (has_curse_no_drop(o)) {
            msg_print(Ind, "Hmmm, you seem to be unable to drop it.");
            return;
        }
    }
    if (p->inval) {
        msg_print(Ind, "You may not drop items. Ask an admin to validate your account.");
        return;
    }
    // Apart from the exempt curiosities, objects dropped by a character below the configured level
    // get level 0. It is set on the stack in the slot, so the copy made in drop_item carries it
    // and so does any remainder.
    if (p->lev < cfg.newbies_cannot_drop && !is_admin(p) &&
        !(o->tval == TV_CURIOSITY && o->sval > 8))
        o->level = 0;
    spend_action(p, true);
    drop_item(Ind, item, amount);
}

void cmd_drop_gold(int Ind, int32_t amount)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    if (p->lev < cfg.newbies_cannot_drop && !is_admin(p)) {
        msg_print(Ind, "You are not experienced enough to drop gold.");
        return;
    }
    if (p->inval) {
        msg_print(Ind, "You may not drop gold. Ask an admin to validate your account.");
        return;
    }
    if (amount <= 0)
        return;
    if (amount > p->au) {
        msg_print(Ind, "You do not have that much gold.");
        return;
    }
    int k = gold_kind_for_amount(amount);
    if (k <= 0 || k >= MAX_K_IDX || !k_info)
        return;
    object_type gold{};
    prepare_object(&gold, k);
    gold.pval = amount;
    gold.owner = p->id;
    gold.owner_mode = p->mode;
    if (drop_object_near(&gold, 0, &p->wpos, p->py, p->px) <= 0) {
        msg_print(Ind, "There is no room here to drop it.");
        return;
    }
    // The purse is charged only after the pile lies on the floor; a failed drop costs neither gold
    // nor the action.
    p->au -= amount;
    const char *kind = k_name ? k_name + k_info[k].name_offset : "gold";
    msg_print_formatted(Ind, "You drop %ld pieces of %s.", (long)amount, kind);
    if (amount > 9999)
        server_log("Gold dropped (%ld by %s at %d,%d,%d).\n", (long)amount, p->name, p->wpos.wx,
                   p->wpos.wy, p->wpos.wz);
    p->redraw |= PR_GOLD;
    p->window |= PW_PLAYER;
    spend_action(p);
}

void cmd_destroy(int Ind, int item, int amount)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    object_type *o = item_object(p, item, true, true);
    if (!o || amount <= 0)
        return;
    // Never more than the stack holds (a wand's charges follow the count).
    amount = std::min<int>(amount, o->number);
    // The name is built from a copy with the count set to the amount, so the messages speak of
    // what is destroyed and not of the whole stack.
    object_type shown = *o;
    shown.number = (uint8_t)amount;
    char name[OBJECT_NAME_LEN];
    object_name_of(Ind, name, &shown, 3);
    if (forbids(o, 'k')) {
        msg_print(Ind, "The item's inscription prevents it.");
        return;
    }
    // The action is spent before the tests below, so an attempt that a curse or an artifact turns
    // away still costs it.
    spend_action(p);
    if (!is_admin(p)) {
        if (has_curse_no_drop(o)) {
            msg_print(Ind, "Hmmm, you seem to be unable to destroy it.");
            return;
        }
        if (o->name1) {
            msg_print_formatted(Ind, "You cannot destroy %s.", name);
            // The failed attempt tells the player what he holds: the artifact is marked as sensed
            // and inscribed "terrible" when cursed or broken, else "special". If the string cannot
            // be stored, the old inscription stays.
            o->ident |= IDENT_SENSED;
            int16_t note = intern_string((o->ident & (IDENT_CURSED | IDENT_BROKEN)) ? "terrible"
                                                                                   : "special");
            if (note)
                o->note = (uint16_t)note;
            p->notice |= PN_COMBINE_PACK;
            p->window |= PW_INVENTORY | PW_EQUIPMENT;
            return;
        }
        if (o->tval == TV_KEY) {
            msg_print_formatted(Ind, "You cannot destroy %s.", name);
            return;
        }
        if ((o->ident & IDENT_CURSED) && item >= INVEN_WIELD) {
            msg_print(Ind, "Hmm, that seems to be cursed.");
            return;
        }
    }
    if (item >= 0 && polymorph_ring_check(Ind, p, item, o))
        server_log("DESTROY_EXPLOIT (poly): %s destroyed %s\n", p->name, name);
    if (wraith_check(p, o, false))
        server_log("DESTROY_EXPLOIT (wraith): %s destroyed %s\n", p->name, name);
    msg_print_formatted(Ind, "You destroy %s.", name);
    if (o->name1 > 0 && o->name1 < 255)
        release_artifact(o->name1);
    if (o->tval == TV_WAND)
        split_wand_charges(o, amount);
    take_from_item(Ind, item, amount);
    if (item >= INVEN_WIELD)
        gear_changed(p);
}

void cmd_observe(int Ind, int item)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    object_type *o = item_object(p, item, true, true);
    if (!o)
        return;
    if (o->ident & IDENT_STORE) {
        if (!examine_object(Ind, o))
            msg_print(Ind, "You see nothing special.");
        return;
    }
    char name[OBJECT_NAME_LEN];
    object_name_of(Ind, name, o, 3);
    msg_print_formatted(Ind, "%s", name);
    // Longer names get a second message with the part from character 78 on: 90 characters leave
    // 13.
    if (std::strlen(name) > 77)
        msg_print_formatted(Ind, "%s", name + 77);
    // Anything that goes to the wield slot counts as a weapon, so one of a type not listed below
    // gets no type line but still gets its blows.
    bool weapon = get_wield_slot(Ind, o) == INVEN_WIELD;
    switch (o->tval) {
    case TV_HAFTED: msg_print(Ind, "It's a hafted weapon."); break;
    case TV_POLEARM: msg_print(Ind, "It's a polearm."); break;
    case TV_SWORD: msg_print(Ind, "It's a sword-type weapon."); break;
    case TV_AXE: msg_print(Ind, "It's an axe-type weapon."); break;
    default:
        if (!weapon)
            msg_print(Ind, "You have no special knowledge about that item.");
        break;
    }
    uint32_t f3, f4;
    kind_flags(o, &f3, &f4);
    if (f4 & TR4_SHOULD2H)
        msg_print(Ind, "It can be wielded two-handed.");
    if (f4 & TR4_MUST2H)
        msg_print(Ind, "It must be wielded two-handed.");
    if (f4 & TR4_COULD2H)
        msg_print(Ind, "It may be wielded two-handed.");
    if (weapon) {
        int blows = count_weapon_blows(Ind, o);
        msg_print_formatted(Ind, "With it, you can usually attack %d time%s/turn.", blows,
                            blows > 1 ? "s" : "");
    }
}

void cmd_uninscribe(int Ind, int item)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    object_type *o = item_object(p, item, true, true);
    if (!o)
        return;
    if (!o->note) {
        msg_print(Ind, "That item had no inscription to remove.");
        return;
    }
    if (is_shirt(o) && !is_admin(p)) {
        msg_print(Ind, "Cannot uninscribe shirts.");
        return;
    }
    msg_print(Ind, "Inscription removed.");
    o->note = 0;
    p->notice |= PN_COMBINE_PACK;
    p->window |= PW_INVENTORY | PW_EQUIPMENT;
}

void cmd_inscribe(int Ind, int item, const char *inscription)
{
    player_type *p = player_at_index(Ind);
    if (!p || !inscription)
        return;
    object_type *o = item_object(p, item, true, true);
    if (!o)
        return;
    if (is_shirt(o) && !is_admin(p)) {
        msg_print(Ind, "Cannot inscribe shirts.");
        return;
    }
    // Control bytes and the colour escape would garble every display of it.
    std::string text(inscription);
    // The casts matter where char is signed: bytes from 0x80 up would be negative, count as below
    // 32 and be blanked.
    for (char &c : text)
        if ((unsigned char)c < 32 || (unsigned char)c == 0x7F || (unsigned char)c == 0xFF)
            c = ' ';
    int16_t note = intern_inscription(text.c_str());
    // Note 0 is accepted for an empty text, which clears the inscription; with any other text it
    // means that nothing was stored.
    if (!note && !text.empty()) {
        msg_print(Ind, "There is no room left for new inscriptions.");
        return;
    }
    char name[OBJECT_NAME_LEN];
    object_name_of(Ind, name, o, 3);
    msg_print_formatted(Ind, "Inscribing %s.", name);
    msg_print(Ind, "");
    o->note = (uint16_t)note;
    p->notice |= PN_COMBINE_PACK;
    p->window |= PW_INVENTORY | PW_EQUIPMENT;
}

void cmd_steal(int Ind, int dir)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    level_cave cave = find_level_cave(&p->wpos);
    if (!cave)
        return;
    if (p->ghost || p->tim_wraith) {
        msg_print(Ind, "You cannot steal things!");
        return;
    }
    if (!valid_direction(dir) || dir == 5)
        return;
    int y = p->py + ddy[dir], x = p->px + ddx[dir];
    // Players stand in the occupant field as negative indexes: -7 is player 7. Zero and above are
    // no player, and the thief's own index is left out.
    int occ = (y >= 0 && y < MAX_HGT && x >= 0 && x < MAX_WID) ? cave[y][x].occupant : 0;
    player_type *q = (occ < 0 && -occ != Ind) ? player_at_index(-occ) : nullptr;
    if (!q) {
        msg_print(Ind, "You see nothing there to steal from.");
        return;
    }
    int Q = -occ;
    leave_afk(Ind, p);
    bool p_ever = p->mode & MODE_EVERLASTING, q_ever = q->mode & MODE_EVERLASTING;
    // With the setting at 1, only theft by an ordinary player from an everlasting one is refused;
    // from 2 on it is refused both ways.
    if (p_ever != q_ever) {
        if (p_ever && cfg.charmode_trading_restrictions > 1) {
            msg_print(Ind, "You can only steal from everlasting players.");
            return;
        }
        if (!p_ever && cfg.charmode_trading_restrictions > 0) {
            msg_print(Ind, "You cannot steal from everlasting players.");
            return;
        }
    }
    if (p->pstealing) {
        msg_print(Ind, "You're still not calm enough to steal again..");
        return;
    }
    if (q->afk) {
        msg_print(Ind, "For sportsmanship you may not steal from players who are AFK.");
        return;
    }
    // The level gap, at least 1, is the weight of the deed. steal_penalty grows only when the gap
    // is above 5: level 30 against 20 adds 10, against 25 nothing.
    int d = p->lev > q->lev ? p->lev - q->lev : 1;
    if (q->lev + 5 < p->lev)
        p->steal_penalty = add_misdeed(p->steal_penalty, d);
    if (p->wpos.wz == 0 && worldpos_in_world(&p->wpos) &&
        wild_grid[p->wpos.wy][p->wpos.wx].terrain == TERRAIN_TOWN)
        p->town_steal_penalty = add_misdeed(p->town_steal_penalty, d);
    else
        p->town_steal_penalty = (uint16_t)MISDEED_LIMIT;
    // All 23 pack slots are taken; the theft stops here even if the dice would have gone for gold.
    if (p->inven_cnt > 22) {
        msg_print(Ind, "You have no room to steal anything.");
        return;
    }

    int pen_p = penalty(p, true), pen_q = penalty(q, false);
    // Dexterity table values of 40 and 30 and a confused victim give 3 * 10 + 2 * 25 = 80. In
    // notice the same handicap counts once and the other way: intelligence bonus 8 against stealth
    // 5 gives 15 - 25 = -10.
    int chance = 3 * (dex_balance_table[stat_index(p, A_DEX)] - dex_balance_table[stat_index(q, A_DEX)]) +
                 2 * (pen_q - pen_p);
    int notice = 5 * (spell_stat_bonus[stat_index(q, A_INT)] - p->skill_stl) - (pen_q - pen_p);
    if (q->paralyzed) {
        // These swamp the dexterity and skill terms, so against an able thief the chance normally
        // ends at its cap of 95 and notice at its floor of 5.
        chance += 2000;
        notice -= 1000;
    }
    if (player_skill_level(p, SKILL_STEALING) > 0) {
        int s = player_skill_scaled(p, SKILL_STEALING, 150);
        chance += s;
        notice -= s;
    }
    if (player_skill_level(q, SKILL_STEALING) > 0) {
        int s = player_skill_scaled(q, SKILL_STEALING, 100);
        chance -= s;
        notice += s;
    }
    chance = std::clamp(chance, 2, 95);

    if (rand_int(100) >= chance) {
        msg_print(Ind, "You fail to steal anything.");
        server_log("Stealing: %s fails to steal from %s.\n", p->name, q->name);
        // A failed try is far easier to notice: at least 5 + 50, so 55 in 100.
        notice = std::max(notice, 5);
        if (rand_int(100) < notice + 50)
            msg_print_formatted(Q, "\xffrYou notice %s try to steal from you!", p->name);
    } else if (rand_int(100) > 24) {
        // Results 25 to 99 lead here, so three in four successes go for an object and the rest for
        // gold.
        if (q->inven_cnt > 0) {
            // Counts on the pack being filled from slot 0 without gaps; the cap keeps the choice
            // off the equipment slots.
            int slot = rand_int(std::min<int>(q->inven_cnt, INVEN_PACK));
            object_type *o = &q->inventory[slot];
            int weight = o->weight;
            char name[OBJECT_NAME_LEN];
            object_name_of(Q, name, o, 3);
            const object_type *tool = &q->inventory[INVEN_TOOL];
            if (tool->k_idx && tool->tval == TV_TOOL && tool->sval == SV_TOOL_SATCHEL_LOCK &&
                rand_int(100) < 70) {
                msg_print(Ind, "Your attempt to steal was interfered with by a strange device!");
                notice += 50;
                server_log("Stealing: %s fails to steal from %s (chance %d%%): theft prevention.\n",
                           p->name, q->name, chance);
            } else if (cfg.anti_arts_hoard && o->name1 >= 1 && o->name1 <= 254 &&
                       (q->exp > p->exp || rand_int(500) > chance)) {
                // When the hoarding setting is on, an artifact always evades a thief with less
                // experience than its holder. Otherwise it evades when rand_int(500) exceeds the
                // chance: at 95 that is 404 of 500 results.
                msg_print(Ind, "The object itself seems to evade your hand!");
                server_log("Stealing: %s fails to steal from %s (chance %d%%): true artifact.\n",
                           p->name, q->name, chance);
            } else {
                object_type loot = *o;
                loot.number = 1;
                if (o->tval == TV_WAND) {
                    object_type trial = *o;
                    loot.pval = (int16_t)split_wand_charges(&trial, 1);
                }
                // The loot must be in the thief's pack before the victim's stack gives up the
                // piece or its charges; if it is not taken in, the victim loses nothing.
                if (carry_into_pack(Ind, &loot) >= 0) {
                    if (o->tval == TV_WAND)
                        split_wand_charges(o, 1);
                    char stolen[OBJECT_NAME_LEN];
                    object_name_of(Ind, stolen, &loot, 3);
                    change_inventory_count(Q, slot, -1);
                    remove_empty_inventory_item(Q, slot);
                    msg_print_formatted(Ind, "You stole %s.", stolen);
                    server_log("Stealing: %s steals item %s from %s (chance %d%%).\n", p->name,
                               stolen, q->name, chance);
                } else {
                    msg_print(Ind, "You have no room to steal anything.");
                }
            }
            // Heavy objects are easier to notice: 10 with a weight of 30 gives 40. The roll is
            // made even when nothing was taken.
            notice = std::max(notice + weight, 5);
            if (rand_int(100) < notice)
                msg_print_formatted(Q, "\xffrYou notice %s stealing %s!", p->name, name);
        } else {
            msg_print(Ind, "You fail to steal anything.");
        }
    } else {
        // A tenth, rounded down, so fewer than 10 gold yield nothing.
        int32_t amount = q->au / 10;
        const object_type *tool = &q->inventory[INVEN_TOOL];
        if (tool->k_idx && tool->tval == TV_TOOL && tool->sval == SV_TOOL_MONEY_BELT &&
            rand_int(100) < 70) {
            msg_print(Ind, "You couldn't find any money!");
            server_log("Stealing: %s fails to steal %d gold from %s (chance %d%%): money belt.\n",
                       p->name, 0, q->name, chance);
            amount = 0;
        } else if (amount) {
            // The thief's gold stops at the 32-bit limit, and the victim loses only what the thief
            // could take up. With 100 short of the limit and 500 at stake, 100 change hands.
            int64_t held = std::min<int64_t>((int64_t)p->au + amount, INT32_MAX);
            amount = (int32_t)(held - p->au);
            q->au -= amount;
            p->au = (int32_t)held;
            p->redraw |= PR_GOLD;
            q->redraw |= PR_GOLD;
            msg_print_formatted(Ind, "You steal %ld gold.", (long)amount);
            server_log("Stealing: %s steals %d gold from %s (chance %d%%).\n", p->name, (int)amount,
                       q->name, chance);
        }
        notice = std::max(notice, 5);
        if (rand_int(100) < notice)
            msg_print_formatted(Q, "\xffrYou notice %s stealing %ld gold!", p->name, (long)amount);
    }
    // The player is looked up anew before the wait is set. It applies after success and failure
    // alike; the refusals above returned earlier and cost no wait.
    if ((p = player_at_index(Ind))) {
        p->pstealing = STEAL_PAUSE;
        spend_action(p);
    }
}
