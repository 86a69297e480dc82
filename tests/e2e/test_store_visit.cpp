// A visit to the start town's first store through the real server: the
// character walks onto entrance '1', the store screen arrives, a purchase
// costs gold and fills the pack, a sale is quoted, confirmed and paid, a
// second character finds the store full, and after a restart the stock is
// the same.
#include "e2e/town_walker.h"
#include "support/store_packets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// The classes the first store buys back.
bool first_store_buys(int tval)
{
    for (int t : {5, 8, 12, 16, 17, 18, 20, 35, 39, 46, 77, 80})
        if (tval == t)
            return true;
    return false;
}

struct shopper {
    walker &w;
    // Sends a packet and reads until the store packets from then on satisfy
    // done.
    bool send_for(const std::string &bytes, const std::function<bool(const store_screen &)> &done,
                  size_t *mark_out = nullptr, int timeout_ms = REPLY_WAIT_MS)
    {
        size_t mark = packet_end(w.seen);
        if (mark_out)
            *mark_out = mark;
        if (!w.c.send(bytes))
            return false;
        return w.read_for([&] { return done(read_store(w.seen, mark)); }, timeout_ms);
    }
    bool text_since(size_t mark, const std::string &text, int timeout_ms = REPLY_WAIT_MS)
    {
        return w.read_for([&] { return w.seen.find(text, mark) != std::string::npos; },
                          timeout_ms);
    }
};

// Copies the shipped library into lib with a second entrance to the first
// store just west of its own, so that two characters can stand on its
// entrances at once, and a floor from the road to both (the town's open
// ground grows trees, which the walker does not plan over).
bool write_two_door_town(const std::string &lib, int ey, int ex)
{
    bool put = false;
    bool ok = write_town_copy(lib, {}, [&](int row, std::string &line) {
        if (row == ey && (int)line.size() > ex + 2 && line[ex + 2] == '1') {
            line[ex + 1] = '1';
            put = true;
        }
        if (row > ey && row <= ey + 2 && (int)line.size() > ex + 5)
            for (int x = ex - 3; x <= ex + 3; x++)
                line[x + 2] = '.';
    });
    return ok && put;
}

// A waiting client still counts as active: an overview request, read.
void keep_alive(walker &w)
{
    packet_builder p;
    p.u8(99).u8(0);
    w.c.send(p.bytes);
    w.read_for([] { return false; }, 100);
}

// Walks w to (ty, tx) a step at a time, keeping the waiting client active.
bool walk_keeping(walker &w, walker &waiting, int ty, int tx)
{
    for (int n = 0; n < 200 && !(w.py == ty && w.px == tx); n++) {
        int sy, sx;
        if (!w.walk_to(ty, tx, 1) && !w.m.player(&sy, &sx))
            return false;
        if (n % 4 == 0)
            keep_alive(waiting);
    }
    return w.py == ty && w.px == tx;
}

// One step onto a store entrance; true once the store's header has come.
bool step_into_store(walker &w, int dir, store_screen *shown)
{
    size_t mark = packet_end(w.seen);
    packet_builder step;
    step.u8(70).u8(dir);
    if (!w.c.send(step.bytes))
        return false;
    return w.read_for(
        [&] {
            *shown = read_store(w.seen, mark);
            return shown->header;
        },
        REPLY_WAIT_MS);
}

std::string packet(std::initializer_list<std::pair<int, int>> fields)
{
    packet_builder p;
    for (auto [bytes, v] : fields)
        bytes == 1 ? p.u8(v) : p.u16(v);
    return p.bytes;
}

TEST(StoreVisit, BuySellFullStoreAndTheStockAfterARestart)
{
    game_server_process s;
    // No turnover between the visits: the stock after the restart is the
    // saved one.
    s.extra_config = "STORE_TURNS = 30000\n";
    std::vector<std::string> rows = town_rows();
    int ey, ex;
    ASSERT_TRUE(template_find(rows, '1', '#', &ey, &ex));
    s.copy_library = false;
    ASSERT_TRUE(write_two_door_town(s.dir.file("lib"), ey, ex));
    ASSERT_TRUE(s.start()) << s.log();

    // The second customer waits below the second entrance first.
    walker b(s);
    ASSERT_TRUE(enter_as(b, "second", "Second", "Latecomer")) << s.log();
    ASSERT_TRUE(b.locate()) << b.screen();
    ASSERT_TRUE(b.walk_to(ey + 1, ex - 2, 200)) << b.screen();

    walker a(s);
    ASSERT_TRUE(enter_as(a, "buyer", "Buyer", "Haggler")) << s.log();
    keep_alive(b);
    ASSERT_TRUE(a.locate()) << a.screen();
    keep_alive(b);
    ASSERT_TRUE(walk_keeping(a, b, ey + 1, ex + 1)) << a.screen();
    keep_alive(b);
    shopper sa{a};
    store_screen first;
    // North-west, onto the entrance.
    ASSERT_TRUE(step_into_store(a, 7, &first)) << a.screen() << s.log();
    size_t mark;
    EXPECT_EQ(first.store_name, "The Provisioner's");
    ASSERT_GT(first.count, 0);
    ASSERT_EQ((int)first.items.size(), first.count);
    ASSERT_GT(first.gold, 0);

    // The cheapest entry the store also buys back.
    const store_entry *pick = nullptr;
    for (auto &[pos, e] : first.items)
        if (first_store_buys(e.tval) && e.price <= first.gold && (!pick || e.price < pick->price))
            pick = &e;
    ASSERT_NE(pick, nullptr) << "nothing affordable to buy back in the first store";
    store_entry bought = *pick;

    // The purchase: gold down by the price, the pack holds it.
    std::vector<pack_entry> pack_before = pack_of(a.seen);
    store_screen after;
    ASSERT_TRUE(sa.send_for(packet({{1, 107}, {2, bought.pos}, {2, 1}}),
                            [&](const store_screen &sc) {
                                after = sc;
                                return sc.header && sc.gold >= 0;
                            },
                            &mark))
        << s.log();
    EXPECT_EQ(after.gold, first.gold - bought.price);
    ASSERT_TRUE(sa.text_since(mark, "You have ")) << s.log();
    keep_alive(b);
    // The purchase is the pack entry that is new or changed.
    std::vector<pack_entry> pack = pack_of(a.seen);
    int slot = -1;
    for (const pack_entry &e : pack)
        if (slot < 0 && std::find(pack_before.begin(), pack_before.end(), e) == pack_before.end())
            slot = e.label - 'a';
    ASSERT_GE(slot, 0) << "bought " << bought.name << ", pack:\n" << pack_listing(pack);

    // The sale: a quote, the confirmation, more gold and the stock sent.
    store_screen quote;
    ASSERT_TRUE(sa.send_for(packet({{1, 62}, {2, slot}, {2, 1}}),
                            [&](const store_screen &sc) {
                                quote = sc;
                                return sc.sell_price >= 0;
                            }))
        << s.log();
    ASSERT_GT(quote.sell_price, 0);
    store_screen sold;
    ASSERT_TRUE(sa.send_for(packet({{1, 109}}),
                            [&](const store_screen &sc) {
                                sold = sc;
                                return sc.header && sc.gold >= 0;
                            },
                            &mark))
        << s.log();
    EXPECT_EQ(sold.gold, after.gold + quote.sell_price);
    EXPECT_FALSE(sold.items.empty());
    EXPECT_TRUE(sa.text_since(mark, "You sold ")) << s.log();

    keep_alive(b);
    // The second customer steps onto the other entrance of the same store
    // while the first is inside.
    mark = b.seen.size();
    packet_builder ne;
    ne.u8(70).u8(9);
    ASSERT_TRUE(b.c.send(ne.bytes));
    EXPECT_TRUE(b.read_for([&] { return b.seen.find("The store is full.", mark) != std::string::npos; },
                           REPLY_WAIT_MS))
        << b.screen() << "at " << b.py << "," << b.px << " entrance " << ey << "," << ex << "\n"
        << [&] {
               std::string t;
               for (size_t i = mark; i < b.seen.size(); i++)
                   t += (b.seen[i] >= 32 && b.seen[i] < 127) ? b.seen[i] : '|';
               return t;
           }();

    // The stock as the first customer last saw it survives a restart.
    store_screen before_restart = read_store(a.seen, 0);
    a.c.close_socket();
    b.c.close_socket();
    ASSERT_TRUE(s.wait_for_log("Goodbye Haggler(")) << s.log();
    ASSERT_TRUE(s.wait_for_log("Goodbye Latecomer(")) << s.log();
    EXPECT_EQ(s.console_command(16), 16);
    ASSERT_NE(s.wait_exit(), -1) << s.log();
    ASSERT_NE(s.log().find("Server state saved"), std::string::npos) << s.log();
    ASSERT_TRUE(s.start()) << s.log();

    walker again(s);
    uint8_t choice = 0xEE;
    ASSERT_TRUE(enter_game_as(again.c, s.game_port, "buyer", "Buyer", "Haggler", &choice))
        << s.log();
    ASSERT_TRUE(again.read_for([&] { int y, x; return again.m.player(&y, &x); }, REPLY_WAIT_MS));
    int y, x;
    again.m.player(&y, &x);
    again.m.own_attr = again.m.a[y][x];
    ASSERT_TRUE(again.locate()) << again.screen();
    // He was moved one grid off the entrance when he left; back to it.
    ASSERT_TRUE(again.walk_to(ey + 1, ex, 50) || again.walk_to(ey + 1, ex + 1, 50))
        << again.screen();
    store_screen restarted;
    ASSERT_TRUE(step_into_store(again, again.px == ex ? 8 : 7, &restarted))
        << again.screen() << s.log();
    EXPECT_EQ(restarted.count, before_restart.count);
    EXPECT_EQ(restarted.items, before_restart.items);
}

TEST(StoreVisit, AGuestRestsAtTheInnPaysAndIsShownOut)
{
    game_server_process s;
    ASSERT_TRUE(s.start()) << s.log();
    std::vector<std::string> rows = town_rows();
    int ey, ex;
    ASSERT_TRUE(template_find(rows, 'i', '=', &ey, &ex));
    walker a(s);
    ASSERT_TRUE(enter_as(a, "guest", "Guest", "Weary")) << s.log();
    ASSERT_TRUE(a.locate()) << a.screen();
    ASSERT_TRUE(a.walk_to(ey, ex - 1, 300)) << a.screen();
    store_screen inn;
    // East, onto the inn's entrance.
    ASSERT_TRUE(step_into_store(a, 6, &inn)) << a.screen() << s.log();
    EXPECT_EQ(inn.store_name, "The Tipsy Badger");
    ASSERT_GT(inn.gold, 0);
    bool lists_rest = false;
    for (auto &[pos, text] : inn.actions)
        lists_rest |= text.find("Rest for the night") != std::string::npos;
    EXPECT_TRUE(lists_rest);

    // The building command for the night's rest (its row of the action file).
    shopper sa{a};
    size_t mark;
    store_screen after;
    ASSERT_TRUE(sa.send_for(packet({{1, 159}, {2, 5}, {2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}}),
                            [&](const store_screen &sc) {
                                after = sc;
                                return sc.kicked && sc.gold >= 0;
                            },
                            &mark))
        << s.log();
    EXPECT_TRUE(sa.text_since(mark, "You awake refreshed for the new day.")) << s.log();
    EXPECT_GE(after.gold, 0);
    EXPECT_LT(after.gold, inn.gold);
}

} // namespace
