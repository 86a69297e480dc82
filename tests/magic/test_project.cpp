// The projection engine on hand-drawn levels: where paths stop, what blasts
// cover, what onlookers are shown, and the calls that do nothing.
#include "project_fixture.h"

#include "core/term_color.h"
#include "magic/item_damage.h"

#include <algorithm>
#include <set>

namespace {

using project_engine = ProjectTest;

// A wall stops both shapes, but at different grids. With radius 0 the wall itself is struck, so
// (10, 13) is lit and (10, 12) stays dark. With radius 1 the centre is the last open grid, (10,
// 12), and the burst covers columns 11 to 13.
TEST_F(project_engine, BoltStrikesTheWallAndBallBurstsBeforeIt)
{
    corridor(30);
    set_grid_feature(cave, 10, 13, FEAT_GRANITE);
    place("Ann", 10, 5);
    // The result is false although the grid is lit afterwards, so it cannot be read as whether the
    // projection acted.
    EXPECT_FALSE(project(-1, 0, &here, 10, 16, 10, GF_LITE, PROJECT_GRID, ""));
    EXPECT_TRUE(lit(10, 13));
    EXPECT_FALSE(lit(10, 12));

    // The bolt has already lit (10, 13). Without a new level that grid would pass the ball's check
    // by itself.
    fresh();
    corridor(30);
    set_grid_feature(cave, 10, 13, FEAT_GRANITE);
    place("Ann", 10, 5);
    project(-1, 1, &here, 10, 16, 10, GF_LITE, PROJECT_GRID, "");
    for (int x : {11, 12, 13})
        EXPECT_TRUE(lit(10, x)) << x;
    EXPECT_FALSE(lit(10, 10));
    EXPECT_FALSE(lit(10, 14));
}

// The target lies beyond the wall at column 13, so light at columns 15 to 17 shows that no path
// was walked. Column 12, where a travelling ball would have burst, must stay dark.
TEST_F(project_engine, JumpAndProjectorsActAtTheTargetOnly)
{
    corridor(30);
    set_grid_feature(cave, 10, 13, FEAT_GRANITE);
    place("Ann", 10, 5);
    project(-1, 1, &here, 10, 16, 10, GF_LITE, PROJECT_GRID | PROJECT_JUMP, "");
    for (int x : {15, 16, 17})
        EXPECT_TRUE(lit(10, x)) << x;
    EXPECT_FALSE(lit(10, 12));

    fresh();
    corridor(30);
    // A player's beam lights its whole path. From a trap the same flag lights the target alone,
    // which the dark neighbour at column 19 shows.
    project(PROJECTOR_TRAP, 0, &here, 10, 20, 10, GF_LITE, PROJECT_GRID | PROJECT_BEAM, "");
    EXPECT_TRUE(lit(10, 20));
    EXPECT_FALSE(lit(10, 19));
}

struct stop_case {
    const char *name;
    int caster;      // 1 a monster at (10, 5), -1 the player at (10, 5)
    int blocker;     // 1 a monster at (10, 8), -1 a second player there
    int typ;
    uint32_t flags;
    // It is 8, the blocker's column, when the bolt is stopped and 12, the target's column, when it
    // passes.
    int last_x;      // where the bolt's glyphs end
};

TEST_F(project_engine, StopRulesByCasterAndType)
{
    // Neighbouring rows differ in as little as possible. Rows two and three change only the type,
    // and the healing and blessing rows leave out PROJECT_STOP to show that those types stop
    // without it.
    const stop_case cases[] = {
        {"a player's stopping bolt stops at a monster", -1, 1, GF_MISSILE, PROJECT_STOP, 8},
        {"and passes a player who is not hostile", -1, -1, GF_MISSILE, PROJECT_STOP, 12},
        {"a polymorph bolt stops at any player", -1, -1, GF_OLD_POLY, PROJECT_STOP, 8},
        {"without the flag it passes monsters", -1, 1, GF_MISSILE, 0, 12},
        {"healing stops at the first player", -1, -1, GF_HEAL_PLAYER, 0, 8},
        {"so does a blessing", -1, -1, GF_BLESS_PLAYER, 0, 8},
        {"a monster's bolt passes monsters", 1, 1, GF_MISSILE, PROJECT_STOP, 12},
        {"and stops at a player", 1, -1, GF_MISSILE, PROJECT_STOP, 8},
    };
    for (const stop_case &k : cases) {
        SCOPED_TRACE(k.name);
        fresh();
        corridor(30);
        // Eye is placed first and so becomes player 1, the one whose packets are captured below.
        // That makes a casting Ann player 2, hence who = -2.
        player_type *eye = onlooker("Eye", 20, 20);
        (void)eye;
        // A positive caster is a monster's index and a negative one a player's index with the sign
        // turned.
        int who = 0;
        if (k.caster > 0) {
            who = add_monster(here, 10, 5);
            cave[10][5].occupant = (int16_t)who;
        } else {
            place("Ann", 10, 5);
            who = -2;
        }
        if (k.blocker > 0)
            cave[10][8].occupant = (int16_t)add_monster(here, 10, 8);
        else
            place("Bob", 10, 8);
        packet_capture cap;
        packet_capture_player = 1;
        project(who, 0, &here, 10, 12, 10, k.typ, k.flags, "");
        // The bolt's glyphs, then the star where it ends.
        std::vector<map_grid_sent> g = glyphs_of(parse_sent(cap.bytes()));
        // The caster's own grid gets no glyph. For last_x 8 there are dashes on 6, 7 and 8 and
        // then the star, four in all, which is 8 - 5 + 1.
        ASSERT_EQ(g.size(), (size_t)(k.last_x - 5 + 1));
        // The last dash and the star share one grid, so a bolt that ended a grid early or late
        // fails here even if the count were right.
        EXPECT_EQ(g[g.size() - 2], (map_grid_sent{k.last_x, 10, spell_color(k.typ), '-'}));
        EXPECT_EQ(g.back(), (map_grid_sent{k.last_x, 10, spell_color(k.typ), '*'}));
    }
}

// The limit is 18 steps, counted from column 5. A bolt aimed 19 steps away is dropped as a whole,
// while a beam aimed much further is cut off at column 23.
TEST_F(project_engine, NineteenStepsFizzleABoltButNotABeam)
{
    corridor(60);
    place("Ann", 10, 5);
    EXPECT_FALSE(project(-1, 0, &here, 10, 24, 10, GF_LITE, PROJECT_GRID, ""));
    // The whole path is checked and not just the target, so a bolt shortened to its 18th step
    // would fail too.
    for (int x = 5; x <= 24; x++)
        EXPECT_FALSE(lit(10, x)) << x;
    // 18 steps reach.
    project(-1, 0, &here, 10, 23, 10, GF_LITE, PROJECT_GRID, "");
    EXPECT_TRUE(lit(10, 23));
    // A bolt acts on its final grid only, and the grid before it stays dark.
    EXPECT_FALSE(lit(10, 22));

    fresh();
    corridor(60);
    place("Ann", 10, 5);
    project(-1, 0, &here, 10, 40, 10, GF_LITE, PROJECT_GRID | PROJECT_BEAM, "");
    // The range starts at 5 because a beam also lights the grid its caster stands on.
    for (int x = 5; x <= 23; x++)
        EXPECT_TRUE(lit(10, x)) << x;
    EXPECT_FALSE(lit(10, 24));
}

TEST_F(project_engine, RadiusSixteenCoversWhatFifteenCovers)
{
    // Lights a new open level with one ball and returns the lit grids. The scan runs over the full
    // level, so light that strays far from the centre ends up in the set as well.
    auto covered = [&](int rad) {
        fresh();
        open_level();
        project(0, rad, &here, 33, 100, 10, GF_LITE, PROJECT_GRID, "");
        std::set<std::pair<int, int>> out;
        for (int y = 0; y < MAX_HGT; y++)
            for (int x = 0; x < MAX_WID; x++)
                if (lit(y, x))
                    out.insert({y, x});
        return out;
    };
    // Whole sets are compared, as two areas of equal size could still differ in shape.
    std::set<std::pair<int, int>> r15 = covered(15);
    EXPECT_EQ(r15.size(), 661u);
    EXPECT_EQ(covered(16), r15);
    EXPECT_EQ(covered(40), r15);   // clamped
    // Radius 2 gives the 5 by 5 square without its four corners, 25 - 4 = 21.
    EXPECT_EQ(covered(2).size(), 21u);
}

// The duration and the flags of a lasting effect travel in the globals project_time and
// project_effect_flags, not in arguments. They must be set before the call, and a lasting
// projection sets them back to 0.
TEST_F(project_engine, ALastingBeamCentresHalfwayAlongIt)
{
    corridor(40);
    place("Ann", 10, 5);
    project_time = 7;
    project_effect_flags = EFF_STORM;
    project(-1, 0, &here, 10, 15, 20, GF_FIRE, PROJECT_GRID | PROJECT_BEAM | PROJECT_LASTING, "");
    // The first effect made takes slot 1, and the grids it covers hold that number in their effect
    // field.
    const area_effect_type &e = area_effects[1];
    EXPECT_EQ(e.time, 7);
    EXPECT_EQ(e.cy, 10);
    // Column 10 is the middle between the caster at 5 and the target at 15. Radius 6 reaches one
    // grid beyond both ends.
    EXPECT_EQ(e.cx, 10);
    EXPECT_EQ(e.rad, 6);
    EXPECT_EQ(e.flags, EFF_STORM);
    EXPECT_EQ(project_time, 0);
    EXPECT_EQ(project_effect_flags, 0);
    for (int x = 5; x <= 15; x++)
        EXPECT_EQ(cave[10][x].effect, 1) << x;

    project_time = 4;
    // A ball keeps its target as the centre and the radius it was given, and its effect takes the
    // next slot, 2.
    project(-1, 2, &here, 10, 20, 20, GF_FIRE, PROJECT_GRID | PROJECT_LASTING, "");
    EXPECT_EQ(area_effects[2].cx, 20);
    EXPECT_EQ(area_effects[2].rad, 2);
    // Without the flag the one-shot values stay for the next caller.
    project_time = 9;
    project(-1, 2, &here, 10, 20, 20, GF_FIRE, PROJECT_GRID, "");
    EXPECT_EQ(project_time, 9);
}

// The beam affects a grid as it passes and the last grid once more where it ends. Both daggers
// start at +5, so the one on the way drops to 4 and the one at the target to 3.
TEST_F(project_engine, ABeamActsTwiceOnItsLastGrid)
{
    corridor(30);
    place("Ann", 10, 5);
    int k = add_kind("Dagger", TV_SWORD, 1);
    int mid = drop(k, 10, 8), last = drop(k, 10, 12);
    o_list[mid].to_h = o_list[last].to_h = 5;
    project(-1, 0, &here, 10, 12, 10, GF_DISENCHANT, PROJECT_ITEM | PROJECT_BEAM, "");
    EXPECT_EQ(o_list[mid].to_h, 4);
    EXPECT_EQ(o_list[last].to_h, 3);
}

TEST_F(project_engine, OnlookersSeeTheGlyphsInTheTypesColourThenTheRealGrids)
{
    open_level();
    player_type *ann = onlooker("Ann", 10, 10);
    (void)ann;
    player_type *bob = place("Bob", 30, 30);   // sees nothing of it
    (void)bob;
    // The target's offset from Ann at (10, 10) chooses the glyph. Rows count downwards, so (6, 14)
    // lies up and to the right and gives a slash, while (14, 14) gives a backslash.
    struct glyph_case {
        int ty, tx;
        char glyph;
    } cases[] = {{10, 14, '-'}, {14, 10, '|'}, {6, 14, '/'}, {14, 14, '\\'}};
    for (const glyph_case &k : cases) {
        packet_capture cap;
        packet_capture_player = 1;
        project(-1, 0, &here, k.ty, k.tx, 10, GF_MISSILE, 0, "");
        sent_packets s = parse_sent(cap.bytes());
        // An incomplete parse ends the test here, before the fixed indexes below are used.
        ASSERT_TRUE(s.complete);
        // Four steps: glyph, real grid, glyph, real grid ...; a flush after
        // the odd steps; then the star of the bolt's end, a flush, its real
        // grid and one flush more.
        ASSERT_EQ(s.grids.size(), 10u);
        // Step i fills entries 2i and 2i + 1, the glyph and the redraw of the same grid. Four
        // steps use entries 0 to 7, and the star and its redraw are 8 and 9.
        for (int i = 0; i < 4; i++) {
            EXPECT_EQ(s.grids[2 * i].c, k.glyph);
            EXPECT_EQ(s.grids[2 * i].a, TERM_SLATE);
            EXPECT_EQ(s.grids[2 * i + 1].x, s.grids[2 * i].x);
            EXPECT_NE(s.grids[2 * i + 1].c, k.glyph);
        }
        EXPECT_EQ(s.grids[6].x, k.tx);
        EXPECT_EQ(s.grids[6].y, k.ty);
        EXPECT_EQ(s.grids[8], (map_grid_sent{k.tx, k.ty, TERM_SLATE, '*'}));
        // Steps one and three give two flushes, the star one and the end one.
        EXPECT_EQ(s.flushes, 4);
    }
    // A ball: its path, then a star on every grid of each ring, a flush per
    // ring, the real grids and one flush more.
    bolt_anim_count = 0;
    packet_capture cap;
    packet_capture_player = 1;
    // The counter was set back to 0 because the four bolts above have used up half of the eight
    // projections that are drawn.
    project(-1, 1, &here, 10, 12, 10, GF_MISSILE, 0, "");
    sent_packets s = parse_sent(cap.bytes());
    std::vector<map_grid_sent> g = glyphs_of(s);
    // One star for the centre and eight for the ring around it, the full 3 by 3 square.
    EXPECT_EQ(std::count_if(g.begin(), g.end(), [](auto &m) { return m.c == '*'; }), 9);
    // The path has two steps and flushes after the first, the rings 0 and 1 flush once each, and
    // one flush closes the drawing.
    EXPECT_EQ(s.flushes, 1 + 2 + 1);

    packet_capture other;
    packet_capture_player = 2;
    project(-1, 1, &here, 10, 12, 10, GF_MISSILE, 0, "");
    EXPECT_TRUE(glyphs_of(parse_sent(other.bytes())).empty());
}

// Not drawing a projection does not mean sending nothing: the traced grids are still redrawn for
// an onlooker whose cached screen differs from them.
TEST_F(project_engine, HiddenAndNinthProjectionsDrawNothingYetRedraw)
{
    open_level();
    player_type *ann = onlooker("Ann", 10, 10);
    // A stale screen: every redraw of a traced grid shows up.
    for (screen_cell_type &c : ann->screen_cache)
        c = {255, 'X'};
    {
        packet_capture cap;
        packet_capture_player = 1;
        project(-1, 0, &here, 10, 14, 10, GF_MISSILE, PROJECT_HIDE, "");
        sent_packets s = parse_sent(cap.bytes());
        EXPECT_TRUE(glyphs_of(s).empty());
        // Four redraws, columns 11 to 14, one for each step and none more for a star.
        ASSERT_EQ(s.grids.size(), 4u);
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(s.grids[i].x, 11 + i);
        EXPECT_EQ(s.flushes, 0);
    }
    // The count before the call decides. At 7 the eighth projection is still drawn, at 8 the ninth
    // is not, and the counter goes up either way.
    for (int before : {7, 8}) {
        bolt_anim_count = (int16_t)before;
        packet_capture cap;
        packet_capture_player = 1;
        project(-1, 0, &here, 14, 10, 10, GF_MISSILE, 0, "");
        EXPECT_EQ(glyphs_of(parse_sent(cap.bytes())).empty(), before == 8) << before;
        EXPECT_EQ(bolt_anim_count, before + 1);
    }
}

TEST_F(project_engine, PathsStopAtTheEdgeOfTheCellsAndTargetsOutsideAreRefused)
{
    // A surface sector's border row is floor: a bolt going on north past
    // row 0 stops there.
    cave = make_level(here, FEAT_FLOOR);
    player_type *ann = onlooker("Ann", 1, 10);
    (void)ann;
    packet_capture cap;
    packet_capture_player = 1;
    project(-1, 0, &here, 0, 10, 10, GF_MISSILE, PROJECT_THRU, "");
    std::vector<map_grid_sent> g = glyphs_of(parse_sent(cap.bytes()));
    // From row 1 there is one step to row 0. PROJECT_THRU would carry the path on to row -1, so a
    // single glyph shows where it was cut.
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0].y, 0);
    // A false result would prove little, since projections that act can return it as well. The
    // unchanged counter shows that the refused calls end before they are counted as drawn.
    int drawn = bolt_anim_count;
    EXPECT_FALSE(project(-1, 0, &here, -1, 10, 10, GF_LITE, PROJECT_GRID, ""));
    EXPECT_FALSE(project(-1, 0, &here, 66, 10, 10, GF_LITE, PROJECT_GRID, ""));
    EXPECT_FALSE(project(-1, 0, &here, 10, 198, 10, GF_LITE, PROJECT_GRID, ""));
    EXPECT_EQ(bolt_anim_count, drawn);
}

TEST_F(project_engine, UnknownCastersTypesAndLevelsDoNothing)
{
    open_level();
    place("Ann", 10, 10);
    struct bad_case {
        const char *name;
        int who, typ;
    } cases[] = {
        {"a free monster slot", 5, GF_LITE},      {"a player index not in play", -2, GF_LITE},
        {"below the projector codes", -1006, GF_LITE}, {"the last player code, not in play", -999, GF_LITE},
        {"a type above 158", -1, 159},             {"a negative type", -1, -1},
    };
    for (const bad_case &k : cases) {
        SCOPED_TRACE(k.name);
        // PROJECT_JUMP rules out a blocked or overlong path as the reason for a dark target, which
        // leaves the caster or the type.
        EXPECT_FALSE(project(k.who, 1, &here, 20, 20, 10, k.typ, PROJECT_GRID | PROJECT_JUMP, ""));
        EXPECT_FALSE(lit(20, 20));
    }
    // Caster 0 and the type are accepted in other tests, so the position without a level is what
    // makes this call do nothing.
    worldpos nowhere = {3, 3, 0};
    EXPECT_FALSE(project(0, 1, &nowhere, 20, 20, 10, GF_LITE, PROJECT_GRID, ""));
    // A known projector code and a radius below 0 (a bolt) do act.
    project(PROJECTOR_EFFECT, -5, &here, 20, 20, 10, GF_LITE, PROJECT_GRID, "");
    EXPECT_TRUE(lit(20, 20));
    EXPECT_FALSE(lit(20, 21));
}

TEST_F(project_engine, SpellColours)
{
    EXPECT_EQ(spell_color(GF_FIRE), TERM_FIRE);
    EXPECT_EQ(spell_color(GF_ELEC), TERM_ELEC);
    EXPECT_EQ(spell_color(GF_EXTRA_STATS), TERM_WHITE);
    EXPECT_EQ(spell_color(GF_EXTRA_SPR), TERM_WHITE);
    EXPECT_EQ(spell_color(200), TERM_WHITE);
    std::set<int> seen;
    // The colour of confusion is drawn anew on each call. If the four were equally likely, 400
    // draws would practically never miss one.
    for (int i = 0; i < 400; i++)
        seen.insert(spell_color(GF_CONFUSION));
    EXPECT_EQ(seen, (std::set<int>{TERM_RED, TERM_GREEN, TERM_BLUE, TERM_YELLOW}));
    // use_color is shared by the whole program, so it is set back to 1 at the end. A failed EXPECT
    // does not leave the function, so that line is still reached.
    use_color = 0;
    EXPECT_EQ(spell_color(GF_FIRE), TERM_WHITE);
    use_color = 1;
}

} // namespace

namespace {

// The player stage of an outer projection keeps its stamp while a nested one
// (a reflection, a burst) runs, so the players it struck stay marked.
TEST_F(project_engine, ANestedProjectionGivesTheOuterStampBack)
{
    open_level();
    place("Ann", 10, 10);
    projection_stamp = 0;
    // Outside any player stage the stamp is 0, and it must be 0 again after the call, not the
    // value the projection used for itself.
    project(-1, 1, &here, 10, 14, 10, GF_FIRE, PROJECT_KILL, "");
    EXPECT_EQ(projection_stamp, 0u);
    projection_stamp = 1234;   // as inside an outer player stage
    project(PROJECTOR_POTION, 1, &here, 10, 14, 10, GF_FIRE, PROJECT_KILL, "");
    EXPECT_EQ(projection_stamp, 1234u);
    projection_stamp = 0;
}

} // namespace
