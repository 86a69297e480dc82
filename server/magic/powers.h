// The second steps of the two-step item spells, and their first steps.
#pragma once

#include <cstdint>

void enchant_spell_aux(int Ind, int item, int to_h, int to_d, int to_a, int flags);
void ident_spell_aux(int Ind, int item);
void identify_fully_item(int Ind, int item);
void recharge_aux(int Ind, int item, int power);
void create_artifact_aux(int Ind, int item);
void curse_spell_aux(int Ind, int item);
// The first steps of the item spells: each records the request and sends the
// item prompt; true when the prompt went out.
bool enchant_spell(int Ind, int num_hit, int num_dam, int num_ac, int spoil);
bool ident_spell(int Ind);
bool identify_fully(int Ind);
bool recharge(int Ind, int num);
bool create_artifact(int Ind);
