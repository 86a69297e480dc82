// Traps on levels drawn by hand: a trap table written by the test, the
// projection fixture's objects and kinds, and what the players were told.
#pragma once

#include "magic/project_fixture.h"

#include "data/info_terrain.h"
#include "world/grid_special.h"
#include "world/traps.h"

#include <cstring>
#include <string>
#include <vector>

class TrapTest : public ProjectTest {
protected:
    trap_type kinds[MAX_T_IDX] = {};
    info_header_type head = {};
    char names[16384] = {};
    uint32_t trap_name_at = 1;
    trap_type *saved_info = nullptr;
    info_header_type *saved_head = nullptr;
    char *saved_name = nullptr;

    void SetUp() override
    {
        ProjectTest::SetUp();
        saved_info = tr_info;
        saved_head = tr_head;
        saved_name = tr_name;
        tr_info = kinds;
        tr_head = &head;
        tr_name = names;
        std::memset(kinds, 0, sizeof kinds);
        std::memset(names, 0, sizeof names);
        trap_name_at = 1;
        head.max_records = MAX_T_IDX;
        head.name_bytes_used = sizeof names;
        world_options.town_x = 0;
        world_options.town_y = 0;
    }

    void TearDown() override
    {
        tr_info = saved_info;
        tr_head = saved_head;
        tr_name = saved_name;
        ProjectTest::TearDown();
    }

    // Makes trap kind k exist with its name, flags, level and chance.
    trap_type &trap_kind(int k, const char *name, uint32_t flags, int min_level = 0,
                         int probability = 100)
    {
        trap_type &t = kinds[k];
        t = trap_type();
        t.name = (uint16_t)trap_name_at;
        std::strcpy(names + trap_name_at, name);
        trap_name_at += (uint32_t)std::strlen(name) + 1;
        t.flags = flags;
        t.min_level = (uint8_t)min_level;
        t.probability = (int16_t)probability;
        return t;
    }

    // Every kind 1 to 255 made alike; each gets the name "Trap <k>".
    void every_kind(uint32_t flags, int min_level = 0)
    {
        for (int k = 1; k < MAX_T_IDX; k++)
            trap_kind(k, ("Trap " + std::to_string(k)).c_str(), flags, min_level);
    }

    // The trap record of a grid of the level, or null.
    grid_special_type *trap_at(const worldpos &w, int y, int x)
    {
        level_cave c = find_level_cave(&w);
        return c ? find_grid_special(&c[y][x], SPECIAL_TRAP) : nullptr;
    }

    // Hangs trap kind k on a grid of the test level, not yet found.
    void set_trap(int k, int y, int x)
    {
        grid_special_type *r = add_grid_special(&cave[y][x], SPECIAL_TRAP);
        ASSERT_NE(r, nullptr);
        r->data.bytes[0] = (uint8_t)k;
        r->data.bytes[1] = 0;
    }
};
