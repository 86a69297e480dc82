/*
 * Moves fuel from a carried or floor object into the light the player wields. A refill by command
 * checks the light's inscription, its slot and its flags, then picks the lamp or the torch routine
 * by the light's sval; the automatic refill searches the pack itself and calls the same two
 * routines. Both routines resolve the item number to an object, refuse unsuitable fuel before an
 * action is spent, raise the light's timeout up to a cap and then use up one object.
 */
#include "cmd/light.h"

#include "cmd/doors.h"
#include "cmd/pickup.h"
#include "core/intern.h"
#include "core/message.h"
#include "object/object.h"
#include "object/object_flag_bits.h"
#include "object/pack.h"
#include "object/tval.h"
#include "player/pending.h"
#include "player/player.h"

#include <algorithm>

namespace {

constexpr int32_t LAMP_FUEL_MAX = 15000;
constexpr int32_t TORCH_FUEL_MAX = 5000;
// What a torch adds beyond its own fuel when combined.
constexpr int32_t TORCH_BONUS = 5;

// The object that serves as fuel: a pack slot, an equipment slot other than
// the light itself, or minus a floor object on the player's grid. Null for
// anything else or an empty one.
object_type *fuel_object(player_type *p, int item)
{
    if (item >= 0) {
        // The light slot is refused so that a light cannot be burned as its own fuel.
        if (item == INVEN_PACK || item == INVEN_LITE || item >= INVEN_TOTAL)
            return nullptr;
        object_type *o = &p->inventory[item];
        return o->k_idx ? o : nullptr;
    }
    // Floor objects come as negative numbers, so -7 means o_list[7]. This bound keeps the index
    // below MAX_O_IDX and must come before the negation.
    if (item <= -MAX_O_IDX)
        return nullptr;
    object_type *o = &o_list[-item];
    if (!o->k_idx || object_not_at(o, &p->wpos, p->px, p->py))
        return nullptr;
    return o;
}

// The sum is made in 64 bits so that it cannot overflow before the clamp. Fuel above the cap is
// lost: a lamp at 14000 given 3000 ends at 15000, not 17000.
int32_t add_fuel(int32_t have, int64_t more, int32_t max)
{
    return (int32_t)std::clamp<int64_t>((int64_t)have + more, 0, max);
}

bool light_forbids_refill(const player_type *p)
{
    return inscription_forbids_command(p->inventory[INVEN_LITE].note, 'F');
}

bool plain(const object_type *o) { return !o->name1 && !o->name2 && !o->name2b; }

} // namespace

bool is_lamp_fuel(const object_type *o_ptr)
{
    return o_ptr->name3 == 0 &&
           (o_ptr->tval == TV_FLASK || (o_ptr->tval == TV_LITE && o_ptr->sval == SV_LITE_LANTERN));
}

bool is_torch(const object_type *o_ptr)
{
    return o_ptr->tval == TV_LITE && o_ptr->sval == SV_LITE_TORCH;
}

// Relies on the caller having made sure that a lamp is wielded, since only the fuel is checked
// here.
void refuel_lamp(int Ind, int item)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    object_type *o = fuel_object(p, item);
    if (!o || !is_lamp_fuel(o)) {
        msg_print(Ind, "You cannot refill with that!");
        return;
    }
    if (o->name1) {
        msg_print(Ind, "Your light seems to resist!");
        return;
    }
    spend_action(p, true);
    object_type *lite = &p->inventory[INVEN_LITE];
    // A flask holds its fuel in pval, a lantern in timeout.
    int64_t more = o->tval == TV_FLASK ? o->pval : o->timeout;
    lite->timeout = add_fuel(lite->timeout, more, LAMP_FUEL_MAX);
    msg_print(Ind, "You fuel your lamp.");
    if (lite->timeout >= LAMP_FUEL_MAX)
        msg_print(Ind, "Your lamp is full.");
    // The fuel leaves its place: one object fewer.
    take_from_item(Ind, item, 1);
    p->update |= PU_LIGHT_RADIUS;
}

void refuel_torch(int Ind, int item)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    object_type *o = fuel_object(p, item);
    if (!o)
        return;
    if (!is_torch(o)) {
        msg_print(Ind, "You cannot refill with that!");
        return;
    }
    if (o->name1) {
        msg_print(Ind, "Your light seems to resist!");
        return;
    }
    spend_action(p, true);
    object_type *lite = &p->inventory[INVEN_LITE];
    // A torch with 1200 turns left, joined by one with 2000, ends at 1200 + 2000 + 5 = 3205. The
    // fuel must be read before the object is taken away below.
    lite->timeout = add_fuel(lite->timeout, (int64_t)o->timeout + TORCH_BONUS, TORCH_FUEL_MAX);
    msg_print(Ind, "You combine the torches.");
    if (lite->timeout >= TORCH_FUEL_MAX)
        msg_print(Ind, "Your torch is fully fueled.");
    else
        msg_print(Ind, "Your torch glows more brightly.");
    // The fuel leaves its place: one object fewer.
    take_from_item(Ind, item, 1);
    p->update |= PU_LIGHT_RADIUS;
}

void cmd_refill(int Ind, int item)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    const object_type *lite = &p->inventory[INVEN_LITE];
    if (light_forbids_refill(p)) {
        msg_print(Ind, "The item's incription prevents it.");
        return;
    }
    if (!lite->k_idx || lite->tval != TV_LITE) {
        msg_print(Ind, "You are not wielding a light.");
        return;
    }
    uint32_t f1, f2, f3, f4, f5, esp;
    get_object_flags(lite, &f1, &f2, &f3, &f4, &f5, &esp);
    // The flag alone does not decide: a light that has it but is neither lantern nor torch still
    // cannot be refilled.
    if ((f4 & TR4_FUEL_LITE) && lite->sval == SV_LITE_LANTERN)
        refuel_lamp(Ind, item);
    else if ((f4 & TR4_FUEL_LITE) && lite->sval == SV_LITE_TORCH)
        refuel_torch(Ind, item);
    else
        msg_print(Ind, "Your light cannot be refilled.");
}

// Uses the first fitting pack object in slot order and returns true once a refill was made.
// Artifacts and ego items are passed over, so they are burned only by an explicit command, if at
// all.
bool auto_refuel_light(int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p || light_forbids_refill(p))
        return false;
    const object_type *lite = &p->inventory[INVEN_LITE];
    if (lite->tval != TV_LITE)
        return false;
    bool lamp = lite->sval == SV_LITE_LANTERN, torch = lite->sval == SV_LITE_TORCH;
    // With a light that is neither lantern nor torch the loop does not run at all.
    for (int i = 0; i < INVEN_PACK && (lamp || torch); i++) {
        const object_type *o = &p->inventory[i];
        if (!o->k_idx || !plain(o))
            continue;
        if (lamp && is_lamp_fuel(o)) {
            refuel_lamp(Ind, i);
            return true;
        }
        if (torch && is_torch(o)) {
            refuel_torch(Ind, i);
            return true;
        }
    }
    return false;
}
