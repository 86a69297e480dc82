// Three small decisions that a monster's turn, its movement and its spells
// share: whether it may stand in a grid's lasting effect, whether it is
// willing to pick an object up, and whether a player next to it stops what
// it is about to do.
#pragma once

struct grid_cell_type;
struct monster_race_type;
struct monster_type;
struct level_player_copy;
struct object_type;

// Whether the monster (index m_idx, record m, governed by r) may stand in the
// lasting effect of grid g: true for a grid without one, a STUPID race, the
// monster's own effect, or a type that harms no monster; otherwise its hit
// points must reach 30 times the damage after its resistances.
bool monster_can_bear_effect(int m_idx, const monster_type *m, const monster_race_type *r,
                             const grid_cell_type *g);
// Whether a monster of the race is willing to pick the object up: artifacts
// and objects that slay its kind are refused with a chance that falls with
// the race's level.
bool monster_may_take_object(const monster_race_type *r, const object_type *o);
// Whether a player next to the monster stops its action: the players on its
// level are tried in index order, each with his interception chance scaled
// by chance (percent); the first one who succeeds is told "You intercept ...
// attempt to <verb>!" and so are those who see him. False for an impossible
// monster or a level not in memory.
bool try_intercept_monster(int m_idx, int chance, const char *verb);
// The same for a monster turn that has looked the monster and its level's
// players up already: m is the live monster of slot m_idx, on a level in
// memory, and on_level its level's copy of its n players as
// level_player_copies gives it now.
bool try_intercept_monster_in_turn(int m_idx, monster_type *m, const level_player_copy *on_level, int n,
                                   int chance, const char *verb);
