// The script host: the one interpreter of the process, the runners for
// script text and script files, the administrators' uploads and the alert
// output that carries every script error to the online administrators.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

extern "C" {
#include <lua.h>
}

// The interpreter; made by script_startup and kept until the process ends.
extern lua_State *script_state;

// What the host needs of the player and message modules. They install their
// functions here; a member left null keeps the sound default: nobody is an
// administrator, a player has no name, and messages go nowhere.
struct script_player_access {
    bool (*is_admin)(int Ind);                      // admin_wiz or admin_dm set
    const char *(*player_name)(int Ind);            // the player's name, or null
    void (*msg_print)(int Ind, const char *text);   // one message to one player
    void (*msg_admin)(const char *text);            // the text, unchanged, to every online administrator
};
void script_set_player_access(const script_player_access &access);

// The owner of the school and spell arrays installs its allocators here.
// Without them, start-up reads the counts the scripts report but neither
// allocates nor asks the scripts to fill anything.
typedef void (*spell_array_alloc_type)(int16_t count);
void script_set_spell_arrays(spell_array_alloc_type alloc_schools, spell_array_alloc_type alloc_spells);

// Opens the interpreter and its libraries, registers the alert output, the bit
// library and the binding packages, runs "init.lua" of the script directory
// and reads the school and spell counts. Reports no failure.
void script_startup();

// Runs script text for a player: first the preamble that sets Ind and player,
// then the text. The text's first result as a script number; 0 when there is
// none, it is no number, or the text fails.
int32_t exec_lua(int Ind, const char *buff);
void run_lua_line(int Ind, const char *buff);
// The first result as text, "" when there is none or the run fails.
std::string eval_lua_string(int Ind, const char *buff);
// Runs a script file (a plain name inside the script directory). True when
// running it failed: missing, refused name, compile error or script error.
bool sarth_dofile(int Ind, const char *name);
// Sends a script file (a plain name inside the script directory) to the
// player line by line.
void cat_script(int Ind, const char *name);

// The upload file: at most one script file open for writing at a time.
// Mode 'w' creates or empties the file, 'a' appends; any other mode opens
// nothing. The name is a plain name inside the script directory.
void open_script_upload(const char *name, char mode);
void write_script_upload(const char *line);
void close_script_upload();
bool script_upload_is_open();

// The interpreter's alert output (the script global _ALERT): every line of
// the text goes to the online administrators as "\xffvLUA: %s".
void alert_to_admins(const char *text);
// One text, unchanged, to every online administrator.
void script_msg_admin(const char *text);

// A script line typed or sent by a player: run only for an administrator,
// checked on the player at that index (the sender's own), and logged.
void run_admin_script_line(int Ind, const char *line);
// The script sub-codes 6 to 9 of the administrators' building packet, for
// the player of the connection it came on. Other players' requests are
// dropped with a log line.
void receive_script_request(int Ind, int16_t subcode, const char *text);

// exec_lua as scripts see it: the result cut to a signed 8-bit number.
int exec_lua_for_script(int Ind, const char *buff);

// Calls a script global by name for a player (the preamble first) with the
// values that follow, named by letters: 'd' an int, 'l' a long, 's' a text.
// Outside text is passed as a value, never made into script source. The
// first result as a script number, 0 when the call fails.
int32_t call_script_function(int Ind, const char *function, const char *letters, ...);

// Sets the script globals Ind and player for a run for that index.
void run_script_preamble(int Ind);

// The lower level under the hook lists: calls the global by name, without a
// preamble, with what push_args pushes (it returns how many values it pushed
// and may raise script errors). True when the call ran; *result is then its
// first result as a script number.
typedef int (*script_arg_pusher)(lua_State *L, void *data);
bool script_call_global(const char *function, script_arg_pusher push_args, void *data, int32_t *result);
// Pushes the values named by the letters ('d', 'l', 's', 'O' an object_type
// record); other letters take no value. Returns how many were pushed.
int push_script_args(lua_State *L, const char *letters, va_list *args);
