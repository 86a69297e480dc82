// Monster death: everything a player's kill brings after the experience is
// settled (the death hook, a pet's death, the race's drops, the killer's
// knowledge of the form, the announcement of a unique's death, the special
// deaths), the lighter loot of a monster killed by another, and the metal of
// coin-shaped monsters.
#pragma once

#include <cstdint>

struct monster_race_type;
struct monster_type;
struct player_type;

// The longest announcement of a unique's death.
constexpr int UNIQUE_DEATH_TEXT_MAX = 159;

// Whether the kill is shadowed: the killer fought far above his level, or
// with help far above it, where the rules are strict. A shadowed kill
// leaves no drops.
bool monster_kill_shadowed(const player_type *p, const monster_type *m);
// The player at Ind has killed the monster: runs the rest of the death before
// its carried objects fall and it is erased. Impossible indices do nothing.
void handle_monster_slain(int Ind, int m_idx);
// The victim, killed by the monster `killer_idx`, leaves the drops of its
// race on free floor grids around it. The first argument is not read.
void drop_monster_loot(int unused, int killer_idx, int victim_idx);
// The coin metal (COIN_METAL_*) of a '$' race found in its name, or 0.
int coin_metal_of_monster(const monster_race_type *r);
// The announcement of the unique's death by the player at Ind, written into
// text of UNIQUE_DEATH_TEXT_MAX + 1 bytes (empty for impossible indices).
void unique_death_text(int Ind, int m_idx, char *text);
// How many drops the race's drop flags give this time.
int monster_drop_count(const monster_race_type *r);
