#include "magic/element_damage.h"

#include "core/rand.h"
#include "magic/effects.h"
#include "magic/item_damage.h"
#include "magic/project.h"
#include "object/object.h"
#include "player/player.h"

#include <cstdint>

namespace {

// The player's fields for one element and what the element spoils.
struct element_rule {
    int16_t player_type::*reduction;
    int8_t player_type::*immune;
    int8_t player_type::*susceptible;
    int8_t player_type::*resist;
    int16_t player_type::*timed_resist;
    bool (*hates)(const object_type *o_ptr);
    int stat;
    bool timed_first;      // lightning: the timed resistance applies first
    bool wears_armour;     // acid
    bool bond_spares_pack; // a duel between bonded partners keeps the pack
};

const element_rule ACID = {&player_type::reduc_acid, &player_type::immune_acid,
                           &player_type::sensible_acid, &player_type::resist_acid,
                           &player_type::oppose_acid, acid_destroys_object, A_CHR,
                           false, true, true};
const element_rule ELEC = {&player_type::reduc_elec, &player_type::immune_elec,
                           &player_type::sensible_elec, &player_type::resist_elec,
                           &player_type::oppose_elec, elec_destroys_object, A_DEX,
                           true, false, false};
const element_rule FIRE = {&player_type::reduc_fire, &player_type::immune_fire,
                           &player_type::sensible_fire, &player_type::resist_fire,
                           &player_type::oppose_fire, fire_destroys_object, A_STR,
                           false, false, true};
const element_rule COLD = {&player_type::reduc_cold, &player_type::immune_cold,
                           &player_type::sensible_cold, &player_type::resist_cold,
                           &player_type::oppose_cold, set_cold_destroy, A_STR,
                           false, false, true};

int resisted(int64_t d) { return (int)((d + 2) / 3); }

// Whether the attacker and the struck player are each other's blood-bond
// partners.
bool bonded(const player_type *p, int Ind_attacker)
{
    if (Ind_attacker < 1 || Ind_attacker > NumPlayers)
        return false;
    const player_type *q = player_at_index(Ind_attacker);
    return q && q->blood_bond == p->id && p->blood_bond == q->id;
}

// The chance in 100 that acid wears down a worn armour piece.
int armour_chance(const player_type *p, int64_t d)
{
    int chance = d < 30 ? 15 : (d < 60 ? 33 : 100);
    if (p->resist_acid)
        return p->oppose_acid ? (chance + 2) / 3 : (chance + 1) / 2;
    if (p->oppose_acid)
        return (chance + 1) / 2;
    return chance;
}

int element_dam(const element_rule &e, int Ind, int dam, int Ind_attacker)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return 0;
    int64_t d = dam;
    d -= d * (p->*e.reduction) / 100;
    int strength = d < 30 ? 1 : (d < 60 ? 2 : 3);
    if (p->*e.immune || d <= 0)
        return 0;
    int64_t hit = d;
    if (p->*e.susceptible)
        hit = 2 * hit + 4;
    bool resist = p->*e.resist, timed = p->*e.timed_resist;
    // Either order gives the same result; both are kept as they are.
    if (e.timed_first) {
        if (timed)
            hit = resisted(hit);
        if (resist)
            hit = resisted(hit);
    } else {
        if (resist)
            hit = resisted(hit);
        if (timed)
            hit = resisted(hit);
    }
    if (!resist && !timed && rand_int(16) == 0)
        do_dec_stat(Ind, e.stat, rand_int(100) < 25 * strength ? 2 : 1);
    if (e.wears_armour && rand_int(100) < armour_chance(p, d))
        equip_damage(Ind, GF_ACID);
    if (!(resist && timed) && !(e.bond_spares_pack && bonded(p, Ind_attacker)))
        inven_damage(Ind, e.hates, strength);
    return (int)(hit > INT32_MAX ? INT32_MAX : hit);
}

} // namespace

int acid_dam(int Ind, int dam, const char *kb_str, int Ind_attacker)
{
    (void)kb_str;
    return element_dam(ACID, Ind, dam, Ind_attacker);
}

int elec_dam(int Ind, int dam, const char *kb_str, int Ind_attacker)
{
    (void)kb_str;
    return element_dam(ELEC, Ind, dam, Ind_attacker);
}

int fire_dam(int Ind, int dam, const char *kb_str, int Ind_attacker)
{
    (void)kb_str;
    return element_dam(FIRE, Ind, dam, Ind_attacker);
}

int cold_dam(int Ind, int dam, const char *kb_str, int Ind_attacker)
{
    (void)kb_str;
    return element_dam(COLD, Ind, dam, Ind_attacker);
}
