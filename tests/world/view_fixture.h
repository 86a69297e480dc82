// Levels drawn by hand for the view, display and house tests: '#' granite,
// '.' floor, '+' a closed door, '*' lit (glowing) floor, '%' lit granite.
#pragma once

#include "world/view.h"
#include "world_fixture.h"

constexpr int FEAT_DOOR = 25;

class ViewTest : public WorldTest {
protected:
    worldpos here = {10, 10, 0};
    level_cave cave = nullptr;

    void SetUp() override
    {
        WorldTest::SetUp();
        world_feature_flags[FEAT_DOOR] = 0;
    }

    // Starts again on an empty world, for tables of cases.
    void fresh()
    {
        TearDown();
        players.clear();
        cave = nullptr;
        SetUp();
    }

    // Draws rows of text with their top-left grid at (top, left) on a level
    // of granite.
    void draw(const std::vector<std::string> &rows, int top = 0, int left = 0,
              int fill = FEAT_GRANITE)
    {
        if (!cave)
            cave = make_level(here, fill);
        for (size_t r = 0; r < rows.size(); r++)
            for (size_t c = 0; c < rows[r].size(); c++) {
                int y = top + (int)r, x = left + (int)c;
                grid_cell_type *g = &cave[y][x];
                switch (rows[r][c]) {
                case '.': set_grid_feature(cave, y, x, FEAT_FLOOR); break;
                case '*': set_grid_feature(cave, y, x, FEAT_FLOOR); g->info |= CELL_GLOW; break;
                case '%': set_grid_feature(cave, y, x, FEAT_GRANITE); g->info |= CELL_GLOW; break;
                case '+': set_grid_feature(cave, y, x, FEAT_DOOR); break;
                default: set_grid_feature(cave, y, x, FEAT_GRANITE); break;
                }
            }
    }

    // A player standing at (y, x) of the level, his panel the whole screen.
    player_type *place(const char *name, int y, int x)
    {
        player_type *p = add_player(name, here);
        p->py = (int16_t)y;
        p->px = (int16_t)x;
        p->cur_hgt = MAX_HGT;
        p->cur_wid = MAX_WID;
        p->panel_row_min = 0;
        p->panel_row_max = 21;
        p->panel_col_min = 0;
        p->panel_col_max = 79;
        cave[y][x].occupant = (int16_t)-NumPlayers;
        return p;
    }

    int index_of(const player_type *p)
    {
        for (int i = 1; i <= NumPlayers; i++)
            if (Players_real[i] == p)
                return i;
        return 0;
    }

    void update(player_type *p)
    {
        int i = index_of(p);
        recompute_player_view(i);
        recompute_player_light(i);
    }

    void move(player_type *p, int y, int x)
    {
        cave[p->py][p->px].occupant = 0;
        p->py = (int16_t)y;
        p->px = (int16_t)x;
        cave[y][x].occupant = (int16_t)-index_of(p);
        update(p);
    }

    bool in_view(const player_type *p, int y, int x) { return p->cave_flag[y][x] & GRID_IN_VIEW; }
    bool remembered(const player_type *p, int y, int x)
    {
        return p->cave_flag[y][x] & GRID_REMEMBERED;
    }
};
