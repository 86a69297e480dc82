// Using potions, scrolls and food on a level drawn by hand: the common frame
// of the item commands, the effect rows whose edges matter, fountains and
// bottles.
#include "magic/project_fixture.h"

#include "cmd/rumour.h"
#include "cmd/use_item.h"
#include "data/paths.h"
#include "core/intern.h"
#include "core/speed_tables.h"
#include "data/info_monsters.h"
#include "monster/monster.h"
#include "monster/monster_race.h"
#include "object/object.h"
#include "object/object_flag_bits.h"
#include "object/pack.h"
#include "object/tval.h"
#include "player/pending.h"
#include "player/player.h"
#include "player/race_class.h"
#include "player/skills.h"
#include "world/feature.h"
#include "world/grid_special.h"

#include <algorithm>
#include <sys/stat.h>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Energy that one action costs on the level of these tests. Most tests start from 1000, so one
// action leaves 625, and a half-cost action, 187 after integer division, leaves 813.
constexpr int SURFACE_ACTION = 375;

// Puts one player in the middle of a small drawn level, with a few object kinds whose numbers the
// tests count on. Tests fill pack slots with carry, call a command for player 1, and compare
// messages, energy and the item's count afterwards. The derived fixtures for devices, ammunition
// and activations build on the same player and helpers.
class UseItemTest : public ProjectTest {
public:
    // The table's set-up steps reach these from outside the test body.
    using ProjectTest::drop;
    player_type *p = nullptr;
    int potion_clw = 0, potion_speed = 0, potion_cure_all = 0, potion_bat = 0, potion_invis = 0;
    int scroll_blank = 0, scroll_bless = 0, scroll_lottery = 0, scroll_identify = 0;
    int ration = 0, biscuit = 0, ale = 0, bottle = 0;
    int drider_stone = 0;

protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        potion_clw = add_kind("Cure Light Wounds", TV_POTION, 34);
        potion_speed = add_kind("Speed", TV_POTION, 29);
        potion_cure_all = add_kind("Cure-All", TV_POTION, 61);
        potion_bat = add_kind("Chauve-Souris", TV_POTION2, 19);
        potion_invis = add_kind("Invisibility", TV_POTION, 8);
        scroll_blank = add_kind("Empty Pages", TV_SCROLL, SV_SCROLL_BLANK);
        scroll_bless = add_kind("Blessing", TV_SCROLL, 33);
        scroll_lottery = add_kind("Lottery", TV_SCROLL, 59);
        scroll_identify = add_kind("Identify", TV_SCROLL, 12);
        ration = add_kind("Ration", TV_FOOD, 35);
        biscuit = add_kind("Biscuit", TV_FOOD, 36);
        ale = add_kind("Dark Ale", TV_FOOD, SV_FOOD_DARK_ALE);
        bottle = add_kind("Empty Bottle", TV_BOTTLE, SV_BOTTLE_EMPTY);
        drider_stone = add_kind("Smooth River Stone", TV_JUNK, 6);
        // These values feed the sums checked later: level 20 gives the experience for learning the
        // potion, pval is the food value of ration and cure-all, and the lottery scroll's cost of
        // 100 is the base of its prizes.
        k_info[potion_clw].level = 20;
        k_info[ration].pval = 5000;
        k_info[potion_cure_all].pval = 500;
        k_info[scroll_lottery].cost = 100;
        // The level is five grids wide and three high, rows 4 to 6 and columns 3 to 7, with the
        // player on (5,5) at its centre. Tests that must leave no room for a dropped object wall
        // up just these grids.
        draw({"*****",
              "*****",
              "*****"},
             4, 3);
        p = place("User", 5, 5);
        p->lev = 10;
        p->energy = 1000;
        p->food = 3000;
        p->mhp = p->chp = 100;
        // Comes last, after the player has been placed and his fields set, so that what is derived
        // from them starts from the finished state.
        update(p);
    }

public:
    // An object of the kind in pack slot `slot`.
    object_type *carry(int slot, int k, int number = 1)
    {
        object_type *o = &p->inventory[slot];
        prepare_object(o, k);
        o->number = (uint8_t)number;
        return o;
    }

    // Runs a command and gives what the player was told.
    std::vector<std::string> run(const std::function<void()> &command)
    {
        packet_capture cap;
        command();
        return parse_sent(cap.bytes()).messages;
    }

    // Looks for a message equal to the whole text, not one that merely contains it. Other messages
    // may stand before or after it.
    static bool told(const std::vector<std::string> &said, const std::string &text)
    {
        return std::find(said.begin(), said.end(), text) != said.end();
    }

    // A quick-mode seed whose first lottery draws give exactly `wins` wins;
    // 0 when none was found.
    static uint32_t lottery_seed(int wins)
    {
        for (uint32_t seed = 1; seed < 400000; seed++) {
            rand_quick_guard g(seed);
            int n = 0;
            while (n < 7 && rand_int(4) == 0)
                n++;
            if (n == wins)
                return seed;
        }
        return 0;
    }

    // Reads a lottery scroll from slot 0 with the draws of the seed; what
    // was sent to the players.
    std::string read_lottery(uint32_t seed)
    {
        for (int s = 1; s <= SV_GOLD_MAX; s++)
            add_kind("Gold", TV_GOLD, s);
        carry(0, scroll_lottery, 1);
        // Seeded only after the gold kinds and the scroll exist, so that the first draws under the
        // seed belong to reading the scroll. Any draw made in between would shift the run that
        // lottery_seed picked.
        rand_quick_guard g(seed);
        packet_capture cap;
        cmd_read_scroll(1, 0);
        return cap.bytes();
    }

    // Matches a complete message in the raw stream: the byte 46 in front, the text, and the
    // closing zero byte. A longer message that only starts or ends with the text does not count.
    static bool message_sent(const std::string &sent, const std::string &text)
    {
        return sent.find(std::string(1, 46) + text + std::string(1, 0)) != std::string::npos;
    }
};

// One row of the common item frame. The number from prepare is a pack slot when it is zero or
// more, and the negated index of a floor object when it is below zero.
struct frame_case {
    const char *name;
    std::function<int(UseItemTest *, player_type *)> prepare;   // gives the item number
    void (*command)(int, int);
    const char *refusal;   // null when the item is used
};

TEST_F(UseItemTest, TheFrameRefusesWithoutEnergyAndUsesWithOneAction)
{
    std::vector<frame_case> cases = {
        {"potion", [](UseItemTest *t, player_type *) { t->carry(0, t->potion_clw, 2); return 0; },
         cmd_quaff, nullptr},
        {"!q", [](UseItemTest *t, player_type *) {
             t->carry(0, t->potion_clw, 2)->note = (uint16_t)intern_string("!q");
             return 0; }, cmd_quaff, "The item's inscription prevents it"},
        {"!r", [](UseItemTest *t, player_type *) {
             t->carry(0, t->scroll_blank, 2)->note = (uint16_t)intern_string("!r");
             return 0; }, cmd_read_scroll, "The item's inscription prevents it"},
        {"!E on food quaffed", [](UseItemTest *t, player_type *) {
             // Quaffing food is carried out as eating, so the inscription against eating has to
             // stop it even though the quaff command was given.
             t->carry(0, t->biscuit, 2)->note = (uint16_t)intern_string("!E");
             return 0; }, cmd_quaff, "The item's inscription prevents it"},
        {"foreign owner", [](UseItemTest *t, player_type *) {
             object_type *o = t->carry(0, t->potion_clw, 2);
             o->owner = 4242;
             o->level = 0;
             return 0; }, cmd_quaff, "You must be the owner in order to use it."},
        {"quaff a scroll", [](UseItemTest *t, player_type *) { t->carry(0, t->scroll_blank, 2); return 0; },
         cmd_quaff, "SERVER ERROR: Tried to quaff non-potion!"},
        {"read a potion", [](UseItemTest *t, player_type *) { t->carry(0, t->potion_clw, 2); return 0; },
         cmd_read_scroll, "SERVER ERROR: Tried to read non-scroll!"},
        {"eat a potion", [](UseItemTest *t, player_type *) { t->carry(0, t->potion_clw, 2); return 0; },
         cmd_eat, "SERVER ERROR: Tried to eat non-food!"},
        {"food quaffed is eaten", [](UseItemTest *t, player_type *) { t->carry(0, t->biscuit, 2); return 0; },
         cmd_quaff, nullptr},
        {"slot 38", [](UseItemTest *, player_type *) { return 38; }, cmd_quaff, "You do not have that item."},
        {"empty slot", [](UseItemTest *, player_type *) { return 3; }, cmd_quaff, "You do not have that item."},
        {"floor object here", [](UseItemTest *t, player_type *) {
             return -t->drop(t->potion_clw, 5, 5, 2); }, cmd_quaff, nullptr},
        {"floor object elsewhere", [](UseItemTest *t, player_type *) {
             return -t->drop(t->potion_clw, 5, 6, 2); }, cmd_quaff, "You do not have that item."},
        {"deleted floor object", [](UseItemTest *t, player_type *) {
             int o = t->drop(t->potion_clw, 5, 5, 2);
             // The object still lies on the player's grid by its position, but kind 0 means that
             // it no longer exists. An index that once was good must not be enough.
             o_list[o].k_idx = 0;
             return -o; }, cmd_quaff, "You do not have that item."},
        {"floor index out of range", [](UseItemTest *, player_type *) { return -MAX_O_IDX; },
         cmd_quaff, "You do not have that item."},
    };
    for (const frame_case &c : cases) {
        SCOPED_TRACE(c.name);
        // Zeroed slots have kind 0, which counts as empty. Without this an item from an earlier
        // row could answer for the empty slot.
        std::memset((void *)p->inventory, 0, sizeof p->inventory);
        p->energy = 1000;
        int item = c.prepare(this, p);
        auto said = run([&] { c.command(1, item); });
        if (c.refusal) {
            EXPECT_TRUE(told(said, c.refusal)) << (said.empty() ? "" : said[0]);
            EXPECT_EQ(p->energy, 1000);
            // Floor objects have negative numbers and slot 38 holds nothing to read, so the number
            // is checked before it is used as an index. The rows that fill a slot put two pieces
            // there, so a count of 2 shows that a refusal used nothing up.
            if (item >= 0 && item < INVEN_TOTAL && p->inventory[item].k_idx) {
                EXPECT_EQ(p->inventory[item].number, 2);
            }
        } else {
            EXPECT_EQ(p->energy, 1000 - SURFACE_ACTION);
            // The same sign rule as in the commands: zero and above is a pack slot, below zero a
            // floor object. One of the two pieces must be gone in either case.
            const object_type *o = item >= 0 ? &p->inventory[item] : &o_list[-item];
            EXPECT_EQ(o->number, 1);
        }
    }
    EXPECT_NE(log_text().find("named the item 38, which is not there"), std::string::npos);
}

TEST_F(UseItemTest, LearningGivesExperienceOncePerKindAndAnUnnoticedUseOnlyMarksItTried)
{
    p->chp = 50;
    carry(0, potion_clw, 3);
    cmd_quaff(1, 0);
    EXPECT_TRUE(p->obj_aware[potion_clw]);
    // With potion level 20 and player level 10 this is (20 + 5) / 10 = 2 in whole numbers. The
    // health is lowered again before the second draught, so that draught also has something to
    // heal and the missing experience is due to the kind being known.
    EXPECT_EQ(p->exp, (20 + 10 / 2) / 10);
    int32_t after_first = p->exp;
    p->chp = 50;
    cmd_quaff(1, 0);
    EXPECT_EQ(p->exp, after_first);

    // At full health with nothing to cure the potion does nothing noticed.
    p->chp = p->mhp;
    // A full-health draught from a fresh stack, with both marks cleared first. Tried must be set
    // and aware must not, and since nothing was learnt the experience stays where it was.
    carry(2, potion_clw, 1);
    p->obj_aware[potion_clw] = 0;
    p->obj_tried[potion_clw] = 0;
    cmd_quaff(1, 2);
    EXPECT_TRUE(p->obj_tried[potion_clw]);
    EXPECT_FALSE(p->obj_aware[potion_clw]);
    EXPECT_EQ(p->exp, after_first);
}

TEST_F(UseItemTest, PotionEdgeCases)
{
    // Cure-all above 14,999 food: set to 14,999 - pval, the quaff adds it back.
    p->food = 15500;
    carry(0, potion_cure_all, 1);
    cmd_quaff(1, 0);
    // By the numbers: 14,999 - 500 = 14,499, and the potion's own 500 brings it back to 14,999. A
    // player who starts at 15,500 thus ends lower than he began.
    EXPECT_EQ(p->food, 14999);

    // Speed while hasted adds five turns and is not noticed.
    p->fast = 20;
    carry(0, potion_speed, 1);
    cmd_quaff(1, 0);
    EXPECT_EQ(p->fast, 25);
    EXPECT_FALSE(p->obj_aware[potion_speed]);

    // No nourishment with sensible_life.
    p->sensible_life = 1;
    p->food = 3000;
    // The potion is given a food value of 200 here, so food would rise to 3200 if sensible_life
    // did not stop it. With a food value of 0 the check would prove nothing.
    k_info[potion_clw].pval = 200;
    carry(0, potion_clw, 1);
    cmd_quaff(1, 0);
    EXPECT_EQ(p->food, 3000);
}

// The field has three states: 0 is no bat, 1 a bat by birth and 2 a bat by potion. The draught
// takes 0 to 2 and 2 back to 0 but leaves 1 alone, so a change of the stored values would break
// the way back for those turned by a potion.
TEST_F(UseItemTest, AFruitBatByBirthStaysOneAndASecondDraughtRestoresAPotionBat)
{
    p->fruit_bat = 0;
    EXPECT_TRUE(apply_potion_effect(1, TV_POTION2, 19, 0));
    EXPECT_EQ(p->fruit_bat, 2);
    EXPECT_STREQ(p->died_from, "a potion of Chauve-Souris");

    p->fruit_bat = 1;
    auto said = run([&] { apply_potion_effect(1, TV_POTION2, 19, 0); });
    EXPECT_TRUE(told(said, "You feel certain you are a fruit bat!"));
    EXPECT_EQ(p->fruit_bat, 1);

    p->fruit_bat = 2;
    EXPECT_TRUE(apply_potion_effect(1, TV_POTION2, 19, 0));
    EXPECT_EQ(p->fruit_bat, 0);
    // Turning back has to ask for the bonuses to be worked out again, since the form he had is
    // gone.
    EXPECT_TRUE(p->update & PU_RECALC_BONUS);
}

TEST_F(UseItemTest, ReadingRules)
{
    carry(0, scroll_blank, 1);
    p->blind = 5;
    // Blindness is met before anything is spent: a single message and the full 1000 energy. The
    // comparison covers the whole list, so an extra message would fail it too.
    auto said = run([&] { cmd_read_scroll(1, 0); });
    EXPECT_EQ(said, std::vector<std::string>{"You can't see anything."});
    EXPECT_EQ(p->energy, 1000);
    p->blind = 0;

    // A blank scroll twice: both times the same text, it stays, known at once.
    for (int i = 0; i < 2; i++) {
        said = run([&] { cmd_read_scroll(1, 0); });
        EXPECT_TRUE(told(said, "This scroll seems to be blank."));
        EXPECT_EQ(p->inventory[0].number, 1);
        EXPECT_TRUE(p->obj_aware[scroll_blank]);
    }

    // In the dark there is no reading, but for a ghost's tavern talk.
    cave[5][5].info &= (uint16_t)~CELL_GLOW;
    update(p);
    // The two blank scrolls cost 2 x 375 = 750, so the energy is filled up again. Only then does
    // 1000 after the next command show that the refusal was free.
    p->energy = 1000;
    said = run([&] { cmd_read_scroll(1, 0); });
    EXPECT_TRUE(told(said, "You have no light to read by."));
    EXPECT_EQ(p->energy, 1000);
    // Being a ghost does not lift the need for light as such: the blank scroll is refused once
    // more, and only the rumour scroll gets through, at the price of a normal action.
    p->ghost = 1;
    said = run([&] { cmd_read_scroll(1, 0); });
    EXPECT_TRUE(told(said, "You have no light to read by."));
    carry(1, add_kind("Tavern Talk", TV_SCROLL, SV_SCROLL_RUMOUR), 2);
    said = run([&] { cmd_read_scroll(1, 1); });
    EXPECT_TRUE(told(said, "You read the scroll:"));
    EXPECT_EQ(p->energy, 1000 - SURFACE_ACTION);
}

TEST_F(UseItemTest, BlessingWhileBlessedDoesNothing)
{
    carry(0, scroll_bless, 2);
    cmd_read_scroll(1, 0);
    EXPECT_EQ(p->blessed_power, 8);
    EXPECT_GT(p->blessed, 0);
    EXPECT_TRUE(p->obj_aware[scroll_bless]);
    // The awareness is taken away between the two readings. It stays away after the second one,
    // which shows that a blessing of the same power neither lengthens the effect nor counts as
    // noticed.
    p->obj_aware[scroll_bless] = 0;
    int16_t blessed = p->blessed;
    cmd_read_scroll(1, 0);
    EXPECT_EQ(p->blessed, blessed);
    EXPECT_FALSE(p->obj_aware[scroll_bless]);
}

// The prompt goes out, so the emptied slot stays until the answer: the
// item numbers the client chose from do not move under it.
TEST_F(UseItemTest, AnIdentifyScrollKeepsItsEmptiedSlotWhileThePromptWaits)
{
    carry(0, scroll_identify, 1);
    carry(1, potion_clw, 1);
    cmd_read_scroll(1, 0);
    // The slot keeps its kind with a count of 0. If it were closed at once, the potion would slide
    // from slot 1 to slot 0, and an answer of 1 from the client would mean something else than the
    // player picked.
    EXPECT_EQ(p->inventory[0].k_idx, scroll_identify);
    EXPECT_EQ(p->inventory[0].number, 0);
    EXPECT_EQ(p->inventory[1].k_idx, potion_clw);
    EXPECT_EQ(p->current_identify, 1);
}

TEST_F(UseItemTest, SevenLotteryWinsPayTheCappedPrizeInBoundedPiles)
{
    uint32_t seed = lottery_seed(7);
    ASSERT_NE(seed, 0u);
    std::string sent = read_lottery(seed);
    // The poor winner is told, then confused and hallucinating.
    EXPECT_TRUE(message_sent(sent, "\xffoYou won the 1st prize!"));
    EXPECT_GT(p->confused, 0);
    EXPECT_GT(p->image, 0);
    // 100 x 5^6 = 1,562,500 gold, paid in piles that may join on the floor.
    int64_t paid = 0;
    for (int y = 1; y < MAX_HGT - 1; y++)
        for (int x = 1; x < MAX_WID - 1; x++)
            for (int o : pile(y, x))
                paid += o_list[o].pval;
    EXPECT_EQ(paid, 1562500);
    EXPECT_NE(log_text().find("Lottery results: User won the 1st prize of 1562500 Au."),
              std::string::npos);
}

TEST_F(UseItemTest, FoodRulesForRaceAndDrink)
{
    // An ent may only drink.
    p->prace = RACE_ENT;
    carry(0, biscuit, 1);
    auto said = run([&] { cmd_eat(1, 0); });
    EXPECT_TRUE(told(said, "You cannot eat food."));
    EXPECT_EQ(p->energy, 1000);
    carry(1, ale, 1);
    cmd_eat(1, 1);
    EXPECT_EQ(p->energy, 1000 - SURFACE_ACTION);

    // The ale of the gods is never used up and always leaves food at 10000.
    p->prace = RACE_HUMAN;
    object_type *gods = carry(2, ale, 1);
    // The artifact number makes the difference here, not the kind: the same dark ale was used for
    // the ent. Food is set and not added to, since 2000 becomes exactly 10000 and the count stays
    // at 1.
    gods->name1 = 216;
    p->food = 2000;
    cmd_eat(1, 2);
    EXPECT_EQ(p->inventory[2].number, 1);
    EXPECT_EQ(p->food, 10000);

    // A ration nourishes and goes.
    carry(3, ration, 2);
    p->food = 3000;
    // 3000 plus the ration's 5000 gives 8000, and one of the two rations is used up.
    cmd_eat(1, 3);
    EXPECT_EQ(p->inventory[3].number, 1);
    EXPECT_EQ(p->food, 8000);
}

// Byte 0 of the fountain's record names the potion's sub-kind and byte 1 the draughts left. The
// last draught changes the grid's feature and removes the record together, so sp must not be used
// after that drink. A further try then finds a dry fountain and costs nothing.
TEST_F(UseItemTest, TheLastDraughtDriesTheFountain)
{
    set_grid_feature(cave, 5, 5, FEAT_FOUNTAIN);
    grid_special_type *sp = add_grid_special(&cave[5][5], SPECIAL_FOUNTAIN);
    sp->data.bytes[0] = 34;   // cure light wounds
    sp->data.bytes[1] = 1;
    cmd_drink_fountain(1);
    EXPECT_EQ(cave[5][5].feature, FEAT_DRY_FOUNTAIN);
    EXPECT_EQ(find_grid_special(&cave[5][5], SPECIAL_FOUNTAIN), nullptr);
    EXPECT_EQ(p->energy, 1000 - SURFACE_ACTION);
    auto said = run([&] { cmd_drink_fountain(1); });
    EXPECT_EQ(said, std::vector<std::string>{"The fountain is dried out."});
    EXPECT_EQ(p->energy, 1000 - SURFACE_ACTION);
}

TEST_F(UseItemTest, ABottleFilledWithAFullPackLeavesThePotionOnThePlayersGrid)
{
    set_grid_feature(cave, 5, 5, FEAT_FOUNTAIN);
    grid_special_type *sp = add_grid_special(&cave[5][5], SPECIAL_FOUNTAIN);
    sp->data.bytes[0] = 34;
    sp->data.bytes[1] = 3;
    // Every slot holds something the potion cannot join.
    for (int i = 0; i <= INVEN_PACK; i++)
        carry(i, i == 0 ? bottle : scroll_bless, i == 0 ? 2 : 1)->to_h = (int16_t)i;
    cmd_fill_bottle(1);
    bool on_floor = false;
    // Searches three grids in each direction from the player, since a dropped object may come to
    // rest beside him. The fountain's count going from 3 to 2 shows that the bottle was really
    // filled.
    for (int y = 2; y <= 8; y++)
        for (int x = 2; x <= 8; x++)
            for (int o : pile(y, x))
                on_floor |= o_list[o].k_idx == potion_clw;
    EXPECT_TRUE(on_floor);
    EXPECT_EQ(sp->data.bytes[1], 2);
    EXPECT_EQ(p->energy, 1000 - SURFACE_ACTION);
}

// Pins the edges of the depth bands: 4 and 5 fall into different ones, while 40 and 127 share the
// last. At 17 three races are possible, so twenty rolls only check that none falls outside them.
TEST_F(UseItemTest, FountainGuardsByDepthAndAGuardTheMonsterFileLacks)
{
    EXPECT_EQ(fountain_guard_race(4), 900);
    EXPECT_EQ(fountain_guard_race(5), 207);
    EXPECT_EQ(fountain_guard_race(40), 924);
    EXPECT_EQ(fountain_guard_race(127), 924);
    for (int i = 0; i < 20; i++) {
        int r = fountain_guard_race(17);
        EXPECT_TRUE(r == 303 || r == 923 || r == 926) << r;
    }
    // No monster file here: every guard roll is logged and skipped.
    set_grid_feature(cave, 5, 5, FEAT_FOUNTAIN);
    grid_special_type *sp = add_grid_special(&cave[5][5], SPECIAL_FOUNTAIN);
    sp->data.bytes[0] = 34;
    sp->data.bytes[1] = 250;
    // A guard comes by chance, so the player drinks until the roll is logged, at most a hundred
    // times. The 250 draughts make sure that the fountain cannot run dry before that.
    for (int i = 0; i < 100 && log_text().find("FOUNTAIN_GUARDS: 900.") == std::string::npos; i++)
        cmd_drink_fountain(1);
    EXPECT_NE(log_text().find("FOUNTAIN_GUARDS: 900."), std::string::npos);
    EXPECT_NE(log_text().find("The fountain guard race 900 is not in the monster file; none comes."),
              std::string::npos);
}

TEST_F(UseItemTest, APoorThirdPrizeWinnerIsToldLoudlyAndEveryoneElseHearsIt)
{
    player_type *other = place("Neighbour", 5, 7);
    // Five wins pay 100 x 5^4 = 62,500, two steps of five below the first prize. The neighbour
    // stands near by, so the test can show that he hears the news while the confusion strikes only
    // the winner.
    uint32_t seed = lottery_seed(5);
    ASSERT_NE(seed, 0u);
    std::string sent = read_lottery(seed);
    EXPECT_TRUE(message_sent(sent, "\xffoYou won the 3rd prize!"));
    EXPECT_NE(sent.find("User seems to hit the big time!"), std::string::npos);
    EXPECT_GT(p->confused, 0);
    EXPECT_GT(p->image, 0);
    EXPECT_EQ(other->confused, 0);
    EXPECT_NE(log_text().find("Lottery results: User won the 3rd prize of 62500 Au."),
              std::string::npos);
}

TEST_F(UseItemTest, ARumourIsToldWithItsColoursAndBroadcastOnlyWhenAsked)
{
    place("Neighbour", 5, 7);
    std::string text_dir = dir.file("text");
    ASSERT_EQ(mkdir(text_dir.c_str(), 0755), 0);
    // The same text goes into each of these files, so the line expected below does not depend on
    // which of them the rumour is drawn from. The braces are colour marks: {y and {w come out as
    // the byte 0xff followed by the letter.
    for (const char *f : {"rumors.txt", "chainswd.txt", "error.txt", "death.txt"})
        write_file(text_dir + "/" + f, "N:0\n1\nThe {ylamp{w is lit.\n");
    char *saved = lib_dir_text;
    // The global only borrows the characters of text_dir, so that string has to live until the old
    // pointer is back. It is restored before the checks, so that a failing check cannot leave it
    // behind.
    lib_dir_text = const_cast<char *>(text_dir.c_str());
    packet_capture cap;
    say_random_rumour(1, false);
    std::string quiet = cap.bytes();
    cap.clear();
    say_random_rumour(1, true);
    std::string loud = cap.bytes();
    lib_dir_text = saved;
    const std::string line = "The \xffylamp\xffw is lit.";
    // The separators are empty texts, which the message layer never sends.
    EXPECT_EQ(parse_sent(quiet).messages, (std::vector<std::string>{line}));
    // Equal first and last positions mean at most one occurrence, but they also match when the
    // text is missing altogether. The next check rules that out, so the two together say that it
    // is sent exactly once.
    EXPECT_EQ(loud.find("Suddenly a thought comes to your mind:"), loud.rfind("Suddenly a thought comes to your mind:"));
    EXPECT_NE(loud.find("Suddenly a thought comes to your mind:"), std::string::npos);
    EXPECT_EQ(quiet.find("Suddenly"), std::string::npos);
}

TEST_F(UseItemTest, AParchmentBecomesTheInformationFileAndStays)
{
    int note = add_kind("Welcome to the Wilds", TV_PARCHMENT, 50);
    carry(0, note, 1);
    char *saved = lib_dir_text;
    // Only the file's name is put together here: the directory is a made-up path, and the test
    // writes no such file. The 50 in the name is the parchment's sub-kind.
    lib_dir_text = const_cast<char *>("/lib/text");
    cmd_read_scroll(1, 0);
    lib_dir_text = saved;
    EXPECT_STREQ(p->shown_file, "/lib/text/book-50.txt");
    EXPECT_EQ(p->special_file_type, 1);
    EXPECT_EQ(p->inventory[0].number, 1);
    EXPECT_EQ(p->energy, 1000 - SURFACE_ACTION);
}

TEST_F(UseItemTest, ABottleWithNoRoomAnywhereForThePotionComesBack)
{
    // Granite covers the whole drawn level and the fountain takes the player's own grid, so with a
    // full pack there is no place for the potion to go. The command then has to undo everything:
    // both bottles, all three draughts and the full energy are back.
    for (int y = 4; y <= 6; y++)
        for (int x = 3; x <= 7; x++)
            set_grid_feature(cave, y, x, FEAT_GRANITE);
    set_grid_feature(cave, 5, 5, FEAT_FOUNTAIN);
    grid_special_type *sp = add_grid_special(&cave[5][5], SPECIAL_FOUNTAIN);
    sp->data.bytes[0] = 34;
    sp->data.bytes[1] = 3;
    for (int i = 0; i <= INVEN_PACK; i++)
        carry(i, i == 0 ? bottle : scroll_bless, i == 0 ? 2 : 1)->to_h = (int16_t)i;
    auto said = run([&] { cmd_fill_bottle(1); });
    EXPECT_TRUE(told(said, "There is no room for the potion."));
    // Counts pieces over the whole pack and not just slot 0, so the check holds wherever the
    // returned bottle was put.
    int bottles = 0;
    for (int i = 0; i <= INVEN_PACK; i++)
        if (p->inventory[i].k_idx == bottle)
            bottles += p->inventory[i].number;
    EXPECT_EQ(bottles, 2);
    EXPECT_EQ(sp->data.bytes[1], 3);
    EXPECT_EQ(p->energy, 1000);
}

TEST_F(UseItemTest, DispelEndsTheTimedEffectsAndReportsIt)
{
    // The first call finds nothing to end and says so. The result is therefore true only when an
    // effect was really stopped, which the second call shows with two effects at once.
    EXPECT_FALSE(dispel_timed_effects(1));
    p->hero = 10;
    p->fast = 10;
    EXPECT_TRUE(dispel_timed_effects(1));
    EXPECT_EQ(p->hero, 0);
    EXPECT_EQ(p->fast, 0);
}

TEST_F(UseItemTest, AntiMagicRefusesDevicesInItsOrderAndConfusionHalvesTheSkill)
{
    struct {
        const char *name;
        void (*set)(player_type *);
        const char *refusal;
    } cases[] = {
        {"shell", [](player_type *q) { q->anti_magic = 1; }, "Your anti-magic shell disrupts your attempt."},
        {"full field", [](player_type *q) { q->antimagic = 75; }, "Your anti-magic field disrupts your attempt."},
        {"nothing", [](player_type *) {}, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        p->anti_magic = 0;
        p->antimagic = 0;
        c.set(p);
        std::vector<std::string> said;
        bool refused = false;
        said = run([&] { refused = anti_magic_refuses(1); });
        EXPECT_EQ(refused, c.refusal != nullptr);
        if (c.refusal) {
            EXPECT_EQ(said, std::vector<std::string>{c.refusal});
        }
    }
    p->skill_dev = 21;
    EXPECT_EQ(device_skill(1), 21);
    p->confused = 5;
    // Halving is done in whole numbers, so 21 becomes 10. An odd skill is used to pin the
    // rounding.
    EXPECT_EQ(device_skill(1), 10);
}

TEST_F(UseItemTest, TheDeviceRollFollowsItsChance)
{
    // Chance 3 works one time in three: only a draw of 3 from 1..3.
    int works = 0;
    rand_quick_guard g(7);
    for (int i = 0; i < 3000; i++)
        works += device_roll_succeeds(3);
    // A chance c above 2 works in c - 2 of c draws: 1 of 3 gives about 1000 of 3000, and 28 of 30
    // gives about 2800. The fixed seed makes the counts repeatable.
    EXPECT_NEAR(works, 1000, 120);
    works = 0;
    for (int i = 0; i < 3000; i++)
        works += device_roll_succeeds(30);
    EXPECT_NEAR(works, 2800, 80);
}

// A device kind of the class, sub-kind and level, known to the user.
struct device_kinds {
    int staff_nothing, staff_nothing_easy, wand_nothing, wand_nothing_easy, rod_nothing;
    int rod_light, rod_healing, rod_healing_charging, rod_doors;
};

// Adds staffs, wands and rods to the item tests. The meaning of pval depends on the class: charges
// for a staff or wand, but the time left to recharge for a rod, where 0 means ready.
class DeviceTest : public UseItemTest {
public:
    device_kinds d{};

protected:
    void SetUp() override
    {
        UseItemTest::SetUp();
        // The weight of 50 returns in the stack test, where three staffs make 150. The two healing
        // rods share one sub-kind and differ only in the charging flag, so any difference between
        // them comes from that flag.
        d.staff_nothing = device(TV_STAFF, 30, 50, 0);
        d.staff_nothing_easy = device(TV_STAFF, 31, 50, TR4_EASY_USE);
        d.wand_nothing = device(TV_WAND, 17, 10, 0);
        d.wand_nothing_easy = device(TV_WAND, 30, 10, TR4_EASY_USE);
        d.rod_nothing = device(TV_ROD, 0, 15, 0);
        d.rod_light = device(TV_ROD, 15, 15, 0);
        d.rod_healing = device(TV_ROD, 9, 15, 0);
        d.rod_healing_charging = device(TV_ROD, 9, 15, TR4_CHARGING);
        d.rod_doors = device(TV_ROD, 1, 15, 0);
        p->skill_dev = 200;
    }

public:
    int device(int tval, int sval, int weight, uint32_t flags4)
    {
        int k = add_kind("Device", tval, sval);
        k_info[k].weight = (int16_t)weight;
        k_info[k].flags4 = flags4;
        // Known from the start, so that rods whose direction does not matter fire at once. It
        // needs the player to exist, which is why the base SetUp has to run before any device is
        // made.
        p->obj_aware[k] = true;
        return k;
    }

    object_type *carry_device(int slot, int k, int number, int pval)
    {
        object_type *o = carry(slot, k, number);
        o->pval = pval;
        o->ident |= IDENT_KNOWN;
        return o;
    }

    // The pack slots holding the kind, as (number, pval) pairs.
    std::vector<std::pair<int, int>> stacks_of(int k)
    {
        std::vector<std::pair<int, int>> out;
        for (int i = 0; i <= INVEN_PACK; i++)
            if (p->inventory[i].k_idx == k)
                out.push_back({p->inventory[i].number, (int)p->inventory[i].pval});
        // Sorted, so that the expected pairs do not depend on which slot a split-off piece went
        // to.
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(DeviceTest, TheDeviceChanceFollowsSkillLevelEaseConfusionAndTheRodFloor)
{
    // The share of uses that work for a chance c: (c - 2) / c above 2, else
    // one draw in (4 - c) times one in three.
    auto share = [](int c) { return c > 2 ? (c - 2) / (double)c : 1.0 / (4 - c) / 3.0; };
    struct {
        const char *name;
        int kind_of_case;   // 0 staff, 1 easy staff, 2 wand, 3 easy wand, 4 rod
        int skill, level;
        bool confused;
        double expected;
    } cases[] = {
        {"skill 0 against level 50", 0, 0, 50, false, share(-50)},
        {"chance 3", 0, 20, 17, false, share(3)},
        {"chance 30", 0, 40, 10, false, share(30)},
        {"easy staff: ten times", 1, 13, 10, false, share(30)},
        {"easy wand: skill doubled first", 3, 10, 17, false, share(3)},
        {"plain wand", 2, 10, 17, false, share(-7)},
        {"confused odd skill", 0, 41, 17, true, share(3)},
        {"negative rod chance is 0", 4, 0, 20, false, share(0)},
    };
    int kinds[5] = {d.staff_nothing, d.staff_nothing_easy, d.wand_nothing, d.wand_nothing_easy,
                    d.rod_nothing};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        int k = kinds[c.kind_of_case];
        k_info[k].level = (uint8_t)c.level;
        p->skill_dev = (int16_t)c.skill;
        p->confused = c.confused ? 10 : 0;
        rand_quick_guard g(11);
        int works = 0;
        const int tries = 1200;
        for (int i = 0; i < tries; i++) {
            // Renewed for each try, so that neither empty charges nor a recharging rod can stop a
            // use. What then fails is the roll alone.
            carry_device(0, k, 1, c.kind_of_case == 4 ? 0 : 5);
            p->energy = 1000;
            auto said = run([&] {
                if (c.kind_of_case == 4)
                    cmd_zap_rod(1, 0);
                else if (c.kind_of_case >= 2)
                    cmd_aim_wand(1, 0, 6);
                else
                    cmd_use_staff(1, 0);
            });
            bool failed = false;
            // Staff, wand and rod share the start of their failure message, so a test of the first
            // words serves all three. Each use without that message counts as working.
            for (const std::string &m : said)
                failed |= m.rfind("You failed to use the", 0) == 0;
            works += !failed;
        }
        EXPECT_NEAR(works / (double)tries, c.expected, 0.04);
    }
}

TEST_F(DeviceTest, RefusalsAreFreeAndAFailureAnEmptyStaffOrACharingRodCostOneAction)
{
    struct {
        const char *name;
        std::function<void(DeviceTest *)> prepare;
        std::function<void()> command;
        const char *told;
        int cost;
    } cases[] = {
        {"shell", [](DeviceTest *t) { t->carry_device(0, t->d.staff_nothing, 1, 5); t->p->anti_magic = 1; },
         [] { cmd_use_staff(1, 0); }, "Your anti-magic shell disrupts your attempt.", 0},
        {"not a staff", [](DeviceTest *t) { t->carry_device(0, t->d.wand_nothing, 1, 5); },
         [] { cmd_use_staff(1, 0); }, "SERVER ERROR: Tried to use non-staff!", 0},
        {"!u", [](DeviceTest *t) {
             t->carry_device(0, t->d.staff_nothing, 1, 5)->note = (uint16_t)intern_string("!u"); },
         [] { cmd_use_staff(1, 0); }, "The item's inscription prevents it", 0},
        {"floor stack of two", [](DeviceTest *t) { o_list[t->drop(t->d.staff_nothing, 5, 5, 2)].pval = 5; },
         [] { cmd_use_staff(1, -1); }, "You must first pick up the staffs.", 0},
        {"failed roll", [](DeviceTest *t) { t->carry_device(0, t->d.staff_nothing, 1, 5); t->p->skill_dev = 0; },
         [] { cmd_use_staff(1, 0); }, "You failed to use the staff properly.", SURFACE_ACTION},
        {"empty staff", [](DeviceTest *t) { t->carry_device(0, t->d.staff_nothing, 1, 0); },
         [] { cmd_use_staff(1, 0); }, "The staff has no charges left.", SURFACE_ACTION},
        {"empty wand", [](DeviceTest *t) { t->carry_device(0, t->d.wand_nothing, 1, 0); },
         [] { cmd_aim_wand(1, 0, 4); }, "The wand has no charges left.", SURFACE_ACTION},
        {"charging rod", [](DeviceTest *t) { t->carry_device(0, t->d.rod_nothing, 1, 7); },
         [] { cmd_zap_rod(1, 0); }, "The rod is still charging.", SURFACE_ACTION},
        {"fast-cast rod", [](DeviceTest *t) {
             // The flag is set on the kind and the loop does not take it back, so a row with the
             // plain rod has to stand before this one.
             k_info[t->d.rod_nothing].flags4 = TR4_FAST_CAST;
             t->carry_device(0, t->d.rod_nothing, 1, 7); },
         [] { cmd_zap_rod(1, 0); }, "The rod is still charging.", SURFACE_ACTION / 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::memset((void *)p->inventory, 0, sizeof p->inventory);
        // With the object list reset, the floor row's staffs get index 1, which its command names
        // as -1. The grid's own link has to be cleared along with the list, or it would still
        // point at an object that is gone.
        reset_object_list();
        cave[5][5].first_object = 0;
        p->anti_magic = 0;
        p->skill_dev = 200;
        p->energy = 1000;
        c.prepare(this);
        // Most rows need the roll to succeed before they reach their message. The high skill makes
        // that likely and the fixed seed makes it the same in each run.
        rand_quick_guard g(3);
        auto said = run(c.command);
        EXPECT_TRUE(told(said, c.told)) << (said.empty() ? "nothing" : said[0]);
        EXPECT_EQ(p->energy, 1000 - c.cost);
    }
    carry_device(0, d.staff_nothing, 1, 0);
    run([] { cmd_use_staff(1, 0); });
    // Trying an empty staff also teaches something: the object is marked as known to be empty.
    EXPECT_TRUE(p->inventory[0].ident & IDENT_EMPTY);
}

TEST_F(DeviceTest, ChargesAndStacks)
{
    // One staff of three spent: a stack of two keeps its charges.
    carry_device(0, d.staff_nothing, 3, 4);
    int weight = p->total_weight = 150;
    auto said = run([] { cmd_use_staff(1, 0); });
    EXPECT_TRUE(told(said, "You unstack your staff.")) << (said.empty() ? "" : said[0]);
    EXPECT_EQ(stacks_of(d.staff_nothing), (std::vector<std::pair<int, int>>{{1, 3}, {2, 4}}));
    EXPECT_EQ(p->total_weight, weight);
    EXPECT_TRUE(told(said, "You have 3 charges remaining."));

    // Five wands share ten charges.
    std::memset((void *)p->inventory, 0, sizeof p->inventory);
    // Wands pool their charges over the stack, so no split is needed: five wands with 10 become
    // five wands with 9.
    carry_device(0, d.wand_nothing, 5, 10);
    said = run([] { cmd_aim_wand(1, 0, 6); });
    EXPECT_EQ(stacks_of(d.wand_nothing), (std::vector<std::pair<int, int>>{{5, 9}}));
    EXPECT_TRUE(told(said, "You have 9 charges remaining."));

    // Three rods of light after one zap through the direction.
    std::memset((void *)p->inventory, 0, sizeof p->inventory);
    carry_device(0, d.rod_light, 3, 0);
    // Zapping comes in two halves. The first only notes the slot in current_rod, and the second,
    // with the direction, fires the rod, splits it off with its recharge of 9 and sets the mark
    // back to -1.
    cmd_zap_rod(1, 0);
    EXPECT_EQ(p->current_rod, 0);
    said = run([] { cmd_zap_rod_aimed(1, 6); });
    EXPECT_TRUE(told(said, "A line of blue shimmering light appears."));
    EXPECT_TRUE(told(said, "You unstack your rod."));
    EXPECT_EQ(stacks_of(d.rod_light), (std::vector<std::pair<int, int>>{{1, 9}, {2, 0}}));
    EXPECT_EQ(p->current_rod, -1);

    // A single floor rod is used where it lies and keeps its recharge.
    std::memset((void *)p->inventory, 0, sizeof p->inventory);
    // A rod used from the floor takes the negated index, and its recharge of 10 is written to the
    // floor object itself. A single piece has nothing to split from.
    int rod = drop(d.rod_healing, 5, 5, 1);
    cmd_zap_rod(1, -rod);
    EXPECT_EQ(o_list[rod].pval, 10);
    EXPECT_EQ(o_list[rod].number, 1);
}

TEST_F(DeviceTest, RodRechargeChargingAndTheUnknownRodThroughTheDirection)
{
    carry_device(0, d.rod_healing_charging, 1, 0);
    cmd_zap_rod(1, 0);
    // The charging flag divides the recharge by three in whole numbers, so 10 becomes 3.
    EXPECT_EQ(p->inventory[0].pval, 10 / 3);

    // Not yet known: it asks for a direction and recharges in full.
    p->obj_aware[d.rod_healing_charging] = false;
    p->inventory[0].pval = 0;
    p->chp = 50;   // so that the healing is noticed
    // Taken before the first half to show that asking for a direction costs nothing. The healing
    // rod gets the full 10 here in spite of its charging flag, since its kind was unknown when it
    // was zapped.
    int energy = p->energy;
    cmd_zap_rod(1, 0);
    EXPECT_EQ(p->current_rod, 0);
    EXPECT_EQ(p->energy, energy);
    cmd_zap_rod_aimed(1, 2);
    EXPECT_EQ(p->inventory[0].pval, 10);
    EXPECT_EQ(p->current_rod, -1);
    EXPECT_TRUE(p->obj_aware[d.rod_healing_charging]);

    // The pack changed between the halves: the slot now holds a potion.
    p->current_rod = 0;
    carry(0, potion_clw, 1);
    auto said = run([] { cmd_zap_rod_aimed(1, 2); });
    EXPECT_TRUE(told(said, "SERVER ERROR: Tried to zap non-rod!"));
    EXPECT_EQ(p->current_rod, 0);
    // A floor rod that is gone.
    p->current_rod = -5;
    said = run([] { cmd_zap_rod_aimed(1, 2); });
    EXPECT_TRUE(told(said, "You do not have that item."));
    EXPECT_EQ(p->current_rod, -5);
}

TEST_F(DeviceTest, ASplitWithNoRoomInThePackGoesToTheFloorOrNotAtAll)
{
    // Every slot taken by things the staff cannot join: the copy lands on
    // the player's grid.
    carry_device(0, d.staff_nothing, 3, 4);
    // Scrolls with different bonuses fill the other slots and cannot merge. The two staffs left in
    // slot 0 keep it occupied, so the one in use finds no place in the pack.
    for (int i = 1; i <= INVEN_PACK; i++)
        carry(i, scroll_bless, 1)->to_h = (int16_t)i;
    auto said = run([] { cmd_use_staff(1, 0); });
    EXPECT_TRUE(told(said, "You unstack your staff."));
    EXPECT_EQ(stacks_of(d.staff_nothing), (std::vector<std::pair<int, int>>{{2, 4}}));
    int on_floor = 0;
    for (int y = 2; y <= 8; y++)
        for (int x = 2; x <= 8; x++)
            for (int o : pile(y, x))
                if (o_list[o].k_idx == d.staff_nothing && o_list[o].pval == 3)
                    on_floor += o_list[o].number;
    EXPECT_EQ(on_floor, 1);

    // No grid takes it either: the stack stays whole and bears the charge.
    for (int y = 4; y <= 6; y++)
        for (int x = 3; x <= 7; x++)
            set_grid_feature(cave, y, x, FEAT_GRANITE);
    set_grid_feature(cave, 5, 5, FEAT_FOUNTAIN);
    // With neither pack nor floor to take a copy, all three rods stay together and share the
    // recharge of 70. Nothing is lost, the player is not told of a split, and the reason goes to
    // the log.
    carry_device(0, d.rod_doors, 3, 0);
    said = run([] { cmd_zap_rod(1, 0); });
    EXPECT_FALSE(told(said, "You unstack your rod."));
    EXPECT_EQ(stacks_of(d.rod_doors), (std::vector<std::pair<int, int>>{{3, 70}}));
    EXPECT_NE(log_text().find("no room for a device split off its stack"), std::string::npos);
}

// Adds launchers, ammunition and bones as raw material for the tests of making ammunition. The
// launcher in the bow slot decides what is made: a sling takes rubble, a bow takes bones. A sling
// and enough archery are the starting state, and each test changes what it needs.
class AmmoTest : public UseItemTest {
public:
    int sling = 0, bow = 0, crossbow = 0, odd_launcher = 0, boomerang = 0, bones = 0;
    int shots[3] = {0, 0, 0}, arrows[3] = {0, 0, 0};

protected:
    void SetUp() override
    {
        UseItemTest::SetUp();
        sling = add_kind("Sling", TV_BOW, 2);
        bow = add_kind("Long Bow", TV_BOW, 13);
        crossbow = add_kind("Light Crossbow", TV_BOW, 23);
        odd_launcher = add_kind("Odd Launcher", TV_BOW, 35);
        boomerang = add_kind("Boomerang", TV_BOOMERANG, 1);
        bones = add_kind("Bone", TV_CURIOSITY, 1);
        k_info[bones].weight = 30;
        for (int s = 0; s < 3; s++) {
            // Three sub-kinds of each, so the maker can pick any of them. Tests therefore add up
            // over the whole set and do not name a single kind.
            shots[s] = add_kind("Shot", TV_SHOT, s);
            arrows[s] = add_kind("Arrow", TV_ARROW, s);
            k_info[shots[s]].weight = 4;
            k_info[arrows[s]].weight = 2;
        }
        p->s_info[SKILL_ARCHERY].value = 20 * SKILL_STEP;
        wield(sling);
    }

public:
    void wield(int k)
    {
        prepare_object(&p->inventory[INVEN_BOW], k);
        p->inventory[INVEN_BOW].number = 1;
    }

    // The pieces of made ammunition of any of the kinds in the pack, and
    // the stack sizes.
    std::vector<int> stacks_of(const int (&kinds)[3])
    {
        std::vector<int> out;
        for (int i = 0; i < INVEN_PACK; i++)
            for (int k : kinds)
                if (p->inventory[i].k_idx == k)
                    out.push_back(p->inventory[i].number);
        std::sort(out.rbegin(), out.rend());
        return out;
    }
};

TEST_F(AmmoTest, RefusalsInTheirOrderCostNothing)
{
    struct {
        const char *name;
        std::function<void(AmmoTest *)> set;
        const char *told;
    } cases[] = {
        {"confused", [](AmmoTest *t) { t->p->confused = 5; t->p->blind = 5; }, "You are too confused!"},
        {"blind", [](AmmoTest *t) { t->p->blind = 5; }, "You are blind!"},
        {"no archery", [](AmmoTest *t) { t->p->s_info[SKILL_ARCHERY].value = 9 * SKILL_STEP; },
         "You don't know how to create ammo well."},
        {"no launcher", [](AmmoTest *t) { wipe_object(&t->p->inventory[INVEN_BOW]); },
         "Sorry, you have to wield a launcher first."},
        {"a launcher that trains nothing", [](AmmoTest *t) { t->wield(t->odd_launcher); },
         "Sorry, you have to wield a launcher first."},
        {"boomerang", [](AmmoTest *t) { t->wield(t->boomerang); },
         "You don't need ammo for boomerangs, naturally."},
        {"wraith and sling", [](AmmoTest *t) { t->p->tim_wraith = 5; }, "You can't pick up the rubble!"},
        {"bow without material", [](AmmoTest *t) { t->wield(t->bow); }, "You don't have appropriate materials."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from a player who could make shots but for the missing rubble, so its
        // message comes from the one thing the row changes.
        p->confused = p->blind = 0;
        p->tim_wraith = 0;
        p->s_info[SKILL_ARCHERY].value = 20 * SKILL_STEP;
        wield(sling);
        p->energy = 1000;
        c.set(this);
        auto said = run([] { cmd_make_ammo(1); });
        EXPECT_EQ(said, std::vector<std::string>{c.told});
        EXPECT_EQ(p->energy, 1000);
    }
}

TEST_F(AmmoTest, SlingShotsComeFromTheFirstRubbleInKeypadOrder)
{
    // No rubble: told, and the action spent all the same.
    auto said = run([] { cmd_make_ammo(1); });
    EXPECT_EQ(said, std::vector<std::string>{"You need rubbles to create sling shots."});
    // Lack of rubble is found late, after the action has been charged, unlike the refusals in the
    // test above.
    EXPECT_EQ(p->energy, 1000 - SURFACE_ACTION);

    struct {
        const char *name;
        std::vector<std::pair<int, int>> rubble;   // (dy, dx)
        std::pair<int, int> taken;
    } cases[] = {
        {"south-west first", {{-1, 1}, {1, -1}, {0, 1}}, {1, -1}},
        {"own grid fifth", {{0, 0}, {-1, 1}, {0, 1}}, {0, 0}},
        {"before it direction 4", {{0, 0}, {0, -1}}, {0, -1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (int y = 4; y <= 6; y++)
            for (int x = 4; x <= 6; x++)
                set_grid_feature(cave, y, x, FEAT_FLOOR);
        for (auto [dy, dx] : c.rubble)
            set_grid_feature(cave, 5 + dy, 5 + dx, FEAT_RUBBLE);
        // Clears the pack slots only, so the sling in the bow slot survives from row to row. The
        // memset over the whole inventory used in other tests would take it away.
        std::memset((void *)p->inventory, 0, sizeof(object_type) * INVEN_PACK);
        said = run([] { cmd_make_ammo(1); });
        EXPECT_TRUE(told(said, "You make some ammo."));
        for (auto [dy, dx] : c.rubble) {
            bool taken = std::make_pair(dy, dx) == c.taken;
            // Equality of the two truth values checks both sides at once: the chosen rubble must
            // be gone and any other must still be there.
            EXPECT_EQ(cave[5 + dy][5 + dx].feature == FEAT_RUBBLE, !taken) << dy << "," << dx;
        }
        std::vector<int> made = stacks_of(shots);
        ASSERT_EQ(made.size(), 1u);
        EXPECT_GE(made[0], 15);
        EXPECT_LE(made[0], 30);
    }
    const object_type *o = &p->inventory[0];
    EXPECT_EQ(o->note, intern_string("Handmade"));
    // Handmade pieces carry a discount of at least half, and one of exactly these three steps. The
    // object looked at is the one left by the last row.
    EXPECT_TRUE(o->discount == 50 || o->discount == 75 || o->discount == 100);
    EXPECT_FALSE(o->ident & IDENT_CURSED);
    EXPECT_TRUE(p->obj_aware[o->k_idx]);
}

TEST_F(AmmoTest, ArrowsUseTenMaterialsAndComeInStacksOfNinetyNine)
{
    wield(bow);
    // Fifteen bones are more than one go can use. Five left over shows the limit of ten per
    // command.
    carry(0, bones, 15);
    rand_quick_guard g(5);
    auto said = run([] { cmd_make_ammo(1); });
    EXPECT_TRUE(told(said, "You make some ammo."));
    int bones_left = 0;
    for (int i = 0; i < INVEN_PACK; i++)
        if (p->inventory[i].k_idx == bones)
            bones_left += p->inventory[i].number;
    EXPECT_EQ(bones_left, 5);
    // n = 30 / 2 + 1 + a draw 0-4, from 16 to 20, made of each of ten.
    std::vector<int> made = stacks_of(arrows);
    int total = 0;
    for (int n : made)
        total += n;
    EXPECT_GE(total, 160);
    EXPECT_LE(total, 200);
    // Builds the expected stacks from the total: full ones of 99 first, then the rest. A total of
    // 180 would give 99 and 81.
    std::vector<int> expected;
    for (int left = total; left > 0; left -= std::min(left, 99))
        expected.push_back(std::min(left, 99));
    EXPECT_EQ(made, expected);
    EXPECT_EQ(p->energy, 1000 - SURFACE_ACTION);

    // 250 pieces: 99, 99 and 52; a kind weighing nothing counts as one.
    std::memset((void *)p->inventory, 0, sizeof(object_type) * INVEN_PACK);
    k_info[bones].weight = 20;
    // An arrow weight of 0 must not be divided by. Counted as 1 it gives 20 / 1 + 1 + a draw of 0
    // to 4, so 21 to 25 arrows for each bone and 210 to 250 for ten.
    for (int s = 0; s < 3; s++)
        k_info[arrows[s]].weight = 0;
    bool seen_250 = false;
    // Only the highest draw gives 25 x 10 = 250, the one total that needs three stacks here, so
    // seeds are tried until it turns up. The assertion after the loop catches the case that none
    // of them does.
    for (uint32_t seed = 1; seed < 40 && !seen_250; seed++) {
        std::memset((void *)p->inventory, 0, sizeof(object_type) * INVEN_PACK);
        carry(0, bones, 10);
        rand_quick_guard g2(seed);
        cmd_make_ammo(1);
        made = stacks_of(arrows);
        total = 0;
        for (int n : made)
            total += n;
        ASSERT_GE(total, 210);
        ASSERT_LE(total, 250);
        seen_250 = total == 250;
    }
    ASSERT_TRUE(seen_250);
    EXPECT_EQ(made, (std::vector<int>{99, 99, 52}));
}

TEST_F(AmmoTest, FullyKnownAbovePowerFiftyAndAMissingKindMakesNothing)
{
    wield(bow);
    p->s_info[SKILL_ARCHERY].value = SKILL_MAX;   // 50 of the power
    // The two rows sit on either side of the limit: power 50 is not enough and 51 is. The test
    // reads full knowledge from the IDENT_STORE bit of the arrows.
    struct { int bow_value; bool fully; } cases[] = {
        {28572, false},   // scaled 20: power 50
        {30000, true},    // scaled 21: power 51
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bow_value);
        std::memset((void *)p->inventory, 0, sizeof(object_type) * INVEN_PACK);
        p->s_info[SKILL_BOW].value = c.bow_value;
        carry(0, bones, 1);
        cmd_make_ammo(1);
        ASSERT_EQ(stacks_of(arrows).size(), 1u);
        for (int i = 0; i < INVEN_PACK; i++)
            if (p->inventory[i].tval == TV_ARROW) {
                EXPECT_EQ((p->inventory[i].ident & IDENT_STORE) != 0, c.fully);
            }
    }
    // Crossbow bolts the object file lacks: nothing made or spent.
    wield(crossbow);
    std::memset((void *)p->inventory, 0, sizeof(object_type) * INVEN_PACK);
    carry(0, bones, 3);
    p->energy = 1000;
    auto said = run([] { cmd_make_ammo(1); });
    EXPECT_FALSE(told(said, "You make some ammo."));
    EXPECT_EQ(p->inventory[0].number, 3);
    EXPECT_EQ(p->energy, 1000);
    EXPECT_NE(log_text().find("which the object file lacks; none is made."), std::string::npos);
}

TEST_F(UseItemTest, CursesBlastWornGearAndArtifactsResistThirtyInAHundred)
{
    // Nothing is worn or wielded yet, and false tells the caller that there was nothing to curse.
    EXPECT_FALSE(curse_worn_armour(1));
    EXPECT_FALSE(curse_wielded_weapon(1));
    int sword = add_kind("Sword", TV_SWORD, 5);
    int mail = add_kind("Mail", TV_SOFT_ARMOR, 5);
    // An artifact weapon resists at draws 0-29.
    int resisted = 0;
    rand_quick_guard g(9);
    for (int i = 0; i < 1000; i++) {
        prepare_object(&p->inventory[INVEN_WIELD], sword);
        p->inventory[INVEN_WIELD].name1 = 255;
        // The result is true also when the artifact resists: it reports that a weapon was there,
        // not that it was ruined. An unchanged name1 is what shows the resistance.
        auto said = run([] { EXPECT_TRUE(curse_wielded_weapon(1)); });
        resisted += p->inventory[INVEN_WIELD].name1 == 255;
        if (p->inventory[INVEN_WIELD].name1 == 255) {
            // The messages are joined before the search, so that it does not matter how the text
            // is divided among them.
            std::string all;
            for (const std::string &m : said)
                all += m;
            EXPECT_NE(all.find("A terrible black aura tries to surround your weapon, but your "),
                      std::string::npos) << all;
        }
    }
    // 30 in 100 over 1000 tries gives about 300. The margin of 45 is some three standard
    // deviations of 14.5, and the seed is fixed besides.
    EXPECT_NEAR(resisted, 300, 45);

    // The random artifact became ordinary cursed gear.
    const object_type *w = &p->inventory[INVEN_WIELD];
    prepare_object(&p->inventory[INVEN_WIELD], sword);
    p->inventory[INVEN_WIELD].name1 = 255;
    // Repeats until the curse takes hold, as each try may be resisted. w points at the slot and
    // not at a copy, so it shows the object as the last call left it.
    while (p->inventory[INVEN_WIELD].name1 == 255)
        curse_wielded_weapon(1);
    EXPECT_EQ(w->name2, 126);
    EXPECT_TRUE(w->to_h <= -2 && w->to_h >= -10) << w->to_h;
    EXPECT_TRUE(w->to_d <= -2 && w->to_d >= -10) << w->to_d;
    // Both bits of the mask have to be set; a plain test for non-zero would pass with only one of
    // them.
    EXPECT_EQ(w->ident & 0xC0, 0xC0);

    // Armour: its armour bonus ruined, the weapon bonuses cleared.
    prepare_object(&p->inventory[INVEN_BODY], mail);
    // Bonus and base armour start above zero so that the zeros checked below prove they were
    // wiped. to_a is treated otherwise: it becomes a penalty between -2 and -10.
    p->inventory[INVEN_BODY].to_h = 5;
    p->inventory[INVEN_BODY].ac = 20;
    auto said = run([] { EXPECT_TRUE(curse_worn_armour(1)); });
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said[0].rfind("A terrible black aura blasts your ", 0), 0u) << said[0] << "|" << said.back();
    const object_type *a = &p->inventory[INVEN_BODY];
    EXPECT_EQ(a->name2, 127);
    EXPECT_TRUE(a->to_a <= -2 && a->to_a >= -10) << a->to_a;
    EXPECT_EQ(a->to_h, 0);
    EXPECT_EQ(a->ac, 0);
}

// Activatable kinds and artifacts written by hand, worn or carried by the
// user of the item tests.
class ActivationTest : public DeviceTest {
public:
    int amulet_slumber = 0, ring_plain = 0, ring_mimicry = 0, ring_royal = 0, ring_warping = 0;
    int ring_embers = 0, ring_black = 0, tablet_attack = 0, wyrm_coat = 0, gloves = 0, light = 0;
    int bolts = 0;

protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        amulet_slumber = device(TV_AMULET, SV_AMULET_SLUMBER, 3, 0);
        ring_plain = device(TV_RING, 30, 1, 0);
        ring_mimicry = device(TV_RING, SV_RING_POLYMORPH, 1, 0);
        ring_royal = device(TV_RING, SV_RING_SOVEREIGNTY, 1, 0);
        ring_warping = device(TV_RING, SV_RING_WARPING, 1, 0);
        ring_embers = device(TV_RING, SV_RING_EMBERS, 1, 0);
        ring_black = device(TV_RING, 7, 1, 0);
        tablet_attack = device(TV_GOLEM, SV_GOLEM_ATTACK, 2, 0);
        wyrm_coat = device(TV_DRAG_ARMOR, 42, 200, 0);
        gloves = device(TV_GLOVES, 2, 20, 0);
        light = device(TV_LITE, 6, 10, 0);
        bolts = device(TV_BOLT, 1, 1, 0);
        // The plain ring is left out, so it can serve as the item that cannot be activated. The
        // black ring, the gloves and the light lack the flag as well: they work only when they
        // carry an artifact number whose record has it, as set below.
        for (int k : {amulet_slumber, ring_mimicry, ring_royal, ring_warping, ring_embers,
                      tablet_attack, wyrm_coat})
            k_info[k].flags3 = TR3_ACTIVATE;
        k_info[tablet_attack].easy_known = 1;
        for (int a : {1, ART_LAST_SHORE, ART_KINDLER, ART_VIGIL, 13}) {
            a_info[a].flags3 = TR3_ACTIVATE;
            a_info[a].level = 5;
        }
        p->skill_dev = 200;
    }
    void TearDown() override
    {
        // The golems' race records are the test's own, never the list's to free.
        for (int m = 1; m < m_max; m++)
            monster_list[m].race_record = nullptr;
        DeviceTest::TearDown();
    }

public:
    // A known object of the kind in the slot (pack or equipment).
    object_type *hold(int slot, int k, int artifact = 0)
    {
        object_type *o = carry(slot, k, 1);
        o->ident |= IDENT_KNOWN;
        o->name1 = (uint8_t)artifact;
        return o;
    }
    // A player-built golem of the user that understands the commands of
    // the word.
    int golem(uint16_t understood)
    {
        static monster_race_type races[4];
        int m = monster_at(1, 5, 6);
        monster_type *g = &monster_list[m];
        g->own_race = 1;
        g->race_record = &races[m % 4];
        g->race_record->extra = understood;
        g->owner = p->id;
        return m;
    }
};

TEST_F(ActivationTest, TheSelectionRefusesFindsAndFallsThroughInItsOrder)
{
    p->id = 77;
    struct {
        const char *name;
        std::function<int(ActivationTest *)> prepare;   // gives the item number
        std::vector<std::string> told;
        // A cost of -1 leaves the energy unchecked. It is used for the bottle, which is handed on
        // to the fountain command.
        int cost;
    } cases[] = {
        {"pack amulet", [](ActivationTest *t) { t->hold(0, t->amulet_slumber); return 0; },
         {"You must be using this item to activate it."}, 0},
        {"worn ring without the power", [](ActivationTest *t) { t->hold(INVEN_LEFT, t->ring_plain); return INVEN_LEFT; },
         {"You cannot activate that item."}, 0},
        {"an unknown tablet of a kind not yet met", [](ActivationTest *t) {
             t->carry(0, t->tablet_attack, 1);
             t->p->obj_aware[t->tablet_attack] = false;
             return 0; },
         {"You cannot activate that item."}, 0},
        {"!A", [](ActivationTest *t) {
             t->hold(INVEN_NECK, t->amulet_slumber)->note = (uint16_t)intern_string("!A");
             return INVEN_NECK; },
         {"The item's inscription prevents it."}, 0},
        {"shell", [](ActivationTest *t) { t->hold(INVEN_NECK, t->amulet_slumber); t->p->anti_magic = 1; return INVEN_NECK; },
         {"Your anti-magic shell disrupts your attempt."}, 0},
        {"an empty bottle goes to the fountain, shell or not", [](ActivationTest *t) {
             // Filling a bottle uses no magic, so the anti-magic shell set here must not be what
             // stops it; the message comes from the missing fountain.
             t->carry(0, t->bottle, 1);
             t->p->anti_magic = 1;
             return 0; },
         {"You see no fountain here."}, -1},
        {"worn amulet", [](ActivationTest *t) { t->hold(INVEN_NECK, t->amulet_slumber); return INVEN_NECK; },
         {"You activate it...", "Your amulet glows a deep blue..."}, SURFACE_ACTION},
        {"charging amulet", [](ActivationTest *t) { t->hold(INVEN_NECK, t->amulet_slumber)->timeout = 9; return INVEN_NECK; },
         {"It whines, glows and fades..."}, SURFACE_ACTION},
        {"golem tablet from the pack", [](ActivationTest *t) {
             t->hold(0, t->tablet_attack);
             // The first golem understands the attack word and the second does not. The expected
             // order shows the second one made answering first.
             t->golem(0x1);
             t->golem(0x6);
             return 0; },
         {"You activate it...", "I do not understand, master.", "I will attack your target, master."},
         SURFACE_ACTION},
        {"mimicry ring while its timeout runs", [](ActivationTest *t) {
             // A running timeout does not stop this ring as it stops the amulet in the row above.
             // It goes on to its own rules, finds no form stored and fades.
             t->hold(INVEN_RIGHT, t->ring_mimicry)->timeout = 50;
             t->p->s_info[SKILL_MIMIC].value = 10 * SKILL_STEP;
             return INVEN_RIGHT; },
         {"You activate it...", "The ring starts to glow but fades"}, SURFACE_ACTION},
        {"a blessed wearer of the Vigil", [](ActivationTest *t) {
             t->hold(INVEN_HANDS, t->gloves, ART_VIGIL);
             t->p->blessed_power = 10;
             return INVEN_HANDS; },
         {"You activate it...", "Your gloves shimmer..", "That object cannot be activated."}, SURFACE_ACTION},
        {"the royal ring for a commoner", [](ActivationTest *t) { t->hold(INVEN_LEFT, t->ring_royal); return INVEN_LEFT; },
         {"Only royalties may activate this Ring!"}, SURFACE_ACTION},
        {"a failed roll", [](ActivationTest *t) {
             t->hold(INVEN_NECK, t->amulet_slumber);
             // Raises the level of a kind that other rows also use, so the loop sets it back to 0
             // before each row.
             k_info[t->amulet_slumber].level = 50;
             t->p->skill_dev = 0;
             return INVEN_NECK; },
         {"You failed to activate it properly."}, SURFACE_ACTION},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::memset((void *)p->inventory, 0, sizeof p->inventory);
        p->anti_magic = 0;
        p->skill_dev = 200;
        p->blessed_power = 0;
        k_info[amulet_slumber].level = 0;
        p->obj_aware[tablet_attack] = true;
        p->energy = 1000;
        int item = c.prepare(this);
        // Read after the row is prepared and before the command, so a row that starts with a
        // running timeout compares with that value. A single message means that the item did not
        // work, and then its recharge must not be touched.
        int32_t timeout = p->inventory[item].timeout;
        rand_quick_guard g(5);
        auto said = run([item] { cmd_activate(1, item); });
        EXPECT_EQ(said, c.told);
        if (c.cost >= 0) {
            EXPECT_EQ(p->energy, 1000 - c.cost);
        }
        if (c.told.back() == "You failed to activate it properly." || c.told.size() == 1) {
            EXPECT_EQ(p->inventory[item].timeout, timeout);
        }
    }
}

TEST_F(ActivationTest, GolemsToggleTheirCommandAndTheRingOfMimicryStoresAForm)
{
    rand_quick_guard g(21);
    p->id = 77;
    hold(0, tablet_attack);
    // One golem that understands the word is enough to see the switch: the first use sets the
    // attack mode and the second clears it to 0. The tablet works from the pack and is still there
    // for the second use.
    int m = golem(0x1);
    cmd_activate(1, 0);
    EXPECT_EQ(monster_list[m].pet_mode, PET_ATTACK_TARGET);
    auto said = run([] { cmd_activate(1, 0); });
    EXPECT_EQ(said.back(), "I wont attack your target anymore, master.");
    EXPECT_EQ(monster_list[m].pet_mode, 0);

    // Storing the form he wears: the ring learns it and he loses it.
    clear_races(4);   // other fixtures may leave a table of four
    r_info[3].level = 10;
    object_type *ring = hold(INVEN_LEFT, ring_mimicry);
    p->s_info[SKILL_MIMIC].value = 20 * SKILL_STEP;   // 40 of 100
    p->body_monster = 3;
    p->r_killed[3] = 12;
    said = run([] { cmd_activate(1, INVEN_LEFT); });
    ASSERT_GE(said.size(), 3u);
    EXPECT_EQ(said[1].rfind("The form of the ring seems to change to a small ", 0), 0u) << said[1];
    EXPECT_EQ(said[2], "Your knowledge is absorbed by the ring!");
    EXPECT_EQ(ring->pval, 3);
    // For a race of level 10 this is 2000 / 11 = 181, plus 10 is 191, then 1000 / 191 = 5 and 15
    // more: a ring of level 20. Each division drops its remainder, so the order of the terms
    // matters.
    EXPECT_EQ(ring->level, 1000 / (2000 / 11 + 10) + 15);
    EXPECT_GE(ring->timeout, 3000);
    EXPECT_LE(ring->timeout, 6000);
    // Storing is a trade: the kills he had learnt from are set to 0 and he falls back to his own
    // body, while the ring now holds race 3.
    EXPECT_EQ(p->r_killed[3], 0);
    EXPECT_EQ(p->body_monster, 0);

    // Taking it on again: a long timeout is cut by 500, a short one halved.
    ring->timeout = 1500;
    cmd_activate(1, INVEN_LEFT);
    EXPECT_EQ(ring->timeout, 1000);
    EXPECT_EQ(p->body_monster, 3);
    ring->timeout = 800;
    said = run([] { cmd_activate(1, INVEN_LEFT); });
    EXPECT_EQ(ring->timeout, 400) << said.back();
    p->s_info[SKILL_MIMIC].value = 2 * SKILL_STEP;
    said = run([] { cmd_activate(1, INVEN_LEFT); });
    EXPECT_EQ(said.back(), "Your mimicry is not powerful enough yet.");

    // A stored form outside the race table is no form at all.
    p->s_info[SKILL_MIMIC].value = 20 * SKILL_STEP;
    p->body_monster = 0;
    // The number stored in the ring is used to look up a race, so one past the table has to be
    // caught before that. The ring then answers as if it were empty and the player keeps his body.
    ring->pval = MAX_R_IDX + 40;
    said = run([] { cmd_activate(1, INVEN_LEFT); });
    EXPECT_EQ(said.back(), "The ring starts to glow but fades");
    EXPECT_EQ(p->body_monster, 0);
}

TEST_F(ActivationTest, ArtifactRowsSetTheirRechargeAndAimedUsesFinishInTheSecondHalf)
{
    rand_quick_guard g(22);
    // The phial lights up and recharges in 10 to 19 turns.
    object_type *phial = hold(INVEN_LITE, light, 1);
    auto said = run([] { cmd_activate(1, INVEN_LITE); });
    ASSERT_GE(said.size(), 2u);
    EXPECT_EQ(said[0], "You activate it...");
    EXPECT_EQ(said[1], "The phial wells with clear light...");
    EXPECT_GE(phial->timeout, 10);
    EXPECT_LE(phial->timeout, 19);
    said = run([] { cmd_activate(1, INVEN_LITE); });
    EXPECT_EQ(said, (std::vector<std::string>{"It whines, glows and fades..."}));

    // The Last Shore carries him away on the next tick.
    object_type *shore = hold(INVEN_NECK, amulet_slumber, ART_LAST_SHORE);
    cmd_activate(1, INVEN_NECK);
    EXPECT_EQ(p->auto_transport, AUTO_TRANSPORT_SHORES);
    EXPECT_EQ(shore->timeout, 1000);

    // Kindler with no bolts to light; with bolts a draw picks a stack.
    object_type *kindler = hold(INVEN_BOW, gloves, ART_KINDLER);
    said = run([] { cmd_activate(1, INVEN_BOW); });
    EXPECT_EQ(said.back(), "The fiery enchantment failed.");
    // The failed enchantment costs the full recharge too. That is why the loop below has to clear
    // the timeout before each further try.
    EXPECT_EQ(kindler->timeout, 999);
    carry(2, bolts, 20);   // worthless, so broken: never picked
    carry(3, bolts, 20)->ident = 0;
    bool lit = false;
    // Two stacks of bolts are in the pack and only the one in slot 3 can be lit, so a draw may
    // miss. Forty tries make it very unlikely that none of them picks it.
    for (int i = 0; i < 40 && !lit; i++) {
        kindler->timeout = 0;
        said = run([] { cmd_activate(1, INVEN_BOW); });
        lit = said.back() == "Your bolts are covered in a fiery aura!";
    }
    EXPECT_TRUE(lit) << said.back();
    EXPECT_EQ(p->inventory[3].name2, EGO_FLAME);
    EXPECT_EQ(p->inventory[3].discount, 100);

    // The black ring asks for a direction and recharges only when aimed.
    object_type *black = hold(INVEN_RIGHT, ring_black, 13);
    said = run([] { cmd_activate(1, INVEN_RIGHT); });
    EXPECT_EQ(said.back(), "The ring glows intensely black...");
    EXPECT_EQ(p->current_activation, INVEN_RIGHT);
    // Still 0 after the first half, so a player who never gives a direction does not lose the
    // ring's charge. The second half sets 450 to 899 and clears the mark.
    EXPECT_EQ(black->timeout, 0);
    cmd_activate_aimed(1, 6);
    EXPECT_GE(black->timeout, 450);
    EXPECT_LE(black->timeout, 899);
    EXPECT_EQ(p->current_activation, -1);

    // A ring of embers: its ball, then a resistance to fire.
    object_type *embers = hold(INVEN_LEFT, ring_embers);
    cmd_activate(1, INVEN_LEFT);
    EXPECT_EQ(p->current_activation, INVEN_LEFT);
    cmd_activate_aimed(1, 4);
    EXPECT_GE(p->oppose_fire, 21);
    EXPECT_LE(p->oppose_fire, 40);
    EXPECT_GE(embers->timeout, 50);
    EXPECT_LE(embers->timeout, 99);

    // The ring of warping goes with its use.
    hold(INVEN_LEFT, ring_warping);
    said = run([] { cmd_activate(1, INVEN_LEFT); });
    EXPECT_EQ(said[1], "The ring explode into a space distorsion.");
    // Kind 0 means that the slot is empty: this ring is used up, unlike the others, which only
    // recharge.
    EXPECT_EQ(p->inventory[INVEN_LEFT].k_idx, 0);
}

TEST_F(ActivationTest, DragonArmourBreathesInTheAimedHalfAndThePendingItemIsCheckedAgain)
{
    rand_quick_guard g(23);
    object_type *coat = hold(INVEN_BODY, wyrm_coat);
    cmd_activate(1, INVEN_BODY);
    EXPECT_EQ(p->current_activation, INVEN_BODY);
    EXPECT_EQ(coat->timeout, 0);
    auto said = run([] { cmd_activate_aimed(1, 6); });
    // One breath from each of three groups, told in a fixed order while the choice within a group
    // is random. The words about activating belong to the first half and must not appear again
    // here.
    ASSERT_EQ(said.size(), 3u);
    auto one_of = [](const std::string &m, std::vector<std::string> texts) {
        return std::find(texts.begin(), texts.end(), m) != texts.end();
    };
    EXPECT_TRUE(one_of(said[0], {"You breathe nether.", "You breathe cold."})) << said[0];
    EXPECT_TRUE(one_of(said[1], {"You breathe fire.", "You breathe nexus."})) << said[1];
    EXPECT_TRUE(one_of(said[2], {"You breathe lightning.", "You breathe light.", "You breathe gravity."}))
        << said[2];
    EXPECT_GE(coat->timeout, 200);
    EXPECT_LE(coat->timeout, 299);
    EXPECT_EQ(p->current_activation, -1);

    // Between the halves the coat was swapped for one still charging, or
    // the floor item is gone: refused, and the mark stays.
    p->current_activation = INVEN_BODY;
    said = run([] { cmd_activate_aimed(1, 6); });
    EXPECT_EQ(said, (std::vector<std::string>{"It whines, glows and fades..."}));
    EXPECT_EQ(p->current_activation, INVEN_BODY);
    p->current_activation = -7;
    said = run([] { cmd_activate_aimed(1, 6); });
    EXPECT_EQ(said, (std::vector<std::string>{"You do not have that item."}));
    EXPECT_EQ(p->current_activation, -7);
    // Now a potion lies in a pack slot: nothing happens and the mark goes.
    carry(0, potion_clw, 1);
    p->current_activation = 0;
    said = run([] { cmd_activate_aimed(1, 6); });
    EXPECT_TRUE(said.empty());
    EXPECT_EQ(p->current_activation, -1);
}

} // namespace
