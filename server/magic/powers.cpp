#include "magic/powers.h"

// Placeholder: ghost powers are not built; nothing is cast.
void use_ghost_power(int Ind, int power)
{
    (void)Ind;
    (void)power;
}

// Placeholder: ghost powers are not built; the pending power is not cast.
void use_ghost_power_dir(int Ind, int dir)
{
    (void)Ind;
    (void)dir;
}

// Placeholder: mimic powers are not built; nothing is cast.
void use_mimic_ability(int Ind, int power, int target_mode)
{
    (void)Ind;
    (void)power;
    (void)target_mode;
}

// Placeholder: mimic powers are not built; the pending power is not cast.
void do_mimic_power_aux(int Ind, int dir)
{
    (void)Ind;
    (void)dir;
}

// Placeholder: book spells are not built; nothing is cast.
void cast_spell_from_book(int Ind, int book, int spell, int p3, int p4, int p5)
{
    (void)Ind;
    (void)book;
    (void)spell;
    (void)p3;
    (void)p4;
    (void)p5;
}

// Placeholder: rune spells are not built; nothing is prepared.
void prepare_rune_spell(int Ind, int rune1, int rune2)
{
    (void)Ind;
    (void)rune1;
    (void)rune2;
}

// Placeholder: rune spells are not built; the pending spell is not released.
void release_rune_spell(int Ind, int dir)
{
    (void)Ind;
    (void)dir;
}
