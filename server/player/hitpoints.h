// Hit points and mana (only the entry the creation code calls so far).
#pragma once

// Recomputes msp from class, level and stats.
void recompute_mana(int Ind);
