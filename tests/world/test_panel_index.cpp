#include "world_fixture.h"

#include "player/target.h"
#include "world/display.h"
#include "world/level_util.h"
#include "world/panel_index.h"

#include <algorithm>
#include <random>
#include <string>
#include <utility>

namespace {

struct PanelIndex : WorldTest {
    // Adds a viewer on level w with a 4 x 4 panel at a drawn place of a
    // 5 x 5 lattice.
    template <class Draw>
    void add_drawn_viewer(const worldpos &w, Draw &draw)
    {
        player_type *p = add_player("viewer", w);
        p->max_panel_rows = 4;
        p->max_panel_cols = 4;
        p->panel_row = (int16_t)draw(5);
        p->panel_col = (int16_t)draw(5);
        set_player_panel_bounds(p);
    }
};

// Checks panel_viewers' answer for the grid (y, x) of level w against the
// players themselves: the list is players_on_level's, the members are the
// players of the level, and the shown hold every one of them whose panel
// holds the grid and every dungeon master there, and nobody else.
void expect_viewers_of(const worldpos &w, int y, int x, const char *where)
{
    panel_viewers_type v;
    ASSERT_TRUE(panel_viewers(&w, y, x, &v)) << where;
    int n = 0;
    const int16_t *on_level = players_on_level(&w, &n);
    ASSERT_EQ(v.count, n) << where;
    for (int k = 0; k < n; k++)
        ASSERT_EQ(v.on_level[k], on_level[k]) << where << " place " << k;
    auto has = [&](const uint64_t *mask, int q) {
        return q / 64 < v.words && ((mask[q / 64] >> (q % 64)) & 1);
    };
    for (int q = 1; q <= NumPlayers; q++) {
        const player_type *o = Players_real[q];
        bool here = o->wpos == w;
        ASSERT_EQ(has(v.members, q), here) << where << " player " << q;
        if (here && (o->admin_dm || in_panel(o, y, x))) {
            ASSERT_TRUE(has(v.shown, q)) << where << " player " << q;
        }
        if (has(v.shown, q)) {
            ASSERT_TRUE(here) << where << " player " << q;
        }
    }
}

// Whatever the players do (panels moved by the game or written and
// announced, levels changed, dungeon-master flags, slots traded), a grid's
// masks hold every player of its level whose panel holds it and every
// dungeon master there, and no player of another level.
TEST_F(PanelIndex, AGridsMasksHoldEveryViewerOfItsLevel)
{
    const worldpos levels[2] = {{32, 32, 0}, {32, 32, 1}};
    constexpr int PLAYERS = 70;   // two words of player indices
    std::mt19937 g(6161);
    auto draw = [&](int n) { return (int)(g() % (uint32_t)n); };
    for (int k = 0; k < PLAYERS; k++) {
        add_drawn_viewer(levels[draw(2)], draw);
    }
    level_players_changed();

    for (int step = 0; step < 1500; step++) {
        int i = 1 + draw(NumPlayers);
        player_type *p = Players_real[i];
        switch (draw(6)) {
        case 0:   // the game moves his panel
            p->panel_row = (int16_t)draw(5);
            p->panel_col = (int16_t)draw(5);
            set_player_panel_bounds(p);
            break;
        case 1:   // a panel of any size written, and announced
            p->panel_row_min = (int16_t)(draw(80) - 5);
            p->panel_row_max = (int16_t)(p->panel_row_min + draw(40) - 5);
            p->panel_col_min = (int16_t)(draw(220) - 10);
            p->panel_col_max = (int16_t)(p->panel_col_min + draw(120) - 10);
            panel_viewers_changed();
            break;
        case 2:   // to the other level
            p->wpos = p->wpos == levels[0] ? levels[1] : levels[0];
            level_players_changed();
            break;
        case 3:
            p->admin_dm = draw(8) == 0;
            panel_viewers_changed();
            break;
        case 4: {   // two players trade slots
            int j = 1 + draw(NumPlayers);
            {
                player_type *was = Players_real[i];
                set_player_slot(i, Players_real[j]);
                set_player_slot(j, was);
            }
            level_players_changed();
            break;
        }
        default:
            break;
        }
        for (int look = 0; look < 4; look++) {
            const worldpos &w = levels[draw(2)];
            int y = draw(MAX_HGT), x = draw(MAX_WID);
            std::string where = "step " + std::to_string(step);
            ASSERT_NO_FATAL_FAILURE(expect_viewers_of(w, y, x, where.c_str()));
        }
    }
    // Off the level's rows and columns the list is given without masks.
    panel_viewers_type v;
    EXPECT_FALSE(panel_viewers(&levels[0], MAX_HGT, 3, &v));
    EXPECT_EQ(v.shown, nullptr);
    int on_first = 0;
    for (int q = 1; q <= NumPlayers; q++)
        on_first += Players_real[q]->wpos == levels[0];
    EXPECT_EQ(v.count, on_first);
}

// Asked about many more levels than it keeps (most of them empty, the
// monster pass asks for every level it visits), in a shuffled order, while
// players come and go between the levels: every answer is the level's own.
TEST_F(PanelIndex, ManyLevelsAskedInTurnEachGetTheirOwnViewers)
{
    constexpr int LEVELS = 1300;   // past the levels kept, and the recent ones
    std::vector<worldpos> levels;
    for (int k = 0; k < LEVELS; k++)
        levels.push_back({(int16_t)(k % 64), (int16_t)(k / 64 % 64), (int16_t)(k / 4096 - 1)});
    std::mt19937 g(3030);
    auto draw = [&](int n) { return (int)(g() % (uint32_t)n); };
    constexpr int PLAYERS = 40;
    for (int k = 0; k < PLAYERS; k++) {
        add_drawn_viewer(levels[draw(12)], draw);
    }
    level_players_changed();
    for (int round = 0; round < 3; round++) {
        std::shuffle(levels.begin() + 12, levels.end(), g);
        for (int k = 0; k < LEVELS; k++) {
            if (k % 97 == 0) {
                Players_real[1 + draw(NumPlayers)]->wpos = levels[draw(12)];
                level_players_changed();
            }
            std::string where = "round " + std::to_string(round) + " level " + std::to_string(k);
            int y = draw(MAX_HGT), x = draw(MAX_WID);
            ASSERT_NO_FATAL_FAILURE(expect_viewers_of(levels[k], y, x, where.c_str()));
            // And a level with players between.
            ASSERT_NO_FATAL_FAILURE(expect_viewers_of(levels[draw(12)], y, x, where.c_str()));
        }
    }
}

} // namespace
