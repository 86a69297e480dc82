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

// The shared arithmetic of fighting: the to-hit test of missiles, the
// critical hits of missiles and of melee blows, and the multipliers of a
// weapon's, missile's or bare hand's slays and brands against a monster or a
// player. Melee, firing, throwing and the monster traps all come here.
// Every damage result is a 16-bit value: the sums are made in 64 bits and
// held to -32,768..32,767, never wrapped.

// A damage value held to the 16-bit range.
int16_t clamp_damage(int64_t dam);

// The to-hit test of a missile: 5 % sure hit and 5 % sure miss, then a hit
// when rand_int(chance) reaches three quarters of the armour class; an unseen
// target halves the chance, and a chance of 0 or less misses.
bool test_missile_hit(int chance, int ac, bool visible);

// The damage after a possible critical hit of a missile (weight in tenths of
// a pound, plus the to-hit bonus of missile and launcher). Ind 0 or below is
// a roller without a player (a trap): the player terms are left out and
// nobody is told.
int16_t missile_critical(int Ind, int weight, int plus, int dam);

// The damage after a possible critical hit of a melee blow; crit_skill lets
// the critical-strike skill count. Ind 0 or below: no player terms.
int16_t melee_critical(int Ind, int weight, int plus, int dam, bool crit_skill);

// The handiness of a melee weapon of this weight: 110 - weight up to 100,
// else 10, never below 10.
int melee_handiness(int weight);

// The damage multiplied for the slays and brands that apply against the
// monster m_idx. o_ptr null or empty is a bare hand; thrown only for thrown
// objects. The brand text ("the orc is covered in acid!", empty without a
// brand) is written into text, cut to text_size bytes with its end; text may
// be null. Without a player the damage comes back unchanged.
int16_t slay_multiplier_monster(int Ind, const object_type *o_ptr, int dam, int m_idx, char *text,
                                int text_size, bool thrown);

// The same against player q_ptr: brands only, by his immunities and
// resistances, with his name in the text.
int16_t slay_multiplier_player(int Ind, const object_type *o_ptr, int dam,
                               const player_type *q_ptr, char *text, int text_size,
                               bool thrown);
