// The schools of magic and their spells, as the scripts define them at
// start-up, and the gate in front of a school spell: the engine checks the
// book, the spell and the caster's own anti-magic, then hands the cast to
// the scripts, which do everything else.
#pragma once

#include <cstdint>

// One school of magic. The name is a copy the record owns.
struct school_type {
    char *name;
    int16_t skill;
};

// One school spell. The name is a copy the record owns; skill_level is the
// level the engine reads (custom books' value and generation).
struct spell_type {
    char *name;
    uint8_t skill_level, mana, mana_max, fail;
    int16_t level;
};

// Allocated zeroed at start-up for the counts the scripts report and never
// resized; indices run from 0 to the count - 1.
extern school_type *schools;
extern int16_t max_schools;
extern spell_type *spells;
extern int16_t max_spells;

// Allocate the zeroed array for count records (none for a count below 1)
// and set its count; an earlier array and its names are freed first.
void alloc_schools(int16_t count);
void alloc_spells(int16_t count);

// Casts school spell `spell` from the book in pack slot `book` through the
// script function cast_school_spell, with the direction, the item the spell
// works on and an extra value for the script. Refused, and no script runs,
// for a book slot outside the pack or empty, a spell neither -1 nor a known
// spell, an item neither -1 nor an occupied slot, a direction neither -1
// nor 0 to 9 (logged), and for a book that is no spell book or does not hold
// the spell (told and logged). The caster's own anti-magic shell or field
// refuses it too. Spell -1 runs the checks and casts nothing.
void cast_spell_from_book(int Ind, int book, int spell, int dir, int item, int aux);
