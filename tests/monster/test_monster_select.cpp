#include "make_fixture.h"

#include <set>

namespace {

using MonsterSelect = MakeTest;

// The races drawn in a number of draws at the level.
std::set<int> draws(int level, int kind = 0, int n = 400)
{
    std::set<int> seen;
    for (int i = 0; i < n; i++)
        seen.insert(pick_monster_race(level, kind));
    return seen;
}

TEST_F(MonsterSelect, DrawKeepsTownDepthAndShareRules)
{
    dungeon_race(1, "town rat", 0);
    dungeon_race(2, "cave orc", 5);
    dungeon_race(3, "pit fiend", 5).flags9 |= RF9_ONLY_DEPTH;
    dungeon_race(4, "jester", 5).flags8 |= RF8_JOKEOSTGARD;
    dungeon_race(5, "old wolf", 5).flags8 |= RF8_BASEOSTGARD;
    build_table();
    cfg.joke_monsters = 0;
    cfg.vanilla_monsters = 100;

    // At level 0 only the town's own; below it never the town's.
    EXPECT_EQ(draws(0), (std::set<int>{1}));
    std::set<int> deep = draws(10);
    EXPECT_FALSE(deep.count(1));
    // ONLY_DEPTH of level 5 never at 10 (a boost only raises the level), a
    // set with share 0 never, a set with share 100 always passes.
    EXPECT_FALSE(deep.count(3));
    EXPECT_FALSE(deep.count(4));
    EXPECT_TRUE(deep.count(5));
    EXPECT_TRUE(draws(5).count(3));
}

TEST_F(MonsterSelect, EmptySegmentGivesNothing)
{
    dungeon_race(1, "wanderer", 3).flags8 &= ~RF8_DUNGEON;   // the resting filter refuses it
    build_table();
    EXPECT_EQ(draws(3), (std::set<int>{0}));
}

TEST_F(MonsterSelect, DungeonRuleModes)
{
    dungeon_race(1, "cave orc", 5).flags3 |= RF3_ORC;
    dungeon_race(2, "kobold", 5);
    build_table();
    std::vector<dungeon_kind_type> kinds(2);
    d_info = kinds.data();
    max_d_idx = 2;
    struct {
        int mode;
        std::set<int> drawn;
    } cases[] = {
        {0, {1, 2}}, {1, {1}}, {2, {2}}, {3, {1}}, {4, {2}}, {5, {0}},
    };
    for (const auto &c : cases) {
        kinds[1] = dungeon_kind_type{};
        kinds[1].rules[0].mode = (uint8_t)c.mode;
        kinds[1].rules[0].flags3 = RF3_ORC;
        EXPECT_EQ(draws(5, 1), c.drawn) << "mode " << c.mode;
    }
    d_info = nullptr;
    max_d_idx = 0;
}

TEST_F(MonsterSelect, SummonKinds)
{
    struct {
        int kind;
        char symbol;
        uint32_t flags1, flags3, flags4;
        const char *name;
        bool accepted;
    } cases[] = {
        {SUMMON_ANY, 'k', RF1_UNIQUE, 0, 0, "x", true},
        {SUMMON_ANT, 'a', 0, 0, 0, "x", true},
        {SUMMON_ANT, 'a', RF1_UNIQUE, 0, 0, "x", false},
        {SUMMON_HI_UNDEAD, 'L', RF1_UNIQUE, 0, 0, "x", true},
        {SUMMON_UNIQUE_WRAITH, 'W', 0, 0, 0, "x", false},
        {SUMMON_UNIQUE, 'p', RF1_UNIQUE, 0, 0, "x", true},
        {SUMMON_KIN, 'o', 0, 0, 0, "x", true},
        {SUMMON_KIN, 'k', 0, 0, 0, "x", false},
        {SUMMON_DAWN, 'p', 0, 0, 0, "Knight of the Dawn", true},
        {SUMMON_TAME_ANIMAL, 'C', 0, RF3_ANIMAL, 0, "x", true},
        {SUMMON_TAME_ANIMAL, 'C', 0, RF3_ANIMAL, 1, "x", false},
        {SUMMON_IMMOBILE_CASTER, 'e', RF1_NEVER_MOVE, 0, 1, "x", true},
        {19, 'k', 0, 0, 0, "x", false},
        {61, 'k', 0, 0, 0, "x", false},
    };
    summon_kin_symbol = 'o';
    for (const auto &c : cases) {
        monster_race_type &r = race(1, c.name);
        r.d_char = (uint8_t)c.symbol;
        r.flags1 = c.flags1;
        r.flags3 = c.flags3;
        r.flags4 = c.flags4;
        summon_kind = c.kind;
        EXPECT_EQ(race_fits_summon_kind(1), c.accepted) << "kind " << c.kind << " " << c.symbol;
    }
}

TEST_F(MonsterSelect, WhereARaceMayStand)
{
    monster_race_type fish{}, flier{}, burning{}, plain{};
    fish.flags7 = RF7_AQUATIC;
    flier.flags7 = RF7_AQUATIC | RF7_CAN_FLY;
    burning.flags2 = RF2_AURA_FIRE;
    burning.flags3 = RF3_IM_FIRE;
    struct {
        int feat;
        const monster_race_type *r;
        bool ok;
    } cases[] = {
        {FEAT_DEEP_WATER, &fish, true},  {FEAT_DEEP_WATER, &plain, false},
        {FEAT_SHAL_WATER, &burning, false}, {FEAT_SHAL_WATER, &fish, true},
        {FLOOR_FEATURE, &fish, false},       {FLOOR_FEATURE, &flier, true},
        {FEAT_DEEP_LAVA, &plain, false}, {FEAT_SHAL_LAVA, &burning, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(race_can_enter_feature(c.feat, c.r), c.ok) << c.feat;
}

TEST_F(MonsterSelect, HookGuardRestoresAndRefilters)
{
    dungeon_race(1, "kobold", 1);
    dungeon_race(2, "drake", 1, 'd').flags3 |= RF3_DRAGON;
    build_table();
    {
        summon_kind = SUMMON_DRAGON;
        race_hook_guard g(race_fits_summon_kind, race_fits_lava);
        EXPECT_EQ(race_hook, race_fits_summon_kind);
        EXPECT_EQ(table[0].filtered_chance, 0);
        EXPECT_EQ(table[1].filtered_chance, 0);   // not lava-proof
    }
    EXPECT_EQ(race_hook, race_lives_in_dungeon);
    EXPECT_EQ(terrain_race_hook, nullptr);
    EXPECT_EQ(table[0].filtered_chance, 100);
    EXPECT_EQ(table[1].filtered_chance, 100);
}

TEST_F(MonsterSelect, SetSharesPermitAndEnable)
{
    monster_race_type r{};
    r.flags8 = RF8_VORNMERE;
    cfg.vorn_monsters = 14;
    EXPECT_FALSE(monster_set_enabled(&r));
    cfg.vorn_monsters = 15;
    EXPECT_TRUE(monster_set_enabled(&r));
    cfg.vorn_monsters = 0;
    for (int i = 0; i < 50; i++)
        ASSERT_FALSE(monster_set_permitted(&r));
    cfg.vorn_monsters = 100;
    for (int i = 0; i < 50; i++)
        ASSERT_TRUE(monster_set_permitted(&r));
}

} // namespace
