// The one converter for numbers that cross between the engine and the
// scripts. Script numbers are signed 32-bit integers to the engine: a value
// is truncated toward zero and wrapped to 32 bits, NaN and the infinities read
// as 0, a boolean reads as 1 or 0 and a text that reads as a number is taken
// as that number. Narrower fields take the low bits of the result.
#pragma once

#include <cstdint>

extern "C" {
#include <lua.h>
}

// A script number (a double in the interpreter) as a signed 32-bit integer.
int32_t script_number_from(lua_Number value);

// The value at a stack index as a script number: numbers and texts that read
// as numbers converted, booleans 1 or 0, anything else 0.
int32_t script_value_to_int(lua_State *L, int index);

// Used by the generated bindings in place of tolua_tonumber: the value at the
// index, or the default when the index holds nothing.
int32_t script_tonumber(lua_State *L, int index, lua_Number def);

// An array index from a script (counting from 1) as the engine's index
// (counting from 0). Out-of-range values stay out of range: the caller's
// range check refuses them.
int script_array_index(lua_State *L, int index);
