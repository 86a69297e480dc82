#include "object/object_fixture.h"

#include "object/object_alloc.h"
#include "object/object_value.h"
#include "data/init.h"
#include "core/rand.h"
#include "magic/school.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

TEST_F(ObjectTest, ValuesAsKnownAndReal)
{
    int sword = add_kind("& Long Sword~", 23, 17, 300);
    int free_kind = add_kind("& Rag~", 23, 18, 0);
    int potion = add_kind("Speed", 71, 9, 75);
    int wand = add_kind("Wonder", 65, 3, 200);
    add_artifact(4, "of Kings", 50000);
    player_type *p = add_player("Ann", 3);
    (void)p;

    object_type s = make(sword);
    EXPECT_EQ(get_object_value(0, &s), 300);
    s.to_h = -3, s.to_d = 5;
    EXPECT_EQ(compute_real_value(0, &s), 300 + 500);
    s.to_d = 0;
    EXPECT_EQ(compute_real_value(0, &s), 0);

    object_type art = make(free_kind);
    art.name1 = 4;
    EXPECT_EQ(compute_real_value(0, &art), 0);
    art = make(sword);
    art.name1 = 4;
    art.to_h = -20;
    art.discount = 50;
    EXPECT_EQ(compute_real_value(0, &art), 50000);
    EXPECT_EQ(get_object_value(0, &art), 25000);
    art.discount = 100;
    EXPECT_EQ(get_object_value(0, &art), 0);

    object_type pot = make(potion);
    EXPECT_EQ(get_object_value(1, &pot), 20);
    players[0]->obj_aware[potion] = 1;
    EXPECT_EQ(get_object_value(1, &pot), 75);
    players[0]->obj_aware[potion] = 0;
    pot.ident = IDENT_SENSED | IDENT_BROKEN;
    EXPECT_EQ(get_object_value(1, &pot), 0);

    // Charges are shared by the stack; a stack of none counts them once.
    object_type w = make(wand, 5);
    w.pval = 10;
    EXPECT_EQ(compute_real_value(0, &w), 200 + (200 / 20) * 10 / 5);
    w.number = 0;
    EXPECT_EQ(compute_real_value(0, &w), 200 + (200 / 20) * 10);
}

// A one-spell folio is priced by its spell's level; other books and a spell
// the scripts never defined keep the kind's value.
TEST_F(ObjectTest, OneSpellFolioIsPricedByItsSpellsLevel)
{
    int folio = add_kind("& Folio~", TV_BOOK, SV_BOOK_ONE_SPELL, 25);
    int book = add_kind("& Primer~", TV_BOOK, 0, 25);
    alloc_spells(2);
    spells[0].skill_level = 0;
    spells[1].skill_level = 30;

    struct { int kind, pval; int64_t value; } cases[] = {
        {folio, 0, 15 * 2 * 2},
        {folio, 1, 15 * 32 * 32},
        {folio, 2, 25},
        {folio, 300, 25},
        {book, 1, 25},
    };
    for (const auto &c : cases) {
        object_type o = make(c.kind);
        o.pval = c.pval;
        EXPECT_EQ(compute_real_value(0, &o), c.value) << "kind " << c.kind << " pval " << c.pval;
    }
    alloc_spells(0);
}

TEST_F(ObjectTest, FlagPricesSkipTheKindAndCertainEgoGroups)
{
    int arrow = add_kind("& Arrow~", 17, 1, 1);
    int sword = add_kind("& Long Sword~", 23, 17, 300);
    k_info[sword].flags2 = 1u << 16; // RES_ACID of the kind is not priced
    add_ego(6, "of Fire", false, 1000);
    e_info[6].group_chance[0] = 100;
    e_info[6].group_flags1[0] = 1u << 30; // BRAND_FIRE 5,000
    object_type o = make(sword);
    o.name2 = 6;
    EXPECT_EQ(compute_flags_value(&o), 0);

    // An object carrying its powers through an artifact: only those count.
    add_artifact(7, "of Testing", 1);
    a_info[7].flags1 = 1u << 30;
    a_info[7].flags2 = (1u << 16) | (1u << 17); // RES_ACID (kind's), RES_ELEC 1,250
    object_type a = make(sword);
    a.name1 = 7;
    EXPECT_EQ(compute_flags_value(&a), 5000 + 1250);
    object_type ammo = make(arrow);
    ammo.name1 = 7;
    EXPECT_EQ(compute_flags_value(&ammo), (5000 + 1250 + 1250) >> 2);
}

TEST_F(ObjectTest, KindPicksAndHooks)
{
    int low = add_kind("Low", 71, 1);
    int deep = add_kind("Deep", 71, 2);
    int ring = add_kind("Power", 45, 5);
    k_info[low].alloc_rarity[0] = 1;
    k_info[low].alloc_depth[0] = 3;
    k_info[deep].alloc_rarity[0] = 1;
    k_info[deep].alloc_depth[0] = 40;
    k_info[ring].alloc_rarity[0] = 1;
    k_info[ring].alloc_depth[0] = 0;
    // The table as start-up sorts it: shallower entries first.
    static monster_alloc_type table[3];
    table[0] = {(int16_t)ring, 0, 100, 100, 100};
    table[1] = {(int16_t)low, 3, 100, 100, 100};
    table[2] = {(int16_t)deep, 40, 100, 100, 100};
    monster_alloc_type *saved = object_alloc_table;
    int16_t saved_count = object_alloc_count;
    object_alloc_table = table;
    object_alloc_count = 3;
    prepare_object_allocation();
    // Level 0 never boosts: only the depth-0 kind qualifies.
    for (int i = 0; i < 20; i++)
        EXPECT_EQ(pick_object_kind(0), ring);
    object_kind_hook = [](int) { return false; };
    prepare_object_allocation();
    EXPECT_EQ(pick_object_kind(50), 0);
    object_kind_hook = nullptr;
    prepare_object_allocation();

    std::memset(item_theme, 0, sizeof item_theme);
    EXPECT_TRUE(kind_fits_theme(low));
    EXPECT_FALSE(kind_fits_theme(ring));
    EXPECT_FALSE(kind_fits_theme(0));
    EXPECT_FALSE(kind_is_good(low));

    object_alloc_table = saved;
    object_alloc_count = saved_count;
    EXPECT_EQ(find_kind_index(71, 2), deep);
    EXPECT_EQ(find_kind_index(71, 99), 0);
}

// The on-demand preparation puts an entry through the theme filter only when
// a pick reaches it; over many seeded picks its kinds come with the shares
// of the full preparation, and several picks share one filter verdict.
TEST_F(ObjectTest, OnDemandPreparationPicksWithTheFullFiltersShares)
{
    // One kind of each theme group and one outside them, at rising depths.
    const int tvals[] = {1, 33, 16, 70, 12, 71, 9, 99, 21, 66, 5, 38};
    constexpr int KINDS = 12;
    static monster_alloc_type table[KINDS];
    int kind[KINDS];
    for (int i = 0; i < KINDS; i++) {
        kind[i] = add_kind("Kind", tvals[i], 1 + i);
        table[i] = {(int16_t)kind[i], (int16_t)(5 * i), (uint8_t)(20 + 10 * (i % 3)), 0, 0};
    }
    monster_alloc_type *saved = object_alloc_table;
    int16_t saved_count = object_alloc_count;
    object_alloc_table = table;
    object_alloc_count = KINDS;

    constexpr int PICKS = 40000;
    auto shares = [&](void (*prepare)(), uint32_t seed) {
        std::vector<int> count(KINDS + 1, 0);
        rand_quick_guard g(seed);
        for (int n = 0; n < PICKS; n++) {
            set_item_theme(0x0a19141eu);   // 30, 20, 25 and 10 in the four groups
            object_kind_hook = kind_fits_theme;
            prepare();
            int k = pick_object_kind(30);
            int slot = KINDS;
            for (int i = 0; i < KINDS; i++)
                if (kind[i] == k)
                    slot = i;
            count[(size_t)slot]++;
        }
        return count;
    };
    std::vector<int> full = shares(prepare_object_allocation, 77);
    std::vector<int> on_demand = shares(prepare_object_allocation_on_demand, 78);
    // While the game data holds still, the kinds the theme surely refuses
    // are left out of the draws: the shares stay the same.
    std::vector<int> kept;
    {
        game_data_fixed_scope fixed;
        kept = shares(prepare_object_allocation_on_demand, 79);
    }
    for (const std::vector<int> *other : {&on_demand, &kept})
        for (int i = 0; i <= KINDS; i++) {
            double sigma = std::sqrt((double)std::max(full[(size_t)i], (*other)[(size_t)i]) + 1.0);
            EXPECT_LE(std::abs(full[(size_t)i] - (*other)[(size_t)i]), 5 * sigma + 5)
                << "entry " << i << (other == &kept ? " kept" : " on demand");
        }
    EXPECT_EQ(kept[7], 0);
    // Deep kinds come only through the rare boosted level; kinds outside the
    // theme groups never.
    EXPECT_GT(full[11], 0);
    EXPECT_EQ(full[7], 0);
    EXPECT_EQ(on_demand[7], 0);

    // Three picks at level 0 reach only the depth-0 entry: one verdict.
    static int calls;
    calls = 0;
    object_kind_hook = [](int) {
        calls++;
        return true;
    };
    prepare_object_allocation_on_demand();
    for (int n = 0; n < 3; n++)
        EXPECT_EQ(pick_object_kind(0), kind[0]);
    EXPECT_EQ(calls, 1);

    object_kind_hook = nullptr;
    std::memset(item_theme, 0, sizeof item_theme);
    prepare_object_allocation();
    object_alloc_table = saved;
    object_alloc_count = saved_count;
}

// The kinds a filter surely refuses are left out of trees kept from one
// level's making to the next only while the kinds and the allocation table
// stay as they were: a kind whose group or goodness changed between two
// makings, and an entry whose chance changed, count from the next making.
TEST_F(ObjectTest, KeptKindTreesFollowTheKindsFromOneMakingToTheNext)
{
    // tval 1 takes 100 less the theme's sum, 7 the first group's share, 16
    // the second's (0 here: refused); 17 is always good, 1, 7 and 16 never.
    const int tvals[] = {1, 7, 16, 17};
    constexpr int KINDS = 4;
    static monster_alloc_type table[KINDS];
    int kind[KINDS];
    for (int i = 0; i < KINDS; i++) {
        kind[i] = add_kind("Kind", tvals[i], 1 + i);
        table[i] = {(int16_t)kind[i], 0, 50, 0, 0};
    }
    monster_alloc_type *saved = object_alloc_table;
    int16_t saved_count = object_alloc_count;
    object_alloc_table = table;
    object_alloc_count = KINDS;
    // How often each kind comes in one making's picks under the hook.
    auto making = [&](object_kind_hook_type hook) {
        std::vector<int> count(KINDS, 0);
        game_data_fixed_scope fixed;
        rand_quick_guard g(5);
        for (int n = 0; n < 2000; n++) {
            set_item_theme(40);   // 40 in the first group, none in the others
            object_kind_hook = hook;
            prepare_object_allocation_on_demand();
            int k = pick_object_kind(10);
            for (int i = 0; i < KINDS; i++)
                count[(size_t)i] += kind[i] == k;
        }
        return count;
    };
    std::vector<int> themed = making(kind_fits_theme), good = making(kind_is_good);
    EXPECT_GT(themed[0], 0);
    EXPECT_GT(themed[1], 0);
    EXPECT_EQ(themed[2], 0);
    EXPECT_EQ(good, (std::vector<int>{0, 0, 0, 2000}));
    // Between two makings the second and third kinds trade groups, the
    // first becomes good and the fourth not.
    k_info[kind[1]].tval = 16;
    k_info[kind[2]].tval = 7;
    k_info[kind[0]].tval = 18;
    k_info[kind[3]].tval = 1;
    themed = making(kind_fits_theme);
    good = making(kind_is_good);
    EXPECT_EQ(themed[1], 0);
    EXPECT_GT(themed[2], 0);
    EXPECT_EQ(good, (std::vector<int>{2000, 0, 0, 0}));
    // An entry whose chance went to none is no longer drawn.
    table[2].base_chance = 0;
    themed = making(kind_fits_theme);
    EXPECT_EQ(themed[2], 0);
    EXPECT_GT(themed[3], 0);

    object_kind_hook = nullptr;
    std::memset(item_theme, 0, sizeof item_theme);
    prepare_object_allocation();
    object_alloc_table = saved;
    object_alloc_count = saved_count;
}
