// Runecraft: a spell made of two runes of the caster's pack, a kind rune
// that gives its form (bolt, beam, ball, cloud or an effect on the caster)
// and an element rune that gives its element. Power and cost grow with the
// character level and the runecraft skill.
#pragma once

// Stores the two pack slots as the pending rune spell. A spell on the caster
// himself is cast at once; the other forms ask for a direction. Slots
// outside the pack are refused (logged), items that are no runes of the
// right kind with a message; nothing is spent then.
void prepare_rune_spell(int Ind, int kind_slot, int element_slot);

// Casts the pending rune spell in direction dir and clears it. Blindness,
// darkness about the caster, confusion, a refused usability check and items
// that are no longer the right runes end it with a message and cost nothing;
// otherwise it costs one action, and its mana when there is enough.
void release_rune_spell(int Ind, int dir);

// Takes the mana of a rune spell of the element (by its sval) and form
// multiplier m: 0 when taken, else the amount needed (nothing taken).
int rune_mana_cost(int Ind, int element_sval, int m);

// Turns random grids of the caster's whole level into the feature, each
// with chance percent, sparing vaults, key doors and grids that may not be
// overwritten. Refused with a message on a town and its close neighbours.
void convert_level_grids(int Ind, int feature, int chance);
