#include "world_fixture.h"

#include "core/rand.h"
#include "support/rand_state.h"
#include "world/level_util.h"
#include "world/los.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

using Sight = WorldTest;

struct grid {
    int y, x;
};

// A level of one feature with the listed grids turned to the other.
struct drawn_case {
    const char *what;
    bool open_level;                 // level of floor with walls listed, or the reverse
    std::vector<grid> toggled;
    grid from, to;
    bool sees;
};

TEST_F(Sight, LineOfSightOnHandDrawnLevels)
{
    const drawn_case cases[] = {
        {"same grid inside rock", false, {}, {5, 5}, {5, 5}, true},
        {"adjacent inside rock", false, {}, {5, 5}, {6, 6}, true},
        {"two apart in rock", false, {}, {5, 5}, {5, 7}, false},
        {"row with a wall between", true, {{10, 12}}, {10, 10}, {10, 14}, false},
        {"row with the wall on the target", true, {{10, 14}}, {10, 10}, {10, 14}, true},
        {"row with the wall on the start", true, {{10, 10}}, {10, 10}, {10, 14}, true},
        {"column with a wall between", true, {{5, 5}}, {8, 5}, {2, 5}, false},
        {"column, open", true, {{1, 5}, {9, 5}}, {8, 5}, {2, 5}, true},
        {"knight's move past a wall", true, {{11, 11}}, {10, 10}, {12, 11}, true},
        {"knight's move, first step blocked", true, {{11, 10}}, {10, 10}, {12, 11}, false},
        {"flat knight's move, first step blocked", true, {{10, 11}}, {10, 10}, {11, 12}, false},
        {"flat knight's move past a wall", true, {{11, 11}}, {10, 10}, {11, 12}, true},
        {"through grid corners", false, {{1, 1}, {2, 2}}, {0, 0}, {3, 3}, true},
        {"through grid corners, one blocked", false, {{2, 2}}, {0, 0}, {3, 3}, false},
        // (10,10) to (12,16) looks at (10,11) (11,12) (11,13) (11,14) (12,15).
        {"shallow line", false, {{10, 11}, {11, 12}, {11, 13}, {11, 14}, {12, 15}}, {10, 10}, {12, 16}, true},
        {"shallow line, blocked", false, {{10, 11}, {11, 12}, {11, 14}, {12, 15}}, {10, 10}, {12, 16}, false},
        {"shallow line ignores off-line walls", true, {{10, 12}, {11, 11}, {12, 14}}, {10, 10}, {12, 16}, true},
        // (10,10) to (13,15) crosses a row between two checks: (10,11) (11,11)
        // (11,12) (12,13) (12,14) (13,14).
        {"line crossing rows", false, {{10, 11}, {11, 11}, {11, 12}, {12, 13}, {12, 14}, {13, 14}}, {10, 10}, {13, 15}, true},
        {"line crossing rows, second grid blocked", false, {{10, 11}, {11, 12}, {12, 13}, {12, 14}, {13, 14}}, {10, 10}, {13, 15}, false},
        // Steep: (10,10) to (16,12) looks at (11,10) (12,11) (13,11) (14,11) (15,12).
        {"steep line", false, {{11, 10}, {12, 11}, {13, 11}, {14, 11}, {15, 12}}, {10, 10}, {16, 12}, true},
        {"steep line, blocked", false, {{11, 10}, {12, 11}, {14, 11}, {15, 12}}, {10, 10}, {16, 12}, false},
        {"steep line walked back looks at the same grids", false, {{15, 12}, {14, 11}, {13, 11}, {12, 11}, {11, 10}}, {16, 12}, {10, 10}, true},
        {"off the map's edge", true, {}, {0, 0}, {-5, -5}, false},
    };
    worldpos w = {1, 1, 0};
    alloc_level_cave(&w);
    level_cave c = find_level_cave(&w);
    for (const drawn_case &k : cases) {
        int base = k.open_level ? FEAT_FLOOR : FEAT_GRANITE;
        int other = k.open_level ? FEAT_GRANITE : FEAT_FLOOR;
        for (int y = 0; y < MAX_HGT; y++)
            for (int x = 0; x < MAX_WID; x++)
                set_grid_feature(c, y, x, base);
        for (const grid &g : k.toggled)
            set_grid_feature(c, g.y, g.x, other);
        EXPECT_EQ(has_line_of_sight(&w, k.from.y, k.from.x, k.to.y, k.to.x), k.sees) << k.what;
    }
    worldpos absent = {2, 2, 0};
    EXPECT_FALSE(has_line_of_sight(&absent, 5, 5, 5, 5));
}

// The rule of a sight line grid by grid: the grids it examines, in order,
// with the knight's move's shortcut; `witness` is the last examined grid
// that stops sight (-1 for a knight's move or a clear line).
bool plain_line_of_sight(level_cave c, int y1, int x1, int y2, int x2, int *witness)
{
    auto passes = [&](int y, int x) {
        return y >= 0 && y < MAX_HGT && x >= 0 && x < MAX_WID && feature_lets_sight_pass(c[y][x].feature);
    };
    *witness = -1;
    int dy = y2 - y1, dx = x2 - x1, ay = std::abs(dy), ax = std::abs(dx);
    if (ax < 2 && ay < 2)
        return true;
    int sy = dy < 0 ? -1 : 1, sx = dx < 0 ? -1 : 1;
    std::vector<grid> examined;
    bool knight = (ax == 1 && ay == 2) || (ay == 1 && ax == 2);
    if (ax == 1 && ay == 2 && passes(y1 + sy, x1))
        return true;
    if (ay == 1 && ax == 2 && passes(y1, x1 + sx))
        return true;
    if (dx == 0) {
        for (int ty = y1 + sy; ty != y2; ty += sy)
            examined.push_back({ty, x1});
    } else if (dy == 0) {
        for (int tx = x1 + sx; tx != x2; tx += sx)
            examined.push_back({y1, tx});
    } else {
        // Along the longer axis a: each step adds 2 * b * b; passing
        // a * b steps the shorter axis, exactly at it only through a corner.
        bool x_major = ax >= ay;
        int a = x_major ? ax : ay, b = x_major ? ay : ax, sa = x_major ? sx : sy, sb = x_major ? sy : sx;
        int f2 = a * b, f1 = 2 * f2, q = b * b, m = 2 * q;
        int ta = (x_major ? x1 : y1) + sa, tb = x_major ? y1 : x1, end = x_major ? x2 : y2;
        if (q == f2) {
            tb += sb;
            q -= f1;
        }
        auto note = [&](int along, int across) {
            examined.push_back(x_major ? grid{across, along} : grid{along, across});
        };
        while (ta != end) {
            note(ta, tb);
            q += m;
            if (q > f2) {
                tb += sb;
                note(ta, tb);
                q -= f1;
            } else if (q == f2) {
                tb += sb;
                q -= f1;
            }
            ta += sa;
        }
    }
    for (const grid &g : examined)
        if (!passes(g.y, g.x)) {
            // The last one decides the witness; the first one the answer.
            for (auto it = examined.rbegin(); it != examined.rend(); ++it)
                if (!passes(it->y, it->x)) {
                    if (!knight && it->y >= 0 && it->y < MAX_HGT && it->x >= 0 && it->x < MAX_WID)
                        *witness = it->y * MAX_WID + it->x;
                    break;
                }
            return false;
        }
    return true;
}

// Rock on `density` percent of the level's grids, floor elsewhere.
void fill_at_random(level_cave c, int density)
{
    for (int y = 0; y < MAX_HGT; y++)
        for (int x = 0; x < MAX_WID; x++)
            set_grid_feature(c, y, x, rand_int(100) < density ? FEAT_GRANITE : FEAT_FLOOR);
}

// The ends of the k-th random line: mostly near each other, as a monster and
// its target (up to `rows` rows and 20 columns apart); one in four across
// the level, some off its edge.
void random_ends(int k, int rows, int *y1, int *x1, int *y2, int *x2)
{
    *y1 = rand_int(MAX_HGT);
    *x1 = rand_int(MAX_WID);
    if (k % 4) {
        *y2 = *y1 + rand_int(2 * rows + 1) - rows;
        *x2 = *x1 + rand_int(41) - 20;
    } else {
        *y2 = rand_int(MAX_HGT + 4) - 2;
        *x2 = rand_int(MAX_WID + 4) - 2;
    }
}

// The sight lines read the level's bitmap a row's run at a time; on levels
// of every density, between grids anywhere (a few off the map), they answer
// as the grid-by-grid rule does, and name the same witness.
TEST_F(Sight, EveryLineAnswersAsTheGridByGridRule)
{
    worldpos w = {7, 7, 0};
    level_cave c = make_level(w, FEAT_FLOOR);
    rand_seed_table(2026);
    int lines = 0, clear = 0;
    for (int density : {2, 10, 25, 50, 80}) {
        fill_at_random(c, density);
        for (int k = 0; k < 20000; k++) {
            int y1, x1, y2, x2;
            random_ends(k, 10, &y1, &x1, &y2, &x2);
            int plain_witness, witness;
            bool expected = plain_line_of_sight(c, y1, x1, y2, x2, &plain_witness);
            ASSERT_EQ(line_of_sight_in_cave(c, y1, x1, y2, x2), expected)
                << "density " << density << " from (" << y1 << "," << x1 << ") to (" << y2 << "," << x2 << ")";
            ASSERT_EQ(line_of_sight_witness(c, y1, x1, y2, x2, &witness), expected);
            ASSERT_EQ(witness, expected ? -1 : plain_witness)
                << "density " << density << " from (" << y1 << "," << x1 << ") to (" << y2 << "," << x2 << ")";
            lines++;
            clear += expected;
        }
    }
    // Both answers came often.
    EXPECT_GT(clear, lines / 10);
    EXPECT_LT(clear, lines - lines / 10);
}

// Which grids a line examines is told from its ends: on an open level a
// single rock blocks a line exactly where line_examines says, and the first
// such grid from the line's start is the stop line_of_sight_stop names.
// Ends anywhere on the level, mostly near each other; a line's every grid
// within the rectangle of its ends and one grid around is tried.
TEST_F(Sight, OneRockBlocksALineWhereItsEndsSay)
{
    worldpos w = {7, 7, 0};
    level_cave c = make_level(w, FEAT_FLOOR);
    rand_seed_table(4711);
    int lines = 0, long_lines = 0, examined = 0;
    for (int k = 0; lines < 600; k++) {
        int y1, x1, y2, x2;
        random_ends(k, 10, &y1, &x1, &y2, &x2);
        if (!in_cave(y2, x2))
            continue;
        int top = std::max(std::min(y1, y2) - 1, 0), bottom = std::min(std::max(y1, y2) + 1, MAX_HGT - 1);
        int left = std::max(std::min(x1, x2) - 1, 0), right = std::min(std::max(x1, x2) + 1, MAX_WID - 1);
        if ((bottom - top + 1) * (right - left + 1) > 3000)
            continue;
        lines++;
        long_lines += std::max(std::abs(y2 - y1), std::abs(x2 - x1)) > 40;
        // The first grid the walk examines that stops sight, by the rule.
        int first_stop = -1;
        {
            int plain_witness;
            std::vector<int> blocking;
            for (int y = top; y <= bottom; y++)
                for (int x = left; x <= right; x++) {
                    set_grid_feature(c, y, x, FEAT_GRANITE);
                    bool blocked = !line_of_sight_in_cave(c, y1, x1, y2, x2);
                    set_grid_feature(c, y, x, FEAT_FLOOR);
                    ASSERT_EQ(line_examines(y1, x1, y2, x2, y, x), blocked)
                        << "from (" << y1 << "," << x1 << ") to (" << y2 << "," << x2 << "), rock at (" << y << ","
                        << x << ")";
                    if (blocked)
                        blocking.push_back(y * MAX_WID + x);
                }
            examined += (int)blocking.size();
            // Rock on every second of those grids: the stop is the first of
            // them the grid-by-grid rule meets.
            for (size_t b = 0; b < blocking.size(); b += 2)
                set_grid_feature(c, blocking[b] / MAX_WID, blocking[b] % MAX_WID, FEAT_GRANITE);
            bool knight = (std::abs(y2 - y1) == 1 && std::abs(x2 - x1) == 2) ||
                          (std::abs(y2 - y1) == 2 && std::abs(x2 - x1) == 1);
            bool clear = plain_line_of_sight(c, y1, x1, y2, x2, &plain_witness);
            int stop;
            EXPECT_EQ(line_of_sight_stop(c, y1, x1, y2, x2, &stop), clear);
            if (!clear && !knight) {
                // Walked from the start, the first rock met is the one
                // nearest the start along the longer axis, and of the two
                // grids a step may examine the nearer across.
                bool x_major = std::abs(x2 - x1) >= std::abs(y2 - y1);
                auto along = [&](int g) { return x_major ? std::abs(g % MAX_WID - x1) : std::abs(g / MAX_WID - y1); };
                auto across = [&](int g) { return x_major ? std::abs(g / MAX_WID - y1) : std::abs(g % MAX_WID - x1); };
                for (size_t b = 0; b < blocking.size(); b += 2)
                    if (first_stop < 0 || along(blocking[b]) < along(first_stop) ||
                        (along(blocking[b]) == along(first_stop) && across(blocking[b]) < across(first_stop)))
                        first_stop = blocking[b];
            }
            EXPECT_EQ(stop, first_stop) << "from (" << y1 << "," << x1 << ") to (" << y2 << "," << x2 << ")";
            for (size_t b = 0; b < blocking.size(); b += 2)
                set_grid_feature(c, blocking[b] / MAX_WID, blocking[b] % MAX_WID, FEAT_FLOOR);
        }
    }
    EXPECT_GT(long_lines, 20);
    EXPECT_GT(examined, 600 * 5);
}

TEST_F(Sight, StepsAlongALine)
{
    struct {
        const char *what;
        grid from, to;
        std::vector<grid> steps;
    } cases[] = {
        {"shallow", {10, 10}, {13, 15}, {{11, 11}, {11, 12}, {12, 13}, {12, 14}, {13, 15}, {14, 16}}},
        {"shallow, towards smaller", {10, 10}, {7, 5}, {{9, 9}, {9, 8}, {8, 7}, {8, 6}, {7, 5}}},
        {"steep, past the target", {10, 10}, {15, 12}, {{11, 10}, {12, 11}, {13, 11}, {14, 12}, {15, 12}, {16, 12}}},
        {"diagonal ties go along x", {0, 0}, {3, 3}, {{1, 1}, {2, 2}, {3, 3}}},
        {"straight up", {9, 4}, {6, 4}, {{8, 4}, {7, 4}, {6, 4}, {5, 4}}},
    };
    for (auto &k : cases) {
        int y = k.from.y, x = k.from.x;
        for (size_t i = 0; i < k.steps.size(); i++) {
            step_along_line(&y, &x, k.from.y, k.from.x, k.to.y, k.to.x);
            EXPECT_EQ(y, k.steps[i].y) << k.what << " step " << i + 1;
            EXPECT_EQ(x, k.steps[i].x) << k.what << " step " << i + 1;
        }
    }
    int y = 5, x = 5;
    step_along_line(&y, &x, 5, 5, 5, 5);
    EXPECT_EQ(y, 5);
    EXPECT_EQ(x, 5);
}

TEST_F(Sight, ProjectionPaths)
{
    worldpos w = {3, 3, 0};
    level_cave c = make_level(w, FEAT_GRANITE);
    for (int x = 1; x < 60; x++)
        set_grid_feature(c, 20, x, FEAT_FLOOR);
    set_grid_feature(c, 20, 40, FEAT_GRANITE);  // a monster stands in this wall

    struct {
        const char *what;
        grid from, to;
        bool clear, reaches;
    } cases[] = {
        {"18 grids along the corridor", {20, 5}, {20, 23}, true, true},
        {"19 grids is out of range", {20, 5}, {20, 24}, false, false},
        {"into the wall at the target", {20, 30}, {20, 40}, false, true},
        {"past the wall", {20, 30}, {20, 45}, false, false},
        {"from inside the wall", {20, 40}, {20, 45}, true, true},
        {"out of the corridor", {20, 10}, {22, 14}, false, false},
        {"to itself", {20, 10}, {20, 10}, true, true},
        {"to a rock grid next door", {20, 10}, {21, 10}, false, true},
    };
    for (auto &k : cases) {
        EXPECT_EQ(path_is_clear(&w, k.from.y, k.from.x, k.to.y, k.to.x), k.clear) << k.what;
        EXPECT_EQ(path_reaches(&w, k.from.y, k.from.x, k.to.y, k.to.x), k.reaches) << k.what;
    }
    worldpos absent = {4, 4, 0};
    EXPECT_FALSE(path_is_clear(&absent, 20, 5, 20, 6));
    EXPECT_FALSE(path_reaches(&absent, 20, 5, 20, 6));
}

// A projection path walked grid by grid with step_along_line, as the
// paths were first traced: the plain rule the tracer must answer as.
bool plain_path(level_cave c, int y1, int x1, int y2, int x2, bool target_may_block)
{
    int y = y1, x = x1;
    for (int dist = 0; dist <= MAX_RANGE; dist++) {
        bool arrived = y == y2 && x == x2;
        if (target_may_block && arrived)
            return true;
        bool inside = y >= 0 && y < MAX_HGT && x >= 0 && x < MAX_WID;
        if (dist > 0 && (!inside || !feature_lets_sight_pass(c[y][x].feature)))
            return false;
        if (arrived)
            return true;
        step_along_line(&y, &x, y1, x1, y2, x2);
    }
    return false;
}

// Between grids anywhere on levels of every density (some off the map, some
// out of range), both paths answer as the grid-by-grid walk does.
TEST_F(Sight, EveryPathAnswersAsTheStepByStepWalk)
{
    worldpos w = {8, 8, 0};
    level_cave c = make_level(w, FEAT_FLOOR);
    rand_seed_table(2027);
    int paths = 0, clear = 0;
    for (int density : {2, 10, 25, 50}) {
        fill_at_random(c, density);
        for (int k = 0; k < 20000; k++) {
            int y1, x1, y2, x2;
            random_ends(k, 20, &y1, &x1, &y2, &x2);
            bool expected = plain_path(c, y1, x1, y2, x2, false);
            ASSERT_EQ(path_is_clear(&w, y1, x1, y2, x2), expected)
                << "density " << density << " from (" << y1 << "," << x1 << ") to (" << y2 << "," << x2 << ")";
            ASSERT_EQ(path_is_clear_in_cave(c, y1, x1, y2, x2), expected);
            ASSERT_EQ(path_reaches(&w, y1, x1, y2, x2), plain_path(c, y1, x1, y2, x2, true))
                << "density " << density << " from (" << y1 << "," << x1 << ") to (" << y2 << "," << x2 << ")";
            paths++;
            clear += expected;
        }
    }
    EXPECT_GT(clear, paths / 20);
    EXPECT_LT(clear, paths - paths / 20);
    EXPECT_FALSE(path_is_clear_in_cave(nullptr, 20, 5, 20, 6));
}

TEST_F(Sight, ScatterStaysNearAndInSight)
{
    rand_seed_table(4242);
    worldpos w = {6, 6, 0};
    level_cave c = make_level(w, FEAT_FLOOR);
    int y, x;

    scatter(&w, &y, &x, 10, 10, 0, 0);
    EXPECT_EQ(y, 10);
    EXPECT_EQ(x, 10);

    for (int i = 0; i < 300; i++) {
        scatter(&w, &y, &x, 1, 1, 5, 1);  // the corner of the inner area
        ASSERT_TRUE(y >= 1 && x >= 1 && y <= 6 && x <= 6) << y << "," << x;
        ASSERT_LE(approx_distance(1, 1, y, x), 5);
        scatter(&w, &y, &x, 64, 196, 1, 1);
        ASSERT_TRUE(y >= 63 && y <= 64 && x >= 195 && x <= 196) << y << "," << x;
    }

    // A 3 by 3 room in rock: only the room and its walls are in sight.
    for (int yy = 27; yy <= 33; yy++)
        for (int xx = 27; xx <= 33; xx++)
            set_grid_feature(c, yy, xx, (yy >= 29 && yy <= 31 && xx >= 29 && xx <= 31) ? FEAT_FLOOR : FEAT_GRANITE);
    bool saw_wall = false;
    for (int i = 0; i < 300; i++) {
        scatter(&w, &y, &x, 30, 30, 3, 0);
        ASSERT_TRUE(std::abs(y - 30) <= 2 && std::abs(x - 30) <= 2) << y << "," << x;
        saw_wall |= std::abs(y - 30) == 2 || std::abs(x - 30) == 2;
    }
    EXPECT_TRUE(saw_wall);

    worldpos absent = {7, 7, -2};
    scatter(&absent, &y, &x, 12, 13, 5, 0);
    EXPECT_EQ(y, 12);
    EXPECT_EQ(x, 13);
}

// scatter as its rule reads: draw a grid within d until one on the level's
// inner area, near enough and (unless no sight is needed) in sight comes up.
void plain_scatter(level_cave c, int *y, int *x, int y0, int x0, int d, int no_sight_needed)
{
    *y = y0;
    *x = x0;
    for (int tries = 0; tries < 99999; tries++) {
        int ny = y0 + rand_int(2 * d + 1) - d;
        int nx = x0 + rand_int(2 * d + 1) - d;
        if (ny < 1 || nx < 1 || ny > MAX_HGT - 2 || nx > MAX_WID - 2)
            continue;
        if (d > 1 && approx_distance(y0, x0, ny, nx) > d)
            continue;
        if (no_sight_needed || line_of_sight_in_cave(c, y0, x0, ny, nx)) {
            *y = ny;
            *x = nx;
            return;
        }
    }
}

// A caller's run of scatters keeps its sight lines: on levels of every
// density, with runs around a few centres (some at the level's edge), on two
// levels in turn, and a new run wherever a grid changed or a level was made
// anew in the same place, each scatter picks the grid the plain rule picks
// with the same draws, as plain scatter does.
TEST_F(Sight, ScatterAnswersAsThePlainRule)
{
    worldpos a = {8, 8, 0}, b = {9, 8, 0};
    level_cave ca = make_level(a, FEAT_FLOOR);
    level_cave cb = make_level(b, FEAT_FLOOR);
    rand_seed_table(77);
    int calls = 0, moved = 0;
    for (int density : {5, 30, 60, 90}) {
        fill_at_random(ca, density);
        fill_at_random(cb, density);
        scatter_lines lines;
        for (int k = 0; k < 3000; k++) {
            int y0 = k % 50 == 0 ? rand_int(3) : 10 + 17 * (k / 300 % 3);
            int x0 = k % 70 == 0 ? MAX_WID - 1 - rand_int(3) : 20 + 31 * (k / 300 % 5);
            int d = k % 9 == 0 ? rand_int(3) : rand_int(18);
            if (d == 0) {
                // Nothing but the centre itself can come up.
                y0 = std::max(y0, 1);
                x0 = std::min(x0, MAX_WID - 2);
            }
            int no_sight = k % 13 == 0;
            bool other = k % 17 == 0;
            if (k % 5 == 0) {
                // A grid near the centre changes (through the setter, as the
                // game's writers do): a new run begins.
                int ty = y0 + rand_int(9) - 4, tx = x0 + rand_int(9) - 4;
                if (ty >= 0 && ty < MAX_HGT && tx >= 0 && tx < MAX_WID)
                    set_grid_feature(ca, ty, tx, rand_int(2) ? FEAT_FLOOR : FEAT_GRANITE);
                lines = scatter_lines{};
            }
            if (k == 1500) {
                // The level goes and another takes its place.
                free_level_cave(&a);
                alloc_level_cave(&a);
                ca = find_level_cave(&a);
                fill_at_random(ca, density);
                lines = scatter_lines{};
            }
            level_cave c = other ? cb : ca;
            rand_state before = rand_state::now();
            int py, px;
            plain_scatter(c, &py, &px, y0, x0, d, no_sight);
            rand_state after = rand_state::now();
            for (bool kept : {false, true}) {
                before.put();
                int y, x;
                if (kept)
                    scatter_with_lines(&lines, other ? &b : &a, &y, &x, y0, x0, d, no_sight);
                else
                    scatter(other ? &b : &a, &y, &x, y0, x0, d, no_sight);
                ASSERT_EQ(y, py) << "call " << k << " density " << density << " d " << d << " kept " << kept;
                ASSERT_EQ(x, px) << "call " << k << " density " << density << " d " << d << " kept " << kept;
                ASSERT_TRUE(rand_state::now() == after) << "call " << k << " kept " << kept;
            }
            calls++;
            moved += py != y0 || px != x0;
        }
    }
    EXPECT_GT(moved, calls / 2);
}

TEST_F(Sight, ScatterThatCannotSucceedSaysSo)
{
    worldpos w = {10, 11, 0};
    make_level(w, FEAT_FLOOR);
    int y = -1, x = -1;
    scatter(&w, &y, &x, 0, 50, 0, 1);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(x, 50);
    EXPECT_EQ(log_text(),
              "!!! INFINITE LOOP IN scatter() !!! -- Please reboot server and do '/unsta 10 11 -0'\n");
}

}  // namespace
