#include "magic/item_damage.h"

#include "core/message.h"
#include "core/rand.h"
#include "magic/effects.h"
#include "magic/project.h"
#include "object/object.h"
#include "object/object_flag_bits.h"
#include "object/object_kind.h"
#include "object/object_name.h"
#include "object/pack.h"
#include "player/pending.h"
#include "player/player.h"

#include <initializer_list>

namespace {

bool tval_in(int tval, std::initializer_list<int> list)
{
    for (int t : list)
        if (t == tval)
            return true;
    return false;
}

uint32_t flags3_of(const object_type *o)
{
    uint32_t f1, f2, f3, f4, f5, esp;
    get_object_flags(o, &f1, &f2, &f3, &f4, &f5, &esp);
    return f3;
}

uint32_t flags5_of(const object_type *o)
{
    uint32_t f1, f2, f3, f4, f5, esp;
    get_object_flags(o, &f1, &f2, &f3, &f4, &f5, &esp);
    return f5;
}

// Restores bypass_invuln however the scope is left.
struct bypass_invuln_scope {
    uint8_t saved = bypass_invuln;
    bypass_invuln_scope() { bypass_invuln = 1; }
    ~bypass_invuln_scope() { bypass_invuln = saved; }
    bypass_invuln_scope(const bypass_invuln_scope &) = delete;
    bypass_invuln_scope &operator=(const bypass_invuln_scope &) = delete;
};

} // namespace

bool object_kind_burns(const object_type *o)
{
    if (o->tval == TV_BOOMERANG)
        return o->sval != SV_BOOMERANG_IRON && o->sval != SV_BOOMERANG_STEEL;
    return tval_in(o->tval, {TV_CHEST, TV_PARCHMENT, TV_ARROW, TV_BOW, TV_HAFTED, TV_POLEARM,
                             TV_AXE, TV_BOOTS, TV_GLOVES, TV_CLOAK, TV_SOFT_ARMOR, TV_LITE,
                             TV_STAFF, TV_SCROLL, TV_POTION, TV_POTION2, TV_BOOK});
}

bool object_kind_soaks(const object_type *o)
{
    return tval_in(o->tval, {TV_SCROLL, TV_POTION, TV_POTION2, TV_BOOK});
}

bool object_kind_corrodes(const object_type *o)
{
    if (o->tval >= TV_BOOTS && o->tval <= TV_DRAG_ARMOR)
        return true;
    return tval_in(o->tval, {TV_CURIOSITY, TV_BOTTLE, TV_CHEST, TV_PARCHMENT, TV_ORB,
                             TV_BOOMERANG, TV_ARROW, TV_BOLT, TV_BOW, TV_HAFTED, TV_POLEARM,
                             TV_SWORD, TV_AXE, TV_STAFF, TV_SCROLL, TV_BOOK});
}

bool object_kind_conducts(const object_type *o)
{
    return o->tval == TV_RING || o->tval == TV_WAND;
}

bool object_kind_is_fragile(const object_type *o)
{
    return tval_in(o->tval, {TV_BOTTLE, TV_POTION, TV_POTION2, TV_FLASK});
}

bool acid_destroys_object(const object_type *o)
{
    return object_kind_corrodes(o) && !(flags3_of(o) & TR3_IGNORE_ACID);
}

bool elec_destroys_object(const object_type *o)
{
    return object_kind_conducts(o) && !(flags3_of(o) & TR3_IGNORE_ELEC);
}

bool fire_destroys_object(const object_type *o)
{
    return object_kind_burns(o) && !(flags3_of(o) & TR3_IGNORE_FIRE);
}

bool set_cold_destroy(const object_type *o)
{
    return object_kind_is_fragile(o) && !(flags3_of(o) & TR3_IGNORE_COLD);
}

bool set_impact_destroy(const object_type *o)
{
    return (object_kind_is_fragile(o) || o->tval == TV_EGG) && !(flags3_of(o) & TR3_IGNORE_COLD);
}

bool set_water_destroy(const object_type *o)
{
    return object_kind_soaks(o) && !(flags5_of(o) & TR5_IGNORE_WATER);
}

bool set_all_destroy(const object_type *o)
{
    if (o->name1)
        return false;
    if (o->tval >= TV_TOME_FIRST && o->tval <= TV_TOME_LAST)
        return !(flags3_of(o) & TR3_IGNORE_ELEC);
    return true;
}

int inven_damage(int Ind, bool (*hates)(const object_type *o_ptr), int percent)
{
    player_type *p = player_at_index(Ind);
    if (!p || !hates)
        return 0;
    int total = 0;
    for (int slot = 0; slot <= INVEN_AMMO; slot++) {
        if (slot == INVEN_PACK)
            slot = INVEN_AMMO;
        // Read afresh each turn: a burst below may have changed the pack.
        object_type *o = &p->inventory[slot];
        if (!o->k_idx || o->name1 || !hates(o))
            continue;
        int lost = 0;
        for (int j = 0; j < o->number; j++)
            if (rand_int(100) < percent)
                lost++;
        if (!lost)
            continue;
        char name[OBJECT_NAME_LEN];
        describe_object(Ind, name, o, 0, 3);
        const char *who = o->number == 1 ? "Y" : lost == o->number ? "All of y"
                                               : lost > 1          ? "Some of y"
                                                                   : "One of y";
        msg_print_formatted(Ind, "\xffo%sour %s (%c) %s destroyed!", who, name,
                            index_to_label(slot), lost > 1 ? "were" : "was");
        bool shatters = o->k_idx > 0 && o->k_idx < max_k_idx &&
                        k_info[o->k_idx].tval == TV_POTION && hates != set_water_destroy;
        int sval = o->sval;
        if (o->tval == TV_WAND)
            split_wand_charges(o, lost);
        change_inventory_count(Ind, slot, -lost);
        remove_empty_inventory_item(Ind, slot);
        total += lost;
        // The burst comes last: its own damage may run this again and move
        // the pack, so nothing of the slot is kept across it.
        if (shatters) {
            bypass_invuln_scope guard;
            project_shattered_potion(PROJECTOR_POTION, &p->wpos, p->py, p->px, sval);
            p = player_at_index(Ind);
            if (!p)
                break;
        }
    }
    return total;
}

namespace {

// The element's tests on a worn piece, each falling through to the next.
bool element_harms_piece(const object_type *o, int typ)
{
    uint32_t f3 = flags3_of(o);
    switch (typ) {
    case GF_WATER:
        if (!tval_in(o->tval, {TV_BOOMERANG, TV_HAFTED, TV_POLEARM, TV_SWORD, TV_AXE, TV_HELM,
                               TV_CROWN, TV_SHIELD, TV_HARD_ARMOR}) ||
            (f3 & TR3_IGNORE_ACID) || (flags5_of(o) & TR5_IGNORE_WATER))
            return false;
        [[fallthrough]];
    case GF_ACID:
        if (!object_kind_corrodes(o) || (f3 & TR3_IGNORE_ACID))
            return false;
        [[fallthrough]];
    case GF_FIRE:
        return object_kind_burns(o) && !(f3 & TR3_IGNORE_FIRE);
    default:
        return true;
    }
}

void tell_damaged(int Ind, player_type *p, const object_type *o)
{
    char name[OBJECT_NAME_LEN];
    describe_object(Ind, name, o, 0, 0);
    msg_print_formatted(Ind, "\xffoYour %s is damaged!", name);
    p->update |= PU_RECALC_BONUS;
    p->window |= PW_PACK_WINDOWS;
}

} // namespace

int equip_damage(int Ind, int typ)
{
    static const int slots[] = {INVEN_BODY, INVEN_ARM, INVEN_OUTER,
                                INVEN_HANDS, INVEN_HEAD, INVEN_FEET};
    player_type *p = player_at_index(Ind);
    if (!p)
        return 0;
    object_type *o = &p->inventory[slots[rand_int(6)]];
    if (!o->k_idx || !element_harms_piece(o, typ))
        return 0;
    if (o->to_a + o->ac <= 0)
        return 0;
    tell_damaged(Ind, p, o);
    o->to_a--;
    return 1;
}

int weapon_takes_damage(int Ind, int typ)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return 0;
    object_type *o = &p->inventory[INVEN_WIELD];
    if (!o->k_idx || !element_harms_piece(o, typ))
        return 0;
    if ((flags5_of(o) & TR5_NO_ENCHANT) || (o->tval == TV_SWORD && o->sval == SV_SWORD_SPELLBANE) ||
        o->name1 || o->to_d < -9)
        return 0;
    tell_damaged(Ind, p, o);
    o->to_d--;
    return 1;
}
