// The grid stage: what each type does to each feature, what the casting
// player is told, and the places no projection changes.
#include "project_fixture.h"

#include "world/grid_special.h"

namespace {

using project_grid = ProjectTest;

// One feature under one type. feat is what the grid holds before the projection and after what it
// must hold then, equal where the type has no effect.
struct grid_case {
    const char *name;
    int feat;
    int typ;
    int after;
    std::vector<std::string> told;   // to the caster, who sees and remembers the grid
};

// Every row is one cast by Ann on the same grid, judged by the feature left behind and the
// messages she gets.
TEST_F(project_grid, TypesByFeature)
{
    // Offsets from FEAT_CLOSED_DOOR are door states: + 1 is locked and + 8 is stuck. Trap
    // destruction turns the locked door into the plain closed one and leaves the stuck one, while
    // the rows on the border and on permanent rock expect no change at all.
    const grid_case cases[] = {
        {"acid rots a tree", FEAT_TREE, GF_ACID, FEAT_BRAMBLE, {"The tree decays!"}},
        {"acid turns grass to dirt", FEAT_GRASS, GF_ACID, FEAT_DIRT, {}},
        {"fire burns a tree", FEAT_TREE, GF_FIRE, FEAT_DIRT, {"The tree burns to the ground!"}},
        {"and a rotten one", FEAT_BRAMBLE, GF_FIRE, FEAT_DIRT, {"The tree burns to the ground!"}},
        {"plasma burns a tree", FEAT_TREE, GF_PLASMA, FEAT_DIRT, {"The tree burns to the ground!"}},
        {"fire chars grass", FEAT_GRASS, GF_FIRE, FEAT_CINDERS, {}},
        {"cold leaves a tree", FEAT_TREE, GF_COLD, FEAT_TREE, {}},
        {"stone to mud on granite", FEAT_GRANITE, GF_KILL_WALL, FEAT_DIRT, {"The wall turns into mud!"}},
        {"on a vein", FEAT_MAGMA, GF_KILL_WALL, FEAT_DIRT, {"The vein turns into mud!"}},
        {"on a vein with treasure", FEAT_MAGMA_TREASURE, GF_KILL_WALL, FEAT_DIRT,
         {"The vein turns into mud!", "You have found something!"}},
        {"on sand", FEAT_SAND, GF_KILL_WALL, FEAT_GRAVEL, {"The sandwall collapses!"}},
        {"on sand with ore", FEAT_SAND_ORE, GF_KILL_WALL, FEAT_GRAVEL,
         {"The sandwall collapses!", "You have found something!"}},
        {"on a house door", FEAT_HOUSE_DOOR, GF_KILL_WALL, FEAT_HOUSE_DOOR, {"The door resists."}},
        {"on a closed door", FEAT_CLOSED_DOOR, GF_KILL_WALL, FEAT_DIRT, {"The door turns into mud!"}},
        {"on a secret door", FEAT_SECRET_DOOR, GF_KILL_WALL, FEAT_DIRT, {"The door turns into mud!"}},
        {"not on the border", FEAT_BORDER, GF_KILL_WALL, FEAT_BORDER, {}},
        {"not on permanent rock", FEAT_PERM_SOLID, GF_KILL_WALL, FEAT_PERM_SOLID, {}},
        {"door destruction on a door", FEAT_CLOSED_DOOR, GF_KILL_DOOR, FEAT_FLOOR,
         {"There is a bright flash of light!"}},
        {"on a sealed door", FEAT_DOOR_LAST, GF_KILL_DOOR, FEAT_FLOOR,
         {"There is a bright flash of light!"}},
        {"on an open door", FEAT_OPEN_DOOR, GF_KILL_DOOR, FEAT_FLOOR,
         {"There is a bright flash of light!"}},
        {"not on a secret door", FEAT_SECRET_DOOR, GF_KILL_DOOR, FEAT_SECRET_DOOR, {}},
        {"trap destruction opens a locked door", FEAT_CLOSED_DOOR + 1, GF_KILL_TRAP,
         FEAT_CLOSED_DOOR, {"Click!"}},
        {"and a secret door", FEAT_SECRET_DOOR, GF_KILL_TRAP, FEAT_CLOSED_DOOR, {"Click!"}},
        {"not a stuck one", FEAT_CLOSED_DOOR + 8, GF_KILL_TRAP, FEAT_CLOSED_DOOR + 8, {}},
        {"door creation on floor", FEAT_FLOOR, GF_MAKE_DOOR, FEAT_CLOSED_DOOR, {}},
        {"stone wall on floor", FEAT_FLOOR, GF_STONE_WALL, FEAT_GRANITE, {}},
        {"a new wall nowhere", FEAT_FLOOR, GF_MAKE_WALL, FEAT_FLOOR, {}},
    };
    for (const grid_case &k : cases) {
        SCOPED_TRACE(k.name);
        fresh();
        open_level();
        onlooker("Ann", 20, 10);
        set_grid_feature(cave, 20, 20, k.feat);
        // Light and memory are given by hand after the feature is set. Without them a row with an
        // empty list could pass merely because Ann saw nothing.
        cave[20][20].info |= CELL_LIT;
        Players_real[1]->cave_flag[20][20] |= GRID_REMEMBERED;
        packet_capture cap;
        packet_capture_player = 1;
        // PROJECT_JUMP puts the effect on the grid itself, whatever the path from Ann would meet.
        bool noticed = project(-1, 0, &here, 20, 20, 50, k.typ, PROJECT_GRID | PROJECT_JUMP, "");
        EXPECT_EQ(cave[20][20].feature, k.after);
        // The full list is compared in order. A vein with treasure must give both of its lines,
        // and an empty list requires silence.
        EXPECT_EQ(parse_sent(cap.bytes()).messages, k.told);
        // The result is checked only where something was told. For silent rows, such as grass
        // turning to dirt, the table makes no claim about it.
        if (!k.told.empty()) {
            EXPECT_TRUE(noticed);
        }
    }
}

// Door and trap destruction both take a trap away with a flash the caster
// sees; trap destruction leaves the door under it as it was.
TEST_F(project_grid, DoorAndTrapDestructionTakeTrapsAway)
{
    // The same two types as in the feature table, now with a trap on the grid. Each row expects
    // exactly one flash, even where the door below is destroyed as well.
    const struct {
        const char *name;
        int feat;
        int typ;
        int after;
        std::vector<std::string> told;
    } cases[] = {
        {"door destruction on a trap", FEAT_FLOOR, GF_KILL_DOOR, FEAT_FLOOR,
         {"There is a bright flash of light!"}},
        // The grid forgotten with the trap, the door goes unremarked.
        {"and on a trapped open door", FEAT_OPEN_DOOR, GF_KILL_DOOR, FEAT_FLOOR,
         {"There is a bright flash of light!"}},
        {"trap destruction on a trap", FEAT_FLOOR, GF_KILL_TRAP, FEAT_FLOOR,
         {"There is a bright flash of light!"}},
        {"and on a trapped secret door", FEAT_SECRET_DOOR, GF_KILL_TRAP, FEAT_SECRET_DOOR,
         {"There is a bright flash of light!"}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        fresh();
        open_level();
        onlooker("Ann", 20, 10);
        // The pointer is taken after open_level, when the level of this case exists, and it serves
        // this case only.
        grid_cell_type *c = &cave[20][20];
        set_grid_feature(cave, 20, 20, k.feat);
        c->info |= CELL_LIT;
        // If no trap could be added, the later check that it is gone would pass without proving
        // anything.
        ASSERT_NE(add_grid_special(c, SPECIAL_TRAP), nullptr);
        Players_real[1]->cave_flag[20][20] |= GRID_REMEMBERED;
        packet_capture cap;
        packet_capture_player = 1;
        EXPECT_TRUE(project(-1, 0, &here, 20, 20, 50, k.typ, PROJECT_GRID | PROJECT_JUMP, ""));
        EXPECT_EQ(find_grid_special(c, SPECIAL_TRAP), nullptr);
        // The open door is gone under door destruction, while the secret door survives trap
        // destruction, which would have opened it had there been no trap.
        EXPECT_EQ(c->feature, k.after);
        EXPECT_EQ(parse_sent(cap.bytes()).messages, k.told);
    }
}

// Caster 0 stands for nobody. The granite still turns to dirt, but Ann gets no message and the
// call returns false, although she is close and remembered the wall.
TEST_F(project_grid, QuietCastersChangeGridsSilently)
{
    open_level();
    onlooker("Ann", 20, 10);
    set_grid_feature(cave, 20, 20, FEAT_GRANITE);
    Players_real[1]->cave_flag[20][20] |= GRID_REMEMBERED;
    packet_capture cap;
    EXPECT_FALSE(project(0, 0, &here, 20, 20, 50, GF_KILL_WALL, PROJECT_GRID, ""));
    EXPECT_EQ(cave[20][20].feature, FEAT_DIRT);
    EXPECT_TRUE(parse_sent(cap.bytes()).messages.empty());
    // The grid is forgotten by everybody: it changed out of sight.
    EXPECT_FALSE(remembered(Players_real[1], 20, 20));
}

// Damage 29 must leave all hundred grids dry, while 30 may flood a grid or not. The two amounts
// use separate rows, so one cannot spoil the floor the other is tested on.
TEST_F(project_grid, WaterFloodsFromThirtyDamage)
{
    open_level();
    int flooded = 0;
    for (int x = 10; x < 110; x++) {
        project(0, 0, &here, 20, x, 29, GF_WATER, PROJECT_GRID, "");
        EXPECT_EQ(cave[20][x].feature, FEAT_FLOOR);
        project(0, 0, &here, 30, x, 30, GF_WATER, PROJECT_GRID, "");
        if (cave[30][x].feature != FEAT_FLOOR) {
            EXPECT_EQ(cave[30][x].feature, FEAT_SHAL_WATER);
            flooded++;
        }
    }
    // The limits are wide because the outcome is random. They only rule out that 30 damage floods
    // hardly any grid or nearly all of them.
    EXPECT_GT(flooded, 10);
    EXPECT_LT(flooded, 90);
}

TEST_F(project_grid, TheStartTownIsSpared)
{
    // The position is changed before open_level, so that the level is built in the town's own
    // sector.
    here = {32, 32, 0};   // the start town of the fixture's world
    open_level();
    for (int typ : {GF_FIRE, GF_ACID, GF_KILL_WALL, GF_MAKE_DOOR, GF_STONE_WALL}) {
        // Both features are laid again for each type, so a change made by one type cannot hide
        // what the next one does.
        set_grid_feature(cave, 20, 20, FEAT_TREE);
        set_grid_feature(cave, 21, 21, FEAT_GRANITE);
        // Radius 1 covers the tree, the granite beside it and the bare floor at (20, 21). The
        // floor matters for the door and wall types, which would otherwise build there.
        project(0, 1, &here, 20, 20, 50, typ, PROJECT_GRID, "");
        // The granite is also struck directly, as the centre of its own projection.
        project(0, 0, &here, 21, 21, 50, typ, PROJECT_GRID, "");
        EXPECT_EQ(cave[20][20].feature, FEAT_TREE) << typ;
        EXPECT_EQ(cave[21][21].feature, FEAT_GRANITE) << typ;
        EXPECT_EQ(cave[20][21].feature, FEAT_FLOOR) << typ;
    }
}

// The same hundred casts run in a town sector and in a grass sector. The grass half shows that the
// message can appear at all, which gives the zero in town its meaning.
TEST_F(project_grid, RubbleInATownSectorHidesNothing)
{
    for (bool town : {true, false}) {
        fresh();
        // The terrain is set after fresh and before the level is made, so the level and the casts
        // both run with it.
        wild_grid[here.wy][here.wx].terrain = town ? TERRAIN_TOWN : TERRAIN_GRASS;
        open_level();
        onlooker("Ann", 40, 10);
        int found = 0;
        for (int x = 20; x < 120; x++) {
            set_grid_feature(cave, 20, x, FEAT_RUBBLE);
            cave[20][x].info |= CELL_LIT;
            // A new capture for each grid keeps a message from being counted again on the next
            // one.
            packet_capture cap;
            packet_capture_player = 1;
            project(-1, 0, &here, 20, x, 50, GF_KILL_WALL, PROJECT_GRID | PROJECT_JUMP, "");
            for (const std::string &m : parse_sent(cap.bytes()).messages)
                found += m == "There was something buried in the rubble!";
        }
        // Finds are random, so outside the town only more than none is asked for, but in town a
        // single one fails.
        if (town)
            EXPECT_EQ(found, 0);
        else
            EXPECT_GT(found, 0);
    }
}

TEST_F(project_grid, DoorsAndWallsRiseOnlyOnEmptyFloor)
{
    open_level();
    place("Ann", 20, 20);
    // The three grids hold a player, a monster and an object, so each kind of occupation is tested
    // by itself against both types.
    cave[20][21].occupant = (int16_t)add_monster(here, 20, 21);
    int k = add_kind("Pebble", TV_SHOT, 1);
    drop(k, 20, 22);
    for (int typ : {GF_MAKE_DOOR, GF_STONE_WALL})
        for (int x : {20, 21, 22}) {
            project(0, 0, &here, 20, x, 50, typ, PROJECT_GRID, "");
            EXPECT_EQ(cave[20][x].feature, FEAT_FLOOR) << typ << " " << x;
        }
}

// A trap shields the lock beneath it. The first table shows trap destruction opening this same
// locked door when no trap lies on it.
TEST_F(project_grid, TrapDestructionTakesTheTrapAndLeavesTheLock)
{
    open_level();
    onlooker("Ann", 20, 10);
    set_grid_feature(cave, 20, 20, FEAT_CLOSED_DOOR + 1);
    cave[20][20].info |= CELL_LIT;
    ASSERT_TRUE(add_grid_special(&cave[20][20], SPECIAL_TRAP));
    packet_capture cap;
    packet_capture_player = 1;
    EXPECT_TRUE(project(-1, 0, &here, 20, 20, 50, GF_KILL_TRAP, PROJECT_GRID | PROJECT_JUMP, ""));
    EXPECT_EQ(find_grid_special(&cave[20][20], SPECIAL_TRAP), nullptr);
    EXPECT_EQ(cave[20][20].feature, FEAT_CLOSED_DOOR + 1);
    // One message and no "Click!": the lock was not touched.
    EXPECT_EQ(parse_sent(cap.bytes()).messages,
              std::vector<std::string>{"There is a bright flash of light!"});

    // Door destruction takes the trap too, then the door beneath it.
    ASSERT_TRUE(add_grid_special(&cave[20][20], SPECIAL_TRAP));
    packet_capture again;
    packet_capture_player = 1;
    // The trap is added again first, since the earlier cast removed it. One projection of this
    // type then clears both layers down to the floor.
    project(-1, 0, &here, 20, 20, 50, GF_KILL_DOOR, PROJECT_GRID | PROJECT_JUMP, "");
    EXPECT_EQ(find_grid_special(&cave[20][20], SPECIAL_TRAP), nullptr);
    EXPECT_EQ(cave[20][20].feature, FEAT_FLOOR);
}

TEST_F(project_grid, LightAndDarkness)
{
    open_level();
    onlooker("Ann", 20, 10);
    project(0, 1, &here, 20, 20, 10, GF_LITE_WEAK, PROJECT_GRID, "");
    EXPECT_TRUE(lit(20, 21));
    // Darkness of radius 0 must put out (20, 21) alone. Its neighbour (20, 20), lit by the same
    // burst of light, shows that it does not spread.
    project(0, 0, &here, 20, 21, 10, GF_DARK, PROJECT_GRID, "");
    EXPECT_FALSE(lit(20, 21));
    EXPECT_TRUE(lit(20, 20));
}

} // namespace
