#include "magic/powers.h"

void use_ghost_power(int Ind, int power)
{
    (void)Ind;
    (void)power;
}

void use_ghost_power_dir(int Ind, int dir)
{
    (void)Ind;
    (void)dir;
}

void use_mimic_ability(int Ind, int power, int target_mode)
{
    (void)Ind;
    (void)power;
    (void)target_mode;
}

void do_mimic_power_aux(int Ind, int dir)
{
    (void)Ind;
    (void)dir;
}

void cast_spell_from_book(int Ind, int book, int spell, int p3, int p4, int p5)
{
    (void)Ind;
    (void)book;
    (void)spell;
    (void)p3;
    (void)p4;
    (void)p5;
}

void prepare_rune_spell(int Ind, int rune1, int rune2)
{
    (void)Ind;
    (void)rune1;
    (void)rune2;
}

void release_rune_spell(int Ind, int dir)
{
    (void)Ind;
    (void)dir;
}

void enchant_spell_aux(int Ind, int item, int to_h, int to_d, int to_a, int flags)
{
    (void)Ind;
    (void)item;
    (void)to_h;
    (void)to_d;
    (void)to_a;
    (void)flags;
}

void ident_spell_aux(int Ind, int item)
{
    (void)Ind;
    (void)item;
}

void identify_fully_item(int Ind, int item)
{
    (void)Ind;
    (void)item;
}

void recharge_aux(int Ind, int item, int power)
{
    (void)Ind;
    (void)item;
    (void)power;
}

void create_artifact_aux(int Ind, int item)
{
    (void)Ind;
    (void)item;
}

void curse_spell_aux(int Ind, int item)
{
    (void)Ind;
    (void)item;
}
