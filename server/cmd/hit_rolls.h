// The shared arithmetic of fighting: the to-hit test of missiles, the
// critical hits of missiles and of melee blows, and the multipliers of a
// weapon's, missile's or bare hand's slays and brands against a monster or a
// player. Melee, firing, throwing and the monster traps all come here.
// Every damage result is a 16-bit value: the sums are made in 64 bits and
// held to -32,768..32,767, never wrapped.
#pragma once

#include <cstddef>
#include <cstdint>

struct object_type;
struct player_type;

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
                                size_t text_size, bool thrown);

// The same against player q_ptr: brands only, by his immunities and
// resistances, with his name in the text.
int16_t slay_multiplier_player(int Ind, const object_type *o_ptr, int dam,
                               const player_type *q_ptr, char *text, size_t text_size,
                               bool thrown);
