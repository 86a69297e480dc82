#include "make_fixture.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace {

using MonsterPlace = MakeTest;

// Turns the outer grids of an h x w floor into no floor at all.
void lay_border(level_cave cave, int h, int w)
{
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            if (y == 0 || x == 0 || y == h - 1 || x == w - 1)
                set_grid_feature(cave, y, x, 0);
}

// The smallest and largest group a FRIENDS race of level 10 makes at the
// depth over many tries.
std::pair<int, int> friends_sizes(MakeTest *t, int depth)
{
    worldpos w = t->floor_at(depth);
    int smallest = INT_MAX, largest = 0;
    for (int k = 0; k < 300; k++) {
        EXPECT_TRUE(place_monster_with_company(&w, 30, 90, 1, false, true, 0, 0));
        int n = t->count_on(w, 1);
        smallest = std::min(smallest, n);
        largest = std::max(largest, n);
        clear_level_monsters(&w);
    }
    return {smallest, largest};
}

TEST_F(MonsterPlace, FriendsPackSizesFollowTheDepth)
{
    dungeon_race(1, "jackal", 10, 'C').flags1 |= RF1_FRIENDS;
    auto deep = friends_sizes(this, 30);
    EXPECT_LE(deep.second, 25);
    EXPECT_GT(deep.second, 13);
    auto shallow = friends_sizes(this, 5);
    EXPECT_EQ(shallow.first, 1);
    EXPECT_LE(shallow.second, 13);
}

TEST_F(MonsterPlace, PackOnTheTopRowStaysInsideTheLevel)
{
    dungeon_race(1, "jackal", 10, 'C').flags1 |= RF1_FRIENDS;
    worldpos w = floor_at(30);
    // A leader's pack around the grid array's very edge never reads outside it.
    EXPECT_TRUE(place_monster_pack(&w, 0, 0, 1, false, false, 0, 0));
    EXPECT_TRUE(place_monster_pack(&w, MAX_HGT - 1, MAX_WID - 1, 1, false, false, 0, 0));
    for (int i = 1; i < m_max; i++) {
        EXPECT_GE(monster_list[i].my, 1);
        EXPECT_LE(monster_list[i].my, MAX_HGT - 2);
    }
}

TEST_F(MonsterPlace, EscortsCome_ButNotWithARefusedLeader)
{
    monster_race_type &lord = dungeon_race(1, "orc lord", 10, 'o');
    lord.flags1 |= RF1_ESCORT;
    dungeon_race(2, "orc", 5, 'o');
    dungeon_race(3, "kobold", 5, 'k');
    build_table();
    worldpos w = floor_at(10);
    ASSERT_TRUE(place_monster_with_company(&w, 30, 90, 1, false, true, 0, 0));
    EXPECT_GT(count_on(w, 2), 0);
    EXPECT_EQ(count_on(w, 3), 0);
    EXPECT_EQ(race_hook, race_lives_in_dungeon);
    clear_level_monsters(&w);

    // The leader's grid is taken: no leader, and no escorts either.
    grid(w, 30, 90).occupant = -1;
    EXPECT_FALSE(place_monster_with_company(&w, 30, 90, 1, false, true, 0, 0));
    EXPECT_EQ(count_on(w), 0);
}

// Escort draws kept for a level's making (a tree per leader and terrain
// filter) draw as trees made anew for every leader would: the same races and
// the same generator after, leaders taken in turn and back again, and a
// terrain filter's tree apart from the plain one.
TEST_F(MonsterPlace, KeptEscortDrawsAreThoseOfTreesMadeAnew)
{
    dungeon_race(1, "orc lord", 20, 'o');
    dungeon_race(2, "orc", 5, 'o');
    dungeon_race(3, "fire orc", 8, 'o').flags2 |= RF2_AURA_FIRE;
    dungeon_race(4, "snaga", 12, 'o');
    dungeon_race(5, "kobold chief", 20, 'k');
    dungeon_race(6, "kobold", 5, 'k');
    dungeon_race(7, "large kobold", 9, 'k');
    build_table();
    struct turn {
        int leader;
        race_accept_hook terrain;
    } turns[] = {{1, nullptr}, {5, nullptr}, {1, race_fits_shallow_water}, {1, nullptr}, {5, nullptr}};
    auto draws = [&]() {
        std::vector<int> races;
        for (const turn &t : turns) {
            terrain_race_hook = t.terrain;
            begin_escort_draws(t.leader);
            for (int k = 0; k < 40; k++)
                races.push_back(pick_escort_race(20, 0));
        }
        terrain_race_hook = nullptr;
        races.push_back(rand_int(1 << 20));
        return races;
    };
    restored<uint8_t> quick{Rand_quick};
    Rand_quick = 0;
    Rand_index = 0;
    rand_seed_table(99);
    std::vector<int> anew = draws();
    std::vector<int> kept;
    {
        game_data_fixed_scope scope;
        Rand_index = 0;
        rand_seed_table(99);
        kept = draws();
    }
    EXPECT_EQ(kept, anew);
    // The shallow water's draws never bring the fiery orc; the others do.
    EXPECT_EQ(std::count(anew.begin() + 80, anew.begin() + 120, 3), 0);
    EXPECT_GT(std::count(anew.begin(), anew.begin() + 40, 3), 0);
    EXPECT_EQ(std::count(anew.begin() + 40, anew.begin() + 80, 2), 0);
    EXPECT_GT(std::count(anew.begin() + 40, anew.begin() + 80, 6), 0);

    // Between two makings the snaga turns kobold and the fiery orc cools:
    // the next makings' kept trees follow, drawing as trees made anew.
    r_info[4].d_char = 'k';
    r_info[3].flags2 &= ~RF2_AURA_FIRE;
    Rand_index = 0;
    rand_seed_table(99);
    std::vector<int> changed = draws();
    for (int making = 0; making < 2; making++) {
        game_data_fixed_scope scope;
        Rand_index = 0;
        rand_seed_table(99);
        EXPECT_EQ(draws(), changed) << "making " << making;
    }
    EXPECT_GT(std::count(changed.begin() + 40, changed.begin() + 80, 4), 0);
    EXPECT_GT(std::count(changed.begin() + 80, changed.begin() + 120, 3), 0);
}

TEST_F(MonsterPlace, SummonsOfAKind)
{
    dungeon_race(1, "chief", 5, 'p').flags1 |= RF1_UNIQUE;
    r_info[1].max_num = 1;
    build_table();
    worldpos w = floor_at(10);
    add_player(w, 30, 30);
    // A unique is drawn but not allowed; the filters are back afterwards.
    EXPECT_FALSE(summon_monster_kind(&w, 30, 30, 10, 0, SUMMON_UNIQUE, 0, 0));
    EXPECT_EQ(race_hook, race_lives_in_dungeon);
    EXPECT_EQ(terrain_race_hook, nullptr);
    EXPECT_EQ(table[0].filtered_chance, 100);
    EXPECT_EQ(count_on(w), 0);
    EXPECT_TRUE(summon_monster_kind(&w, 30, 30, 10, 0, SUMMON_UNIQUE, 1, 0));
    EXPECT_EQ(count_on(w, 1), 1);
    // A kind nobody fits brings nothing.
    EXPECT_FALSE(summon_monster_kind(&w, 30, 30, 10, 0, SUMMON_DEMON, 1, 0));
}

TEST_F(MonsterPlace, ExcludedSymbolIsNeverPlaced)
{
    dungeon_race(1, "bandit", 5, 'p');
    dungeon_race(2, "kobold", 5, 'k');
    build_table();
    worldpos w = floor_at(5);
    level_stack_type *stack = find_level_stack(&w);
    ASSERT_NE(stack, nullptr);
    // A full list with no terminator is read to its end only.
    std::memset(stack->text_b, 'x', sizeof stack->text_b);
    stack->text_b[3] = 'p';
    spawn_level = 5;
    int placed = 0;
    for (int y = 1; y <= 60; y += 2)
        for (int x = 1; x <= 190; x += 10)
            placed += place_level_monster(&w, y, x, false, false);
    EXPECT_GT(placed, 100);
    EXPECT_EQ(count_on(w, 1), 0);
    EXPECT_EQ(count_on(w, 2), placed);
}

TEST_F(MonsterPlace, SpawnFarHonoursTheDistance)
{
    dungeon_race(1, "kobold", 5);
    build_table();
    worldpos w = floor_at(5);
    // As on a generated level, the outer grids are no floor: placement
    // refuses them, and the draw must not depend on missing them.
    lay_border(find_level_cave(&w), MAX_HGT, MAX_WID);
    add_player(w, 30, 90);
    spawn_level = 5;
    EXPECT_FALSE(spawn_monster_far(&w, 1000, false));
    EXPECT_EQ(count_on(w), 0);
    EXPECT_TRUE(spawn_monster_far(&w, 0, true));
    EXPECT_EQ(count_on(w), 1);
}

// A small floor fills the top left of the grid array; the grids past its
// border (floor here, as a room that the border cut off leaves them) are no
// part of it, and a monster put there could never come out.
TEST_F(MonsterPlace, RandomPlacesLieWithinASmallFloor)
{
    dungeon_race(1, "kobold", 5);
    build_table();
    worldpos w = floor_at(5);
    stack_floor_type *floor = find_stack_floor(&w);
    ASSERT_NE(floor, nullptr);
    floor->height = 22;
    floor->width = 66;
    lay_border(find_level_cave(&w), 22, 66);
    spawn_level = 5;
    int placed = 0;
    for (int k = 0; k < 100; k++)
        placed += spawn_monster_far(&w, 0, false) + place_race_randomly(&w, 1, 0, 1);
    EXPECT_EQ(placed, 200);
    int outside = 0;
    for (int i = 1; i < m_max; i++)
        outside += monster_list[i].r_idx && (monster_list[i].my >= 21 || monster_list[i].mx >= 65);
    EXPECT_EQ(outside, 0);
}

TEST_F(MonsterPlace, SeveralNearAGridAndAtRandom)
{
    dungeon_race(1, "kobold", 5);
    worldpos w = floor_at(5);
    EXPECT_TRUE(place_monsters_near(&w, 30, 90, 1, 0, 5));
    EXPECT_EQ(count_on(w, 1), 5);
    EXPECT_TRUE(place_race_randomly(&w, 1, 0, 3));
    EXPECT_EQ(count_on(w, 1), 8);
    EXPECT_FALSE(place_monsters_near(&w, 30, 90, 0, 0, 1));
    worldpos nowhere = {12, 12, 0};
    EXPECT_FALSE(place_race_randomly(&nowhere, 1, 0, 1));
}

} // namespace
