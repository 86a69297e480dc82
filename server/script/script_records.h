// What the generated bindings call to keep scripts away from dead records.
// A script may keep a reference for as long as it likes; the record behind
// it may be gone (a player who logged out, an object that left the pack), so
// every field access and every record argument asks whether the reference
// still names a live record of its class before the engine touches it.
#pragma once

#include <cstdint>

extern "C" {
#include <lua.h>
}

// Whether the pointer names a live record of the class named by type:
// player_type: a player in play; object_type: an object of the object list,
// of a live player's inventory, of a store's or a house's stock; worldpos,
// skill_player: a part of a live player or object; hash_entry: an entry
// still chained in the character-id table; spell_type, school_type: an entry
// of the spell arrays; server_opts: the configuration; time_t: a part of the
// configuration, an id entry or a live player; hooks_chain: a hook still in
// its list; hostile_type: a node of a live player's hostility list. Any
// other class has no live records.
bool script_record_is_live(const char *type, const void *p);

// The record at the stack index as the self of a field accessor: null when
// it is no live record of the class (the accessor then raises "invalid
// 'self'").
void *script_self_record(lua_State *L, int index, const char *type);
// The owner of an array field (the light pointer its proxy table holds):
// raises "invalid 'self' in accessing an array" when it is no live record.
void *script_array_owner(lua_State *L, int index, const char *type);
// A record argument or a record value written into a field: raises a script
// error for nil or for anything that is no live record of the class.
void *script_record_arg(lua_State *L, int index, const char *type);
// The same, but nil is accepted and gives null.
void *script_record_arg_or_nil(lua_State *L, int index, const char *type);

// Text setters. A text field keeps its own copy of the script's string.
// Owned: the record owns the text, the old one is released. Shared: the old
// text may belong to someone else (the configuration reader), so only a
// copy this setter made earlier for the same field is released.
void script_set_owned_text(char **field, const char *text);
void script_set_shared_text(const char **field, const char *text);

// Raises a script error unless the value lies in the range the parameter's
// name stands for: "Ind" a player in play, "m_idx" a slot of the monster
// list, "spell_idx" and "school_idx" a spell or school record, "r_idx" a
// monster race, "slot" an inventory slot (0 to 37), "entry" a global-event
// entry (0 to 15), "stat" a stat (0 to 5), "dir" a direction (0 to 9),
// "feat" a terrain feature. Any other name passes.
void script_check_index(lua_State *L, const char *name, int value);
// Raises a script error unless the position names a level in memory and
// (y, x) lies on it.
struct worldpos;
void script_check_grid(lua_State *L, const worldpos *wpos, int y, int x);
