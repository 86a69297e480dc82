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
#include "monster/monster_race.h"
#include "object/pack.h"
#include "object/tval.h"
#include "player/pending.h"
#include "player/player.h"
#include "player/race_class.h"
#include "world/grid_special.h"

#include <algorithm>
#include <sys/stat.h>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int SURFACE_ACTION = 375;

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
        k_info[potion_clw].level = 20;
        k_info[ration].pval = 5000;
        k_info[potion_cure_all].pval = 500;
        k_info[scroll_lottery].cost = 100;
        draw({"*****",
              "*****",
              "*****"},
             4, 3);
        p = place("User", 5, 5);
        p->lev = 10;
        p->energy = 1000;
        p->food = 3000;
        p->mhp = p->chp = 100;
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
        rand_quick_guard g(seed);
        packet_capture cap;
        cmd_read_scroll(1, 0);
        return cap.bytes();
    }

    static bool message_sent(const std::string &sent, const std::string &text)
    {
        return sent.find(std::string(1, 46) + text + std::string(1, 0)) != std::string::npos;
    }
};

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
             o_list[o].k_idx = 0;
             return -o; }, cmd_quaff, "You do not have that item."},
        {"floor index out of range", [](UseItemTest *, player_type *) { return -MAX_O_IDX; },
         cmd_quaff, "You do not have that item."},
    };
    for (const frame_case &c : cases) {
        SCOPED_TRACE(c.name);
        std::memset((void *)p->inventory, 0, sizeof p->inventory);
        p->energy = 1000;
        int item = c.prepare(this, p);
        auto said = run([&] { c.command(1, item); });
        if (c.refusal) {
            EXPECT_TRUE(told(said, c.refusal)) << (said.empty() ? "" : said[0]);
            EXPECT_EQ(p->energy, 1000);
            if (item >= 0 && item < INVEN_TOTAL && p->inventory[item].k_idx) {
                EXPECT_EQ(p->inventory[item].number, 2);
            }
        } else {
            EXPECT_EQ(p->energy, 1000 - SURFACE_ACTION);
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
    EXPECT_EQ(p->exp, (20 + 10 / 2) / 10);
    int32_t after_first = p->exp;
    p->chp = 50;
    cmd_quaff(1, 0);
    EXPECT_EQ(p->exp, after_first);

    // At full health with nothing to cure the potion does nothing noticed.
    p->chp = p->mhp;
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
    k_info[potion_clw].pval = 200;
    carry(0, potion_clw, 1);
    cmd_quaff(1, 0);
    EXPECT_EQ(p->food, 3000);
}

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
    EXPECT_TRUE(p->update & PU_RECALC_BONUS);
}

TEST_F(UseItemTest, ReadingRules)
{
    carry(0, scroll_blank, 1);
    p->blind = 5;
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
    p->energy = 1000;
    said = run([&] { cmd_read_scroll(1, 0); });
    EXPECT_TRUE(told(said, "You have no light to read by."));
    EXPECT_EQ(p->energy, 1000);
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
    p->obj_aware[scroll_bless] = 0;
    int16_t blessed = p->blessed;
    cmd_read_scroll(1, 0);
    EXPECT_EQ(p->blessed, blessed);
    EXPECT_FALSE(p->obj_aware[scroll_bless]);
}

TEST_F(UseItemTest, AnIdentifyScrollWithNoPromptSentLeavesNoEmptySlot)
{
    carry(0, scroll_identify, 1);
    carry(1, potion_clw, 1);
    cmd_read_scroll(1, 0);
    EXPECT_EQ(p->inventory[0].k_idx, potion_clw);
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
    gods->name1 = 216;
    p->food = 2000;
    cmd_eat(1, 2);
    EXPECT_EQ(p->inventory[2].number, 1);
    EXPECT_EQ(p->food, 10000);

    // A ration nourishes and goes.
    carry(3, ration, 2);
    p->food = 3000;
    cmd_eat(1, 3);
    EXPECT_EQ(p->inventory[3].number, 1);
    EXPECT_EQ(p->food, 8000);
}

TEST_F(UseItemTest, TheLastDraughtDriesTheFountain)
{
    cave[5][5].feature = FEAT_FOUNTAIN;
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
    cave[5][5].feature = FEAT_FOUNTAIN;
    grid_special_type *sp = add_grid_special(&cave[5][5], SPECIAL_FOUNTAIN);
    sp->data.bytes[0] = 34;
    sp->data.bytes[1] = 3;
    // Every slot holds something the potion cannot join.
    for (int i = 0; i <= INVEN_PACK; i++)
        carry(i, i == 0 ? bottle : scroll_bless, i == 0 ? 2 : 1)->to_h = (int16_t)i;
    cmd_fill_bottle(1);
    bool on_floor = false;
    for (int y = 2; y <= 8; y++)
        for (int x = 2; x <= 8; x++)
            for (int o : pile(y, x))
                on_floor |= o_list[o].k_idx == potion_clw;
    EXPECT_TRUE(on_floor);
    EXPECT_EQ(sp->data.bytes[1], 2);
    EXPECT_EQ(p->energy, 1000 - SURFACE_ACTION);
}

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
    cave[5][5].feature = FEAT_FOUNTAIN;
    grid_special_type *sp = add_grid_special(&cave[5][5], SPECIAL_FOUNTAIN);
    sp->data.bytes[0] = 34;
    sp->data.bytes[1] = 250;
    for (int i = 0; i < 100 && log_text().find("FOUNTAIN_GUARDS: 900.") == std::string::npos; i++)
        cmd_drink_fountain(1);
    EXPECT_NE(log_text().find("FOUNTAIN_GUARDS: 900."), std::string::npos);
    EXPECT_NE(log_text().find("The fountain guard race 900 is not in the monster file; none comes."),
              std::string::npos);
}

TEST_F(UseItemTest, APoorThirdPrizeWinnerIsToldLoudlyAndEveryoneElseHearsIt)
{
    player_type *other = place("Neighbour", 5, 7);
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
    for (const char *f : {"rumors.txt", "chainswd.txt", "error.txt", "death.txt"})
        write_file(text_dir + "/" + f, "N:0\n1\nThe {ylamp{w is lit.\n");
    char *saved = lib_dir_text;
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
    EXPECT_EQ(loud.find("Suddenly a thought comes to your mind:"), loud.rfind("Suddenly a thought comes to your mind:"));
    EXPECT_NE(loud.find("Suddenly a thought comes to your mind:"), std::string::npos);
    EXPECT_EQ(quiet.find("Suddenly"), std::string::npos);
}

TEST_F(UseItemTest, AParchmentBecomesTheInformationFileAndStays)
{
    int note = add_kind("Welcome to the Wilds", TV_PARCHMENT, 50);
    carry(0, note, 1);
    char *saved = lib_dir_text;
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
    for (int y = 4; y <= 6; y++)
        for (int x = 3; x <= 7; x++)
            cave[y][x].feature = FEAT_GRANITE;
    cave[5][5].feature = FEAT_FOUNTAIN;
    grid_special_type *sp = add_grid_special(&cave[5][5], SPECIAL_FOUNTAIN);
    sp->data.bytes[0] = 34;
    sp->data.bytes[1] = 3;
    for (int i = 0; i <= INVEN_PACK; i++)
        carry(i, i == 0 ? bottle : scroll_bless, i == 0 ? 2 : 1)->to_h = (int16_t)i;
    auto said = run([&] { cmd_fill_bottle(1); });
    EXPECT_TRUE(told(said, "There is no room for the potion."));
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
    EXPECT_EQ(device_skill(1), 10);
}

TEST_F(UseItemTest, TheDeviceRollFollowsItsChance)
{
    // Chance 3 works one time in three: only a draw of 3 from 1..3.
    int works = 0;
    rand_quick_guard g(7);
    for (int i = 0; i < 3000; i++)
        works += device_roll_succeeds(3);
    EXPECT_NEAR(works, 1000, 120);
    works = 0;
    for (int i = 0; i < 3000; i++)
        works += device_roll_succeeds(30);
    EXPECT_NEAR(works, 2800, 80);
}

} // namespace
