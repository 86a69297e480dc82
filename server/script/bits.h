// Bit operations for scripts, whose numbers are signed 32-bit integers with
// no bit operators of their own. Shifts work on the unsigned 32-bit pattern
// with the count masked to its low five bits; a remainder by 0 is 0, so a
// slip in a script's arithmetic never stops the server.
#pragma once

#include <cstdint>

extern "C" {
#include <lua.h>
}

// The functions of the server package (two numbers each, bnot one).
int32_t mod(int32_t a, int32_t b);
int32_t band(int32_t a, int32_t b);
int32_t bor(int32_t a, int32_t b);
int32_t bxor(int32_t a, int32_t b);
int32_t bshl(int32_t a, int32_t n);
int32_t bshr(int32_t a, int32_t n);
int32_t bnot(int32_t a);

// The plain shifts behind both sets.
int32_t shift_left(int32_t a, int32_t n);
int32_t shift_right_logical(int32_t a, int32_t n);
int32_t shift_right_arithmetic(int32_t a, int32_t n);

// Registers the small bit library as globals: bnot, imod, band, bor, bxor
// (those three over any number of values), lshift, rshift, arshift. The server
// package registered after it replaces bnot, band, bor and bxor.
void open_bit_library(lua_State *L);
