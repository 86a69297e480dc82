// Hit points and mana: the maxima from level, rolls, stats, class, skills,
// form, timed effects and the bonuses the bonus pass gathered, with the
// current values carried over in proportion.
#pragma once

#include <cstdint>

struct player_type;

// CON adjustment (128 + n) and the spell-stat table, by stat index 0..37.
extern const uint8_t con_hit_point_table[38];
extern const uint8_t mana_stat_table[38];

// Recomputes mhp; chp follows in proportion. May set PR_HP and PW_PLAYER.
void recompute_hit_points(int Ind);
// Recomputes msp; csp follows. May set PR_MANA and PW_PLAYER and tell the
// player about gloves and armour.
void recompute_mana(int Ind);
// The same for p, the record in slot Ind, also while that character is being
// created and not yet counted among the players in play.
void recompute_mana_of(int Ind, player_type *p);

// The maximum hit points before the current value is carried over.
int32_t maximum_hit_points(player_type *p);
// The maximum mana before it is stored (0 for classes without spells).
int32_t maximum_mana(int Ind);
// The current value carried from old_max to new_max in 16.16 fixed point;
// new current and fraction written.
void carry_over_proportion(int16_t cur, uint16_t frac, int old_max, int new_max, int16_t *out_cur,
                           uint16_t *out_frac);
