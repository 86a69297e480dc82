/*
 * Handles what a grid does to the player standing on it: naming or taking the object on top,
 * finding hidden things next to him, and setting off a trap. A pick-up looks the floor object up,
 * audits it and sends it down the gold path or the object path, where the account and
 * character-mode rules come before anything is taken. Objects go to the quiver if they fit there,
 * otherwise to the pack, and may then be identified by an inscribed item. The floor object is
 * deleted only after its contents have been credited or copied, because every step before that
 * still reads it by index.
 */
#include "cmd/pickup.h"

#include "core/intern.h"
#include "core/memory.h"
#include "core/log.h"
#include "core/message.h"
#include "core/rand.h"
#include "core/server_packets.h"
#include "core/speed_tables.h"
#include "data/config.h"
#include "data/info_terrain.h"
#include "magic/item_damage.h"
#include "magic/project.h"
#include "object/drop.h"
#include "object/ego.h"
#include "object/flavour.h"
#include "object/object.h"
#include "object/object_magic.h"
#include "object/object_make.h"
#include "object/object_flag_bits.h"
#include "object/object_name.h"
#include "object/object_value.h"
#include "object/pack.h"
#include "object/tval.h"
#include "player/account.h"
#include "player/guild.h"
#include "player/id_table.h"
#include "player/pending.h"
#include "player/player.h"
#include "player/skills.h"
#include "world/cave.h"
#include "world/display.h"
#include "world/feature.h"
#include "world/grid_special.h"
#include "world/level_util.h"
#include "world/traps.h"
#include "world/view.h"
#include "world/worldpos.h"

#include <cstring>
#include <string>

namespace {

// The last pack slot that identification by an inscribed item visits.
constexpr int PACK_LAST_SLOT = 22;

// Callers must check this before using the helpers below: those index the level's cave with py and
// px and test neither the pointer nor the bounds again.
bool on_level(const player_type *p)
{
    return find_level_cave(&p->wpos) && p->py >= 0 && p->py < MAX_HGT && p->px >= 0 &&
           p->px < MAX_WID;
}

// The grid's first object, 0 when it has none or the index is out of range.
int first_object_here(const player_type *p)
{
    // Relies on on_level() having held, since the cave pointer is dereferenced at once.
    int o = find_level_cave(&p->wpos)[p->py][p->px].first_object;
    return (o > 0 && o < MAX_O_IDX) ? o : 0;
}

// A text for the logs: control bytes become '?', so a name or an
// inscription cannot start a line of its own.
std::string log_text(const char *s)
{
    // A null pointer gives an empty text. The unsigned cast in the loop keeps bytes above 127 as
    // they are; as signed chars they would be negative, count as below 32 and turn into '?'.
    std::string out = s ? s : "";
    for (char &c : out)
        if ((unsigned char)c < 32 || c == 127)
            c = '?';
    return out;
}

bool cannot_see(int Ind, const player_type *p) { return p->blind || no_lite(Ind); }

// Drops the marks that only matter while an object lies on a grid. It is applied to the floor
// object before it is carried and again to the carried one, which may be an older stack it has
// joined.
void clear_floor_marks(object_type *o)
{
    o->floor_age = 0;
    o->keep_on_floor = 0;
}

void name_with_article(int Ind, char *buf, const object_type *o)
{
    describe_object(Ind, buf, o, 1, 3);
}

// "You feel ... here." or "You see ....", with " on a pile" when more lies
// on the grid.
void tell_what_lies_here(int Ind, const player_type *p, const object_type *o, const char *name)
{
    // A non-zero next_object means that at least one more object lies under this one.
    const char *pile = o->next_object ? " on a pile" : "";
    if (cannot_see(Ind, p))
        msg_print_formatted(Ind, "You feel %s%s here.", name, pile);
    else
        msg_print_formatted(Ind, "You see %s%s.", name, pile);
}

// The kind becomes aware and the object known: auto_id, and the device or
// scroll a new object is identified with at the pick-up.
void recognise_object(int Ind, object_type *o)
{
    mark_kind_aware(Ind, o);
    mark_object_known(o);
}

// The floor object he looks at: known at once with auto_id, and its name.
object_type *look_at(int Ind, const player_type *p, int o_idx, char *name)
{
    // The index must already be range-checked, as first_object_here() does, and name must hold
    // OBJECT_NAME_LEN bytes. Recognition comes before naming so that the text already reflects
    // what auto_id has revealed.
    object_type *o = &o_list[o_idx];
    if (p->auto_id)
        recognise_object(Ind, o);
    name_with_article(Ind, name, o);
    return o;
}

// The ring, potion and weapon audits of every pick-up, also when he only
// looks.
void audit_object(const player_type *p, object_type *o)
{
    // The log line is written in two halves around determine_level_req(): the first call ends
    // without a newline and shows the old level, the second adds the new one. Anything logged in
    // between would land in the middle of the line.
    if (o->tval == TV_RING && o->sval == SV_RING_SPEED && o->level <= 29 && o->bpval > 0) {
        server_log("HACK-SPEEDREQ: %s(%d) ring (+%d): %d -> ", log_text(p->name).c_str(), p->lev,
                   o->bpval, o->level);
        determine_level_req(70, o);
        server_log("%d.\n", o->level);
    }
    if (o->tval == TV_POTION && o->sval >= SV_POTION_GAIN_FIRST && o->sval <= SV_POTION_GAIN_LAST &&
        o->level <= 27) {
        server_log("HACK-STATPOT: %s(%d) potion: %d -> ", log_text(p->name).c_str(), p->lev,
                   o->level);
        determine_level_req(20, o);
        server_log("%d.\n", o->level);
    }
    // Unlike the two audits above, this one sets the level requirement outright, to 0, and does so
    // on every look or pick-up.
    if (o->tval == TV_SWORD && o->sval == SV_SWORD_RUNEBLADE && o->name2 == EGO_HOSTILE_TO_ALL) {
        server_log("HACK-STORMBRINGER.\n");
        o->level = 0;
    }
}

// Who the owner of a transfer was, for the two logs.
struct former_owner {
    std::string name;       // empty when the id is no longer known
    int level;
    std::string account;    // empty when none is found
};

// Collects what is still known of a player id. An unknown name or account becomes an empty string,
// which the log functions replace with a placeholder.
former_owner owner_of(int32_t id)
{
    former_owner o;
    const char *n = player_id_name(id);
    o.name = n ? log_text(n) : "";
    o.level = player_id_level(id);
    char *a = player_id_account_name(id);
    if (a) {
        // The account name is copied before string_release() gives the buffer back; the struct
        // keeps no pointer to it.
        o.account = log_text(a);
        string_release(a);
    }
    return o;
}

// Flags a transfer from a much higher character to one of level 39 or less. A level 20 taker is
// flagged for a former owner of level 28 (27 < 28) but not of level 27. An owner whose name is
// unknown is never flagged.
bool suspicious(const player_type *p, const former_owner &o)
{
    return p->lev + 7 < o.level && p->lev <= 39 && !o.name.empty();
}

// Writes the same transfer twice: the server log gets the place, the cheeze log gets the accounts.
// Both carry the verdict of suspicious(), the first as a prefix and the second by upper case.
void log_gold_transfer(const player_type *p, int32_t owner, int64_t amount)
{
    former_owner o = owner_of(owner);
    bool cheezy = suspicious(p, o);
    std::string me = log_text(p->name), acct = log_text(p->accountname);
    const char *t = log_timestamp();
    server_log("%s %sMoney transaction: %ldau from %s(%d) to %s(%d) at (%d,%d,%d)\n", t,
               cheezy ? "-CHEEZY- " : "", (long)amount,
               o.name.empty() ? "(Dead player)" : o.name.c_str(), o.level, me.c_str(), p->lev,
               p->wpos.wx, p->wpos.wy, p->wpos.wz);
    cheeze_log("%s %s %s(%d,%s) %s(%d,%s) %ld\n", log_timestamp(), cheezy ? "GOLD" : "gold",
               o.name.empty() ? "(---)" : o.name.c_str(), o.level,
               o.account.empty() ? "(---)" : o.account.c_str(), me.c_str(), p->lev, acct.c_str(),
               (long)amount);
}

// Reads the former owner from obj itself, so it has to run while the object still carries that
// owner's id.
void log_object_transfer(int Ind, const player_type *p, object_type *obj)
{
    former_owner o = owner_of(obj->owner);
    bool cheezy = suspicious(p, o);
    char full[OBJECT_NAME_LEN];
    describe_object_known(Ind, full, obj, 1, 3);
    std::string name = log_text(full), me = log_text(p->name), acct = log_text(p->accountname);
    const char *t = log_timestamp();
    server_log("%s %sItem transaction from %s(%d) to %s(%d) at (%d,%d,%d):\n  %s\n", t,
               cheezy ? "-CHEEZY- " : "", o.name.empty() ? "(Dead player)" : o.name.c_str(),
               o.level, me.c_str(), p->lev, p->wpos.wx, p->wpos.wy, p->wpos.wz, name.c_str());
    cheeze_log("%s %s %s(%d,%s) %s(%d,%s) %lld(%d%%) %s\n", log_timestamp(),
               cheezy ? "ITEM" : "item", o.name.empty() ? "(---)" : o.name.c_str(), o.level,
               o.account.empty() ? "(---)" : o.account.c_str(), me.c_str(), p->lev, acct.c_str(),
               (long long)compute_real_value(Ind, obj), obj->discount, name.c_str());
}

// The character-mode rules of taking from another; true when he may go on.
// Exempt kinds are mended in place and pass.
bool mode_rules_allow(int Ind, player_type *p, object_type *o, bool gold)
{
    // Setting 0 refuses nothing, 1 keeps everlasting players' goods from others, and 2 or more
    // also works the other way round. Objects without an owner pass at every setting.
    int r = cfg.charmode_trading_restrictions;
    bool mine_everlasting = p->mode & MODE_EVERLASTING;
    bool theirs_everlasting = o->owner_mode & MODE_EVERLASTING;
    const char *refusal = nullptr;
    if (r >= 1 && o->owner && theirs_everlasting && !mine_everlasting)
        refusal = gold ? "You cannot take money of everlasting players."
                       : "You cannot take items of everlasting players.";
    else if (r >= 2 && o->owner && !theirs_everlasting && mine_everlasting)
        refusal = gold ? "You cannot take money of non-everlasting players."
                       : "You cannot take items of non-everlasting players.";
    if (!refusal)
        return true;
    if (!gold) {
        if (o->tval == TV_SCROLL && o->sval == SV_SCROLL_HOMEWARD_CALL) {
            // The exempt scroll passes as a single, fully discounted one, whatever the size of the
            // stack. The taker's mode is stamped on it only if his level meets its requirement;
            // otherwise it keeps the old mode but may still be taken.
            o->number = 1;
            o->discount = 100;
            if (o->level <= p->lev)
                o->owner_mode = p->mode;
            return true;
        }
        if (o->tval == TV_CURIOSITY && o->sval >= SV_BALL) {
            if (o->level <= p->lev)
                o->owner_mode = p->mode;
            return true;
        }
        if (o->tval == TV_AMULET && o->sval == SV_AMULET_ARENA_CHAMPION) {
            o->owner_mode = p->mode;
            return true;
        }
    }
    // An admin gets the refusal text too, but the true result lets him go on.
    msg_print(Ind, refusal);
    return is_admin(p);
}

// The pack slot of the object that went in at `slot`, found again after the
// pack may have moved (an identifying scroll used up, a device unstacked).
int find_slot_again(int Ind, int slot, const object_type &taken)
{
    player_type *p = player_at_index(Ind);
    const object_type &at = p->inventory[slot];
    // The usual case: nothing has moved and the slot still holds the same kind, owner and artifact
    // number.
    if (at.k_idx == taken.k_idx && at.owner == taken.owner && at.name1 == taken.name1)
        return slot;
    // The wider search also compares ego and bonuses, as several pack objects can share kind and
    // owner. When none matches the result is -1, and the caller then leaves out the message about
    // the new object.
    for (int i = 0; i < INVEN_PACK; i++) {
        const object_type &o = p->inventory[i];
        if (o.k_idx == taken.k_idx && o.owner == taken.owner && o.name1 == taken.name1 &&
            o.name2 == taken.name2 && o.to_h == taken.to_h && o.to_d == taken.to_d &&
            o.to_a == taken.to_a)
            return i;
    }
    return -1;
}

// One device of the stack in `slot` leaves it with `single_pval`, the stack
// keeping `stack_pval`; it goes into the pack, or onto the player's grid when
// the pack will not take it. When neither takes it the stack stays whole,
// with the single's pval.
void split_device(int Ind, player_type *p, int slot, int single_pval, int stack_pval,
                  const char *told)
{
    // The single is a full copy taken before the stack is changed, so it keeps the inscription,
    // owner and all other properties, and differs only in number and pval.
    object_type *dev = &p->inventory[slot];
    object_type single = *dev;
    single.number = 1;
    single.pval = single_pval;
    dev->number--;
    dev->pval = stack_pval;
    // The weight of the one device leaves the total together with it, and is added back below only
    // if the stack is made whole again.
    p->total_weight = (int16_t)(p->total_weight - dev->weight);
    int where = carry_into_pack(Ind, &single);
    // The floor is tried only after the pack has refused (where < 0). If both fail, the whole
    // stack takes the used device's pval, so the use is still paid for: a stack of rods then
    // recharges as one.
    if (where < 0 && !drop_object_near(&single, 0, &p->wpos, p->py, p->px)) {
        dev = &p->inventory[slot];
        dev->number++;
        dev->pval = single_pval;
        p->total_weight = (int16_t)(p->total_weight + dev->weight);
        return;
    }
    msg_print(Ind, told);
    if (single.tval == TV_STAFF && where >= 0)
        report_charges(Ind, where);
}

// Uses an inscribed rod or staff to identify the new object; true when the
// visit of the pack ends here.
bool identify_with_device(int Ind, player_type *p, int slot, object_type *target)
{
    object_type *dev = &p->inventory[slot];
    bool rod = dev->tval == TV_ROD;
    // False lets the search go on to the next inscribed item, so a scroll further down may still
    // do the work. Past this point every result is true and ends the search.
    if (p->antimagic || player_skill_level(p, SKILL_ANTIMAGIC) > 0) {
        msg_print(Ind, "Your antimagic skills disallow you to do that...");
        return false;
    }
    int chance = p->skill_dev;
    if (p->confused)
        chance /= 2;
    if (rod && dev->name2 == EGO_CLEAVING)
        chance *= 2;
    // An object whose kind lies outside the table counts as level 0 instead of being looked up.
    int kind_level = (k_info && target->k_idx > 0 && target->k_idx < max_k_idx)
                         ? k_info[target->k_idx].level
                         : 0;
    // Deep kinds are harder to identify, up to a penalty of 50. With a device skill of 60, a
    // confused player facing a level 20 kind has 60 / 2 - 20 = 10.
    chance -= kind_level > 50 ? 50 : kind_level;
    if (chance < 0)
        chance = 0;
    bool failed = false;
    // Gives hopeless users a slim chance. At 0, one try in four is raised to 3, and the next roll
    // then succeeds one time in three, so 1 in 12 overall; at 2 it is 1 in 6. A chance of 10 fails
    // on 0 or 1, two times in ten.
    if (chance <= 2) {
        if (rand_int(4 - chance) == 0)
            chance = 3;
        else
            failed = true;
    }
    if (failed || rand_int(chance) < 2) {
        msg_print(Ind, rod ? "You failed to use the rod properly."
                           : "You failed to use the staff properly.");
        return true;
    }
    // The target is recognised before the device is unstacked. It points into the pack, and
    // carrying the split device can shift the slots, after which the pointer could name another
    // object.
    recognise_object(Ind, target);
    p->notice |= PN_COMBINE_PACK | PN_REORDER_PACK;
    bool was_aware = object_aware_to(Ind, dev);
    mark_kind_tried(Ind, dev);
    if (!was_aware)
        mark_kind_aware(Ind, dev);
    p->window |= PW_PACK_WINDOWS;

    if (rod) {
        // A rod's pval is its remaining recharge time, 0 meaning ready. If the skill yields 4, the
        // recharge is 10 - 4 = 6, and 6 / 3 = 2 for the two favoured egos.
        int recharge = 10 - player_skill_scaled(p, SKILL_DEVICE, 5);
        if (dev->name2 == EGO_VENOM || dev->name2 == EGO_HEDGE_WIZARD)
            recharge /= 3;
        if (dev->number > 1)
            split_device(Ind, p, slot, recharge, 0, "You unstack your rod.");
        else
            dev->pval = recharge;
    } else {
        dev->pval--;
        // The charge has already been taken off, so the single gets the lowered pval and the rest
        // get the old one back. Three staffs with 5 charges become one with 4 and two with 5.
        if (dev->number > 1)
            split_device(Ind, p, slot, dev->pval, dev->pval + 1, "You unstack your staff.");
    }
    p->energy = (int16_t)(p->energy - level_action_cost(&p->wpos));
    return true;
}

// Reads an inscribed identifying scroll for the new object; true when the
// visit ends (it always does).
bool identify_with_scroll(int Ind, player_type *p, int slot, object_type *target)
{
    // A player who cannot read ends the search here too: inscribed items in later slots are not
    // tried.
    if (cannot_see(Ind, p) || p->confused)
        return true;
    // Recognition must precede the removal of the scroll. When the last one is used up its slot is
    // emptied, and the target pointer may then no longer refer to the new object.
    recognise_object(Ind, target);
    change_inventory_count(Ind, slot, -1);
    report_inventory_item(Ind, slot);
    remove_empty_inventory_item(Ind, slot);
    p->energy = (int16_t)(p->energy - level_action_cost(&p->wpos));
    return true;
}

// Identifies a newly taken object with the first pack item inscribed for it
// that decides.
void identify_by_inscription(int Ind, player_type *p, object_type *target)
{
    // Slot order decides which item is used. An inscribed item of the wrong sort, or one that is
    // not ready, is passed over.
    for (int i = 0; i <= PACK_LAST_SLOT; i++) {
        object_type *o = &p->inventory[i];
        if (!o->k_idx || !o->note || !inscription_forbids_command(o->note, 'X'))
            continue;
        // pval is read in opposite senses: a rod must have no recharge time left, a staff must
        // have charges left.
        bool rod = o->tval == TV_ROD && o->sval == SV_ROD_RECOGNITION && o->pval == 0;
        bool staff = o->tval == TV_STAFF && o->sval == SV_STAFF_NAMING && o->pval > 0;
        if ((rod || staff) && can_use(Ind, o)) {
            if (identify_with_device(Ind, p, i, target))
                return;
            continue;
        }
        if (o->tval == TV_SCROLL && o->sval == SV_SCROLL_NAMING && o->number > 0 &&
            identify_with_scroll(Ind, p, i, target))
            return;
    }
}

// A pick-up in deep water may soak the pack.
void deep_water_step(int Ind, player_type *p)
{
    if (find_level_cave(&p->wpos)[p->py][p->px].feature != FEAT_DEEP_WATER)
        return;
    // The pack cover in the tool slot keeps everything dry, so no dice are rolled.
    const object_type &tool = p->inventory[INVEN_TOOL];
    if (tool.k_idx && tool.tval == TV_TOOL && tool.sval == SV_TOOL_PACK_COVER)
        return;
    // Three pick-ups in a hundred soak the player, unless he flies or is immune. Resistance halves
    // that to about 1.5 in a hundred.
    if (rand_int(100) >= 3 || p->fly || p->immune_water)
        return;
    if (p->resist_water && rand_int(100) < 50)
        return;
    inven_damage(Ind, set_water_destroy, 1);
    equip_damage(Ind, GF_WATER);
}

// Gold is taken whatever the pickup setting, which is why no such argument comes in. The name is a
// buffer of the caller and stays valid after the object is deleted.
void take_gold(int Ind, player_type *p, int o_idx, const char *name)
{
    object_type *o = &o_list[o_idx];
    interrupt_player(Ind, false);
    if (p->inval && o->owner && o->owner != p->id) {
        msg_print(Ind, "\xffoYou cannot take gold of other players without a valid account.");
        return;
    }
    if (!mode_rules_allow(Ind, p, o, true))
        return;
    // A negative pval counts as no gold, so a pick-up can never lower the purse.
    int64_t amount = o->pval > 0 ? o->pval : 0;
    msg_print_formatted(Ind, "You have found %ld gold pieces worth of %s.", (long)amount, name);
    if (amount > 9999)
        server_log("Gold found (%ld by %s at %d,%d,%d).\n", (long)amount,
                   log_text(p->name).c_str(), p->wpos.wx, p->wpos.wy, p->wpos.wz);
    // The sum is made in 64 bits and capped, as the purse holds 32. With 2,000,000,000 in hand,
    // finding 500,000,000 leaves 2,147,483,647 instead of wrapping to a negative amount.
    int64_t au = (int64_t)p->au + amount;
    p->au = (int32_t)(au > INT32_MAX ? INT32_MAX : au);
    p->redraw |= PR_GOLD;
    p->window |= PW_PLAYER;
    // The owner is read from the floor object, so the transfer must be logged before the deletion
    // below.
    if (o->owner && o->owner != p->id)
        log_gold_transfer(p, o->owner, amount);
    // With the gold gone, the grid's next object is on top, and describe_floor_here() tells the
    // player about that one.
    delete_object_index(o_idx, false);
    describe_floor_here(Ind);
    deep_water_step(Ind, p);
}

// The ammunition joins the quiver, or fills an empty one; true when it did.
bool into_quiver(int Ind, player_type *p, int o_idx, bool auto_pickup)
{
    object_type *o = &o_list[o_idx];
    object_type *q = &p->inventory[INVEN_AMMO];
    char name[OBJECT_NAME_LEN];
    // Joining a matching stack needs no '=' inscription; only filling an empty quiver does.
    if (q->k_idx && can_stack_objects(Ind, q, o, 0)) {
        msg_print(Ind, "You add the ammo to your quiver.");
        int n = q->number + o->number;
        q->number = (uint8_t)(n > MAX_STACK_SIZE ? MAX_STACK_SIZE : n);
        p->total_weight = (int16_t)(p->total_weight + q->weight * o->number);
        clear_floor_marks(q);
        name_with_article(Ind, name, q);
        msg_print_formatted(Ind, "You have %s (%c).", name, index_to_label(INVEN_AMMO));
        delete_object_index(o_idx, false);
        describe_floor_here(Ind);
        remember_grid_for_level(&p->wpos, p->py, p->px);
        redraw_grid_for_level(&p->wpos, p->py, p->px);
        p->window |= PW_EQUIPMENT;
        return true;
    }
    // False leaves the object untouched on the floor, and the caller goes on to the pack.
    if (!auto_pickup || q->k_idx || get_wield_slot(Ind, o) != INVEN_AMMO)
        return false;
    msg_print(Ind, "You add the ammo to your quiver.");
    clear_floor_marks(o);
    uint32_t f1, f2, f3, f4, f5, esp;
    get_object_flags(o, &f1, &f2, &f3, &f4, &f5, &esp);
    // The curse is settled on the floor object first, so that the copy placed in the quiver
    // already carries both marks.
    if (f3 & TR3_AUTO_CURSE)
        o->ident |= IDENT_CURSED;
    if (o->ident & IDENT_CURSED) {
        msg_print(Ind, "Oops! It feels deathly cold!");
        o->ident |= IDENT_SENSED;
    }
    *q = *o;
    // The copy brought the floor position and the pile link along. They are cleared because the
    // quiver's object lies on no grid and must not lead into the pile it came from.
    q->iy = q->ix = 0;
    q->wpos = worldpos{0, 0, 0};
    q->next_object = 0;
    q->held_by_monster = 0;
    p->total_weight = (int16_t)(p->total_weight + q->weight * q->number);
    name_with_article(Ind, name, q);
    msg_print_formatted(Ind, "You have %s (%c).", name, index_to_label(INVEN_AMMO));
    delete_object_index(o_idx, false);
    describe_floor_here(Ind);
    send_floor_item(Ind, 0);
    p->update |= PU_RECALC_BONUS;
    p->window |= PW_EQUIPMENT;
    return true;
}

// Only looks when neither the pickup argument nor the '=' inscription asks for more. Otherwise the
// order is account check, mode rules, quiver, room in the pack, ownership and logs, carrying,
// identification, and finally removal from the floor.
void take_object(int Ind, player_type *p, int o_idx, int pickup, const char *name)
{
    object_type *o = &o_list[o_idx];
    // The '=' inscription counts only on his own objects, so another player's inscription cannot
    // make him pick something up.
    bool auto_pickup = o->owner == p->id && o->note && inscription_forbids_command(o->note, '=');
    interrupt_player(Ind, false);
    if (!pickup && !auto_pickup) {
        tell_what_lies_here(Ind, p, o, name);
        send_floor_item(Ind, o->tval);
        return;
    }
    if (p->inval && o->owner && o->owner != p->id) {
        msg_print(Ind, "\xffoYou cannot take items of other players without a valid account.");
        return;
    }
    if (!mode_rules_allow(Ind, p, o, false))
        return;
    if (o->tval == TV_FOOD && o->sval >= SV_FOOD_GROWN_FIRST && o->sval <= SV_FOOD_GROWN_LAST &&
        o->level == 0 && o->owner != p->id) {
        o->level = 1;
        o->discount = 100;
    }
    if (into_quiver(Ind, p, o_idx, auto_pickup)) {
        deep_water_step(Ind, p);
        return;
    }
    if (!can_carry_object(Ind, o)) {
        msg_print_formatted(Ind, "You have no room for %s.", name);
        send_floor_item(Ind, o->tval);
        deep_water_step(Ind, p);
        return;
    }

    // Kept for a pack that takes nothing after all: the object stays as it lay.
    const object_type as_it_lay = *o;
    // Something without an owner becomes his, and artifacts are logged: numbers 1 to 254 by their
    // number, 255 as a randart. An object with another owner is logged as a transfer instead, ball
    // curiosities excepted.
    if (!o->owner) {
        o->owner = p->id;
        o->owner_mode = p->mode;
        if (o->name1 >= 1 && o->name1 <= 254)
            server_log("%s Artifact %d found by %s(lv %d) at %d,%d,%d:\n  %s\n", log_timestamp(),
                       o->name1, log_text(p->name).c_str(), p->lev, p->wpos.wx, p->wpos.wy,
                       p->wpos.wz, log_text(name).c_str());
        else if (o->name1 == 255)
            server_log("%s Randart found by %s(lv %d) at %d,%d,%d:\n  %s\n", log_timestamp(),
                       log_text(p->name).c_str(), p->lev, p->wpos.wx, p->wpos.wy, p->wpos.wz,
                       log_text(name).c_str());
    } else if (o->owner != p->id && !(o->tval == TV_CURIOSITY && o->sval == SV_BALL)) {
        log_object_transfer(Ind, p, o);
    }
    can_use(Ind, o);
    clear_floor_marks(o);
    // The floor object stays in place until the pack has answered. On a refusal the saved copy
    // undoes the new owner, the mode and the cleared floor marks in one assignment.
    int slot = carry_into_pack(Ind, o);
    if (slot < 0) {
        // The pack said it had room and then took nothing: the object stays.
        *o = as_it_lay;
        msg_print_formatted(Ind, "You have no room for %s.", name);
        send_floor_item(Ind, o->tval);
        deep_water_step(Ind, p);
        return;
    }
    // A copy, not a pointer: identification may use up a scroll or unstack a device, and this is
    // what find_slot_again() compares the shifted slots with.
    object_type taken = p->inventory[slot];
    if (!object_known_to(Ind, &p->inventory[slot])) {
        identify_by_inscription(Ind, p, &p->inventory[slot]);
        slot = find_slot_again(Ind, slot, taken);
    }
    if (slot >= 0) {
        object_type *in = &p->inventory[slot];
        clear_floor_marks(in);
        char have[OBJECT_NAME_LEN];
        name_with_article(Ind, have, in);
        msg_print_formatted(Ind, "You have %s (%c).", have, index_to_label(slot));
        // The key's pval is a guild number. It must lie between 1 and MAX_GUILDS - 1 before it may
        // index guild_table, and must be the taker's own guild. If he already is the master
        // nothing is announced.
        if (in->tval == TV_KEY && in->sval == SV_KEY_GUILD_HALL && in->pval > 0 &&
            in->pval < MAX_GUILDS && in->pval == p->guild &&
            guild_table[in->pval].master != p->id) {
            guild_broadcast(in->pval, "%s is the new guildmaster!", p->name);
            guild_table[in->pval].master = p->id;
        }
    }
    // From here on o must not be used. The pack holds the object, and the floor is described anew
    // for whatever lay beneath.
    delete_object_index(o_idx, false);
    describe_floor_here(Ind);
    send_floor_item(Ind, 0);
    deep_water_step(Ind, p);
}

} // namespace

// True when the object's own record disagrees with the place asked about. A coordinate of 0 counts
// as unset and matches anything: ix 0 and iy 12 fit x 5, y 12 on the same level, but not x 5, y
// 13.
bool object_not_at(const object_type *o_ptr, const worldpos *wpos, int x, int y)
{
    return !(o_ptr->wpos == *wpos) || (o_ptr->ix && o_ptr->ix != x) ||
           (o_ptr->iy && o_ptr->iy != y);
}

// Rolls separately for each of the nine grids around and under the player, so one search may find
// several things or none.
void search_around(int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p || !on_level(p) || p->admin_dm)
        return;
    level_cave cave = find_level_cave(&p->wpos);
    // The penalties multiply: a skill of 60 drops to 6 when blind, and to 0 when also confused, at
    // which no roll can succeed.
    int chance = p->skill_srh;
    if (cannot_see(Ind, p))
        chance /= 10;
    if (p->confused || p->image)
        chance /= 10;
    for (int y = p->py - 1; y <= p->py + 1; y++)
        for (int x = p->px - 1; x <= p->px + 1; x++) {
            // The bounds come first so that a player at the edge of the level never makes the loop
            // read outside the cave.
            if (y < 0 || y >= MAX_HGT || x < 0 || x >= MAX_WID || rand_int(100) >= chance)
                continue;
            grid_cell_type *c = &cave[y][x];
            if (c->feature == FEAT_SECRET_DOOR) {
                msg_print(Ind, "You have found a secret door.");
                // The special record goes together with the secret feature, so the grid is left as
                // an ordinary closed door. Remembering and redrawing then show it.
                set_grid_feature(cave, y, x, FEAT_CLOSED_DOOR);
                if (grid_special_type *d = find_grid_special(c, SPECIAL_SECRET_DOOR))
                    remove_grid_special(c, d);
                remember_grid_for_level(&p->wpos, y, x);
                redraw_grid_for_level(&p->wpos, y, x);
                interrupt_player(Ind, false);
            }
            if (const grid_special_type *t = find_grid_special(c, SPECIAL_TRAP)) {
                // A non-zero second byte means that the trap has already been found, and nothing
                // is said. Either way a grid with a trap skips the chest check.
                if (!t->data.bytes[1]) {
                    reveal_trap(&p->wpos, y, x);
                    msg_print(Ind, "You have found a trap.");
                    interrupt_player(Ind, false);
                }
                continue;
            }
            int o = c->first_object;
            // Only the top object of a grid is examined, so a chest under something else stays
            // unnoticed. A chest with pval 0, or one already known, gives no message.
            if (o > 0 && o < MAX_O_IDX && o_list[o].tval == TV_CHEST &&
                !object_known_to(Ind, &o_list[o]) && o_list[o].pval != 0) {
                msg_print(Ind, "You have discovered a trap on the chest!");
                mark_object_known(&o_list[o]);
                interrupt_player(Ind, false);
            }
        }
}

// Tells the player about the top object without taking it, though with auto_id the look still
// makes it known. The pick-up paths call it again after a deletion to announce the next object of
// the pile.
void describe_floor_here(int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p || !on_level(p))
        return;
    int o_idx = first_object_here(p);
    if (!o_idx || !o_list[o_idx].k_idx)
        return;
    char name[OBJECT_NAME_LEN];
    object_type *o = look_at(Ind, p, o_idx, name);
    tell_what_lies_here(Ind, p, o, name);
}

// Ghosts take nothing unless they are admins. The object's own record must also agree with the
// player's position, which guards against a grid index pointing at an object that lies elsewhere.
void pick_up_here(int Ind, int pickup)
{
    player_type *p = player_at_index(Ind);
    if (!p || !on_level(p) || (p->ghost && !p->admin_dm))
        return;
    int o_idx = first_object_here(p);
    if (!o_idx || !o_list[o_idx].k_idx || object_not_at(&o_list[o_idx], &p->wpos, p->px, p->py))
        return;
    char name[OBJECT_NAME_LEN];
    object_type *o = look_at(Ind, p, o_idx, name);
    audit_object(p, o);
    if (o->tval == TV_GOLD)
        take_gold(Ind, p, o_idx, name);
    else
        take_object(Ind, p, o_idx, pickup, name);
}

// Ghosts and players with tim_traps running are spared and not even interrupted. For others the
// interruption comes before the look for a trap, so it happens on a grid without one as well.
void trigger_trap_here(int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p || p->ghost || p->tim_traps)
        return;
    interrupt_player(Ind, false);
    if (!on_level(p))
        return;
    const grid_special_type *t =
        find_grid_special(&find_level_cave(&p->wpos)[p->py][p->px], SPECIAL_TRAP);
    // A grid without a trap gives kind 0 and stops at the next test. That test also keeps the kind
    // inside both trap_ident and the loaded trap table, which are indexed with it below.
    int kind = t ? t->data.bytes[0] : 0;
    if (kind <= 0 || kind >= MAX_T_IDX || !tr_info ||
        (tr_head && (uint32_t)kind >= tr_head->max_records))
        return;
    // The effect always runs; its result only decides whether the player learns the kind. The
    // trap_ident flag makes the message appear once per kind.
    if (trigger_trap_effect(Ind, p->py, p->px, nullptr, -1) && !p->trap_ident[kind]) {
        p->trap_ident[kind] = 1;
        msg_print_formatted(Ind, "You identified the trap as %s.",
                            tr_name ? tr_name + tr_info[kind].name : "");
    }
}
