// The building services of the stores: what each action does, what it
// costs and when it is free; the dice, the inn and the bank.
#include "object/store_fixture.h"

#include "core/rand.h"
#include "data/paths.h"
#include "object/building.h"
#include "object/object_flag_bits.h"
#include "player/player.h"

#include <climits>
#include <cstdio>
#include <sys/stat.h>

namespace {

class BuildingTest : public StoreTest {
protected:
    static constexpr int ACTION = 5;   // the service's row of the action file

    void SetUp() override
    {
        StoreTest::SetUp();
        ba_info[ACTION].name_offset = put_name(ba_name, "Service");
        ba_info[ACTION].letter = 'v';
        enter();
    }

    // The service of the type for the price; runs it with the item slot and
    // the gold of the request and gives what the customer was told.
    std::vector<std::string> serve(int type, int price, int item = 0, int32_t gold = 0)
    {
        ba_info[ACTION].action_type = (int16_t)type;
        ba_info[ACTION].price_normal = ba_info[ACTION].price_favoured =
            ba_info[ACTION].price_disfavoured = (int16_t)price;
        packet_capture cap;
        perform_store_action(1, store(0), ACTION, item, 0, 1, gold);
        return messages(cap);
    }

    static bool has(const std::vector<std::string> &m, const std::string &text)
    {
        return std::find(m.begin(), m.end(), text) != m.end();
    }

    // A quick-mode seed whose first three draws of 1 + rand_int(10) are the
    // dice; 0 when none was found.
    static uint32_t dice_seed(int b1, int b2, int r)
    {
        for (uint32_t seed = 1; seed < 2000000; seed++) {
            rand_quick_guard g(seed);
            if (1 + rand_int(10) == b1 && 1 + rand_int(10) == b2 && 1 + rand_int(10) == r)
                return seed;
        }
        return 0;
    }
};

TEST_F(BuildingTest, ImprovingRaisesBonusesUpToAFifthOfTheLevelAndChargesOnce)
{
    int mail = add_kind("& Soft Leather Armour~", TV_SOFT_ARMOR, 4, 18);
    p->lev = 27;
    object_type blade = known(sword);
    blade.to_h = 5;
    blade.to_d = 3;
    p->inventory[INVEN_WIELD] = blade;
    auto said = serve(BACT_ENCHANT_WEAPON, 250);
    EXPECT_TRUE(has(said, "  Based on your skill, we can improve up to +5"));
    EXPECT_EQ(p->inventory[INVEN_WIELD].to_h, 5);
    EXPECT_EQ(p->inventory[INVEN_WIELD].to_d, 4);
    EXPECT_EQ(p->au, 1000 - 250);

    // At the limit already: nothing to do, nothing paid.
    p->inventory[INVEN_WIELD].to_d = 5;
    said = serve(BACT_ENCHANT_WEAPON, 250);
    EXPECT_TRUE(has(said, "You don't have anything appropriate."));
    EXPECT_EQ(p->au, 750);

    // Armour: ruined armour is beyond repair, a known artifact beyond skill.
    object_type coat = known(mail);
    coat.to_a = -3;
    p->inventory[INVEN_BODY] = coat;
    object_type art = known(mail);
    art.name1 = 3;
    p->inventory[INVEN_OUTER] = art;
    said = serve(BACT_ENCHANT_ARMOUR, 100);
    EXPECT_EQ(said.back(), "You don't have anything appropriate.");
    EXPECT_EQ(p->au, 750);
    p->inventory[INVEN_BODY].to_a = 2;
    serve(BACT_ENCHANT_ARMOUR, 100);
    EXPECT_EQ(p->inventory[INVEN_BODY].to_a, 3);
    EXPECT_EQ(p->au, 650);
}

TEST_F(BuildingTest, TheBetIsCappedByLevelAndAPurseThatCannotCoverItIsThrownOut)
{
    p->lev = 5;
    p->au = 20000;
    rand_quick_guard g(3);
    auto said = serve(BACT_IN_BETWEEN, 100, 0, 10000);
    EXPECT_TRUE(has(said, "I'll take $500 of that. Keep the rest."));
    EXPECT_TRUE(p->au == 19500 || p->au == 21500) << p->au;   // the action price is not charged

    p->au = 5000;
    said = serve(BACT_IN_BETWEEN, 100, 0, 10000);
    EXPECT_TRUE(has(said, "Hey! You don't have the gold - get out of here!"));
    EXPECT_EQ(p->au, 5000);
    EXPECT_EQ(p->store_num, -1);

    // A bet of nothing is a bet of one, which an empty purse cannot pay.
    enter();
    p->au = 0;
    said = serve(BACT_IN_BETWEEN, 0, 0, 0);
    EXPECT_TRUE(has(said, "Ok, we'll start with $1."));
    EXPECT_TRUE(has(said, "Hey! You don't have the gold - get out of here!"));
    EXPECT_EQ(p->au, 0);
}

TEST_F(BuildingTest, TheRedDieMustLieStrictlyBetweenTheBlackOnes)
{
    p->lev = 20;
    struct {
        int b1, b2, r;
        bool won;
    } cases[] = {{3, 9, 9, false}, {3, 9, 5, true}, {9, 3, 4, true}, {5, 5, 5, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.b1) + " " + std::to_string(c.b2) + " " + std::to_string(c.r));
        uint32_t seed = dice_seed(c.b1, c.b2, c.r);
        ASSERT_NE(seed, 0u);
        p->au = 1000;
        rand_quick_guard g(seed);
        auto said = serve(BACT_IN_BETWEEN, 0, 0, 100);
        EXPECT_TRUE(has(said, "Black die: " + std::to_string(c.b1) + "       Black Die: " +
                                  std::to_string(c.b2)));
        EXPECT_TRUE(has(said, "Red die: " + std::to_string(c.r)));
        EXPECT_TRUE(has(said, c.won ? "YOU WON" : "You lost"));
        EXPECT_EQ(p->au, c.won ? 1300 : 900);
    }
    // Winnings never carry the purse past what it holds.
    uint32_t seed = dice_seed(3, 9, 5);
    p->au = INT32_MAX - 10;
    rand_quick_guard g(seed);
    serve(BACT_IN_BETWEEN, 0, 0, 1000);
    EXPECT_EQ(p->au, INT32_MAX);
}

TEST_F(BuildingTest, TheInnTheTableAndTheHealer)
{
    p->mhp = 100;
    p->chp = 20;
    p->msp = 50;
    p->csp = 0;
    p->poisoned = 5;
    auto said = serve(BACT_REST, 40);
    EXPECT_EQ(said, (std::vector<std::string>{"You need a healer, not a room.",
                                              "Sorry, but don't want anyone dying in here."}));
    EXPECT_EQ(p->au, 1000);

    serve(BACT_HEALING, 60);
    EXPECT_EQ(p->poisoned, 0);
    EXPECT_EQ(p->au, 940);

    said = serve(BACT_REST, 40);
    EXPECT_TRUE(has(said, "You awake refreshed for the new day."));
    EXPECT_EQ(p->chp, 100);
    EXPECT_EQ(p->csp, 50);
    EXPECT_EQ(p->au, 900);
    EXPECT_EQ(p->store_num, -1);   // he has left

    enter();
    said = serve(BACT_FOOD, 5);
    EXPECT_TRUE(has(said, "The barkeep gives you some gruel and a beer."));
    EXPECT_EQ(p->food, 14999);
    EXPECT_EQ(p->au, 895);
}

TEST_F(BuildingTest, TheBankMovesWhatThePurseAndTheAccountCanHold)
{
    p->au = 1000;
    p->balance = 0;
    auto said = serve(BACT_DEPOSIT, 0, 0, 600);
    EXPECT_TRUE(has(said, "You deposit 600 gold pieces."));
    EXPECT_EQ(p->au, 400);
    EXPECT_EQ(p->balance, 600);
    said = serve(BACT_WITHDRAW, 0, 0, 5000);
    EXPECT_TRUE(has(said, "You withdraw 600 gold pieces."));
    EXPECT_EQ(p->au, 1000);
    EXPECT_EQ(p->balance, 0);
    // Nothing asked: nothing moved and nothing charged.
    said = serve(BACT_DEPOSIT, 10, 0, 0);
    EXPECT_TRUE(said.empty());
    EXPECT_EQ(p->au, 1000);
    // A nearly full account takes only what fits.
    p->balance = INT32_MAX - 100;
    said = serve(BACT_DEPOSIT, 0, 0, 1000);
    EXPECT_TRUE(has(said, "You deposit 100 gold pieces."));
    EXPECT_EQ(p->balance, INT32_MAX);
    EXPECT_EQ(p->au, 900);
}

TEST_F(BuildingTest, TheCheatingLogIsForAdministratorsAndTheRumourHoldsTenMinutes)
{
    size_t mark = log_text().size();
    serve(BACT_CHEEZE_LOG, 0);
    EXPECT_NE(log_text().find("asked for the cheating log and was refused", mark), std::string::npos);

    // Rumours from a file of many lines: the same one within ten minutes.
    std::string text = dir.file("text");
    mkdir(text.c_str(), 0700);
    FILE *f = std::fopen((text + "/rumors.txt").c_str(), "w");
    ASSERT_TRUE(f);
    std::fputs("N:0\n40\n", f);
    for (int i = 0; i < 40; i++)
        std::fprintf(f, "Rumour number %d.\n", i);
    std::fclose(f);
    char *saved_text = lib_dir_text;
    lib_dir_text = text.data();
    // Static for the clock below; set again for a run that repeats the test.
    static int64_t now;
    now = 6000;
    int64_t (*saved_clock)() = rumour_clock;
    rumour_clock = [] { return now; };
    auto first = serve(BACT_RUMOURS, 0);
    now += 300;
    auto again = serve(BACT_RUMOURS, 0);
    lib_dir_text = saved_text;
    rumour_clock = saved_clock;
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].rfind("Rumour number ", 0), 0u);
    EXPECT_EQ(again, first);
}

} // namespace
