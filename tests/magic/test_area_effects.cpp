// The lasting area effects run on an open fixture level: short effects end
// without projecting, waves grow to their last ring, a freed level releases
// its slot, and a storm follows its player until he leaves or dies.
#include "core/area_effects.h"
#include "project_fixture.h"

namespace {

class AreaEffects : public ProjectTest {
protected:
    // Puts an effect into slot k and marks its centre.
    area_effect_type *start(int k, int time, int rad, int flags, int who, int cy = 30,
                            int cx = 60)
    {
        area_effect_type *e = &area_effects[k];
        *e = {};
        e->time = (int16_t)time;
        e->dam = 0;
        e->typ = GF_ELEC;
        e->cy = (int16_t)cy;
        e->cx = (int16_t)cx;
        e->rad = (int16_t)rad;
        e->flags = flags;
        e->who = who;
        e->wpos = here;
        cave[cy][cx].effect = (uint8_t)k;
        return e;
    }
    // Runs passes until the slot is free: the radius it had at its last pass.
    int radius_at_end(area_effect_type *e)
    {
        int last = -1;
        for (int pass = 0; pass < 40 && e->time; pass++) {
            last = e->rad;
            run_area_effects();
        }
        return e->time ? -1 : last;
    }
};

TEST_F(AreaEffects, TimeOneIsErasedAndItsGridsForgotten)
{
    open_level();
    area_effect_type *e = start(3, 1, 1, 0, PROJECTOR_EFFECT);
    cave[31][60].effect = 3;
    cave[31][61].effect = 4;   // another effect's grid stays
    run_area_effects();
    EXPECT_EQ(e->time, 0);
    EXPECT_EQ(cave[30][60].effect, 0);
    EXPECT_EQ(cave[31][60].effect, 0);
    EXPECT_EQ(cave[31][61].effect, 4);
}

TEST_F(AreaEffects, WavesEndAtTheirLastRing)
{
    open_level();
    struct {
        int rad, time, end;
    } cases[] = {{0, 6, 5}, {14, 20, 15}};
    for (auto c : cases) {
        area_effect_type *e = start(5, c.time, c.rad, EFF_WAVE, PROJECTOR_EFFECT);
        EXPECT_EQ(radius_at_end(e), c.end) << "from radius " << c.rad;
        for (int y = 0; y < MAX_HGT; y++)
            for (int x = 0; x < MAX_WID; x++)
                ASSERT_NE(cave[y][x].effect, 5) << y << "," << x;
    }
}

TEST_F(AreaEffects, AFreedLevelReleasesTheSlot)
{
    open_level();
    area_effect_type *e = start(7, 5, 1, 0, PROJECTOR_EFFECT);
    e->wpos = {11, 10, 0};   // no level in memory there
    run_area_effects();
    EXPECT_EQ(e->time, 0);
    EXPECT_EQ(cave[30][60].effect, 7) << "the grids of another level are not touched";
}

TEST_F(AreaEffects, AStormFollowsItsPlayerAndEndsWhenHeLeaves)
{
    open_level();
    player_type *p = place("Stormer", 30, 60);
    area_effect_type *e = start(9, 10, 1, EFF_STORM, -p->id);
    p->py = 32;
    p->px = 64;
    run_area_effects();
    EXPECT_EQ(e->cy, 32);
    EXPECT_EQ(e->cx, 64);
    EXPECT_EQ(cave[32][64].effect, 9);
    EXPECT_EQ(cave[30][60].effect, 0);
    p->conn = -1;
    run_area_effects();
    EXPECT_EQ(e->time, 0);
    EXPECT_EQ(cave[32][64].effect, 0);
}

TEST_F(AreaEffects, AStormEndsWhenItsPlayerDies)
{
    open_level();
    player_type *p = place("Stormer", 30, 60);
    area_effect_type *e = start(9, 10, 1, EFF_STORM, -p->id);
    run_area_effects();
    ASSERT_EQ(cave[30][60].effect, 9);
    ASSERT_GT(e->time, 0);
    // Still connected, but dead: the storm goes with him.
    p->death = 1;
    run_area_effects();
    EXPECT_EQ(e->time, 0);
    EXPECT_EQ(cave[30][60].effect, 0);
}

TEST_F(AreaEffects, AMonstersStormStaysInPlaceUntilTheMonsterIsGone)
{
    open_level();
    monster_list[5].r_idx = 1;
    monster_list[5].wpos = here;
    area_effect_type *e = start(11, 10, 1, EFF_STORM, 5);
    run_area_effects();
    EXPECT_EQ(e->time, 9);
    EXPECT_EQ(e->cy, 30);
    EXPECT_EQ(e->cx, 60);
    EXPECT_EQ(cave[30][60].effect, 11);
    monster_list[5].wpos = {11, 10, 0};   // gone from the level
    run_area_effects();
    EXPECT_EQ(e->time, 0);
    EXPECT_EQ(cave[30][60].effect, 0);
    monster_list[5] = {};
}

} // namespace
