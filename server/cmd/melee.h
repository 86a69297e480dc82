// Melee: a player's blows against whatever stands on a grid, and the effects
// that touching a monster or a player brings (auras, the Ringwraiths' rule
// for mundane weapons, the Black Breath). Everything is told by messages.
#pragma once

#include <cstdint>

struct monster_race_type;
struct object_type;

// A martial-arts technique: its message, the skill it needs, the chance that
// keeps it from being drawn, its dice and its effect (MA_KNEE, MA_ANKLE, or a
// stun power).
struct martial_arts_type {
    const char *desc;
    int min_level;
    int chance;
    int dd, ds;
    int effect;
};
constexpr int MA_KNEE = 1;
constexpr int MA_ANKLE = 2;
constexpr int MARTIAL_ARTS_ROWS = 17;
extern const martial_arts_type ma_blows[MARTIAL_ARTS_ROWS];

// The technique drawn for a martial-arts value s (the skill scaled to 50):
// stunned or confused players, and s below 1, always punch (row 0).
int draw_martial_arts_row(int s, bool stunned_or_confused);

// Attacks the occupant of the grid: a monster, or a player unless player
// fights are switched off (USE_PK_RULES 2). Nothing without a level, for a
// form that never strikes, or with no blows.
void attack_grid(int Ind, int y, int x, int all_blows);
// The blows against the monster or the player on the grid. With all_blows
// every blow is struck and the energy is the caller's; otherwise one blow,
// which takes its share of a turn's energy itself. Refused with no blows.
void attack_monster(int Ind, int y, int x, int all_blows);
void attack_player(int Ind, int y, int x, int all_blows);
// The monster's fire, lightning and cold auras hurt the player who hit it.
void monster_aura_hits(int Ind, int m_idx);
// The Ringwraiths' rule for one blow of the weapon o_ptr: a weapon without a
// slay of evil or undead does no damage (*k becomes 0), the weapon may be
// destroyed, and a blow that still hurts may give the Black Breath. Nothing
// against any other race.
void weapon_disintegrates(int Ind, int *k, int blow, const monster_race_type *r_ptr,
                          const object_type *o_ptr);
// A living player without the Black Breath catches it.
void infect_black_breath(int Ind);
// Black breath may pass from one player to the other when they touch.
void pass_black_breath(int Ind, int other);
