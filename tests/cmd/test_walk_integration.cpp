// A character walking through the real server on the shipped library tree:
// in the start town (the map packets show the new position), into a wall (no
// move), over the sector's north edge and back, down the town's staircase,
// and the way back up that the cellars under the town allow.
//
// The client only sees the panel (22 rows by 66 columns of the level) and the
// overview (one cell for three by three grids). The overview gives the level
// position within three grids, and the panel's fixed alignment (rows in steps
// of 11, columns in steps of 33) fixes it exactly; from then on every step
// that moves the player's symbol moves the position by the step.
#include "e2e/road_client.h"
#include "support/game_server_process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <vector>

namespace {

constexpr int MAP_TOP = 1, MAP_BOTTOM = 22, MAP_LEFT = 13, MAP_RIGHT = 78;
constexpr int OVERVIEW_ROWS = 24;
const int DY[10] = {0, 1, 1, 1, 0, 0, 0, -1, -1, -1};
const int DX[10] = {0, -1, 0, 1, -1, 0, 1, -1, 0, 1};


// What the client would draw: the map rows (41), the single grids (47) and
// the overview rows (55), applied in the order they came.
struct screen_model {
    static constexpr int SCREEN_ROWS_MAX = 67;
    char c[SCREEN_ROWS_MAX][80] = {};
    uint8_t a[SCREEN_ROWS_MAX][80] = {};
    char ov[OVERVIEW_ROWS][80] = {};
    bool ov_seen[OVERVIEW_ROWS] = {};
    size_t pos = 0;

    // 1 when a whole row stood at at (its length in *len), 0 when the bytes
    // end inside it, -1 when these bytes are no row.
    static int decode_row(const std::string &s, size_t at, int *row, char *cells, uint8_t *attrs,
                          size_t *len)
    {
        if (at + 3 > s.size())
            return 0;
        *row = be16(s, at + 1);
        if (*row >= SCREEN_ROWS_MAX)
            return -1;
        int col = 0;
        size_t i = at + 3;
        while (col < 80) {
            if (i + 2 > s.size())
                return 0;
            char ch = s[i];
            uint8_t at_ = (uint8_t)s[i + 1];
            int run = 1;
            if (at_ & 0x40) {
                if (i + 3 > s.size())
                    return 0;
                run = (uint8_t)s[i + 2];
                if (run < 2 || col + run > 80)
                    return -1;
                i += 3;
            } else {
                i += 2;
            }
            for (int k = 0; k < run; k++) {
                cells[col + k] = ch;
                attrs[col + k] = at_ & ~0x40;
            }
            col += run;
        }
        *len = i - at;
        return 1;
    }

    // Applies what has come since the last call; stops before a packet whose
    // bytes have not all arrived.
    void feed(const std::string &s)
    {
        while (pos < s.size()) {
            uint8_t type = (uint8_t)s[pos];
            if (type == 41 || type == 55) {
                int row;
                char cells[80];
                uint8_t attrs[80];
                size_t len;
                int r = decode_row(s, pos, &row, cells, attrs, &len);
                if (r == 0)
                    return;
                if (r == 1 && type == 41) {
                    std::memcpy(c[row], cells, 80);
                    std::memcpy(a[row], attrs, 80);
                    pos += len;
                    continue;
                }
                if (r == 1 && row < OVERVIEW_ROWS) {
                    std::memcpy(ov[row], cells, 80);
                    ov_seen[row] = true;
                    pos += len;
                    continue;
                }
            } else if (type == 47) {
                if (pos + 5 > s.size())
                    return;
                int x = (uint8_t)s[pos + 1], y = (uint8_t)s[pos + 2];
                char ch = s[pos + 4];
                // Text bytes are never below 32, so a '/' inside a message
                // cannot pass for a grid on the map.
                if (x >= MAP_LEFT && x <= MAP_RIGHT && y >= MAP_TOP && y <= MAP_BOTTOM &&
                    ch >= 32 && ch <= 126) {
                    c[y][x] = ch;
                    a[y][x] = (uint8_t)s[pos + 3];
                    pos += 5;
                    continue;
                }
            }
            pos++;
        }
    }

    bool player(int *sy, int *sx) const
    {
        for (int y = MAP_TOP; y <= MAP_BOTTOM; y++)
            for (int x = MAP_LEFT; x <= MAP_RIGHT; x++)
                if (c[y][x] == '@') {
                    *sy = y;
                    *sx = x;
                    return true;
                }
        return false;
    }

    bool find(char ch, int *sy, int *sx) const
    {
        for (int y = MAP_TOP; y <= MAP_BOTTOM; y++)
            for (int x = MAP_LEFT; x <= MAP_RIGHT; x++)
                if (c[y][x] == ch) {
                    *sy = y;
                    *sx = x;
                    return true;
                }
        return false;
    }
};

// The floors a walker may plan over: every '.' (floor, grass, dirt, road),
// the staircases and open doors. Walls, trees, water, doors, store
// entrances and monsters are kept out of the way.
bool walkable(char ch)
{
    return ch == '.' || ch == '<' || ch == '>' || ch == '\'';
}

// The start town's template rows, as drawn from the level's top-left corner.
std::vector<std::string> town_rows()
{
    std::vector<std::string> rows;
    std::ifstream in(std::string(QUORVEX_SOURCE_DIR) + "/lib/game/t_bree.txt");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("D:", 0) == 0)
            rows.push_back(line.substr(2));
    return rows;
}

// The first grid of the template whose symbol is ch and whose west
// neighbour is west (any neighbour when west is 0).
bool template_find(const std::vector<std::string> &rows, char ch, char west, int *y, int *x)
{
    for (size_t r = 0; r < rows.size(); r++)
        for (size_t c = 1; c < rows[r].size(); c++)
            if (rows[r][c] == ch && (!west || rows[r][c - 1] == west)) {
                *y = (int)r;
                *x = (int)c;
                return true;
            }
    return false;
}

struct walker {
    game_server_process &server;
    proto_client c;
    std::string seen;
    screen_model m;
    // The player's level position and the panel's print offset (level
    // position minus screen position), once the overview has fixed them.
    int py = -1, px = -1, prt_y = 0, prt_x = 0;

    explicit walker(game_server_process &s) : server(s) {}

    // The map rows as drawn, for a failure's message.
    std::string screen() const
    {
        std::string out;
        for (int r = 0; r <= MAP_BOTTOM; r++)
            out += std::string(m.c[r], 80) + "\n";
        return out;
    }

    bool read_for(const std::function<bool()> &done, int timeout_ms)
    {
        return read_until(
            c, &seen,
            [&](const std::string &all) {
                m.feed(all);
                return done();
            },
            timeout_ms);
    }

    bool depth(depth_info *d) const { return last_depth(seen, d); }

    // Enters the game as a new character; true once a depth packet and the
    // map with him on it have come.
    bool enter(const std::string &user, const std::string &nick, const std::string &name)
    {
        uint8_t choice = 0;
        if (!enter_game_as(c, server.game_port, user, nick, name, &choice))
            return false;
        return read_for(
            [&] {
                depth_info d;
                int y, x;
                return depth(&d) && m.player(&y, &x);
            },
            5000);
    }

    // Asks for the overview and works out the level position from it.
    bool locate()
    {
        for (bool &b : m.ov_seen)
            b = false;
        packet_builder p;
        p.u8(99).u8(0);
        if (!c.send(p.bytes))
            return false;
        bool all = read_for(
            [&] {
                for (bool b : m.ov_seen)
                    if (!b)
                        return false;
                return true;
            },
            5000);
        int sy, sx;
        if (!all || !m.player(&sy, &sx))
            return false;
        for (int r = 1; r < OVERVIEW_ROWS - 1; r++)
            for (int j = 1; j < 67; j++) {
                if (m.ov[r][j] != '@')
                    continue;
                for (int y = 3 * (r - 1); y < 3 * r; y++)
                    for (int x = 3 * (j - 1); x < 3 * j; x++)
                        if ((y - sy + 1) % 11 == 0 && (x - sx + 13) % 33 == 0) {
                            py = y;
                            px = x;
                            prt_y = y - sy;
                            prt_x = x - sx;
                            return true;
                        }
            }
        return false;
    }

    // The level position of the first overview cell showing ch.
    bool overview_find(char ch, int *y, int *x) const
    {
        for (int r = 1; r < OVERVIEW_ROWS - 1; r++)
            for (int j = 1; j < 67; j++)
                if (m.ov[r][j] == ch) {
                    *y = 3 * (r - 1) + 1;
                    *x = 3 * (j - 1) + 1;
                    return true;
                }
        return false;
    }

    // One walk packet; true when the player's symbol moved. A move that
    // leaves the level (the sector edge) ends at the new depth packet.
    bool step(int dir, const std::string &or_text = "")
    {
        int sy0, sx0;
        m.player(&sy0, &sx0);
        size_t mark = seen.size();
        depth_info before;
        depth(&before);
        packet_builder p;
        p.u8(70).u8(dir);
        if (!c.send(p.bytes))
            return false;
        read_for(
            [&] {
                int sy, sx;
                depth_info d;
                if (m.player(&sy, &sx) && (sy != sy0 || sx != sx0))
                    return true;
                if (!or_text.empty() && seen.find(or_text, mark) != std::string::npos)
                    return true;
                return depth(&d) && (d.wx != before.wx || d.wy != before.wy || d.wz != before.wz);
            },
            3000);
        int sy, sx;
        if (!m.player(&sy, &sx) || (sy == sy0 && sx == sx0))
            return false;
        py += DY[dir];
        px += DX[dir];
        prt_y = py - sy;
        prt_x = px - sx;
        return true;
    }

    // Walks to the level grid (ty, tx) over what the panel shows, planning
    // again after every step; towards a grid off the panel it heads for the
    // shown grid nearest to it.
    bool walk_to(int ty, int tx, int max_steps)
    {
        for (int n = 0; n < max_steps; n++) {
            if (py == ty && px == tx)
                return true;
            int sy, sx;
            if (!m.player(&sy, &sx))
                return false;
            int gy = ty - prt_y, gx = tx - prt_x;
            int first[SCREEN_MAX_Y][81];
            bool reached[SCREEN_MAX_Y][81] = {};
            std::deque<std::pair<int, int>> q;
            q.push_back({sy, sx});
            reached[sy][sx] = true;
            first[sy][sx] = 0;
            int best_y = sy, best_x = sx;
            int best = std::max(std::abs(gy - sy), std::abs(gx - sx));
            while (!q.empty()) {
                auto [y, x] = q.front();
                q.pop_front();
                for (int d = 1; d <= 9; d++) {
                    if (d == 5)
                        continue;
                    int ny = y + DY[d], nx = x + DX[d];
                    if (ny < MAP_TOP || ny > MAP_BOTTOM || nx < MAP_LEFT || nx > MAP_RIGHT ||
                        reached[ny][nx])
                        continue;
                    if (!walkable(m.c[ny][nx]) && !(ny == gy && nx == gx))
                        continue;
                    reached[ny][nx] = true;
                    first[ny][nx] = first[y][x] ? first[y][x] : d;
                    int dist = std::max(std::abs(gy - ny), std::abs(gx - nx));
                    if (dist < best) {
                        best = dist;
                        best_y = ny;
                        best_x = nx;
                    }
                    if (ny != gy || nx != gx)
                        q.push_back({ny, nx});
                }
            }
            if (best_y == sy && best_x == sx)
                return false;
            step(first[best_y][best_x]);
        }
        return py == ty && px == tx;
    }

    static constexpr int SCREEN_MAX_Y = screen_model::SCREEN_ROWS_MAX;
};

TEST(WalkIntegration, WalkStairsAndSectorEdgeThroughTheRealServer)
{
    game_server_process s;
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
        5000);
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
            [&] { return last_depth(w.seen.substr(mark), &d) && d.wz == -1; }, 5000);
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
            5000));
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
            5000);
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
    ASSERT_TRUE(w.read_for([&] { return w.seen.find(no_stairs, mark) != std::string::npos; }, 5000))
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
        5000);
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
        5000);
    ASSERT_TRUE(crossed) << "no depth packet of another sector after stepping off the edge\n"
                         << s.log();
    EXPECT_EQ(d.wz, 0);
    EXPECT_EQ(d.wx, town.wx);
    EXPECT_EQ(std::abs(d.wy - town.wy), 1);
}

}  // namespace
