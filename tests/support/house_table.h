// The house table of a test put back as it was: every house released and
// the table itself freed, builds in progress ended.
#pragma once

#include "core/memory.h"
#include "data/server_state.h"
#include "magic/house_building.h"
#include "object/house.h"

inline void release_house_table()
{
    forget_house_builders();
    forget_houses();
    if (houses)
        mem_release(houses, (int32_t)(sizeof(house_type) * house_alloc));
    houses = nullptr;
    num_houses = house_alloc = 0;
}
