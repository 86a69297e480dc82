// The script functions the engine calls by name, one engine function each.
// Each runs the preamble for the index shown, then calls the script global
// with its values pushed as values: a player's name is never made into
// script source. Results the scripts give are read as script numbers.
#pragma once

#include <cstdint>

// Once at start-up, index 0, with the time stamp.
void script_server_startup();
// The hourly and daily jobs, index 0: time stamp, local hour, minute, second.
void script_cron_1h();
void script_cron_24h();
// Index 1, also when nobody is online.
void script_chat_handler();
void script_second_handler();

// Closing a connection in use: num_players is NumPlayers before the player
// leaves; id and name are the connection's (-1 and "" when it chose no
// character). Index num_players.
void script_player_leaves(int num_players, int32_t id, const char *name);
// After the player left the table: num_players is the lowered NumPlayers;
// the script receives num_players + 1. Index num_players.
void script_player_has_left(int num_players, int32_t id, const char *name);
// When no player remains: the script receives 1. Index 0.
void script_last_player_has_left(int32_t id, const char *name);
// A lost connection whose character stays until the time-out. Index num_players.
void script_player_leaves_timeout(int num_players, int32_t id, const char *name);
// A character entering play; num_players is NumPlayers, which is also the new
// player's index.
void script_first_player_has_joined(int num_players, int32_t id, const char *name);
void script_player_has_joined_empty_server(int num_players, int32_t id, const char *name);
void script_player_has_joined(int num_players, int32_t id, const char *name);

void script_update_client(int Ind);
// The colour (its low 8 bits) of a custom spell book.
uint8_t script_get_spellbook_name_colour(int Ind, int pval);
bool script_spell_in_book(int Ind, int sval, int spell);
void script_cast_school_spell(int Ind, int spell, int dir, int book, int item, int aux);
// The spell an inscription letter names: position 0 to 9 for letters a to j.
int32_t script_spell_x(int Ind, int sval, int pval, int position);
int32_t script_get_mana(int Ind, int spell);
bool script_is_ok_spell(int Ind, int spell);
int32_t script_find_spell(int Ind, const char *name);
