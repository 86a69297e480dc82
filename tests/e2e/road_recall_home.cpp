// The road home: a character with a home in the start town reads a scroll of
// recall on the last floor of the cellars and arrives in the town when it
// takes effect; he sells an object at the price the store quoted; the
// console shuts the server down, and after the restart his gold, pack,
// experience and the object in his home are as he left them.
#include "e2e/road_dungeon.h"
#include "e2e/road_town.h"
#include "object/tval.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using road_dungeon::STAIR_X;
using road_dungeon::STAIR_Y;

// The shipped town's own down staircase, which the copy moves beside the
// arrival spot.
constexpr int SHIPPED_STAIR_Y = 23, SHIPPED_STAIR_X = 130;

// The library copy: the Alchemist sells the scroll, the town's only down
// staircase lies beside the arrival spot (so the recall out of the cellars
// ends there, near the stores), and the cellars are a single floor (the
// only one a recall leaves them from) whose one monster comes at him and
// dies at the first hit, never striking back.
bool write_road_home(const std::string &lib)
{
    return stock_alchemist_for_the_road(lib) &&
           redraw_town_grids(lib, {{{STAIR_Y, STAIR_X}, '>'}, {{SHIPPED_STAIR_Y, SHIPPED_STAIR_X}, '='}}) &&
           road_dungeon::rewrite_races(lib, true) &&
           road_dungeon::rewrite_cellars(lib, "W:1:1:1:0:14:160", road_dungeon::CELLAR_FLAGS);
}

// He strikes the floor's monster when it stands beside him until he is told
// of the kill.
bool kill_the_hunter(walker &w)
{
    size_t from = w.seen.size();
    auto killed = [&] { return road_dungeon::kill_message_after(w.seen, from) != std::string::npos; };
    for (int blow = 0; blow < 50; blow++) {
        if (!w.read_waiting([&] { return killed() || road_dungeon::hunter_direction(w) != 0; }, 180000))
            return false;
        if (killed())
            return true;
        // A monster that stepped aside meanwhile takes no blow: he steps
        // instead, and the next round looks for it again.
        size_t mark = w.seen.size();
        if (!w.c.send(fields_packet({{1, PKT_WALK}, {1, road_dungeon::hunter_direction(w)}})))
            return false;
        w.read_for([&] {
            return killed() || w.seen.find("You hit", mark) != std::string::npos ||
                   w.seen.find("You miss", mark) != std::string::npos;
        }, 2000);
    }
    return killed();
}

// The map row packets that came after the message packet saying text,
// reading whole packets from byte from on (a packet boundary).
int map_rows_after(const std::string &s, size_t from, const std::string &text)
{
    int rows = 0;
    bool told = false;
    for (const std::string &p : packets_of(s.substr(from))) {
        rows += told && (uint8_t)p[0] == PKT_LINE_INFO;
        told |= (uint8_t)p[0] == PKT_MESSAGE && p.find(text) != std::string::npos;
    }
    return rows;
}

// After the message text of a move to another level: the new level is
// drawn once the level change has sent its depth and the whole panel (a
// depth packet of the new level may come a turn before, while the old
// level's map is still shown), and his level position is known again from
// the overview.
bool arrived_at(walker &w, size_t from, const std::string &text, int wz)
{
    bool drawn = w.read_for([&] {
        depth_info d;
        return last_depth(w.seen.substr(from), &d) && d.wz == wz &&
               map_rows_after(w.seen, from, text) >= MAP_BOTTOM - MAP_TOP + 1;
    }, 10000);
    return drawn && w.locate();
}

TEST(RoadRecallHome, HeRecallsToTownSellsAndFindsAllAsHeLeftItAfterARestart)
{
    game_server_process s;
    s.extra_config = "HOUSES_PER_PLAYER = 0\nFPS = 200\n";
    ASSERT_TRUE(prepare_account(s.dir.path, "Homecomer", 0));
    std::string why;
    ASSERT_TRUE(prepare_start_town_home(s, &why, write_road_home)) << why;
    ASSERT_TRUE(s.start()) << s.log();

    walker w(s);
    ASSERT_TRUE(enter_as(w, "homecomer", "Homecomer", "Homecomer")) << s.log();
    // A torch of his kit lights the monster that comes at him below.
    ASSERT_TRUE(wield_from_pack(w.c, &w.seen, "Torch", "Your light source is"))
        << pack_listing(pack_of(w.seen)) << message_listing(w.seen);

    // A potion to sell later and the scroll, from the Alchemist's (its
    // cheapest potion is the Small Beer).
    store_screen alchemist = visit_store(w, '5', 2);
    ASSERT_TRUE(alchemist.header) << w.screen() << s.log();
    store_entry potion, scroll;
    int32_t gold = -1;
    ASSERT_TRUE(buy_one(w, alchemist, [](const store_entry &e) { return e.tval == TV_POTION; },
                        &potion, &gold))
        << stock_listing(alchemist);
    alchemist.gold = gold;
    ASSERT_TRUE(buy_one(w, alchemist,
                        [](const store_entry &e) {
                            return e.tval == TV_SCROLL && e.name.find("Homeward Call") != std::string::npos;
                        },
                        &scroll, &gold))
        << stock_listing(alchemist);
    ASSERT_TRUE(leave_store(w)) << w.screen();

    // The first object of his pack goes into the home.
    std::string stored;
    ASSERT_TRUE(stock_home(w, 0, &stored)) << w.screen() << s.log();
    ASSERT_TRUE(leave_home(w)) << w.screen();

    // Down to the cellars' only floor, where he kills its monster and then
    // reads the scroll.
    ASSERT_TRUE(go_down(w, road_dungeon::cellar_town_rows())) << w.screen() << s.log();
    int32_t exp_before = last_experience(w.seen);
    ASSERT_TRUE(kill_the_hunter(w)) << w.screen() << message_listing(w.seen);
    ASSERT_TRUE(w.read_for([&] { return last_experience(w.seen) > exp_before; }, 5000));
    int slot = pack_slot_of(w.seen, "Homeward Call");
    ASSERT_GE(slot, 0) << pack_listing(pack_of(w.seen));
    size_t mark = packet_end(w.seen);
    ASSERT_TRUE(w.c.send(item_command(PKT_READ, slot)));
    ASSERT_TRUE(w.read_for([&] {
        return w.seen.find("The air about you becomes charged...", mark) != std::string::npos;
    }, 5000)) << message_listing(w.seen.substr(mark));
    // It takes effect after a while: he is carried up out of the cellars.
    const std::string yanked = "You feel yourself yanked upwards!";
    ASSERT_TRUE(w.read_waiting([&] { return w.seen.find(yanked, mark) != std::string::npos; }, 180000))
        << message_listing(w.seen.substr(mark));
    ASSERT_TRUE(arrived_at(w, mark, yanked, 0)) << w.screen() << message_listing(w.seen.substr(mark));
    depth_info town;
    ASSERT_TRUE(w.depth(&town));
    EXPECT_EQ(town.name, "Bree");
    EXPECT_EQ(w.py, STAIR_Y) << "he arrives on the town's down staircase";
    EXPECT_EQ(w.px, STAIR_X);

    // The potion sold at the Alchemist's: the gold rises by the quote.
    store_screen again = visit_store(w, '5', 2);
    ASSERT_TRUE(again.header) << w.screen() << s.log();
    int potion_slot = pack_slot_of(w.seen, "Small Beer");
    ASSERT_GE(potion_slot, 0) << potion.name << "\n" << pack_listing(pack_of(w.seen));
    ASSERT_TRUE(sell_one(w, potion_slot, again.gold, &gold))
        << "gold " << again.gold << " then " << gold << "\n" << message_listing(w.seen);
    EXPECT_GT(gold, again.gold);
    ASSERT_TRUE(leave_store(w)) << w.screen();

    // What he has when the console shuts the server down.
    std::vector<pack_entry> pack = pack_of(w.seen);
    int32_t exp = last_experience(w.seen);
    ASSERT_GT(exp, 0);
    ASSERT_EQ(last_gold(w.seen), gold);
    ASSERT_EQ(s.console_command(16), 16);
    ASSERT_NE(s.wait_exit(), -1) << s.log();
    ASSERT_TRUE(s.start()) << s.log();

    walker back(s);
    ASSERT_TRUE(back.enter("homecomer", "Homecomer", "Homecomer")) << s.log();
    EXPECT_EQ(last_gold(back.seen), gold);
    EXPECT_EQ(last_experience(back.seen), exp);
    EXPECT_EQ(pack_of(back.seen), pack) << "before:\n"
                                        << pack_listing(pack) << "after:\n"
                                        << pack_listing(pack_of(back.seen));

    // His home still holds the object.
    int y, x;
    ASSERT_TRUE(back.m.player(&y, &x));
    back.m.own_attr = back.m.a[y][x];
    ASSERT_TRUE(back.locate() && back.walk_to(HOME_DOOR_Y + 1, HOME_DOOR_X, 200)) << back.screen();
    store_screen home = step_into_store(back, 8);
    ASSERT_TRUE(home.header) << back.screen() << s.log();
    ASSERT_EQ(home.items.count(0), 1u) << stock_listing(home);
    EXPECT_EQ(home.items[0].name, stored);
}

} // namespace
