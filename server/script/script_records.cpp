/*
 * Tests the references that scripts hold against the engine's own tables before the engine uses
 * them. script_record_is_live picks a scan by class name and compares addresses only, so a pointer
 * to a record that has gone is not followed; the accessors and argument checks built on it turn a
 * failed scan into null or a script error. The index and grid checks do the same for plain
 * numbers. The text setters stand apart and keep the only lasting state here, a map from each
 * shared field to the copy last stored in it.
 */
#include "script/script_records.h"

#include "core/memory.h"
#include "data/config.h"
#include "magic/school.h"
#include "monster/monster.h"
#include "monster/monster_race.h"
#include "data/info_terrain.h"
#include "object/house.h"
#include "object/object.h"
#include "object/store.h"
#include "player/hostility.h"
#include "player/id_table.h"
#include "player/player.h"
#include "script/hooks.h"
#include "world/cave.h"
#include "world/towns.h"
#include "world/worldpos.h"

#include <cstring>
#include <ctime>
#include <unordered_map>
#include <vector>

extern "C" {
#include <lauxlib.h>
}
#include <tolua++.h>

// Whether p is the start of one of the count records of size bytes from base.
static bool in_records(const void *p, const void *base, size_t count, size_t size)
{
    if (!base || !count)
        return false;
    const char *c = (const char *)p, *b = (const char *)base;
    if (c < b || c >= b + count * size)
        return false;
    // A pointer into the middle of a record is refused: with records of 40 bytes, offset 80 is the
    // third record and offset 84 is none.
    return (size_t)(c - b) % size == 0;
}

// Whether the part of part_size bytes at p lies wholly inside the record.
static bool inside(const void *p, size_t part_size, const void *record, size_t record_size)
{
    const char *c = (const char *)p, *r = (const char *)record;
    // A part ending exactly at the record's end still fits. A null record holds nothing, so
    // callers may pass an empty player slot.
    return r && c >= r && c + part_size <= r + record_size;
}

static bool live_player(const void *p)
{
    // Player slots count from 1 and a slot may be null even below NumPlayers, so each scan of the
    // players here tests for null or tolerates it.
    for (int i = 1; i <= NumPlayers && i < MAX_PLAYERS; i++)
        if (Players_real[i] && Players_real[i] == p)
            return true;
    return false;
}

static bool inside_live_player(const void *p, size_t size)
{
    for (int i = 1; i <= NumPlayers && i < MAX_PLAYERS; i++)
        if (inside(p, size, Players_real[i], sizeof(player_type)))
            return true;
    return false;
}

static bool live_object(const void *p)
{
    if (in_records(p, o_list, MAX_O_IDX, sizeof(object_type)))
        return true;
    for (int i = 1; i <= NumPlayers && i < MAX_PLAYERS; i++)
        if (Players_real[i] && in_records(p, Players_real[i]->inventory, INVEN_TOTAL, sizeof(object_type)))
            return true;
    for (int t = 0; town_list && t < town_count; t++)
        for (int s = 0; town_list[t].stores && s < town_list[t].num_stores; s++) {
            const store_type *st = &town_list[t].stores[s];
            // The size must be above 0 before the cast: a negative one would become a huge count
            // and stretch the range over unrelated memory.
            if (st->stock_size > 0 && in_records(p, st->stock, (size_t)st->stock_size, sizeof(object_type)))
                return true;
        }
    for (int h = 0; houses && h < num_houses; h++)
        if (houses[h].stock_size > 0 &&
            in_records(p, houses[h].stock, (size_t)houses[h].stock_size, sizeof(object_type)))
            return true;
    return false;
}

// Whether the part lies inside one of the count records from base.
static bool inside_records(const void *p, size_t size, const void *base, size_t count, size_t record_size)
{
    const char *c = (const char *)p, *b = (const char *)base;
    if (!b || !count || c < b || c + size > b + count * record_size)
        return false;
    // Takes the record that holds the first byte, then demands that the last byte lies in it too.
    // With records of 100 bytes, 8 bytes at offset 196 lie within the table but cross from record
    // 1 into record 2, and are refused.
    size_t at = (size_t)(c - b) / record_size;
    return inside(p, size, b + at * record_size, record_size);
}

// A part of a live object (its position) that lies outside any player.
static bool inside_live_object(const void *p, size_t size)
{
    // No inventory is scanned here; the worldpos test asks inside_live_player first, which spans
    // the whole player record.
    if (inside_records(p, size, o_list, MAX_O_IDX, sizeof(object_type)))
        return true;
    for (int t = 0; town_list && t < town_count; t++)
        for (int s = 0; town_list[t].stores && s < town_list[t].num_stores; s++) {
            const store_type *st = &town_list[t].stores[s];
            if (st->stock_size > 0 &&
                inside_records(p, size, st->stock, (size_t)st->stock_size, sizeof(object_type)))
                return true;
        }
    for (int h = 0; houses && h < num_houses; h++)
        if (houses[h].stock_size > 0 &&
            inside_records(p, size, houses[h].stock, (size_t)houses[h].stock_size, sizeof(object_type)))
            return true;
    return false;
}

static bool live_id_entry(const void *p)
{
    // An entry counts only while it is chained: once unlinked it fails, even if its memory still
    // holds the old data.
    for (int b = 0; b < PLAYER_ID_BUCKETS; b++)
        for (const hash_entry *e = player_id_buckets[b]; e; e = e->next)
            if (e == p)
                return true;
    return false;
}

static bool inside_live_id_entry(const void *p, size_t size)
{
    for (int b = 0; b < PLAYER_ID_BUCKETS; b++)
        for (const hash_entry *e = player_id_buckets[b]; e; e = e->next)
            if (inside(p, size, e, sizeof *e))
                return true;
    return false;
}

static bool live_hook(const void *p)
{
    for (int h = 0; h < MAX_HOOKS; h++)
        for (const hooks_chain *c = hook_lists[h]; c; c = c->next)
            if (c == p)
                return true;
    return false;
}

static bool live_hostile(const void *p)
{
    for (int i = 1; i <= NumPlayers && i < MAX_PLAYERS; i++)
        for (const hostile_type *h = Players_real[i] ? Players_real[i]->hostile : nullptr; h; h = h->next)
            if (h == p)
                return true;
    return false;
}

bool script_record_is_live(const char *type, const void *p)
{
    if (!p || !type)
        return false;
    if (!std::strcmp(type, "player_type"))
        return live_player(p);
    if (!std::strcmp(type, "object_type"))
        return live_object(p);
    // A position has no table of its own and is live only as long as the player or object around
    // it.
    if (!std::strcmp(type, "worldpos"))
        return inside_live_player(p, sizeof(worldpos)) || inside_live_object(p, sizeof(worldpos));
    if (!std::strcmp(type, "skill_player")) {
        for (int i = 1; i <= NumPlayers && i < MAX_PLAYERS; i++)
            if (Players_real[i] && in_records(p, Players_real[i]->s_info, MAX_SKILLS, sizeof(skill_player)))
                return true;
        return false;
    }
    if (!std::strcmp(type, "hash_entry"))
        return live_id_entry(p);
    if (!std::strcmp(type, "spell_type"))
        return in_records(p, spells, max_spells > 0 ? (size_t)max_spells : 0, sizeof(spell_type));
    if (!std::strcmp(type, "school_type"))
        return in_records(p, schools, max_schools > 0 ? (size_t)max_schools : 0, sizeof(school_type));
    if (!std::strcmp(type, "server_opts"))
        return p == &cfg;
    if (!std::strcmp(type, "time_t"))
        return inside(p, sizeof(time_t), &cfg, sizeof cfg) || inside_live_id_entry(p, sizeof(time_t)) ||
               inside_live_player(p, sizeof(time_t));
    if (!std::strcmp(type, "hooks_chain"))
        return live_hook(p);
    if (!std::strcmp(type, "hostile_type"))
        return live_hostile(p);
    // An unknown class name is refused, so a class newly given to scripts needs a branch here
    // before its records are accepted.
    return false;
}

void *script_self_record(lua_State *L, int index, const char *type)
{
    // tolua_tousertype unwraps the userdata to the pointer stored in it, while script_array_owner
    // reads a light pointer that is itself the record's address.
    void *p = tolua_tousertype(L, index, 0);
    return script_record_is_live(type, p) ? p : nullptr;
}

void *script_array_owner(lua_State *L, int index, const char *type)
{
    void *p = lua_touserdata(L, index);
    if (!script_record_is_live(type, p))
        luaL_error(L, "invalid 'self' in accessing an array of %s", type);
    return p;
}

void *script_record_arg(lua_State *L, int index, const char *type)
{
    // Nil gets its own message; a missing argument is not nil to Lua and fails in the liveness
    // test instead.
    if (lua_isnil(L, index))
        luaL_error(L, "argument #%d: a %s is needed, got nil", index, type);
    void *p = tolua_tousertype(L, index, 0);
    if (!script_record_is_live(type, p))
        luaL_error(L, "argument #%d: invalid 'self': no live %s", index, type);
    return p;
}

void *script_record_arg_or_nil(lua_State *L, int index, const char *type)
{
    if (lua_isnil(L, index))
        return nullptr;
    return script_record_arg(L, index, type);
}

void script_set_owned_text(char **field, const char *text)
{
    // The copy is made before the release, so text may be the very string the field holds. A null
    // text is stored as an empty string.
    char *copy = string_duplicate(text ? text : "");
    string_release(*field);
    *field = copy;
}

// The copies made by script_set_shared_text, by field; kept for the life of
// the process, like the texts in use.
static std::unordered_map<const char **, char *> &shared_copies = *new std::unordered_map<const char **, char *>;
// Copies whose field was given another text by someone else (a reset of the
// settings to their defaults): a pointer to them may still be held, so they
// are kept rather than released or forgotten.
static std::vector<char *> &orphaned_copies = *new std::vector<char *>;

void script_set_shared_text(const char **field, const char *text)
{
    char *copy = string_duplicate(text ? text : "");
    // On the first call there is no entry, and the text found in the field is left alone. On the
    // next, the field still holds the earlier copy, which is released. After a reset the field
    // holds something else, so the earlier copy is set aside.
    auto it = shared_copies.find(field);
    // An earlier copy is released only while the field still holds it.
    if (it != shared_copies.end()) {
        if (*field == it->second)
            string_release(it->second);
        else
            orphaned_copies.push_back(it->second);
    }
    *field = copy;
    shared_copies[field] = copy;
}

void script_check_index(lua_State *L, const char *name, int value)
{
    struct range_type {
        const char *name;
        int low, high;   // both included
        const char *what;
    };
    // Built on each call because max_spells and max_schools are read at run time. With max_spells
    // at 0 the range runs from 0 to -1 and refuses every index.
    const range_type ranges[] = {
        {"m_idx", 0, MAX_M_IDX - 1, "monster"},
        {"spell_idx", 0, max_spells - 1, "spell"},
        {"school_idx", 0, max_schools - 1, "school"},
        {"r_idx", 0, MAX_R_IDX - 1, "monster race"},
        {"slot", 0, INVEN_TOTAL - 1, "inventory slot"},
        {"entry", 0, MAX_GLOBAL_EVENTS - 1, "global-event entry"},
        {"stat", 0, STAT_COUNT - 1, "stat"},
        {"dir", 0, 9, "direction"},
        {"feat", 0, MAX_F_IDX - 1, "feature"},
    };
    // The player table can have gaps, so no range describes it; player_at_index decides.
    if (!std::strcmp(name, "Ind")) {
        if (!player_at_index(value))
            luaL_error(L, "no player at index %d", value);
        return;
    }
    for (const range_type &r : ranges)
        if (!std::strcmp(name, r.name) && (value < r.low || value > r.high))
            luaL_error(L, "no %s at index %d", r.what, value);
}

void script_check_grid(lua_State *L, const worldpos *wpos, int y, int x)
{
    if (!wpos || !find_level_cave(wpos))
        luaL_error(L, "no level in memory at (%d, %d, %d)", wpos ? wpos->wx : 0, wpos ? wpos->wy : 0,
                   wpos ? wpos->wz : 0);
    if (y < 0 || y >= MAX_HGT || x < 0 || x >= MAX_WID)
        luaL_error(L, "grid (%d, %d) lies off the level", y, x);
}
