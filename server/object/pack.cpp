/*
 * Keeps a player's pack, worn items and counts on the floor, and sends the lists to the client.
 * Occupied pack slots stay contiguous from 0, with slot INVEN_PACK as one spare for overflow, and
 * functions that add or remove an entry shift the others to keep it so. Stacking is done in two
 * steps: can_stack_objects must approve a pair before merge_object_stacks folds the second into
 * the first. Changes to the pack also keep total_weight and inven_cnt in step and set bits in the
 * player record that ask for recalculation, sorting or redrawing. Using up an item means lowering
 * its count, reporting it and then removing the empty entry, in that order.
 */
#include "object/pack.h"

#include "core/intern.h"
#include "core/message.h"
#include "core/packets_out.h"
#include "data/config.h"
#include "object/artifact.h"
#include "object/flavour.h"
#include "object/object_flag_bits.h"
#include "object/object_kind.h"
#include "object/object_name.h"
#include "object/object_value.h"
#include "object/tval.h"
#include "player/pending.h"
#include "player/player.h"
#include "world/display.h"

#include <cstdio>
#include <cstring>

// Null for an index out of range or a place without a player. Index 0 means nobody and is refused
// here, so functions that accept it must test for it first.
static player_type *player_of(int Ind)
{
    if (Ind < 1 || Ind >= MAX_PLAYERS)
        return nullptr;
    return Players_real[Ind];
}

// Accepts pack, overflow and worn slots alike, but does not tell whether the slot holds anything.
static bool slot_valid(int slot)
{
    return slot >= 0 && slot < INVEN_TOTAL;
}

// Notes are stored as numbers of interned strings, with 0 for none. Callers must cope with null.
static const char *note_text(const object_type *o)
{
    return o->note ? interned_string(o->note) : nullptr;
}

static bool note_is(const object_type *o, const char *text)
{
    const char *n = note_text(o);
    return n && !std::strcmp(n, text);
}

// True when the inscription forbids the M command. Such a mark loosens the stacking rules for
// notes and, on ammunition, for bonuses.
static bool m_guard(const object_type *o)
{
    return o->note && inscription_forbids_command(o->note, 'M');
}

static bool known_to(int Ind, const object_type *o)
{
    return object_known_to(Ind, o);
}

static bool ammo(int tval)
{
    return tval >= TV_SHOT && tval <= TV_BOLT;
}

// The last test for things with combat values. With STACK_TOLERATE_BONUS, ammunition may differ in
// to_h and to_d if neither side is cursed or an artifact and at least one has the M mark.
// merge_object_stacks then averages those two bonuses. The other fields must match in any case.
static bool bonus_comparison(const object_type *a, const object_type *b, int tol)
{
    bool tolerated = (tol & STACK_TOLERATE_BONUS) && !(a->ident & IDENT_CURSED) &&
                     !(b->ident & IDENT_CURSED) && !a->name1 && !b->name1 && ammo(a->tval) &&
                     (m_guard(a) || m_guard(b));
    if (!tolerated && (a->to_h != b->to_h || a->to_d != b->to_d))
        return false;
    return a->to_a == b->to_a && a->pval == b->pval && a->name1 == b->name1 &&
           a->name2 == b->name2 && a->name2b == b->name2b && a->name3 == b->name3 &&
           a->timeout == b->timeout && a->ac == b->ac && a->dd == b->dd && a->ds == b->ds;
}

// Whether b may be folded into a. The two are not interchangeable: the ownership and rod tests
// treat them differently, so a must be the stack that stays. Ind 0 tests without a player, under
// stricter ownership rules and without any of the player's stacking options.
bool can_stack_objects(int Ind, object_type *a, object_type *b, int tol)
{
    player_type *p = Ind ? player_of(Ind) : nullptr;
    if (Ind && !p)
        return false;
    if (a->k_idx != b->k_idx)
        return false;
    // Level 0 stacks with level 0 alone. Other levels may differ, and merging keeps the lower one.
    if ((!a->level || !b->level) && a->level != b->level)
        return false;

    if (!p) {
        if (a->owner != b->owner)
            return false;
    } else {
        // Someone else's b is refused when the player could not claim it: at level 20, a b of
        // level 15 passes, one of level 25 or 0 does not. The next test demands that a belong to
        // the player or share b's owner.
        if (a->owner != b->owner && b->owner && (b->level > p->lev || b->level < 1))
            return false;
        if (a->owner != p->id && a->owner != b->owner)
            return false;
    }

    // An everlasting player may mix both sorts of owner mode, while for others the two must agree.
    bool everlasting = p && (p->mode & MODE_EVERLASTING);
    if (!everlasting && ((a->owner_mode ^ b->owner_mode) & MODE_EVERLASTING))
        return false;

    // The cases run from strict to loose and fall through on purpose: worn gear needs the player's
    // option, then passes the ring test, the test for knowledge and bpval, and the bonus
    // comparison. Ammunition enters at the last of these and so need not be known. Reordering the
    // cases would drop tests.
    switch (a->tval) {
    case 7: case 38: case 51:
        return false;
    case 6: case 15: case 19: case 20: case 21: case 22: case 23: case 24: case 30: case 31:
    case 32: case 33: case 34: case 35: case 36: case 37: case 46:
        if (!p || !p->stack_allow_items)
            return false;
        [[fallthrough]];
    case 45:
        if (a->tval == TV_RING && a->sval == SV_RING_POLYMORPH)
            return false;
        [[fallthrough]];
    case 12: case 39: case 40: case 111:
        if (!p || !known_to(Ind, a) || !known_to(Ind, b) || a->bpval != b->bpval)
            return false;
        [[fallthrough]];
    case 16: case 17: case 18:
        if (!bonus_comparison(a, b, tol))
            return false;
        break;
    case 52:
        if (a->pval != b->pval)
            return false;
        break;
    case 55:
        // Both must show the same pval here, because merging leaves it alone for this type.
        if (!p || !known_to(Ind, a) || !known_to(Ind, b) || !p->stack_allow_wands ||
            a->pval != b->pval || a->name2 != b->name2 || a->name2b != b->name2b)
            return false;
        break;
    case 65: {
        // Charges may differ, as merging adds them up. Each side must be known or marked empty, so
        // that the sum tells the player nothing new.
        auto ok = [&](const object_type *o) {
            return (o->ident & IDENT_EMPTY) || (p ? known_to(Ind, o) : (o->ident & IDENT_KNOWN));
        };
        if (!ok(a) || !ok(b) || a->name1 != b->name1 || a->name2 != b->name2 ||
            a->name2b != b->name2b)
            return false;
        break;
    }
    case 66:
        if (a->sval == 28 || !p || !p->stack_allow_wands)
            return false;
        // One-way: an a with pval 0 refuses a b with a nonzero pval, while the reverse is allowed.
        if (!a->pval && b->pval)
            return false;
        if (a->name2 != b->name2 || a->name2b != b->name2b)
            return false;
        break;
    case 70: case 71: case 72: case 80:
        if (a->name2 != b->name2 || a->name2b != b->name2b)
            return false;
        break;
    default:
        if (p && (!known_to(Ind, a) || !known_to(Ind, b)))
            return false;
        break;
    }

    if ((a->ident ^ b->ident) & (IDENT_CURSED | IDENT_BROKEN))
        return false;

    // Two different notes clash unless one says "on sale" or has the M mark, or the object is a
    // tome. Comparing texts after numbers lets equal texts under different numbers pass.
    if (a->note && b->note && a->note != b->note) {
        const char *na = note_text(a), *nb = note_text(b);
        bool differ = !na || !nb || std::strcmp(na, nb);
        if (differ && !note_is(a, "on sale") && !note_is(b, "on sale") &&
            !(a->tval >= TV_TOME_FIRST && a->tval <= TV_TOME_LAST) && !m_guard(a) && !m_guard(b))
            return false;
    }
    // Without the player's option to force notes, any difference still refuses the pair, even a
    // note against none. The exceptions above thus matter just for players who have set that
    // option.
    if (!(p && p->stack_force_notes) && a->note != b->note) {
        const char *na = note_text(a), *nb = note_text(b);
        if (!na || !nb || std::strcmp(na, nb))
            return false;
    }
    if (!(p && p->stack_force_costs) && a->discount != b->discount)
        return false;
    // The sum is computed as int, so two counts of 8 bits cannot wrap around before the
    // comparison.
    if (a->number + b->number > MAX_STACK_SIZE)
        return false;

    // A successful test writes to both objects, so their modes agree before the merge. Callers
    // that merely ask, such as can_carry_object, cause this too.
    if (everlasting)
        a->owner_mode = b->owner_mode = MODE_EVERLASTING;
    return true;
}

// Folds b into a, leaving b as it was, so the caller must dispose of it. It checks no
// compatibility itself and expects can_stack_objects to have agreed.
void merge_object_stacks(int Ind, object_type *a, const object_type *b)
{
    int na = a->number, nb = b->number;
    // The bonuses are averaged by count, before a's number changes: 10 at +5 and 30 at +9 give (50
    // + 270) / 40 = +8. The test on the sum keeps two empty stacks from dividing by zero.
    if ((m_guard(a) || m_guard(b)) && ammo(a->tval) && na + nb > 0) {
        a->to_h = (int16_t)((na * a->to_h + nb * b->to_h) / (na + nb));
        a->to_d = (int16_t)((na * a->to_d + nb * b->to_d) / (na + nb));
    }
    // Gold keeps its amount in pval and always counts as one object. The sum is taken in 64 bits
    // and stops at the largest 32-bit value instead of turning negative.
    if (a->tval == TV_GOLD) {
        a->number = 1;
        int64_t sum = (int64_t)a->pval + b->pval;
        a->pval = sum > INT32_MAX ? INT32_MAX : (int32_t)sum;
    } else {
        int total = na + nb;
        a->number = (uint8_t)(total > MAX_STACK_SIZE ? MAX_STACK_SIZE : total);
    }
    // What the player knew of b now holds for the whole stack.
    if (Ind && known_to(Ind, b))
        mark_object_known(a);
    a->ident |= b->ident & (IDENT_MERGE | IDENT_STORE);

    // b's note fills an empty place or replaces "Handmade" and "stolen". It also replaces a note
    // with the M mark, unless b's has that mark too or is one of those two. In other cases a's
    // note stays.
    if (b->note) {
        if (!a->note || note_is(a, "Handmade") || note_is(a, "stolen"))
            a->note = b->note;
        else if (m_guard(a) && !m_guard(b) && !note_is(b, "Handmade") && !note_is(b, "stolen"))
            a->note = b->note;
    }

    // The merged stack takes the less valuable side of each: discounts 25 and 50 give 50, levels
    // 10 and 5 give 5.
    if (b->discount > a->discount)
        a->discount = b->discount;
    if (b->level < a->level)
        a->level = b->level;

    // The charges belong to the stack as a whole, so 7 and 5 make 12.
    if (a->tval == TV_WAND) {
        int64_t sum = (int64_t)a->pval + b->pval;
        a->pval = sum > INT32_MAX ? INT32_MAX : (int32_t)sum;
    } else if (a->tval == TV_ROD) {
        int64_t n = a->number;
        a->pval = (int32_t)((n * a->pval + b->pval) / (n + 1));
    }
}

// Whether x goes before y in the pack.
static bool goes_before(int Ind, const object_type *x, const object_type *y)
{
    // Higher tvals come first. Within one tval, kinds the player is aware of go first by rising
    // sval, then known objects before unknown ones, then dearer ones.
    if (x->tval != y->tval)
        return x->tval > y->tval;
    bool ax = object_aware_to(Ind, x), ay = object_aware_to(Ind, y);
    // Even against another unaware object the answer is no, so such objects keep the order they
    // had and the listing does not hint at their kind.
    if (!ax)
        return false;
    if (!ay)
        return true;
    if (x->sval != y->sval)
        return x->sval < y->sval;
    bool kx = known_to(Ind, x), ky = known_to(Ind, y);
    if (!kx)
        return false;
    if (!ky)
        return true;
    // The comparison is strict. Equal objects do not precede each other, and reorder_pack relies
    // on that to leave a sorted pack alone.
    return get_object_value(Ind, x) > get_object_value(Ind, y);
}

static int32_t weight_of(const object_type *o)
{
    return (int32_t)o->number * o->weight;
}

// Puts a copy of o_ptr into the pack and returns its slot, or -1 when nothing fits. The source is
// not removed, which is left to the caller. On the way to a new slot the source itself may get an
// owner, a note and a curse mark before it is copied.
int carry_into_pack(int Ind, object_type *o_ptr)
{
    player_type *p = player_of(Ind);
    if (!p || !o_ptr->k_idx)
        return -1;
    object_type *inv = p->inventory;

    // Merging is tried first, so a full pack still takes more of what it holds. The count of
    // entries does not change here, but the weight does.
    for (int j = 0; j < INVEN_PACK; j++) {
        if (!inv[j].k_idx || !can_stack_objects(Ind, &inv[j], o_ptr, 0))
            continue;
        merge_object_stacks(Ind, &inv[j], o_ptr);
        p->total_weight += weight_of(o_ptr);
        p->update |= PU_RECALC_BONUS;
        p->window |= PW_PACK_WINDOWS;
        return j;
    }

    // The comparison allows for one entry beyond the regular slots, so a full pack can still take
    // one object into the overflow slot.
    if (p->inven_cnt > INVEN_PACK)
        return -1;

    int slot = -1;
    for (int j = 0; j <= INVEN_PACK; j++)
        if (!inv[j].k_idx) {
            slot = j;
            break;
        }
    if (slot < 0)
        return -1;

    // A regular slot is given up for the sorted position, with later entries moved one place up.
    // An object landing in the overflow slot stays there unsorted.
    if (slot < INVEN_PACK) {
        int j = 0;
        for (; j < INVEN_PACK; j++)
            if (!inv[j].k_idx || goes_before(Ind, o_ptr, &inv[j]))
                break;
        // Occupied slots are contiguous, so slot is one past the last.
        for (int k = slot; k > j; k--)
            inv[k] = inv[k - 1];
        wipe_object(&inv[j]);
        slot = j;
    }

    // An unowned object becomes the player's, with the player's mode, unless an administrator
    // picks it up. This must happen before the copy into the pack.
    if (!o_ptr->owner && !p->admin_dm) {
        o_ptr->owner = p->id;
        o_ptr->owner_mode = p->mode;
    }
    if (p->auto_inscribe)
        auto_inscribe_object(Ind, o_ptr, false);

    uint32_t f1, f2, f3, f4, f5, esp;
    get_object_flags(o_ptr, &f1, &f2, &f3, &f4, &f5, &esp);
    // The curse takes hold on pickup. Its note is written after the automatic inscription and so
    // replaces it.
    if ((f3 & TR3_AUTO_CURSE) && !(o_ptr->ident & IDENT_CURSED)) {
        o_ptr->ident |= IDENT_CURSED;
        o_ptr->note = (uint16_t)intern_string("cursed");
    }

    inv[slot] = *o_ptr;
    object_type *o = &inv[slot];
    // Position, list link and holder describe where the source lay. Left in the copy, they would
    // tie the pack entry to the floor or a monster.
    o->iy = o->ix = 0;
    o->wpos = worldpos{};
    o->next_object = 0;
    o->held_by_monster = 0;
    p->total_weight += weight_of(o);
    p->update |= PU_RECALC_BONUS;
    p->notice |= PN_REORDER_PACK;
    p->window |= PW_PACK_WINDOWS;
    p->inven_cnt++;
    return slot;
}

// Asks for a regular free slot or a stack to join. It leaves out the overflow slot, so
// carry_into_pack can still succeed where this says no.
bool can_carry_object(int Ind, object_type *o_ptr)
{
    player_type *p = player_of(Ind);
    if (!p)
        return false;
    if (p->inven_cnt < INVEN_PACK)
        return true;
    for (int j = 0; j < INVEN_PACK; j++)
        if (p->inventory[j].k_idx && can_stack_objects(Ind, &p->inventory[j], o_ptr, 0))
            return true;
    return false;
}

void combine_pack(int Ind)
{
    player_type *p = player_of(Ind);
    if (!p)
        return;
    object_type *inv = p->inventory;
    bool merged = false;
    // Runs from the overflow slot downwards and merges into lower slots. Closing a gap then moves
    // down just those entries that have already been handled.
    for (int i = INVEN_PACK; i > 0; i--) {
        object_type *o = &inv[i];
        if (!o->k_idx)
            continue;
        // Identification comes before the stacking test, because that test refuses many objects
        // the player does not know.
        if (p->auto_id) {
            mark_kind_aware(Ind, o);
            mark_object_known(o);
            p->window |= PW_INVENTORY | PW_EQUIPMENT;
        }
        for (int j = 0; j < i; j++) {
            object_type *j_ptr = &inv[j];
            if (!j_ptr->k_idx || !can_stack_objects(Ind, j_ptr, o, 0))
                continue;
            merged = true;
            merge_object_stacks(Ind, j_ptr, o);
            // The entry count drops, but total_weight stays, since the same number of objects is
            // still carried.
            p->inven_cnt--;
            for (int k = i; k < INVEN_PACK; k++)
                inv[k] = inv[k + 1];
            wipe_object(&inv[INVEN_PACK]);
            p->window |= PW_INVENTORY | PW_EQUIPMENT;
            // After the shift o points at a different object, so the search for this slot must end
            // here.
            break;
        }
    }
    if (merged)
        msg_print(Ind, "You combine some items in your pack.");
}

// An insertion sort by goes_before over the regular slots, leaving the overflow slot out. Slot
// numbers a caller noted earlier may name other objects afterwards.
void reorder_pack(int Ind)
{
    player_type *p = player_of(Ind);
    if (!p)
        return;
    object_type *inv = p->inventory;
    bool moved = false;
    for (int i = 0; i < INVEN_PACK; i++) {
        if (!inv[i].k_idx)
            continue;
        int j = 0;
        for (; j < INVEN_PACK; j++)
            if (!inv[j].k_idx || goes_before(Ind, &inv[i], &inv[j]))
                break;
        // No earlier entry has to give way, so the object already stands where it belongs.
        if (j >= i)
            continue;
        moved = true;
        object_type held = inv[i];
        for (int k = i; k > j; k--)
            inv[k] = inv[k - 1];
        inv[j] = held;
        p->window |= PW_INVENTORY | PW_EQUIPMENT;
    }
    if (moved)
        msg_print(Ind, "You reorder some items in your pack.");
}

// Changes a count without removing the entry, so a slot can be left holding an object with number
// 0. Follow it with remove_empty_inventory_item when the last one may be gone.
void change_inventory_count(int Ind, int slot, int delta)
{
    player_type *p = player_of(Ind);
    if (!p || !slot_valid(slot))
        return;
    object_type *o = &p->inventory[slot];
    long n = (long)o->number + delta;
    if (n < 0)
        n = 0;
    if (n > 255)
        n = 255;
    // Weight follows the change that really took place: 3 objects with a delta of -5 end at 0, and
    // the weight of 3 is taken off, not of 5.
    int diff = (int)n - o->number;
    if (!diff)
        return;
    o->number = (uint8_t)n;
    p->total_weight += diff * o->weight;
    p->update |= PU_RECALC_BONUS | PU_RECALC_MANA;
    p->notice |= PN_COMBINE_PACK;
    p->window |= PW_PACK_WINDOWS;
}

// Removes an entry whose count has reached 0 and returns whether it did. Weight is not touched, as
// change_inventory_count has already taken it off.
bool remove_empty_inventory_item(int Ind, int slot)
{
    player_type *p = player_of(Ind);
    if (!p || !slot_valid(slot))
        return false;
    object_type *inv = p->inventory;
    if (!inv[slot].k_idx || inv[slot].number)
        return false;
    // A worn slot has a fixed meaning and is emptied in place. A pack slot is closed up instead,
    // so afterwards the same number names the next object.
    if (slot >= INVEN_WIELD) {
        wipe_object(&inv[slot]);
        p->equip_cnt--;
        p->update |= PU_RECALC_BONUS | PU_LIGHT_RADIUS | PU_RECALC_MANA;
    } else {
        for (int k = slot; k < INVEN_PACK; k++)
            inv[k] = inv[k + 1];
        wipe_object(&inv[INVEN_PACK]);
        p->inven_cnt--;
    }
    p->window |= PW_PACK_WINDOWS;
    return true;
}

void report_inventory_item(int Ind, int slot)
{
    player_type *p = player_of(Ind);
    if (!p || !slot_valid(slot) || p->taciturn_messages)
        return;
    char name[OBJECT_NAME_LEN];
    describe_object(Ind, name, &p->inventory[slot], 1, 3);
    // The 16 extra characters hold the words around the name, the full stop and the zero, so the
    // longest name still fits.
    char msg[OBJECT_NAME_LEN + 16];
    std::snprintf(msg, sizeof msg, "You have %s.", name);
    msg_print(Ind, msg);
}

void report_charges(int Ind, int slot)
{
    player_type *p = player_of(Ind);
    if (!p || !slot_valid(slot))
        return;
    object_type *o = &p->inventory[slot];
    // An unidentified staff or wand is passed over in silence, so using it does not reveal its
    // charges.
    if ((o->tval != TV_STAFF && o->tval != TV_WAND) || !known_to(Ind, o))
        return;
    char msg[64];
    if (o->pval == 1)
        std::snprintf(msg, sizeof msg, "You have %d charge remaining.", (int)o->pval);
    else
        std::snprintf(msg, sizeof msg, "You have %d charges remaining.", (int)o->pval);
    msg_print(Ind, msg);
}

// Works like the pack's count change but without weight or redraw bits. Index 0 is no object, and
// the result is held within 0 to 255 to fit the field.
void change_floor_count(int o_idx, int delta)
{
    if (o_idx < 1 || o_idx >= MAX_O_IDX)
        return;
    object_type *o = &o_list[o_idx];
    long n = (long)o->number + delta;
    o->number = (uint8_t)(n < 0 ? 0 : n > 255 ? 255 : n);
}

// Deletes the object once its count is 0, and leaves entries that are already free or still hold
// something.
void remove_empty_floor_item(int o_idx)
{
    if (o_idx < 1 || o_idx >= MAX_O_IDX)
        return;
    object_type *o = &o_list[o_idx];
    if (!o->k_idx || o->number)
        return;
    delete_object_index(o_idx, true);
}

// Nothing is told about a floor object: the floor list the client shows
// carries its count already.
void report_floor_item(int Ind, int o_idx)
{
    (void)Ind;
    (void)o_idx;
}

// Nothing is told about a floor object's charges, as for its count.
void report_floor_charges(int Ind, int o_idx)
{
    (void)Ind;
    (void)o_idx;
}

// The sign of item tells the place: 0 and up is an inventory slot, a negative number is a floor
// index, so -7 means o_list[7]. The report must come before the removal, since closing up the pack
// would put another object in that slot.
void take_from_item(int Ind, int item, int amount)
{
    if (item >= 0) {
        change_inventory_count(Ind, item, -amount);
        report_inventory_item(Ind, item);
        remove_empty_inventory_item(Ind, item);
    } else {
        change_floor_count(-item, -amount);
        report_floor_item(Ind, -item);
        remove_empty_floor_item(-item);
    }
}

// The charges that go along with amount wands taken from a stack, or -1 if the stack is smaller
// than that. Types other than wands give 0. Call it before lowering the count, which the division
// uses.
int split_wand_charges(object_type *o_ptr, int amount)
{
    if (amount > o_ptr->number)
        return -1;
    if (o_ptr->tval != TV_WAND || amount <= 0 || !o_ptr->number)
        return 0;
    // The share is rounded down, so the rest stays with the stack: 3 of 4 wands with 10 charges
    // take 7 and leave 3. The product is formed in 64 bits.
    int charges = (int)((int64_t)o_ptr->pval * amount / o_ptr->number);
    // When the whole stack goes, its pval is left as it is and the full number is returned.
    if (amount < o_ptr->number)
        o_ptr->pval -= charges;
    return charges;
}

void auto_inscribe_object(int Ind, object_type *o_ptr, bool force)
{
    if (!o_ptr->tval)
        return;
    // A note already there is kept, unless it is the shop's "on sale" or the caller forces a new
    // one.
    if (!force && o_ptr->note && !note_is(o_ptr, "on sale"))
        return;
    bool aware = object_aware_to(Ind, o_ptr);
    // Awareness is required because the inscription would otherwise tell the player what the
    // object is. If no rule below matches, the old note stays even when forced.
    if (aware && ((o_ptr->tval == TV_ROD && o_ptr->sval == 3) ||
                  (o_ptr->tval == TV_SCROLL && o_ptr->sval == 11)))
        o_ptr->note = (uint16_t)intern_string("@R");
    else if (ammo(o_ptr->tval) && known_to(Ind, o_ptr))
        o_ptr->note = (uint16_t)intern_string("!=");
}

// Decides by ownership, mode and level, and on success hands the object to the player. A caller
// that wants just the answer gets this transfer as well. Owners and administrators pass at once
// without any change.
bool can_use(int Ind, object_type *o_ptr)
{
    player_type *p = (Ind >= 1 && Ind < MAX_PLAYERS) ? Players_real[Ind] : nullptr;
    if (!p)
        return false;
    if (o_ptr->owner == p->id || p->admin_dm)
        return true;
    bool everlasting = p->mode & MODE_EVERLASTING;
    // A level of 0 or less binds an object to its owner, so nobody else may claim it.
    if (o_ptr->level <= 0 && o_ptr->owner)
        return false;
    if (o_ptr->level > 0 && o_ptr->owner && !everlasting && (o_ptr->owner_mode & MODE_EVERLASTING))
        return false;
    // With a setting above 1, everlasting players may not take over objects of owners who are not
    // everlasting. The opposite direction is barred just above whatever the setting.
    if (cfg.charmode_trading_restrictions > 1 && o_ptr->owner && everlasting &&
        !(o_ptr->owner_mode & MODE_EVERLASTING))
        return false;
    // The last hurdle for someone else's or an unowned object: a player of level 20 is refused one
    // of level 25.
    if (p->lev < o_ptr->level)
        return false;
    o_ptr->owner = p->id;
    return true;
}

// Not a talking version of can_use: it looks at the binding of level 0 objects alone, ignoring
// level and mode, and does not otherwise claim the object.
bool can_use_verbose(int Ind, object_type *o_ptr)
{
    player_type *p = (Ind >= 1 && Ind < MAX_PLAYERS) ? Players_real[Ind] : nullptr;
    if (!p)
        return false;
    // This amulet goes to whoever tries to use it, taking the player's mode too, before ownership
    // is looked at.
    if (o_ptr->tval == TV_AMULET && o_ptr->sval == 32) {
        o_ptr->owner = p->id;
        o_ptr->owner_mode = p->mode;
        return true;
    }
    if (o_ptr->level <= 0 && o_ptr->owner && o_ptr->owner != p->id && !p->admin_dm) {
        msg_print(Ind, "You must be the owner in order to use it.");
        return false;
    }
    return true;
}

// Sends one line of the pack or equipment list. can_use is asked for pack entries alone, so
// viewing the pack may also claim objects.
static void send_slot(int Ind, player_type *p, int slot, bool pack)
{
    object_type *o = &p->inventory[slot];
    uint8_t colour = get_object_colour(o);
    if (pack && !can_use(Ind, o))
        colour = 8;
    // A spellbook's own colour is set last and so overrides the mark for an unusable object.
    if (o->tval == TV_BOOK)
        colour = get_spellbook_colour(Ind, o);
    char name[OBJECT_NAME_LEN];
    describe_object(Ind, name, o, 1, 3);
    int32_t weight = weight_of(o);
    // The weight travels in 16 bits, so a stack weighing 80000 is sent as 65535 rather than
    // wrapping to a small number.
    uint16_t w = (uint16_t)(weight < 0 ? 0 : weight > 65535 ? 65535 : weight);
    // Only books send their pval. For other types the client gets 0, which keeps a value the
    // player may not know off the wire.
    int16_t pval = o->tval == TV_BOOK ? (int16_t)o->pval : 0;
    char label = index_to_label(slot);
    if (pack)
        send_inven(Ind, label, colour, w, o->number, o->tval, o->sval, pval, name);
    else
        send_equip(Ind, label, colour, w, o->number, o->tval, o->sval, pval, name);
}

void send_all_inventory(int Ind)
{
    player_type *p = player_of(Ind);
    if (!p)
        return;
    // Includes the overflow slot and sends empty slots as well, so the client's line for a vacated
    // slot is replaced.
    for (int i = 0; i <= INVEN_PACK; i++)
        send_slot(Ind, p, i, true);
}

void send_all_equipment(int Ind)
{
    player_type *p = player_of(Ind);
    if (!p)
        return;
    for (int i = INVEN_WIELD; i < INVEN_TOTAL; i++)
        send_slot(Ind, p, i, false);
}

// Returns a phrase to be set into a sentence. Worn slots not listed, such as those for ammunition
// and tools, read the same as pack slots.
const char *describe_slot_use(int Ind, int slot)
{
    (void)Ind;
    switch (slot) {
    case INVEN_WIELD: return "attacking enemies with";
    case INVEN_BOW: return "shooting missiles with";
    case INVEN_LEFT: return "wearing on your left hand";
    case INVEN_RIGHT: return "wearing on your right hand";
    case INVEN_NECK: return "wearing around your neck";
    case INVEN_LITE: return "using to light the way";
    case INVEN_BODY: return "wearing on your body";
    case INVEN_OUTER: return "wearing on your back";
    case INVEN_ARM: return "wearing on your arm";
    case INVEN_HEAD: return "wearing on your head";
    case INVEN_HANDS: return "wearing on your hands";
    case INVEN_FEET: return "wearing on your feet";
    default: return "carrying in your pack";
    }
}

// The slot an object would be worn in, or -1 if it cannot be worn. The slot may already be
// occupied, and the caller must deal with what is there.
int get_wield_slot(int Ind, const object_type *o_ptr)
{
    player_type *p = player_of(Ind);
    switch (o_ptr->tval) {
    case 6: case 21: case 22: case 23: case 24:
        return INVEN_WIELD;
    case 14: case 15: case 19:
        return INVEN_BOW;
    case 45:
        // A ring goes to the right hand while that is free, otherwise to the left, even if the
        // left already has one. Without a valid player the answer is the left.
        return (p && !p->inventory[INVEN_RIGHT].k_idx) ? INVEN_RIGHT : INVEN_LEFT;
    case 40:
        return INVEN_NECK;
    case 39:
        return INVEN_LITE;
    case 36: case 37: case 38:
        return INVEN_BODY;
    case 35:
        return INVEN_OUTER;
    case 34:
        return INVEN_ARM;
    case 32: case 33:
        return INVEN_HEAD;
    case 31:
        return INVEN_HANDS;
    case 30:
        return INVEN_FEET;
    case 16: case 17: case 18:
        return INVEN_AMMO;
    case 12: case 20:
        return INVEN_TOOL;
    case 104:
        // Within this tval, sval 5 with an ego goes to the tool slot and the others are wielded.
        return (o_ptr->sval == 5 && o_ptr->name2) ? INVEN_TOOL : INVEN_WIELD;
    default:
        return -1;
    }
}
