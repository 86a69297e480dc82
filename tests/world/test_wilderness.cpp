// Wilderness levels on the shipped feature table: sector terrain decided once
// and the same way every time, the feature mixes and race filters of each
// terrain, levels that come out the same on every generation (with their
// houses for sale found again), edges blended toward existing neighbours
// only, and monsters and inhabitants on the first generation only.
#include "../monster/make_fixture.h"

#include "core/memory.h"
#include "core/tick.h"
#include "data/info_terrain.h"
#include "object/house.h"
#include "script/script_globals.h"
#include "support/game_data_file.h"
#include "world/feature.h"
#include "world/grid_special.h"
#include "world/towns.h"
#include "world/wilderness.h"

#include <cstdio>
#include <set>

namespace {

// Gives each test a surface with the feature table loaded, no houses, a fixed world seed and
// daylight, so that a level's content depends on what the test sets. A test writes a sector into
// wild_grid with sector(), adds races with wild_only() and then calls build_table(), and
// generate() builds the level and returns a copy of its features. The copies outlive a rebuild or
// a freed level, which is how one generation is compared with another. Houses, wild_grid, the
// clock and the generator state are globals, so SetUp and TearDown put back the ones that tests
// disturb.
class Wilderness : public MakeTest {
public:
    void SetUp() override
    {
        // The base fixture comes first, and the globals below are then set on top of whatever it
        // leaves.
        MakeTest::SetUp();
        // A failed load is fatal here, and gtest then skips the test body instead of running it on
        // an empty feature table.
        ASSERT_TRUE(load_game_file(alloc_f_info, parse_f_info, "f_info.txt"));
        // The flags are copied out of f_info, so this has to follow the load above.
        for (int i = 0; i < WORLD_FEATURE_COUNT; i++)
            world_feature_flags[i] = f_info[i].flags;
        // TearDown walks this list and frees it, so it has to start as a matching empty set: no
        // array, no entries, no capacity.
        houses = nullptr;
        num_houses = 0;
        house_alloc = 0;
        world_seed = 0xDEADBEEFu;
        // One test below sets this to 1 and does not set it back, so it is cleared for whichever
        // test runs next.
        sector00separation = 0;
        Rand_quick = 0;
        // Noon of the first day, so that every level is lit alike.
        for (turn = 1; !surface_daytime(); turn += 100) {
        }
    }

    // Frees what the houses own before the house array itself, because the pointers to the owner
    // records and stock are kept inside that array.
    void TearDown() override
    {
        for (int i = 0; i < num_houses; i++) {
            house_type *h = &houses[i];
            if (h->owner_record)
                mem_release(h->owner_record, (int32_t)sizeof(house_owner_type));
            if (h->stock)
                mem_release(h->stock, (int32_t)(sizeof(object_type) * h->stock_size));
        }
        // mem_release is given the size in bytes. The array is measured by house_alloc, its
        // capacity, while the loop above stops at num_houses, the entries in use.
        if (houses)
            mem_release(houses, (int32_t)(sizeof(house_type) * house_alloc));
        houses = nullptr;
        num_houses = 0;
        house_alloc = 0;
        MakeTest::TearDown();
    }

    // The third coordinate is 0, the surface, where the wilderness lies. There is no range check,
    // so the caller keeps both numbers on the world grid.
    static worldpos at(int wx, int wy) { return {(int16_t)wx, (int16_t)wy, 0}; }

    // Overwrites a sector directly. The grid is indexed row first, [wy][wx]. Clearing the flags
    // also drops WILD_OBJECTS_DONE and WILD_MONSTERS_DONE, so the next generation counts as the
    // first one again; a test that wants a later generation must not call this in between.
    void sector(const worldpos &w, int terrain, int level)
    {
        wild_grid[w.wy][w.wx].terrain = (int16_t)terrain;
        wild_grid[w.wy][w.wx].level = (uint16_t)level;
        wild_grid[w.wy][w.wx].flags = 0;
    }

    // Generates the level (allocating it when it is not in memory) and
    // returns its features.
    std::vector<uint8_t> generate(const worldpos &w)
    {
        // A level already in memory is kept and rebuilt in place. To test a fresh one the caller
        // has to call free_level_cave() first.
        if (!find_level_cave(&w))
            alloc_level_cave(&w);
        generate_wild_level(&w);
        std::vector<uint8_t> f;
        level_cave c = find_level_cave(&w);
        // Rows are the outer loop, which gives the layout that feat() relies on.
        for (int y = 0; y < MAX_HGT; y++)
            for (int x = 0; x < MAX_WID; x++)
                f.push_back(c[y][x].feature);
        return f;
    }

    // Reads the copy made by generate(): row y starts at y * MAX_WID, so row 1, column 3 is entry
    // MAX_WID + 3.
    static uint8_t feat(const std::vector<uint8_t> &f, int y, int x) { return f[y * MAX_WID + x]; }

    int houses_on(const worldpos &w)
    {
        int n = 0;
        // Each comparison adds 0 or 1. The list holds the houses of all sectors generated so far,
        // hence the test on wpos.
        for (int i = 0; i < num_houses; i++)
            n += houses[i].wpos == w;
        return n;
    }

    // Sets up a race whose habitat is given by flags8 alone. The reference lets the caller add
    // further flags, as with RF3_ANIMAL for the cellar rat. Tests that place monsters finish all
    // such changes before they call build_table().
    monster_race_type &wild_only(int r_idx, const char *name, char symbol, uint32_t flags8)
    {
        monster_race_type &r = race(r_idx, name, 1);
        r.flags8 = flags8;
        r.d_char = r.x_char = (uint8_t)symbol;
        r.rarity = 1;
        return r;
    }
};

TEST_F(Wilderness, AnUnsetSectorIsDecidedTheSameWayEveryTimeAndLeavesTheGeneratorAlone)
{
    struct {
        int wx, wy, level;
    } cases[] = {{0, 0, 5}, {63, 63, 9}, {0, 40, 3}, {17, 5, 1}, {40, 22, 2}, {31, 32, 12}};
    const std::set<int> decided = {TERRAIN_LAKE, TERRAIN_GRASS, TERRAIN_FOREST, TERRAIN_WASTE,
                                   TERRAIN_DENSE_FOREST, TERRAIN_SWAMP};
    for (auto c : cases) {
        worldpos w = at(c.wx, c.wy);
        // Only compared on the second ask, when the first answer has already replaced it.
        int first = -2;
        for (int ask = 0; ask < 2; ask++) {
            // The call stores its decision in the grid, so the sector is made unset again before
            // each ask. Otherwise the second ask would merely read back the first answer.
            sector(w, TERRAIN_UNSET, c.level);
            // A known state is planted in the quick generator. Deciding a sector may draw from it,
            // but must put back both the mode and the value, or the caller's own sequence would
            // shift.
            Rand_quick = 1;
            Rand_value = 0x1234567u;
            int t = determine_sector_terrain(&w);
            EXPECT_EQ(Rand_quick, 1);
            EXPECT_EQ(Rand_value, 0x1234567u);
            EXPECT_EQ(wild_grid[c.wy][c.wx].terrain, t);
            EXPECT_TRUE(decided.count(t)) << t;
            if (ask) {
                EXPECT_EQ(t, first) << c.wx << "," << c.wy;
            }
            first = t;
        }
    }

    // A sector whose type is set: the type, and the normal generator's
    // table untouched.
    worldpos w = at(5, 5);
    // The terrain is already decided, so the normal generator is put in charge and its index and
    // entire table are compared before and after.
    sector(w, TERRAIN_MOUNTAIN, 4);
    Rand_quick = 0;
    uint16_t index = Rand_index;
    uint32_t table[RAND_DEG];
    std::memcpy(table, Rand_table, sizeof table);
    EXPECT_EQ(determine_sector_terrain(&w), TERRAIN_MOUNTAIN);
    EXPECT_EQ(Rand_quick, 0);
    EXPECT_EQ(Rand_index, index);
    EXPECT_EQ(std::memcmp(table, Rand_table, sizeof table), 0);
    // Column 63 is the last one, so 64 is just off the grid and the answer is -1 instead of a
    // terrain number.
    worldpos off = {64, 3, 0};
    EXPECT_EQ(determine_sector_terrain(&off), -1);
}

TEST_F(Wilderness, NextToATownTheLandIsNeverWaste)
{
    int far_waste = 0, near_waste = 0, near_grass = 0, far_grass = 0;
    for (int level : {1, 2, 6}) {
        // The whole grid is made unset before any sector is decided, because the previous level's
        // pass left its terrains stored there.
        for (int y = 0; y < MAX_WILD_Y; y++)
            for (int x = 0; x < MAX_WILD_X; x++)
                sector(at(x, y), TERRAIN_UNSET, level);
        for (int y = 0; y < MAX_WILD_Y; y++)
            for (int x = 0; x < MAX_WILD_X; x++) {
                worldpos w = at(x, y);
                int t = determine_sector_terrain(&w);
                // Levels 1 and 2 share the near counters, which therefore cover two whole grids
                // against one for level 6. That is why the grass check below doubles the far
                // count.
                if (level <= 2) {
                    near_waste += t == TERRAIN_WASTE;
                    near_grass += t == TERRAIN_GRASS;
                } else {
                    far_waste += t == TERRAIN_WASTE;
                    far_grass += t == TERRAIN_GRASS;
                }
            }
    }
    EXPECT_EQ(near_waste, 0);
    EXPECT_GT(far_waste, 0);
    // Forests and swamps open into grass land near the towns: two levels of
    // near sectors hold well over twice the grass of one level far away.
    EXPECT_GT(near_grass, 2 * far_grass);
}

TEST_F(Wilderness, EachTerrainHasItsMix)
{
    // One terrain at one sector level, and what its mix must hold. The chances are in thousandths
    // and their bounds inclusive. Only the coast changes its type, to grass. The monster levels of
    // lake, ocean, coast and grass equal half the sector level, rounded down, plus one: 10 gives
    // 6, 4 gives 3 and 3 gives 2.
    struct row {
        int type, level;
        int type_after, dwellings, monster_level;
        int water_min, water_max, lava_min;
    } rows[] = {
        {TERRAIN_LAKE, 10, TERRAIN_LAKE, 25, 6, 996, 999, 0},
        {TERRAIN_OCEAN, 3, TERRAIN_OCEAN, 25, 2, 996, 999, 0},
        {TERRAIN_FOREST, 10, TERRAIN_FOREST, 37, 10, 0, 19, 0},
        {TERRAIN_VOLCANO, 10, TERRAIN_VOLCANO, 0, 25, 0, 0, 800},
        {TERRAIN_WASTE, 7, TERRAIN_WASTE, 0, 23, 0, 0, 0},
        {TERRAIN_MOUNTAIN, 10, TERRAIN_MOUNTAIN, 0, 25, 0, 0, 200},
        {TERRAIN_DENSE_FOREST, 10, TERRAIN_DENSE_FOREST, 8, 20, 0, 14, 0},
        {TERRAIN_SWAMP, 10, TERRAIN_SWAMP, 8, 17, 300, 749, 0},
        {TERRAIN_COAST, 10, TERRAIN_GRASS, 100, 6, 0, 9, 0},
        {TERRAIN_GRASS, 4, TERRAIN_GRASS, 100, 3, 0, 9, 0},
    };
    // Some chances are drawn within a range, so a fixed quick seed keeps the run repeatable.
    Rand_quick = 1;
    Rand_value = 99;
    for (const row &r : rows) {
        // The type has to be set before the call, which picks the mix by it and may replace it.
        terrain_mix_type m = {};
        m.type = r.type;
        m.feat94 = 5;   // cleared by the fill
        init_terrain_mix(&m, r.level);
        EXPECT_EQ(m.type, r.type_after) << r.type;
        EXPECT_EQ(m.dwellings, r.dwellings) << r.type;
        EXPECT_EQ(m.monster_level, r.monster_level) << r.type;
        EXPECT_GE(m.water, r.water_min) << r.type;
        EXPECT_LE(m.water, r.water_max) << r.type;
        EXPECT_GE(m.lava, r.lava_min) << r.type;
        EXPECT_EQ(m.feat94, 0) << r.type;
    }
    // By night the dense forest grows deadlier, and the swamp twice over.
    while (surface_daytime())
        turn += 100;
    terrain_mix_type m = {};
    m.type = TERRAIN_DENSE_FOREST;
    init_terrain_mix(&m, 10);
    // The same terrain and level gave 20 by day.
    EXPECT_EQ(m.monster_level, 30);
    m = {};
    m.type = TERRAIN_SWAMP;
    init_terrain_mix(&m, 10);
    // Twice the 17 found by day.
    EXPECT_EQ(m.monster_level, 34);
    Rand_quick = 0;

    // A certain chance always wins; the last field drawn wins over the
    // earlier ones.
    terrain_mix_type none = {};
    // With every chance at zero no field wins, and dirt is what remains.
    EXPECT_EQ(pick_terrain_feature(&none), FEAT_DIRT);
    terrain_mix_type pond = {};
    pond.water = 1000;
    EXPECT_EQ(pick_terrain_feature(&pond), FEAT_DEEP_WATER);
    terrain_mix_type fire = {};
    // Trees, grass and lava are all certain here, so only the order of the draws decides, and lava
    // comes after the other two.
    fire.trees = fire.grass = 1000;
    fire.lava = 1000;
    for (int i = 0; i < 20; i++) {
        // Which of the two lava features comes out may vary from draw to draw, so both are
        // accepted.
        int f = pick_terrain_feature(&fire);
        EXPECT_TRUE(f == FEAT_SHAL_LAVA || f == FEAT_DEEP_LAVA) << f;
    }
}

TEST_F(Wilderness, RaceFiltersByTerrain)
{
    // Symbol and flag words go in, and the eight booleans are the answers expected from the
    // filters. Some rows are best read in pairs: the wolf passes the water filter but the fire
    // hound, with its fire aura, does not; villager and lord are both 'p', yet the unique lord may
    // not own a dwelling.
    struct row {
        const char *what;
        char symbol;
        uint32_t f1, f2, f3, f7, f8;
        bool water, grass, wood, waste, town, swamp, owner, invader;
    } rows[] = {
        {"wolf", 'C', 0, 0, RF3_ANIMAL, 0, RF8_WILD_WOOD, true, false, true, false, false, false, false, true},
        {"fire hound", 'C', 0, RF2_AURA_FIRE, RF3_ANIMAL, 0, 0, false, false, false, false, false, false, false, true},
        {"breeding frog", 'R', 0, 0, RF3_ANIMAL, RF7_MULTIPLY, RF8_WILD_GRASS | RF8_WILD_SWAMP, false, false, false, false, false, true, false, false},
        {"villager", 'p', 0, 0, 0, 0, RF8_WILD_TOWN | RF8_WILD_GRASS, true, true, false, false, true, false, true, false},
        {"lord", 'p', RF1_UNIQUE, 0, 0, 0, 0, true, false, false, false, false, false, false, false},
        {"eel", 'J', 0, 0, 0, RF7_AQUATIC, 0, true, false, false, false, false, false, false, false},
        {"orc", 'o', 0, 0, 0, 0, RF8_WILD_WASTE, false, false, false, true, false, false, false, true},
        {"ghost", 'G', 0, 0, 0, 0, RF8_DUNGEON, false, false, false, false, false, false, false, false},
    };
    for (const row &r : rows) {
        // Slot 7 is used again for every row, so all five flag words are written even when zero,
        // and nothing can carry over from the row before.
        monster_race_type &m = race(7, r.what, 5);
        m.d_char = (uint8_t)r.symbol;
        m.flags1 = r.f1;
        m.flags2 = r.f2;
        m.flags3 = r.f3;
        m.flags7 = r.f7;
        m.flags8 = r.f8;
        EXPECT_EQ(race_fits_wild_water(7), r.water) << r.what;
        EXPECT_EQ(race_fits_wild_grass(7), r.grass) << r.what;
        EXPECT_EQ(race_fits_wild_wood(7), r.wood) << r.what;
        EXPECT_EQ(race_fits_wild_waste(7), r.waste) << r.what;
        EXPECT_EQ(race_fits_wild_town(7), r.town) << r.what;
        EXPECT_EQ(race_fits_wild_swamp(7), r.swamp) << r.what;
        EXPECT_EQ(race_fits_dwelling_owner(7), r.owner) << r.what;
        EXPECT_EQ(race_fits_dwelling_invader(7), r.invader) << r.what;
    }
    // Zero, a negative index and MAX_R_IDX, one past the end of the table, must all be refused.
    for (int bad : {0, -1, MAX_R_IDX})
        EXPECT_FALSE(race_fits_wild_water(bad) || race_fits_wild_grass(bad) ||
                     race_fits_dwelling_owner(bad));
}

// Every terrain at three sector levels: generated, generated again in
// place, and again after the level left memory. The inner part is the same
// each time, the border stays permanent, and the houses for sale near the
// towns are found again by their doors.
TEST_F(Wilderness, OneSectorComesOutTheSameEveryTime)
{
    const int terrains[] = {TERRAIN_LAKE,     TERRAIN_GRASS,        TERRAIN_FOREST,
                            TERRAIN_VOLCANO,  TERRAIN_WASTE,        TERRAIN_OCEAN,
                            TERRAIN_RIVER,    TERRAIN_COAST,        TERRAIN_MOUNTAIN,
                            TERRAIN_DENSE_FOREST, TERRAIN_SWAMP};
    // Owners and invaders draw from the sequence on the first generation
    // only.
    wild_only(1, "cottager", 'p', 0);
    wild_only(2, "cellar rat", 'r', 0).flags3 |= RF3_ANIMAL;
    build_table();
    int sold = 0;
    for (int level : {1, 2, 6}) {
        for (int t : terrains) {
            // Every pair of terrain and level gets a sector of its own, so the houses and done
            // flags of one case never mix with those of another.
            worldpos w = at(20 + t, 30 + level);
            sector(w, t, level);
            std::vector<uint8_t> first = generate(w);
            int houses_first = houses_on(w);
            sold += houses_first;
            // Generation must hand control back to the normal generator when it is finished.
            EXPECT_EQ(Rand_quick, 0);
            std::vector<uint8_t> again = generate(w);
            // Dropping the level forces the next call to build in newly allocated memory, where no
            // leftover of the earlier passes can make the comparison succeed.
            free_level_cave(&w);
            std::vector<uint8_t> fresh = generate(w);
            // After three generations the count is still that of the first: a house for sale is
            // recognised, not added to the list again.
            EXPECT_EQ(houses_on(w), houses_first) << "terrain " << t << " level " << level;
            for (int y = 0; y < MAX_HGT; y++)
                for (int x = 0; x < MAX_WID; x++) {
                    if (y == 0 || y == MAX_HGT - 1 || x == 0 || x == MAX_WID - 1) {
                        ASSERT_EQ(feat(fresh, y, x), FEAT_BORDER) << y << "," << x;
                        ASSERT_EQ(feat(again, y, x), FEAT_BORDER) << y << "," << x;
                        continue;
                    }
                    // The ring just inside the border, where a level blends toward its neighbours,
                    // is left out of the comparison. Rows 2 to MAX_HGT - 3 and columns 2 to
                    // MAX_WID - 3 are compared.
                    if (y < 2 || y > MAX_HGT - 3 || x < 2 || x > MAX_WID - 3)
                        continue;
                    ASSERT_EQ(feat(first, y, x), feat(again, y, x))
                        << "terrain " << t << " level " << level << " at " << y << "," << x;
                    ASSERT_EQ(feat(first, y, x), feat(fresh, y, x))
                        << "terrain " << t << " level " << level << " at " << y << "," << x;
                }
            // Each house's door carries its own owner record.
            level_cave c = find_level_cave(&w);
            // The list still holds the houses of sectors handled earlier, whose coordinates mean
            // nothing on this level.
            for (int i = 0; i < num_houses; i++) {
                if (!(houses[i].wpos == w))
                    continue;
                const grid_cell_type *door = &c[houses[i].dy][houses[i].dx];
                EXPECT_EQ(door->feature, FEAT_HOUSE_DOOR);
                const grid_special_type *s = find_grid_special(door, SPECIAL_HOUSE_DOOR);
                // Fatal, because the next line reads through the pointer.
                ASSERT_NE(s, nullptr);
                // The grids are new but the house record is old, so the rebuilt door has to be
                // tied to the very same owner record, not to a copy.
                EXPECT_EQ(s->data.ptr, houses[i].owner_record);
            }
            free_level_cave(&w);
        }
    }
    // Without at least one house, the count and door checks above would pass with nothing to look
    // at.
    EXPECT_GT(sold, 0) << "no house for sale near a town";
}

TEST_F(Wilderness, EdgesBlendOnlyTowardNeighboursThatExist)
{
    // The north-east corner of the world, waste land between two lakes.
    worldpos w = at(63, 63);
    sector(w, TERRAIN_WASTE, 8);
    sector(at(62, 63), TERRAIN_LAKE, 8);
    // World rows grow northward while level rows grow southward. Sector (63, 62) is therefore the
    // southern neighbour and meets this level along row MAX_HGT - 2.
    sector(at(63, 62), TERRAIN_LAKE, 8);
    std::vector<uint8_t> f = generate(w);
    int south = 0, west = 0;
    // The corners are left out, since a corner grid belongs to two edges at once.
    for (int x = 2; x <= MAX_WID - 3; x++) {
        // There is no sector to the north, so no lake water may show along the top; the column
        // check below does the same for the east.
        EXPECT_NE(feat(f, 1, x), FEAT_SHAL_WATER) << x;
        south += feat(f, MAX_HGT - 2, x) == FEAT_SHAL_WATER;
    }
    for (int y = 2; y <= MAX_HGT - 3; y++) {
        EXPECT_NE(feat(f, y, MAX_WID - 2), FEAT_SHAL_WATER) << y;
        west += feat(f, y, 1) == FEAT_SHAL_WATER;
    }
    // Only a lower bound is asked, as the blend need not cover the whole edge. The west side is
    // also the shorter one.
    EXPECT_GT(south, 20);
    EXPECT_GT(west, 5);
}

TEST_F(Wilderness, TheStaircasesOfATowerAndADungeonStandAtTheirSpots)
{
    worldpos w = at(44, 12);
    sector(w, TERRAIN_FOREST, 8);
    // The boolean selects the kind: true adds the tower, false the dungeon. The sector needs both
    // for the two staircases.
    adddungeon(&w, 1, 5, 0, 0, nullptr, nullptr, true, 0);
    adddungeon(&w, 1, 5, 0, 0, nullptr, nullptr, false, 0);
    wild_sector_type *s = &wild_grid[12][44];
    // Fatal, because the tower is dereferenced further down.
    ASSERT_TRUE(s->tower && s->dungeon);
    // The spots are set after the stacks are added and before generate(), which reads them while
    // it builds the level.
    s->up_y = 30;
    s->up_x = 100;
    s->down_y = 40;
    s->down_x = 150;
    std::vector<uint8_t> f = generate(w);
    EXPECT_EQ(feat(f, 30, 100), FEAT_UP_STAIR);
    EXPECT_EQ(feat(f, 40, 150), FEAT_DOWN_STAIR);
    // A tower that refuses entry by stairs shows none.
    s->tower->flags2 |= DF2_NO_ENTRY_STAIR;
    // The level is still in memory, so this rebuild also has to replace the staircase drawn by the
    // previous one.
    f = generate(w);
    EXPECT_NE(feat(f, 30, 100), FEAT_UP_STAIR);
    EXPECT_EQ(feat(f, 40, 150), FEAT_DOWN_STAIR);
}

TEST_F(Wilderness, ALakeGetsNoMonstersAndASwampTwentyOnTheFirstGenerationOnly)
{
    // One race that swims and lives in swamps: the lake's filter would take
    // it too.
    monster_race_type &newt = wild_only(1, "marsh newt", 'S', RF8_WILD_SWAMP);
    newt.flags7 |= RF7_CAN_SWIM;
    build_table();
    // Two sectors at the same level, so the terrain is what separates 0 monsters from 20.
    worldpos lake = at(30, 5), swamp = at(31, 5);
    sector(lake, TERRAIN_LAKE, 8);
    sector(swamp, TERRAIN_SWAMP, 8);
    generate(lake);
    EXPECT_EQ(count_on(lake), 0);
    generate(swamp);
    EXPECT_EQ(count_on(swamp), 20);
    // These flags are kept in the world grid, not in the level, and are what stops a later
    // generation from populating the sector again.
    EXPECT_EQ(wild_grid[5][31].flags & (WILD_OBJECTS_DONE | WILD_MONSTERS_DONE),
              WILD_OBJECTS_DONE | WILD_MONSTERS_DONE);
    // Twenty again and not forty, as the sector is already marked as done.
    generate(swamp);
    EXPECT_EQ(count_on(swamp), 20);
    // Populating a level chooses races through these hooks. Both must be back at their defaults,
    // or later choices elsewhere would still be filtered for the swamp.
    EXPECT_EQ(race_hook, race_lives_in_dungeon);
    EXPECT_EQ(terrain_race_hook, nullptr);
}

TEST_F(Wilderness, AWildOnlyRaceOfTheTerrainComesEvenAfterAnEscortAndASummonElsewhere)
{
    wild_only(1, "meadow vole", 'r', RF8_WILD_GRASS);
    monster_race_type &lord = dungeon_race(2, "orc captain", 1, 'o');
    lord.flags1 |= RF1_ESCORT;
    dungeon_race(3, "orc", 1, 'o');
    build_table();
    worldpos deep = floor_at(1);
    // Placing an escort and then summoning both narrow the choice of races for a while. Doing so
    // on another level first shows whether any of that is left behind to keep the vole from the
    // grass land.
    ASSERT_TRUE(place_monster_with_company(&deep, 30, 90, 2, false, true, 0, 0));
    add_player(deep, 30, 30);
    summon_monster_kind(&deep, 30, 30, 1, 0, SUMMON_ANY, 0, 0);

    worldpos grass = at(12, 40);
    sector(grass, TERRAIN_GRASS, 8);
    generate(grass);
    // Everything that is not a vole is counted before the extra spawns, so the later comparison
    // shows whether these five calls brought in another race.
    int others = count_on(grass) - count_on(grass, 1);
    spawn_level = 1;
    for (int i = 0; i < 5; i++)
        spawn_wild_monster(&grass);
    EXPECT_GT(count_on(grass, 1), 0);
    EXPECT_EQ(count_on(grass) - count_on(grass, 1), others) << "only the vole fits grass land";
    EXPECT_EQ(race_hook, race_lives_in_dungeon);
    EXPECT_EQ(terrain_race_hook, nullptr);

    // The sector kept apart by the tournament gets none.
    sector00separation = 1;
    worldpos corner = at(0, 0);
    sector(corner, TERRAIN_GRASS, 8);
    // Marked as already populated, so generate() adds nothing and the count depends on
    // spawn_wild_monster() alone.
    wild_grid[0][0].flags = WILD_MONSTERS_DONE;
    generate(corner);
    spawn_wild_monster(&corner);
    EXPECT_EQ(count_on(corner), 0);
    worldpos gone = at(3, 3);
    spawn_wild_monster(&gone);   // not in memory: nothing
}

TEST_F(Wilderness, DwellersComeWithTheFirstGenerationOnly)
{
    // People who own dwellings and vermin that take the deserted ones; no
    // race fits the grass land itself.
    wild_only(1, "cottager", 'p', 0);
    wild_only(2, "cellar rat", 'r', 0).flags3 |= RF3_ANIMAL;
    build_table();
    worldpos w = {};
    int first = 0;
    // Not every grass sector has an inhabited dwelling, so row 50 is searched until one does. The
    // loop stops before w is changed again, which leaves w at the sector that was found.
    for (int x = 0; x < MAX_WILD_X && !first; x++) {
        w = at(x, 50);
        sector(w, TERRAIN_GRASS, 2);
        generate(w);
        first = count_on(w);
    }
    ASSERT_GT(first, 0) << "no dwelling with people on any grass sector of row 50";
    generate(w);
    EXPECT_EQ(count_on(w), first);
    // The done flags outlast the level's memory, so even a newly allocated level must not bring a
    // second set of dwellers.
    free_level_cave(&w);
    generate(w);
    EXPECT_EQ(count_on(w), first);
}

TEST_F(Wilderness, FreeRectanglesNeverOverlap)
{
    worldpos w = at(8, 8);
    sector(w, TERRAIN_GRASS, 8);
    // The level is allocated but not generated, then filled with plain grass, so that nothing but
    // the rectangles themselves can get in the way.
    alloc_level_cave(&w);
    level_cave c = find_level_cave(&w);
    for (int y = 0; y < MAX_HGT; y++)
        for (int x = 0; x < MAX_WID; x++)
            set_grid_feature(c, y, x, FEAT_GRASS);
    int x1, y1, x2, y2;
    // Centred: the corners, or a clean refusal off the inner part.
    ASSERT_TRUE(find_free_rectangle(&w, &x1, &y1, &x2, &y2, 11, 5, 50, 20));
    // Both corners are inclusive. Width 11 around column 50 reaches 5 to each side, 45 to 55, and
    // height 5 around row 20 reaches 2, 18 to 22.
    EXPECT_EQ(x1, 45);
    EXPECT_EQ(y1, 18);
    EXPECT_EQ(x2, 55);
    EXPECT_EQ(y2, 22);
    // A granted rectangle marks its grids with CELL_XTRA, and later requests are refused there.
    EXPECT_TRUE(c[20][50].info & CELL_XTRA);
    // Around (52, 21) it would cover columns 47 to 57 and rows 19 to 23, which cuts into the
    // rectangle just taken. A refusal sets the corners to -1.
    EXPECT_FALSE(find_free_rectangle(&w, &x1, &y1, &x2, &y2, 11, 5, 52, 21));
    EXPECT_EQ(x1, -1);
    EXPECT_EQ(y2, -1);
    // Around column 3 the left side would fall at -2, off the level.
    EXPECT_FALSE(find_free_rectangle(&w, &x1, &y1, &x2, &y2, 11, 5, 3, 20));
    // A centre of -1, -1 asks for a random spot, but 300 columns do not fit anywhere.
    EXPECT_FALSE(find_free_rectangle(&w, &x1, &y1, &x2, &y2, 300, 5, -1, -1));
    EXPECT_EQ(x1, -1);

    // Random ones fill the level without ever sharing a grid.
    std::vector<int> owner(MAX_HGT * MAX_WID, 0);
    for (int n = 1; n <= 40; n++) {
        // A refusal is no failure here: as the level fills up, a random spot may not be found.
        if (!find_free_rectangle(&w, &x1, &y1, &x2, &y2, 20, 8, -1, -1))
            continue;
        for (int y = y1; y <= y2; y++)
            for (int x = x1; x <= x2; x++) {
                // A number other than 0 means that an earlier rectangle of this loop already holds
                // the grid.
                ASSERT_EQ(owner[y * MAX_WID + x], 0) << y << "," << x;
                ASSERT_TRUE(x >= 2 && x <= 194 && y >= 2 && y <= 62);
                owner[y * MAX_WID + x] = n;
            }
    }
    worldpos gone = at(9, 9);
    // No level is in memory for this sector, so there is nothing to search and the request is
    // refused.
    EXPECT_FALSE(find_free_rectangle(&gone, &x1, &y1, &x2, &y2, 5, 5, -1, -1));
}

}  // namespace
