/*
 * Adapts engine functions to script arguments, checks values bound for index fields, and gives
 * scripts guarded views of byte arrays, record counts and global arrays. The views are getters
 * placed in the binding library's .get tables; each carries its table entry or count function as a
 * light pointer, so the entries must outlive the interpreter. script_open_hand_bindings installs
 * these getters first and then gives every readable name without a setter one that raises an
 * error. It must run after the packages have created their classes.
 */
#include "script/script_wrappers.h"

#include "core/connection.h"
#include "core/intern.h"
#include "core/rand.h"
#include "core/speed_tables.h"
#include "data/info_terrain.h"
#include "magic/item_damage.h"
#include "monster/monster.h"
#include "monster/monster_race.h"
#include "object/artifact.h"
#include "object/ego.h"
#include "object/object.h"
#include "object/object_kind.h"
#include "player/bonuses.h"
#include "player/experience.h"
#include "player/guild.h"
#include "player/id_table.h"
#include "player/party.h"
#include "player/player.h"
#include "player/recall.h"
#include "player/skills.h"
#include "script/script_number.h"
#include "script/script_records.h"
#include "world/cave.h"
#include "world/worldpos.h"

#include <cstddef>
#include <cstring>
#include <vector>

extern "C" {
#include <lauxlib.h>
}
#include <tolua++.h>

/* Engine functions in their script form */

int script_inven_damage(int, inven_func *, int)
{
    // Unreachable from a script: no inven_func record is ever live.
    return 0;
}

void script_set_recall_depth(player_type *p_ptr, object_type *o_ptr)
{
    // set_recall_depth takes a player index, so the slot is found by comparing addresses; a record
    // that is not in play is silently ignored.
    for (int i = 1; i <= NumPlayers && i < MAX_PLAYERS; i++)
        if (Players_real[i] == p_ptr) {
            set_recall_depth(i, o_ptr);
            return;
        }
}

int32_t script_lookup_player_id_messy(const char *name)
{
    std::vector<in_play_character_type> in_play;
    for (int i = 1; i <= NumPlayers && i < MAX_PLAYERS; i++)
        if (const player_type *p = Players_real[i])
            in_play.push_back({p->id, p->account, p->name});
    return lookup_player_id_messy(name ? name : "", in_play.data(), (int)in_play.size());
}

int script_level_speed(const worldpos *wpos)
{
    int depth = wpos && wpos->wz ? worldpos_depth(wpos) : 0;
    return 5 * level_speed(depth);
}

int32_t script_rand_spread(int32_t a, int32_t d)
{
    // With a = 10 and d = 3 the draw is rand_int(7): a draw of 0 gives 7 and a draw of 6 gives 13.
    // The sum is taken in 64 bits and clamped, so an a near INT32_MAX stops there instead of
    // wrapping to a negative number.
    int64_t v = (int64_t)a + rand_int((int32_t)(2 * (int64_t)d + 1)) - d;
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (int32_t)v;
}

int32_t script_damroll(int32_t num, int32_t sides)
{
    // Bounds the loop below, which runs once per die; a num of 0 or less rolls nothing and gives
    // 0.
    if (num > SCRIPT_MAX_DICE)
        num = SCRIPT_MAX_DICE;
    int64_t sum = 0;
    for (int32_t i = 0; i < num; i++)
        sum += rand_int(sides) + 1;
    return sum > INT32_MAX ? INT32_MAX : (int32_t)sum;
}

/* Index fields */

// Whether the position names a place of the world: a sector on the grid and,
// below or above the surface, a floor of its dungeon or tower.
static bool place_of_world(const worldpos *wpos)
{
    return worldpos_in_world(wpos) && (wpos->wz == 0 || find_stack_floor(wpos));
}

void script_check_field(lua_State *L, const char *field, int32_t value, const void *self)
{
    struct range_type {
        const char *field;
        int32_t low, high;   // both included
    };
    // Indexes stop one below their table's size, while counts and sizes such as inven_cnt, cur_hgt
    // and view_n may equal their limit. The view arrays hold bytes, so their sizeof is their
    // length. conn also takes -1. With max_k_idx at 0, k_idx accepts only 0.
    const range_type ranges[] = {
        {"player_type.conn", -1, MAX_CONNECTIONS - 1},
        {"player_type.prace", 0, MAX_RACE - 1},
        {"player_type.pclass", 0, MAX_CLASS - 1},
        {"player_type.body_monster", 0, MAX_R_IDX - 1},
        {"player_type.tim_mimic_what", 0, MAX_R_IDX - 1},
        {"player_type.party", 0, MAX_PARTIES - 1},
        {"player_type.guild", 0, MAX_GUILDS - 1},
        {"player_type.lev", 1, PY_MAX_LEVEL},
        {"player_type.max_lev", 1, PY_MAX_LEVEL},
        {"player_type.max_plv", 1, PY_MAX_LEVEL},
        {"player_type.py", 0, MAX_HGT - 1},
        {"player_type.px", 0, MAX_WID - 1},
        {"player_type.cur_hgt", 0, MAX_HGT},
        {"player_type.cur_wid", 0, MAX_WID},
        {"player_type.inven_cnt", 0, INVEN_PACK},
        {"player_type.equip_cnt", 0, INVEN_TOTAL - INVEN_WIELD},
        {"player_type.view_n", 0, (int32_t)(sizeof(player_type::view_y))},
        {"player_type.temp_n", 0, (int32_t)(sizeof(player_type::temp_y))},
        {"player_type.target_n", 0, (int32_t)(sizeof(player_type::target_y))},
        {"player_type.lite_n", 0, (int32_t)(sizeof(player_type::lite_y))},
        {"player_type.stat_ind", 0, STAT_TABLE_SIZE - 1},
        {"object_type.k_idx", 0, max_k_idx > 0 ? max_k_idx - 1 : 0},
        {"object_type.note", 0, MAX_INTERNED - 1},
        {"object_type.iy", 0, MAX_HGT - 1},
        {"object_type.ix", 0, MAX_WID - 1},
        {"hash_entry.party", 0, MAX_PARTIES - 1},
        {"hash_entry.guild", 0, MAX_GUILDS - 1},
        {"server_opts.town_x", 0, MAX_WILD_X - 1},
        {"server_opts.town_y", 0, MAX_WILD_Y - 1},
    };
    for (const range_type &r : ranges)
        if (!std::strcmp(field, r.field) && (value < r.low || value > r.high))
            luaL_error(L, "%s: %d lies outside its table (%d to %d)", field, (int)value, (int)r.low, (int)r.high);
    // A position keeps naming a place of the world.
    const char *coordinates[] = {"worldpos.wx", "worldpos.wy", "worldpos.wz"};
    // One coordinate is written at a time, and each step must leave a valid place. A script moving
    // a position from wz -2 to a sector without a dungeon has to set wz to 0 first, then wx and
    // wy.
    for (int i = 0; i < 3; i++) {
        if (std::strcmp(field, coordinates[i]) || !self)
            continue;
        worldpos there = *(const worldpos *)self;
        int16_t *c = i == 0 ? &there.wx : i == 1 ? &there.wy : &there.wz;
        *c = (int16_t)value;
        // The comparison with value catches numbers that do not fit 16 bits: 65536 would be stored
        // as 0 and could otherwise pass as a valid coordinate.
        if (*c != value || !place_of_world(&there))
            luaL_error(L, "%s: (%d, %d, %d) is no place of the world", field, there.wx, there.wy, there.wz);
    }
}

/* Byte arrays of the player record */

struct byte_array_type {
    const char *name;
    size_t offset;
    size_t length;
    bool is_signed;
    bool is_text;    // a C text: its last byte stays 0
};

// The script name is the field's own name and the length is its size in bytes, so only arrays of
// one-byte elements fit here. sizeof does not evaluate its operand, so the null pointer is not
// followed.
#define BYTES(field, sign, text) {#field, offsetof(player_type, field), sizeof(((player_type *)nullptr)->field), sign, text}
static const byte_array_type byte_arrays[] = {
    BYTES(name, true, true),         BYTES(basename, true, true),      BYTES(realname, true, true),
    BYTES(hostname, true, true),     BYTES(addr, true, true),          BYTES(savefile, true, true),
    BYTES(infofile, true, true),     BYTES(died_from, true, true),     BYTES(really_died_from, true, true),
    BYTES(died_from_list, true, true), BYTES(attacker, true, true), BYTES(obj_aware, true, false),
    BYTES(obj_tried, true, false),
    BYTES(d_char, true, false),      BYTES(k_char, true, false),       BYTES(wild_map, false, false),
    BYTES(view_y, false, false),     BYTES(view_x, false, false),      BYTES(temp_y, false, false),
    BYTES(temp_x, false, false),     BYTES(target_y, false, false),    BYTES(target_x, false, false),
    BYTES(lite_y, false, false),     BYTES(lite_x, false, false),      BYTES(trap_ident, true, false),
    BYTES(f_char, true, false),      BYTES(d_attr, false, false),      BYTES(k_attr, false, false),
    BYTES(f_attr, false, false),     BYTES(r_attr, false, false),      BYTES(r_char, true, false),
};
#undef BYTES

// What a script holds for one byte array: the player and the array.
struct byte_array_ref {
    // A script may keep this longer than the player stays in play, so the owner is tested again on
    // each element access before its memory is touched.
    const player_type *owner;
    const byte_array_type *array;
};

static const char *const BYTE_ARRAY_META = "quorvex.byte_array";

static uint8_t *checked_byte(lua_State *L, bool writing)
{
    byte_array_ref *ref = (byte_array_ref *)luaL_checkudata(L, 1, BYTE_ARRAY_META);
    if (!script_record_is_live("player_type", ref->owner))
        luaL_error(L, "invalid 'self' in accessing array '%s'", ref->array->name);
    if (!lua_isnumber(L, 2))
        luaL_error(L, "invalid type in array indexing.");
    // Script index 1 becomes 0. Script index 0 becomes -1 and is refused, as is one past the
    // length.
    int index = script_array_index(L, 2);
    if (index < 0 || (size_t)index >= ref->array->length)
        luaL_error(L, "array indexing out of range.");
    // The value is not looked at: even writing 0 to the last byte is refused. Reading that byte is
    // allowed.
    if (writing && ref->array->is_text && (size_t)index == ref->array->length - 1)
        luaL_error(L, "the last character of '%s' stays 0", ref->array->name);
    return (uint8_t *)ref->owner + ref->array->offset + index;
}

static int byte_array_index(lua_State *L)
{
    byte_array_ref *ref = (byte_array_ref *)luaL_checkudata(L, 1, BYTE_ARRAY_META);
    uint8_t *b = checked_byte(L, false);
    // The same byte 200 reads as -56 from a signed array and as 200 from an unsigned one.
    lua_pushnumber(L, ref->array->is_signed ? (lua_Number)(int8_t)*b : (lua_Number)*b);
    return 1;
}

static int byte_array_newindex(lua_State *L)
{
    // The target is checked before the value is converted. The low 8 bits are kept, so 300 stores
    // 44, and a value that is no number, such as nil, stores 0.
    uint8_t *b = checked_byte(L, true);
    *b = (uint8_t)script_value_to_int(L, 3);
    return 0;
}

static int byte_array_len(lua_State *L)
{
    // Only the static table is read, so the length can be had even after the player has gone.
    byte_array_ref *ref = (byte_array_ref *)luaL_checkudata(L, 1, BYTE_ARRAY_META);
    lua_pushnumber(L, (lua_Number)ref->array->length);
    return 1;
}

// The field getter: called with the player record and the field name.
static int get_byte_array(lua_State *L)
{
    const byte_array_type *array = (const byte_array_type *)lua_touserdata(L, lua_upvalueindex(1));
    void *owner = script_self_record(L, 1, "player_type");
    if (!owner)
        luaL_error(L, "invalid 'self' in accessing variable '%s'", array->name);
    // Each read of the field makes a new userdata, so two reads do not compare equal in Lua. It
    // holds plain pointers and owns nothing, so the collector can drop it without a finalizer.
    byte_array_ref *ref = (byte_array_ref *)lua_newuserdata(L, sizeof(byte_array_ref));
    ref->owner = (const player_type *)owner;
    ref->array = array;
    luaL_getmetatable(L, BYTE_ARRAY_META);
    lua_setmetatable(L, -2);
    return 1;
}

static void open_byte_arrays(lua_State *L)
{
    luaL_newmetatable(L, BYTE_ARRAY_META);
    lua_pushcfunction(L, byte_array_index);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, byte_array_newindex);
    lua_setfield(L, -2, "__newindex");
    lua_pushcfunction(L, byte_array_len);
    lua_setfield(L, -2, "__len");
    lua_pop(L, 1);

    luaL_getmetatable(L, "player_type");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_pushstring(L, ".get");
    lua_rawget(L, -2);
    if (lua_istable(L, -1)) {
        for (const byte_array_type &a : byte_arrays) {
            lua_pushstring(L, a.name);
            lua_pushlightuserdata(L, (void *)&a);
            lua_pushcclosure(L, get_byte_array, 1);
            lua_rawset(L, -3);
        }
    }
    lua_pop(L, 2);
}

/* Read-only record counts */

static uint32_t header_count(const info_header_type *h)
{
    return h ? h->max_records : 0;
}

static int get_record_count(lua_State *L)
{
    typedef int64_t (*count_fn)();
    count_fn fn = (count_fn)lua_touserdata(L, lua_upvalueindex(1));
    // The function is called at each read, so a script sees the current count, wrapped to 16 bits.
    lua_pushnumber(L, (lua_Number)(uint16_t)fn());
    return 1;
}

static void open_record_counts(lua_State *L)
{
    struct count_type {
        const char *name;
        int64_t (*fn)();
    };
    static const count_type counts[] = {
        {"max_s_idx", [] { return (int64_t)header_count(s_head); }},
        {"max_r_idx", [] { return (int64_t)header_count(r_head); }},
        {"max_k_idx", [] { return (int64_t)max_k_idx; }},
        {"max_v_idx", [] { return (int64_t)header_count(v_head); }},
        {"max_f_idx", [] { return (int64_t)header_count(f_head); }},
        {"max_a_idx", [] { return (int64_t)max_a_idx; }},
        {"max_e_idx", [] { return (int64_t)max_e_idx; }},
        {"max_d_idx", [] { return (int64_t)max_d_idx; }},
        {"max_o_idx", [] { return (int64_t)o_max; }},
        {"max_m_idx", [] { return (int64_t)m_max; }},
        {"max_t_idx", [] { return (int64_t)header_count(tr_head); }},
    };
    // The binding library keeps the globals' getters in the globals table.
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    lua_pushstring(L, ".get");
    lua_rawget(L, -2);
    if (lua_istable(L, -1)) {
        for (const count_type &c : counts) {
            lua_pushstring(L, c.name);
            lua_pushlightuserdata(L, (void *)c.fn);
            lua_pushcclosure(L, get_record_count, 1);
            lua_rawset(L, -3);
        }
    }
    lua_pop(L, 2);
}

/* Read-only global arrays */

struct read_only_array_type {
    const char *name;
    int length;
    void (*push)(lua_State *L, int index);   // index counts from 0
};

static void push_player(lua_State *L, int index)
{
    // Script indexes are shifted by one: the script's Players_real[2] is the player with engine
    // index 1, and Players_real[1] is slot 0. An empty slot reads as nil.
    if (Players_real[index])
        tolua_pushusertype(L, Players_real[index], "player_type");
    else
        lua_pushnil(L);
}

static void push_player_exp(lua_State *L, int index)
{
    lua_pushnumber(L, (lua_Number)player_exp[index]);
}

// The length is the only bound on reads, so it must not exceed the real array.
static const read_only_array_type read_only_arrays[] = {
    {"Players_real", MAX_PLAYERS, push_player},
    {"player_exp", 101, push_player_exp},
};

static int read_only_array_index(lua_State *L)
{
    const read_only_array_type *a = (const read_only_array_type *)lua_touserdata(L, lua_upvalueindex(1));
    if (!lua_isnumber(L, 2))
        return luaL_error(L, "invalid type in array indexing.");
    int index = script_array_index(L, 2);
    if (index < 0 || index >= a->length)
        return luaL_error(L, "array indexing out of range.");
    a->push(L, index);
    return 1;
}

static int read_only_array_newindex(lua_State *L)
{
    const read_only_array_type *a = (const read_only_array_type *)lua_touserdata(L, lua_upvalueindex(1));
    return luaL_error(L, "'%s' is read-only", a->name);
}

// The global's getter: the array's proxy, kept in the registry.
static int get_read_only_array(lua_State *L)
{
    // The entry's address is the registry key under which open_read_only_arrays stored the proxy,
    // so every read returns the same table.
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_rawget(L, LUA_REGISTRYINDEX);
    return 1;
}

static void open_read_only_arrays(lua_State *L)
{
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    lua_pushstring(L, ".get");
    lua_rawget(L, -2);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 2);
        return;
    }
    for (const read_only_array_type &a : read_only_arrays) {
        // registry[&a] = proxy: an empty table whose metatable reads and
        // refuses writes.
        lua_pushlightuserdata(L, (void *)&a);
        // The proxy must stay empty: Lua calls __index and __newindex only for absent keys, so a
        // value stored in it could be read and overwritten without the checks.
        lua_newtable(L);
        lua_newtable(L);
        lua_pushlightuserdata(L, (void *)&a);
        lua_pushcclosure(L, read_only_array_index, 1);
        lua_setfield(L, -2, "__index");
        lua_pushlightuserdata(L, (void *)&a);
        lua_pushcclosure(L, read_only_array_newindex, 1);
        lua_setfield(L, -2, "__newindex");
        lua_setmetatable(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);

        lua_pushstring(L, a.name);
        lua_pushlightuserdata(L, (void *)&a);
        lua_pushcclosure(L, get_read_only_array, 1);
        lua_rawset(L, -3);
    }
    lua_pop(L, 2);
}

/* Read-only names */

static int refuse_write(lua_State *L)
{
    const char *name = lua_tostring(L, lua_upvalueindex(1));
    return luaL_error(L, "'%s' is read-only", name ? name : "?");
}

// For the class metatable or the globals table on the top of the stack:
// every name it can read but not write gets a setter that raises an error.
static void refuse_read_only_names(lua_State *L)
{
    int mt = lua_gettop(L);
    lua_pushstring(L, ".get");
    lua_rawget(L, mt);
    if (!lua_istable(L, -1)) {
        lua_settop(L, mt);
        return;
    }
    int get = lua_gettop(L);
    lua_pushstring(L, ".set");
    lua_rawget(L, mt);
    if (!lua_istable(L, -1)) {
        // A class with readable names only may have no .set yet, and the refusals need one to go
        // into. The new table is stored under mt and also stays on the stack to serve as set.
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushstring(L, ".set");
        lua_pushvalue(L, -2);
        lua_rawset(L, mt);
    }
    int set = lua_gettop(L);
    lua_pushnil(L);
    // lua_next needs the original key left on the stack for its next step, so the steps below work
    // on copies. Entries are added to .set only, which leaves the table being walked unchanged.
    while (lua_next(L, get)) {
        lua_pop(L, 1);
        if (lua_type(L, -1) == LUA_TSTRING) {
            lua_pushvalue(L, -1);
            lua_rawget(L, set);
            bool writable = !lua_isnil(L, -1);
            lua_pop(L, 1);
            if (!writable) {
                // Two copies of the key: the upper one is consumed as the upvalue that names the
                // error, the lower one becomes the key in .set.
                lua_pushvalue(L, -1);
                lua_pushvalue(L, -1);
                lua_pushcclosure(L, refuse_write, 1);
                lua_rawset(L, set);
            }
        }
    }
    lua_settop(L, mt);
}

void script_open_hand_bindings(lua_State *L)
{
    // These come first because the refusal pass covers only names already in .get. A byte array
    // without a setter then refuses assignment as a whole, while its elements stay writable.
    open_byte_arrays(L);
    open_record_counts(L);
    open_read_only_arrays(L);

    const char *classes[] = {"player_type", "object_type", "worldpos",  "skill_player", "hash_entry",
                             "server_opts", "spell_type",  "school_type"};
    for (const char *c : classes) {
        luaL_getmetatable(L, c);
        if (lua_istable(L, -1))
            refuse_read_only_names(L);
        lua_pop(L, 1);
    }
    // The globals table has the same .get and .set layout, so the pass also covers the record
    // counts and Players_real.
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    refuse_read_only_names(L);
    lua_pop(L, 1);
}
