#include "make_fixture.h"

#include <cmath>
#include <optional>
#include <set>
#include <vector>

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

// A draw rolls only for the races it reaches; over many seeded draws each
// race comes as often as when every race is rolled for first and the draws
// are made among those that passed (the odds below, worked out over every
// set of passing races).
TEST_F(MonsterSelect, DrawsHaveTheOddsOfRollingForEveryRace)
{
    struct race_case {
        char symbol;
        int level, rarity;
        uint32_t set;      // flags8 monster set, 0 for none
        bool orc;
    } races[] = {
        {'o', 2, 1, RF8_MYROSTGARD, true},
        {'k', 4, 2, RF8_SARTHOSTGARD, false},
        {'o', 4, 1, RF8_VESKHOLD, true},
        {'p', 6, 1, RF8_MYROSTGARD, false},
        {'k', 6, 3, 0, false},
        {'j', 8, 1, RF8_JOKEOSTGARD, false},
        {'T', 9, 4, 0, false},
    };
    constexpr int RACES = 7;
    for (int i = 0; i < RACES; i++) {
        monster_race_type &r = dungeon_race(i + 1, "race", races[i].level, races[i].symbol);
        r.rarity = (uint8_t)races[i].rarity;
        r.flags8 |= races[i].set;
        if (races[i].orc)
            r.flags3 |= RF3_ORC;
    }
    build_table();
    cfg.sarth_monsters = 67;
    cfg.vesk_monsters = 67;
    cfg.myr_monsters = 33;
    cfg.joke_monsters = 0;
    // The kind's rule table: 40 % orcs only, 60 % anything.
    std::vector<dungeon_kind_type> kinds(2);
    kinds[1].rules[0].mode = 1;
    kinds[1].rules[0].flags3 = RF3_ORC;
    kinds[1].rules[1].mode = 0;
    for (int k = 0; k < 100; k++)
        kinds[1].rule_table[k] = k < 40 ? 0 : 1;
    d_info = kinds.data();
    max_d_idx = 2;

    // Each race's chance to pass: its share, then the rule.
    double pass[RACES], weight[RACES];
    for (int i = 0; i < RACES; i++) {
        int share = races[i].set == RF8_SARTHOSTGARD || races[i].set == RF8_VESKHOLD ? 67
                    : races[i].set == RF8_MYROSTGARD                                 ? 33
                    : races[i].set == RF8_JOKEOSTGARD                                ? 0
                                                                                     : 100;
        pass[i] = share / 100.0 * (races[i].orc ? 1.0 : 0.6);
        weight[i] = 100 / races[i].rarity;
    }
    // Among the passed ones: one draw (40 %), the deeper of two (50 %) or of
    // three (10 %), the later draw on a tie; nothing when none passed.
    double expected[RACES + 1] = {};
    for (int set = 0; set < (1 << RACES); set++) {
        double p = 1, total = 0;
        for (int i = 0; i < RACES; i++) {
            bool in = set & (1 << i);
            p *= in ? pass[i] : 1 - pass[i];
            total += in ? weight[i] : 0;
        }
        if (!total) {
            expected[0] += p;
            continue;
        }
        for (int i = 0; i < RACES; i++) {
            if (!(set & (1 << i)))
                continue;
            double at_most = 0, below = 0, at_level = 0;
            for (int j = 0; j < RACES; j++) {
                if (!(set & (1 << j)))
                    continue;
                at_most += races[j].level <= races[i].level ? weight[j] / total : 0;
                below += races[j].level < races[i].level ? weight[j] / total : 0;
                at_level += races[j].level == races[i].level ? weight[j] / total : 0;
            }
            double deepest = 0;
            const double draws_odds[3] = {0.4, 0.5, 0.1};
            for (int m = 1; m <= 3; m++)
                deepest += draws_odds[m - 1] * (std::pow(at_most, m) - std::pow(below, m));
            expected[i + 1] += p * deepest * (weight[i] / total) / at_level;
        }
    }

    constexpr int PICKS = 40000;
    std::vector<int> count(RACES + 1, 0);
    {
        rand_quick_guard g(2027);
        for (int n = 0; n < PICKS; n++)
            count[(size_t)pick_monster_race(10, 1)]++;
    }
    for (int i = 0; i <= RACES; i++) {
        double mean = PICKS * expected[i];
        double sigma = std::sqrt(mean * (1 - expected[i]) + 1.0);
        EXPECT_LE(std::abs(count[(size_t)i] - mean), 5 * sigma) << "race " << i;
    }
    EXPECT_EQ(count[6], 0);   // the joke set's share is 0
    EXPECT_GT(count[0], 0);   // at times none passes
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

// While the race tables hold still a guard over the resting or a terrain
// filter takes the pass kept from its first use: the chances read after it
// and the races drawn are those of a pass made anew each time.
TEST_F(MonsterSelect, KeptFilterPassesMatchFreshOnes)
{
    dungeon_race(1, "kobold", 1);
    dungeon_race(2, "salamander", 2).flags3 |= RF3_IM_FIRE;
    dungeon_race(3, "eel", 3).flags7 |= RF7_AQUATIC;
    dungeon_race(4, "frost wisp", 3).flags3 |= RF3_AURA_COLD | RF3_IM_FIRE;
    build_table();
    const race_accept_hook terrains[] = {race_fits_lava, nullptr, race_fits_deep_water,
                                         race_fits_lava, race_fits_shallow_water, nullptr};
    // One making's guards and picks (fixed: while the tables hold still).
    auto making = [&](bool fixed) {
        std::vector<std::vector<int>> seen;
        std::optional<game_data_fixed_scope> scope;
        if (fixed)
            scope.emplace();
        Rand_quick = 0;
        Rand_index = 0;
        rand_seed_table(77);
        for (int round = 0; round < 3; round++)
            for (race_accept_hook t : terrains) {
                std::vector<int> row;
                {
                    race_hook_guard g(race_lives_in_dungeon, t);
                    monster_filtered_chances_now();
                    for (int i = 0; i < 4; i++)
                        row.push_back(table[(size_t)i].filtered_chance);
                    for (int i = 0; i < 50; i++)
                        row.push_back(pick_monster_race(5, 0));
                }
                monster_filtered_chances_now();
                for (int i = 0; i < 4; i++)
                    row.push_back(table[(size_t)i].filtered_chance);
                seen.push_back(row);
            }
        return seen;
    };
    std::vector<std::vector<int>> fresh = making(false);
    EXPECT_EQ(making(true), fresh);
    // The lava pass: only the fire-proof race without a cold aura.
    EXPECT_EQ(std::vector<int>(fresh[0].begin(), fresh[0].begin() + 4), (std::vector<int>{0, 100, 0, 0}));

    // Between two makings the eel leaves the water and the kobold takes to
    // fire: the passes kept from the last making follow, as passes made anew.
    r_info[3].flags7 &= ~RF7_AQUATIC;
    r_info[1].flags3 |= RF3_IM_FIRE;
    std::vector<std::vector<int>> changed = making(false);
    EXPECT_NE(changed, fresh);
    EXPECT_EQ(std::vector<int>(changed[0].begin(), changed[0].begin() + 4), (std::vector<int>{100, 100, 0, 0}));
    for (int k = 0; k < 2; k++)
        EXPECT_EQ(making(true), changed) << "making " << k;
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
