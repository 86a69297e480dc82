// The engine functions offered to scripts only: the school and spell records
// that the scripts fill at start-up, the spell level and failure chance the
// spell scripts compute with, and the jobs administrators' scripts run. Each
// takes plain numbers and texts; a player is named by his index (1 to
// NumPlayers). An index outside its table (player, school, spell, race,
// inventory slot 0 to 37, global-event entry 0 to 15, stat 0 to 5) changes
// nothing here; the bindings refuse such calls with a script error first.
#pragma once

#include "magic/school.h"

#include <cstdint>

// Gives the host the player and message functions it works with (who is an
// administrator, names, messages); called before the script start-up.
void install_script_player_access();

// Store a copy of the name (and the skill) in the record of that index and
// return the index; new_spell sets the spell's level to 0 and leaves its
// other fields. -1 for an index outside the array.
int16_t new_school(int index, const char *name, int skill);
int16_t new_spell(int index, const char *name);
// The record of that index, or null outside the array.
spell_type *spell(int index);
school_type *school(int index);

// A spell's effective level for the player: 0 for an unknown player or spell.
int32_t lua_get_level(int Ind, int s, int32_t v, int32_t hi, int32_t lo, int32_t b);
// A failure chance in percent, at most 95; 95 for an unknown player or stat.
int32_t lua_spell_chance(int Ind, int32_t fail, int32_t level, int32_t spell_level, int32_t mana,
                         int32_t current_mana, int stat);

void remote_update_lua(int Ind, const char *name);
// The text, unchanged, into the server log (never used as a format).
void lua_s_print(const char *text);
void lua_add_anote(const char *text);
void lua_count_houses(int Ind);
void lua_recalc_char(int Ind);
void lua_examine_item(int Ind, const char *name, int slot);
void lua_determine_level_req(int Ind, int slot);
void lua_strip_true_arts_from_present_player(int Ind, int keep);
void lua_check_player_for_true_arts(int Ind);
void lua_strip_true_arts_from_absent_players();
void lua_strip_true_arts_from_floors();
// The race's level and name: 0 and null outside the race table.
int32_t lua_get_mon_lev(int r_idx);
const char *lua_get_mon_name(int r_idx);
// The chat line waiting for the script chat handler and its sender; null
// when none waits.
const char *lua_get_last_chat_line();
const char *lua_get_last_chat_owner();
void lua_towns_treset();
int32_t lua_player_exp(int level, int unused);
void lua_fix_spellbooks(int32_t threshold, int32_t amount);
void lua_arts_fix(int Ind);
void lua_get_pgestat(int Ind, int entry);
void lua_start_global_event(int Ind, int type, const char *text);
// Ind 0: every house stock and the object list; else that player's inventory.
void lua_apply_item_changes(int Ind);
