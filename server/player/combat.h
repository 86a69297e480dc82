// Combat bonuses, blows and limits: the second half of the bonus pass turns
// armour weight, martial arts, the launcher, the weapon and the combat skills
// into melee and shooting numbers, sets the encumbrance flags with their
// messages, adds the stat-table bonuses and skill growth, and applies the
// final limits.
#pragma once

#include <cstdint>

struct player_type;
struct object_type;

// Indexed [blow power 0..11][DEX column 0..11].
extern const uint8_t blows_table[12][12];

struct class_blows_type {
    int max_blows;
    int min_weight;
    int multiplier;
};
// Indexed by class 0..11.
extern const class_blows_type class_blows_table[12];

// Blows per turn with the weapon, skill and zeal included.
int count_weapon_blows(int Ind, const object_type *weapon);
// The skill of the launcher in INVEN_BOW (0 for an unknown kind), -1 without one.
int launcher_skill(const player_type *p);
// The skill of the wielded weapon, 0 for none.
int melee_weapon_skill(const player_type *p);

// Weight of the armour slots (body, cloak, shield, helm, gloves, boots).
int armour_weight(const player_type *p);

// The parts of the bonus pass, run in this order at their places in it.
// Armour weight and martial arts.
void apply_armour_and_martial_arts(int Ind, int weight);
// Launcher, spells, digging, weapon, martial-arts blows, speed from skills,
// combat skills, dodging, two hands and shields.
void apply_weapon_and_skills(int Ind, int weight, int extra_shots, int extra_spells);
// Stat-table bonuses, skill growth, school abilities, limits, messages.
void apply_final_limits(int Ind, int16_t start_dis_to_h, int16_t start_dis_to_d);

// The critical-hit bonus as used in play: 65 - 975 / (x + 15), x never
// below 0.
int16_t critical_bonus(int xtra_crit);

// The missile to-hit test: true when a missile of that chance hits armour
// class ac (an unseen target halves the chance).
bool test_missile_hit(int chance, int ac, bool visible);
// The damage after a possible critical hit of a missile of that weight (in
// tenths of a pound) and to-hit bonus; Ind 0 or below is no player.
int16_t missile_critical(int Ind, int weight, int plus, int dam);
// The damage after the slays and brands of the object against the monster;
// the brand text is written into text (size bytes). Ind 0 or below is no
// player.
int16_t slay_multiplier_monster(int Ind, const object_type *o_ptr, int dam, int m_idx, char *text,
                                int size, bool thrown);
