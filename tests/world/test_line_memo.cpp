#include "world_fixture.h"

#include "core/rand.h"
#include "world/level_util.h"
#include "world/line_memo.h"
#include "world/los.h"

#include <algorithm>
#include <vector>

namespace {

using LineMemo = WorldTest;

struct ends_type {
    int y1, x1, y2, x2;
};

// Rock on `density` percent of the level's grids, floor elsewhere.
void fill_at_random(level_cave c, int density)
{
    for (int y = 0; y < MAX_HGT; y++)
        for (int x = 0; x < MAX_WID; x++)
            set_grid_feature(c, y, x, rand_int(100) < density ? FEAT_GRANITE : FEAT_FLOOR);
}

// The ends the monsters and players of a crowded spot keep coming back to,
// with some lines across the level.
std::vector<ends_type> some_ends(int count)
{
    std::vector<ends_type> ends;
    for (int k = 0; k < count; k++) {
        int y1 = rand_int(MAX_HGT), x1 = rand_int(MAX_WID);
        int y2 = k % 5 ? std::clamp(y1 + rand_int(21) - 10, 0, MAX_HGT - 1) : rand_int(MAX_HGT);
        int x2 = k % 5 ? std::clamp(x1 + rand_int(41) - 20, 0, MAX_WID - 1) : rand_int(MAX_WID);
        ends.push_back({y1, x1, y2, x2});
    }
    return ends;
}

// The remembered lines answer as a walk of each line does, on two levels
// that share the memo, while doors open and shut, walls are dug and built
// and a level is made anew over its old grids; every witness named stops
// sight on the level asked about.
TEST_F(LineMemo, RememberedLinesAnswerAsTheirWalk)
{
    forget_remembered_lines();
    worldpos w = {7, 7, 0}, v = {8, 7, 0};
    rand_seed_table(61);
    level_cave levels[2] = {make_level(w, FEAT_FLOOR), make_level(v, FEAT_FLOOR)};
    const worldpos *where[2] = {&w, &v};
    fill_at_random(levels[0], 4);
    fill_at_random(levels[1], 8);
    std::vector<ends_type> ends = some_ends(3000);
    int asked = 0, blocked = 0;
    for (int round = 0; round < 40; round++) {
        // Doors, digging: a few grids change between the rounds; now and
        // then a whole level is made anew.
        for (int k = 0; k < 60; k++) {
            level_cave c = levels[rand_int(2)];
            int y = rand_int(MAX_HGT), x = rand_int(MAX_WID);
            set_grid_feature(c, y, x, grid_lets_sight_pass(c, y, x) ? FEAT_GRANITE : FEAT_FLOOR);
        }
        if (round % 10 == 9) {
            int l = rand_int(2);
            free_level_cave(where[l]);
            levels[l] = make_level(*where[l], FEAT_FLOOR);
            fill_at_random(levels[l], 3 + rand_int(8));
        }
        for (size_t k = 0; k < ends.size(); k++) {
            const ends_type &e = ends[(k * 7919 + (size_t)round * 131) % ends.size()];
            int l = rand_int(4) == 0 ? 1 : 0;
            level_cave c = levels[l];
            int plain_witness;
            bool expected = line_of_sight_witness(c, e.y1, e.x1, e.y2, e.x2, &plain_witness);
            int witness;
            bool clear = line_of_sight_remembered(where[l], c, e.y1, e.x1, e.y2, e.x2, &witness);
            ASSERT_EQ(clear, expected) << "round " << round << " from (" << e.y1 << "," << e.x1 << ") to ("
                                       << e.y2 << "," << e.x2 << ")";
            asked++;
            if (clear) {
                EXPECT_EQ(witness, -1);
                continue;
            }
            blocked++;
            // A blocked line names a witness exactly when a walk does.
            ASSERT_EQ(witness >= 0, plain_witness >= 0);
            if (witness >= 0) {
                ASSERT_FALSE(grid_lets_sight_pass(c, witness / MAX_WID, witness % MAX_WID));
            }
        }
    }
    EXPECT_GT(blocked, asked / 5);
    EXPECT_LT(blocked, asked - asked / 5);
    forget_remembered_lines();
}

// A line asked for again is answered from the memo while its witness stops
// sight (a wall built nearer its far end since is not looked for), and
// walked again once the witness no longer does.
TEST_F(LineMemo, ALineIsWalkedAgainOnlyWhenItsWitnessOpens)
{
    forget_remembered_lines();
    worldpos w = {7, 7, 0};
    level_cave c = make_level(w, FEAT_FLOOR);
    const int y = 20, from = 10, to = 30;
    set_grid_feature(c, y, 15, FEAT_GRANITE);
    int witness;
    EXPECT_FALSE(line_of_sight_remembered(&w, c, y, from, y, to, &witness));
    EXPECT_EQ(witness, y * MAX_WID + 15);

    // A walk would now name the wall nearest the far end; the memo keeps
    // the one it knows, which still blocks.
    set_grid_feature(c, y, 25, FEAT_GRANITE);
    EXPECT_FALSE(line_of_sight_remembered(&w, c, y, from, y, to, &witness));
    EXPECT_EQ(witness, y * MAX_WID + 15);

    // Its witness dug away, the line is walked again.
    set_grid_feature(c, y, 15, FEAT_FLOOR);
    EXPECT_FALSE(line_of_sight_remembered(&w, c, y, from, y, to, &witness));
    EXPECT_EQ(witness, y * MAX_WID + 25);
    set_grid_feature(c, y, 25, FEAT_FLOOR);
    EXPECT_TRUE(line_of_sight_remembered(&w, c, y, from, y, to, &witness));
    EXPECT_EQ(witness, -1);

    // The other way along the same grids is a line of its own.
    set_grid_feature(c, y, 15, FEAT_GRANITE);
    EXPECT_FALSE(line_of_sight_remembered(&w, c, y, to, y, from, &witness));
    EXPECT_EQ(witness, y * MAX_WID + 15);
    forget_remembered_lines();
}

// Ends off the level, and no level, are refused as a blocked line without a
// witness; a knight's move names none.
TEST_F(LineMemo, EndsOffTheLevelAndKnightsMoves)
{
    worldpos w = {7, 7, 0};
    level_cave c = make_level(w, FEAT_FLOOR);
    set_grid_feature(c, 11, 10, FEAT_GRANITE);
    set_grid_feature(c, 11, 11, FEAT_GRANITE);
    const struct {
        const char *what;
        ends_type e;
        bool clear;
    } cases[] = {
        {"row off the top", {-1, 5, 3, 5}, false},
        {"column past the right edge", {5, MAX_WID, 5, 3}, false},
        {"far end below the bottom", {5, 5, MAX_HGT, 5}, false},
        {"knight's move, both first steps blocked", {10, 10, 12, 11}, false},
        {"open row", {20, 20, 20, 40}, true},
    };
    for (const auto &k : cases)
        for (int again = 0; again < 2; again++) {
            int witness = 7;
            EXPECT_EQ(line_of_sight_remembered(&w, c, k.e.y1, k.e.x1, k.e.y2, k.e.x2, &witness), k.clear) << k.what;
            EXPECT_EQ(witness, -1) << k.what;
        }
    int witness = 7;
    EXPECT_FALSE(line_of_sight_remembered(&w, nullptr, 20, 20, 20, 40, &witness));
    EXPECT_EQ(witness, -1);
}

}  // namespace
