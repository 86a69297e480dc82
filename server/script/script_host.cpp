#include "script/script_host.h"

#include "core/files.h"
#include "core/format.h"
#include "core/log.h"
#include "core/memory.h"
#include "data/paths.h"
#include "script/bits.h"
#include "script/script_number.h"

#include <cctype>
#include <cstdio>
#include <cstring>

extern "C" {
#include <lauxlib.h>
#include <lualib.h>
}
#include <tolua++.h>

#include "player_bindings.h"
#include "random_bindings.h"
#include "script/script_wrappers.h"
#include "server_bindings.h"
#include "spells_bindings.h"

lua_State *script_state = nullptr;

// Longest path of a script file that is run or uploaded, and of one shown.
constexpr size_t SCRIPT_PATH_LEN = 127;
constexpr size_t CAT_PATH_LEN = 1023;
// Longest piece of an alert text sent as one line.
constexpr size_t ALERT_PIECE_LEN = 231;
// Frames of the call stack written under a script error.
constexpr int TRACEBACK_LEVELS = 12;

static bool nobody_is_admin(int)
{
    return false;
}

static const char *no_player_name(int)
{
    return nullptr;
}

static void print_nowhere(int, const char *)
{
}

static void admin_nowhere(const char *)
{
}

static script_player_access access = {nobody_is_admin, no_player_name, print_nowhere, admin_nowhere};
// The allocators of the school and spell arrays, installed by their owner;
// with none installed, start-up only reads the counts the scripts report.
static spell_array_alloc_type schools_allocator = nullptr;
static spell_array_alloc_type spells_allocator = nullptr;
static FILE *upload_file = nullptr;

void script_set_player_access(const script_player_access &given)
{
    access.is_admin = given.is_admin ? given.is_admin : nobody_is_admin;
    access.player_name = given.player_name ? given.player_name : no_player_name;
    access.msg_print = given.msg_print ? given.msg_print : print_nowhere;
    access.msg_admin = given.msg_admin ? given.msg_admin : admin_nowhere;
}

void script_set_spell_arrays(spell_array_alloc_type alloc_schools, spell_array_alloc_type alloc_spells)
{
    schools_allocator = alloc_schools;
    spells_allocator = alloc_spells;
}

// A copy of outside text fit for one log line: anything unprintable becomes '?'.
static std::string printable(const char *text, size_t limit = 1024)
{
    std::string out;
    for (const char *s = text ? text : ""; *s && out.size() < limit; s++) {
        unsigned char c = (unsigned char)*s;
        out += std::isprint(c) ? (char)c : '?';
    }
    return out;
}

static const char *name_of(int Ind)
{
    const char *name = access.player_name(Ind);
    return name ? name : "(unknown)";
}

// Joins a plain file name to the script directory. False, with nothing
// written, for a name that is not plain or a path that would be too long.
static bool script_path(char *out, size_t size, const char *name, size_t max_len)
{
    if (!name || !is_plain_file_name(name) || !lib_dir_scpt)
        return false;
    size_t len = std::strlen(lib_dir_scpt) + 1 + std::strlen(name);
    if (len > max_len || len >= size)
        return false;
    return std::snprintf(out, size, "%s/%s", lib_dir_scpt, name) < (int)size;
}

/* Alert output */

void alert_to_admins(const char *text)
{
    if (!text)
        text = "";
    char line[ALERT_PIECE_LEN + 16];
    const char *piece = text;
    for (;;) {
        const char *end = std::strchr(piece, '\n');
        size_t len = end ? (size_t)(end - piece) : std::strlen(piece);
        // A long line goes out in several pieces rather than being cut short.
        size_t sent = 0;
        do {
            size_t part = len - sent < ALERT_PIECE_LEN ? len - sent : ALERT_PIECE_LEN;
            std::string chunk(piece + sent, part);
            format_to_buffer(line, sizeof line, "\xffvLUA: %s", chunk.c_str());
            access.msg_admin(line);
            sent += part;
        } while (sent < len);
        if (!end)
            break;
        piece = end + 1;
    }
}

void script_msg_admin(const char *text)
{
    access.msg_admin(text ? text : "");
}

static int lua_alert(lua_State *L)
{
    const char *text = lua_tostring(L, 1);
    std::string copy = text ? text : "";
    lua_settop(L, 0);
    alert_to_admins(copy.c_str());
    return 0;
}

// Hands a text to the script global _ALERT, or to the administrators
// directly when a script has put something else there. Runs inside a
// protected call.
static void report_to_alert(lua_State *L, const char *text)
{
    lua_getglobal(L, "_ALERT");
    if (lua_isfunction(L, -1)) {
        lua_pushstring(L, text);
        lua_call(L, 1, 0);
    } else {
        lua_pop(L, 1);
        alert_to_admins(text);
    }
}

// The handler of every protected run: the error message with the call stack
// below it goes to the alert output.
static int error_handler(lua_State *L)
{
    const char *message = lua_tostring(L, 1);
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    luaL_addstring(&b, message ? message : "(error object is not a string)");
    luaL_addstring(&b, "\nstack traceback:");
    lua_Debug ar;
    for (int level = 1; level <= TRACEBACK_LEVELS && lua_getstack(L, level, &ar); level++) {
        if (!lua_getinfo(L, "Snl", &ar))
            break;
        char frame[256];
        if (ar.currentline > 0)
            format_to_buffer(frame, sizeof frame, "\n  %s:%d: ", ar.short_src, ar.currentline);
        else
            format_to_buffer(frame, sizeof frame, "\n  %s: ", ar.short_src);
        luaL_addstring(&b, frame);
        if (ar.name)
            format_to_buffer(frame, sizeof frame, "in function '%s'", ar.name);
        else if (*ar.what == 'm')
            format_to_buffer(frame, sizeof frame, "in main chunk");
        else
            format_to_buffer(frame, sizeof frame, "in function <%s:%d>", ar.short_src, ar.linedefined);
        luaL_addstring(&b, frame);
    }
    luaL_pushresult(&b);
    report_to_alert(L, lua_tostring(L, -1));
    lua_pushvalue(L, 1);
    return 1;
}

/* Protected runs */

enum run_kind { RUN_PREAMBLE, RUN_TEXT, RUN_FILE, RUN_CALL };

struct run_context {
    run_kind kind;
    int Ind;
    const char *text;        // script text, or the file's path
    const char *function;    // the global to call
    script_arg_pusher push_args;
    void *data;
    int nresults;            // LUA_MULTRET or a count, for calls
    bool failed;             // the chunk did not compile
};

// Runs inside lua_pcall, so every script error on the way, even one raised by
// a script's metamethods on the globals, reaches the error handler.
static int runner(lua_State *L)
{
    run_context *ctx = (run_context *)lua_touserdata(L, 1);
    int base = lua_gettop(L);
    switch (ctx->kind) {
    case RUN_PREAMBLE:
        // "Ind = <index>; player = Players_real[Ind + 1]", where a missing
        // player table leaves player nil instead of raising an error.
        lua_pushnumber(L, (lua_Number)ctx->Ind);
        lua_setglobal(L, "Ind");
        lua_getglobal(L, "Players_real");
        if (lua_isnil(L, -1)) {
            lua_pushnil(L);
        } else {
            lua_pushnumber(L, (lua_Number)ctx->Ind + 1);
            lua_gettable(L, -2);
        }
        lua_setglobal(L, "player");
        lua_settop(L, base);
        return 0;
    case RUN_TEXT:
    case RUN_FILE: {
        int status = ctx->kind == RUN_TEXT
                         ? luaL_loadbuffer(L, ctx->text, std::strlen(ctx->text), ctx->text)
                         : luaL_loadfile(L, ctx->text);
        if (status != 0) {
            ctx->failed = true;
            std::string message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "(no message)";
            lua_settop(L, base);
            report_to_alert(L, message.c_str());
            return 0;
        }
        lua_call(L, 0, LUA_MULTRET);
        return lua_gettop(L) - base;
    }
    case RUN_CALL: {
        lua_getglobal(L, ctx->function);
        int nargs = ctx->push_args ? ctx->push_args(L, ctx->data) : 0;
        lua_call(L, nargs, ctx->nresults);
        return lua_gettop(L) - base;
    }
    }
    return 0;
}

// The C functions of every protected run, made once for each interpreter
// and kept in its registry under a key of their own: pushed anew, every run
// would leave two closures for the collector. One a script put out of place
// (the debug library reaches the registry) is made again.
static const char error_handler_key = 0, runner_key = 0;

static void push_kept_function(lua_State *L, const char *key, lua_CFunction f)
{
    lua_pushlightuserdata(L, (void *)key);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_tocfunction(L, -1) == f)
        return;
    lua_pop(L, 1);
    lua_pushcfunction(L, f);
    lua_pushlightuserdata(L, (void *)key);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

// Runs the context under the error handler. On success the results lie above
// the handler, from top + 2 on; the caller sets the stack back to top.
static bool protected_run(run_context *ctx)
{
    lua_State *L = script_state;
    if (!L || !lua_checkstack(L, 8))
        return false;
    push_kept_function(L, &error_handler_key, error_handler);
    int handler = lua_gettop(L);
    push_kept_function(L, &runner_key, runner);
    lua_pushlightuserdata(L, ctx);
    int status = lua_pcall(L, 1, LUA_MULTRET, handler);
    return status == 0 && !ctx->failed;
}

static void run_preamble(int Ind)
{
    lua_State *L = script_state;
    if (!L)
        return;
    int top = lua_gettop(L);
    run_context ctx = {RUN_PREAMBLE, Ind, nullptr, nullptr, nullptr, nullptr, 0, false};
    protected_run(&ctx);
    lua_settop(L, top);
}

void run_script_preamble(int Ind)
{
    run_preamble(Ind);
}

int32_t exec_lua(int Ind, const char *buff)
{
    lua_State *L = script_state;
    if (!L || !buff)
        return 0;
    int top = lua_gettop(L);
    run_preamble(Ind);
    run_context ctx = {RUN_TEXT, Ind, buff, nullptr, nullptr, nullptr, 0, false};
    int32_t result = 0;
    if (protected_run(&ctx) && lua_gettop(L) >= top + 2)
        result = script_value_to_int(L, top + 2);
    lua_settop(L, top);
    return result;
}

void run_lua_line(int Ind, const char *buff)
{
    exec_lua(Ind, buff);
}

std::string eval_lua_string(int Ind, const char *buff)
{
    lua_State *L = script_state;
    if (!L || !buff)
        return "";
    int top = lua_gettop(L);
    run_preamble(Ind);
    run_context ctx = {RUN_TEXT, Ind, buff, nullptr, nullptr, nullptr, 0, false};
    std::string result;
    if (protected_run(&ctx) && lua_gettop(L) >= top + 2) {
        // Only numbers and texts read as text; lua_tolstring would turn a
        // number in the stack slot into a string, which is harmless here.
        int t = lua_type(L, top + 2);
        if (t == LUA_TSTRING || t == LUA_TNUMBER) {
            size_t len = 0;
            const char *s = lua_tolstring(L, top + 2, &len);
            result.assign(s, len);
        }
    }
    lua_settop(L, top);
    return result;
}

static void refuse_file_name(const char *what, const char *name)
{
    std::string shown = printable(name, 200);
    server_log("%s: refused script file name \"%s\"\n", what, shown.c_str());
    char line[300];
    format_to_buffer(line, sizeof line, "%s: \"%s\" is no plain file name in the script directory", what,
                     shown.c_str());
    alert_to_admins(line);
}

bool sarth_dofile(int Ind, const char *name)
{
    lua_State *L = script_state;
    if (!L)
        return true;
    char path[SCRIPT_PATH_LEN + 1];
    if (!script_path(path, sizeof path, name, SCRIPT_PATH_LEN)) {
        refuse_file_name("sarth_dofile", name);
        return true;
    }
    int top = lua_gettop(L);
    run_preamble(Ind);
    run_context ctx = {RUN_FILE, Ind, path, nullptr, nullptr, nullptr, 0, false};
    bool ok = protected_run(&ctx);
    lua_settop(L, top);
    return !ok;
}

void cat_script(int Ind, const char *name)
{
    char path[CAT_PATH_LEN + 1];
    if (!script_path(path, sizeof path, name, CAT_PATH_LEN)) {
        refuse_file_name("cat_script", name);
        return;
    }
    FILE *f = open_stream(path, "r");
    if (!f)
        return;
    char line[1024];
    while (read_text_line(f, line, sizeof line, false) == 0)
        access.msg_print(Ind, line);
    close_stream(f);
}

/* Calls by name */

int push_script_args(lua_State *L, const char *letters, va_list *args)
{
    int pushed = 0;
    for (const char *p = letters ? letters : ""; *p; p++) {
        luaL_checkstack(L, 2, "too many script arguments");
        switch (*p) {
        case 'd':
            lua_pushnumber(L, (lua_Number)va_arg(*args, int));
            break;
        case 'l':
            lua_pushnumber(L, (lua_Number)va_arg(*args, long));
            break;
        case 's': {
            const char *s = va_arg(*args, const char *);
            lua_pushstring(L, s ? s : "");
            break;
        }
        case 'O': {
            void *object = va_arg(*args, void *);
            // A null object reads as nil, which keeps the later arguments
            // in their places.
            if (object)
                tolua_pushusertype(L, object, "object_type");
            else
                lua_pushnil(L);
            break;
        }
        default:
            continue;
        }
        pushed++;
    }
    return pushed;
}

bool script_call_global(const char *function, script_arg_pusher push_args, void *data, int32_t *result)
{
    lua_State *L = script_state;
    if (result)
        *result = 0;
    if (!L || !function)
        return false;
    int top = lua_gettop(L);
    run_context ctx = {RUN_CALL, 0, nullptr, function, push_args, data, 1, false};
    bool ok = protected_run(&ctx);
    if (ok && result && lua_gettop(L) >= top + 2)
        *result = script_value_to_int(L, top + 2);
    lua_settop(L, top);
    return ok;
}

struct lettered_args {
    const char *letters;
    va_list args;
};

static int push_lettered(lua_State *L, void *data)
{
    lettered_args *la = (lettered_args *)data;
    return push_script_args(L, la->letters, &la->args);
}

int32_t call_script_function(int Ind, const char *function, const char *letters, ...)
{
    if (!script_state)
        return 0;
    run_preamble(Ind);
    lettered_args la;
    la.letters = letters;
    va_start(la.args, letters);
    int32_t result = 0;
    script_call_global(function, push_lettered, &la, &result);
    va_end(la.args);
    return result;
}

int exec_lua_for_script(int Ind, const char *buff)
{
    return (int)(int8_t)exec_lua(Ind, buff);
}

/* Uploads */

static char printable_mode(char mode)
{
    return std::isprint((unsigned char)mode) ? mode : '?';
}

void open_script_upload(const char *name, char mode)
{
    char path[SCRIPT_PATH_LEN + 1];
    if (!script_path(path, sizeof path, name, SCRIPT_PATH_LEN)) {
        std::string shown = printable(name, 200);
        write_plain_log(format_shared("ERROR: creating lua file %s in mode %c", shown.c_str(),
                                      printable_mode(mode)));
        return;
    }
    // Only this call's own success is logged as a creation: an upload left
    // open from before does not make a refused request look done.
    bool opened = false;
    if (mode == 'w' || mode == 'a') {
        close_script_upload();
        upload_file = std::fopen(path, mode == 'w' ? "w" : "a");
        opened = upload_file != nullptr;
    }
    if (opened)
        write_plain_log(format_shared("Creating lua file %s in mode %c", path, mode));
    else
        write_plain_log(format_shared("ERROR: creating lua file %s in mode %c", path, printable_mode(mode)));
}

void write_script_upload(const char *line)
{
    if (!upload_file || !line)
        return;
    std::fputs(line, upload_file);
    std::fputc('\n', upload_file);
}

void close_script_upload()
{
    if (!upload_file)
        return;
    bool failed = std::ferror(upload_file) != 0;
    if (std::fclose(upload_file) != 0)
        failed = true;
    upload_file = nullptr;
    if (failed)
        write_plain_log("ERROR: writing the uploaded lua file failed");
}

bool script_upload_is_open()
{
    return upload_file != nullptr;
}

/* Administrators */

void run_admin_script_line(int Ind, const char *line)
{
    if (!line)
        return;
    std::string shown = printable(line);
    if (!access.is_admin(Ind)) {
        server_log("Refused a script line from %s, who is no administrator: %s\n", name_of(Ind), shown.c_str());
        return;
    }
    server_log("Script line by %s: %s\n", name_of(Ind), shown.c_str());
    run_lua_line(Ind, line);
}

void receive_script_request(int Ind, int16_t subcode, const char *text)
{
    if (subcode < 6 || subcode > 9)
        return;
    if (!text)
        text = "";
    if (!access.is_admin(Ind)) {
        server_log("Dropped script request %d from %s, who is no administrator\n", (int)subcode, name_of(Ind));
        return;
    }
    switch (subcode) {
    case 6:
        write_script_upload(text);
        break;
    case 7:
        open_script_upload(text[0] ? text + 1 : "", text[0]);
        break;
    case 8:
        close_script_upload();
        break;
    case 9:
        run_admin_script_line(Ind, text);
        break;
    }
}

/* Start-up */

static int panic_handler(lua_State *L)
{
    const char *message = lua_tostring(L, -1);
    server_log("Script interpreter failed outside a protected run: %s\n", printable(message).c_str());
    quit_program("script interpreter panic");
}

static void open_library(lua_State *L, lua_CFunction open, const char *name)
{
    lua_pushcfunction(L, open);
    lua_pushstring(L, name);
    lua_call(L, 1, 0);
}

// Runs "return <global>" for a count and keeps it as a signed 16-bit number;
// a negative count allocates nothing.
static int16_t script_count(const char *global)
{
    char text[64];
    format_to_buffer(text, sizeof text, "return %s", global);
    int16_t count = (int16_t)exec_lua(0, text);
    return count < 0 ? 0 : count;
}

static void finish_records(const char *count_global, const char *finisher, spell_array_alloc_type allocator)
{
    int16_t count = script_count(count_global);
    if (!allocator) {
        if (count > 0)
            server_log("No array to hold %d records of %s; %s is not run\n", (int)count, count_global, finisher);
        return;
    }
    allocator(count);
    for (int i = 0; i < count; i++)
        call_script_function(0, finisher, "d", i);
}

void script_startup()
{
    if (script_state)
        return;
    lua_State *L = luaL_newstate();
    if (!L)
        quit_program("Cannot open the script interpreter");
    lua_atpanic(L, panic_handler);
    script_state = L;

    // Never the package library: it loads native code.
    open_library(L, luaopen_base, "");
    open_library(L, luaopen_table, LUA_TABLIBNAME);
    open_library(L, luaopen_math, LUA_MATHLIBNAME);
    open_library(L, luaopen_string, LUA_STRLIBNAME);
    open_library(L, luaopen_io, LUA_IOLIBNAME);
    open_library(L, luaopen_os, LUA_OSLIBNAME);
    open_library(L, luaopen_debug, LUA_DBLIBNAME);

    lua_pushcfunction(L, lua_alert);
    lua_setglobal(L, "_ALERT");

    open_bit_library(L);

    // The binding packages in their order: a later registration replaces a
    // global of the same name. Then what is bound by hand.
    tolua_server_open(L);
    tolua_player_open(L);
    tolua_spells_open(L);
    tolua_random_open(L);
    script_open_hand_bindings(L);
    lua_settop(L, 0);

    run_preamble(0);
    sarth_dofile(0, "init.lua");

    finish_records("__schools_num", "finish_school", schools_allocator);
    finish_records("__tmp_spells_num", "finish_spell", spells_allocator);
}
