// The trap kinds one by one on a lit room: what each does to the player, his
// pack and the level around him, and the supporting routines' refusals.
#include "trap_fixture.h"

#include "core/intern.h"
#include "data/config.h"
#include "monster/monster.h"
#include "monster/monster_race.h"
#include "object/object_flag_bits.h"
#include "object/pack.h"
#include "object/tval.h"
#include "player/player.h"
#include "support/restored.h"
#include "world/level_util.h"

#include <algorithm>
#include <functional>

namespace {

// Drives floor traps against one player in a small lit room and checks the effects on his state,
// his pack, the level and the messages sent to him. SetUp registers the item kinds the tests look
// for, draws the room and puts the player at its centre with round starting values that the
// expectations are computed from. Most tests prepare state, call hit() to set and trigger a trap
// under the player, then read the sent text through told() and recount items with
// count_everywhere(), which covers pack and floor. The rest call a supporting routine directly, to
// see its return value and refusals. The player and item kind indexes are shared fixture state, so
// a test that needs a second clean start calls fresh() first.
class TrapKinds : public TrapTest {
public:
    // The table's set-up and check steps reach these from outside the test body.
    using ProjectTest::pile;
    using ProjectTest::add_kind;
    using ViewTest::cave;
    using ViewTest::here;
    player_type *p = nullptr;
    int potion = 0, wand0 = 0, wand2 = 0, wand5 = 0, ale = 0, arrow = 0, torch = 0, bottle = 0;
    std::vector<std::string> said;
    std::string sent;
    // Races refer to their names by offset into this buffer: 1 is "orc" and 5 is "Death mold".
    // Offset 0 is an empty string.
    char race_names[24] = "\0orc\0Death mold";
    // The races here are named in race_names alone: a table an earlier test
    // of the program left would name its races past its end.
    restored<monster_race_type *> kept_races{r_info};
    // Members are built before SetUp runs, so both of these hold the earlier pointers by the time
    // SetUp redirects r_info and r_name.
    restored<char *> kept_race_names{r_name};

protected:
    void SetUp() override
    {
        TrapTest::SetUp();
        // The array is static and keeps what the last test wrote into it, so it is cleared on
        // every set-up before r_info points at it.
        static monster_race_type races[MAX_R_IDX];
        std::fill(std::begin(races), std::end(races), monster_race_type());
        r_info = races;
        r_name = race_names;
        r_info[1].name = 1;
        every_kind(TRAP_FLOOR);
        potion = add_kind("Small Beer", TV_POTION, 1);
        // The bottle case relies on this cost: it expects 10 gold for each potion turned into a
        // bottle, half of 20.
        k_info[potion].cost = 20;
        // The wand svals leave gaps at 1, 3 and 4 on purpose; the wand-changing test needs numbers
        // for which no kind exists.
        wand0 = add_kind("Light", TV_WAND, 0);
        wand2 = add_kind("Twinning", TV_WAND, 2);
        wand5 = add_kind("Stone", TV_WAND, 5);
        ale = add_kind("Dark Ale", TV_FOOD, SV_FOOD_DARK_ALE);
        arrow = add_kind("Arrow", TV_ARROW, 1);
        torch = add_kind("Torch", TV_LITE, 0);
        k_info[torch].flags4 = TR4_FUEL_LITE;
        bottle = add_kind("Empty Bottle", TV_BOTTLE, SV_BOTTLE_EMPTY);
        // The drawing's corner is row 3, column 3, so the floor covers rows 3 to 7 and columns 3
        // to 9. Tests that walk the room repeat these bounds.
        draw({"*******",
              "*******",
              "*******",
              "*******",
              "*******"},
             3, 3);
        // Row 5, column 6 is the middle of the room. Several tests write this position out as
        // numbers instead of reading it from p.
        p = place("Victim", 5, 6);
        p->au = 1000;
        // Full hit points of 500 make small losses exact: one point of damage shows as 499, and
        // healing must end at 500 again.
        p->chp = p->mhp = 500;
        p->csane = p->msane = 100;
        p->lev = 1;
        p->store_num = -1;
        update(p);
    }

public:
    // Sets trap `kind` on the player's grid off; what he was told.
    void hit(int kind)
    {
        // A trap may survive its own effect, so any old one is removed first. This lets a test
        // call hit() many times in a row.
        if (grid_special_type *r = trap_at(here, p->py, p->px))
            remove_grid_special(&cave[p->py][p->px], r);
        set_trap(kind, p->py, p->px);
        // Capturing starts only after the trap is set, so sent and said hold what the triggering
        // produced. Both are overwritten by the next hit().
        packet_capture cap;
        trigger_trap_effect(1, p->py, p->px, nullptr, -1);
        sent = cap.bytes();
        said = parse_sent(sent).messages;
    }

    // Whether the text went out, also behind packets the parser does not read.
    bool told(const std::string &text) const { return sent.find(text) != std::string::npos; }

    // Writes straight into a slot, replacing what was there, with no check on weight or stacking.
    // For wands, pval is the charge total of the whole stack, not of one wand.
    void carry(int slot, int kind, int number, int pval = 0)
    {
        prepare_object(&p->inventory[slot], kind);
        p->inventory[slot].number = (uint8_t)number;
        p->inventory[slot].pval = pval;
        // Only pack slots raise the item count. Equipment slots such as INVEN_LITE and INVEN_WIELD
        // lie beyond INVEN_PACK and must not change it.
        if (slot < INVEN_PACK && slot >= p->inven_cnt)
            p->inven_cnt = (int16_t)(slot + 1);
    }

    // Items of the kind in the pack and on every floor grid of the level.
    int count_everywhere(int kind, int *charges = nullptr)
    {
        // Worn equipment is not counted. The charges are added to the caller's variable without
        // clearing it, so it has to start at zero.
        int n = 0;
        for (int s = 0; s < INVEN_PACK; s++)
            if (p->inventory[s].k_idx == kind) {
                n += p->inventory[s].number;
                if (charges)
                    *charges += p->inventory[s].pval;
            }
        // The whole level is searched, not just the room, because a trap may have sent an item
        // anywhere on it.
        for (int y = 0; y < MAX_HGT; y++)
            for (int x = 0; x < MAX_WID; x++)
                for (int i : pile(y, x))
                    if (o_list[i].k_idx == kind) {
                        n += o_list[i].number;
                        if (charges)
                            *charges += o_list[i].pval;
                    }
        return n;
    }
};

// One row of the table: set prepares the player, the trap is triggered, then check looks at the
// result. The texts in must_tell have to be among what was sent, though other messages may come
// too; an empty list asks for none. The functions take the fixture by pointer, which is why the
// fixture makes the helpers they use public.
struct kind_case {
    const char *name;
    int kind;
    std::function<void(TrapKinds *)> set;
    std::vector<std::string> must_tell;
    std::function<void(TrapKinds *)> check;
};

// Runs the whole table, one fresh start per row. Effects with a random size are checked by range
// or by a sum that must hold for any draw; fixed effects are checked exactly.
TEST_F(TrapKinds, EachKindDoesWhatItShould)
{
    // The first row expects a quarter of the experience to go: 1000 becomes 750.
    const kind_case cases[] = {
        {"31 drains experience and confuses", 31,
         [](TrapKinds *t) { t->p->exp = t->p->max_exp = 1000; }, {},
         [](TrapKinds *t) { EXPECT_EQ(t->p->exp, 750); EXPECT_GT(t->p->confused, 0); }},
        {"31 against a resisting mind of the lowest stats only probes", 31,
         [](TrapKinds *t) { t->p->resist_conf = 1; },
         {"You feel an alien force probing your mind."},
         [](TrapKinds *t) { EXPECT_EQ(t->p->confused, 0); }},
        {"33 cramps the stomach", 33, [](TrapKinds *) {},
         {"A wretched smelling gas cloud upsets your stomach."},
         [](TrapKinds *t) { EXPECT_EQ(t->p->chp, 499); EXPECT_GT(t->p->paralyzed, 0); }},
        {"33 spares the sensible life", 33, [](TrapKinds *t) { t->p->sensible_life = 1; }, {},
         [](TrapKinds *t) { EXPECT_EQ(t->p->chp, 500); }},
        {"47 drains the wands", 47,
         [](TrapKinds *t) { for (int s = 0; s < INVEN_PACK; s++) t->carry(s, t->wand5, 1, 12); },
         {"Your backpack seems to be turned upside down."},
         [](TrapKinds *t) {
             // Starts at zero because count_everywhere adds to it. A full pack of 23 wands with 12
             // charges each holds 276, and the trap must leave fewer.
             int charges = 0;
             t->count_everywhere(t->wand5, &charges);
             EXPECT_LT(charges, 23 * 12);
         }},
        {"47 with nothing to drain", 47, [](TrapKinds *) {},
         {"You hear a wail of great disappointment."}, [](TrapKinds *) {}},
        {"110 shoots one arrow that lands at the feet", 110, [](TrapKinds *) {}, {},
         [](TrapKinds *t) {
             // The next lines index said[0], so an empty list has to stop this check here. The
             // return leaves only the lambda; the table goes on.
             ASSERT_FALSE(t->said.empty());
             // Searching backwards from position 0 can match only at the very start, so this tests
             // the beginning of the message. The words between it and the ending are left open.
             EXPECT_EQ(t->said[0].rfind("Suddenly ", 0), 0u);
             EXPECT_NE(t->said[0].find(" is shot at you!"), std::string::npos);
             EXPECT_EQ(t->count_everywhere(t->arrow), 1);
         }},
        {"154 makes taller", 154,
         [](TrapKinds *t) { t->p->race_ptr = &race_table[0]; t->p->male = 1; t->p->ht = 60; },
         {"Heavy fumes sprout out... you feel you transmute."},
         [](TrapKinds *t) {
             // The growth is random, so only its limits are fixed: more than nothing, at most a
             // quarter of the race's base height.
             EXPECT_GT(t->p->ht, 60);
             EXPECT_LE(t->p->ht, 60 + race_table[0].m_b_ht / 4);
         }},
        {"155 makes shorter, never below a quarter of the race's height", 155,
         [](TrapKinds *t) { t->p->race_ptr = &race_table[0]; t->p->male = 1; t->p->ht = 2; },
         {"Heavy fumes sprout out... you feel you transmute."},
         [](TrapKinds *t) { EXPECT_EQ(t->p->ht, race_table[0].m_b_ht / 4); }},
        {"171 sells ale at five gold a pint at the surface", 171, [](TrapKinds *) {},
         {"You feel like having a shot."},
         [](TrapKinds *t) {
             // The number bought is random, but the price ties it to the purse: 6 pints must leave
             // 970 gold. With 1000 gold the purse never sets the limit; the next row, with 4 gold,
             // cannot pay for even one.
             int pints = t->count_everywhere(t->ale);
             EXPECT_GE(pints, 1);
             EXPECT_LE(pints, 10);
             EXPECT_EQ(t->p->au, 1000 - 5 * pints);
         }},
        {"171 with an empty purse", 171, [](TrapKinds *t) { t->p->au = 4; },
         {"You feel as if it's the day before the payday."},
         [](TrapKinds *t) { EXPECT_EQ(t->p->au, 4); }},
        {"171 without ale takes no gold", 171, [](TrapKinds *t) { k_info[t->ale].tval = 0; }, {},
         [](TrapKinds *t) { EXPECT_EQ(t->p->au, 1000); k_info[t->ale].tval = TV_FOOD; }},
        {"184 is a pit", 184, [](TrapKinds *) {}, {"You fell into a pit!"},
         [](TrapKinds *t) { EXPECT_LT(t->p->chp, 500); EXPECT_EQ(t->p->csane, 99); }},
        {"184 for a flyer is nothing", 184, [](TrapKinds *t) { t->p->fly = 1; }, {},
         [](TrapKinds *t) { EXPECT_EQ(t->p->chp, 500); }},
        {"184 with feather fall", 184, [](TrapKinds *t) { t->p->feather_fall = 1; },
         {"You float gently to the bottom of the pit."},
         [](TrapKinds *t) { EXPECT_EQ(t->p->chp, 500); }},
        {"185 shrinks cheap stacks; wands keep their share", 185,
         [](TrapKinds *t) { t->carry(0, t->potion, 20); t->carry(1, t->wand5, 4, 8); },
         {}, [](TrapKinds *t) {
             // The stack of 20 potions is cut to 3. The 4 wands share 8 charges, 2 each, so the
             // single wand left must hold 2 and not the full 8.
             EXPECT_EQ(t->p->inventory[0].number, 3);
             EXPECT_EQ(t->p->inventory[1].number, 1);
             EXPECT_EQ(t->p->inventory[1].pval, 2);
         }},
        {"202 leaves the torch one turn", 202,
         [](TrapKinds *t) { t->carry(INVEN_LITE, t->torch, 1); t->p->inventory[INVEN_LITE].timeout = 900; },
         {}, [](TrapKinds *t) { EXPECT_EQ(t->p->inventory[INVEN_LITE].timeout, 1); }},
        {"203 buys the potions back as bottles", 203,
         [](TrapKinds *t) { t->carry(0, t->potion, 10); },
         {"Your backpack makes a clattering noise."},
         [](TrapKinds *t) {
             // How many potions turn is random, but none may be lost. With 4 bottles, 6 potions
             // remain and the purse holds 1040.
             int left = t->count_everywhere(t->potion), bottles = t->count_everywhere(t->bottle);
             EXPECT_EQ(left + bottles, 10);
             EXPECT_GE(bottles, 1);
             EXPECT_EQ(t->p->au, 1000 + 10 * bottles);
         }},
        {"180 turns the next recall to the surface", 180,
         [](TrapKinds *t) { t->p->recall_pos = {3, 4, -7}; }, {},
         [](TrapKinds *t) { EXPECT_TRUE(t->p->recall_pos == t->here); }},
        {"190 drains every stat and leaves two potions", 190,
         [](TrapKinds *t) {
             // Both kinds have to be in the table before the trap is triggered, or there would be
             // nothing for it to hand out.
             t->add_kind("Death", TV_POTION, SV_POTION_DEATH);
             t->add_kind("Ascension", TV_POTION, SV_POTION_ASCENSION);
         },
         {"You are driven to despair."},
         [](TrapKinds *t) {
             std::vector<int> svals;
             for (int s = 0; s < INVEN_PACK; s++)
                 if (t->p->inventory[s].tval == TV_POTION)
                     svals.push_back(t->p->inventory[s].sval);
             // Sorted because the slot order does not matter. The expected list must therefore be
             // in ascending sval order, and comparing whole lists also rules out a third potion
             // stack.
             std::sort(svals.begin(), svals.end());
             EXPECT_EQ(svals, (std::vector<int>{SV_POTION_ASCENSION, SV_POTION_DEATH}));
         }},
        {"191 gives an inscribed book", 191,
         [](TrapKinds *t) { for (int v = 0; v < 12; v++) t->add_kind("Book", TV_BOOK, v); },
         {"Suddenly you felt something really splendid just happened to you!"},
         [](TrapKinds *t) {
             // Twelve book kinds, svals 0 to 11, were added, and any of them will do. What is
             // fixed is the inscription and that the book belongs to this player.
             EXPECT_EQ(t->p->inventory[0].tval, TV_BOOK);
             EXPECT_STREQ(interned_string(t->p->inventory[0].note), "!*");
             EXPECT_EQ(t->p->inventory[0].owner, t->p->id);
         }},
        {"196 floods the trap grid", 196, [](TrapKinds *) {},
         {"As you touch the trap, the ground starts to shake."},
         [](TrapKinds *t) { EXPECT_EQ(t->cave[5][6].feature, FEAT_DEEP_WATER); }},
        {"205 at the surface only tickles", 205, [](TrapKinds *) {}, {"Your purse tickles."},
         [](TrapKinds *t) { EXPECT_EQ(t->p->au, 1000); }},
    };
    for (const kind_case &k : cases) {
        SCOPED_TRACE(k.name);
        // The checks count on the starting values, such as 500 hit points and 1000 gold, so what
        // the row before did to the player must not carry over.
        fresh();
        k.set(this);
        hit(k.kind);
        for (const std::string &text : k.must_tell)
            EXPECT_TRUE(told(text)) << text;
        k.check(this);
    }
}

// Kind 30 sends the objects on the trap's grid away. The stack is followed by its total over the
// level, since its new place is not known beforehand.
TEST_F(TrapKinds, ObjectsSentAwayLeaveOnlyWhenTheyReallyWent)
{
    int here_obj = drop(potion, 5, 6, 3);
    hit(30);
    // The potions stand elsewhere now: none left on the trap grid, none lost.
    EXPECT_TRUE(pile(5, 6).empty());
    EXPECT_EQ(count_everywhere(potion), 3);
    EXPECT_TRUE(told(" suddenly stands elsewhere") || told("You suddenly don't see the "));
    (void)here_obj;
    // An anchor nearby holds them: they stay where they lay.
    fresh();
    // The anchor stands two columns from the trap, within reach of its effect. It is placed after
    // fresh(), so the first half of the test runs without it.
    player_type *anchor = place("Anchor", 5, 8);
    anchor->anti_tele = 1;
    int held = drop(potion, 5, 6, 3);
    hit(30);
    // Both the object's index and its number must be the same as before, so the stack was not
    // taken up and dropped again as a new one.
    EXPECT_EQ(pile(5, 6), std::vector<int>{held});
    EXPECT_EQ(o_list[held].number, 3);
}

// Calls the teleport routine directly, since its return value and its log line are the point here.
// A failure must leave the object linked to its own grid.
TEST_F(TrapKinds, TeleportingAnObjectWithNowhereToGoLeavesItWhereItIs)
{
    // The room is full: every floor grid holds an object already.
    std::vector<int> filled;
    // These are the 35 floor grids drawn in SetUp, the player's own included.
    for (int y = 3; y <= 7; y++)
        for (int x = 3; x <= 9; x++)
            filled.push_back(drop(potion, y, x));
    int o = pile(5, 6)[0];
    EXPECT_FALSE(trap_teleport_object(1, &o_list[o], 5, 6));
    EXPECT_EQ(pile(5, 6), std::vector<int>{o});
    EXPECT_NE(log_text().find("No free grid in 1000 draws"), std::string::npos);
    // Off the level, the throne and no object at all.
    EXPECT_FALSE(trap_teleport_object(1, &o_list[o], 0, 6));
    EXPECT_FALSE(trap_teleport_object(1, nullptr, 5, 6));
    o_list[o].name1 = ART_THRONE;
    EXPECT_FALSE(trap_teleport_object(1, &o_list[o], 5, 6));
}

// Each round compares totals over pack and floor, so a stolen item has to turn up somewhere on the
// level. Charges are totalled as well, because taking one wand from a stack must split its pval.
TEST_F(TrapKinds, TheThiefTakesItemsOneByOneAndLosesNone)
{
    p->paralyzed = 10;   // no escape
    // Even slots get 4 potions, odd slots 4 wands sharing 20 charges, so one stolen wand should
    // carry 5.
    for (int s = 0; s < INVEN_PACK; s++)
        carry(s, s % 2 ? wand5 : potion, 4, s % 2 ? 20 : 0);
    int potions = count_everywhere(potion), charges = 0;
    int wands = count_everywhere(wand5, &charges);
    rand_quick_guard g(11);
    for (int n = 0; n < 10; n++) {
        hit(37);
        // Declared inside the loop so that each count of charges starts from zero.
        int c = 0;
        EXPECT_EQ(count_everywhere(potion), potions);
        EXPECT_EQ(count_everywhere(wand5, &c), wands);
        EXPECT_EQ(c, charges);   // a stolen wand takes its share, no more, no less
    }
    // Something was taken from the pack in all those tries.
    int in_pack = 0;
    // The totals above would also hold if the thief never took anything. This counts the pack
    // alone, which began with 4 items in each slot.
    for (int s = 0; s < INVEN_PACK; s++)
        in_pack += p->inventory[s].number;
    EXPECT_LT(in_pack, 4 * INVEN_PACK);
    // A nimble character escapes.
    p->paralyzed = 0;
    p->lev = 250;
    hit(37);
    EXPECT_TRUE(told("Your backpack seems to vibrate strangely!"));
}

// The trap is triggered 20 times on a pack of single wands, which gives the gaps in the sval table
// ample chance to be hit.
TEST_F(TrapKinds, WandsTurnOnlyIntoWandsThatExist)
{
    // Wands of sval 0, 2 and 5 exist; 1, 3 and 4 do not.
    for (int s = 0; s < INVEN_PACK; s++)
        carry(s, wand5, 1, 5);
    rand_quick_guard g(3);
    for (int n = 0; n < 20; n++)
        hit(52);
    bool changed = false;
    for (int s = 0; s < INVEN_PACK; s++) {
        const object_type &w = p->inventory[s];
        EXPECT_TRUE(w.sval == 0 || w.sval == 2 || w.sval == 5) << w.sval;
        // An item stores its kind index and its sval separately. Changing one without the other
        // would leave a wand that looks like one kind and acts as another.
        EXPECT_EQ(k_info[w.k_idx].sval, w.sval);
        changed |= w.sval != 5;
    }
    EXPECT_TRUE(changed);
}

// The kind itself is given bonuses of +5 and +3, so a missile that simply copied its kind would
// fail the checks below.
TEST_F(TrapKinds, MissilesOfATrapAreNeverBetterThanPlain)
{
    k_info[arrow].to_h = 5;
    k_info[arrow].to_d = 3;
    k_info[arrow].dd = 1;
    k_info[arrow].ds = 4;
    EXPECT_TRUE(trap_fire_missiles(1, 3, TV_ARROW, 1, 1, 1, 0, "Arrow Trap"));
    std::vector<int> there = pile(5, 6);
    // The three arrows must land as one stack. The assertion also guards the index into the list
    // on the next line.
    ASSERT_EQ(there.size(), 1u);
    const object_type &a = o_list[there[0]];
    EXPECT_EQ(a.number, 3);
    // Whatever the magic gave, no bonus is left: they are turned into
    // penalties.
    EXPECT_LE(a.to_h, 0);
    EXPECT_LE(a.to_d, 0);
    EXPECT_LE(a.pval, 0);
    EXPECT_LE(a.to_a, 0);
    EXPECT_EQ(a.name1, 0);
    // A kind that does not exist shoots nothing.
    EXPECT_TRUE(trap_fire_missiles(1, 3, TV_BOLT, 9, 1, 1, 0, "Bolt Trap"));
    // Firing an unknown kind still returns true, so the unchanged pile, holding just the arrows
    // from before, is what shows that nothing was shot.
    EXPECT_EQ(pile(5, 6).size(), 1u);
}

TEST_F(TrapKinds, AChasmAtTheBottomDoesNothingButItsMessage)
{
    // Zeroed, so it has no floors. The level map points at this local only during the hit; the
    // pointer is cleared straight after, before d goes out of scope.
    level_stack_type d = {};
    wild_grid[here.wy][here.wx].dungeon = &d;   // a dungeon of no floors below
    hit(183);
    wild_grid[here.wy][here.wx].dungeon = nullptr;
    // The hex escape ends at G because G is not a hex digit. A letter from A to F in that place
    // would be read as part of the escape.
    EXPECT_TRUE(told("\xffGYou feel quite certain something really awful just happened.."));
    EXPECT_EQ(trap_at(here, 5, 6), nullptr);
    EXPECT_EQ(p->wpos.wz, 0);
    EXPECT_EQ(p->chp, 500);
    // With no dungeon at all the trap just goes.
    hit(183);
    EXPECT_EQ(trap_at(here, 5, 6), nullptr);
    EXPECT_EQ(p->new_level_flag, 0);
}

// The weak monster is nearer and the strong one stands in the far corner, so choosing by distance
// instead of level would bring the wrong one.
TEST_F(TrapKinds, TheMightiestMonsterComesNextToThePlayer)
{
    int weak = add_monster(here, 4, 4);
    monster_list[weak].level = 3;
    // Grid and monster refer to each other. The test sets the grid's half of the link by hand for
    // both monsters.
    cave[4][4].occupant = (int16_t)weak;
    int strong = add_monster(here, 7, 9);
    monster_list[strong].level = 30;
    cave[7][9].occupant = (int16_t)strong;
    hit(45);
    EXPECT_LE(approx_distance(p->py, p->px, monster_list[strong].my, monster_list[strong].mx), 1);
    // A move has to update three things: the monster's own position, the occupant of the new grid
    // and the occupant of the old one, which must be cleared.
    EXPECT_EQ(cave[monster_list[strong].my][monster_list[strong].mx].occupant, strong);
    EXPECT_EQ(cave[7][9].occupant, 0);
    EXPECT_EQ(monster_list[weak].my, 4);
    EXPECT_TRUE(told("You hear a rapid-shifting wail, and "));
}

// The mist heals the player too: he goes from 100 to his maximum of 500, as the monster goes from
// 3 to 40.
TEST_F(TrapKinds, AHealingMistMendsEveryMonsterOfTheLevel)
{
    int m = add_monster(here, 4, 4);
    monster_list[m].max_hp = 40;
    monster_list[m].hp = 3;
    p->chp = 100;
    hit(188);
    EXPECT_EQ(monster_list[m].hp, 40);
    EXPECT_EQ(p->chp, 500);
    EXPECT_TRUE(told("A fragrant mist fills the air..."));
}

// Three potion stacks separate the two conditions: one near and unowned, one near but owned, one
// unowned but far off. Only the first may vanish.
TEST_F(TrapKinds, UnownedObjectsNearTheTrapVanish)
{
    int near = drop(potion, 4, 4);
    int owned = drop(potion, 4, 5);
    o_list[owned].owner = 9;
    int far_away = drop(potion, 40, 100);
    set_grid_feature(cave, 40, 100, FEAT_FLOOR);
    hit(193);
    // The list was compacted afterwards: the objects are found by place.
    EXPECT_TRUE(pile(4, 4).empty());
    ASSERT_EQ(pile(4, 5).size(), 1u);
    EXPECT_EQ(o_list[pile(4, 5)[0]].owner, 9);
    EXPECT_EQ(pile(40, 100).size(), 1u);
    EXPECT_TRUE(told("You suddenly don't see the "));
    (void)near;
    (void)far_away;
}

TEST_F(TrapKinds, TheGenerousGiveToEveryOtherPlayerWhoMayTrade)
{
    player_type *rich = place("Rich", 4, 4);
    rich->lev = 5;   // receives 500
    player_type *lasting = place("Lasting", 4, 5);
    lasting->lev = 5;
    lasting->mode = MODE_EVERLASTING;
    int16_t saved = cfg.charmode_trading_restrictions;
    // With this setting the everlasting character may not receive gold from the ordinary one. The
    // configuration is global, so the old value is put back before the checks.
    cfg.charmode_trading_restrictions = 2;
    p->au = 10000;
    hit(206);
    cfg.charmode_trading_restrictions = saved;
    EXPECT_EQ(rich->au, 500);
    EXPECT_EQ(lasting->au, 0);
    // Only the 500 that Rich received is taken. The player barred from trading gets nothing, and
    // the giver is not charged for him.
    EXPECT_EQ(p->au, 9500);
    EXPECT_TRUE(told("You feel very generous!"));
    // An administrator gives nothing.
    p->admin_dm = 1;
    hit(206);
    EXPECT_EQ(p->au, 9500);
}

// Both daggers are of one kind, so to_h tells the records apart: 7 on the wielded one, 2 on the
// one in the pack.
TEST_F(TrapKinds, SwappedEquipmentTradesWholeRecords)
{
    int sword = add_kind("Dagger", TV_SWORD, 1);
    carry(INVEN_WIELD, sword, 1);
    p->inventory[INVEN_WIELD].to_h = 7;
    carry(0, sword, 1);
    p->inventory[0].to_h = 2;
    rand_quick_guard g(5);
    bool swapped = false;
    // A hit does not have to swap, so up to ten are tried. The loop ends at the first swap,
    // because another could trade the daggers back.
    for (int n = 0; n < 10 && !swapped; n++) {
        hit(43);
        swapped = p->inventory[INVEN_WIELD].to_h == 2;
        // The message must come exactly when the swap happens: a silent swap fails here, and so
        // does a message without one.
        EXPECT_EQ(told("You somehow feel an other person."), swapped);
    }
    EXPECT_TRUE(swapped);
    EXPECT_EQ(p->inventory[0].to_h, 7);
}

TEST_F(TrapKinds, ScatteringThePackDropsEverythingNearby)
{
    carry(0, potion, 2);
    carry(1, wand5, 1, 4);
    {
        // The routine is called without hit(), so its output is captured here and stored in sent
        // for told() to search.
        packet_capture cap;
        EXPECT_TRUE(trap_scatter_pack(1, 100, 2));
        sent = cap.bytes();
    }
    // The wand moved up into slot 0 when the potions went: it went too.
    EXPECT_EQ(p->inventory[0].k_idx, 0);
    EXPECT_EQ(count_everywhere(potion), 2);
    EXPECT_EQ(count_everywhere(wand5), 1);
    EXPECT_TRUE(told("You feel light-footed."));
    // With inval set the routine must refuse, although the pack holds something to scatter.
    p->inval = 1;
    carry(0, potion, 2);
    EXPECT_FALSE(trap_scatter_pack(1, 100, 2));
}

TEST_F(TrapKinds, GiftsAreWorthlessKindsOwnedByThePlayer)
{
    int junk = add_kind("Shard of Pottery", TV_BOTTLE, 3);
    // The junk is made the one kind of cost 0; the others are given a price below. Any other item
    // in the pack would then prove that a kind of value was handed out.
    k_info[junk].cost = 0;
    k_info[potion].cost = 20;
    k_info[ale].cost = 5;
    k_info[wand0].cost = 50;
    k_info[wand2].cost = 50;
    k_info[wand5].cost = 50;
    k_info[arrow].cost = 1;
    k_info[torch].cost = 1;
    k_info[bottle].cost = 1;
    EXPECT_TRUE(trap_give_objects(1, 300));
    int n = 0;
    for (int s = 0; s < INVEN_PACK; s++)
        if (p->inventory[s].k_idx) {
            EXPECT_EQ(p->inventory[s].k_idx, junk);
            EXPECT_EQ(p->inventory[s].owner, p->id);
            n += p->inventory[s].number;
        }
    EXPECT_GT(n, 0);
    // This flag rules the junk out as well, which leaves no kind to give, and the routine must say
    // so by returning false.
    k_info[junk].flags3 = TR3_INSTA_ART;
    EXPECT_FALSE(trap_give_objects(1, 300));
}

TEST_F(TrapKinds, ASiegeOfMalicePutsARingOfMoldsAroundThePlayer)
{
    r_info[2] = monster_race_type();
    // Offset 5 in race_names is "Death mold", the name by which the trap finds the race.
    r_info[2].name = 5;
    r_info[2].hdice = r_info[2].hside = 1;
    r_info[2].d_char = 'm';
    hit(200);
    int ring = 0;
    for (int y = 3; y <= 7; y++)
        for (int x = 3; x <= 9; x++) {
            // Zero is an empty grid, and the player's own grid does not hold a monster number
            // above zero, so both are passed over.
            int m = cave[y][x].occupant;
            if (m <= 0)
                continue;
            EXPECT_EQ(monster_list[m].r_idx, 2);
            // The ring lies at distance 2 or 3: on the player's row, columns 8 and 9 qualify,
            // while column 7 right beside him must stay free.
            int d = approx_distance(5, 6, y, x);
            EXPECT_TRUE(d == 2 || d == 3) << d;
            ring++;
        }
    EXPECT_GT(ring, 0);
    EXPECT_TRUE(told("You suddenly see a siege of malice!"));
    // With no race of the name nothing comes.
    fresh();
    hit(201);
    EXPECT_FALSE(told("You suddenly see a siege of malice!"));
}

// Neither potion lies on the triggered grid, so the new traps must come from a search of the
// level, one under each potion.
TEST_F(TrapKinds, ObjectsOfADeepLevelMayHideTraps)
{
    wild_grid[here.wy][here.wx].level = 100;   // every object is reached
    int a = drop(potion, 4, 4);
    int b = drop(potion, 6, 8);
    hit(194);
    EXPECT_NE(trap_at(here, 4, 4), nullptr);
    EXPECT_NE(trap_at(here, 6, 8), nullptr);
    EXPECT_TRUE(told("You feel uneasy."));
    (void)a;
    (void)b;
}

} // namespace
