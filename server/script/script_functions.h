// The engine functions offered to scripts, and the jobs administrators'
// commands run through them.
#pragma once

void lua_count_houses(int Ind);
void lua_recalc_char(int Ind);
void lua_strip_true_arts_from_present_player(int Ind, int keep);
void lua_strip_true_arts_from_absent_players();
void lua_strip_true_arts_from_floors();
