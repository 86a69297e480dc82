// The value of objects in gold: the full value, the value as a player knows
// the object, and the price of its powers beyond those of its kind.
#pragma once

#include "object/object.h"

#include <cstdint>

// Per unit of the stack, as the player knows it (0: the server's own view).
int64_t get_object_value(int Ind, const object_type *o_ptr);
int64_t compute_real_value(int Ind, const object_type *o_ptr);
int32_t compute_flags_value(const object_type *o_ptr);
