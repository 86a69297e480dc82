// What a trap does when set off: the common frame (identification, ruined
// chests, vanishing) and one case of each kind group, on a lit room.
#include "trap_fixture.h"

#include "monster/monster_place.h"
#include "object/tval.h"
#include "player/player.h"

namespace {

// Trap kind numbers. UNKNOWN is a number without an effect, which the last test reads back from
// the log as "unknown trap 19".
constexpr int NEEDLE = 23, EXPLOSIVE = 29, TRAP_DOOR = 39, PURSE = 41, ROTTEN = 46,
              COMPANY = 208, QUAKE = 22, UNKNOWN = 19, RANDOM = 177;

// Puts one player with 1000 gold in a small lit room and sets traps off under him. Trap kinds are
// defined here, so a test may change or blank them in kinds.
class TrapEffects : public TrapTest {
protected:
    player_type *p = nullptr;

    void SetUp() override
    {
        TrapTest::SetUp();
        trap_kind(NEEDLE, "Poison Needle", TRAP_FLOOR);
        trap_kind(EXPLOSIVE, "Explosive Device", TRAP_FLOOR | TRAP_CHEST);
        trap_kind(TRAP_DOOR, "Trap Door", TRAP_FLOOR);
        trap_kind(PURSE, "Purse Snatcher", TRAP_FLOOR);
        trap_kind(ROTTEN, "Rotten Chest Lid", TRAP_CHEST | TRAP_FLOOR);
        trap_kind(COMPANY, "Gathering Horn", TRAP_FLOOR);
        trap_kind(QUAKE, "Quaking Plate", TRAP_FLOOR);
        trap_kind(UNKNOWN, "Odd Plate", TRAP_FLOOR);
        trap_kind(RANDOM, "Whimsical Rune", TRAP_FLOOR);
        // The room's upper left corner is row 4, column 3, so it covers rows 4 to 6 and columns 3
        // to 7 with the player's grid in the centre.
        draw({"*****",
              "*****",
              "*****"},
             4, 3);
        p = place("Victim", 5, 5);
        p->au = 1000;
        update(p);
    }

    // Sets the trap on the player's grid off through a command.
    std::vector<std::string> hit(int kind)
    {
        set_trap(kind, 5, 5);
        // Capturing starts after the trap is laid, so the bytes hold just what setting it off
        // sent.
        packet_capture cap;
        hit_grid_trap(1, 5, 5);
        said_text = cap.bytes();
        return parse_sent(said_text).messages;
    }
    // Everything the last hit sent, for texts that follow other packets.
    std::string said_text;
};

struct ident_case {
    const char *name;
    // A plain function pointer is enough, because the lambdas in the table capture nothing.
    void (*impair)(player_type *);
    bool identified;
};

TEST_F(TrapEffects, ANoticedTrapIsIdentifiedOnlyByAPlayerWhoCanSeeIt)
{
    const ident_case cases[] = {
        {"seeing", [](player_type *) {}, true},
        {"blind", [](player_type *q) { q->blind = 10; }, false},
        {"confused", [](player_type *q) { q->confused = 10; }, false},
        {"hallucinating", [](player_type *q) { q->image = 10; }, false},
    };
    for (const ident_case &k : cases) {
        SCOPED_TRACE(k.name);
        p->trap_ident[NEEDLE] = 0;
        p->poisoned = 0;
        // The previous round left its needle on the grid; it has to go before hit lays another.
        if (grid_special_type *r = trap_at(here, 5, 5))
            remove_grid_special(&cave[5][5], r);
        k.impair(p);
        hit(NEEDLE);
        EXPECT_GT(p->poisoned, 0);   // the needle works either way
        // The effect and the knowledge are separate: the poison works in all four cases, but only
        // the unimpaired player learns the kind.
        EXPECT_EQ(p->trap_ident[NEEDLE], k.identified ? 1 : 0);
        bool told = said_text.find("You identified that trap as Poison Needle.") != std::string::npos;
        EXPECT_EQ(told, k.identified);
        // The same player serves every case, so an impairment left on would spoil the next one.
        p->blind = p->confused = p->image = 0;
    }
}

TEST_F(TrapEffects, AnUnlitGridHidesTheTrapsKind)
{
    // These bounds are the whole room, so no lit grid remains near the player.
    for (int y = 4; y <= 6; y++)
        for (int x = 3; x <= 7; x++)
            cave[y][x].info &= (uint16_t)~CELL_GLOW;
    // What the player sees was worked out while the room was lit and must be refreshed before the
    // trap goes off.
    update(p);
    hit(NEEDLE);
    EXPECT_GT(p->poisoned, 0);
    EXPECT_EQ(p->trap_ident[NEEDLE], 0);
}

TEST_F(TrapEffects, KindsMarkedUnidentifiableAndRandomTrapsAreNeverLearnt)
{
    // With this flag the trap still poisons, but the call returns false, meaning nothing was
    // learnt.
    kinds[NEEDLE].flags |= TRAP_NO_ID;
    EXPECT_FALSE(trigger_trap_effect(1, 5, 5, nullptr, -1));   // no record yet
    set_trap(NEEDLE, 5, 5);
    EXPECT_FALSE(trigger_trap_effect(1, 5, 5, nullptr, -1));
    EXPECT_GT(p->poisoned, 0);
    // The random trap turns into a needle (or the fallback): never learnt.
    for (int k = 1; k < MAX_T_IDX; k++)
        if (k != RANDOM && k != NEEDLE)
            kinds[k] = trap_type();
    // The needle loses its no-identify mark, so a false result below can only come from the random
    // trap itself. Twenty tries are made because its pick varies.
    kinds[NEEDLE].flags = TRAP_FLOOR;
    remove_grid_special(&cave[5][5], trap_at(here, 5, 5));
    set_trap(RANDOM, 5, 5);
    for (int n = 0; n < 20; n++)
        EXPECT_FALSE(trigger_trap_effect(1, 5, 5, nullptr, -1));
}

TEST_F(TrapEffects, RuiningEffectsRuinTheChestThatHeldOrLayOnTheTrap)
{
    int chest_kind = add_kind("Small wooden chest", TV_CHEST, 1);
    object_type chest = {};
    prepare_object(&chest, chest_kind);
    // Values other than zero, so that the clearing is visible. For a chest pval holds the kind of
    // its trap.
    chest.sval = 1;
    chest.bpval = 4;
    chest.pval = EXPLOSIVE;
    // Given a chest, the trap is read from the chest's pval; no trap lies on the grid at this
    // point.
    trigger_trap_effect(1, 5, 5, &chest, 3);
    EXPECT_EQ(chest.sval, 0);
    EXPECT_EQ(chest.pval, 0);
    EXPECT_EQ(chest.bpval, 0);
    // A needle in a chest leaves it whole.
    chest.sval = 1;
    chest.pval = NEEDLE;
    trigger_trap_effect(1, 5, 5, &chest, 3);
    EXPECT_EQ(chest.sval, 1);
    EXPECT_EQ(chest.pval, NEEDLE);
    // A grid trap that ruins reaches the chest lying on its grid.
    int lying = drop(chest_kind, 5, 5);
    o_list[lying].sval = 2;
    // The needle inside is a mere mark here. What goes off is the rotten lid on the grid, and it
    // ruins the chest lying there.
    o_list[lying].pval = NEEDLE;
    set_trap(ROTTEN, 5, 5);
    trigger_trap_effect(1, 5, 5, nullptr, -1);
    EXPECT_EQ(o_list[lying].sval, 0);
    EXPECT_EQ(o_list[lying].pval, 0);
}

TEST_F(TrapEffects, AChestOrRecordNamingNoKindDoesNothing)
{
    object_type chest = {};
    chest.tval = TV_CHEST;
    // 256 and 70000 would turn into 0 and 4464 if cut to eight or sixteen bits, so the full value
    // has to be checked. 9 is a kind that the set-up never defined.
    for (int32_t bad : {-1, 0, 256, 70000, 9}) {
        SCOPED_TRACE(bad);
        chest.pval = bad;
        p->poisoned = 0;
        EXPECT_FALSE(trigger_trap_effect(1, 5, 5, &chest, 3));
        EXPECT_EQ(chest.pval, bad);
    }
    // A bad kind is turned away before the line naming trap and player is written.
    EXPECT_EQ(log_text().find("triggered by"), std::string::npos);
}

TEST_F(TrapEffects, AVanishingTrapIsGoneAndTeachesNothing)
{
    // The chance of vanishing, in percent: 100 makes it certain.
    kinds[NEEDLE].i_param_9 = 100;
    hit(NEEDLE);
    EXPECT_EQ(trap_at(here, 5, 5), nullptr);
    EXPECT_EQ(p->trap_ident[NEEDLE], 0);
    object_type chest = {};
    chest.tval = TV_CHEST;
    chest.pval = NEEDLE;
    EXPECT_FALSE(trigger_trap_effect(1, 5, 5, &chest, 3));
    // A chest's trap has no record on the grid, so vanishing means that its pval is cleared.
    EXPECT_EQ(chest.pval, 0);
}

TEST_F(TrapEffects, ATrapDoorWithNoWayDownVanishes)
{
    std::vector<std::string> said = hit(TRAP_DOOR);
    ASSERT_EQ(said.size(), 2u);
    // G is no hex digit, so the escape ends after ff: the text starts with the byte 0xff and the
    // letter G.
    EXPECT_EQ(said[1], "\xffGYou feel quite certain something really awful just happened..");
    EXPECT_EQ(trap_at(here, 5, 5), nullptr);
    // The player stays on the surface and no change of level is pending.
    EXPECT_EQ(p->wpos.wz, 0);
    EXPECT_EQ(p->new_level_flag, 0);
}

TEST_F(TrapEffects, APurseTrapTakesGoldUnlessTheMoneyBeltGuardsIt)
{
    // The belt has to sit in the tool slot to guard the purse, and the first hit must take
    // nothing.
    int belt = add_kind("Money Belt", TV_TOOL, SV_TOOL_MONEY_BELT);
    prepare_object(&p->inventory[INVEN_TOOL], belt);
    p->inventory[INVEN_TOOL].tval = TV_TOOL;
    p->inventory[INVEN_TOOL].sval = SV_TOOL_MONEY_BELT;
    std::vector<std::string> said = hit(PURSE);
    EXPECT_EQ(p->au, 1000);
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[1], "You feel something touching you.");
    // Without the belt, and with the old trap removed, the same trap now steals.
    p->inventory[INVEN_TOOL] = object_type();
    remove_grid_special(&cave[5][5], trap_at(here, 5, 5));
    said = hit(PURSE);
    // The loss is random, so it is checked by range: of 1000 gold between 875 and 899 remain. The
    // message must name the very sum that was taken.
    int taken = 1000 - p->au;
    EXPECT_GE(taken, 101);
    EXPECT_LE(taken, 125);
    ASSERT_GE(said.size(), 3u);
    EXPECT_EQ(said[1], "Your purse feels lighter.");
    EXPECT_EQ(said[2], std::to_string(taken) + " coins were stolen!");
    EXPECT_EQ(p->trap_ident[PURSE], 1);
}

TEST_F(TrapEffects, TheGatheringHornCallsWanderersAndThenItsCompany)
{
    // The surface takes its depth from the sector's level. spawn_level starts at 0, so the 12
    // found afterwards was set by the trap.
    wild_grid[here.wy][here.wx].level = 12;
    spawn_level = 0;
    std::vector<std::string> said = hit(COMPANY);
    ASSERT_GE(said.size(), 2u);
    EXPECT_EQ(said[1], "You feel uneasy.");
    EXPECT_EQ(spawn_level, 12);
}

TEST_F(TrapEffects, EffectsNotYetAvailableLeaveTheWorldAsItWas)
{
    p->chp = p->mhp = 100;
    // A copy of all features, to show that the quake is felt yet moves no wall.
    std::vector<uint8_t> before;
    for (int y = 0; y < MAX_HGT; y++)
        for (int x = 0; x < MAX_WID; x++)
            before.push_back(cave[y][x].feature);
    EXPECT_FALSE(trigger_trap_effect(1, 5, 5, nullptr, -1));   // no record
    set_trap(QUAKE, 5, 5);
    // True here means that the player noticed something, not that the level changed.
    EXPECT_TRUE(trigger_trap_effect(1, 5, 5, nullptr, -1));   // the shaking is felt
    std::vector<uint8_t> after;
    for (int y = 0; y < MAX_HGT; y++)
        for (int x = 0; x < MAX_WID; x++)
            after.push_back(cave[y][x].feature);
    EXPECT_EQ(before, after);
    EXPECT_EQ(p->chp, 100);
    EXPECT_EQ(p->au, 1000);
    // A kind with no effect at all is logged.
    remove_grid_special(&cave[5][5], trap_at(here, 5, 5));
    set_trap(UNKNOWN, 5, 5);
    // False, as with an empty grid, but this time the log names both the player and the kind.
    EXPECT_FALSE(trigger_trap_effect(1, 5, 5, nullptr, -1));
    std::string log = log_text();
    EXPECT_NE(log.find("Trap 19 triggered by Victim."), std::string::npos);
    EXPECT_NE(log.find("Executing unknown trap 19"), std::string::npos);
}

} // namespace
