// Tunnelling by the terrain table, searching, and disarming floor traps,
// chests and monster traps.
#include "door_fixture.h"

#include "cmd/search.h"
#include "cmd/tunnel.h"
#include "core/protocol.h"
#include "data/info_terrain.h"
#include "world/towns.h"

#include <cstring>

namespace {

// Digging tests on top of the door level. The global terrain table, its header and its text block
// are pointed at arrays owned by the fixture, so the messages a dig prints are the ones written in
// SetUp. The old pointers are kept and put back in TearDown before the base class tears down,
// because the arrays die with the fixture.
class TunnelTest : public DoorTest {
protected:
    feature_kind_type features[MAX_F_IDX] = {};
    info_header_type f_header = {};
    char f_texts[1024] = {};
    // Offset 0 is left as the empty string: a feature without a tunnel text has a zero offset and
    // so points there, not at another feature's message.
    uint32_t f_text_at = 1;
    feature_kind_type *saved_info = nullptr;
    info_header_type *saved_head = nullptr;
    char *saved_text = nullptr;
    int digger = 0;

    void SetUp() override
    {
        DoorTest::SetUp();
        saved_info = f_info;
        saved_head = f_head;
        saved_text = f_text;
        f_info = features;
        f_head = &f_header;
        f_text = f_texts;
        f_header.max_records = MAX_F_IDX;
        f_text_at = 1;
        f_header.text_bytes_used = sizeof f_texts;
        tunnel_text(FEAT_RUBBLE, "You dig in the rubble.");
        tunnel_text(FEAT_GRANITE, "You tunnel into the granite wall.");
        tunnel_text(FEAT_PERM_SOLID, "This wall cannot be cut.");
        for (int f : {FEAT_RUBBLE, FEAT_MAGMA, FEAT_QUARTZ, FEAT_MAGMA_ORE, FEAT_QUARTZ_ORE,
                      FEAT_MAGMA_TREASURE, FEAT_QUARTZ_TREASURE, FEAT_GRANITE, FEAT_SAND,
                      FEAT_SAND_ORE, FEAT_SAND_TREASURE, FEAT_TREE, FEAT_BRAMBLE})
            world_feature_flags[f] = FF_NO_WALK | FF_TUNNELABLE;
        // Tunnelable and permanent together: the command gets as far as the wall's own text and
        // spends the turn, but the grid has to stay as it is.
        world_feature_flags[FEAT_PERM_SOLID] = FF_NO_WALK | FF_PERMANENT | FF_TUNNELABLE;
        digger = add_kind("& Pick~", TV_DIGGING, 1);
    }

    void TearDown() override
    {
        f_info = saved_info;
        f_head = saved_head;
        f_text = saved_text;
        DoorTest::TearDown();
    }

    // Copies the text with its terminator to the next free offset and moves on past both. The 22
    // characters of the rubble text go to offset 1, so the next text starts at 24. The caller has
    // to keep the sum of all texts within the 1024 bytes of the buffer.
    void tunnel_text(int f, const char *text)
    {
        features[f].tunnel_text = f_text_at;
        std::strcpy(f_texts + f_text_at, text);
        f_text_at += (uint32_t)std::strlen(text) + 1;
    }

    void with_digger() { prepare_object(&p->inventory[INVEN_TOOL], digger); }

    // Digs once at a fresh wall of feature f: whether it came down.
    bool dig_once(int f)
    {
        // Wall and energy are renewed for each try, so tries do not lean on one another. Comparing
        // with f, not with floor, counts a wall that turned into deep water as dug too.
        set_feature(f);
        p->energy = START_ENERGY;
        cmd_tunnel(1, EAST);
        return feature() != f;
    }

    int dug_of(int f, int tries)
    {
        int n = 0;
        for (int i = 0; i < tries; i++)
            n += dig_once(f);
        return n;
    }
};

TEST_F(TunnelTest, NoDiggerHalvesThePowerButNotForSoftTreasureVeins)
{
    // Granite needs more than 40 + rand_int(1600): 1640 always cuts it.
    p->skill_dig = 1640;
    // Without a digger 1640 counts as 820, which beats 40 + rand_int(1600) for the draws 0 to 779,
    // or 48.75% of them: about 97 of 200 walls, well inside the bounds of 50 and 150.
    int bare = dug_of(FEAT_GRANITE, 200);
    EXPECT_GT(bare, 50);
    EXPECT_LT(bare, 150);
    with_digger();
    EXPECT_EQ(dug_of(FEAT_GRANITE, 200), 200);
    p->inventory[INVEN_TOOL] = object_type();
    // The soft treasure veins ask for the whole skill over 5 + rand_int(250).
    p->skill_dig = 255;
    // 255 beats even the highest demand, 5 + 249 = 254. Halved to 127 it would often fail, so 100
    // out of 100 proves that the skill is taken whole. A skill of 5 cannot exceed the lowest
    // demand, which is 5.
    EXPECT_EQ(dug_of(FEAT_SAND_ORE, 100), 100);
    EXPECT_EQ(dug_of(FEAT_SAND_TREASURE, 100), 100);
    p->skill_dig = 5;
    EXPECT_EQ(dug_of(FEAT_SAND_ORE, 100), 0);
}

TEST_F(TunnelTest, WhatEachGridGivesWay)
{
    p->skill_dig = 5000;
    p->auto_repeat = 1;
    struct tunnel_case {
        const char *name;
        int feature;
        int expect_feature;
        const char *message;
        int expect_rep;   // 0 interrupted, 1 untouched, 72 repeats
        // Energy in half turns, so that a row can say 2 for a full turn, 1 for the door that opens
        // and 0 for nothing spent.
        int energy_halves;
    };
    // The hidden door answers with the granite text and asks for a repeat, so the answer does not
    // give it away. Skill 5000 is still 2500 when halved for want of a digger, and the highest
    // demand of granite is 1639, so it falls at the first try.
    const tunnel_case cases[] = {
        {"rubble", FEAT_RUBBLE, FEAT_FLOOR, "You have removed the rubble.", 0, 2},
        {"a plain vein", FEAT_MAGMA, FEAT_FLOOR, "You have finished the tunnel.", 0, 2},
        {"granite", FEAT_GRANITE, FEAT_FLOOR, "You have finished the tunnel.", 0, 2},
        {"a treasure vein", FEAT_QUARTZ_TREASURE, FEAT_FLOOR, "You have found something!", 0, 2},
        {"a tree", FEAT_TREE, FEAT_FLOOR, "You hack your way through the vegetation.", 0, 2},
        {"a permanent wall", FEAT_PERM_SOLID, FEAT_PERM_SOLID, "This wall cannot be cut.", 1, 2},
        {"open floor", FEAT_FLOOR, FEAT_FLOOR, "You see nothing there to tunnel through.", 0, 0},
        {"the border", FEAT_BORDER, FEAT_BORDER, "You see nothing there to tunnel through.", 0, 0},
        {"a closed door opens instead", FEAT_CLOSED_DOOR, FEAT_OPEN_DOOR, "", 0, 1},
        {"a hidden door is dug at", FEAT_SECRET_DOOR, FEAT_SECRET_DOOR, "You tunnel into the granite wall.", PKT_TUNNEL, 2},
    };
    for (const tunnel_case &k : cases) {
        SCOPED_TRACE(k.name);
        set_feature(k.feature);
        p->energy = START_ENERGY;
        p->command_rep = 1;
        cap->clear();
        cmd_tunnel(1, EAST);
        EXPECT_EQ(feature(), k.expect_feature);
        std::vector<std::string> said = told();
        if (*k.message) {
            ASSERT_FALSE(said.empty());
            EXPECT_EQ(said[0], k.message);
        } else {
            EXPECT_TRUE(said.empty());
        }
        EXPECT_EQ(p->command_rep, k.expect_rep);
        EXPECT_EQ(spent(), k.energy_halves * turn() / 2);
    }
}

TEST_F(TunnelTest, AFailedDigRepeatsWithItsText)
{
    // With skill 0 the dig has to fail: the rubble stays, its own text is told, and command_rep
    // carries the tunnel command on to the next try.
    p->skill_dig = 0;
    p->auto_repeat = 1;
    set_feature(FEAT_RUBBLE);
    cmd_tunnel(1, EAST);
    EXPECT_EQ(told(), std::vector<std::string>{"You dig in the rubble."});
    EXPECT_EQ(p->command_rep, PKT_TUNNEL);
    EXPECT_EQ(feature(), FEAT_RUBBLE);
}

TEST_F(TunnelTest, AWallNextToDeepWaterBecomesDeepWater)
{
    p->skill_dig = 5000;
    // Grid (4,7) touches the dug grid (5,6) only at a corner, so a diagonal water neighbour is
    // enough. Turning it into granite and digging again gives floor, which shows that the water
    // was the cause.
    set_feature(FEAT_DEEP_WATER, 4, 7);
    EXPECT_TRUE(dig_once(FEAT_RUBBLE));
    EXPECT_EQ(feature(), FEAT_DEEP_WATER);
    set_feature(FEAT_GRANITE, 4, 7);
    EXPECT_TRUE(dig_once(FEAT_RUBBLE));
    EXPECT_EQ(feature(), FEAT_FLOOR);
}

TEST_F(TunnelTest, ASecretDoorIsFoundByDiggingAtIt)
{
    p->skill_srh = 1000;
    set_feature(FEAT_SECRET_DOOR);
    cmd_tunnel(1, EAST);
    std::vector<std::string> said = told();
    // One command gives both messages, the digging text first and the discovery second. The door
    // it uncovers is closed, not open.
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[1], "You have found a secret door.");
    EXPECT_EQ(feature(), FEAT_CLOSED_DOOR);
}

TEST_F(TunnelTest, TownVeinsGiveNoGold)
{
    wild_grid[here.wy][here.wx].terrain = TERRAIN_TOWN;
    // Checks the premise first: outside a town a treasure vein answers "You have found
    // something!", so the plain tunnel text below means something only if this sector counts as
    // town surface.
    ASSERT_TRUE(town_sector_surface(&here));
    p->skill_dig = 5000;
    set_feature(FEAT_MAGMA_TREASURE);
    cmd_tunnel(1, EAST);
    EXPECT_EQ(told(), std::vector<std::string>{"You have finished the tunnel."});
}

TEST_F(TunnelTest, AnyDiggingSkillEnds)
{
    p->skill_dig = 5000;
    // The main check is that the command returns at all: digging out treasure has to finish even
    // with a skill far beyond the scale.
    p->s_info[SKILL_DIG].value = 1000 * SKILL_STEP;   // far past the greatest level
    EXPECT_TRUE(dig_once(FEAT_MAGMA_TREASURE));
}

TEST_F(TunnelTest, WallsAreRemovedOnlyInsideTheLevel)
{
    // First the row is off the level, then the column, and both give 0, the answer for no
    // replacement. Only (5,6) lies inside and yields a real feature.
    EXPECT_EQ(wall_replacement_feature(&here, -1, 5), 0);
    EXPECT_EQ(wall_replacement_feature(&here, 5, MAX_WID), 0);
    EXPECT_EQ(wall_replacement_feature(&here, 5, 6), FEAT_FLOOR);
    EXPECT_FALSE(remove_wall(1, MAX_HGT, 5));
    EXPECT_FALSE(remove_wall(1, 5, 5));   // his floor is no wall
    // Directions outside the keypad's 1 to 9 are dropped by both commands without a message or any
    // loss of energy.
    for (int dir : {-1, 10}) {
        cmd_tunnel(1, dir);
        cmd_disarm(1, dir);
    }
    EXPECT_TRUE(told().empty());
    EXPECT_EQ(spent(), 0);
}

class DisarmTest : public DoorTest {
protected:
    // Places a trap only where none stands, so a loop can call this each round: a trap left by a
    // failed disarm is used again instead of being doubled. Byte 1 of the record marks it as
    // found; a trap from set_trap alone stays unseen, which the test of the unfound trap relies
    // on.
    void found_trap(int kind, int y = 5, int x = 6)
    {
        if (!find_grid_special(&cave[y][x], SPECIAL_TRAP))
            set_trap(kind, y, x);
        find_grid_special(&cave[y][x], SPECIAL_TRAP)->data.bytes[1] = 1;
    }
};

TEST_F(DisarmTest, SearchingCostsATurnAndMayRepeat)
{
    p->auto_repeat = 1;
    cmd_search(1);
    EXPECT_EQ(told(), std::vector<std::string>{"You carefully search things around you.."});
    EXPECT_EQ(spent(), turn());
    EXPECT_EQ(p->command_rep, PKT_SEARCH);
    // Switching the mode on and off again is free, so the total at the end is still the single
    // turn of the search.
    cmd_toggle_search_mode(1);
    EXPECT_EQ(p->searching, 1);
    cmd_toggle_search_mode(1);
    EXPECT_EQ(p->searching, 0);
    EXPECT_EQ(spent(), turn());
}

TEST_F(DisarmTest, AnUnfoundTrapIsNotThere)
{
    trap_kind(46, "Rusty Lever", TRAP_FLOOR);
    set_trap(46, 5, 6);
    cmd_disarm(1, EAST);
    EXPECT_EQ(told(), std::vector<std::string>{"You see nothing there to disarm."});
    EXPECT_EQ(spent(), 0);
}

// Direction 5 works on the player's own grid and leaves him there. With another direction he ends
// on the grid of the disarmed trap, px going from 5 to 6.
TEST_F(DisarmTest, DirectionFiveStaysOthersStep)
{
    trap_kind(46, "Rusty Lever", TRAP_FLOOR);
    p->skill_dis = 10000;
    found_trap(46, 5, 5);
    cmd_disarm(1, 5);
    EXPECT_EQ(told()[0], "You have disarmed the unknown trap.");
    EXPECT_EQ(find_grid_special(&cave[5][5], SPECIAL_TRAP), nullptr);
    EXPECT_EQ(p->px, 5);
    p->skill_dis = 10000;
    found_trap(46);
    cmd_disarm(1, EAST);
    EXPECT_EQ(find_grid_special(&cave[5][6], SPECIAL_TRAP), nullptr);
    EXPECT_EQ(p->px, 6);
}

TEST_F(DisarmTest, LittleSkillNeverMerelyFails)
{
    trap_kind(46, "Rusty Lever", TRAP_FLOOR);
    for (int i = 0; i < 100; i++) {
        cap->clear();
        p->skill_dis = 5;
        found_trap(46, 5, 5);
        cmd_disarm(1, 5);
        std::vector<std::string> said = told();
        ASSERT_FALSE(said.empty());
        // Other outcomes are accepted here; the one that may not turn up in a hundred tries is the
        // mild failure.
        EXPECT_NE(said[0], "You failed to disarm the unknown trap.");
    }
}

TEST_F(DisarmTest, AMerelyFailedDisarmRepeats)
{
    trap_kind(46, "Rusty Lever", TRAP_FLOOR).difficulty = 200;
    p->auto_repeat = 1;
    int failed = 0;
    for (int i = 0; i < 50; i++) {
        cap->clear();
        p->skill_dis = 1000;   // a tenth in the dark: 100, and 100 - 600 gives 2
        found_trap(46, 5, 5);
        cmd_disarm(1, 5);
        if (told()[0] == "You failed to disarm the unknown trap.") {
            failed++;
            EXPECT_EQ(p->command_rep, PKT_DISARM);
        }
        // Cleared so that the check in the next round sees a value written in that round, not one
        // left over from this one.
        p->command_rep = 0;
    }
    EXPECT_GT(failed, 30);
}

TEST_F(DisarmTest, AnUnknownChestCostsATurnAndTheGridTrapIsHandledToo)
{
    // Kind 46 serves as the chest's trap and as the floor trap, hence both flags. The chest is not
    // IDENT_KNOWN, so it takes a turn, reveals nothing and keeps its trap; the same command then
    // goes on to the floor trap for a second turn.
    trap_kind(46, "Rusty Lever", TRAP_FLOOR | TRAP_CHEST);
    int c = drop(chest, 5, 6);
    o_list[c].pval = 46;
    found_trap(46);
    p->skill_dis = 10000;
    cmd_disarm(1, EAST);
    std::vector<std::string> said = told();
    ASSERT_GE(said.size(), 2u);
    EXPECT_EQ(said[0], "I don't see any traps.");
    EXPECT_EQ(said[1], "You have disarmed the unknown trap.");
    EXPECT_EQ(o_list[c].pval, 46);
    EXPECT_EQ(spent(), 2 * turn());
}

TEST_F(DisarmTest, AKnownChestIsDisarmedAndKeepsItsKind)
{
    trap_kind(46, "Rusty Lever", TRAP_CHEST);
    int c = drop(chest, 5, 6);
    o_list[c].pval = 46;
    o_list[c].ident |= IDENT_KNOWN;
    p->skill_dis = 10000;
    cmd_disarm(1, EAST);
    EXPECT_EQ(told()[0], "You have disarmed the chest.");
    // Disarming flips the sign: the kind can still be read as 46, while the negative value marks
    // the trap as spent, so the second try finds the chest not trapped.
    EXPECT_EQ(o_list[c].pval, -46);
    cap->clear();
    cmd_disarm(1, EAST);
    EXPECT_EQ(told()[0], "The chest is not trapped.");
}

TEST_F(DisarmTest, TrapKindsAreLearntByTheirFlags)
{
    trap_kind(40, "Plain Wire", TRAP_FLOOR, 10).difficulty = 10;
    trap_kind(41, "Hidden Wire", TRAP_FLOOR | TRAP_NO_ID, 10).difficulty = 10;
    trap_kind(42, "Bright Wire", TRAP_FLOOR | TRAP_EASY_ID, 10).difficulty = 10;
    // d is (5 x 10 + 10) x (10 + 10) = 1200; a tenth of it with EASY_ID.
    set_skill(SKILL_DISARM, 120);
    cave[5][5].info |= CELL_LIT;
    p->cave_flag[5][5] |= GRID_IN_VIEW;
    int plain = 0, easy = 0;
    for (int i = 0; i < 400; i++) {
        // The marks are cleared each round, so a round adds 0 or 1 to each count. Skill 120
        // against 1200 succeeds about one time in ten, some 40 of 400 and inside 15 to 80; with
        // EASY_ID 120 meets 120 and has to succeed each time.
        p->trap_ident[40] = p->trap_ident[41] = p->trap_ident[42] = 0;
        try_identify_trap(1, 40);
        try_identify_trap(1, 41);
        try_identify_trap(1, 42);
        plain += p->trap_ident[40];
        easy += p->trap_ident[42];
        EXPECT_EQ(p->trap_ident[41], 0);
    }
    EXPECT_EQ(easy, 400);
    EXPECT_GT(plain, 15);
    EXPECT_LT(plain, 80);
    // Kinds outside the table are nothing to learn.
    try_identify_trap(1, 0);
    try_identify_trap(1, 256);
    try_identify_trap(1, -3);
}

TEST_F(DisarmTest, AMonsterTrapCostsNothing)
{
    grid_special_type *r = add_grid_special(&cave[5][6], SPECIAL_MONSTER_TRAP);
    ASSERT_NE(r, nullptr);
    r->data.bytes[3] = FEAT_FLOOR;
    cmd_disarm(1, EAST);
    EXPECT_EQ(told()[0], "You disarm the monster trap.");
    EXPECT_EQ(spent(), 0);
}

} // namespace
