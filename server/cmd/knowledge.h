// The knowledge screens.
#pragma once

#include <cstdint>
#include <cstdio>

struct player_type;

// The screens asked for from the knowledge menu. Those taking a line are
// written to a temporary file and shown from that line at once; the others
// rewrite the player's information file and offer it (packet 50). A screen
// that cannot be written is not shown or offered.
void show_unique_kills(int Ind, int line);
void show_artifacts_seen(int Ind, int line);
void show_player_list(int Ind, int line);
// One character's two-line entry of the player and equipment lists; with
// admin_titles an administrator is named as such.
void player_list_line(FILE *f, const player_type *q, bool admin_titles);
// The file on offer (shown_file) from the line on, titled "Extra Info";
// nothing while none is on offer.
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
// The forms of monsters a character may take: a vampire turns into a bat
// from VAMPIRE_BAT_LEVEL on, a druid learns fixed forms by level.
constexpr int VAMPIRE_BAT_LEVEL = 20;
// Whether the race is a druid form at all; *known tells whether a druid of
// that level knows it.
bool is_druid_form(int r_idx, int lev, bool *known);
// The forms a druid of that level knows, one message each.
void tell_druid_forms(int Ind, int lev);
// Whether the race is the bat form and the character a vampire who may take it.
bool vampire_bat_open_to(const player_type *p, int r_idx);
// Whether the character's class or race lets him take the race's form.
bool form_open_to(const player_type *p, int r_idx);

// The time of the game's day as the player is told it.
void tell_game_time(int Ind);
