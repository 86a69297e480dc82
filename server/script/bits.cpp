/*
 * Does 32-bit integer arithmetic for scripts, once as plain functions and once as Lua callbacks
 * wrapped round them. A callback turns its arguments into int32_t through checked_arg, applies the
 * plain function and hands back one number through push_result. No state is kept between calls,
 * and open_bit_library makes the callbacks global.
 */
#include "script/bits.h"

#include "script/script_number.h"

extern "C" {
#include <lauxlib.h>
}

int32_t mod(int32_t a, int32_t b)
{
    // By 0 there is no remainder to give; by -1 it is always 0, and asking the
    // processor for INT32_MIN % -1 traps.
    if (b == 0 || b == -1)
        return 0;
    // The remainder takes the sign of a: mod(-7, 3) is -1, not 2.
    return a % b;
}

int32_t band(int32_t a, int32_t b)
{
    return a & b;
}

int32_t bor(int32_t a, int32_t b)
{
    return a | b;
}

int32_t bxor(int32_t a, int32_t b)
{
    return a ^ b;
}

int32_t bnot(int32_t a)
{
    return ~a;
}

int32_t shift_left(int32_t a, int32_t n)
{
    // Shifting the unsigned pattern lets high bits drop off without signed overflow. The mask
    // keeps the count in 0 to 31, so 33 shifts by 1 and -1 by 31.
    return (int32_t)((uint32_t)a << ((uint32_t)n & 31u));
}

int32_t shift_right_logical(int32_t a, int32_t n)
{
    return (int32_t)((uint32_t)a >> ((uint32_t)n & 31u));
}

int32_t shift_right_arithmetic(int32_t a, int32_t n)
{
    return a >> ((uint32_t)n & 31u);
}

int32_t bshl(int32_t a, int32_t n)
{
    return shift_left(a, n);
}

// Copies the sign bit in from the left: bshr(-8, 1) is -4, where the script's rshift(-8, 1) gives
// 2147483644.
int32_t bshr(int32_t a, int32_t n)
{
    return shift_right_arithmetic(a, n);
}

// Each argument passes the interpreter's own number test first, so anything
// that is no number raises its "bad argument" error.
static int32_t checked_arg(lua_State *L, int index)
{
    return script_number_from(luaL_checknumber(L, index));
}

static int push_result(lua_State *L, int32_t value)
{
    lua_pushnumber(L, (lua_Number)value);
    return 1;
}

static int lib_bnot(lua_State *L)
{
    return push_result(L, bnot(checked_arg(L, 1)));
}

static int lib_imod(lua_State *L)
{
    int32_t a = checked_arg(L, 1);
    return push_result(L, mod(a, checked_arg(L, 2)));
}

// Folds from the left, so band(7, 6, 3) goes 7, 6, 2. A single argument comes back as converted.
template <int32_t (*op)(int32_t, int32_t)>
static int lib_fold(lua_State *L)
{
    int32_t value = checked_arg(L, 1);
    int count = lua_gettop(L);
    for (int i = 2; i <= count; i++)
        value = op(value, checked_arg(L, i));
    return push_result(L, value);
}

template <int32_t (*op)(int32_t, int32_t)>
static int lib_shift(lua_State *L)
{
    int32_t a = checked_arg(L, 1);
    return push_result(L, op(a, checked_arg(L, 2)));
}

void open_bit_library(lua_State *L)
{
    static const luaL_Reg functions[] = {
        {"bnot", lib_bnot},
        {"imod", lib_imod},
        {"band", lib_fold<band>},
        {"bor", lib_fold<bor>},
        {"bxor", lib_fold<bxor>},
        {"lshift", lib_shift<shift_left>},
        {"rshift", lib_shift<shift_right_logical>},
        {"arshift", lib_shift<shift_right_arithmetic>},
        {nullptr, nullptr},
    };
    for (const luaL_Reg *f = functions; f->name; f++) {
        lua_pushcfunction(L, f->func);
        lua_setglobal(L, f->name);
    }
}
