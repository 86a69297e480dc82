// The road's start: a new character buys a light in the Provisioner's, a
// potion and a scroll of recall in the Alchemist's (each time the gold goes
// down by the price the store quoted), buys the home and puts an object
// into it, walks to the town's down staircase and goes down.
#include "e2e/road_town.h"
#include "object/tval.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(RoadTownErrands, ANewCharacterShopsStocksHisHomeAndGoesDown)
{
    game_server_process s;
    // A level-1 character may own a house; the game runs faster than it is
    // played, so that the walks through the town stay short.
    s.extra_config = "HOUSES_PER_PLAYER = 0\nFPS = 200\n";
    ASSERT_TRUE(prepare_account(s.dir.path, "Shopper", 0));
    std::string why;
    ASSERT_TRUE(prepare_start_town_home(s, &why, stock_alchemist_for_the_road)) << why;
    ASSERT_TRUE(s.start()) << s.log();

    walker w(s);
    ASSERT_TRUE(enter_as(w, "shopper", "Shopper", "Errand")) << s.log();

    // A light from the Provisioner's, entered from the south.
    store_screen provisions = visit_store(w, '1', 8);
    ASSERT_TRUE(provisions.header) << w.screen() << s.log();
    EXPECT_EQ(provisions.store_name, "The Provisioner's");
    store_entry light;
    int32_t gold = -1;
    ASSERT_TRUE(buy_one(w, provisions, [](const store_entry &e) { return e.tval == TV_LITE; },
                        &light, &gold))
        << "gold " << provisions.gold << " then " << gold << ", price " << light.price;
    ASSERT_TRUE(leave_store(w)) << w.screen();

    // A potion and a scroll of recall from the Alchemist's, entered from the
    // north.
    store_screen still = visit_store(w, '5', 2);
    ASSERT_TRUE(still.header) << w.screen() << s.log();
    EXPECT_EQ(still.gold, gold) << "the gold outside the store";
    store_entry potion, recall;
    ASSERT_TRUE(buy_one(w, still, [](const store_entry &e) { return e.tval == TV_POTION; }, &potion,
                        &gold))
        << "gold " << still.gold << " then " << gold << ", price " << potion.price;
    still.gold = gold;
    ASSERT_TRUE(buy_one(w, still,
                        [](const store_entry &e) {
                            return e.tval == TV_SCROLL && e.name.find("Homeward Call") != std::string::npos;
                        },
                        &recall, &gold))
        << "gold " << still.gold << " then " << gold << "\n" << stock_listing(still);
    ASSERT_TRUE(leave_store(w)) << w.screen();
    ASSERT_TRUE(w.read_for([&] { return pack_slot_of(w.seen, "Homeward Call") >= 0; }, REPLY_WAIT_MS))
        << pack_listing(pack_of(w.seen));

    // The home: bought, and the first pack object put into it.
    std::string stored;
    ASSERT_TRUE(stock_home(w, 0, &stored)) << w.screen() << s.log();
    EXPECT_FALSE(stored.empty());
    ASSERT_TRUE(leave_home(w)) << w.screen();

    // Down the town's staircase.
    ASSERT_TRUE(go_down(w, town_rows())) << w.screen() << s.log();
    depth_info d;
    ASSERT_TRUE(w.depth(&d));
    EXPECT_EQ(d.wz, -1);
}

} // namespace
