// The hand-written side of the binding packages: engine functions whose
// script form differs from the engine's (a record where the engine takes an
// index, bounds the engine leaves to its callers), the byte arrays of the
// player record, the read-only record counts, and the refusal of writes to
// read-only names.
#pragma once

#include <cstdint>

extern "C" {
#include <lua.h>
}

struct object_type;
struct player_type;
struct worldpos;

// No script holds an engine function that picks objects; the class exists
// so that the binding of inven_damage refuses every value.
struct inven_func;

int script_inven_damage(int Ind, inven_func *typ, int percent);
void script_set_recall_depth(player_type *p_ptr, object_type *o_ptr);
int32_t script_lookup_player_id_messy(const char *name);
// Five times the level-speed entry of the position's depth.
int script_level_speed(const worldpos *wpos);

// Random numbers for scripts: the engine's, computed without overflow; a
// damage roll of more than SCRIPT_MAX_DICE dice rolls that many.
constexpr int32_t SCRIPT_MAX_DICE = 100000;
int32_t script_rand_spread(int32_t a, int32_t d);
int32_t script_damroll(int32_t num, int32_t sides);

// Raises a script error unless the value fits the field the name stands
// for ("player_type.prace" ...) in the record self: fields that index an
// engine table, a grid or an array keep to it, and a position keeps naming
// a place of the world. Other names pass.
void script_check_field(lua_State *L, const char *field, int32_t value, const void *self);

// After the packages are open: the byte arrays of player_type as arrays of
// numbers (index 1 is the first byte; a text's last byte stays 0), the
// record counts max_*_idx as read-only globals, and an error for every write
// to a read-only global or field.
void script_open_hand_bindings(lua_State *L);
