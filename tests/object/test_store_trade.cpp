// A customer's requests in a store: entering, buying, selling in two steps,
// the refusals of impossible requests, the building command and stealing.
#include "object/store_fixture.h"

namespace {

// Adds shortcuts to the store fixture for trade tests, which mostly use player 1 and store 0.
class StoreTradeTest : public StoreTest {
protected:
    // Looked up anew at each call, since the store's owner can change. It points into the shared
    // owner table, so a test that changes greed or max_price through it alters prices from then
    // on.
    store_owner_type *owner() { return &ow_info[store(0)->owner]; }
    // Counts matches from the byte offset from, usually a log size noted earlier. Each search
    // resumes one character past the last match, so overlapping matches would count too.
    int count_log(const std::string &text, size_t from)
    {
        std::string log = log_text();
        int n = 0;
        for (size_t at = log.find(text, from); at != std::string::npos; at = log.find(text, at + 1))
            n++;
        return n;
    }
};

// The capture is opened before entering because the whole screen is sent during the entry. The
// count is of entries, not units: five rations and three torches make 2.
TEST_F(StoreTradeTest, EnteringShowsGoldStockActionsAndHeader)
{
    stock(0, known(food, 5));
    stock(0, known(torch, 3));
    packet_capture cap;
    enter();
    EXPECT_EQ(p->store_num, 0);
    EXPECT_EQ(p->store_timeout, STORE_STAY_TURNS);
    store_screen sc = read_store(cap.bytes());
    EXPECT_EQ(sc.gold, 1000);
    ASSERT_TRUE(sc.header);
    EXPECT_EQ(sc.store_name, "Store 0");
    EXPECT_EQ(sc.owner_name, ow_name + owner()->name_offset);
    EXPECT_EQ(sc.count, 2);
    EXPECT_EQ(sc.max_price, 30000);
    ASSERT_EQ(sc.items.size(), 2u);
    EXPECT_EQ(sc.items[0].number, 5);
    EXPECT_EQ(sc.items[0].price, 44); // 40 x 110 / 100
    EXPECT_EQ(sc.items[1].tval, TV_LITE);
    // All six action slots are sent, and unused ones arrive as empty strings, so the map has to
    // list slots 4 and 5 as well.
    std::map<int, std::string> want = {{0, " s) Sell an item "},    {1, " p) Purchase an item "},
                                       {2, " x) Examine an item "}, {3, " z) Steal an item "},
                                       {4, ""},                     {5, ""}};
    EXPECT_EQ(sc.actions, want);
}

// The clock stands at 5000. A store closed until 5000 is still locked and one closed until 4999 is
// open, so the closing turn itself counts as closed. The greeting grows milder as the black list
// time falls, and the watch list is tried with the black list at 0.
TEST_F(StoreTradeTest, EntrancesWithoutAStoreLockedDoorsAndGreetings)
{
    struct enter_case {
        int index;
        int32_t closed_until, blacklist, watchlist;
        const char *message;
        bool inside;
    };
    turn = 5000;
    const enter_case cases[] = {
        {STORE_HOME, 0, 0, 0, nullptr, false},
        {50, 0, 0, 0, "You see no store here.", false},
        {-1, 0, 0, 0, "You see no store here.", false},
        {0, 5000, 0, 0, "The doors are locked.", false},
        {0, 4999, 0, 0, nullptr, true},
        {0, 0, 7001, 0, "As you enter, the owner gives you a murderous look.", true},
        {0, 0, 5001, 0, "As you enter, the owner gazes at you angrily.", true},
        {0, 0, 3001, 0, "As you enter, the owner eyes you suspiciously.", true},
        {0, 0, 1001, 0, "As you enter, the owner looks at you disapprovingly.", true},
        {0, 0, 1, 0, "As you enter, the owner gives you a cool glance.", true},
        {0, 0, 0, 1, "The owner keeps a sharp eye on you.", true},
    };
    for (const enter_case &c : cases) {
        // An earlier case may have left the player inside, so each one starts from outside.
        p->store_num = -1;
        put_entrance(town, EY, EX, c.index);
        store(0)->closed_until = c.closed_until;
        p->tim_blacklist = c.blacklist;
        p->tim_watchlist = c.watchlist;
        packet_capture cap;
        enter_store(1, c.index);
        EXPECT_EQ(p->store_num >= 0, c.inside) << c.index << " " << (c.message ? c.message : "");
        std::vector<std::string> m = messages(cap);
        // A refusal or greeting has to be the first message. Where the case names none, the entry
        // must be entirely silent, as with the home, which also does not let the player in as a
        // store would.
        if (c.message) {
            ASSERT_FALSE(m.empty()) << c.message;
            EXPECT_EQ(m[0], c.message);
        } else {
            EXPECT_TRUE(m.empty());
        }
    }
}

// A store holds one customer at a time. The second player gets an entrance of his own, so the
// refusal comes from the store being occupied and not from where he stands.
TEST_F(StoreTradeTest, ASecondCustomerFindsTheStoreFull)
{
    enter();
    player_type *q = add_player("Late", 8);
    q->wpos = town;
    q->py = EY;
    q->px = EX + 1;
    q->store_num = -1;
    put_entrance(town, EY, EX + 1, 0);
    // Players are marked on the map by their negated index, so -2 is player 2.
    find_level_cave(&town)[EY][EX + 1].occupant = -2;
    packet_capture cap;
    enter_store(2, 0);
    store_screen sc = read_store(cap.bytes());
    ASSERT_FALSE(sc.messages.empty());
    EXPECT_EQ(sc.messages[0], "The store is full.");
    EXPECT_TRUE(sc.kicked);
    EXPECT_EQ(q->store_num, -1);
}

// Charges travel with the wands bought, rounded down: one of four wands with 10 charges takes 10 x
// 1 / 4 = 2 and leaves 8 on the other three. The food costs 40 x 110 / 100 = 44 each, so two leave
// 912 gold.
TEST_F(StoreTradeTest, APurchaseCostsGoldFillsThePackAndEmptiesTheEntry)
{
    object_type w = known(wand, 4);
    w.pval = 10;
    stock(0, w);
    stock(0, known(food, 2));
    enter();
    packet_capture cap;
    buy_from_store(1, 0, 2); // food first: tval 80 before 65
    EXPECT_EQ(p->au, 1000 - 2 * 44);
    EXPECT_EQ(store(0)->stock_num, 1);
    ASSERT_EQ(p->inventory[0].k_idx, food);
    EXPECT_EQ(p->inventory[0].number, 2);
    // The mark belongs to the entry in the store and must not follow a unit into the pack.
    EXPECT_FALSE(p->inventory[0].ident & IDENT_PRICED);
    store_screen sc = read_store(cap.bytes());
    EXPECT_EQ(sc.gold, p->au);
    EXPECT_EQ(sc.count, 1);

    // One of four wands takes a quarter of the charges with it.
    p->au = 100000;
    // The food entry is used up by now, so the wands have moved to index 0.
    buy_from_store(1, 0, 1);
    // The pack sorts what it receives, so the wand is found by its kind and not by the order of
    // purchase.
    int slot = p->inventory[0].k_idx == wand ? 0 : 1;
    EXPECT_EQ(p->inventory[slot].pval, 2);
    EXPECT_EQ(store(0)->stock[0].number, 3);
    EXPECT_EQ(store(0)->stock[0].pval, 8);

    // Too poor: the entry is marked priced, nothing moves.
    p->au = 1;
    cap.clear();
    buy_from_store(1, 0, 1);
    EXPECT_TRUE(said(cap, "You do not have enough gold."));
    EXPECT_TRUE(store(0)->stock[0].ident & IDENT_PRICED);
    EXPECT_EQ(store(0)->stock[0].number, 3);
}

// Each request names a slot, index or amount the client could not properly offer. It must produce
// a single message and a log line and change nothing, which also lets all the cases share one
// setup.
TEST_F(StoreTradeTest, ImpossibleRequestsAreLoggedAndRefused)
{
    stock(0, known(food, 3));
    stock(0, known(torch, 1));
    // The lambdas below capture this slot by reference; it has to outlive the case table.
    int slot = give(known(food, 3));
    enter();
    struct bad_case {
        const char *what;
        std::function<void()> request;
        const char *message, *log;
    };
    // A hex escape swallows all hex digits after it. These texts are right only because R is not
    // one; a message starting with a letter from A to F would need its literal split after the
    // escape.
    const bad_case cases[] = {
        {"sell 5 of 3", [&] { sell_to_store(1, slot, 5); }, "You don't have that many!",
         "$INTRUSION$ Bad amount 5 of 3! (Home) Sold by Buyer."},
        {"sell from a negative slot", [&] { sell_to_store(1, -3, 1); },
         "\xffRInvalid item. Your attempt has been logged.", "$INTRUSION$ Bad slot -3! Sold by Buyer."},
        {"sell from an empty slot", [&] { sell_to_store(1, 5, 1); },
         "\xffRInvalid item. Your attempt has been logged.", "$INTRUSION$ Bad slot 5! Sold by Buyer."},
        {"buy past the stock", [&] { buy_from_store(1, 2, 1); },
         "\xffRInvalid item. Your attempt has been logged.",
         "$INTRUSION$ Bad index 2 of 2! Bought by Buyer."},
        {"buy more than the entry holds", [&] { buy_from_store(1, 0, 4); },
         "\xffRInvalid amount. Your attempt has been logged.",
         "$INTRUSION$ Bad amount 4 of 3! Bought by Buyer."},
        {"buy none", [&] { buy_from_store(1, 0, 0); },
         "\xffRInvalid amount. Your attempt has been logged.", "$INTRUSION$ Bad amount 0! Bought by Buyer."},
        {"examine past the stock", [&] { examine_store_item(1, 40); },
         "\xffRInvalid item. Your attempt has been logged.",
         "$INTRUSION$ Bad index 40 of 2! Examined by Buyer."},
        {"steal past the stock", [&] { steal_from_store(1, 9); },
         "\xffRInvalid item. Your attempt has been logged.",
         "$INTRUSION$ Bad index 9 of 2! Stolen by Buyer."},
    };
    for (const bad_case &c : cases) {
        // Taken before the request so that only this case's log lines are searched.
        size_t mark = log_text().size();
        packet_capture cap;
        c.request();
        store_screen sc = read_store(cap.bytes());
        EXPECT_EQ(sc.messages, std::vector<std::string>{c.message}) << c.what;
        // -1 means that no quote was sent, and below it also means that no sale is pending.
        EXPECT_EQ(sc.sell_price, -1) << c.what;
        EXPECT_NE(log_text().find(c.log, mark), std::string::npos) << c.what << "\n"
                                                                   << log_text().substr(mark);
        EXPECT_EQ(p->au, 1000) << c.what;
        EXPECT_EQ(p->inventory[slot].number, 3) << c.what;
        EXPECT_EQ(store(0)->stock_num, 2) << c.what;
        EXPECT_EQ(store(0)->stock[0].number, 3) << c.what;
        EXPECT_EQ(p->current_selling, -1) << c.what;
    }
}

// A sale takes two steps. sell_to_store only quotes and remembers the offer in current_selling;
// gold and goods move in confirm_store_sale. One unit brings (40 x 90 + 50) / 100 = 36 after
// rounding down, and two bring 72.
TEST_F(StoreTradeTest, ASaleIsQuotedThenConfirmedAndPaid)
{
    int slot = give(known(food, 3));
    enter();
    packet_capture cap;
    sell_to_store(1, slot, 2);
    store_screen quote = read_store(cap.bytes());
    EXPECT_EQ(quote.sell_price, 72); // 2 x (40 x 90 + 50) / 100
    // A copy with the amount on sale, because the message names the two units offered and not the
    // stack of three.
    object_type part = p->inventory[slot];
    part.number = 2;
    char name[OBJECT_NAME_LEN];
    describe_object(1, name, &part, 1, 3);
    std::vector<std::string> want = {std::string("Selling ") + name + " (a).",
                                     "You eventually agree upon the price."};
    EXPECT_EQ(quote.messages, want);
    EXPECT_EQ(p->au, 1000);
    cap.clear();
    confirm_store_sale(1);
    EXPECT_EQ(p->au, 1072);
    EXPECT_EQ(p->inventory[slot].number, 1);
    EXPECT_EQ(p->current_selling, -1);
    ASSERT_EQ(store(0)->stock_num, 1);
    EXPECT_EQ(store(0)->stock[0].number, 2);
    store_screen sc = read_store(cap.bytes());
    EXPECT_EQ(sc.gold, 1072);
    // The message describes the object as it now lies in the stock, so the expected name is taken
    // from there.
    describe_object(1, name, &store(0)->stock[0], 1, 3);
    EXPECT_TRUE(said(cap, std::string("You sold ") + name + " for 72 gold.")) << name;
    EXPECT_EQ(sc.count, 1);

    // The confirmation does nothing a second time.
    confirm_store_sale(1);
    EXPECT_EQ(p->au, 1072);
}

// The price is worked out again when the sale is confirmed. Greed 150 gives 400 - 350 + 9 = 59, so
// a unit brings (40 x 59 + 50) / 100 = 24 and two bring 48. The difference from the quoted 72 is
// logged, but the sale still goes through at the new figure.
TEST_F(StoreTradeTest, AChangedPriceIsLoggedAndPaidAsItIsNow)
{
    int slot = give(known(food, 3));
    enter();
    sell_to_store(1, slot, 2);
    owner()->greed = 150; // adjust 59: 24 a unit
    size_t mark = log_text().size();
    confirm_store_sale(1);
    EXPECT_NE(log_text().find("$INTRUSION$ Tried to sell 48 for 72! Sold by Buyer.", mark),
              std::string::npos);
    EXPECT_EQ(p->au, 1048);
}

// The pending sale remembers a slot, and the pack can change between quote and confirmation. Here
// slot 0 holds the sword by then, so confirming must sell neither the sword nor the food that
// moved to slot 1.
TEST_F(StoreTradeTest, ARearrangedPackBeforeTheConfirmationSellsNothing)
{
    give(known(food, 3));
    give(known(sword));
    enter();
    ASSERT_EQ(p->inventory[0].k_idx, food);
    sell_to_store(1, 0, 1);
    std::swap(p->inventory[0], p->inventory[1]);
    packet_capture cap;
    confirm_store_sale(1);
    EXPECT_EQ(p->au, 1000);
    EXPECT_EQ(p->inventory[0].k_idx, sword);
    EXPECT_EQ(p->inventory[1].number, 3);
    EXPECT_EQ(store(0)->stock_num, 0);
    EXPECT_EQ(p->current_selling, -1);
    EXPECT_TRUE(said(cap, "You no longer have the item you were offered a price for."));

    // Leaving drops a pending sale.
    sell_to_store(1, 1, 1);
    // After the swap the food lies in slot 1, and the pending sale records exactly that slot
    // number.
    ASSERT_EQ(p->current_selling, 1);
    leave_store(1, false);
    EXPECT_EQ(p->current_selling, -1);
}

// A unit worth 1000 would bring 900 at adjust 90, but the owner stops at 300, so two are quoted at
// 600. The cap is applied to each unit and not to the total.
TEST_F(StoreTradeTest, AnOwnerPaysNoMoreThanHisMaximumPerUnit)
{
    int dear = add_kind("& Royal Jelly~", TV_FOOD, 50, 1000);
    p->obj_aware[dear] = 1;
    int slot = give(known(dear, 2));
    owner()->max_price = 300;
    enter();
    packet_capture cap;
    sell_to_store(1, slot, 2);
    store_screen sc = read_store(cap.bytes());
    EXPECT_EQ(sc.sell_price, 600);
    EXPECT_TRUE(said(cap, "You instantly agree upon the price."));

    // A total beyond the 32-bit quote, or gold beyond the purse, is refused.
    owner()->max_price = INT32_MAX;
    // One unit at 90 percent is 1,800,000,000, which still fits in 32 bits. Two make 3,600,000,000
    // and do not, so it is the total that has to be checked.
    k_info[dear].cost = 2000000000;
    // The object is made again after the kind's cost has changed.
    p->inventory[slot] = known(dear, 2);
    cap.clear();
    sell_to_store(1, slot, 2);
    EXPECT_EQ(read_store(cap.bytes()).sell_price, -1);
    EXPECT_TRUE(said(cap, "I cannot pay that much at once."));
    EXPECT_EQ(p->current_selling, -1);

    k_info[dear].cost = 1000;
    p->inventory[slot] = known(dear, 2);
    owner()->max_price = 300;
    sell_to_store(1, slot, 2);
    // The purse is filled only after the quote, so the check in the confirmation is the one under
    // test: 600 more would pass INT32_MAX, and both gold and goods must stay as they are.
    p->au = INT32_MAX - 100;
    cap.clear();
    confirm_store_sale(1);
    EXPECT_EQ(p->au, INT32_MAX - 100);
    EXPECT_EQ(p->inventory[slot].number, 2);
    EXPECT_TRUE(said(cap, "You cannot carry that much gold."));
}

// Adjust is 125 + 100 + 100 - 200 = 125, and a thief pays four times that. The cake costs 10,000
// and takes 10,000 / 100 = 100 off the listing. The biscuit costs 90, less than a full hundred,
// and takes nothing off.
TEST_F(StoreTradeTest, AThiefPaysOffHisListingByTheHundredGold)
{
    owner()->greed = 125; // a thief's price is 5 x the value
    int dear = add_kind("& Cake~", TV_FOOD, 51, 2000);
    int cheap = add_kind("& Biscuit~", TV_FOOD, 52, 18);
    stock(0, known(dear));
    stock(0, known(cheap));
    p->au = 20000;
    p->tim_blacklist = 5000;
    enter();
    buy_from_store(1, 0, 1);
    EXPECT_EQ(p->au, 10000);
    EXPECT_EQ(p->tim_blacklist, 4900);
    p->stat_ind[A_CHR] = 15; // the purchase worked the stats out again
    // The cake's entry is gone, so index 0 is now the biscuit.
    buy_from_store(1, 0, 1);
    EXPECT_EQ(p->au, 9910);
    EXPECT_EQ(p->tim_blacklist, 4900);
}

// The entrance lies on a level that belongs to no town, halfway between the two. The store used is
// that of town 0, and the seller is paid the usual 72, but the goods enter neither town's stock.
TEST_F(StoreTradeTest, AnEntranceAwayFromATownOpensTheFirstTownsStoreWhereSalesVanish)
{
    add_town(town.wy, town.wx + 2, 1, 0, 1);
    // worldpos lists wx before wy, while add_town takes wy first.
    worldpos away = {(int16_t)(town.wx + 1), town.wy, 0};
    level_cave c = make_level(away);
    // A patch of plain floor around the entrance, so that nothing left from making the level gets
    // in the player's way.
    for (int y = EY - 3; y <= EY + 3; y++)
        for (int x = EX - 3; x <= EX + 3; x++)
            set_grid_feature(c, y, x, FEAT_FLOOR);
    put_entrance(away, EY, EX, 0);
    // The player's mark must leave the town map before it is set on the new level, or he would
    // stand in two places.
    find_level_cave(&town)[EY][EX].occupant = 0;
    c[EY][EX].occupant = -1;
    p->wpos = away;
    int slot = give(known(food, 2));
    enter();
    EXPECT_EQ(get_player_store(1), store(0));
    sell_to_store(1, slot, 2);
    confirm_store_sale(1);
    EXPECT_EQ(p->au, 1072);
    EXPECT_EQ(store(0)->stock_num, 0);
    EXPECT_EQ(store(0, 1)->stock_num, 0);
    EXPECT_EQ(p->inventory[slot].k_idx, 0);
}

// With store_turns at 1 an interval is 10 turns of the clock. From 0 to 35 there are three whole
// intervals, and the remainder of 5 is dropped, as the last turnover becomes 35 and not 30. After
// 250 turns only ten of the 25 are made up, and the rest are forgotten too.
TEST_F(StoreTradeTest, AnEntryCatchesUpAtMostTenTurnovers)
{
    cfg.store_turns = 1;
    struct catch_case {
        int32_t last, now;
        int16_t store_turns;
        int turnovers;
        int32_t last_after;
    };
    const catch_case cases[] = {
        {0, 250, 1, 10, 250},    // 25 intervals
        {0, 35, 1, 3, 35},
        {0, 9, 1, 0, 0},         // not one interval yet
        {500, 100, 1, 0, 100},   // a clock behind the last turnover starts again
        {0, 30, 0, 3, 30},       // 0 turns counts as 1
        {0, 30, -5, 3, 30},
    };
    for (const catch_case &c : cases) {
        // Turnover happens on entry, so the player must be outside again before each case.
        p->store_num = -1;
        cfg.store_turns = c.store_turns;
        store(0)->last_turnover = c.last;
        turn = c.now;
        size_t mark = log_text().size();
        enter();
        // Each turnover writes one restock line, so counting the lines counts the turnovers.
        EXPECT_EQ(count_log("Store 0 restocked", mark), c.turnovers) << c.now;
        EXPECT_EQ(store(0)->last_turnover, c.last_after) << c.now;
    }
}

// A price of 0 needs no agreement, so the goods move within sell_to_store and no confirmation
// follows. Neither a sale message nor one of the owner's replies may be sent.
TEST_F(StoreTradeTest, AMuseumTakesASaleAtOnceForNothing)
{
    // The owners' maximum is set to 0 for the first four, whichever of them keeps the museum.
    for (int k = 0; k < 4; k++)
        ow_info[k].max_price = 0;
    put_entrance(town, EY, EX, MUSEUM);
    int slot = give(known(food, 2));
    enter(MUSEUM);
    ASSERT_EQ(p->store_num, MUSEUM);
    size_t mark = log_text().size();
    packet_capture cap;
    sell_to_store(1, slot, 2);
    EXPECT_EQ(p->au, 1000);
    EXPECT_EQ(p->inventory[slot].k_idx, 0);
    ASSERT_EQ(store(MUSEUM)->stock_num, 1);
    EXPECT_EQ(store(MUSEUM)->stock[0].number, 2);
    for (const std::string &m : messages(cap)) {
        EXPECT_EQ(m.find("You sold"), std::string::npos);
        for (const char *w : {"Okay.", "Fine.", "Accepted!", "Agreed!", "Done!", "Taken!"})
            EXPECT_NE(m, w);
    }
    // Completing the sale for 0 must not be mistaken for a price that changed after the quote.
    EXPECT_EQ(log_text().find("$INTRUSION$", mark), std::string::npos);
}

// The food is given second but sorts ahead of the sword, which leaves the sword in slot 1. Either
// refusal gives the same message and leaves no sale pending.
TEST_F(StoreTradeTest, StoresBuyOnlyTheirClassesAndNothingWorthless)
{
    give(known(sword));
    object_type zero = known(food);
    zero.level = 0;
    give(zero);
    enter();
    packet_capture cap;
    sell_to_store(1, 1, 1); // the sword: not for the first store
    sell_to_store(1, 0, 1); // food without a level
    std::vector<std::string> want = {"I don't want that!", "I don't want that!"};
    EXPECT_EQ(messages(cap), want);
    EXPECT_EQ(p->current_selling, -1);
}

// request_store_action checks the action against the list of the player's store type.
// perform_store_action, called directly further down, does not, which lets the test reach the
// checks on owner and black list with action 5.
TEST_F(StoreTradeTest, TheBuildingCommandRunsOnlyTheStoresOwnTradeActions)
{
    stock(0, known(food, 2));
    enter();
    // Action 2 (purchase) of the store's list: item 0, amount 1.
    request_store_action(1, 2, 0, 0, 1, 0);
    EXPECT_EQ(p->inventory[0].number, 1);
    // An action the store type does not list is ignored.
    ba_info[5].action_type = 17;
    ba_info[5].letter = 'r';
    request_store_action(1, 5, 0, 0, 1, 0);
    request_store_action(1, 999, 0, 0, 1, 0);
    request_store_action(1, -1, 0, 0, 1, 0);
    EXPECT_EQ(store(0)->stock[0].number, 1);

    // Closed to the disfavoured; the black list keeps only the trade open.
    ba_info[2].status = 1;
    // Status 1 together with a race the owner disfavours closes the action; the same customer may
    // use it again once the status is 0.
    owner()->disfavoured_races = 1ull << p->prace;
    packet_capture cap;
    perform_store_action(1, store(0), 2, 0, 0, 1, 0);
    EXPECT_TRUE(said(cap, "You have no right to choose that!"));
    ba_info[2].status = 0;
    p->tim_blacklist = 10;
    cap.clear();
    perform_store_action(1, store(0), 5, 0, 0, 1, 0);
    EXPECT_TRUE(said(cap, "The owner refuses it."));
    // Buying stays open to a listed customer, and this takes the last ration, which empties the
    // stock.
    perform_store_action(1, store(0), 2, 0, 0, 1, 0);
    EXPECT_EQ(store(0)->stock_num, 0);
}

/* Stealing */

TEST_F(StoreTradeTest, TheOddsOfATheftGrowWithTheValue)
{
    struct odds_case {
        int64_t value;
        int32_t q, t;
    };
    // q and t stop growing at high values, so 10,000,000 and 50,000,000 give the same pair, and a
    // value of 0 is treated as 1.
    const odds_case cases[] = {{1, 1, 5},          {100, 11, 59},         {10000, 108, 401},
                               {1000000, 1143, 982}, {10000000, 3718, 1096}, {50000000, 3718, 1096},
                               {0, 1, 5}};
    object_type o = known(food);
    for (const odds_case &c : cases) {
        int32_t q, t, u;
        steal_odds(p, &o, c.value, &q, &t, &u, 0);
        EXPECT_EQ(q, c.q) << c.value;
        EXPECT_EQ(t, c.t) << c.value;
        EXPECT_GE(u, 1);
        // Even a worthless item carries a penalty of at least 100.
        EXPECT_GE(steal_penalty(p, c.value, t), 100) << c.value;
    }
    // The hard-stealing flags add to u.
    int32_t q, t, u0, u1, u2;
    steal_odds(p, &o, 100, &q, &t, &u0, 0);
    steal_odds(p, &o, 100, &q, &t, &u1, SF_HARD_STEAL);
    // Both flags together add 30, twice what the lesser one adds alone. The exact differences also
    // need u to be the same on every call for the same player and item.
    steal_odds(p, &o, 100, &q, &t, &u2, SF_VHARD_STEAL | SF_HARD_STEAL);
    EXPECT_EQ(u1 - u0, 15);
    EXPECT_EQ(u2 - u0, 30);
}

// The price bound is tested from both sides: at level 7 an item worth 199 may be tried and one
// worth 200 may not, while level 10 opens both. An allowed attempt is recognised by the message of
// SF_NO_STEAL, which keeps chance out of these cases.
TEST_F(StoreTradeTest, ThievesBelowLevelFiveOrTenAreRefusedListedOnesThrownOut)
{
    int k199 = add_kind("& Pie~", TV_FOOD, 53, 199);
    int k200 = add_kind("& Tart~", TV_FOOD, 54, 200);
    stock(0, known(k199));
    stock(0, known(k200));
    st_info[0].flags = SF_NO_STEAL; // stops an allowed attempt before any roll
    enter();
    struct level_case {
        int lev, index;
        const char *message;
    };
    const level_case cases[] = {
        {4, 0, "You dare not to! Your level needs to be 5 at least."},
        {7, 1, "You dare not to steal this expensive item! Hit level 10 first."}, // 200
        {7, 0, "The shopkeeper watches the items extremely cautiously!"},        // 199
        {10, 1, "The shopkeeper watches the items extremely cautiously!"},
    };
    // The cases refer to entries by index, so the order of the two goods has to be certain.
    ASSERT_EQ(store(0)->stock[1].k_idx, k200);
    for (const level_case &c : cases) {
        p->lev = (int16_t)c.lev;
        packet_capture cap;
        steal_from_store(1, c.index);
        EXPECT_EQ(messages(cap), std::vector<std::string>{c.message}) << c.lev;
        EXPECT_EQ(p->store_num, 0);
    }

    // A listed thief is thrown out before any roll; the lists stop at
    // 9,999,999.
    p->tim_watchlist = 1;
    // Only 499 short of the stop, so the penalty has to be cut off there. The watch list has room
    // and takes its full 1000, going from 1 to 1001.
    p->tim_blacklist = 9999500;
    packet_capture cap;
    steal_from_store(1, 0);
    store_screen sc = read_store(cap.bytes());
    ASSERT_FALSE(sc.messages.empty());
    EXPECT_EQ(sc.messages[0], "Bastard Thief! Get out of my shop!!!");
    EXPECT_TRUE(sc.kicked);
    EXPECT_EQ(p->store_num, -1);
    EXPECT_EQ(p->tim_watchlist, 1001);
    EXPECT_EQ(p->tim_blacklist, 9999999);
    EXPECT_EQ(store(0)->stock_num, 2);
}

// The outcome is a matter of chance, so attempts are repeated until both a success and a capture
// have been seen, with 400 as the limit. Still being in the store afterwards is what tells a
// success from a capture.
TEST_F(StoreTradeTest, ATheftEitherTakesOneUnitOrListsTheThief)
{
    p->lev = 30;
    p->max_lev = 30;
    bool took = false, caught = false;
    for (int n = 0; n < 400 && !(took && caught); n++) {
        // Everything an attempt can change is put back: stock, lists, pack and position. A thief
        // left on a list would be thrown out before any roll.
        init_store(store(0));
        stock(0, known(food, 3));
        p->tim_blacklist = p->tim_watchlist = 0;
        for (object_type &o : p->inventory)
            o = object_type{};
        p->inven_cnt = 0;
        level_cave c = find_level_cave(&town);
        // A caught thief is put out of the store and may stand on another grid, so the mark is
        // cleared where he is now before he is set back on the entrance.
        c[p->py][p->px].occupant = 0;
        c[EY][EX].occupant = -1;
        p->py = EY;
        p->px = EX;
        p->store_num = -1;
        enter();
        steal_from_store(1, 0);
        if (p->store_num == 0) {
            took = true;
            EXPECT_EQ(store(0)->stock[0].number, 2);
            ASSERT_EQ(p->inventory[0].k_idx, food);
            EXPECT_EQ(p->inventory[0].discount, 100);
            EXPECT_STREQ(interned_string(p->inventory[0].note), "stolen");
        } else {
            caught = true;
            // The same lower bound that steal_penalty keeps.
            EXPECT_GE(p->tim_blacklist, 100);
            EXPECT_EQ(p->tim_watchlist, 1); // max_lev 30
            EXPECT_EQ(store(0)->stock[0].number, 3);
        }
    }
    EXPECT_TRUE(took);
    EXPECT_TRUE(caught);
}

} // namespace

namespace {

// Putting an object in stock sets IDENT_STORE, which carries the store's knowledge. Clearing it
// leaves the customer with only what he knows himself, so the food gets a plain line and the sword
// its type and attacks.
TEST_F(StoreTradeTest, ExaminingWithoutTheStoresKnowledgeNamesTheEntryAndItsUse)
{
    stock(0, known(food, 2));
    stock(0, known(sword));
    store(0)->stock[0].ident &= ~IDENT_STORE;
    store(0)->stock[1].ident &= ~IDENT_STORE;
    enter();
    char name[OBJECT_NAME_LEN];
    describe_object(1, name, &store(0)->stock[0], 1, 3);
    packet_capture cap;
    examine_store_item(1, 0);
    // Sent as a line of its own, as the examination screen would.
    std::vector<std::string> want = {std::string(name) + "\n",
                                     "You have no special knowledge about that item."};
    EXPECT_EQ(messages(cap), want);
    cap.clear();
    examine_store_item(1, 1);
    std::vector<std::string> m = messages(cap);
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[1], "It's a sword-type weapon.");
    // rfind with position 0 tests only the start of the text, because the number of attacks
    // depends on the character.
    EXPECT_EQ(m[2].rfind("With it, you can usually attack ", 0), 0u) << m[2];
}

// The store pays for the artifact, yet its stock refuses it under anti_arts_shop. The object is
// gone then, so its existing mark must drop to 0, or the artifact would count as present with
// nobody holding it.
TEST_F(StoreTradeTest, ASoldArtifactThatNoStockTakesIsReleased)
{
    int a = add_artifact(1, "of the Hearth", 5000);
    object_type relic = known(food);
    relic.name1 = (uint8_t)a;
    // Set by hand to 1, so that the later 0 can only come from the sale.
    a_info[a].existing = 1;
    int slot = give(relic);
    cfg.anti_arts_shop = 1;
    enter();
    sell_to_store(1, slot, 1);
    confirm_store_sale(1);
    EXPECT_GT(p->au, 1000);
    EXPECT_EQ(store(0)->stock_num, 0);
    EXPECT_EQ(a_info[a].existing, 0);
}

} // namespace
