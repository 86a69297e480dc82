// Store prices, how objects join a stock, and the turnover.
#include "object/store_fixture.h"

#include "core/maintenance.h"
#include "object/object_alloc.h"

namespace {

// One priced request: value becomes the kind's cost, flags the store type's flags, chr_index the
// customer's charisma index, and price is what the store must ask or, when buying, offer. Values
// are 64-bit here, but the cost is stored as int32_t, so a new case must keep value within that
// range.
struct price_case {
    const char *what;
    int64_t value;
    uint32_t flags;
    int greed, chr_index;
    bool buying, blacklisted;
    int64_t price;
};

// Owner factor 100 for everyone; greed and charisma as given. Selling:
// adjust = greed + 100 + chr - 200, at least 110. Buying: adjust =
// 400 - (greed + 100 + chr) + (20 - 1) / 2, at most 90.
const price_case price_cases[] = {
    {"the worked figure: 1 gold", 1, 0, 100, 15, false, false, 1},
    {"adjust raised to 110", 1000, 0, 100, 15, false, false, 1100},
    {"greed 130", 1000, 0, 130, 15, false, false, 1300},
    {"charisma index 0 (130)", 1000, 0, 100, 0, false, false, 1300},
    {"charisma index 37 (80)", 1000, 0, 100, 37, false, false, 1100},
    {"PRICE1", 1000, SF_PRICE1, 100, 15, false, false, 1650},
    {"PRICE2", 1000, SF_PRICE2, 100, 15, false, false, 2200},
    {"PRICE4 and PRICE2", 1000, SF_PRICE4 | SF_PRICE2, 100, 15, false, false, 8800},
    {"PRICE16", 1000, SF_PRICE16, 100, 15, false, false, 17600},
    {"a thief pays four times", 1000, 0, 100, 15, false, true, 4400},
    {"bought at adjust 90", 1000, 0, 100, 15, true, false, 900},
    {"bought, charisma index 0", 1000, 0, 100, 0, true, false, 790},
    {"bought by a black market", 1000, SF_ALL_ITEM, 100, 15, true, false, 225},
    {"BUY67", 1000, SF_BUY67, 100, 15, true, false, 599},
    {"BUY50", 1000, SF_BUY50, 100, 15, true, false, 450},
    {"a thief is paid a quarter", 1000, 0, 100, 15, true, true, 225},
    {"worth nothing", 0, 0, 100, 15, false, false, 0},
};

// The worked figures hold for the store the player stands in. For charisma index 0 when selling,
// adjust is 100 + 100 + 130 - 200 = 130, so 1000 costs 1300. When buying it is 400 - 330 + 9 = 79,
// so 790 is offered. Flags and the black list act on the adjusted price: 1000 becomes 1100 first,
// then 8800 under the doubled and quadrupled flags together.
TEST_F(StoreTest, PricesFollowGreedFactorsCharismaFlagsAndTheBlackList)
{
    int k = add_kind("& Lump~ of Clay", TV_FOOD, 60, 0);
    // compute_store_price is given no store; it finds flags and owner through the player's
    // store_num, so this must be set before any price is asked.
    p->store_num = 0;
    for (const price_case &c : price_cases) {
        // All cases share one kind, one store type and one player, so each pass must overwrite
        // every input, including those the case leaves at zero.
        k_info[k].cost = (int32_t)c.value;
        st_info[0].flags = c.flags;
        p->stat_ind[A_CHR] = (int16_t)c.chr_index;
        p->tim_blacklist = c.blacklisted ? 5000 : 0;
        object_type o = known(k);
        EXPECT_EQ(compute_store_price(1, &o, c.greed, c.buying), c.price) << c.what;
    }
}

// The owner's factor takes the place of the 100 in the price sum: 90 for the favoured, 120 for the
// disfavoured. Races and classes are bit masks, so race 3 is bit 3 and class 2 is bit 2.
TEST_F(StoreTest, OwnersFavourAndDisfavourByRaceAndClass)
{
    store_owner_type *ow = &ow_info[store(0)->owner];
    ow->favoured_factor = 90;
    ow->disfavoured_factor = 120;
    p->store_num = 0;
    object_type o = known(food);
    k_info[food].cost = 1000;
    p->prace = 3;
    p->pclass = 2;
    EXPECT_TRUE(owner_treats_player(1, store(0), 2));
    // Greed 130 keeps the sums clear of the floor of 110. With greed 100 the favoured factor would
    // give 100 + 90 + 100 - 200 = 90, which is raised to 110, just like the neutral price, and the
    // factors could not be told apart.
    EXPECT_EQ(compute_store_price(1, &o, 130, false), 1300);
    ow->favoured_races = 1ull << 3;
    EXPECT_TRUE(owner_treats_player(1, store(0), 1));
    EXPECT_FALSE(owner_treats_player(1, store(0), 2));
    // 130 + 90 + 100 - 200 = 120, so 1000 costs 1200.
    EXPECT_EQ(compute_store_price(1, &o, 130, false), 1200);
    // Favoured is asked first: a customer in both categories is favoured.
    ow->disfavoured_classes = 1ull << 2;
    // Category 0 holds at the same time as the favoured one, because the masks are tested
    // separately; only the price has to pick between them.
    EXPECT_TRUE(owner_treats_player(1, store(0), 0));
    EXPECT_EQ(compute_store_price(1, &o, 130, false), 1200);
    ow->favoured_races = 0;
    // With the race mask cleared, the class mask alone decides: 130 + 120 + 100 - 200 = 150.
    EXPECT_EQ(compute_store_price(1, &o, 130, false), 1500);

    // A damaged charisma index or owner index never reads past a table.
    p->stat_ind[A_CHR] = 99;
    // The customer is still disfavoured, so the sum is 130 + 120 + 80 - 200 = 130. Index 15 would
    // have given 1500, which is how the two readings differ.
    EXPECT_EQ(compute_store_price(1, &o, 130, false), 1300); // read as index 37
    store(0)->owner = 500;
    EXPECT_EQ(compute_store_price(1, &o, 130, false), 0);
    EXPECT_FALSE(owner_treats_player(1, store(0), 1));
}

// The ring's price starts from a value of 1000 whatever its kind costs, and the cap of 90 turns
// that into 900. The flag that halves an ordinary offer to 450 leaves it unchanged.
TEST_F(StoreTest, TheRingOfMimicryIsBoughtAtOneThousand)
{
    p->store_num = 0;
    object_type ring = known(ring60);
    EXPECT_EQ(compute_store_price(1, &ring, 100, true), 900);
    st_info[0].flags = SF_BUY50;
    EXPECT_EQ(compute_store_price(1, &ring, 100, true), 900);
    // Only while it is worth something to the seller.
    ring.ident |= IDENT_BROKEN;
    EXPECT_EQ(compute_store_price(1, &ring, 100, true), 0);
}

// The stock helper returns the index of the entry an object ended up in, or -1 when it was
// refused. Joining two lots of 60 gives 99, not 120: the surplus of 21 is dropped and no second
// entry is opened.
TEST_F(StoreTest, StacksJoinUpToNinetyNineWandsAddChargesLightsOfOtherTimeoutsStayApart)
{
    EXPECT_EQ(stock(0, known(food, 60)), 0);
    EXPECT_EQ(stock(0, known(food, 60)), 0);
    EXPECT_EQ(store(0)->stock_num, 1);
    EXPECT_EQ(store(0)->stock[0].number, 99);

    object_type w1 = known(wand, 1), w2 = known(wand, 2);
    // Different charges do not keep wands apart: the joined entry holds 1 + 2 wands and 5 + 7
    // charges.
    w1.pval = 5;
    w2.pval = 7;
    stock(1, w1);
    stock(1, w2);
    ASSERT_EQ(store(1)->stock_num, 1);
    EXPECT_EQ(store(1)->stock[0].number, 3);
    EXPECT_EQ(store(1)->stock[0].pval, 12);

    object_type t1 = known(torch), t2 = known(torch);
    // Fuel is not added up as charges are, so two torches with different timeouts have to remain
    // separate entries.
    t1.timeout = 2500;
    t2.timeout = 7500;
    stock(2, t1);
    stock(2, t2);
    EXPECT_EQ(store(2)->stock_num, 2);

    // A stock object loses its inscription and counts as seen in a store;
    // a museum keeps the inscription.
    object_type noted = known(sword);
    noted.note = (uint16_t)intern_string("mine");
    stock(3, noted);
    EXPECT_EQ(store(3)->stock[0].note, 0);
    EXPECT_TRUE(store(3)->stock[0].ident & IDENT_STORE);
    stock(MUSEUM, noted);
    EXPECT_EQ(store(MUSEUM)->stock[0].note, noted.note);

    // Worth nothing, or no room: refused.
    object_type broken = known(sword);
    broken.ident |= IDENT_BROKEN;
    EXPECT_EQ(stock(4, broken), -1);
}

// The objects go in out of order, so the result can only come from the place each insertion
// chooses. The two swords share a kind and differ only in to_h, which is why the comparison uses
// pairs.
TEST_F(StoreTest, StockIsOrderedByClassDownSubtypeUpThenValueDown)
{
    object_type cheap = known(sword), dear = known(sword);
    dear.to_h = 5;
    for (object_type o : {known(torch), known(food2), cheap, known(food), dear})
        stock(0, o);
    std::vector<std::pair<int, int>> order;
    for (int i = 0; i < store(0)->stock_num; i++)
        order.push_back({store(0)->stock[i].k_idx, store(0)->stock[i].to_h});
    std::vector<std::pair<int, int>> want = {{food, 0}, {food2, 0}, {torch, 0}, {sword, 5}, {sword, 0}};
    EXPECT_EQ(order, want);

    // A full stock takes only what joins an entry.
    store(0)->stock_size = 5;
    // Five entries fill the stock. No wand is there to join, so it is refused, while the food
    // merges into entry 0 and needs no new place.
    EXPECT_EQ(stock(0, known(wand)), -1);
    EXPECT_EQ(stock(0, known(food, 2)), 0);
}

TEST_F(StoreTest, AMuseumIsNeverTurnedOver)
{
    stock(MUSEUM, known(food, 3));
    object_type noted = known(sword);
    noted.note = (uint16_t)intern_string("gift");
    stock(MUSEUM, noted);
    // Turnover sets this counter to zero in an ordinary store, so a surviving 5 shows that the
    // museum was skipped before any bookkeeping.
    store(MUSEUM)->counters[0] = 5;
    // Turnover involves chance; twenty passes make it unlikely that the stock survives by luck.
    for (int i = 0; i < 20; i++)
        maintain_store(store(MUSEUM));
    EXPECT_EQ(store(MUSEUM)->stock_num, 2);
    EXPECT_EQ(store(MUSEUM)->stock[0].number, 3);
    EXPECT_EQ(store(MUSEUM)->stock[1].note, noted.note);
    EXPECT_EQ(store(MUSEUM)->counters[0], 5);
}

TEST_F(StoreTest, ACapacityOf48KeepsBetween12And42Entries)
{
    st_info[0].stock_size = 48;
    // Each table entry gets a kind of its own. Repeats of one kind could merge into a single entry
    // and hold stock_num down whatever the restock aimed for.
    for (int i = 0; i < STORE_TABLE_SIZE; i++) {
        int k = add_kind("& Mushroom~", TV_FOOD, 100 + i, 10);
        st_info[0].table[st_info[0].table_num++] = {(int16_t)k, 100};
    }
    resize_stock(0, 48);
    // Both start outside the range under test, so the first turnover replaces them.
    int low = 99, high = 0;
    for (int i = 0; i < 30; i++) {
        maintain_store(store(0));
        low = std::min<int>(low, store(0)->stock_num);
        high = std::max<int>(high, store(0)->stock_num);
    }
    EXPECT_GE(low, 12);
    EXPECT_LE(high, 42);
    EXPECT_GT(high, 12) << "the restock never went beyond the floor";
}

// None of these tables can yield an object, so the restock would never reach its goal; the limit
// of 200 cycles is what ends it.
TEST_F(StoreTest, RestockStopsAfter200CyclesAndEmptyOrBadTablesStockNothing)
{
    struct table_case {
        const char *what;
        std::vector<store_table_entry> table;
    };
    // The kind itself is valid, so nothing but the chance of 0 can keep it out of the stock.
    int never = add_kind("& Pebble~", TV_FOOD, 90, 10);
    const table_case cases[] = {
        {"an empty table", {}},
        {"a kind-0 entry", {{0, 100}}},
        {"a kind past the table", {{900, 100}}},
        {"a chance of 0", {{(int16_t)never, 0}}},
    };
    for (const table_case &c : cases) {
        st_info[0].table_num = 0;
        for (const store_table_entry &e : c.table)
            st_info[0].table[st_info[0].table_num++] = e;
        init_store(store(0));
        // The log keeps growing over the cases. Searching from this mark stops a line written for
        // an earlier case from satisfying a later one.
        size_t mark = log_text().size();
        maintain_store(store(0));
        EXPECT_EQ(store(0)->stock_num, 0) << c.what;
        EXPECT_NE(log_text().find("Store 0 restocked 0 of ", mark), std::string::npos) << c.what;
        EXPECT_NE(log_text().find(" in 200 cycles", mark), std::string::npos) << c.what;
    }
}

// It refuses every kind, and its address lets the test recognise that the same filter was put
// back.
bool refuse_all(int) { return false; }

TEST_F(StoreTest, ARestockFromAClassPutsTheCallersFilterBack)
{
    int k = add_kind("& Mushroom~", TV_FOOD, 70, 10);
    (void)k;
    st_info[0].table_num = 0;
    // An entry at or above STORE_TVAL_KIND names a whole class instead of a single kind, which
    // makes the restock choose with a filter of its own.
    st_info[0].table[st_info[0].table_num++] = {(int16_t)(STORE_TVAL_KIND + TV_FOOD), 100};
    object_kind_hook = refuse_all;
    set_item_theme(0x01020304u);
    init_store(store(0));
    maintain_store(store(0));
    EXPECT_EQ(object_kind_hook, refuse_all);
    // The theme is unpacked from the lowest byte up: 0x01020304 gives 4 at index 0 and 1 at index
    // 3.
    EXPECT_EQ(item_theme[0], 4);
    EXPECT_EQ(item_theme[3], 1);
    // The filter and the theme are global and would otherwise act on later object generation.
    object_kind_hook = nullptr;
    set_item_theme(0);
}

TEST_F(StoreTest, ABlackMarketDropsBarredKindsAndWhatOtherStoresSell)
{
    int amulet = add_kind("the Deep Kings", TV_AMULET, SV_AMULET_DEEP_KINGS, 5000);
    int glowing = add_kind("& Glowing Arrow~", TV_ARROW, SV_AMMO_GLOWING, 500);
    int rune = add_kind("& Rune~", TV_RUNE1, 1, 500);
    int treatise = add_kind("& Treatise~", TV_BOOK, 60, 500);
    int listed = add_kind("& Iron Shot~", TV_SHOT, 1, 500);
    // Being on the black market's own table exempts the shot from the rule about goods other
    // stores sell; a chance of 0 is enough for that.
    st_info[BLACK_MARKET].table[st_info[BLACK_MARKET].table_num++] = {(int16_t)listed, 0};
    stock(0, known(food));   // sold elsewhere
    stock(0, known(listed));
    object_type magic_arrow = known(glowing);
    // The bonus is the only difference from the plain glowing arrow. The expected list holds that
    // kind once, so the plain one goes and the enchanted one stays.
    magic_arrow.to_h = 3;
    for (object_type o : {known(amulet), known(glowing), known(rune), known(treatise), known(food),
                          magic_arrow, known(listed), known(sword)})
        stock(BLACK_MARKET, o);
    maintain_store(store(BLACK_MARKET));
    std::vector<int> left;
    for (int i = 0; i < store(BLACK_MARKET)->stock_num; i++)
        left.push_back(store(BLACK_MARKET)->stock[i].k_idx);
    std::sort(left.begin(), left.end());
    std::vector<int> want = {glowing, listed, sword};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(left, want);
}

TEST_F(StoreTest, AnOwnerChangeDrawsAnotherOwnerAndPutsTheStockOnSale)
{
    stock(0, known(food));
    stock(0, known(torch)); // worth 1: not put on sale
    uint16_t old = store(0)->owner;
    store(0)->counters[1] = 4;
    store(0)->closed_until = 99;
    shuffle_store_owner(store(0));
    EXPECT_NE(store(0)->owner, old);
    EXPECT_EQ(store(0)->counters[1], 0);
    EXPECT_EQ(store(0)->closed_until, 0);
    const object_type *f = &store(0)->stock[0];
    EXPECT_EQ(f->k_idx, food);
    EXPECT_EQ(f->discount, 50);
    EXPECT_STREQ(interned_string(f->note), "on sale");
    EXPECT_EQ(store(0)->stock[1].discount, 0);

    // All four owners alike: the last of the draws stands.
    for (int k = 0; k < 4; k++)
        st_info[1].owners[k] = 2;
    store(1)->owner = 2;
    shuffle_store_owner(store(1));
    EXPECT_EQ(store(1)->owner, 2);

    // Nobody changes while a customer is inside.
    p->store_num = 0;
    old = store(0)->owner;
    for (int i = 0; i < 10; i++)
        shuffle_store_owner(store(0));
    EXPECT_EQ(store(0)->owner, old);
}

} // namespace

namespace {

// A second town is added because the upkeep must go through the whole town list. Store types are
// indexed alike in each town, so st_info[s] tells whether store s is a museum anywhere.
TEST_F(StoreTest, TheUpkeepOfAllStoresTurnsOverEveryStoreOfEveryTownButMuseums)
{
    add_town(town.wy, town.wx + 2, 1, 0, 1);
    for (int t = 0; t < town_count; t++)
        for (int s = 0; s < town_list[t].num_stores; s++)
            town_list[t].stores[s].counters[0] = 3;
    store_upkeep_all();
    for (int t = 0; t < town_count; t++)
        for (int s = 0; s < town_list[t].num_stores; s++) {
            bool museum = st_info[s].flags & SF_MUSEUM;
            EXPECT_EQ(town_list[t].stores[s].counters[0], museum ? 3 : 0) << t << " " << s;
        }
}

TEST_F(StoreTest, NewTorchesComeWithTheirFuel)
{
    k_info[torch].flags4 = TR4_FUEL_LITE;
    k_info[torch].cost = 10;
    st_info[0].table_num = 0;
    // The torch is the only thing on the table, so whatever is restocked must be one and must
    // carry the 2500 turns of fuel.
    st_info[0].table[st_info[0].table_num++] = {(int16_t)torch, 100};
    init_store(store(0));
    maintain_store(store(0));
    // Entries of other discounts stand apart.
    ASSERT_GE(store(0)->stock_num, 1);
    for (int i = 0; i < store(0)->stock_num; i++) {
        EXPECT_EQ(store(0)->stock[i].k_idx, torch);
        EXPECT_EQ(store(0)->stock[i].timeout, 2500);
        EXPECT_TRUE(store(0)->stock[i].ident & IDENT_STORE);
    }
}

} // namespace
