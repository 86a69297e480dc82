#include "view_fixture.h"

#include "core/packets_out.h"
#include "core/rand.h"
#include "core/tick.h"
#include "world/display.h"

#include <cstring>
#include <functional>
#include <array>
#include <iterator>
#include <random>

namespace {

class DisplayTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        record_map_packets = true;
        recorded_map_packet_count = 0;
        // The race table is allocated by the race file's loader; these
        // tests give it a blank one of their own.
        static monster_race_type races[MAX_R_IDX];
        if (!r_info) {
            r_info = races;
            own_races = true;
        }
        r_info[0] = monster_race_type();
        r_info[0].d_attr = 1;
        r_info[0].d_char = '@';
    }
    void TearDown() override
    {
        record_map_packets = false;
        // The blank table goes with the test: a later test of the same
        // program may allocate r_info anew, which frees the old one.
        if (own_races)
            r_info = nullptr;
        ViewTest::TearDown();
    }

    bool own_races = false;

    player_type *viewer(int y, int x)
    {
        player_type *p = place("Viewer", y, x);
        p->f_attr[0] = 0;
        p->f_char[0] = ' ';
        p->f_attr[FEAT_FLOOR] = 1;
        p->f_char[FEAT_FLOOR] = '.';
        p->f_attr[FEAT_GRANITE] = 1;
        p->f_char[FEAT_GRANITE] = '#';
        for (int f : {6, 7})
            p->f_char[f] = f == 6 ? '<' : '>';
        return p;
    }
};

TEST_F(DisplayTest, ScreenCacheSendsOnlyChanges)
{
    draw({"#####", "#...#", "#####"}, 10, 10);
    player_type *p = viewer(11, 12);
    int i = index_of(p);
    p->cur_lite = 1;
    update(p);
    recorded_map_packet_count = 0;
    redraw_grid(i, 10, 12);               // an unchanged wall
    EXPECT_EQ(recorded_map_packet_count, 0);
    redraw_grid(i, 11, 12);               // his own grid, always resent
    ASSERT_EQ(recorded_map_packet_count, 1);
    EXPECT_EQ(recorded_map_packets[0].c, '@');
    EXPECT_EQ(recorded_map_packets[0].x, 12);
    EXPECT_EQ(recorded_map_packets[0].y, 11);
    p->afk = 1;
    redraw_grid(i, 11, 12);
    EXPECT_EQ(recorded_map_packet_count, 1);
    redraw_grid(i, 40, 12);               // outside the panel
    EXPECT_EQ(recorded_map_packet_count, 1);

    cave_set_feat(&here, 11, 13, FEAT_GRANITE);
    ASSERT_EQ(recorded_map_packet_count, 2);
    EXPECT_EQ(recorded_map_packets[1].c, '#');
}

TEST_F(DisplayTest, HurtPlayerShowsHisHealthDigit)
{
    draw({"..."}, 10, 10);
    player_type *p = viewer(10, 11);
    struct health_case {
        int chp, mhp;
        char shown;
    };
    const health_case cases[] = {{100, 100, '@'}, {50, 100, '4'}, {0, 100, '0'}, {-3, 100, '-'}};
    for (const health_case &hc : cases) {
        p->chp = (int16_t)hc.chp;
        p->mhp = (int16_t)hc.mhp;
        recorded_map_packet_count = 0;
        redraw_grid(index_of(p), 10, 11);
        ASSERT_EQ(recorded_map_packet_count, 1);
        EXPECT_EQ(recorded_map_packets[0].c, hc.shown) << hc.chp;
    }
}

// A player the viewer sees covers his grid: the look is his, and the draws
// of the random generator are those of the grid beneath (a shimmering floor
// draws its colour even under him), whether the grid beneath is worked out
// or not. The same grid with him unseen gives the draws of the grid alone.
TEST_F(DisplayTest, SeenPlayerCoversHisGridWithTheGridsDraws)
{
    struct cover_case {
        const char *what;
        bool shimmer, clear_form;
        char shown;
        bool draws;      // the look draws from the generator
    };
    const cover_case cases[] = {
        {"plain floor", false, false, '@', false},
        {"shimmering floor", true, false, '@', true},
        {"a form whose race is clear", false, true, '.', false},
        {"a clear form on shimmering floor", true, true, '.', true},
    };
    for (const cover_case &cc : cases) {
        fresh();
        draw({"..."}, 10, 10);
        player_type *p = viewer(10, 10);
        player_type *q = place("Seen", 10, 12);
        int qi = index_of(q);
        p->cave_flag[10][12] |= GRID_REMEMBERED;
        if (cc.shimmer) {
            world_feature_flags[FEAT_FLOOR] |= FF_ATTR_MULTI;
            for (int k = 0; k < 7; k++)
                world_feature_shimmer[FEAT_FLOOR][k] = (uint8_t)(2 + k);
        }
        if (cc.clear_form) {
            r_info[9] = monster_race_type();
            r_info[9].d_attr = 5;
            r_info[9].d_char = 'X';
            r_info[9].flags1 = RF1_CHAR_CLEAR;
            q->body_monster = 9;
        }
        const uint8_t quick = Rand_quick;
        const uint32_t value = Rand_value;
        const uint16_t index = Rand_index;
        uint32_t table[RAND_DEG];
        std::memcpy(table, Rand_table, sizeof table);
        auto rewind = [&] {
            Rand_quick = quick;
            Rand_value = value;
            Rand_index = index;
            std::memcpy(Rand_table, table, sizeof table);
        };
        auto same_state = [&] {
            return Rand_value == value && Rand_index == index &&
                   std::memcmp(Rand_table, table, sizeof table) == 0;
        };

        uint8_t a;
        char c;
        p->play_vis[qi] = 1;
        map_info(index_of(p), 10, 12, &a, &c);
        EXPECT_EQ(c, cc.shown) << cc.what;
        EXPECT_EQ(!same_state(), cc.draws) << cc.what;
        const uint32_t seen_value = Rand_value;
        const uint16_t seen_index = Rand_index;
        uint32_t seen_table[RAND_DEG];
        std::memcpy(seen_table, Rand_table, sizeof seen_table);

        rewind();
        p->play_vis[qi] = 0;
        map_info(index_of(p), 10, 12, &a, &c);
        EXPECT_EQ(c, '.') << cc.what;
        EXPECT_EQ(Rand_value, seen_value) << cc.what;
        EXPECT_EQ(Rand_index, seen_index) << cc.what;
        EXPECT_EQ(std::memcmp(Rand_table, seen_table, sizeof seen_table), 0) << cc.what;
        rewind();
        world_feature_flags[FEAT_FLOOR] &= ~FF_ATTR_MULTI;
        q->body_monster = 0;
    }
}

TEST_F(DisplayTest, MimicShowsAsAnObject)
{
    draw({"..."}, 10, 10);
    player_type *p = viewer(10, 10);
    p->admin_dm = 1;
    monster_type &m = monster_list[20];
    m = monster_type();
    m.r_idx = 7;
    m.wpos = here;
    r_info[7] = monster_race_type();
    r_info[7].d_attr = 4;
    r_info[7].d_char = 'm';
    r_info[7].flags9 = RF9_MIMIC;
    cave[10][12].occupant = 20;
    p->mon_vis[20] = 1;
    uint8_t a;
    char c;
    map_info(index_of(p), 10, 12, &a, &c);
    EXPECT_EQ(c, '|');
    EXPECT_EQ(a, 6);
    cave[10][12].occupant = 0;
    m = monster_type();
}

TEST_F(DisplayTest, StaircaseTakesItsDungeonsColour)
{
    draw({"#>#"}, 10, 10);
    player_type *p = viewer(11, 11);
    p->admin_dm = 1;
    set_grid_feature(cave, 10, 11, 7);
    uint8_t a;
    char c;
    map_info(index_of(p), 10, 11, &a, &c);
    EXPECT_EQ(a, 2);     // no dungeon here
    adddungeon(&here, 1, 2, 0, DF2_IRON, nullptr, nullptr, false, 0);
    map_info(index_of(p), 10, 11, &a, &c);
    EXPECT_EQ(a, 8);
    wild_grid[here.wy][here.wx].dungeon->flags2 |= DF2_HELL;
    map_info(index_of(p), 10, 11, &a, &c);
    EXPECT_EQ(a, 18);
}

TEST_F(DisplayTest, WorldMapShowsOnlySeenSectors)
{
    draw({"..."}, 10, 10);
    player_type *p = viewer(10, 11);
    wild_grid[here.wy][here.wx].terrain = 3;
    wild_grid[here.wy][here.wx + 1].terrain = 3;
    int bit_no = here.wy * MAX_WILD_X + here.wx;
    p->wild_map[bit_no / 8] |= (uint8_t)(1 << (bit_no % 8));
    send_overview_map(index_of(p), true);
    ASSERT_EQ(recorded_map_packet_count, 24);
    int shown = 0;
    for (int r = 1; r < 23; r++)
        for (int j = 1; j < 67; j++) {
            const screen_cell_type &cell = recorded_map_packets[r].row[j];
            if (cell.c != ' ')
                shown++;
        }
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(recorded_map_packets[12].row[34].c, '@');
    EXPECT_EQ(recorded_map_packets[0].row[0].c, '+');
    EXPECT_EQ(recorded_map_packets[0].row[5].c, '-');
    EXPECT_EQ(recorded_map_packets[5].row[67].c, '|');
    // Every cached cell of the rows asks for a resend afterwards.
    EXPECT_EQ(p->screen_cache[3 * SCREEN_CACHE_WID + 10].a, 255);
}

// A sector nobody has been to is decided when the map shows it, never shown
// as undecided.
TEST_F(DisplayTest, WorldMapDecidesAnUnsetSector)
{
    draw({"..."}, 10, 10);
    player_type *p = viewer(10, 11);
    wild_sector_type *west = &wild_grid[here.wy][here.wx - 1];
    west->terrain = TERRAIN_UNSET;
    west->level = 5;
    int bit_no = here.wy * MAX_WILD_X + here.wx - 1;
    p->wild_map[bit_no / 8] |= (uint8_t)(1 << (bit_no % 8));
    send_overview_map(index_of(p), true);
    ASSERT_EQ(recorded_map_packet_count, 24);
    EXPECT_NE(west->terrain, TERRAIN_UNSET);
    EXPECT_NE(west->terrain, TERRAIN_PENDING);
    char c = recorded_map_packets[12].row[33].c;
    EXPECT_NE(c, 'O');
    EXPECT_NE(std::string(".*~%").find(c), std::string::npos) << c;
}

} // namespace

namespace {

// Players of the kinds whose looks differ: plain, hurt, a bat, a ghost, a
// mana shield, a black breath, a form (race 9).
std::vector<std::function<void(player_type *)>> seen_player_kinds()
{
    return {
        [](player_type *) {},
        [](player_type *q) { q->chp = 30; q->mhp = 100; },
        [](player_type *q) { q->fruit_bat = 1; },
        [](player_type *q) { q->ghost = 1; },
        [](player_type *q) { q->tim_manashield = 20; q->msp = 50; q->csp = 20; },
        [](player_type *q) { q->black_breath = 1; },
        [](player_type *q) { q->body_monster = 9; },
    };
}

// The periodic redraw holds a memo of the look each player shows all viewers.
// Held or not, every viewer must see every player alike and the generator
// must draw alike: a hurt player, a bat, a ghost, a mana shield (whose digit
// a dungeon master sees), a black breath (a colour drawn at random) and a
// form, seen by a plain viewer, a blood-bonded one, a dungeon master and a
// hallucinating one, each player looked at twice.
TEST_F(DisplayTest, HeldPlayerLookMemoShowsWhatThePlainRuleShows)
{
    draw({"........."}, 10, 10);
    draw({"....."}, 12, 10);
    r_info[9] = monster_race_type();
    r_info[9].d_attr = 5;
    r_info[9].d_char = 'X';
    const std::vector<std::function<void(player_type *)>> seen_kinds = seen_player_kinds();
    std::vector<player_type *> seen;
    for (size_t k = 0; k < seen_kinds.size(); k++) {
        player_type *q = place("Seen", 10, 10 + (int)k);
        q->id = (int32_t)(100 + k);
        q->chp = q->mhp = 100;
        seen_kinds[k](q);
        seen.push_back(q);
    }
    std::vector<player_type *> viewers;
    for (int k = 0; k < 4; k++)
        viewers.push_back(viewer(12, 10 + k));
    viewers[1]->blood_bond = seen[1]->id;
    viewers[2]->admin_dm = 1;
    viewers[3]->image = 5;
    for (player_type *v : viewers)
        for (player_type *q : seen) {
            v->play_vis[index_of(q)] = 1;
            v->cave_flag[q->py][q->px] |= GRID_REMEMBERED;
        }

    auto looks = [&](bool held) {
        rand_quick_guard g(77);
        std::vector<std::pair<int, char>> out;
        if (held)
            hold_player_look_memo(true);
        for (player_type *v : viewers)
            for (int twice = 0; twice < 2; twice++)
                for (player_type *q : seen) {
                    uint8_t a;
                    char c;
                    map_info(index_of(v), q->py, q->px, &a, &c);
                    out.push_back({a, c});
                }
        if (held)
            hold_player_look_memo(false);
        out.push_back({(int)Rand_value, 0});
        return out;
    };
    std::vector<std::pair<int, char>> plain = looks(false);
    EXPECT_EQ(looks(true), plain);
    EXPECT_EQ(plain[1].second, '2');                        // the hurt player
    const size_t per_viewer = 2 * seen.size();
    EXPECT_EQ(plain[2 * per_viewer + 4].second, '4');  // the shield, to the master
    EXPECT_EQ(plain[4].second, '@');                   // the shield, to a plain viewer
    EXPECT_EQ(plain[per_viewer + 1].first & 0x20, 0x20); // the blood bond's colour
}

// The periodic redraw of the players' grids draws, for every viewer in turn,
// each grid he shows; a viewer who sees the player there as everyone does is
// given the shared look without the grid's being worked out. Either way he
// must be sent what redraw_grid sends him, grid by grid in the same order,
// with the same draws: players of every kind on plain and shimmering floor,
// seen and unseen, by plain, blood-bonded, master, hallucinating viewers, one
// whose panel leaves the grids out, one on another level, blind ones and
// ones with their own light option or floor symbols, each viewer's screen
// either up to date or blank.
TEST_F(DisplayTest, PeriodicRedrawOfPlayerGridsSendsWhatRedrawGridSends)
{
    draw({"........."}, 10, 10);
    draw({"........"}, 12, 10);
    r_info[9] = monster_race_type();
    r_info[9].d_attr = 5;
    r_info[9].d_char = 'X';
    // A floor of its own kind that shimmers, under the last player.
    const int shimmer = FEAT_FLOOR + 1;
    const uint32_t shimmer_flags = world_feature_flags[shimmer];
    uint8_t shimmer_colours[7];
    std::memcpy(shimmer_colours, world_feature_shimmer[shimmer], sizeof shimmer_colours);
    world_feature_flags[shimmer] = world_feature_flags[FEAT_FLOOR] | FF_ATTR_MULTI;
    for (int i = 0; i < 7; i++)
        world_feature_shimmer[shimmer][i] = (uint8_t)(2 + i);
    set_grid_feature(cave, 10, 17, shimmer);
    std::vector<std::function<void(player_type *)>> seen_kinds = seen_player_kinds();
    seen_kinds.push_back([](player_type *) {});   // on the shimmering floor
    std::vector<player_type *> seen;
    std::vector<level_grid_type> grids;
    for (size_t k = 0; k < seen_kinds.size(); k++) {
        player_type *q = place("Seen", 10, 10 + (int)k);
        q->id = (int32_t)(100 + k);
        q->chp = q->mhp = 100;
        seen_kinds[k](q);
        seen.push_back(q);
        grids.push_back({here, q->py, q->px});
    }
    grids.push_back({here, 12, 17});   // a floor grid nobody stands on
    std::vector<player_type *> viewers;
    draw({"...."}, 14, 10);
    for (int k = 0; k < 10; k++)
        viewers.push_back(k < 6 ? viewer(12, 10 + k) : viewer(14, 4 + k));
    viewers[1]->blood_bond = seen[1]->id;
    viewers[2]->admin_dm = 1;
    viewers[3]->image = 5;
    viewers[4]->panel_col_max = 12;    // the grids from column 13 on are off his screen
    viewers[5]->wpos.wz = 1;           // elsewhere
    // Each with one fact of his own that his look of a floor follows from:
    // the grids beneath the players he does not see must not be given
    // another viewer's look.
    viewers[6]->blind = 3;
    viewers[7]->view_special_lite = !viewers[7]->view_special_lite;
    viewers[8]->f_char[FEAT_FLOOR] = ',';
    viewers[9]->f_attr[FEAT_FLOOR] = 7;
    for (player_type *v : viewers)
        for (size_t k = 0; k < seen.size(); k++) {
            // Every third player goes unseen by each viewer.
            v->play_vis[index_of(seen[k])] = (k + (size_t)index_of(v)) % 3 != 0;
            v->cave_flag[seen[k]->py][seen[k]->px] |= GRID_REMEMBERED;
        }
    seen[0]->play_vis[index_of(seen[1])] = 1;   // the seen see each other too

    std::vector<std::vector<screen_cell_type>> caches;
    for (int i = 1; i <= NumPlayers; i++) {
        player_type *p = Players_real[i];
        // Every other player's screen is blank; the rest show what he sees.
        for (screen_cell_type &cell : p->screen_cache)
            cell = {0, 0};
        if (i % 2)
            for (const level_grid_type &g : grids)
                redraw_grid(i, g.y, g.x);
        caches.emplace_back(p->screen_cache, p->screen_cache + SCREEN_CACHE_HGT * SCREEN_CACHE_WID);
    }
    struct sent {
        int Ind, x, y, a;
        char c;
        bool operator==(const sent &o) const
        {
            return Ind == o.Ind && x == o.x && y == o.y && a == o.a && c == o.c;
        }
    };
    auto run = [&](bool pass) {
        for (int i = 1; i <= NumPlayers; i++)
            std::copy(caches[(size_t)i - 1].begin(), caches[(size_t)i - 1].end(),
                      Players_real[i]->screen_cache);
        rand_quick_guard g(91);
        recorded_map_packet_count = 0;
        if (pass) {
            redraw_grids_for_their_viewers(grids.data(), (int)grids.size());
        } else {
            hold_player_look_memo(true);
            for (int i = 1; i <= NumPlayers; i++)
                for (const level_grid_type &gr : grids)
                    if (Players_real[i]->wpos == gr.wpos)
                        redraw_grid(i, gr.y, gr.x);
            hold_player_look_memo(false);
        }
        std::vector<sent> out;
        for (int n = 0; n < recorded_map_packet_count; n++) {
            const sent_map_packet_type &r = recorded_map_packets[n];
            out.push_back({r.Ind, r.x, r.y, r.a, r.c});
        }
        out.push_back({(int)Rand_value, 0, 0, 0, 0});
        return out;
    };
    std::vector<sent> plain = run(false);
    std::vector<sent> shown = run(true);
    set_grid_feature(cave, 10, 17, FEAT_FLOOR);
    world_feature_flags[shimmer] = shimmer_flags;
    std::memcpy(world_feature_shimmer[shimmer], shimmer_colours, sizeof shimmer_colours);
    EXPECT_GT(plain.size(), 20u);
    EXPECT_TRUE(shown == plain);
}

// A changed grid's redraw for the viewers of its level gives a viewer whose
// look of it follows from the same few facts as another's the look worked
// out for the other. Each viewer must still be sent what redraw_grid sends
// him, in the order of the viewers, with the same draws: grids of every kind
// (empty, lit and shimmering floor, a staircase, plain, unique, clear and
// multi-hued monsters, a player), by viewers of every kind drawn from a seed
// (marks of the grid and its occupant, blindness, light options, own
// symbols, hallucination, a dungeon master's sight, a panel that leaves the
// grids out, a blank or an up-to-date screen), by day and by night.
TEST_F(DisplayTest, ChangedGridRedrawSendsEveryViewerWhatRedrawGridSends)
{
    draw({"..*.**.*.."}, 10, 10);
    draw({"........................"}, 12, 10);
    const int shimmer = FEAT_FLOOR + 1;
    const uint32_t shimmer_flags = world_feature_flags[shimmer];
    uint8_t shimmer_colours[7];
    std::memcpy(shimmer_colours, world_feature_shimmer[shimmer], sizeof shimmer_colours);
    world_feature_flags[shimmer] = world_feature_flags[FEAT_FLOOR] | FF_ATTR_MULTI;
    for (int i = 0; i < 7; i++)
        world_feature_shimmer[shimmer][i] = (uint8_t)(2 + i);
    set_grid_feature(cave, 10, 18, shimmer);
    set_grid_feature(cave, 10, 19, 6);
    cave[10][11].info |= CELL_LIT;
    struct monster_case {
        int x;
        uint32_t flags1, flags2;
    };
    const monster_case monsters[] = {
        {13, 0, 0},                           // plain
        {14, RF1_UNIQUE, 0},                  // flickers
        {15, RF1_ATTR_CLEAR, 0},              // takes the floor's colour
        {16, RF1_ATTR_MULTI, RF2_ATTR_ANY},   // a colour drawn
    };
    for (size_t k = 0; k < std::size(monsters); k++) {
        int m_idx = 20 + (int)k;
        monster_type &m = monster_list[m_idx];
        m = monster_type();
        m.r_idx = (int16_t)(7 + k);
        m.wpos = here;
        m.my = 10;
        m.mx = (uint8_t)monsters[k].x;
        monster_race_type &r = r_info[7 + k];
        r = monster_race_type();
        r.d_attr = (uint8_t)(4 + k);
        r.d_char = (char)('m' + k);
        r.flags1 = monsters[k].flags1;
        r.flags2 = monsters[k].flags2;
        cave[10][monsters[k].x].occupant = (int16_t)m_idx;
    }
    player_type *q = place("Standing", 10, 17);
    q->chp = q->mhp = 100;
    std::vector<int> columns;
    for (int x = 10; x <= 19; x++)
        columns.push_back(x);

    // The viewers' facts: eight drawn from the seed, each with a look of
    // his own that the redraw keeps for the viewers after him, then twins,
    // each a copy of one of the eight with one fact changed, so that a fact
    // the shared look left out would give a twin his original's look.
    struct facts_type {
        uint8_t marks[10];
        bool blind, special, yellow, bright, floor_attr, floor_char, unknown_attr, unknown_char;
        bool custom, image, dm, narrow;
        bool mon_vis[4], play_vis;
    };
    std::mt19937 pick(5);
    auto one_in = [&](unsigned n) { return pick() % n == 0; };
    std::vector<facts_type> facts;
    static const uint8_t marks[] = {0, GRID_REMEMBERED, GRID_IN_VIEW, GRID_REMEMBERED | GRID_IN_VIEW,
                                    GRID_IN_VIEW | GRID_OWN_LIGHT};
    for (int k = 0; k < 8; k++) {
        facts_type f{};
        for (uint8_t &m : f.marks)
            m = marks[pick() % std::size(marks)];
        f.blind = one_in(5);
        f.special = !one_in(3);
        f.yellow = one_in(2);
        f.bright = one_in(2);
        f.floor_attr = one_in(6);
        f.floor_char = one_in(6);
        for (bool &seen : f.mon_vis)
            seen = !one_in(3);
        f.play_vis = one_in(2);
        facts.push_back(f);
    }
    for (int fact = 0; fact < 16; fact++)
        for (int twin = 0; twin < 4; twin++) {
            facts_type f = facts[pick() % 8];
            switch (fact) {
            case 0: f.marks[pick() % 10] ^= GRID_IN_VIEW; break;
            case 1: f.marks[pick() % 10] ^= GRID_REMEMBERED; break;
            case 2: f.blind = !f.blind; break;
            case 3: f.special = !f.special; break;
            case 4: f.yellow = !f.yellow; break;
            case 5: f.bright = !f.bright; break;
            case 6: f.floor_attr = !f.floor_attr; break;
            case 7: f.floor_char = !f.floor_char; break;
            case 8: f.custom = true; break;
            case 9: f.image = true; break;
            case 10: f.dm = true; break;
            case 11: f.mon_vis[pick() % 4] ^= true; break;
            case 12: f.play_vis = !f.play_vis; break;
            case 13: f.unknown_attr = true; break;
            case 14: f.unknown_char = true; break;
            default: f.narrow = true; break;
            }
            facts.push_back(f);
        }
    for (size_t k = 0; k < facts.size(); k++) {
        const facts_type &f = facts[k];
        player_type *v = viewer(12, 10 + (int)k % 24);
        for (size_t c = 0; c < columns.size(); c++)
            v->cave_flag[10][columns[c]] = f.marks[c];
        v->blind = f.blind ? 3 : 0;
        v->view_special_lite = f.special;
        v->view_yellow_lite = f.yellow;
        v->view_bright_lite = f.bright;
        if (f.floor_attr)
            v->f_attr[FEAT_FLOOR] = 3;
        if (f.floor_char)
            v->f_char[FEAT_FLOOR] = ':';
        if (f.unknown_attr)
            v->f_attr[0] = 7;
        if (f.unknown_char)
            v->f_char[0] = '?';
        for (size_t m = 0; m < std::size(monsters); m++)
            v->mon_vis[20 + m] = f.mon_vis[m];
        v->play_vis[index_of(q)] = f.play_vis;
        if (f.custom) {
            v->custom_monster_visuals = 1;
            v->r_attr[7] = 9;
            v->r_char[7] = 'Z';
        }
        v->image = f.image ? 5 : 0;
        v->admin_dm = f.dm;
        if (f.narrow)
            v->panel_col_max = 14;   // the grids from column 15 on are off his screen
    }
    std::vector<std::vector<screen_cell_type>> caches;
    for (int i = 1; i <= NumPlayers; i++) {
        player_type *p = Players_real[i];
        for (screen_cell_type &cell : p->screen_cache)
            cell = {0, 0};
        if (one_in(2))
            for (int x : columns)
                redraw_grid(i, 10, x);
        caches.emplace_back(p->screen_cache, p->screen_cache + SCREEN_CACHE_HGT * SCREEN_CACHE_WID);
    }
    // 0: each viewer's redraw; 1: the level's, grid by grid; 2: the level's,
    // two grids at a time (a monster's step).
    auto run = [&](int how) {
        for (int i = 1; i <= NumPlayers; i++)
            std::copy(caches[(size_t)i - 1].begin(), caches[(size_t)i - 1].end(),
                      Players_real[i]->screen_cache);
        rand_quick_guard g(37);
        recorded_map_packet_count = 0;
        for (size_t c = 0; c < columns.size(); c++) {
            int x = columns[c];
            if (how == 2 && c + 1 < columns.size())
                redraw_two_grids_for_level(&here, 10, x, 10, columns[++c]);
            else if (how >= 1)
                redraw_grid_for_level(&here, 10, x);
            else
                for (int i = 1; i <= NumPlayers; i++)
                    redraw_grid(i, 10, x);
        }
        std::vector<std::array<int, 5>> out;
        for (int n = 0; n < recorded_map_packet_count; n++) {
            const sent_map_packet_type &r = recorded_map_packets[n];
            out.push_back({r.Ind, r.x, r.y, r.a, r.c});
        }
        out.push_back({(int)Rand_value, Rand_index, 0, 0, 0});
        return out;
    };
    for (bool night : {false, true}) {
        night_surface = night;
        std::vector<std::array<int, 5>> plain = run(0);
        EXPECT_GT(plain.size(), 200u) << night;
        EXPECT_TRUE(run(1) == plain) << night;
        EXPECT_TRUE(run(2) == plain) << night;
    }
    night_surface = false;
    set_grid_feature(cave, 10, 18, FEAT_FLOOR);
    world_feature_flags[shimmer] = shimmer_flags;
    std::memcpy(world_feature_shimmer[shimmer], shimmer_colours, sizeof shimmer_colours);
    for (size_t k = 0; k < std::size(monsters); k++) {
        cave[10][monsters[k].x].occupant = 0;
        monster_list[20 + k] = monster_type();
    }
}

} // namespace
