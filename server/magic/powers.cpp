#include "magic/powers.h"

// Placeholder: the enchanting step of the item spells is not built; nothing is enchanted.
void enchant_spell_aux(int Ind, int item, int to_h, int to_d, int to_a, int flags)
{
    (void)Ind;
    (void)item;
    (void)to_h;
    (void)to_d;
    (void)to_a;
    (void)flags;
}

// Placeholder: the identifying step of the item spells is not built; nothing is identified.
void ident_spell_aux(int Ind, int item)
{
    (void)Ind;
    (void)item;
}

// Placeholder: full identification is not built; nothing is identified.
void identify_fully_item(int Ind, int item)
{
    (void)Ind;
    (void)item;
}

// Placeholder: the recharging step of the item spells is not built; nothing is recharged.
void recharge_aux(int Ind, int item, int power)
{
    (void)Ind;
    (void)item;
    (void)power;
}

// Placeholder: the artifact creation step is not built; no artifact is made.
void create_artifact_aux(int Ind, int item)
{
    (void)Ind;
    (void)item;
}

// Placeholder: the cursing step of the item spells is not built; nothing is cursed.
void curse_spell_aux(int Ind, int item)
{
    (void)Ind;
    (void)item;
}

// Placeholder: the first steps of the item spells are not built; no request
// is recorded and no prompt is sent (false).
bool enchant_spell(int Ind, int num_hit, int num_dam, int num_ac, int spoil)
{
    (void)Ind;
    (void)num_hit;
    (void)num_dam;
    (void)num_ac;
    (void)spoil;
    return false;
}

// Placeholder: the first steps of the item spells are not built; nothing is asked.
bool ident_spell(int Ind)
{
    (void)Ind;
    return false;
}

// Placeholder: the first steps of the item spells are not built; nothing is asked.
bool identify_fully(int Ind)
{
    (void)Ind;
    return false;
}

// Placeholder: the first steps of the item spells are not built; nothing is asked.
bool recharge(int Ind, int num)
{
    (void)Ind;
    (void)num;
    return false;
}

// Placeholder: the first steps of the item spells are not built; nothing is asked.
bool create_artifact(int Ind)
{
    (void)Ind;
    return false;
}
