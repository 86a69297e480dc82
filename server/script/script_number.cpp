#include "script/script_number.h"

#include <cmath>

int32_t script_number_from(lua_Number value)
{
    if (!std::isfinite(value))
        return 0;
    double whole = std::trunc(value);
    // Wrap modulo 2^32 while the value is still a double, so that no
    // conversion below sees a number outside its target's range.
    double wrapped = std::fmod(whole, 4294967296.0);
    if (wrapped < 0)
        wrapped += 4294967296.0;
    uint32_t bits = (uint32_t)wrapped;
    return (int32_t)bits;
}

int32_t script_value_to_int(lua_State *L, int index)
{
    switch (lua_type(L, index)) {
    case LUA_TNUMBER:
        return script_number_from(lua_tonumber(L, index));
    case LUA_TSTRING:
        // lua_tonumber gives 0 for a text that reads as no number.
        return script_number_from(lua_tonumber(L, index));
    case LUA_TBOOLEAN:
        return lua_toboolean(L, index) ? 1 : 0;
    default:
        return 0;
    }
}

int32_t script_tonumber(lua_State *L, int index, lua_Number def)
{
    if (lua_isnone(L, index))
        return script_number_from(def);
    return script_value_to_int(L, index);
}

int script_array_index(lua_State *L, int index)
{
    int32_t value = script_value_to_int(L, index);
    return value == INT32_MIN ? -1 : value - 1;
}
