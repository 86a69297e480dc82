#include "view_fixture.h"

#include "world/display.h"
#include "world/level_gen.h"
#include "world/los.h"
#include "player/pending.h"

namespace {

// An open floor 40 by 100 around the middle of the level.
std::vector<std::string> open_floor()
{
    return std::vector<std::string>(40, std::string(100, '.'));
}

TEST_F(ViewTest, LightRadiusLightsTheExpectedGrids)
{
    struct light_case {
        int radius;
        bool wall_east;    // granite right next to the player
        int lit;           // grids lit
        int far_east;      // farthest lit grid along the row eastward
    };
    const light_case cases[] = {
        {1, false, 9, 1},  {2, false, 21, 2}, {2, true, 18, 1},
        {3, false, 37, 3}, {15, false, -1, 10},
    };
    for (const light_case &lc : cases) {
        SCOPED_TRACE(lc.radius);
        fresh();
        draw(open_floor(), 10, 40);
        if (lc.wall_east)
            set_grid_feature(cave, 30, 91, FEAT_GRANITE);
        player_type *p = place("Torch", 30, 90);
        p->cur_lite = (int16_t)lc.radius;
        update(p);
        if (lc.lit >= 0) {
            EXPECT_EQ(p->lite_n, lc.lit);
        }
        int far = 0;
        while (cave[30][90 + far + 1].info & CELL_LIT)
            far++;
        EXPECT_EQ(far, lc.far_east);
        for (int i = 0; i < p->lite_n; i++)
            EXPECT_TRUE(p->cave_flag[p->lite_y[i]][p->lite_x[i]] & GRID_OWN_LIGHT);
    }
}

TEST_F(ViewTest, InnateLightCountsLikeATorch)
{
    draw(open_floor(), 10, 40);
    player_type *p = place("Glow", 30, 90);
    p->cur_lite2 = 1;
    update(p);
    EXPECT_EQ(p->lite_n, 9);
    p->cur_lite2 = 0;
    update(p);
    EXPECT_EQ(p->lite_n, 0);
    EXPECT_FALSE(cave[30][91].info & CELL_LIT);
}

TEST_F(ViewTest, ViewReachAlongAnOpenAxis)
{
    draw(std::vector<std::string>(60, std::string(190, '.')), 2, 4);
    player_type *p = place("Eye", 30, 90);
    update(p);
    EXPECT_TRUE(in_view(p, 30, 110));
    EXPECT_FALSE(in_view(p, 30, 111));
    EXPECT_TRUE(in_view(p, 10, 90));

    // On a town surface with the reduced view the axis ends at 10.
    wild_grid[here.wy][here.wx].terrain = 10;
    p->view_reduce_view = 1;
    update(p);
    EXPECT_TRUE(in_view(p, 30, 100));
    EXPECT_FALSE(in_view(p, 30, 101));
    for (int i = 0; i < p->view_n; i++)
        EXPECT_FALSE(cave[p->view_y[i]][p->view_x[i]].info & (CELL_XTRA | CELL_TEMP));
}

TEST_F(ViewTest, WallsAndDoorsStopTheView)
{
    draw({
        "###########",
        "#.........#",
        "#.........#",
        "#####+#####",
        "#.........#",
        "###########",
    }, 20, 80);
    player_type *p = place("Eye", 21, 82);
    update(p);
    EXPECT_TRUE(in_view(p, 22, 88));     // across the room
    EXPECT_TRUE(in_view(p, 23, 85));     // the door itself
    EXPECT_TRUE(in_view(p, 20, 80));     // the corner wall
    EXPECT_FALSE(in_view(p, 24, 85));    // behind the closed door
    EXPECT_FALSE(in_view(p, 24, 82));
}

TEST_F(ViewTest, LitRoomWallIsSeenFromInsideOnly)
{
    draw({
        "%%%%%%%",
        "%*****%",
        "%*****%",
        "%%%.%%%",
        "###.###",
        "###.###",
    }, 20, 80);
    cave[23][83].info |= CELL_GLOW;   // the doorway is part of the room
    player_type *inside = place("In", 21, 83);
    player_type *outside = place("Out", 25, 83);
    update(inside);
    update(outside);
    int in = index_of(inside), out = index_of(outside);
    // The room's far wall, lit by the room.
    EXPECT_TRUE(player_sees_grid(in, 20, 82));
    EXPECT_TRUE(remembered(inside, 20, 82));
    // Seen from the corridor, the wall beside the doorway has an unlit
    // neighbour towards the viewer.
    EXPECT_TRUE(in_view(outside, 23, 82));
    EXPECT_FALSE(player_sees_grid(out, 23, 82));
    EXPECT_FALSE(remembered(outside, 23, 82));
    // The lit floor inside is seen from the corridor.
    EXPECT_TRUE(player_sees_grid(out, 22, 83));
}

TEST_F(ViewTest, BlindAndAdministratorLight)
{
    draw({"*****"}, 30, 88);
    player_type *p = place("Eye", 30, 90);
    update(p);
    int i = index_of(p);
    EXPECT_FALSE(no_lite(i));
    p->blind = 1;
    EXPECT_FALSE(player_sees_grid(i, 30, 90));
    EXPECT_TRUE(no_lite(i));
    p->admin_dm = 1;
    EXPECT_FALSE(no_lite(i));
}

TEST_F(ViewTest, MemoryIsKeptAcrossMovesExceptOnForgetfulFloors)
{
    for (bool forget : {false, true}) {
        SCOPED_TRACE(forget);
        fresh();
        if (forget) {
            worldpos top = here;
            adddungeon(&top, 1, 1, 0, 0, nullptr, nullptr, false, 0);
            here.wz = -1;
        } else {
            here.wz = 0;
        }
        // A corridor that turns south, out of sight of where it starts.
        std::vector<std::string> rows = {"#############", "#...........#"};
        for (int r = 0; r < 15; r++)
            rows.push_back("###########.#");
        rows.push_back("#############");
        draw(rows, 30, 60);
        if (forget)
            find_stack_floor(&here)->flags |= LF_FORGET;
        player_type *p = place("Walker", 31, 62);
        p->cur_lite = 1;
        update(p);
        EXPECT_TRUE(remembered(p, 30, 62));
        for (int x = 63; x <= 71; x++)
            move(p, 31, x);
        for (int y = 32; y <= 46; y++)
            move(p, y, 71);
        EXPECT_FALSE(in_view(p, 30, 62));
        EXPECT_EQ(remembered(p, 30, 62), !forget);
        EXPECT_TRUE(remembered(p, 46, 72));
    }
    here.wz = 0;
}

TEST_F(ViewTest, TwoTorchesShareTheirLight)
{
    draw(open_floor(), 10, 40);
    player_type *a = place("A", 30, 90);
    player_type *b = place("B", 30, 91);
    a->cur_lite = b->cur_lite = 1;
    update(a);
    update(b);
    move(a, 30, 60);
    // B still lights the grids around himself, including where A stood.
    EXPECT_TRUE(cave[30][90].info & CELL_LIT);
    EXPECT_TRUE(cave[30][92].info & CELL_LIT);
    EXPECT_FALSE(cave[30][89].info & CELL_LIT);
    clear_player_light(index_of(b));
    EXPECT_FALSE(cave[30][90].info & CELL_LIT);
    EXPECT_EQ(b->lite_n, 0);
}

TEST_F(ViewTest, TreesGrowOnlyOnOpenGround)
{
    draw({"..."}, 30, 90);
    set_grid_feature(cave, 30, 91, 2);
    place("Eye", 30, 89);
    cave_set_feat(&here, 30, 91, 3);
    EXPECT_EQ(cave[30][91].feature, 2);
    cave_set_feat(&here, 30, 90, 3);
    EXPECT_EQ(cave[30][90].feature, 3);
    // Never on the outer rows and columns, nor on the start town's surface.
    cave_set_feat(&here, 0, 90, FEAT_FLOOR);
    EXPECT_EQ(cave[0][90].feature, FEAT_GRANITE);
    world_options.town_x = here.wx;
    world_options.town_y = here.wy;
    cave_set_feat(&here, 30, 92, 3);
    EXPECT_EQ(cave[30][92].feature, FEAT_FLOOR);
}

TEST_F(ViewTest, MapAreaStaysInsideTheLevel)
{
    draw(open_floor(), 0, 0);
    for (int x = 0; x < MAX_WID; x++) {
        set_grid_feature(cave, 0, x, FEAT_GRANITE);
        set_grid_feature(cave, MAX_HGT - 1, x, FEAT_GRANITE);
    }
    player_type *p = place("Mapper", 5, 5);
    p->panel_row_min = 0;
    p->panel_row_max = 20;
    p->panel_col_min = 0;
    p->panel_col_max = 60;
    world_feature_flags[FEAT_GRANITE] = FF_WALL;
    map_area(index_of(p));
    for (int x = 0; x < MAX_WID; x++)
        EXPECT_FALSE(remembered(p, MAX_HGT - 1, x));
    EXPECT_TRUE(remembered(p, 0, 5));        // the wall beside mapped floor
    EXPECT_FALSE(remembered(p, 5, 5));       // plain floor is not remembered
    EXPECT_TRUE(p->redraw & PR_MAP);
}

TEST_F(ViewTest, WizardLightAndDarkness)
{
    draw({"#####", "#...#", "#####"}, 30, 88);
    player_type *p = place("Sage", 31, 90);
    p->cur_lite = 1;
    p->inventory[INVEN_LITE] = object_type();
    p->inventory[INVEN_LITE].k_idx = 3;
    p->inventory[INVEN_LITE].sval = 0;
    p->inventory[INVEN_LITE].timeout = 500;
    int i = index_of(p);
    wiz_lite(i);
    EXPECT_TRUE(remembered(p, 30, 88));
    EXPECT_FALSE(remembered(p, 31, 89));
    EXPECT_TRUE(cave[31][89].info & CELL_GLOW);
    wiz_dark(i);
    EXPECT_FALSE(remembered(p, 30, 88));
    EXPECT_FALSE(cave[31][89].info & CELL_GLOW);
    EXPECT_EQ(p->inventory[INVEN_LITE].timeout, 0);
    EXPECT_EQ(p->update & 0x1330000u, 0x1330000u);
}

} // namespace

namespace {

// The view as the grid-by-grid rule works it out, every floor read from the
// grid's feature and every field from the player's record: what the scan
// must give, list order and all.
struct plain_view_scan {
    player_type *p;
    level_cave cave;

    void mark(int y, int x)
    {
        if ((p->cave_flag[y][x] & GRID_IN_VIEW) || p->view_n >= VIEW_MAX)
            return;
        p->cave_flag[y][x] |= GRID_IN_VIEW;
        p->view_y[p->view_n] = (uint8_t)y;
        p->view_x[p->view_n] = (uint8_t)x;
        p->view_n++;
    }
    bool floor(int y, int x) { return in_cave(y, x) && feature_lets_sight_pass(cave[y][x].feature); }
    bool seen_floor(int y, int x) { return floor(y, x) && (p->cave_flag[y][x] & GRID_IN_VIEW); }
    bool xtra(int y, int x) { return in_cave(y, x) && (cave[y][x].info & CELL_XTRA); }
    bool check(int y, int x, int y1, int x1, int y2, int x2)
    {
        if (!in_cave(y, x))
            return false;
        bool see1 = seen_floor(y1, x1), see2 = seen_floor(y2, x2);
        if (!see1 && !see2)
            return true;
        bool wall = !feature_lets_sight_pass(cave[y][x].feature);
        bool easy1 = see1 && xtra(y1, x1), easy2 = see2 && xtra(y2, x2);
        if (easy1 && easy2) {
            cave[y][x].info |= CELL_XTRA;
            mark(y, x);
            return wall;
        }
        if (easy1 || (see1 && see2) || wall) {
            mark(y, x);
            return wall;
        }
        if (has_line_of_sight(&p->wpos, p->py, p->px, y, x)) {
            mark(y, x);
            return false;
        }
        return true;
    }
    int ray(int dy, int dx, int len)
    {
        int d = 1;
        for (; d <= len; d++) {
            int y = p->py + dy * d, x = p->px + dx * d;
            if (!in_cave(y, x))
                break;
            cave[y][x].info |= CELL_XTRA;
            mark(y, x);
            if (!feature_lets_sight_pass(cave[y][x].feature))
                break;
        }
        return d;
    }
};

void plain_recompute_view(int Ind)
{
    player_type *p = Players_real[Ind];
    p->view_changes++;
    level_cave cave = find_level_cave(&p->wpos);
    int py = p->py, px = p->px;
    int full = 20, over = 30;
    p->temp_n = 0;
    for (int i = 0; i < p->view_n; i++) {
        int y = p->view_y[i], x = p->view_x[i];
        p->cave_flag[y][x] &= (uint8_t)~GRID_IN_VIEW;
        cave[y][x].info |= CELL_TEMP;
        p->temp_y[p->temp_n] = (uint8_t)y;
        p->temp_x[p->temp_n] = (uint8_t)x;
        p->temp_n++;
    }
    p->view_n = 0;
    plain_view_scan v{p, cave};
    cave[py][px].info |= CELL_XTRA;
    v.mark(py, px);
    int diag = full * 2 / 3;
    v.ray(1, 1, diag);
    v.ray(1, -1, diag);
    v.ray(-1, 1, diag);
    v.ray(-1, -1, diag);
    int south = v.ray(1, 0, full), north = v.ray(-1, 0, full);
    int east = v.ray(0, 1, full), west = v.ray(0, -1, full);
    int se = south, sw = south, ne = north, nw = north;
    int es = east, en = east, ws = west, wn = west;
    for (int n = 1; n <= over / 2; n++) {
        int z = over - n - n;
        if (z > full - n)
            z = full - n;
        while (z + n + (n / 2) > full)
            z--;
        int ypn = py + n, ymn = py - n, xpn = px + n, xmn = px - n;
        auto strip = [&](int &limit, int m, auto grid) {
            int k = n;
            for (int d = 1; d <= m; d++) {
                if (grid(d)) {
                    if (n + d >= limit)
                        break;
                } else {
                    k = n + d;
                }
            }
            limit = k + 1;
        };
        if (ypn < MAX_HGT - 1) {
            int m = std::min(z, MAX_HGT - 1 - ypn);
            if (xpn < MAX_WID && n < se)
                strip(se, m, [&](int d) { return v.check(ypn + d, xpn, ypn + d - 1, xpn - 1, ypn + d - 1, xpn); });
            if (xmn >= 0 && n < sw)
                strip(sw, m, [&](int d) { return v.check(ypn + d, xmn, ypn + d - 1, xmn + 1, ypn + d - 1, xmn); });
        }
        if (ymn > 0) {
            int m = std::min(z, ymn);
            if (xpn < MAX_WID && n < ne)
                strip(ne, m, [&](int d) { return v.check(ymn - d, xpn, ymn - d + 1, xpn - 1, ymn - d + 1, xpn); });
            if (xmn >= 0 && n < nw)
                strip(nw, m, [&](int d) { return v.check(ymn - d, xmn, ymn - d + 1, xmn + 1, ymn - d + 1, xmn); });
        }
        if (xpn < MAX_WID - 1) {
            int m = std::min(z, MAX_WID - 1 - xpn);
            if (ypn < MAX_HGT && n < es)
                strip(es, m, [&](int d) { return v.check(ypn, xpn + d, ypn - 1, xpn + d - 1, ypn, xpn + d - 1); });
            if (ymn >= 0 && n < en)
                strip(en, m, [&](int d) { return v.check(ymn, xpn + d, ymn + 1, xpn + d - 1, ymn, xpn + d - 1); });
        }
        if (xmn > 0) {
            int m = std::min(z, xmn);
            if (ypn < MAX_HGT && n < ws)
                strip(ws, m, [&](int d) { return v.check(ypn, xmn - d, ypn - 1, xmn - d + 1, ypn, xmn - d + 1); });
            if (ymn >= 0 && n < wn)
                strip(wn, m, [&](int d) { return v.check(ymn, xmn - d, ymn + 1, xmn - d + 1, ymn, xmn - d + 1); });
        }
    }
    for (int i = 0; i < p->view_n; i++) {
        int y = p->view_y[i], x = p->view_x[i];
        cave[y][x].info &= (uint16_t)~CELL_XTRA;
        if (cave[y][x].info & CELL_TEMP)
            continue;
        remember_grid(Ind, y, x);
        redraw_grid(Ind, y, x);
    }
    for (int i = 0; i < p->temp_n; i++) {
        int y = p->temp_y[i], x = p->temp_x[i];
        cave[y][x].info &= (uint16_t)~CELL_TEMP;
        if (!(p->cave_flag[y][x] & GRID_IN_VIEW))
            redraw_grid(Ind, y, x);
    }
    p->temp_n = 0;
}

// Player Ind's view made from the same state by the grid-by-grid rule and by
// recompute_player_view: his record and the level's block come out byte for
// byte the same.
void expect_view_as_plain_rule(int Ind, player_type *p, level_cave cave)
{
    std::vector<uint8_t> saved_player(sizeof(player_type)), saved_cave(CAVE_BLOCK_BYTES);
    std::memcpy(saved_player.data(), (void *)p, sizeof(player_type));
    std::memcpy(saved_cave.data(), (void *)cave, CAVE_BLOCK_BYTES);
    plain_recompute_view(Ind);
    std::vector<uint8_t> plain_player(sizeof(player_type)), plain_cave(CAVE_BLOCK_BYTES);
    std::memcpy(plain_player.data(), (void *)p, sizeof(player_type));
    std::memcpy(plain_cave.data(), (void *)cave, CAVE_BLOCK_BYTES);
    std::memcpy((void *)p, saved_player.data(), sizeof(player_type));
    std::memcpy((void *)cave, saved_cave.data(), CAVE_BLOCK_BYTES);
    recompute_player_view(Ind);
    ASSERT_GT(p->view_n, 0);
    ASSERT_EQ(std::memcmp(plain_player.data(), (void *)p, sizeof(player_type)), 0);
    ASSERT_EQ(std::memcmp(plain_cave.data(), (void *)cave, CAVE_BLOCK_BYTES), 0);
}

} // namespace

// The scan keeps its state out of the player's record and reads floors from
// the sight bitmap; on seeded levels of granite, floor, doors and lit rooms,
// walked grid by grid and jumped across (a whole new view), it leaves the
// view list in the same order, the same marks and memory, and the same grid
// bits as the grid-by-grid rule.
TEST_F(ViewTest, ScanMatchesTheGridByGridRule)
{
    rand_seed_table(6101);
    for (int level = 0; level < 4; level++) {
        SCOPED_TRACE(level);
        fresh();
        cave = make_level(here, FEAT_GRANITE);
        int open = 35 + 15 * level;
        for (int y = 1; y < MAX_HGT - 1; y++)
            for (int x = 1; x < MAX_WID - 1; x++) {
                int r = rand_int(100);
                if (r < open)
                    set_grid_feature(cave, y, x, FEAT_FLOOR);
                else if (r < open + 3)
                    set_grid_feature(cave, y, x, FEAT_DOOR);
                if (rand_int(100) < 30)
                    cave[y][x].info |= CELL_GLOW;
            }
        player_type *p = place("Seer", MAX_HGT / 2, MAX_WID / 2);
        int Ind = index_of(p);
        for (int step = 0; step < 120; step++) {
            SCOPED_TRACE(step);
            int y = p->py, x = p->px;
            if (step % 30 == 29) {
                y = 1 + rand_int(MAX_HGT - 2);
                x = 1 + rand_int(MAX_WID - 2);
            } else {
                y = std::clamp(y + rand_int(3) - 1, 1, MAX_HGT - 2);
                x = std::clamp(x + rand_int(3) - 1, 1, MAX_WID - 2);
            }
            p->py = (int16_t)y;
            p->px = (int16_t)x;
            ASSERT_NO_FATAL_FAILURE(expect_view_as_plain_rule(Ind, p, cave));
        }
    }
}

// A view scanned before from the same grid over the same terrain is given
// again rather than scanned anew: walking back and forth over seeded levels
// (and onto a second level at the same place), with grids within reach
// changing their terrain, a grid's CELL_XTRA bit left set by something else
// and an in-view mark left where no view put it, every step leaves the view
// list in the same order, the same marks and memory, and the same grid bits
// as the grid-by-grid rule; and many steps are given a kept scan.
TEST_F(ViewTest, KeptScansGiveWhatTheGridByGridRuleGives)
{
    rand_seed_table(7207);
    const uint64_t reused_before = view_scans_reused();
    for (int level = 0; level < 3; level++) {
        SCOPED_TRACE(level);
        fresh();
        cave = make_level(here, FEAT_GRANITE);
        for (int y = 1; y < MAX_HGT - 1; y++)
            for (int x = 1; x < MAX_WID - 1; x++) {
                if (rand_int(100) < 55 + 10 * level)
                    set_grid_feature(cave, y, x, FEAT_FLOOR);
                if (rand_int(100) < 30)
                    cave[y][x].info |= CELL_GLOW;
            }
        player_type *p = place("Seer", MAX_HGT / 2, MAX_WID / 2);
        int Ind = index_of(p);
        for (int step = 0; step < 160; step++) {
            SCOPED_TRACE(step);
            // Back and forth within a small square, so that grids come again.
            int y = std::clamp(p->py + rand_int(3) - 1, MAX_HGT / 2 - 2, MAX_HGT / 2 + 2);
            int x = std::clamp(p->px + rand_int(3) - 1, MAX_WID / 2 - 2, MAX_WID / 2 + 2);
            p->py = (int16_t)y;
            p->px = (int16_t)x;
            int ty = y + rand_int(21) - 10, tx = x + rand_int(21) - 10;
            std::vector<std::pair<int, int>> strays;
            switch (step % 8) {
            case 3:   // a grid within reach turns to floor or wall
                set_grid_feature(cave, ty, tx,
                                 grid_lets_sight_pass(cave, ty, tx) ? FEAT_GRANITE : FEAT_FLOOR);
                break;
            case 5:   // bits left by something else
                for (int k = 0; k < 40; k++)
                    strays.push_back({y + rand_int(21) - 10, x + rand_int(21) - 10});
                for (const auto &g : strays)
                    cave[g.first][g.second].info |= CELL_XTRA;
                break;
            case 6:   // a mark no view put is left
                p->cave_flag[ty][tx] |= GRID_IN_VIEW;
                break;
            default:
                break;
            }
            ASSERT_NO_FATAL_FAILURE(expect_view_as_plain_rule(Ind, p, cave));
            // The strays go, as the next step of a real game would find them.
            for (const auto &g : strays)
                cave[g.first][g.second].info &= (uint16_t)~CELL_XTRA;
            strays.clear();
            if (!(step % 8 == 6))
                continue;
            bool listed = false;
            for (int i = 0; i < p->view_n; i++)
                listed |= p->view_y[i] == ty && p->view_x[i] == tx;
            if (!listed)
                p->cave_flag[ty][tx] &= (uint8_t)~GRID_IN_VIEW;
        }
    }
    EXPECT_GT(view_scans_reused() - reused_before, 60u);
}
