// Monster spells and what they do to players.
#pragma once

// One worn item is cursed with the chance in 100 (a blessed item may resist).
void curse_random_equipment(int Ind, int chance);
