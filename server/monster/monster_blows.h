// A monster's blows against a player: the hit test, dodging, repulsion, the
// method and effect tables, wounds and lore; the two thefts; and the
// player's defences that strike back at a monster whose blow touched him.
#pragma once

#include <cstdint>

// The player's defences by dexterity index (theft) and charm by charisma
// index (seduction), 38 entries each.
extern const uint8_t dex_safety_table[38];
extern const uint8_t chr_charm_table[38];

// The monster strikes the player with its blows: false when its race has no
// blows at all (NEVER_BLOW), else true. Impossible indices give false.
bool monster_melee_player(int Ind, int m_idx);

// The monster takes some of the player's gold and carries part of it off;
// always true.
bool monster_steals_gold(int Ind, int m_idx);
// The monster takes one object of a random pack stack: true when something
// was taken. Nothing is taken when no object slot is free for the thief.
bool monster_steals_item(int Ind, int m_idx);
