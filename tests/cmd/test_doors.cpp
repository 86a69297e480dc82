// Doors and spikes: what each command does to each kind of door, the lock
// skill, who may act, chests and their traps, and bashing what lies on the
// floor.
#include "door_fixture.h"

#include "cmd/doors.h"
#include "core/protocol.h"
#include "object/object_alloc.h"
#include "object/object_make.h"

#include <functional>

namespace {

enum class command { open, close, spike, bash };

struct door_case {
    const char *name;
    command cmd;
    int feature;
    std::function<void(DoorTest &)> setup;   // may be empty
    // A value of -1 accepts either an open or a broken door, for a bash that may leave either.
    int expect_feature;
    int energy_halves;                        // energy spent, in half actions
    const char *message;                      // the first text, "" for none
    int expect_rep;                           // command_rep after: 0 interrupted, 1 untouched
};

// Acts for the player at index 1, so the test must have its character there.
void run(DoorTest &t, command c, int dir)
{
    switch (c) {
    case command::open: cmd_open(1, dir); break;
    case command::close: cmd_close(1, dir); break;
    case command::spike: cmd_spike(1, dir); break;
    case command::bash: cmd_bash(1, dir); break;
    }
    (void)t;
}

TEST_F(DoorTest, EachCommandMeetsEachKindOfDoor)
{
    // The lock rows expect success on their single try, so the skill is set far above what a
    // novice has.
    auto skilled = [](DoorTest &t) { t.p->skill_dis = 10000; };
    auto spiked = [](DoorTest &t) { t.give(0, t.spike, 5); };
    auto strong = [](DoorTest &t) { t.p->stat_ind[A_STR] = STAT_TABLE_SIZE - 1; };
    // Top strength and dexterity go with automatic repeat, because the row using this expects a
    // failed bash to leave PKT_BASH in command_rep instead of an interruption.
    auto steady = [](DoorTest &t) {
        t.p->stat_ind[A_DEX] = STAT_TABLE_SIZE - 1;
        t.p->stat_ind[A_STR] = STAT_TABLE_SIZE - 1;
        t.p->auto_repeat = 1;
    };
    // The key's pval must equal the door code, here 7 and 7. The sword fills slot 0, so the key is
    // found only if the search goes past the first slot.
    auto keyed = [](DoorTest &t) {
        set_key_door_code(add_grid_special(&t.cave[5][6], SPECIAL_KEY_DOOR), 7);
        t.give(0, t.sword, 1);
        t.give(1, t.key, 1, 7);
    };
    // A key with pval 8 against door code 7 shows that merely carrying a key is not enough.
    auto locked_out = [](DoorTest &t) {
        set_key_door_code(add_grid_special(&t.cave[5][6], SPECIAL_KEY_DOOR), 7);
        t.give(0, t.key, 1, 8);
    };
    // Spikes and top strength are supplied so that a refusal can come only from the ghost state,
    // not from an empty pack or a weak arm.
    auto admin_ghost = [](DoorTest &t) {
        t.p->ghost = 1;
        t.p->admin_dm = 1;
        t.give(0, t.spike, 5);
        t.p->stat_ind[A_STR] = STAT_TABLE_SIZE - 1;
    };
    auto object_there = [](DoorTest &t) { t.drop(t.sword, 5, 6); };
    // The spike rows fix the arithmetic of jamming. A lock moves up by 8 to the stuck door of the
    // same strength and then by 1 for the spike, so 33 becomes 42; 39 would become 48 but stops at
    // 47, the last door. An already stuck door only gains the 1, as 45 to 46.
    const door_case cases[] = {
        {"open a closed door", command::open, 32, nullptr, 4, 1, "", 0},
        {"pick a weak lock", command::open, 33, skilled, 4, 2, "You have picked the lock.", 0},
        {"pick the strongest lock", command::open, 39, skilled, 4, 2, "You have picked the lock.", 0},
        {"a stuck door", command::open, 40, skilled, 40, 2, "The door appears to be stuck.", 0},
        {"a jammed door", command::open, 47, skilled, 47, 2, "The door appears to be stuck.", 0},
        {"open an open door", command::open, 4, nullptr, 4, 0, "You see nothing there to open.", 0},
        {"a house door without record", command::open, 25, nullptr, 25, 0, "", 0},
        {"the key fits", command::open, 25, keyed, 20, 1, "\xffgThe key fits in the lock. 7:7", 1},
        {"the wrong key", command::open, 25, locked_out, 25, 0, "\xffrYou need a key to open this door.", 0},
        {"an admin ghost opens", command::open, 32, admin_ghost, 4, 1, "", 0},
        {"close an open door", command::close, 4, nullptr, 32, 2, "", 0},
        {"close a house door", command::close, 20, nullptr, 25, 2, "", 0},
        {"a broken door", command::close, 5, nullptr, 5, 0, "The door appears to be broken.", 0},
        {"close a closed door", command::close, 32, nullptr, 32, 0, "You see nothing there to close.", 0},
        {"an object in the doorway", command::close, 4, object_there, 4, 2, "There is an object blocking the doorway!", 0},
        {"an admin ghost closes", command::close, 4, admin_ghost, 32, 2, "", 0},
        {"spike a closed door", command::spike, 32, spiked, 41, 2, "You jam the door with a spike.", 1},
        {"spike a weak lock", command::spike, 33, spiked, 42, 2, "You jam the door with a spike.", 1},
        {"spike the strongest lock", command::spike, 39, spiked, 47, 2, "You jam the door with a spike.", 1},
        {"spike a stuck door", command::spike, 45, spiked, 46, 2, "You jam the door with a spike.", 1},
        {"spike a sealed door", command::spike, 47, spiked, 47, 2, "You jam the door with a spike.", 1},
        {"spike an open door", command::spike, 4, spiked, 4, 0, "You see nothing there to spike.", 1},
        {"no spikes", command::spike, 32, nullptr, 32, 0, "You have no spikes!", 1},
        {"an admin ghost cannot spike", command::spike, 32, admin_ghost, 32, 0, "You cannot spike doors!", 1},
        {"bash a stuck door open", command::bash, 47, strong, -1, 2, "You smash into the door!", 0},
        {"a house door holds", command::bash, 25, steady, 25, 2, "You smash into the door!", PKT_BASH},
        {"an admin ghost cannot bash", command::bash, 32, admin_ghost, 32, 0, "You cannot bash things!", 1},
        {"bash thin air", command::bash, 1, nullptr, 1, 0, "You see nothing there to bash.", 0},
    };
    for (const door_case &k : cases) {
        SCOPED_TRACE(k.name);
        fresh();
        set_feature(k.feature);
        // The setup runs after the feature is placed, so a key door record or a dropped object is
        // added to the grid as the command will find it.
        if (k.setup)
            k.setup(*this);
        // Starting from 1 lets the row tell three outcomes apart: still 1 when untouched, 0 when
        // interrupted, or a packet type when the command is to repeat.
        p->command_rep = 1;
        // Anything sent during the setup is dropped here, so the first text read below belongs to
        // the command.
        cap->clear();
        run(*this, k.cmd, EAST);
        if (k.expect_feature >= 0)
            EXPECT_EQ(feature(), k.expect_feature);
        else
            EXPECT_TRUE(feature() == FEAT_OPEN_DOOR || feature() == FEAT_BROKEN_DOOR);
        // Multiplying before halving keeps whole actions exact: 2 halves give the full turn cost,
        // and 1 half is rounded down if that cost is odd.
        EXPECT_EQ(spent(), k.energy_halves * turn() / 2);
        std::vector<std::string> said = told();
        if (*k.message) {
            // A fatal check is needed because the next line reads the first element. It ends the
            // whole test, so later rows do not run after it fails.
            ASSERT_FALSE(said.empty());
            EXPECT_EQ(said[0], k.message);
        } else {
            // The streamed said[0] is evaluated only when the check fails, which is when there is
            // an element to show.
            EXPECT_TRUE(said.empty()) << said[0];
        }
        EXPECT_EQ(p->command_rep, k.expect_rep);
    }
}

TEST_F(DoorTest, SpikesAreUsedUpOneByOneEvenOnASealedDoor)
{
    // Two spikes cover both ways of using one up: the first leaves a count of 1, the second must
    // clear the slot itself, seen as k_idx 0.
    give(0, spike, 2);
    set_feature(FEAT_DOOR_LAST);
    cmd_spike(1, EAST);
    EXPECT_EQ(p->inventory[0].number, 1);
    cmd_spike(1, EAST);
    EXPECT_EQ(p->inventory[0].k_idx, 0);
    EXPECT_EQ(feature(), FEAT_DOOR_LAST);
    // Without this the texts of the two earlier spikes would come before the refusal and the exact
    // comparison would fail.
    cap->clear();
    cmd_spike(1, EAST);
    EXPECT_EQ(told(), std::vector<std::string>{"You have no spikes!"});
}

TEST_F(DoorTest, BashingOpensTheDoorAndStepsIntoIt)
{
    p->stat_ind[A_STR] = STAT_TABLE_SIZE - 1;
    set_feature(FEAT_CLOSED_DOOR);
    cmd_bash(1, EAST);
    // Index 0 holds the text about smashing into the door, so the outcome is the second message.
    EXPECT_EQ(told()[1], "The door crashes open!");
    EXPECT_EQ(p->px, 6);
}

TEST_F(DoorTest, AFailedBashMayThrowThePlayerOffBalance)
{
    // The weakest and clumsiest novice never opens a house door and never
    // keeps his balance.
    p->lev = 0;
    set_feature(FEAT_HOUSE_DOOR);
    cmd_bash(1, EAST);
    EXPECT_EQ(told()[1], "You are off-balance.");
    // The two bounds allow for a random length of 2 or 3.
    EXPECT_GE(p->paralyzed, 2);
    EXPECT_LE(p->paralyzed, 3);
    EXPECT_EQ(feature(), FEAT_HOUSE_DOOR);
}

// At two in a hundred, 5000 tries should give about 100 successes with a standard deviation near
// 10. The bounds of 60 and 150 lie four or more deviations away, so chance alone will hardly fail
// the test.
TEST_F(DoorTest, TheStrongestLockStillGiveswayTwiceInAHundred)
{
    p->skill_dis = 0;
    p->auto_repeat = 1;
    int picked = 0;
    for (int i = 0; i < 5000; i++) {
        // The lock is restored for each try, since a success leaves an open door behind.
        set_feature(FEAT_LOCKED_DOOR + 6);
        // Clearing this makes sure that PKT_OPEN, checked after a failure, was set by this very
        // try and not left from the one before.
        p->command_rep = 0;
        cmd_open(1, EAST);
        if (feature() == FEAT_OPEN_DOOR)
            picked++;
        else
            EXPECT_EQ(p->command_rep, PKT_OPEN);
    }
    EXPECT_GT(picked, 60);
    EXPECT_LT(picked, 150);
}

TEST_F(DoorTest, DirectionsOutsideTheKeypadAndTheOwnGrid)
{
    set_feature(FEAT_OPEN_DOOR, 5, 5);
    // With a spike in the pack, the later refusal has to be about the grid and not about missing
    // spikes.
    give(0, spike, 1);
    for (int dir : {-1, 10, 200}) {
        cmd_open(1, dir);
        cmd_close(1, dir);
        cmd_spike(1, dir);
        cmd_bash(1, dir);
    }
    EXPECT_TRUE(told().empty());
    EXPECT_EQ(spent(), 0);
    // Direction 5 is the player's own grid. It holds an open door, yet the commands must report
    // nothing there and leave both door and spike alone.
    cmd_close(1, 5);
    cmd_spike(1, 5);
    EXPECT_EQ(told(), (std::vector<std::string>{"You see nothing there to close.",
                                                "You see nothing there to spike."}));
    EXPECT_EQ(feature(5, 5), FEAT_OPEN_DOOR);
    EXPECT_EQ(p->inventory[0].number, 1);
}

TEST_F(DoorTest, APickedChestLockStillSetsOffItsTrap)
{
    // The chest's pval is the index of its trap kind, so the kind registered as 46 is the one that
    // goes off.
    trap_kind(46, "Rusty Lever", TRAP_CHEST);
    int c = drop(chest, 5, 6);
    o_list[c].pval = 46;
    p->skill_dis = 10000;
    cmd_open(1, EAST);
    std::vector<std::string> said = told();
    ASSERT_GE(said.size(), 2u);
    EXPECT_EQ(said[0], "You have picked the lock.");
    EXPECT_EQ(said[1], "You triggered a trap!");
    EXPECT_EQ(o_list[c].pval, 0);
    EXPECT_TRUE(o_list[c].ident & IDENT_KNOWN);
    // Picking the lock, springing the trap and opening the chest together cost a single turn.
    EXPECT_EQ(spent(), turn());
}

TEST_F(DoorTest, ADisarmedChestOpensWithoutALockTest)
{
    trap_kind(46, "Rusty Lever", TRAP_CHEST);
    int c = drop(chest, 5, 6);
    // A negative pval marks the trap as disarmed. Its kind is still registered and the skill is 0,
    // so a lock test or a trap that ignored the sign would show up as a message or a chest left
    // shut.
    o_list[c].pval = -46;
    p->skill_dis = 0;
    cmd_open(1, EAST);
    EXPECT_TRUE(told().empty());
    EXPECT_EQ(o_list[c].pval, 0);
}

TEST_F(DoorTest, AChestPvalThatNamesNoTrapKindSetsNothingOff)
{
    // The values would turn into smaller numbers if narrowed: 300 cut to 8 bits is 44, and 70000
    // cut to 16 bits is 4464. The last one still fits in 32 signed bits.
    for (int32_t pval : {300, 70000, 2000000000}) {
        SCOPED_TRACE(pval);
        p->skill_dis = 10000;   // the experience point recomputes it
        cap->clear();
        int c = drop(chest, 5, 6);
        o_list[c].pval = pval;
        cmd_open(1, EAST);
        EXPECT_EQ(told(), std::vector<std::string>{"You have picked the lock."});
        EXPECT_EQ(o_list[c].pval, 0);
    }
}

TEST_F(DoorTest, TheChestFlagsAreRestoredAfterTheDrops)
{
    opening_chest = false;
    // The chest's level of 20 differs from this 3 on purpose: if opening left the chest's level in
    // the global, the final check would see it.
    object_generation_level = 3;
    int c = drop(chest, 5, 6);
    o_list[c].pval = -1;
    o_list[c].level = 20;
    cmd_open(1, EAST);
    EXPECT_FALSE(opening_chest);
    EXPECT_EQ(object_generation_level, 3);
}

TEST_F(DoorTest, BashingAPotionBreaksItWithHalfATurn)
{
    int o = drop(potion, 5, 6, 3);
    cmd_bash(1, EAST);
    EXPECT_EQ(o_list[o].number, 2);
    // Checked before the second bash, while the half turn for the potion is the only energy spent.
    EXPECT_EQ(spent(), turn() / 2);
    // The potions still lie on the grid when its feature becomes water, so the unchanged count of
    // 2 shows that the water is met first.
    set_feature(FEAT_SHAL_WATER);
    cap->clear();
    cmd_bash(1, EAST);
    EXPECT_EQ(told(), std::vector<std::string>{"Splash!"});
    EXPECT_EQ(o_list[o].number, 2);
}

} // namespace

namespace {

// Counts the gold and the other objects lying on the level, chests aside.
void count_floor(const worldpos &w, int *gold, int *other)
{
    *gold = *other = 0;
    // Each list entry counts as one, whatever its number, so a pile of many coins adds 1.
    for (int i = 1; i < MAX_O_IDX; i++) {
        const object_type &o = o_list[i];
        // A zero k_idx marks an unused entry. Chests are left out so that dropping or opening one
        // does not itself change the counts.
        if (!o.k_idx || !(o.wpos == w) || o.tval == TV_CHEST)
            continue;
        (o.tval == TV_GOLD ? *gold : *other) += 1;
    }
}

TEST_F(DoorTest, OnlyChestsWithDropsGiveAnything)
{
    add_kind("copper", TV_GOLD, 1);
    open_level();
    p = place("Looter", 5, 5);
    cave[5][5].occupant = (int16_t)-2;
    int gold = 0, other = 0;
    // Gold joins the piles near by, so only its coming is counted here.
    int c = drop(chest, 5, 6);
    o_list[c].pval = -1;   // disarmed: no lock, no trap
    o_list[c].level = 5;
    cmd_open(1, EAST);
    count_floor(here, &gold, &other);
    EXPECT_GT(gold, 0);
    EXPECT_EQ(o_list[c].pval, 0);
    // These two kinds are opened like the one above, disarmed and without a lock, so only the sval
    // can explain why no gold appears.
    for (int sval : {0, 4}) {
        SCOPED_TRACE(sval);
        int before = 0, after = 0;
        count_floor(here, &before, &other);
        int c = drop(chest, 5, 6);
        o_list[c].sval = (uint8_t)sval;
        o_list[c].pval = -1;
        cmd_open(1, EAST);
        count_floor(here, &after, &other);
        EXPECT_EQ(after, before);
        EXPECT_EQ(o_list[c].pval, 0);
        // A chest that yields nothing is still emptied and becomes known.
        EXPECT_TRUE(o_list[c].ident & IDENT_KNOWN);
    }
}

} // namespace
