// Innate, ghost, mimic, book and rune powers of the players.
#pragma once

#include <cstdint>

void use_ghost_power(int Ind, int power);
void use_ghost_power_dir(int Ind, int dir);
void use_mimic_ability(int Ind, int power, int target_mode);
void do_mimic_power_aux(int Ind, int dir);
void cast_spell_from_book(int Ind, int book, int spell, int p3, int p4, int p5);
void prepare_rune_spell(int Ind, int rune1, int rune2);
void release_rune_spell(int Ind, int dir);
