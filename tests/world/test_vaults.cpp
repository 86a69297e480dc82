// The special rooms on a hand-made floor: pits and nests, vaults from plans,
// the height map and its carving, and the random vaults.

#include "core/log.h"
#include "core/rand.h"
#include "data/config.h"
#include "data/info_monsters.h"
#include "data/info_objects.h"
#include "data/info_terrain.h"
#include "data/init.h"
#include "data/parse.h"
#include "monster/monster.h"
#include "monster/monster_race.h"
#include "monster/monster_select.h"
#include "object/object.h"
#include "object/object_make.h"
#include "monster/monster_place.h"
#include "support/fixtures.h"
#include "support/game_data_file.h"
#include "world/cave.h"
#include "world/grid_special.h"
#include "world/level_alloc.h"
#include "world/level_gen.h"
#include "world/rooms.h"
#include "world/tunnels.h"
#include "world/vaults.h"
#include "world/world_tables.h"
#include "world/worldpos.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <algorithm>
#include <vector>

namespace {

constexpr int SX = 7;

class VaultTest : public ::testing::Test {
protected:
    temp_dir dir;
    worldpos w = {SX, 1, -1};
    generation_scratch_type scratch{};
    level_cave cave = nullptr;

    void SetUp() override
    {
        log_open_at(dir.file("quorvex.log").c_str());
        ASSERT_TRUE(load_game_file(alloc_f_info, parse_f_info, "f_info.txt"));
        for (int i = 0; i < WORLD_FEATURE_COUNT; i++)
            world_feature_flags[i] = f_info[i].flags;
        std::memset(wild_grid, 0, sizeof wild_grid);
        reset_server_opts();
        o_max = 1;
        m_max = 1;
        worldpos top = {SX, 1, 0};
        adddungeon(&top, 1, 3, 0, 0, nullptr, nullptr, false, 0);
        ASSERT_NE(wild_grid[1][SX].dungeon, nullptr);
        alloc_level_cave(&w);
        cave = find_level_cave(&w);
        for (int y = 0; y < MAX_HGT; y++)
            for (int x = 0; x < MAX_WID; x++) {
                bool edge = y == 0 || x == 0 || y == MAX_HGT - 1 || x == MAX_WID - 1;
                set_grid_feature(cave, y, x, edge ? FEAT_PERM_SOLID : FEAT_GRANITE);
            }
        for (int i = 0; i < 100; i++) {
            floor_feature_mix[i] = FEAT_FLOOR;
            fill_feature_mix[i] = FEAT_GRANITE;
        }
        outer_wall_feature = FEAT_WALL_OUTER;
        inner_wall_feature = FEAT_WALL_INNER;
        stack_floor_type *fl = find_stack_floor(&w);
        fl->height = MAX_HGT;
        fl->width = MAX_WID;
        fl->flags = 0;
        scratch.floor = fl;
        scratch.height = MAX_HGT;
        scratch.width = MAX_WID;
        scratch.block_rows = GEN_BLOCK_ROWS;
        scratch.block_cols = GEN_BLOCK_COLS;
        set_depth(20);
        gen_scratch = &scratch;
        generating_level = true;
        seed(1);
    }

    void TearDown() override
    {
        gen_scratch = nullptr;
        generating_level = false;
        free_level_cave(&w);
        worldpos top = {SX, 1, 0};
        remove_level_stack(&top, false);
        alloc_v_info();
        log_close_all();
    }

    void set_depth(int depth)
    {
        scratch.depth = depth;
        spawn_level = (int16_t)depth;
        object_generation_level = (int16_t)depth;
    }

    static void seed(uint32_t s)
    {
        Rand_quick = 0;
        Rand_index = 0;
        rand_seed_table(s);
    }

    std::string log_text() { return read_file(dir.file("quorvex.log")); }

    // A bare floor with no monster, and the seed for what is built on it.
    void fresh_floor(uint32_t s)
    {
        seed(s);
        clear_floor();
        reset_monster_list();
    }

    // The inside of the floor back to bare granite, free blocks and no pit.
    void clear_floor()
    {
        for (int y = 1; y < MAX_HGT - 1; y++)
            for (int x = 1; x < MAX_WID - 1; x++) {
                grid_cell_type &c = cave[y][x];
                while (c.specials)
                    remove_grid_special(&c, c.specials);
                set_grid_feature(cave, y, x, FEAT_GRANITE);
                c.info = 0;
                c.occupant = 0;
            }
        std::memset(scratch.block_used, 0, sizeof scratch.block_used);
        scratch.crowded = 0;
        scratch.room_count = 0;
    }

    // Plans of our own in place of the shipped table.
    void load_plans(const std::string &text)
    {
        std::string path = dir.file("v_info.txt");
        FILE *fp = std::fopen(path.c_str(), "w");
        ASSERT_NE(fp, nullptr);
        std::fputs(("V:4.4.0\n" + text).c_str(), fp);
        std::fclose(fp);
        alloc_v_info();
        fp = std::fopen(path.c_str(), "r");
        char buf[PARSE_LINE_SIZE];
        int err = parse_v_info(fp, buf);
        std::fclose(fp);
        ASSERT_EQ(err, 0);
    }

    char glyph(int y, int x) const
    {
        const grid_cell_type &c = cave[y][x];
        switch (c.feature) {
        case FEAT_GRANITE: return ' ';
        case FEAT_WALL_INNER: return '#';
        case FEAT_WALL_OUTER: return '%';
        case FEAT_PERM_MAZE: return 'X';
        case FEAT_GATE: return '0';
        default: return gen_feat_is(c.feature, FF_FLOOR) ? '.' : '?';
        }
    }

    std::vector<std::string> picture(int y1, int x1, int y2, int x2) const
    {
        std::vector<std::string> rows;
        for (int y = y1; y <= y2; y++) {
            std::string row;
            for (int x = x1; x <= x2; x++)
                row += glyph(y, x);
            rows.push_back(row);
        }
        return rows;
    }

    int monsters_in(int y1, int x1, int y2, int x2) const
    {
        int n = 0;
        for (int y = y1; y <= y2; y++)
            for (int x = x1; x <= x2; x++)
                n += cave[y][x].occupant > 0;
        return n;
    }
};

// The shipped races and object kinds, with their allocation tables, for the
// rooms that place monsters and objects.
void load_races_and_objects()
{
    ASSERT_TRUE(load_game_file(alloc_k_info, parse_k_info, "k_info.txt"));
    ASSERT_TRUE(load_game_file(alloc_a_info, parse_a_info, "a_info.txt"));
    ASSERT_TRUE(load_game_file(alloc_e_info, parse_e_info, "e_info.txt"));
    ASSERT_TRUE(load_game_file(alloc_r_info, parse_r_info, "r_info.txt"));
    ASSERT_TRUE(load_game_file(alloc_re_info, parse_re_info, "re_info.txt"));
    init_other_arrays();
    init_alloc_tables();
    filter_monster_table();
    reset_monster_list();
}


TEST(PitLayout, EachGridOfTheInnerPartHasItsRing)
{
    // Rows yc - 2 to yc + 2, columns xc - 9 to xc + 9.
    const char *rings[5] = {
        "0000000000000000000", "0112233455543322110", "0112233467643322110",
        "0112233455543322110", "0000000000000000000",
    };
    for (int dy = -2; dy <= 2; dy++)
        for (int dx = -9; dx <= 9; dx++)
            EXPECT_EQ(pit_slot_of(dy, dx), rings[dy + 2][dx + 9] - '0') << dy << "," << dx;
    EXPECT_EQ(pit_slot_of(3, 0), -1);
    EXPECT_EQ(pit_slot_of(0, 10), -1);
}

TEST(PitLayout, GiantPitsMoveTheirGreatestRacesToTheCentre)
{
    constexpr int G = R_IDX_THUNDERHEAD_GIANT, T = R_IDX_OBSIDIAN_TITAN,
                  E = R_IDX_ELDER_WORLD_SHAPER;
    struct {
        std::vector<int> in, out;
    } cases[] = {
        // None of the three: the slots stay as chosen.
        {{1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}},
        // The run up to the world-shaper moves so that it ends in the centre.
        {{1, 2, 3, E, 5, 6, 7, 8}, {0, 0, 0, 0, 1, 2, 3, E}},
        // The titan then ends next to it.
        {{1, 2, T, 4, 5, E, 7, 8}, {0, 0, 0, 0, 1, 2, T, E}},
        // The thunderhead goes next to a titan in the centre ...
        {{1, G, 3, 4, 5, 6, 7, T}, {0, 0, 0, 0, 0, 1, G, T}},
        // ... and to the centre when neither of the others came.
        {{1, 2, G, 4, 5, 6, 7, 8}, {0, 0, 0, 0, 0, 1, 2, G}},
    };
    for (const auto &c : cases) {
        int slots[8];
        std::copy(c.in.begin(), c.in.end(), slots);
        arrange_giant_pit(slots);
        EXPECT_EQ(std::vector<int>(slots, slots + 8), c.out);
    }
    // With the titan already beside the world-shaper, the thunderhead's run
    // ends on the titan's slot, half the time as a second titan.
    std::set<int> sixth;
    for (uint32_t s = 1; s <= 40; s++) {
        rand_seed_table(s);
        int slots[8] = {G, 2, 3, 4, 5, 6, T, E};
        arrange_giant_pit(slots);
        EXPECT_EQ(std::vector<int>(slots, slots + 8),
                  (std::vector<int>{0, 0, 0, 0, 0, 0, slots[6], E}));
        sixth.insert(slots[6]);
    }
    EXPECT_EQ(sixth, (std::set<int>{G, T}));
}

// Without a race the filter could give, the pit and the nest log "EMPTY" and
// keep their two rings of walls and their secret door, with no monster.
TEST_F(VaultTest, APitOrNestWithNothingToDrawStaysEmpty)
{
    int16_t saved = monster_alloc_count;
    monster_alloc_count = 0;
    for (int kind : {ROOM_NEST, ROOM_PIT}) {
        SCOPED_TRACE(kind);
        clear_floor();
        EXPECT_TRUE(build_room_of_kind(&w, 2, 8, kind, 0));
        EXPECT_TRUE(scratch.crowded);
        int yc = 27, xc = 93;
        std::vector<std::string> pic = picture(yc - 5, xc - 12, yc + 5, xc + 12);
        int doors = 0;
        for (int y = yc - 3; y <= yc + 3; y++)
            for (int x = xc - 10; x <= xc + 10; x++)
                doors += find_grid_special(&cave[y][x], SPECIAL_SECRET_DOOR) != nullptr;
        EXPECT_EQ(doors, 1);
        EXPECT_EQ(pic[0], std::string(25, '%'));
        EXPECT_EQ(pic[10], std::string(25, '%'));
        EXPECT_EQ(pic[5][0], '%');
        EXPECT_EQ(pic[5][24], '%');
        EXPECT_EQ(pic[1], "%.......................%");
        EXPECT_EQ(pic[5].substr(3, 19).find_first_not_of("."), std::string::npos) << pic[5];
        EXPECT_EQ(monsters_in(yc - 5, xc - 12, yc + 5, xc + 12), 0);
        // A second pit or nest on the floor is refused.
        EXPECT_FALSE(build_room_of_kind(&w, 0, 2, kind, 0));
    }
    monster_alloc_count = saved;
    std::string log = log_text();
    EXPECT_NE(log.find("EMPTY\nEMPTY\n"), std::string::npos) << log;
}

// A shallow pit holds orcs (or, on any floor, one time in ten, water races).
TEST_F(VaultTest, AShallowPitHoldsOrcs)
{
    load_races_and_objects();
    set_depth(5);
    int full = 0;
    for (uint32_t s = 1; s <= 6; s++) {
        fresh_floor(s);
        build_monster_pit(&w, 2, 8);
        int orcs = 0, others = 0;
        for (int y = 25; y <= 29; y++)
            for (int x = 84; x <= 102; x++) {
                int m = cave[y][x].occupant;
                if (m <= 0)
                    continue;
                const monster_race_type *r = &r_info[monster_list[m].r_idx];
                (r->d_char == 'o' ? orcs : others) += 1;
                EXPECT_TRUE(r->d_char == 'o' || (r->flags7 & RF7_AQUATIC)) << r_name + r->name;
            }
        full += orcs > 40;
        (void)others;
    }
    EXPECT_GT(full, 0);
}

// A nest fills its inner part with the races it drew, uniques among them
// allowed; nothing stands outside the inner part.
TEST_F(VaultTest, ANestFillsItsInnerPart)
{
    load_races_and_objects();
    set_depth(5);
    int full = 0;
    for (uint32_t s = 1; s <= 6; s++) {
        fresh_floor(s);
        build_monster_nest(&w, 2, 8);
        int inside = monsters_in(25, 84, 29, 102);
        EXPECT_EQ(monsters_in(22, 81, 32, 105), inside);
        full += inside > 40;
    }
    EXPECT_GT(full, 0);
}

// The eight ways of laying a plan down: each mirror and the turn map every
// character to its own grid.
TEST_F(VaultTest, APlanIsLaidDownMirroredAndTurned)
{
    load_plans("N:1:Corner\nX:7:1:2:3\nD:#%%\nD:...\n");
    const std::vector<std::vector<std::string>> layouts = {
        {"     ", " #%% ", " ... ", "     ", "     "}, // as drawn
        {"     ", " %%# ", " ... ", "     ", "     "}, // mirrored left to right
        {"     ", "     ", " ... ", " #%% ", "     "}, // mirrored upside down
        {"     ", "     ", " ... ", " %%# ", "     "}, // both
        {"     ", " #.  ", " %.  ", " %.  ", "     "}, // turned
        {"     ", "  .# ", "  .% ", "  .% ", "     "}, // turned, mirrored left to right
        {"     ", " %.  ", " %.  ", " #.  ", "     "}, // turned, upside down
        {"     ", "  .% ", "  .% ", "  .# ", "     "}, // turned, both
    };
    std::map<int, int> seen;
    for (uint32_t s = 1; s <= 400; s++) {
        seed(s);
        for (int y = 18; y <= 22; y++)
            for (int x = 48; x <= 52; x++)
                set_grid_feature(cave, y, x, FEAT_GRANITE);
        ASSERT_TRUE(build_vault_plan(&w, 20, 50, 1, 0));
        std::vector<std::string> pic = picture(18, 48, 22, 52);
        int which = -1;
        for (size_t i = 0; i < layouts.size(); i++)
            if (pic == layouts[i])
                which = (int)i;
        ASSERT_GE(which, 0) << "seed " << s << ":\n" << pic[0] << "\n" << pic[1] << "\n"
                            << pic[2] << "\n" << pic[3] << "\n" << pic[4];
        seen[which]++;
    }
    EXPECT_EQ(seen.size(), 8u);
    // Every grid of a plan is vault and room.
    EXPECT_TRUE(cave[20][50].info & CELL_VAULT);
    EXPECT_TRUE(cave[20][50].info & CELL_ROOM);
}

TEST_F(VaultTest, APlanReachingPastTheEdgeKeepsTheGridsInside)
{
    load_plans("N:1:Bar\nX:7:1:3:5\nF:NO_MIRROR | NO_ROTATE\nD:#####\nD:#...#\nD:#####\n");
    // Origin (1, 194): columns 197 and 198 are dropped.
    ASSERT_TRUE(build_vault_plan(&w, 2, 196, 1, 0));
    EXPECT_EQ(picture(1, 193, 3, 197),
              (std::vector<std::string>{" ###?", " #..?", " ###?"}));
    // Origin row 0 lies off the level: nothing is built.
    std::vector<std::string> before = picture(0, 40, 3, 60);
    ASSERT_TRUE(build_vault_plan(&w, 1, 50, 1, 0));
    EXPECT_EQ(picture(0, 40, 3, 60), before);
    // On a smaller floor its own edge counts.
    scratch.height = 22;
    scratch.width = 66;
    ASSERT_TRUE(build_vault_plan(&w, 20, 64, 1, 0));
    EXPECT_EQ(picture(19, 61, 21, 65), (std::vector<std::string>{" ### ", " #.. ", "     "}));
}

TEST_F(VaultTest, GatesOfOneDigitAllLeadToTheFirst)
{
    load_plans("N:1:Gates\nX:7:1:1:5\nF:NO_MIRROR | NO_ROTATE\nD:0.0.0\n");
    ASSERT_TRUE(build_vault_plan(&w, 10, 50, 1, 0));
    auto target = [&](int x) {
        const grid_special_type *g = find_grid_special(&cave[10][x], SPECIAL_GATE);
        return g ? std::make_pair((int)g->data.bytes[0], (int)g->data.bytes[1])
                 : std::make_pair(-1, -1);
    };
    for (int x : {48, 50, 52})
        EXPECT_EQ(cave[10][x].feature, FEAT_GATE);
    EXPECT_EQ(target(48), std::make_pair(10, 52));
    EXPECT_EQ(target(50), std::make_pair(10, 48));
    EXPECT_EQ(target(52), std::make_pair(10, 48));
    // Builds over those grids find gates there and say so: once on a set's
    // first grid, once on a later one (whose set then keeps its first two).
    ASSERT_TRUE(build_vault_plan(&w, 10, 50, 1, 0));
    ASSERT_TRUE(build_vault_plan(&w, 10, 46, 1, 0));
    EXPECT_EQ(target(44), std::make_pair(10, 46));
    EXPECT_EQ(target(46), std::make_pair(10, 44));
    std::string log = log_text();
    EXPECT_NE(log.find("oops, vault between gates generation failed(1st: "), std::string::npos)
        << log;
    EXPECT_NE(log.find("oops, vault between gates generation failed(2nd: "), std::string::npos);
    EXPECT_EQ(target(48), std::make_pair(10, 52));
}

TEST_F(VaultTest, AnXSealsEveryGridOfThePlanButTheBlanks)
{
    load_plans("N:1:Sealed\nX:7:1:2:3\nF:NO_MIRROR | NO_ROTATE\nD:X. \nD:.%.\n"
               "N:2:Open\nX:7:1:2:3\nF:NO_MIRROR | NO_ROTATE\nD:#. \nD:.%.\n");
    ASSERT_TRUE(build_vault_plan(&w, 10, 50, 1, 0));
    ASSERT_TRUE(build_vault_plan(&w, 30, 50, 2, 0));
    for (int r = 0; r < 2; r++)
        for (int k = 0; k < 3; k++) {
            bool blank = r == 0 && k == 2;
            EXPECT_EQ((cave[9 + r][49 + k].info & CELL_PERMANENT_VAULT) != 0, !blank) << r << k;
            EXPECT_FALSE(cave[29 + r][49 + k].info & CELL_PERMANENT_VAULT) << r << k;
        }
    EXPECT_EQ(cave[9][49].feature, FEAT_PERM_MAZE);
}

TEST_F(VaultTest, PlansThatCannotBeReadAreRefused)
{
    load_plans("N:1:Short\nX:7:1:2:3\nD:#%%\nD:..\n");
    std::vector<std::string> before = picture(5, 45, 15, 55);
    EXPECT_FALSE(build_vault_plan(&w, 10, 50, 1, 0));
    for (int v : {0, -1, 2, MAX_V_IDX, 100000})
        EXPECT_FALSE(build_vault_plan(&w, 10, 50, v, 0)) << v;
    EXPECT_EQ(picture(5, 45, 15, 55), before);
    std::string log = log_text();
    EXPECT_NE(log.find("Vault plan 1 is refused: its map holds 5 of 6 characters.\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("There is no vault plan 256.\n"), std::string::npos);
    // Neither vault kind has a plan it could build: the room choice goes on.
    EXPECT_FALSE(build_room_of_kind(&w, 2, 8, ROOM_LESSER_VAULT, 0));
    EXPECT_FALSE(build_room_of_kind(&w, 2, 8, ROOM_GREATER_VAULT, 0));
    EXPECT_EQ(scratch.room_count, 0);
}

TEST_F(VaultTest, TheShippedPlansAreAllBuilt)
{
    ASSERT_TRUE(load_game_file(alloc_v_info, parse_v_info, "v_info.txt"));
    set_depth(60);
    int plans = 0;
    for (int v = 1; v < MAX_V_IDX; v++) {
        if (!v_info[v].vault_kind)
            continue;
        plans++;
        EXPECT_TRUE(build_vault_plan(&w, 33, 99, v, 0)) << v;
    }
    EXPECT_GE(plans, 31);
    EXPECT_EQ(log_text().find("refused"), std::string::npos) << log_text();
}

// A hive at depth 200 repeats often, yet each position is built once: a
// second build over one would find its gate there already.
// While the game data holds still the plans are sorted by kind once: a vault
// room of each kind chooses the plan it chooses at any other time, with the
// same grids and draws, and a kind that no plan has builds nothing.
TEST_F(VaultTest, AVaultRoomChoosesItsPlanAlikeWhileTheDataHoldsStill)
{
    ASSERT_TRUE(load_game_file(alloc_v_info, parse_v_info, "v_info.txt"));
    set_depth(60);
    std::vector<int> kinds;
    for (int v = 1; v < MAX_V_IDX; v++)
        if (v_info[v].vault_kind &&
            std::find(kinds.begin(), kinds.end(), v_info[v].vault_kind) == kinds.end())
            kinds.push_back(v_info[v].vault_kind);
    ASSERT_GE(kinds.size(), 2u);
    int none = 0;
    while (std::find(kinds.begin(), kinds.end(), none) != kinds.end())
        none++;
    kinds.push_back(none);
    auto build = [&](int kind, uint32_t s) {
        fresh_floor(s);
        bool built = build_vault_room(&w, 3, 9, kind, 0);
        std::vector<int> made;
        for (int y = 0; y < MAX_HGT; y++)
            for (int x = 0; x < MAX_WID; x++)
                made.push_back(cave[y][x].feature * 65536 + cave[y][x].info);
        made.push_back(built);
        made.push_back(rand_int(1 << 28));
        return made;
    };
    std::vector<std::vector<int>> plain;
    for (int kind : kinds)
        plain.push_back(build(kind, 500u + (uint32_t)kind));
    game_data_fixed_scope still;
    for (int round = 0; round < 2; round++)
        for (size_t k = 0; k < kinds.size(); k++)
            EXPECT_TRUE(build(kinds[k], 500u + (uint32_t)kinds[k]) == plain[k])
                << "kind " << kinds[k] << ", round " << round;
    EXPECT_EQ(plain.back()[(size_t)MAX_HGT * MAX_WID], 0) << "kind " << none;
}

TEST_F(VaultTest, AHiveBuildsEachPositionOnce)
{
    load_plans("N:1:Cell\nX:7:1:3:3\nF:HIVES\nD:%%%\nD:%0%\nD:%%%\n");
    set_depth(200);
    int most = 0;
    for (uint32_t s = 1; s <= 5; s++) {
        seed(s);
        clear_floor();
        ASSERT_TRUE(build_vault_plan(&w, 5, 5, 1, 0));
        int gates = 0;
        for (int y = 1; y < MAX_HGT - 1; y++)
            for (int x = 1; x < MAX_WID - 1; x++)
                if (cave[y][x].feature == FEAT_GATE) {
                    gates++;
                    EXPECT_EQ((y - 5) % 3, 0);
                    EXPECT_EQ((x - 5) % 3, 0);
                }
        most = std::max(most, gates);
    }
    EXPECT_GT(most, 10);
    EXPECT_EQ(log_text().find("oops"), std::string::npos) << log_text();
}

TEST_F(VaultTest, HeightMapsAreClampedAndStayInRange)
{
    struct {
        int size, used;
    } cases[] = {{2, 4}, {3, 4}, {255, 254}, {300, 254}, {17, 16}};
    for (const auto &c : cases)
        for (int rough : {1, 32}) {
            seed((uint32_t)(c.size * 7 + rough));
            ASSERT_TRUE(make_height_map(&w, 33, 99, c.size, c.size, 2, rough, 10));
            for (int y = 0; y <= c.used; y++)
                for (int x = 0; x <= c.used; x++) {
                    int h = height_map_at(y, x);
                    ASSERT_GE(h, 0);
                    ASSERT_LE(h, 254) << c.size << " " << y << "," << x;
                }
            EXPECT_EQ(height_map_at(c.used + 1, 0), 255);
            EXPECT_EQ(height_map_at(0, c.used + 1), 255);
            // Only grids of the level are carved, however far the map reaches.
            carve_height_map(&w, 33, 99, c.size, c.size, 10, false, false);
        }
    for (int y = 0; y < MAX_HGT; y++)
        for (int x = 0; x < MAX_WID; x++)
            if (y == 0 || x == 0 || y == MAX_HGT - 1 || x == MAX_WID - 1) {
                ASSERT_EQ(cave[y][x].feature, FEAT_PERM_SOLID) << y << "," << x;
            }
}

// The midpoint rule as it reads plainly: every position of every pass, in
// 1/256 of a grid, sets the grid it falls on when that is still unset. The
// map made passes over the positions that fall on a grid already reached;
// its heights and the draws it makes are the same.
TEST_F(VaultTest, AHeightMapIsTheMidpointRuleVisitedOnce)
{
    struct {
        int xsize, ysize, grid, rough, cutoff;
    } cases[] = {{196, 64, 5, 12, 97}, {64, 196, 10, 3, 40}, {44, 24, 2, 32, 14},
                 {8, 30, 16, 7, 5},    {254, 254, 4, 1, 120}, {5, 9, 1, 20, 2}};
    for (const auto &c : cases) {
        int xsize = std::clamp(c.xsize, 4, 254) & ~1, ysize = std::clamp(c.ysize, 4, 254) & ~1;
        uint32_t s = (uint32_t)(c.xsize * 31 + c.ysize);
        // The plain rule, from the same seed.
        seed(s);
        std::vector<int> h((size_t)(xsize + 1) * (ysize + 1), 255);
        auto at = [&](int ly, int lx) -> int & { return h[(size_t)ly * (xsize + 1) + lx]; };
        auto set = [&](int ly, int lx, int v) {
            if ((ly == 0 || lx == 0 || ly == ysize || lx == xsize) && v <= c.cutoff)
                v = c.cutoff + 1;
            at(ly, lx) = std::clamp(v, 0, 254);
        };
        int m = std::max(xsize, ysize);
        for (int ly : {0, ysize})
            for (int lx : {0, xsize})
                set(ly, lx, m <= c.cutoff ? c.cutoff + 1 : m);
        at(ysize / 2, xsize / 2) = 0;
        int xs = xsize * 256, ys = ysize * 256, xmax = xs, ymax = ys;
        auto gx = [&](int i) { return std::clamp(i / 256, 0, xsize); };
        auto gy = [&](int j) { return std::clamp(j / 256, 0, ysize); };
        for (;;) {
            int xhs = std::max(xs / 2, 1), yhs = std::max(ys / 2, 1);
            bool coarse = c.grid < xs / 512;
            for (int i = xhs; i <= xmax; i += xs)
                for (int j = 0; j <= ymax; j += ys)
                    if (at(gy(j), gx(i)) == 255)
                        set(gy(j), gx(i),
                            coarse ? rand_int(m) + 1
                                   : (at(gy(j), gx(i - xhs)) + at(gy(j), gx(i + xhs))) / 2 +
                                         (rand_int(xs / 256) - xs / 512 + 1) * c.rough / 16);
            for (int j = yhs; j <= ymax; j += ys)
                for (int i = 0; i <= xmax; i += xs)
                    if (at(gy(j), gx(i)) == 255)
                        set(gy(j), gx(i),
                            coarse ? rand_int(m) + 1
                                   : (at(gy(j - yhs), gx(i)) + at(gy(j + yhs), gx(i))) / 2 +
                                         (rand_int(ys / 256) - ys / 512 + 1) * c.rough / 16);
            for (int i = xhs; i <= xmax; i += xs)
                for (int j = yhs; j <= ymax; j += ys)
                    if (at(gy(j), gx(i)) == 255) {
                        int a = gx(i - xhs), b = gx(i + xhs), u = gy(j - yhs), d = gy(j + yhs);
                        set(gy(j), gx(i),
                            coarse ? rand_int(m) + 1
                                   : (at(u, a) + at(u, b) + at(d, a) + at(d, b)) / 4 +
                                         c.rough * ((rand_int(xs / 256) - xs / 512 + 1) * 22 / 256));
                    }
            bool last = xs / 256 < 2 && ys / 256 < 2;
            xs = xhs;
            ys = yhs;
            if (last)
                break;
        }
        uint32_t after = rand_int(1 << 28);

        seed(s);
        ASSERT_TRUE(make_height_map(&w, 33, 99, c.xsize, c.ysize, c.grid, c.rough, c.cutoff));
        for (int ly = 0; ly <= ysize; ly++)
            for (int lx = 0; lx <= xsize; lx++)
                ASSERT_EQ(height_map_at(ly, lx), at(ly, lx))
                    << c.xsize << "x" << c.ysize << " at " << ly << "," << lx;
        EXPECT_EQ(rand_int(1 << 28), after) << c.xsize << "x" << c.ysize;
    }
}

// The carving as it reads plainly: a flood from the centre that meets each
// grid's eight neighbours row by row, marking the rectangle's edge, walls and
// floor as it goes, then a pass over the rectangle's grids on the level. The
// carving made lays its marks before the flood and walks only the level's
// part; its grids and the draws it makes are the same, on the floor being
// built (features laid straight) as elsewhere.
TEST_F(VaultTest, ACarvingIsThePlainFloodAndPass)
{
    for (int i = 0; i < 100; i++) {
        floor_feature_mix[i] = i < 70 ? FEAT_FLOOR : FEAT_SHAL_WATER;
        fill_feature_mix[i] = i < 60 ? FEAT_GRANITE : FEAT_QUARTZ;
    }
    struct {
        int yc, xc, xsize, ysize, grid, rough, cutoff;
        bool light, room;
    } cases[] = {{32, 98, 196, 64, 5, 12, 40, false, false}, {30, 95, 40, 24, 2, 8, 14, true, true},
                 {60, 190, 44, 30, 4, 3, 20, false, true}, {5, 4, 20, 16, 1, 20, 9, true, false},
                 {33, 99, 254, 254, 4, 1, 120, false, false}};
    std::vector<std::pair<int, uint16_t>> start;
    for (int y = 0; y < MAX_HGT; y++)
        for (int x = 0; x < MAX_WID; x++)
            start.push_back({cave[y][x].feature, cave[y][x].info});
    auto restart = [&] {
        for (int y = 0; y < MAX_HGT; y++)
            for (int x = 0; x < MAX_WID; x++) {
                set_grid_feature(cave, y, x, start[(size_t)y * MAX_WID + x].first);
                cave[y][x].info = start[(size_t)y * MAX_WID + x].second;
            }
    };
    for (bool on_floor : {false, true})
        for (const auto &c : cases) {
            scratch.cave = on_floor ? cave : nullptr;
            scratch.wpos = w;
            uint32_t s = (uint32_t)(c.xsize * 31 + c.ysize + on_floor);
            restart();
            seed(s);
            ASSERT_TRUE(make_height_map(&w, c.yc, c.xc, c.xsize, c.ysize, c.grid, c.rough, c.cutoff));
            bool carved = carve_height_map(&w, c.yc, c.xc, c.xsize, c.ysize, c.cutoff, c.light, c.room);
            uint32_t after = rand_int(1 << 28);
            std::vector<std::pair<int, int>> made;
            for (int y = 0; y < MAX_HGT; y++)
                for (int x = 0; x < MAX_WID; x++)
                    made.push_back({cave[y][x].feature, cave[y][x].info});

            // The plain rule, from the same seed and the same map.
            restart();
            seed(s);
            ASSERT_TRUE(make_height_map(&w, c.yc, c.xc, c.xsize, c.ysize, c.grid, c.rough, c.cutoff));
            int xsize = std::clamp(c.xsize, 4, 254) & ~1, ysize = std::clamp(c.ysize, 4, 254) & ~1;
            int y1 = c.yc - ysize / 2, x1 = c.xc - xsize / 2;
            std::vector<int> mark((size_t)(xsize + 1) * (ysize + 1), 0);
            auto mk = [&](int ly, int lx) -> int & { return mark[(size_t)ly * (xsize + 1) + lx]; };
            auto edge = [&](int ly, int lx) { return ly == 0 || lx == 0 || ly == ysize || lx == xsize; };
            std::vector<std::pair<int, int>> todo;
            int count = 0;
            auto visit = [&](int ly, int lx) {
                if (mk(ly, lx))
                    return;
                if (edge(ly, lx)) {
                    mk(ly, lx) = 3;
                    return;
                }
                int y = y1 + ly, x = x1 + lx;
                bool on = gen_in_level(y, x);
                if (!on || height_map_at(ly, lx) > c.cutoff) {
                    mk(ly, lx) = 2;
                    if (on)
                        gen_cave_set_feat(&w, y, x, outer_wall_feature);
                    return;
                }
                mk(ly, lx) = 1;
                place_random_floor(&w, y, x);
                count++;
                todo.push_back({ly, lx});
            };
            visit(ysize / 2, xsize / 2);
            while (!todo.empty()) {
                auto [ly, lx] = todo.back();
                todo.pop_back();
                for (int dy = -1; dy <= 1; dy++)
                    for (int dx = -1; dx <= 1; dx++)
                        visit(ly + dy, lx + dx);
            }
            bool plain_carved = count > 9;
            uint16_t glow = c.light ? CELL_GLOW : 0;
            for (int ly = 0; ly <= ysize; ly++)
                for (int lx = 0; lx <= xsize; lx++) {
                    int y = y1 + ly, x = x1 + lx;
                    if (!gen_in_level(y, x))
                        continue;
                    uint16_t &info = cave[y][x].info;
                    if (!plain_carved) {
                        gen_cave_set_feat(&w, y, x, random_fill_feature());
                        info &= (uint16_t)~(CELL_VAULT | CELL_ROOM);
                        continue;
                    }
                    info &= (uint16_t)~CELL_VAULT;
                    if (!mk(ly, lx)) {
                        gen_cave_set_feat(&w, y, x, random_fill_feature());
                        info &= (uint16_t)~CELL_ROOM;
                    } else if (edge(ly, lx) || mk(ly, lx) == 2) {
                        gen_cave_set_feat(&w, y, x, c.room ? outer_wall_feature : random_fill_feature());
                        info = c.room ? (uint16_t)(info | CELL_ROOM | glow)
                                      : (uint16_t)((info & ~CELL_ROOM) | glow);
                    } else {
                        info |= (uint16_t)(glow | (c.room ? CELL_ROOM : 0));
                    }
                }
            EXPECT_EQ(carved, plain_carved);
            EXPECT_EQ(rand_int(1 << 28), after) << c.xsize << "x" << c.ysize;
            for (int y = 0; y < MAX_HGT; y++)
                for (int x = 0; x < MAX_WID; x++)
                    ASSERT_EQ(made[(size_t)y * MAX_WID + x],
                              std::make_pair((int)cave[y][x].feature, (int)cave[y][x].info))
                        << c.xsize << "x" << c.ysize << " on floor " << on_floor << " at " << y
                        << "," << x;
        }
    scratch.cave = nullptr;
}

// A room's floor laid on the floor being built, a row at a time, is the
// floor laid grid by grid elsewhere: the same features, bits and draws,
// for rooms inside the floor, reaching past the grid array and cut off by a
// small floor's border.
TEST_F(VaultTest, ARoomsFloorIsLaidAsGridByGrid)
{
    for (int i = 0; i < 100; i++)
        floor_feature_mix[i] = i < 55 ? FEAT_FLOOR : i < 90 ? FEAT_SHAL_WATER : FEAT_GRASS;
    struct {
        int yc, xc, height, width;
        bool lit;
    } cases[] = {{33, 99, MAX_HGT, MAX_WID, true}, {3, 5, MAX_HGT, MAX_WID, false},
                 {62, 194, MAX_HGT, MAX_WID, true}, {41, 128, 44, 132, false},
                 {20, 60, 22, 66, true}};
    scratch.wpos = w;
    for (const auto &c : cases) {
        scratch.height = c.height;
        scratch.width = c.width;
        std::vector<std::pair<int, int>> made[2];
        uint32_t after[2];
        for (int on_floor : {1, 0}) {
            scratch.cave = on_floor ? cave : nullptr;
            clear_floor();
            seed((uint32_t)(c.yc * 1000 + c.xc));
            build_walled_inner_room(&w, c.yc, c.xc, c.lit);
            after[on_floor] = rand_int(1 << 28);
            for (int y = 0; y < MAX_HGT; y++)
                for (int x = 0; x < MAX_WID; x++)
                    made[on_floor].push_back({cave[y][x].feature, cave[y][x].info});
        }
        EXPECT_EQ(after[1], after[0]) << c.yc << "," << c.xc;
        for (size_t i = 0; i < made[0].size(); i++)
            ASSERT_EQ(made[1][i], made[0][i])
                << "room at " << c.yc << "," << c.xc << ", grid " << i / MAX_WID << ","
                << i % MAX_WID;
    }
    scratch.cave = nullptr;
    scratch.height = MAX_HGT;
    scratch.width = MAX_WID;
}

TEST_F(VaultTest, AFailedCarvingFillsItsRectangle)
{
    for (int y = 20; y <= 40; y++)
        for (int x = 80; x <= 110; x++) {
            set_grid_feature(cave, y, x, FEAT_FLOOR);
            cave[y][x].info |= CELL_VAULT | CELL_ROOM;
        }
    // A cut-off below the centre's own height walls the centre in.
    ASSERT_TRUE(make_height_map(&w, 30, 95, 20, 16, 4, 8, -1));
    EXPECT_FALSE(carve_height_map(&w, 30, 95, 20, 16, -1, true, true));
    for (int y = 22; y <= 38; y++)
        for (int x = 85; x <= 105; x++) {
            EXPECT_EQ(cave[y][x].feature, FEAT_GRANITE) << y << "," << x;
            EXPECT_FALSE(cave[y][x].info & (CELL_VAULT | CELL_ROOM)) << y << "," << x;
        }
    // A carving without a map of that place carves nothing.
    EXPECT_FALSE(carve_height_map(&w, 30, 95, 20, 16, 200, true, true));
    // A high cut-off opens the inside; the edge is the room's wall.
    ASSERT_TRUE(make_height_map(&w, 30, 95, 20, 16, 4, 8, 200));
    EXPECT_TRUE(carve_height_map(&w, 30, 95, 20, 16, 200, true, true));
    EXPECT_EQ(glyph(30, 95), '.');
    EXPECT_EQ(glyph(22, 85), '%');
    EXPECT_TRUE(cave[30][95].info & CELL_GLOW);
    EXPECT_TRUE(cave[30][95].info & CELL_ROOM);
    for (int y = 22; y <= 38; y++)
        for (int x = 85; x <= 105; x++)
            EXPECT_FALSE(cave[y][x].info & CELL_VAULT) << y << "," << x;
}

// The random vaults until a permanent maze turns up: its wall has exactly
// two openings, on opposite sides and in line.
TEST_F(VaultTest, APermanentMazeVaultHasTwoOppositeOpenings)
{
    set_depth(40);
    int found = 0;
    for (uint32_t s = 1; s <= 400 && found < 3; s++) {
        seed(s);
        clear_floor();
        build_random_vault(&w, 3, 9, 0);
        int y1 = 99, y2 = -1, x1 = 999, x2 = -1;
        for (int y = 1; y < MAX_HGT - 1; y++)
            for (int x = 1; x < MAX_WID - 1; x++)
                if (cave[y][x].info & CELL_PERMANENT_VAULT) {
                    y1 = std::min(y1, y);
                    y2 = std::max(y2, y);
                    x1 = std::min(x1, x);
                    x2 = std::max(x2, x);
                }
        if (y2 < 0)
            continue;
        found++;
        std::vector<std::pair<int, int>> openings;
        for (int y = y1; y <= y2; y++)
            for (int x = x1; x <= x2; x++)
                if ((y == y1 || y == y2 || x == x1 || x == x2) && cave[y][x].feature != FEAT_PERM_MAZE)
                    openings.push_back({y, x});
        ASSERT_EQ(openings.size(), 2u) << "seed " << s;
        auto [a, b] = std::make_pair(openings[0], openings[1]);
        bool vertical = a.second == b.second && a.first == y1 && b.first == y2;
        bool horizontal = a.first == b.first && a.second == x1 && b.second == x2;
        EXPECT_TRUE(vertical || horizontal) << a.first << "," << a.second << " " << b.first << ","
                                            << b.second;
        EXPECT_EQ(cave[a.first][a.second].feature, FEAT_WALL_OUTER);
    }
    EXPECT_GT(found, 0);
}

TEST_F(VaultTest, VaultContentsGoOnFloorAndDeepWaterOnly)
{
    load_races_and_objects();
    ASSERT_TRUE(load_game_file(alloc_tr_info, parse_tr_info, "tr_info.txt"));
    set_depth(30);
    // One row of deep water, one of floor, one of rock.
    for (int x = 50; x <= 80; x++) {
        set_grid_feature(cave, 10, x, FEAT_DEEP_WATER);
        set_grid_feature(cave, 11, x, FEAT_FLOOR);
        set_grid_feature(cave, 12, x, FEAT_GRANITE);
    }
    fill_vault_contents(&w, 50, 80, 10, 12, 10, 0);
    int water = 0, rock = 0;
    for (int x = 50; x <= 80; x++) {
        water += cave[10][x].occupant > 0 || cave[10][x].first_object || cave[10][x].specials;
        rock += cave[12][x].occupant > 0 || cave[12][x].first_object || cave[12][x].specials;
    }
    EXPECT_GT(water, 0);
    EXPECT_EQ(rock, 0);
    // A single grid (no spread at all) and an inverted division are harmless.
    fill_vault_contents(&w, 60, 60, 11, 11, 1, 0);
    divide_room_recursively(&w, 70, 30, 60, 20, 1);
}

// A staircase takes a grid with as many walls about it as asked, else one
// with fewer: the tries share draws, and over many seeded floors each grid
// is taken as often as tries of a row and a column drawn apart give (up to
// 3,001 tries of the 65 x 197 grids for each count of walls). The same
// hand-made floor serves: one floor grid walled in on all four sides, and a
// 2 x 2 block whose grids have two walls each.
TEST_F(VaultTest, StaircasesKeepTheOddsOfTheirTries)
{
    const int ay = 10, ax = 10;
    const int by[4] = {30, 30, 31, 31}, bx[4] = {40, 41, 40, 41};
    auto reset = [&] {
        set_grid_feature(cave, ay, ax, FEAT_FLOOR);
        for (int k = 0; k < 4; k++)
            set_grid_feature(cave, by[k], bx[k], FEAT_FLOOR);
        // A new floor: the staircases map it anew.
        scratch.stairs_mapped = false;
    };
    clear_floor();
    seed(31);
    constexpr int FLOORS = 1000;
    int took_a = 0, took_block[4] = {}, none = 0;
    for (int n = 0; n < FLOORS; n++) {
        reset();
        scatter_staircases(&w, FEAT_DOWN_STAIR, 1, 3);
        bool found = false;
        if (cave[ay][ax].feature != FEAT_FLOOR) {
            took_a++;
            found = true;
        }
        for (int k = 0; k < 4; k++)
            if (cave[by[k]][bx[k]].feature != FEAT_FLOOR) {
                took_block[k]++;
                found = true;
            }
        none += !found;
    }
    const double cells = 65.0 * 197.0;
    double p1 = 1 - std::pow(1 - 1 / cells, 3001);   // three walls: the lone grid only
    double q = 1 - std::pow(1 - 5 / cells, 3001);    // two, one, none: all five
    double later = (1 - p1) * (1 + (1 - q) + (1 - q) * (1 - q));
    struct expect_case {
        const char *what;
        int seen;
        double p;
    } cases[] = {
        {"walled-in grid", took_a, p1 + later * q / 5},
        {"block grid 1", took_block[0], later * q / 5},
        {"block grid 2", took_block[1], later * q / 5},
        {"block grid 3", took_block[2], later * q / 5},
        {"block grid 4", took_block[3], later * q / 5},
        {"no grid", none, (1 - p1) * std::pow(1 - q, 3)},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(c.seen, FLOORS * c.p, 5 * std::sqrt(FLOORS * c.p * (1 - c.p)) + 1) << c.what;
}

} // namespace
