// The bonuses of a monster form: while a character wears the form of a
// monster race (body_monster), the bonus calculation takes strength, speed,
// stealth, shots, spell power and many abilities from the race record, and
// later blends his armour and damage with the race's natural armour and
// blows. The random choices of a form (which of several immunities it gives)
// are drawn from the form's own seed, so they come out the same on every
// pass and leave the main random sequence as it was.
#pragma once

struct player_type;
struct monster_race_type;

// The race of the character's form; null for his own body, and for a
// body_monster outside 1..MAX_R_IDX - 1 or naming a race without a name
// (neither is a form).
const monster_race_type *form_race(const player_type *p);

// Whether the form's race has the flag of that name in flag word `word`
// (1 to 9); false for no form or an unknown name.
bool form_has_flag(const player_type *p, int word, const char *name);

// The form step of the bonus pass (in place of the plain body's speed): the
// form's strength, speed, stealth, shots, spell power and abilities; copies
// its innate powers once after a change of form. Nothing without a form.
void apply_form_bonuses(int Ind);

// The form's natural armour blended into the character's (after armour
// weight and martial arts). Nothing without a form.
void apply_form_armour(player_type *p);

// The form's blows blended into the character's damage bonus (after the
// weapon steps). Nothing without a form.
void apply_form_damage(player_type *p);
