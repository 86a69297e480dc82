// Projections on levels drawn by hand: the view fixture's granite and floor,
// a few more features, object kinds written by hand, and what the players
// were sent.
#pragma once

#include "world/view_fixture.h"

#include "core/rand.h"
#include "data/info_objects.h"
#include "data/init.h"
#include "magic/project.h"
#include "object/artifact.h"
#include "object/ego.h"
#include "object/object_kind.h"
#include "support/handmade_items.h"
#include "support/packet_capture.h"
#include "support/proto_client.h"
#include "world/area_effect.h"

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

// One map-grid packet: column and row on the screen, colour, symbol.
struct map_grid_sent {
    int x, y, a;
    char c;
    bool operator==(const map_grid_sent &o) const
    {
        return x == o.x && y == o.y && a == o.a && c == o.c;
    }
};

class ProjectTest : public ViewTest, protected handmade_items {
protected:

    void SetUp() override
    {
        ViewTest::SetUp();
        init_other_arrays();   // the distance tables, colours on
        reset_object_list();
        alloc_k_info();
        alloc_a_info();
        alloc_e_info();
        max_k_idx = 1;
        name_at = 1;
        bolt_anim_count = 0;
        project_time = 0;
        project_effect_flags = 0;
        std::memset(area_effects, 0, sizeof area_effects);
        for (int f : {FEAT_DIRT, FEAT_GRASS, FEAT_CINDERS, FEAT_SHAL_WATER, FEAT_DEEP_WATER,
                      FEAT_OPEN_DOOR, FEAT_BROKEN_DOOR, FEAT_GRAVEL})
            world_feature_flags[f] = FF_FLOOR;
    }

    void TearDown() override
    {
        reset_object_list();
        ViewTest::TearDown();
    }

    // An open level of floor with granite around its edge.
    void open_level()
    {
        cave = make_level(here, FEAT_FLOOR);
        for (int y = 0; y < MAX_HGT; y++)
            for (int x = 0; x < MAX_WID; x++)
                if (y == 0 || x == 0 || y == MAX_HGT - 1 || x == MAX_WID - 1)
                    set_grid_feature(cave, y, x, FEAT_GRANITE);
    }

    // A corridor along row 10 from column 5 to `end`, granite around it.
    void corridor(int end)
    {
        std::string row(end + 1, '#');
        for (int x = 5; x <= end; x++)
            row[x] = '.';
        draw({row}, 10, 0);
    }

    // A player who sees every grid of the level and whose panel is the
    // whole screen from the top left.
    player_type *onlooker(const char *name, int y, int x)
    {
        player_type *p = place(name, y, x);
        for (int gy = 0; gy < MAX_HGT; gy++)
            for (int gx = 0; gx < MAX_WID; gx++)
                p->cave_flag[gy][gx] |= GRID_IN_VIEW;
        p->panel_row_max = MAX_HGT - 1;
        p->panel_col_max = SCREEN_CACHE_WID - 1;
        return p;
    }

    int add_kind(const char *name, int tval, int sval, uint32_t flags3 = 0, uint32_t flags5 = 0)
    {
        int k = new_kind(name, tval, sval);
        k_info[k].flags3 = flags3;
        k_info[k].flags5 = flags5;
        return k;
    }

    // An object of the kind on top of the grid's pile.
    int drop(int k, int y, int x, int number = 1)
    {
        int i = pop_object_slot();
        prepare_object(&o_list[i], k);
        o_list[i].number = (uint8_t)number;
        o_list[i].wpos = here;
        o_list[i].iy = (uint8_t)y;
        o_list[i].ix = (uint8_t)x;
        o_list[i].next_object = (uint16_t)cave[y][x].first_object;
        cave[y][x].first_object = (int16_t)i;
        return i;
    }

    std::vector<int> pile(int y, int x)
    {
        std::vector<int> out;
        for (int i = cave[y][x].first_object; i && out.size() < 100; i = o_list[i].next_object)
            out.push_back(i);
        return out;
    }

    bool lit(int y, int x) const { return cave[y][x].info & CELL_GLOW; }

    // The race table of a test that has no data files: a table of its own
    // while the loader's is missing, the first `rows` races cleared.
    static void clear_races(int rows)
    {
        static monster_race_type races[MAX_R_IDX];
        if (!r_info)
            r_info = races;
        for (int r = 0; r < rows; r++)
            r_info[r] = monster_race_type();
    }

    // A monster of the race standing on (y, x) of the level.
    int monster_at(int race, int y, int x)
    {
        int m = add_monster(here, y, x);
        monster_list[m].r_idx = (int16_t)race;
        cave[y][x].occupant = (int16_t)m;
        return m;
    }
};

// Packets of a capture, split by type.
struct sent_packets {
    std::vector<map_grid_sent> grids;
    std::vector<std::string> messages;
    int flushes = 0;
    bool complete = true;
};

inline sent_packets parse_sent(const std::string &q)
{
    sent_packets out;
    size_t i = 0;
    while (i < q.size()) {
        uint8_t t = (uint8_t)q[i];
        if (t == 47 && i + 4 < q.size()) {
            out.grids.push_back({(uint8_t)q[i + 1], (uint8_t)q[i + 2], (uint8_t)q[i + 3], q[i + 4]});
            i += 5;
        } else if (t == 46) {
            size_t end = q.find('\0', i + 1);
            if (end == std::string::npos)
                break;
            out.messages.push_back(q.substr(i + 1, end - i - 1));
            i = end + 1;
        } else if (t == 150) {
            out.flushes++;
            i++;
        } else {
            out.complete = false;   // a packet these tests do not read
            break;
        }
    }
    return out;
}

// The glyphs of a projection among the grids sent.
inline std::vector<map_grid_sent> glyphs_of(const sent_packets &s)
{
    std::vector<map_grid_sent> out;
    for (const map_grid_sent &g : s.grids)
        if (g.c && std::strchr("-|/\\*", g.c))
            out.push_back(g);
    return out;
}

