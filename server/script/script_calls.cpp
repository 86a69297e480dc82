/*
 * Turns engine events and questions into calls of named script globals. Wrappers hand
 * call_script_function an index, the global's name, format letters and matching values; cron and
 * player_call hold the argument layouts shared by the timed jobs and by the joins and leaves.
 * cast_school_spell takes a nil and a table among its arguments, so script_cast_school_spell runs
 * the preamble itself and has push_school_spell build the Lua stack. Question wrappers narrow the
 * returned number to a colour byte or a bool, or pass it on as int32_t.
 */
#include "script/script_calls.h"

#include "core/log.h"
#include "script/script_host.h"

#include <ctime>
#include <string>

extern "C" {
#include <lua.h>
}

// log_timestamp's text lives in a shared buffer; each call keeps its own copy.
static std::string time_stamp()
{
    return log_timestamp();
}

void script_server_startup()
{
    call_script_function(0, "server_startup", "s", time_stamp().c_str());
}

static void cron(const char *function)
{
    std::string stamp = time_stamp();
    time_t now = std::time(nullptr);
    struct tm tm;
    // localtime_r fills the local tm instead of the C library's shared one, so another localtime
    // call can't change it.
    localtime_r(&now, &tm);
    call_script_function(0, function, "sddd", stamp.c_str(), tm.tm_hour, tm.tm_min, tm.tm_sec);
}

void script_cron_1h()
{
    cron("cron_1h");
}

void script_cron_24h()
{
    cron("cron_24h");
}

void script_chat_handler()
{
    call_script_function(1, "chat_handler", "");
}

void script_second_handler()
{
    call_script_function(1, "second_handler", "");
}

// The joins and leaves: a count, a character id, the name and the time stamp.
static void player_call(int Ind, const char *function, int count, int32_t id, const char *name)
{
    std::string stamp = time_stamp();
    // count goes to the script and may differ from Ind, the index of the call: with 4 players
    // left, script_player_has_left gives Ind 4 and count 5. A null name goes over as an empty
    // string.
    call_script_function(Ind, function, "ddss", count, (int)id, name ? name : "", stamp.c_str());
}

void script_player_leaves(int num_players, int32_t id, const char *name)
{
    player_call(num_players, "player_leaves", num_players, id, name);
}

void script_player_has_left(int num_players, int32_t id, const char *name)
{
    player_call(num_players, "player_has_left", num_players + 1, id, name);
}

void script_last_player_has_left(int32_t id, const char *name)
{
    player_call(0, "last_player_has_left", 1, id, name);
}

void script_player_leaves_timeout(int num_players, int32_t id, const char *name)
{
    player_call(num_players, "player_leaves_timeout", num_players, id, name);
}

void script_first_player_has_joined(int num_players, int32_t id, const char *name)
{
    player_call(num_players, "first_player_has_joined", num_players, id, name);
}

void script_player_has_joined_empty_server(int num_players, int32_t id, const char *name)
{
    player_call(num_players, "player_has_joined_empty_server", num_players, id, name);
}

void script_player_has_joined(int num_players, int32_t id, const char *name)
{
    player_call(num_players, "player_has_joined", num_players, id, name);
}

void script_update_client(int Ind)
{
    call_script_function(Ind, "update_client", "");
}

uint8_t script_get_spellbook_name_colour(int Ind, int pval)
{
    // The cast keeps the low 8 bits, so a script answer of 260 becomes 4.
    return (uint8_t)call_script_function(Ind, "get_spellbook_name_colour", "d", pval);
}

bool script_spell_in_book(int Ind, int sval, int spell)
{
    return call_script_function(Ind, "spell_in_book", "dd", sval, spell) != 0;
}

struct school_spell_args {
    int Ind, spell, dir, book, item, aux;
};

// cast_school_spell(Ind, spell, spell(spell), nil, {dir =, book =, item =, aux =})
static int push_school_spell(lua_State *L, void *data)
{
    // Pushes the arguments in order and returns how many there are. Every path through the spell
    // lookup must leave exactly one value, or the later arguments would move and the count of 5 be
    // wrong.
    const school_spell_args *a = (const school_spell_args *)data;
    lua_pushnumber(L, a->Ind);
    lua_pushnumber(L, a->spell);
    // The record as the script global spell gives it; an index that it
    // refuses (outside the spell array) hands over nil.
    lua_getglobal(L, "spell");
    if (lua_isfunction(L, -1)) {
        lua_pushnumber(L, a->spell);
        // The protected call swaps the function and its argument for one value. On failure that
        // value is the error message, which is dropped for nil so that the cast still goes ahead.
        if (lua_pcall(L, 1, 1, 0) != 0) {
            lua_pop(L, 1);
            lua_pushnil(L);
        }
    } else {
        lua_pop(L, 1);
        lua_pushnil(L);
    }
    lua_pushnil(L);
    lua_createtable(L, 0, 4);
    const struct {
        const char *key;
        int value;
    } fields[] = {{"dir", a->dir}, {"book", a->book}, {"item", a->item}, {"aux", a->aux}};
    for (const auto &f : fields) {
        lua_pushnumber(L, f.value);
        // lua_setfield takes the value off the stack, leaving the table on top for the next field.
        lua_setfield(L, -2, f.key);
    }
    return 5;
}

void script_cast_school_spell(int Ind, int spell, int dir, int book, int item, int aux)
{
    if (!script_state)
        return;
    run_script_preamble(Ind);
    school_spell_args args = {Ind, spell, dir, book, item, aux};
    // No result is asked for, hence the null last argument.
    script_call_global("cast_school_spell", push_school_spell, &args, nullptr);
}

int32_t script_spell_x(int Ind, int sval, int pval, int position)
{
    return call_script_function(Ind, "spell_x", "ddd", sval, pval, position);
}

int32_t script_get_mana(int Ind, int spell)
{
    return call_script_function(Ind, "get_mana", "dd", Ind, spell);
}

bool script_is_ok_spell(int Ind, int spell)
{
    return call_script_function(Ind, "is_ok_spell", "dd", Ind, spell) != 0;
}

int32_t script_find_spell(int Ind, const char *name)
{
    return call_script_function(Ind, "find_spell", "s", name ? name : "");
}
