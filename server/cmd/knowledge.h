// The knowledge screens.
#pragma once

#include <cstdint>

void show_unique_kills(int Ind, int line);
void show_artifacts_seen(int Ind, int line);
void show_player_list(int Ind, int line);
void show_info_file(int Ind, int line);
// Offers the file at path to the client as the information file: it becomes
// the file that request 4 shows, and packet 50 tells the client. Nothing for
// a player not in play.
void set_info_file(int Ind, const char *path);
void show_player_equipment(int Ind, int line);
void show_server_settings(int Ind);
void show_kill_counts(int Ind, const char *symbol);
void show_objects_known(int Ind, const char *symbol);
void show_house_list(int Ind);
void show_traps_known(int Ind);
void show_dungeons_towns(int Ind);
// The time of the game's day as the player is told it.
void tell_game_time(int Ind);
