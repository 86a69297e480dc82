// What an acid, lightning, fire or cold hit really does to a player: his
// damage reduction, immunity, susceptibility and resistances change the
// damage, and the element may take a point of a stat, wear down armour
// (acid) and destroy carried items. The hit points are not taken here: each
// returns the damage left, which the caller hands to take_hit.
#pragma once

// Ind_attacker is the index of the attacking player; a value that names no
// player in the game means none. The killer text is accepted for the
// callers that pass one and is not used. Each returns the damage left, 0 when
// nothing happened.
int acid_dam(int Ind, int dam, const char *kb_str, int Ind_attacker);
int elec_dam(int Ind, int dam, const char *kb_str, int Ind_attacker);
int fire_dam(int Ind, int dam, const char *kb_str, int Ind_attacker);
int cold_dam(int Ind, int dam, const char *kb_str, int Ind_attacker);
