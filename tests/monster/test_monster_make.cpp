#include "make_fixture.h"

#include <cmath>

#include "world/world_tables.h"

#include <cstring>
#include <functional>
#include <vector>

namespace {

struct MonsterMake : MakeTest {
    // A kobold made on a floor of depth 30 whose every level gained adds one
    // hit point and one armour point; nullptr if it could not be made.
    monster_type *make_kobold_of_plain_gains()
    {
        monster_race_type &r = dungeon_race(1, "kobold", 30);
        r.hdice = 20;
        r.hside = 1;   // one hit point a level
        r.ac = 15;     // one armour point a level
        worldpos deep = floor_at(30);
        return create_monster_at(&deep, 10, 10, 1, 0, 0, false, 0, 0) ? &monster_list[1] : nullptr;
    }
};

constexpr int SWAMP_FEATURE = 2;   // a floor that no monster is placed on

// Every refusal leaves the level, the list and the race counts as they were.
TEST_F(MonsterMake, EachPlacementRuleRefuses)
{
    world_feature_flags[SWAMP_FEATURE] = FF_FLOOR | FF_SLOW_SWIMMING_1;
    worldpos deep = floor_at(20);
    struct refusal {
        const char *what;
        std::function<void(worldpos &w, int &r_idx, int &e_idx, int &y, int &x)> set_up;
    };
    dungeon_race(1, "kobold", 5);
    refusal cases[] = {
        {"level not in memory", [&](worldpos &w, int &, int &, int &, int &) { w = {11, 11, 0}; }},
        {"row 0", [&](worldpos &, int &, int &, int &y, int &) { y = 0; }},
        {"column 197", [&](worldpos &, int &, int &, int &, int &x) { x = 197; }},
        {"no floor", [&](worldpos &w, int &, int &, int &y, int &x) { set_grid_feature(find_level_cave(&w), y, x, 0); }},
        {"occupied", [&](worldpos &w, int &, int &, int &y, int &x) { grid(w, y, x).occupant = -1; }},
        {"barred grid", [&](worldpos &w, int &, int &, int &y, int &x) { grid(w, y, x).info |= CELL_NO_MONSTER; }},
        {"swamp", [&](worldpos &w, int &, int &, int &y, int &x) { set_grid_feature(find_level_cave(&w), y, x, SWAMP_FEATURE); }},
        {"glyph", [&](worldpos &w, int &, int &, int &y, int &x) {
             world_feature_flags[FEAT_GLYPH] = FF_FLOOR;
             set_grid_feature(find_level_cave(&w), y, x, FEAT_GLYPH);
         }},
        {"house of a shallow sector", [&](worldpos &w, int &, int &, int &y, int &x) {
             w = here;
             grid(w, y, x).info |= CELL_VAULT;
         }},
        {"race 0", [&](worldpos &, int &r, int &, int &, int &) { r = 0; }},
        {"race past the table", [&](worldpos &, int &r, int &, int &, int &) { r = MAX_R_IDX; }},
        {"race without a name", [&](worldpos &, int &r, int &, int &, int &) { r = 7; }},
        {"ego past the table", [&](worldpos &, int &, int &e, int &, int &) { e = MAX_RE_IDX; }},
        {"lamplighter away from the start town", [&](worldpos &, int &r, int &, int &, int &) {
             race(R_IDX_LAMPLIGHTER, "lamplighter");
             r = R_IDX_LAMPLIGHTER;
         }},
        {"hellraiser too shallow", [&](worldpos &, int &r, int &, int &, int &) {
             race(R_IDX_HELLRAISER, "hellraiser");
             r = R_IDX_HELLRAISER;
         }},
        {"final enemy outside generation", [&](worldpos &, int &r, int &, int &, int &) {
             race(R_IDX_MORGOTH, "final enemy");
             r = R_IDX_MORGOTH;
         }},
        {"unique on the surface", [&](worldpos &w, int &r, int &, int &, int &) {
             race(8, "chief").flags1 = RF1_UNIQUE;
             r_info[8].max_num = 1;
             add_player(here, 5, 5);
             w = here;
             r = 8;
         }},
        {"unique with an ego", [&](worldpos &w, int &r, int &e, int &, int &) {
             race(8, "chief").flags1 = RF1_UNIQUE;
             r_info[8].max_num = 1;
             ego(1, "swift");
             add_player(w, 5, 5);
             r = 8;
             e = 1;
         }},
        {"force depth too shallow", [&](worldpos &, int &r, int &, int &, int &) {
             race(9, "deep one", 30).flags1 = RF1_FORCE_DEPTH;
             r = 9;
         }},
        {"fish on dry floor", [&](worldpos &, int &r, int &, int &, int &) {
             race(10, "fish").flags7 = RF7_AQUATIC;
             r = 10;
         }},
    };
    for (auto &c : cases) {
        worldpos w = deep;
        int r_idx = 1, e_idx = 0, y = 10, x = 10;
        c.set_up(w, r_idx, e_idx, y, x);
        int before = m_max;
        EXPECT_FALSE(create_monster_at(&w, y, x, r_idx, e_idx, 0, false, 0, 0)) << c.what;
        EXPECT_EQ(m_max, before) << c.what;
        // Put the grid and the players back for the next case.
        for (worldpos l : {deep, here})
            if (level_cave cv = find_level_cave(&l)) {
                set_grid_feature(cv, 10, 10, FLOOR_FEATURE);
                cv[10][10].occupant = 0;
                cv[10][10].info = 0;
            }
        for (player_type *p : players)
            std::free(p);
        players.clear();
        NumPlayers = 0;
    }
    EXPECT_EQ(m_max, 1);
}

TEST_F(MonsterMake, MadeMonsterTakesTheRaceAndTheGrid)
{
    worldpos deep = floor_at(5);
    monster_race_type &r = dungeon_race(1, "kobold", 5);
    r.flags1 |= RF1_FORCE_MAXHP;
    r.ac = 16;
    r.sleep = 10;
    r.blow[0] = {1, 1, 1, 8, 0, 0};
    ASSERT_TRUE(create_monster_at(&deep, 12, 30, 1, 0, 0, true, 0, 0));
    const monster_type &m = monster_list[1];
    EXPECT_EQ(grid(deep, 12, 30).occupant, 1);
    EXPECT_EQ(m.max_hp, 40);
    EXPECT_EQ(m.hp, 40);
    EXPECT_EQ(m.made_max_hp, 40);
    EXPECT_EQ(m.ac, 16);
    EXPECT_EQ(m.level, 5);
    EXPECT_EQ(m.exp, 9 * 125);
    EXPECT_GE(m.sleep, 21);
    EXPECT_LE(m.sleep, 21 + 99);
    EXPECT_EQ(m.blow[0].made_dice, 1);
    EXPECT_EQ(m.blow[0].made_side, 8);
    EXPECT_EQ(r.cur_num, 1);
    // Speed varies around the race's by a tenth of its energy.
    EXPECT_GE(m.speed, 109);
    EXPECT_LE(m.speed, 111);
}

TEST_F(MonsterMake, DeepRaceRulesAndTheBorderGuard)
{
    race(R_IDX_ZU_AON, "border guard", 100);
    dungeon_race(1, "kobold", 5);
    worldpos w196 = floor_at(196);
    ASSERT_TRUE(create_monster_at(&w196, 10, 10, 1, 0, 0, false, 0, 0));
    EXPECT_EQ(monster_list[1].r_idx, R_IDX_ZU_AON);
    EXPECT_NE(server_log_text().find("Zu-Aon, The Cosmic Border Guard was created on 196\n"), std::string::npos);

    race(R_IDX_GATEKEEPER, "gatekeeper", 100);
    worldpos w170 = floor_at(170);
    EXPECT_TRUE(create_monster_at(&w170, 10, 10, R_IDX_GATEKEEPER, 0, 0, false, 0, 0));
    EXPECT_FALSE(create_monster_at(&w170, 10, 12, R_IDX_GATEKEEPER, 0, 0, false, 0, 0));
}

TEST_F(MonsterMake, UniqueComesOnlyToThoseWhoStillHaveToKillIt)
{
    worldpos deep = floor_at(20);
    monster_race_type &r = race(8, "chief", 10);
    r.flags1 = RF1_UNIQUE;
    r.max_num = 1;
    // Nobody there: refused.
    EXPECT_FALSE(create_monster_at(&deep, 10, 10, 8, 0, 0, false, 0, 0));
    // A dungeon master who killed it and a player who did: refused.
    player_type *dm = add_player(deep, 5, 5);
    dm->admin_dm = 1;
    dm->r_killed[8] = 1;
    player_type *p = add_player(deep, 6, 6);
    p->r_killed[8] = 1;
    EXPECT_FALSE(create_monster_at(&deep, 10, 10, 8, 0, 0, false, 0, 0));
    // The players decide, not the dungeon master.
    dm->r_killed[8] = 0;
    EXPECT_FALSE(create_monster_at(&deep, 10, 10, 8, 0, 0, false, 0, 0));
    // One player who has not: once.
    p->r_killed[8] = 0;
    EXPECT_TRUE(create_monster_at(&deep, 10, 10, 8, 0, 0, false, 0, 0));
    EXPECT_FALSE(create_monster_at(&deep, 10, 12, 8, 0, 0, false, 0, 0));
    EXPECT_EQ(r.cur_num, 1);
    EXPECT_EQ(monster_list[1].clone, 0);
}

TEST_F(MonsterMake, OutOfDepthMonsterGainsLevels)
{
    dungeon_race(1, "kobold", 20);
    worldpos deep = floor_at(40);
    ASSERT_TRUE(create_monster_at(&deep, 10, 10, 1, 0, 0, false, 0, 0));
    EXPECT_EQ(monster_list[1].level, 24);
    EXPECT_EQ(monster_list[1].exp, 9 * 24 * 24 * 24);
}

TEST_F(MonsterMake, CloneValuesFollowTheSummonGeneration)
{
    dungeon_race(1, "kobold", 5);
    worldpos deep = floor_at(5);
    struct {
        int setting, clone, generation;
        int want_clone, want_generation;
    } cases[] = {
        {3, 0, 5, 50, 5}, {3, 0, 9, 100, 7}, {3, 90, 4, 100, 4},
        {3, 10, 2, 10, 2}, {999, 10, 50, 10, 0}, {3, -5, -2, 0, 0},
    };
    int x = 10;
    for (const auto &c : cases) {
        cfg.clone_summoning = (int16_t)c.setting;
        ASSERT_TRUE(create_monster_at(&deep, 10, x, 1, 0, 0, false, c.clone, c.generation));
        const monster_type &m = monster_list[grid(deep, 10, x).occupant];
        EXPECT_EQ(m.clone, c.want_clone) << c.setting << " " << c.clone << " " << c.generation;
        EXPECT_EQ(m.clone_summon, c.want_generation) << c.setting << " " << c.clone << " " << c.generation;
        x += 2;
    }
}

TEST_F(MonsterMake, LevelGainsHoldBytesAndGrowBlows)
{
    dungeon_race(1, "kobold", 30);
    worldpos deep = floor_at(30);
    ASSERT_TRUE(create_monster_at(&deep, 10, 10, 1, 0, 0, false, 0, 0));
    monster_type &m = monster_list[1];
    // No new experience still grows twenty dice by 5 %.
    m.blow[0] = {1, 1, 20, 4, 0, 0};
    m.blow[1] = {1, 1, 19, 4, 0, 0};
    EXPECT_FALSE(monster_level_up(1));
    EXPECT_EQ(m.blow[0].d_dice, 21);
    EXPECT_EQ(m.blow[1].d_dice, 19);

    // Dice and speed stop at 255 rather than wrap (at race level 20 the
    // single side does not grow).
    dungeon_race(2, "ogre", 20);
    ASSERT_TRUE(create_monster_at(&deep, 10, 12, 2, 0, 0, false, 0, 0));
    monster_type &ogre = monster_list[2];
    ogre.blow[0] = {1, 1, 244, 1, 0, 0};
    for (int k = 0; k < 10; k++) {
        monster_level_up(2);
        ASSERT_EQ(ogre.blow[0].d_dice, 255);
        ASSERT_EQ(ogre.blow[0].d_side, 1);
    }
    m.speed = m.base_speed = 254;
    give_monster_exp(1, INT32_MAX);
    give_monster_exp(1, INT32_MAX);
    EXPECT_EQ(m.exp, INT32_MAX);
    EXPECT_GT(m.level, 100);
    EXPECT_LE(m.level, MONSTER_LEVEL_MAX);
    EXPECT_EQ(m.speed, 255);
    EXPECT_EQ(m.base_speed, 255);
    int total = 0;
    for (const monster_blow_type &b : m.blow)
        if (b.d_side)
            total += (b.d_dice + 1) * b.d_side / 2;
    EXPECT_LE(total, 700);
}

// A level-up grows the blows from what they are, whatever level-ups came
// before: monsters of many blows (some that drive mad), race levels and
// levels gained, grown in one order and again in others, end with the same
// blows, hit points and speed (each case's draws seeded alike).
TEST_F(MonsterMake, BlowsGrowAlikeWhateverGrewBefore)
{
    dungeon_race(1, "kobold", 30);
    worldpos deep = floor_at(30);
    ASSERT_TRUE(create_monster_at(&deep, 10, 10, 1, 0, 0, false, 0, 0));
    monster_type &m = monster_list[1];
    monster_race_type &r = r_info[1];
    struct grow_case {
        monster_blow_type blow[MONSTER_BLOWS];
        int race_level, levels;
    };
    std::vector<grow_case> cases;
    {
        rand_quick_guard g(99);
        const int race_levels[] = {5, 20, 21, 60};
        // Five sets of dice and sides, so that many cases share them and
        // differ only in what drives mad, the race level or the levels.
        uint8_t dice[5][MONSTER_BLOWS], sides[5][MONSTER_BLOWS];
        for (int s = 0; s < 5; s++)
            for (int b = 0; b < MONSTER_BLOWS; b++) {
                dice[s][b] = (uint8_t)(rand_int(3) == 0 ? 0 : 1 + rand_int(60));
                sides[s][b] = (uint8_t)(1 + rand_int(90));
            }
        for (int n = 0; n < 300; n++) {
            grow_case c{};
            int s = rand_int(5);
            for (int b = 0; b < MONSTER_BLOWS; b++) {
                c.blow[b].method = 1;
                c.blow[b].effect = (uint8_t)(rand_int(3) == 0 ? RBE_INSANITY : 1);
                c.blow[b].d_dice = dice[s][b];
                c.blow[b].d_side = sides[s][b];
            }
            c.race_level = race_levels[rand_int(4)];
            c.levels = 1 + rand_int(4) * 9;
            cases.push_back(c);
        }
    }
    auto grow = [&](size_t i) {
        const grow_case &c = cases[i];
        rand_quick_guard g(1000 + (uint32_t)i);
        r.level = (int16_t)c.race_level;
        std::memcpy(m.blow, c.blow, sizeof m.blow);
        int64_t top = 40 + c.levels - 1;
        m.level = 40;
        m.exp = (int32_t)((9 * top + 9) * (top + 1) * (top + 1));
        m.hp = m.max_hp = 100;
        m.speed = m.base_speed = 110;
        monster_level_up(1);
        std::vector<int> after;
        for (const monster_blow_type &b : m.blow)
            after.insert(after.end(), {b.method, b.effect, b.d_dice, b.d_side});
        after.insert(after.end(), {m.hp, m.speed, m.level});
        return after;
    };
    std::vector<std::vector<int>> first;
    for (size_t i = 0; i < cases.size(); i++)
        first.push_back(grow(i));
    for (size_t i = cases.size(); i-- > 0;)
        ASSERT_EQ(grow(i), first[i]) << "case " << i << " backwards";
    for (size_t k = 0; k < cases.size(); k++) {
        size_t i = k * 7 % cases.size();
        ASSERT_EQ(grow(i), first[i]) << "case " << i << " out of order";
    }
}

// The level reached is the last whose 9 L^3 the experience reaches (and
// never below the level held): at, just below and just above every level's
// mark, from the first level to the top.
TEST_F(MonsterMake, TheLevelReachedIsTheLastTheExperienceReaches)
{
    dungeon_race(1, "kobold", 1);
    worldpos deep = floor_at(1);
    ASSERT_TRUE(create_monster_at(&deep, 10, 10, 1, 0, 0, false, 0, 0));
    monster_type &m = monster_list[1];
    auto plain = [](int start, int64_t exp) {
        int level = start;
        while (level < MONSTER_LEVEL_MAX && exp >= 9LL * (level + 1) * (level + 1) * (level + 1))
            level++;
        return level;
    };
    for (int start : {0, 1, 37, MONSTER_LEVEL_MAX - 1, MONSTER_LEVEL_MAX})
        for (int mark = 0; mark <= MONSTER_LEVEL_MAX + 1; mark++)
            for (int64_t delta : {-1, 0, 1}) {
                int64_t exp = 9LL * mark * mark * mark + delta;
                if (exp < 0 || exp > INT32_MAX)
                    continue;
                m.level = (int16_t)start;
                m.exp = (int32_t)exp;
                monster_level_up(1);
                ASSERT_EQ(m.level, plain(start, exp)) << start << " " << exp;
            }
}

// Every level gained has its own chances, apart from one another: hit
// points 9 in 10, armour 3 in 10, speed +1 or +2 a quarter each, however
// many levels come at once (seeded).
TEST_F(MonsterMake, EachLevelGainedHasItsOwnChances)
{
    monster_type *made = make_kobold_of_plain_gains();
    ASSERT_TRUE(made);
    monster_type &m = *made;
    constexpr int GAINS = 20000;
    rand_quick_guard g(4242);
    for (int levels = 1; levels <= 3; levels++) {
        // The odds of each total: one level's, added level by level.
        auto totals = [&](std::vector<double> one) {
            std::vector<double> all{1.0};
            for (int k = 0; k < levels; k++) {
                std::vector<double> next(all.size() + one.size() - 1, 0.0);
                for (size_t a = 0; a < all.size(); a++)
                    for (size_t b = 0; b < one.size(); b++)
                        next[a + b] += all[a] * one[b];
                all = next;
            }
            return all;
        };
        std::vector<double> want_hp = totals({0.1, 0.9}), want_ac = totals({0.7, 0.3}),
                            want_speed = totals({0.5, 0.25, 0.25});
        std::vector<int> hp(want_hp.size()), ac(want_ac.size()), speed(want_speed.size());
        int both = 0;
        for (int n = 0; n < GAINS; n++) {
            // Exactly enough experience for that many levels above 40.
            int64_t top = 40 + levels - 1;
            m.level = 40;
            m.exp = (int32_t)((9 * top + 9) * (top + 1) * (top + 1));
            m.hp = m.max_hp = 100;
            m.ac = 10;
            m.speed = m.base_speed = 110;
            m.blow[0] = {1, 1, 2, 2, 0, 0};
            ASSERT_TRUE(monster_level_up(1));
            ASSERT_EQ(m.level, 40 + levels);
            ASSERT_LE(m.speed - 110, 2 * levels);
            hp[(size_t)(m.hp - 100)]++;
            ac[(size_t)(m.ac - 10)]++;
            speed[(size_t)(m.speed - 110)]++;
            both += (m.hp - 100) * (m.ac - 10);
        }
        auto near = [](int count, double p) {
            double mean = GAINS * p;
            return std::abs(count - mean) <= 5 * std::sqrt(mean * (1 - p)) + 1;
        };
        for (size_t t = 0; t < want_hp.size(); t++)
            EXPECT_TRUE(near(hp[t], want_hp[t])) << levels << " levels, hit points +" << t;
        for (size_t t = 0; t < want_ac.size(); t++)
            EXPECT_TRUE(near(ac[t], want_ac[t])) << levels << " levels, armour +" << t;
        for (size_t t = 0; t < want_speed.size(); t++)
            EXPECT_TRUE(near(speed[t], want_speed[t])) << levels << " levels, speed +" << t;
        // Hit points and armour of one level come apart.
        if (levels == 1) {
            EXPECT_TRUE(near(both, 0.27)) << both;
        }
    }
}

// In the table mode the levels gained take the plain rule's draws: one
// rand_int(16,000,000) for each two levels and a rand_int(4,000) for a level
// left over, each level's 4,000 outcomes read digit by digit (hit points
// below 9 in the last digit, armour below 3 in the tens, a counted level
// below 8 in the hundreds, the thousands 2 and 3 for one and two more speed).
TEST_F(MonsterMake, TableModeLevelGainsAreThePlainRulesDraws)
{
    monster_type *made = make_kobold_of_plain_gains();
    ASSERT_TRUE(made);
    monster_type &m = *made;
    restored<uint8_t> quick{Rand_quick};
    Rand_quick = 0;
    for (int levels : {1, 2, 3, 7, 30, 61}) {
        rand_seed_table((uint32_t)(levels * 77));
        uint32_t table[RAND_DEG];
        std::copy(Rand_table, Rand_table + RAND_DEG, table);
        uint16_t index = Rand_index;
        int hp = 0, ac = 0, speed = 0;
        auto tally = [&](uint32_t roll) {
            hp += roll % 10 < 9;
            ac += roll / 10 % 10 < 3;
            speed += roll / 1000 >= 2 ? (int)(roll / 1000) - 1 : 0;
        };
        for (int n = 0; n < levels; n += 2) {
            if (n + 2 <= levels) {
                uint32_t roll = (uint32_t)rand_int(16000000);
                tally(roll % 4000);
                tally(roll / 4000);
            } else {
                tally((uint32_t)rand_int(4000));
            }
        }
        uint32_t table_after[RAND_DEG];
        std::copy(Rand_table, Rand_table + RAND_DEG, table_after);
        uint16_t index_after = Rand_index;

        std::copy(table, table + RAND_DEG, Rand_table);
        Rand_index = index;
        int64_t top = 40 + levels - 1;
        m.level = 40;
        m.exp = (int32_t)((9 * top + 9) * (top + 1) * (top + 1));
        m.hp = m.max_hp = 100;
        m.ac = 10;
        m.speed = m.base_speed = 110;
        m.blow[0] = {1, 1, 0, 0, 0, 0};
        ASSERT_TRUE(monster_level_up(1));
        EXPECT_EQ(m.level, 40 + levels);
        EXPECT_EQ(m.hp - 100, hp) << levels;
        EXPECT_EQ(m.ac - 10, ac) << levels;
        EXPECT_EQ(m.speed - 110, speed) << levels;
        EXPECT_EQ(Rand_index, index_after) << levels;
        EXPECT_TRUE(std::equal(table_after, table_after + RAND_DEG, Rand_table)) << levels;
    }
}

TEST_F(MonsterMake, BreedersCopyThemselvesUntilTheCloneLimit)
{
    monster_race_type &r = dungeon_race(1, "worm", 5);
    r.flags7 |= RF7_MULTIPLY;
    worldpos deep = floor_at(5);
    ASSERT_TRUE(create_monster_at(&deep, 10, 10, 1, 0, 0, false, 0, 0));
    EXPECT_EQ(breeder_count, 1);
    ASSERT_TRUE(breed_monster(1));
    EXPECT_EQ(breeder_count, 2);
    EXPECT_EQ(monster_list[2].clone, 10);
    EXPECT_EQ(monster_list[2].clone_summon, 1);
    monster_list[1].clone = 91;
    EXPECT_FALSE(breed_monster(1));
    EXPECT_FALSE(breed_monster(0));
    EXPECT_FALSE(breed_monster(MAX_M_IDX));
}

} // namespace
