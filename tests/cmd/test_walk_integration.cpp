// A character walking through the real server on the shipped library tree:
// in the start town (the map packets show the new position), into a wall (no
// move), over the sector's north edge and back, down the town's staircase,
// and the way back up that the cellars under the town allow. The walker and
// its screen model are in e2e/town_walker.h.
#include "e2e/town_walker.h"

#include "data/info_terrain.h"
#include "support/game_data_file.h"
#include "world/feature.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

// The long walks take game turns four times as fast: each step is one of
// the character's turns.
constexpr const char *FAST_TURNS = "FPS = 240\n";

TEST(WalkIntegration, WalkStairsAndSectorEdgeThroughTheRealServer)
{
    game_server_process s;
    s.extra_config = FAST_TURNS;
    ASSERT_TRUE(s.start()) << s.log();
    walker w(s);
    uint8_t choice = 0;
    ASSERT_TRUE(enter_game_as(w.c, s.game_port, "walker", "Walker", "Strider", &choice))
        << s.log();
    // The entry frame brings the status and the pack; the map rows come with
    // the game's turns after it.
    bool drawn = w.read_for(
        [&] {
            depth_info d;
            int y, x;
            return w.depth(&d) && w.m.player(&y, &x);
        },
        REPLY_WAIT_MS);
    ASSERT_TRUE(drawn) << "no map rows came after entering (" << w.seen.size()
                       << " bytes, all from the entry frame): the game's turns sent nothing "
                          "to the player, so the walk cannot be followed\n"
                       << s.log();
    depth_info town;
    ASSERT_TRUE(w.depth(&town));
    ASSERT_EQ(town.wz, 0);
    ASSERT_EQ(town.town, 1);
    ASSERT_TRUE(w.locate()) << "the overview did not place the player";

    // 1. A step onto a shown floor grid moves the symbol by that step.
    {
        int sy, sx;
        ASSERT_TRUE(w.m.player(&sy, &sx));
        int dir = 0;
        for (int d : {2, 6, 4, 8, 1, 3, 7, 9})
            if (walkable(w.m.c[sy + DY[d]][sx + DX[d]]) && sy + DY[d] > MAP_TOP + 2 &&
                sy + DY[d] < MAP_BOTTOM - 2 && sx + DX[d] > MAP_LEFT + 3 &&
                sx + DX[d] < MAP_RIGHT - 3) {
                dir = d;
                break;
            }
        const std::string screen = w.screen();
        ASSERT_NE(dir, 0) << "no floor next to the player away from the panel's edges\n" << screen << s.log();
        int y0 = w.py, x0 = w.px;
        ASSERT_TRUE(w.step(dir)) << "the walk did not move the player";
        int ny, nx;
        ASSERT_TRUE(w.m.player(&ny, &nx));
        EXPECT_EQ(ny, sy + DY[dir]);
        EXPECT_EQ(nx, sx + DX[dir]);
        EXPECT_NE(w.m.c[sy][sx], '@') << "the old grid is drawn again without the player";
        // The overview agrees with the position the steps give.
        ASSERT_TRUE(w.locate());
        EXPECT_EQ(w.py, y0 + DY[dir]);
        EXPECT_EQ(w.px, x0 + DX[dir]);
    }

    const std::vector<std::string> rows = town_rows();
    ASSERT_FALSE(rows.empty()) << "the town template could not be read";

    // 2. A step into a building's wall leaves him where he stands.
    {
        // A wall grid with the road west of it: stand on the road, step east.
        int wy, wx;
        ASSERT_TRUE(template_find(rows, '#', '=', &wy, &wx));
        ASSERT_TRUE(w.walk_to(wy, wx - 1, 80))
            << "did not reach the road beside the wall at " << wy << "," << wx - 1 << " (at "
            << w.py << "," << w.px << ")";
        int sy, sx;
        ASSERT_TRUE(w.m.player(&sy, &sx));
        ASSERT_EQ(w.m.c[sy][sx + 1], '#') << "the panel does not show the wall east of him";
        const std::string blocked = "There is a wall blocking your way.";
        size_t mark = w.seen.size();
        EXPECT_FALSE(w.step(6, blocked)) << "the walk went into the wall";
        EXPECT_NE(w.seen.find(blocked, mark), std::string::npos)
            << "no \"" << blocked << "\" after the step into the wall";
        int ny, nx;
        ASSERT_TRUE(w.m.player(&ny, &nx));
        EXPECT_EQ(ny, sy);
        EXPECT_EQ(nx, sx);
        EXPECT_EQ(w.m.c[sy][sx + 1], '#') << "the wall is no longer drawn";
        int y0 = w.py, x0 = w.px;
        ASSERT_TRUE(w.locate());
        EXPECT_EQ(w.py, y0);
        EXPECT_EQ(w.px, x0);
    }

    // 3. The town's down staircase takes him to the first floor below.
    {
        int ty, tx;
        ASSERT_TRUE(template_find(rows, '>', 0, &ty, &tx));
        ASSERT_TRUE(w.walk_to(ty, tx, 150))
            << "the down staircase at " << ty << "," << tx << " cannot be walked to from "
            << w.py << "," << w.px << "\n"
            << w.screen();
        // Standing on it: once he steps off, the panel shows the staircase.
        ASSERT_TRUE(w.locate());
        ASSERT_EQ(w.py, ty);
        ASSERT_EQ(w.px, tx);
        size_t mark = w.seen.size();
        packet_builder p;
        p.u8(106);
        ASSERT_TRUE(w.c.send(p.bytes));
        depth_info d;
        bool down = w.read_for(
            [&] { return last_depth(w.seen.substr(mark), &d) && d.wz == -1; }, REPLY_WAIT_MS);
        ASSERT_TRUE(down) << "no depth packet with wz -1 after going down\n" << s.log();
        EXPECT_EQ(d.wx, town.wx);
        EXPECT_EQ(d.wy, town.wy);
        EXPECT_EQ(d.town, 0);
    }

    // 4. The way back up is closed: the dungeon carries IRON, so its floors
    // get no up staircase (going up where he stands is "no up staircase
    // here"), and on an up staircase it would be sealed. Either way he stays.
    {
        // The floor is drawn with him on it before he acts again.
        size_t mark = w.seen.size();
        ASSERT_TRUE(w.read_for(
            [&] {
                int y, x;
                return w.m.player(&y, &x);
            },
            REPLY_WAIT_MS));
        const std::string sealed =
            "The stairways leading upwards are magically sealed in this dungeon.";
        packet_builder p;
        p.u8(105);
        ASSERT_TRUE(w.c.send(p.bytes));
        const std::string none = "I see no up staircase here.";
        bool said = w.read_for(
            [&] {
                return w.seen.find(sealed, mark) != std::string::npos ||
                       w.seen.find(none, mark) != std::string::npos;
            },
            REPLY_WAIT_MS);
        EXPECT_TRUE(said) << "no refusal after going up from the first floor";
        // The level stays: a later turn's depth packet, if one came, still says -1.
        depth_info d;
        ASSERT_TRUE(w.depth(&d));
        EXPECT_EQ(d.wz, -1);
        EXPECT_EQ(d.wx, town.wx);
        EXPECT_EQ(d.wy, town.wy);
    }
}

// A walk towards his own grid (direction 5) holds him still: he does not
// switch places with himself, and the walk east after it is an ordinary
// step of one grid.
TEST(WalkIntegration, AWalkTowardsHisOwnGridHoldsHimStill)
{
    game_server_process s;
    ASSERT_TRUE(s.start()) << s.log();
    walker w(s);
    ASSERT_TRUE(w.enter("stayer", "Stayer", "Sitter")) << s.log();
    ASSERT_TRUE(w.locate()) << "the overview did not place the player";
    int sy, sx;
    ASSERT_TRUE(w.m.player(&sy, &sx));
    if (!walkable(w.m.c[sy][sx + 1]) || sx + 1 >= MAP_RIGHT - 3) {
        // Stand on the road with more road east of him.
        const std::vector<std::string> rows = town_rows();
        int ry, rx;
        ASSERT_TRUE(template_find(rows, '=', '=', &ry, &rx));
        ASSERT_TRUE(w.walk_to(ry, rx - 1, 80))
            << "did not reach the road at " << ry << "," << rx - 1 << "\n" << w.screen();
        ASSERT_TRUE(w.m.player(&sy, &sx));
    }
    ASSERT_TRUE(walkable(w.m.c[sy][sx + 1])) << w.screen();
    int y0 = w.py, x0 = w.px;

    // The walk towards his own grid says nothing; the stair command behind
    // it (no staircase here: refused for free) shows that it has been taken,
    // also when it had to wait for his energy.
    size_t mark = w.seen.size();
    packet_builder p;
    p.u8(70).u8(5).u8(105);
    ASSERT_TRUE(w.c.send(p.bytes));
    const std::string no_stairs = "I see no up staircase here.";
    ASSERT_TRUE(w.read_for([&] { return w.seen.find(no_stairs, mark) != std::string::npos; }, REPLY_WAIT_MS))
        << "no \"" << no_stairs << "\" after the walk towards his own grid";
    int wy, wx;
    ASSERT_TRUE(w.m.player(&wy, &wx));
    EXPECT_EQ(wy, sy);
    EXPECT_EQ(wx, sx);
    packet_builder east;
    east.u8(70).u8(6);
    ASSERT_TRUE(w.c.send(east.bytes));
    bool moved = w.read_for(
        [&] {
            int y, x;
            return w.m.player(&y, &x) && (y != sy || x != sx);
        },
        REPLY_WAIT_MS);
    ASSERT_TRUE(moved) << "the walk east after the walk towards his own grid did not move him\n"
                       << w.screen();
    EXPECT_EQ(w.seen.find("switch places", mark), std::string::npos)
        << "the walk towards his own grid swapped him with himself";
    int ny, nx;
    ASSERT_TRUE(w.m.player(&ny, &nx));
    EXPECT_EQ(ny, sy);
    EXPECT_EQ(nx, sx + 1);
    ASSERT_TRUE(w.locate());
    EXPECT_EQ(w.py, y0);
    EXPECT_EQ(w.px, x0 + 1);
}

// Rows drawn over the start town's template from column 70, in lit building
// wall and floor, around the arrival spot (23,73).
using town_drawing = std::vector<std::pair<int, std::string>>;

// A corridor east to (23,78), north to (20,78), and a crossing corridor on
// row 19 from column 75 to 81.
const town_drawing RUN_CORRIDOR = {
    {18, "###############"},
    {19, "#####.......###"},
    {20, "########.######"},
    {21, "########.######"},
    {22, "########.######"},
    {23, "###......######"},
    {24, "###############"},
};
// A room whose north wall, right above the arrival spot, ends at column 77.
const town_drawing RUN_ROOM = {
    {21, "###############"},
    {22, "########......#"},
    {23, "#.............#"},
    {24, "#.............#"},
    {25, "#.............#"},
    {26, "###############"},
};
constexpr int DRAWING_LEFT = 70;

// The library tree of a run test: the shipped one with the drawing laid
// into the start town.
bool lay_into_town(game_server_process &s, const town_drawing &drawing)
{
    std::string copy = "cp -r '" + std::string(QUORVEX_SOURCE_DIR) + "/lib' '" +
                       s.dir.file("lib") + "'";
    if (std::system(copy.c_str()) != 0)
        return false;
    s.copy_library = false;
    std::string path = s.dir.file("lib") + "/game/t_bree.txt";
    std::ifstream in(path);
    std::vector<std::string> lines;
    std::string line;
    int row = 0;
    while (std::getline(in, line)) {
        if (line.rfind("D:", 0) == 0) {
            for (const auto &[r, cells] : drawing) {
                if (r != row)
                    continue;
                size_t at = 2 + DRAWING_LEFT;
                if (line.size() < at + cells.size())
                    line.resize(at + cells.size(), ' ');
                line.replace(at, cells.size(), cells);
            }
            row++;
        }
        lines.push_back(line);
    }
    std::string out;
    for (const std::string &l : lines)
        out += l + "\n";
    write_file(path, out);
    return true;
}

// Enters the game on the town with the drawing, sends one run packet from
// the arrival spot, and expects the run to end at (y, x): the player gets
// there and is still there when the overview places him.
void run_from_arrival(const town_drawing &drawing, int dir, int y, int x)
{
    game_server_process s;
    ASSERT_TRUE(lay_into_town(s, drawing));
    ASSERT_TRUE(s.start()) << s.log();
    walker w(s);
    ASSERT_TRUE(w.enter("runner", "Runner", "Sprinter")) << s.log();
    ASSERT_TRUE(w.locate()) << "the overview did not place the player";
    ASSERT_EQ(w.py, 23);
    ASSERT_EQ(w.px, 73);
    packet_builder p;
    p.u8(71).u8(dir);
    ASSERT_TRUE(w.c.send(p.bytes));
    const int stop_y = y - w.prt_y, stop_x = x - w.prt_x;
    bool arrived = w.read_for(
        [&] {
            int sy, sx;
            return w.m.player(&sy, &sx) && sy == stop_y && sx == stop_x;
        },
        8000);
    ASSERT_TRUE(arrived) << "the run did not reach " << y << "," << x << "\n" << w.screen();
    // A run that went on would take its next step within a few turns: watch
    // him for a while (this can only let a fault through, never fail a
    // sound run).
    bool moved_on = w.read_for(
        [&] {
            int sy, sx;
            return w.m.player(&sy, &sx) && (sy != stop_y || sx != stop_x);
        },
        1500);
    EXPECT_FALSE(moved_on) << "the run went on past " << y << "," << x << "\n" << w.screen();
    ASSERT_TRUE(w.locate());
    EXPECT_EQ(w.py, y);
    EXPECT_EQ(w.px, x);
}

// One run packet follows the corridor round both bends and stops where it
// meets the crossing corridor.
TEST(WalkIntegration, ARunFollowsTheCorridorToTheJunction)
{
    run_from_arrival(RUN_CORRIDOR, 6, 20, 78);
}

// A run along a room's wall stops where the wall ends.
TEST(WalkIntegration, ARunAlongARoomWallStopsWhereTheWallEnds)
{
    run_from_arrival(RUN_ROOM, 6, 23, 77);
}

// The sector edge: from the start town a walk off the level's top row takes
// him to the neighbouring sector of the wilderness.
TEST(WalkIntegration, SteppingOffTheTownsEdgeEntersTheNextSector)
{
    game_server_process s;
    s.extra_config = FAST_TURNS;
    ASSERT_TRUE(s.start()) << s.log();
    walker w(s);
    ASSERT_TRUE(w.enter("edger", "Edger", "Roamer")) << s.log();
    depth_info town;
    ASSERT_TRUE(w.depth(&town));
    ASSERT_EQ(town.wz, 0);
    ASSERT_TRUE(w.locate());
    // The north road (level columns 94 to 96) runs up to the top row.
    ASSERT_TRUE(w.walk_to(1, 95, 160))
        << "the top row cannot be walked to from " << w.py << "," << w.px << "\n"
        << w.screen();
    size_t mark = w.seen.size();
    packet_builder p;
    p.u8(70).u8(8);
    ASSERT_TRUE(w.c.send(p.bytes));
    depth_info d;
    bool crossed = w.read_for(
        [&] {
            return last_depth(w.seen.substr(mark), &d) &&
                   (d.wx != town.wx || d.wy != town.wy);
        },
        REPLY_WAIT_MS);
    ASSERT_TRUE(crossed) << "no depth packet of another sector after stepping off the edge\n"
                         << s.log();
    EXPECT_EQ(d.wz, 0);
    EXPECT_EQ(d.wx, town.wx);
    EXPECT_EQ(std::abs(d.wy - town.wy), 1);
}

}  // namespace

namespace {

// The panel as drawn, for comparing two views of one place.
struct panel_view {
    char c[MAP_BOTTOM + 1][80] = {};
    uint8_t a[MAP_BOTTOM + 1][80] = {};
    int sy = -1, sx = -1;
};

// Waits until a full redraw after mark has come (it ends with the player's
// own grid) and takes the panel.
bool take_panel(walker &w, size_t mark, panel_view *v)
{
    bool drawn = w.read_for([&] { return map_shows_player(w.seen.substr(mark)); }, REPLY_WAIT_MS);
    if (!drawn || !w.m.player(&v->sy, &v->sx))
        return false;
    std::memcpy(v->c, w.m.c, sizeof v->c);
    std::memcpy(v->a, w.m.a, sizeof v->a);
    return true;
}

bool is_creature(char ch)
{
    return ch == '@' || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
}

// The multi-hued features of the shipped feature file (molten lava on a
// mountain sector, for one): each drawing of such a grid takes one of its
// seven colours at random, so two views of one place differ there.
struct shimmer_set {
    std::set<std::pair<char, uint8_t>> pairs;

    shimmer_set()
    {
        if (!load_game_file(alloc_f_info, parse_f_info, "f_info.txt"))
            return;
        for (int f = 0; f < MAX_F_IDX; f++)
            if (f_info[f].flags & FF_ATTR_MULTI)
                for (uint8_t a : f_info[f].shimmer_colors)
                    pairs.insert({(char)f_info[f].default_symbol, a});
    }

    bool shimmers(char ch, uint8_t a) const { return pairs.count({ch, a}) != 0; }
};

}  // namespace

// The wilderness beyond the start town: the sector north of it is laid out
// by its terrain, not as uniform grass, and after a restart it shows the
// same features again. A level that a character left by leaving the game
// stays his until the level scan every ten seconds lets it go; whether the
// shutdown came before that scan would decide whether the level is stored
// with the world, and with it his map memory of it. Here levels are held for
// good, so the level is stored and comes back as he left it.
TEST(WalkIntegration, TheSectorBeyondTheTownShowsItsTerrainAndTheSameAfterARestart)
{
    const shimmer_set shimmer;
    ASSERT_FALSE(shimmer.pairs.empty()) << "the feature file could not be read";
    game_server_process s;
    s.extra_config = std::string(FAST_TURNS) + "LEVEL_UNSTATIC_CHANCE = 0\n";
    ASSERT_TRUE(s.start()) << s.log();
    depth_info town, wild;
    panel_view before, after;
    {
        walker w(s);
        ASSERT_TRUE(w.enter("wilder", "Wilder", "Strider")) << s.log();
        ASSERT_TRUE(w.depth(&town));
        ASSERT_TRUE(w.locate());
        ASSERT_TRUE(w.walk_to(1, 95, 160))
            << "the top row cannot be walked to from " << w.py << "," << w.px << "\n"
            << w.screen();
        size_t mark = w.seen.size();
        packet_builder p;
        p.u8(70).u8(8);
        ASSERT_TRUE(w.c.send(p.bytes));
        ASSERT_TRUE(w.read_for(
            [&] {
                return last_depth(w.seen.substr(mark), &wild) &&
                       (wild.wx != town.wx || wild.wy != town.wy);
            },
            REPLY_WAIT_MS))
            << s.log();
        ASSERT_TRUE(take_panel(w, mark, &before)) << w.screen();
    }
    ASSERT_TRUE(s.wait_for_log("Goodbye Strider(")) << s.log();

    // Grass, dirt, trees, water and dwellings: more than one (symbol,
    // colour) pair, where open grass would show one. Each new world draws
    // its sectors anew: a grass sector may grow no dirt and only one of
    // trees and water, so two pairs are all the terrain promises.
    std::set<std::pair<char, uint8_t>> pairs;
    for (int y = MAP_TOP; y <= MAP_BOTTOM; y++)
        for (int x = MAP_LEFT; x <= MAP_RIGHT; x++)
            if (before.c[y][x] != ' ' && before.c[y][x] != 0 && !is_creature(before.c[y][x]))
                pairs.insert({before.c[y][x], before.a[y][x]});
    EXPECT_GE(pairs.size(), 2u) << "the sector looks uniform:\n" << [&] {
        std::string out;
        for (int r = 0; r <= MAP_BOTTOM; r++)
            out += std::string(before.c[r], 80) + "\n";
        return out;
    }();

    EXPECT_EQ(s.console_command(16), 16);
    EXPECT_NE(s.wait_exit(), -1) << "the server did not stop\n" << s.log();
    ASSERT_TRUE(s.start()) << s.log();
    {
        walker w(s);
        ASSERT_TRUE(w.enter("wilder", "Wilder", "Strider")) << s.log();
        depth_info d;
        ASSERT_TRUE(w.depth(&d));
        EXPECT_EQ(d.wx, wild.wx);
        EXPECT_EQ(d.wy, wild.wy);
        ASSERT_TRUE(take_panel(w, 0, &after)) << w.screen();
    }
    ASSERT_EQ(after.sy, before.sy);
    ASSERT_EQ(after.sx, before.sx);
    // The player's row and the one past it are the level's edge rows, which
    // take a little of the neighbours' terrain anew on every generation;
    // creatures come and go.
    int compared = 0;
    for (int y = MAP_TOP; y <= MAP_BOTTOM; y++) {
        if (y == before.sy || y == before.sy + 1)
            continue;
        for (int x = MAP_LEFT; x <= MAP_RIGHT; x++) {
            char b = before.c[y][x], a = after.c[y][x];
            if (b == ' ' || a == ' ' || !b || !a || is_creature(b) || is_creature(a))
                continue;
            EXPECT_EQ(a, b) << "screen " << y << "," << x;
            if (!(shimmer.shimmers(a, after.a[y][x]) && shimmer.shimmers(b, before.a[y][x]))) {
                EXPECT_EQ(after.a[y][x], before.a[y][x]) << "screen " << y << "," << x;
            }
            compared++;
        }
    }
    EXPECT_GT(compared, 200);
}
