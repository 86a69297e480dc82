// Small services around the game's text files: random lines from sectioned
// files, splitting definition lines, and the save-file base name of a
// character's name.
#pragma once

#include <cstddef>

// A random line of the section (or of a "N:*" section) of a file in the text
// directory into out (1024 bytes); a section whose count is 0 or less gives
// an empty line. 0, or -1 when the file cannot be opened, has no such
// section, or ends early (before the count line or the line drawn), and out
// is then left as it was.
int get_random_line(const char *file_name, int section, char *out);

// Splits text in place at d1 or d2 into at most n fields; quotes and
// backslashes protect the character after them. The number of fields.
int split_fields(char *text, int n, char **out, char d1, char d2);

// The base name of a character's save file: letters and digits kept, '.', ' '
// and '_' made '_', everything else dropped; "PLAYER" when nothing is left.
void build_save_basename(const char *name, char *out, size_t size);

struct object_type;

// Sends at most 20 lines of the file, from first_line on, to the player as
// special-text lines. With a title the name is opened as given first; else
// (or when that fails) it is a name in the text directory. False only when a
// file that opened once cannot be opened again.
bool show_text_file(int Ind, const char *name, const char *title, int first_line);
// The help file from first_line on.
void show_help_file(int Ind, int first_line);
// show_text_file with a title; always 0.
int show_text_file_titled(int Ind, const char *path, const char *title, int first_line);

// Offers the public trade log "cheeze-pub.log" of the data directory as the
// player's information file.
void show_cheeze_log(int Ind);

// Whether objects of this class can be worn or wielded.
bool is_wearable_tval(const object_type *o_ptr);

// The character gives up (tenure over, or his own wish).
void player_retire(int Ind);
// Checks the character name of the player at Ind (at most 15 characters, no
// control characters) and builds his `basename` and, with make_path, his
// `savefile` path in the save directory. False refuses the login, with *why
// (when given) the reason for the player; the caller closes the connection.
bool set_player_basename(int Ind, bool make_path, const char **why);
