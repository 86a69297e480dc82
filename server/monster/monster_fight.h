// Monsters fighting monsters.
#pragma once

// The attacker strikes the defender with its blows: false when the
// attacker's race has no blows at all (NEVER_BLOW), else true.
bool monster_melee_monster(int defender, int attacker);
