// Pets by the owner's level, golems from the parts in the pack, the random
// element and the healing of lost sanity.
#include "project_hit_fixture.h"

#include "core/intern.h"
#include "magic/pets.h"
#include "monster/monster.h"
#include "object/object.h"
#include "object/object_flag_bits.h"
#include "object/tval.h"
#include "world/worldpos.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A pet or golem is found by reading the grid it should stand on, so the expected positions all
// follow from Ann's place at row 10, column 10.
class pets : public ProjectHitTest {
protected:
    player_type *ann = nullptr;
    void SetUp() override
    {
        ProjectHitTest::SetUp();
        // The level bands in the first test choose among these races, all of level 10; race 5
        // serves as a plain target and obstacle.
        for (int r : {60, 62, 127, 277, 963, 964})
            race(r, "pet", 10, 'C');
        race(5, "orc", 5, 'o');
        ann = character("Ann", 10, 10);
        // A fixed seed makes the random draws repeat from run to run.
        rand_seed_table(99);
    }
    // Callers assert that the result is above 0 before they use it as an index into monster_list;
    // an empty grid gives 0.
    int occupant(int y, int x) const { return cave[y][x].occupant; }
};

TEST_F(pets, APetByLevelEastOfHimAndOnlyOne)
{
    struct band {
        int lev;
        std::vector<int> races;
    };
    // Levels 4 and 5, and 19 and 20, lie on the two sides of an edge between bands. Levels 1 and 4
    // may give either of two races, so the check is for membership in a list.
    const band bands[] = {{1, {60, 62}},   {4, {60, 62}},  {5, {127}},  {12, {277}},
                          {19, {963}},     {20, {964}},    {50, {964}}};
    for (const band &b : bands) {
        SCOPED_TRACE(b.lev);
        // Each round ends with has_pet at 1, which would make the next band's first call fail. The
        // level and id are therefore set after this reset.
        again();
        ann->lev = (int16_t)b.lev;
        ann->id = 77;
        EXPECT_TRUE(create_pet_by_level(1));
        int m = occupant(10, 11);
        ASSERT_GT(m, 0);
        const monster_type &pet = monster_list[m];
        EXPECT_NE(std::find(b.races.begin(), b.races.end(), pet.r_idx), b.races.end()) << pet.r_idx;
        EXPECT_EQ(pet.pet, 1);
        EXPECT_EQ(pet.owner, 77);
        EXPECT_EQ(pet.sleep, 0);
        EXPECT_EQ(ann->has_pet, 1);
        EXPECT_FALSE(create_pet_by_level(1));
    }
}

TEST_F(pets, PetsRefuseBadGridsAndRacesAndLearnFromDepth)
{
    // Race 5 becomes unique and race 6 a breeder, which gives the last two refusals their reason.
    r_info[5].flags1 |= RF1_UNIQUE;
    race(6, "breeder", 5).flags7 |= RF7_MULTIPLY;
    monster(5, 12, 12);
    set_grid_feature(cave, 13, 13, FEAT_GRANITE);
    struct refusal {
        const char *name;
        int y, x, r_idx;
    };
    // Each row breaks one condition and keeps the others valid. MAX_R_IDX is one past the last
    // race, so it has to be refused before the race table is read.
    const refusal refusals[] = {
        {"row 0", 0, 20, 60},          {"row 65", 65, 20, 60},   {"column 197", 20, 197, 60},
        {"taken", 12, 12, 60},         {"no floor", 13, 13, 60}, {"race 0", 20, 20, 0},
        {"no such race", 20, 20, 900}, {"past the table", 20, 20, MAX_R_IDX},
        {"unique", 20, 20, 5},         {"breeds", 20, 20, 6},
    };
    for (const refusal &r : refusals)
        EXPECT_FALSE(place_pet_monster(1, &here, r.y, r.x, r.r_idx)) << r.name;
    // Five of the refusals aimed at this grid. It must still be empty, both to show that a refused
    // call places nothing and because the next placement uses it.
    EXPECT_EQ(occupant(20, 20), 0);

    // A level-10 race at depth 40 learns as if of level 10 + (40 - 17) / 3.
    wild_grid[here.wy][here.wx].level = 40;
    // Here (40 - 17) / 3 is 23 / 3 = 7 in whole numbers, so the level is 17 and the experience at
    // least 9 * 4913 = 44217.
    ASSERT_TRUE(place_pet_monster(1, &here, 20, 20, 277));
    const monster_type &deep = monster_list[occupant(20, 20)];
    EXPECT_EQ(deep.level, 17);
    EXPECT_GE(deep.exp, 9 * 17 * 17 * 17);
    // Near its own depth it keeps its level and experience.
    wild_grid[here.wy][here.wx].level = 17;
    // At depth 17 the bonus is 0, which leaves level 10 and exactly 9 * 1000 = 9000 experience.
    ASSERT_TRUE(place_pet_monster(1, &here, 21, 21, 277));
    EXPECT_EQ(monster_list[occupant(21, 21)].level, 10);
    EXPECT_EQ(monster_list[occupant(21, 21)].exp, 9 * 10 * 10 * 10);
}

// The spell reads its parts from the pack, so each test fills slots with carry and then counts
// what the fire left.
class golems : public pets {
protected:
    int body = 0, leg = 0, arm = 0, order = 0, low_order = 0, ring = 0;
    void SetUp() override
    {
        pets::SetUp();
        body = add_kind("Iron", TV_GOLEM, 2);
        leg = add_kind("Leg", TV_GOLEM, SV_GOLEM_LEG);
        arm = add_kind("Arm", TV_GOLEM, SV_GOLEM_ARM);
        order = add_kind("Order", TV_GOLEM, 203);
        low_order = add_kind("Old order", TV_GOLEM, 150);
        ring = add_kind("Ring of Life", TV_RING, 30);
        k_info[ring].flags1 = TR1_LIFE;
        ann->id = 300;
    }
    // Preparing the object comes first because it sets up the whole slot; pval and number would be
    // lost the other way round.
    void carry(int slot, int k, int pval = 0, int number = 1)
    {
        object_type *o = &ann->inventory[slot];
        prepare_object(o, k);
        o->pval = pval;
        o->number = (uint8_t)number;
    }
    // This counts slots and not pieces: a stack of two arms counts as 1.
    int kinds_carried(int k) const
    {
        int n = 0;
        for (int i = 0; i <= INVEN_PACK; i++)
            if (ann->inventory[i].k_idx == k)
                n++;
        return n;
    }
    // The golem up from him, where the last free grid of the three lies.
    int golem() const { return occupant(9, 10); }
};

TEST_F(golems, OneLegFailsAndTakesTheMaterial)
{
    carry(0, body);
    carry(1, leg, 3);
    carry(2, arm, 2, 2);
    packet_capture cap;
    // The second argument is the number of monsters he may own. With none owned yet, the single
    // leg is what makes this fail, after the burning has begun.
    golem_creation(1, 1);
    EXPECT_EQ(messages_of(cap.bytes()),
              (std::vector<std::string>{"Some of your items begins to consume in roaring flames.",
                                        "The spell fails! You lose all your material."}));
    EXPECT_EQ(golem(), 0);
    for (int k : {body, leg, arm})
        EXPECT_EQ(kinds_carried(k), 0) << k;
}

TEST_F(golems, TwoLegsMakeAGolemThatKeepsTheOrders)
{
    carry(0, body);
    carry(1, leg, 3);
    carry(2, leg, 5);
    carry(3, arm, 2, 2);
    carry(4, order);
    carry(5, low_order);
    golem_creation(1, 1);
    int m = golem();
    ASSERT_GT(m, 0);
    const monster_type &g = monster_list[m];
    EXPECT_EQ(g.speed, 118);
    EXPECT_EQ(g.own_race, 1);
    EXPECT_EQ(g.pet, 0);
    EXPECT_EQ(g.owner, 300);
    EXPECT_EQ(g.r_idx, 3);   // the material, counted from 1
    EXPECT_EQ(g.level, ann->lev);
    // Hit points are 40 for each hit die: 10 dice give 400 here, and the 255 dice of the next test
    // give 10200.
    EXPECT_EQ(g.hp, 10 * 40);
    EXPECT_EQ(g.ac, 70);
    EXPECT_EQ(g.clone, 100);
    // A golem carries its own race record, so the pointer is checked before the lines below read
    // through it.
    ASSERT_NE(g.race_record, nullptr);
    EXPECT_EQ(g.race_record->d_char, 'g');
    EXPECT_EQ(g.blow[0].d_dice, 9);
    EXPECT_EQ(g.blow[0].d_side, 5);
    EXPECT_EQ(g.blow[1].d_dice, 9);
    // The stack of two arms gives two blows, and method 0 marks the third as unused.
    EXPECT_EQ(g.blow[2].method, 0);
    // Order 203 sets bit 3; an order piece below 200 sets none.
    EXPECT_EQ(g.race_record->extra, 1u << 3);
    EXPECT_EQ(kinds_carried(order), 1);
    EXPECT_EQ(kinds_carried(low_order), 1);
    for (int k : {body, leg, arm})
        EXPECT_EQ(kinds_carried(k), 0) << k;

    // He owns one monster now: the limit of one refuses the next.
    carry(0, body);
    // A stack of two legs is enough for a golem, so only the limit can refuse this one. The
    // refusal comes before the fire and leaves the pack whole.
    carry(1, leg, 1, 2);
    packet_capture cap;
    golem_creation(1, 1);
    EXPECT_EQ(messages_of(cap.bytes()), std::vector<std::string>{"You cannot create more golems."});
    EXPECT_EQ(kinds_carried(body), 1);
}

TEST_F(golems, LifeInfusionsAreHeldToTheByteAndSpaceIsNeeded)
{
    carry(0, body);
    carry(1, leg, 0, 2);
    // A pval of 1000 would take the hit dice far past what a byte holds; they must stop at 255 and
    // not wrap.
    carry(2, ring, 1000);
    ann->inventory[2].note = (uint16_t)intern_string("@G");
    golem_creation(1, 1);
    int m = golem();
    ASSERT_GT(m, 0);
    EXPECT_EQ(monster_list[m].race_record->hdice, 255);
    EXPECT_EQ(monster_list[m].hp, 255 * 40);
    EXPECT_EQ(kinds_carried(ring), 0);

    // Walls about him: no room.
    again();
    ann->id = 300;
    // These are the three grids a golem can appear on, so walls on all of them leave no room. The
    // limit of 2 below keeps the count of owned monsters from refusing first.
    for (auto [y, x] : {std::pair{9, 9}, {10, 9}, {9, 10}})
        set_grid_feature(cave, y, x, FEAT_GRANITE);
    carry(0, body);
    packet_capture cap;
    golem_creation(1, 2);
    EXPECT_EQ(messages_of(cap.bytes()),
              std::vector<std::string>{"You don't have sufficient space to create a golem."});
    EXPECT_EQ(kinds_carried(body), 1);
}

TEST_F(pets, SanityComesBackWithItsWords)
{
    struct row {
        int val;
        const char *said;
    };
    // The words follow the amount healed. Starting from 10, even 50 only reaches 60, so the
    // maximum of 100 plays no part.
    const row rows[] = {{10, "You feel a little saner."},
                        {20, "You feel saner."},
                        {30, "You feel much saner."},
                        {50, "You feel very sane."}};
    ann->msane = 100;
    for (const row &r : rows) {
        ann->csane = 10;
        packet_capture cap;
        EXPECT_TRUE(heal_insanity(1, r.val));
        EXPECT_EQ(messages_of(cap.bytes()), std::vector<std::string>{r.said});
        EXPECT_EQ(ann->csane, 10 + r.val);
    }
    ann->csane = 95;
    ann->csane_frac = 500;
    // 95 + 50 is held at 100, and the fraction is cleared so that sanity does not exceed its
    // maximum.
    EXPECT_TRUE(heal_insanity(1, 50));
    EXPECT_EQ(ann->csane, 100);
    EXPECT_EQ(ann->csane_frac, 0);
    EXPECT_FALSE(heal_insanity(1, 5));   // already sane
    ann->csane = 40;
    // The last value is the lowest int, written as a subtraction because 2147483648 does not fit
    // in an int.
    for (int val : {0, -20, -2147483647 - 1}) {
        packet_capture cap;
        EXPECT_FALSE(heal_insanity(1, val));
        EXPECT_EQ(ann->csane, 40);
        EXPECT_TRUE(messages_of(cap.bytes()).empty());
    }
    // Adding this to 40 would overflow an int, so the amount has to be limited before the sum is
    // stored.
    EXPECT_TRUE(heal_insanity(1, 2147483647));
    EXPECT_EQ(ann->csane, 100);
}

TEST_F(pets, TheRandomElementInWraithForm)
{
    // Whatever the draw, a monster next to him takes at most the halved
    // (25 + 675) / 2 = 350, and takes all of it from a shot that bursts on it.
    int m = monster(5, 10, 11, 1000000);
    ann->tim_wraith = 5;
    std::snprintf(ann->attacker, sizeof ann->attacker, " invokes havoc for");
    int most = 0;
    for (int i = 0; i < 60; i++) {
        int before = monster_list[m].hp;
        // Direction 6 is east, where the monster stands. Its hit points are restored after each
        // cast, so every loss is measured from 1000000.
        cast_random_element(1, 6, 25);
        most = std::max(most, before - monster_list[m].hp);
        monster_list[m].hp = 1000000;
    }
    // Equality asks for two things: no draw goes above the bound, and at least one of the 60
    // reaches it.
    EXPECT_EQ(most, 350);
    // Both values lie outside the directions of the keypad; the cast must fail without touching
    // the monster.
    for (int dir : {10, -1}) {
        EXPECT_FALSE(cast_random_element(1, dir, 25));
        EXPECT_EQ(monster_list[m].hp, 1000000);
    }
}

} // namespace
