// Mimic forms and the powers of forms and ghosts: taking the shape of a
// monster race (or, for druids and vampires, one of their fixed shapes), the
// innate powers of the current shape, the ghost powers paid with experience,
// and the melee sweep on every neighbouring grid.
#pragma once

#include <cstdint>

// Power numbers of use_mimic_ability: 0 the next shape, 2 + i innate power i
// (a monster spell bit of the fourth to sixth flag words, 0 to 95), and
// MIMIC_FORM_BASE + r the shape of race r.
constexpr int MIMIC_NEXT_FORM = 0;
constexpr int MIMIC_POWER_BASE = 2;
constexpr int MIMIC_FORM_BASE = 20000;
constexpr int INNATE_POWERS = 96;
// The mark of current_innate while the pending power is an innate one.
constexpr int16_t CURRENT_INNATE_PENDING = 200;

// One innate power: the shape's level it needs (always 0), its mana and its
// failure chance in percent.
struct innate_power_type {
    uint8_t level, mana, fail, spare;
};
extern const innate_power_type mimic_power_costs[INNATE_POWERS];

// One ghost power: the level it needs and the factor of its experience cost
// (level x factor). Records of level 99 and above are no power.
struct ghost_power_type {
    uint8_t level, factor, spare1, spare2;
};
constexpr int GHOST_POWER_SLOTS = 64;
constexpr int GHOST_POWERS = 7;
extern const ghost_power_type ghost_power_table[GHOST_POWER_SLOTS];

// The command that uses an innate power, takes a shape or the next shape
// the player may use. dir is not read: directed powers ask for a direction.
// Every refusal is told to the player; refusals cost nothing, a disruption
// by anti-magic and every committed use cost one action.
void use_mimic_ability(int Ind, int power, int dir);

// Changes the player's shape to race r_idx (0 his own body). Unless forced,
// too little mimicry skill, his own anti-magic and confusion refuse it with
// a message. Nothing for an index not in play or a race outside the table.
void polymorph_into_form(int Ind, int r_idx, bool forced);

// The directed half of the pending innate power (current_spell): fires it,
// then pays its mana (fainting when too little is left). Nothing but a
// refusal when the power is no longer pending, no longer the shape's, or not
// a directed one.
void do_mimic_power_aux(int Ind, int dir);

// A ghost's power n (0 to 6): blink and teleport act at once, the others ask
// for a direction. Nothing for a player who is no ghost or a power outside
// 0 to 6.
void use_ghost_power(int Ind, int n);
// The directed half of the pending ghost power; nothing when none is pending
// or the pending one is not directed.
void use_ghost_power_dir(int Ind, int dir);

// One melee blow on each of the eight neighbouring grids, in keypad order.
void attack_all_adjacent(int Ind);
