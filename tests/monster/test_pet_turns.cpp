// The turns of pets and player-built golems: recovery, the choice of a
// target (the owner's, a neighbour, the owner himself), steps, doors and
// blows.
#include "monster_fixture.h"

#include "core/rand.h"
#include "monster/monster_act.h"
#include "world/feature.h"

namespace {

// Plays single turns of a pet or a golem on a hand-built map and checks what each turn did through
// position, energy, hit points and confusion. A test first calls set_up, which places the creature
// and its owner and fills pet and owner; the turn and energy helpers then work on that one
// monster. Tests that try both kinds, or two worlds, call TearDown and SetUp between them, so the
// second starts from a fresh level.
class PetTurns : public MonsterTest {
protected:
    int pet = 0;
    player_type *owner = nullptr;

    void SetUp() override
    {
        MonsterTest::SetUp();
        // A fixed seed makes the dice fall alike in each run.
        Rand_value = 777;
        monster_race_type &r = race(1, "hound", 10);
        r.blow[0] = {RBM_BITE, RBE_HURT, 5, 1, 0, 0};
    }

    // A pet (or golem) at (y, x), its owner standing at (oy, ox).
    void set_up(bool is_pet, int y, int x, int oy, int ox)
    {
        pet = place(1, here, y, x);
        monster_type *m = &monster_list[pet];
        // The blow is copied from the race by hand because the tests rely on the monster's own
        // record having it.
        m->blow[0] = r_info[1].blow[0];
        m->level = 10;
        // Tests compare energy with this 1000: a lower value afterwards means that the turn was
        // paid for.
        m->energy = 1000;
        owner = add_player(here, oy, ox, 500);
        owner->mhp = 500;
        // A player on a grid is stored as his negated index. The owner was added last, so
        // NumPlayers is his index; adding another player before this line would mark the wrong
        // one.
        grid(here, oy, ox).occupant = (int16_t)-NumPlayers;
        m->owner = owner->id;
        if (is_pet)
            m->pet = 1;
        else
            m->own_race = 1;
    }

    player_type *stranger_at(int y, int x)
    {
        player_type *q = add_player(here, y, x, 500);
        q->mhp = 1000;
        grid(here, y, x).occupant = (int16_t)-NumPlayers;
        return q;
    }

    void turn(bool is_pet)
    {
        if (is_pet)
            pet_take_turn(pet);
        else
            golem_take_turn(pet);
    }

    int16_t energy() const { return monster_list[pet].energy; }
};

TEST_F(PetTurns, APetFollowsItsOwnerAndNeverHitsHim)
{
    set_up(true, 10, 10, 10, 11);
    for (int k = 0; k < 10; k++)
        pet_take_turn(pet);
    EXPECT_EQ(owner->chp, 500);
    // The drop in energy shows that the pet did act, so the unhurt owner is not just the result of
    // skipped turns.
    EXPECT_LT(energy(), 1000);
    EXPECT_EQ(monster_list[pet].pet_mode, 7);
    EXPECT_EQ(monster_list[pet].mx, 10);
}

TEST_F(PetTurns, AStrangerIsStaredAtByAPetAndHitByAGolem)
{
    for (bool is_pet : {true, false}) {
        SCOPED_TRACE(is_pet);
        set_up(is_pet, 10, 10, 20, 20);
        monster_list[pet].pet_mode = PET_FIGHT_ADJACENT;
        player_type *q = stranger_at(10, 11);
        // Twenty turns leave room for misses, so a golem that does strike will have hurt him by
        // the end.
        for (int k = 0; k < 20; k++)
            turn(is_pet);
        if (is_pet)
            EXPECT_EQ(q->chp, 500);
        else
            EXPECT_LT(q->chp, 500);
        TearDown();
        // Also runs after the last round, so the framework's own TearDown finds a world to take
        // down.
        SetUp();
    }
}

TEST_F(PetTurns, ConfusionOfANoConfPetStays)
{
    r_info[1].flags3 |= RF3_NO_CONF;
    set_up(true, 10, 10, 10, 12);
    monster_list[pet].confusion = 5;
    pet_take_turn(pet);
    EXPECT_EQ(monster_list[pet].confusion, 5);
    TearDown();
    SetUp();
    // Set again after the rebuild, so that the golem is tried with the same race flag as the pet.
    r_info[1].flags3 |= RF3_NO_CONF;
    set_up(false, 10, 10, 10, 12);
    monster_list[pet].confusion = 5;
    golem_take_turn(pet);
    EXPECT_LT(monster_list[pet].confusion, 5);
}

TEST_F(PetTurns, AStoreEntranceStopsAGolemButNotAPet)
{
    for (bool is_pet : {true, false}) {
        SCOPED_TRACE(is_pet);
        set_up(is_pet, 10, 12, 10, 14);
        for (int y = 8; y <= 12; y++)
            set_grid_feature(find_level_cave(&here), y, 13, FEAT_PERM_SOLID);
        // Must come after the loop above, which made this grid solid too. The entrance is now the
        // only gap in the wall between the creature at x 12 and its owner at x 14.
        set_grid_feature(find_level_cave(&here), 10, 13, FEAT_STORE_ENTRANCE);
        for (int y : {9, 11})
            for (int x : {11, 12})
                set_grid_feature(find_level_cave(&here), y, x, FEAT_PERM_SOLID);
        turn(is_pet);
        EXPECT_EQ(monster_list[pet].mx, is_pet ? 13 : 12);
        EXPECT_EQ(energy() < 1000, is_pet);
        TearDown();
        SetUp();
    }
}

TEST_F(PetTurns, APetOfAnAbsentOwnerWaitsAndSpendsOnlyOnStun)
{
    set_up(true, 10, 10, 10, 12);
    owner->conn = -1;
    stranger_at(10, 11);
    for (int k = 0; k < 10; k++)
        pet_take_turn(pet);
    EXPECT_EQ(energy(), 1000);
    EXPECT_EQ(monster_list[pet].mx, 10);
    monster_list[pet].stun = 200;
    r_info[1].level = 0;
    pet_take_turn(pet);
    EXPECT_LT(energy(), 1000);
}

TEST_F(PetTurns, ADoorItCannotOpenStillCostsTheTurn)
{
    set_up(true, 10, 10, 10, 12);
    set_grid_feature(find_level_cave(&here), 10, 11, FEAT_LOCKED_DOOR_FAST);
    // Walls beside the pet and beside the door leave no way around on that side.
    for (int y : {9, 11})
        for (int x : {10, 11})
            set_grid_feature(find_level_cave(&here), y, x, FEAT_PERM_SOLID);
    pet_take_turn(pet);
    EXPECT_EQ(grid(here, 10, 11).feature, FEAT_LOCKED_DOOR_FAST);
    EXPECT_EQ(monster_list[pet].mx, 10);
    EXPECT_LT(energy(), 1000);
}

TEST_F(PetTurns, OnlyAValidOwnerTargetIsFollowed)
{
    race(2, "ogre", 5);
    // A live monster of the level three grids off: the pet heads for it.
    set_up(true, 10, 10, 20, 10);
    int foe = place(2, here, 10, 13);
    owner->target_who = (int16_t)foe;
    pet_take_turn(pet);
    EXPECT_EQ(monster_list[pet].mx, 11);
    // A grid target and a freed slot are no targets: the pet follows its
    // owner down instead.
    for (int16_t who : {(int16_t)-1001, (int16_t)foe}) {
        SCOPED_TRACE(who);
        // The slot is freed only in the second round, and target_who still gets its old index, so
        // the pet meets a target that no longer exists.
        if (who == foe)
            erase_monster(foe, false);
        int y = monster_list[pet].my;
        owner->target_who = who;
        pet_take_turn(pet);
        // Measured from the row before this turn, as the pet keeps its place between rounds: 10 to
        // 11, then 11 to 12.
        EXPECT_EQ(monster_list[pet].my, y + 1);
    }
}

} // namespace
