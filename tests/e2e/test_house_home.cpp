// A house used as a home through the real server: the start town's home of
// start_town_home.h. A buys it and drops an object inside; after a restart
// the object is still there; B is turned away at the closed door and sees no
// stock through the open one; A sells the house and its stock is gone.
#include "e2e/road_town.h"

#include "core/protocol.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string packet(std::initializer_list<std::pair<int, int>> fields)
{
    return fields_packet(fields);
}

std::string printable(const std::string &bytes)
{
    std::string t;
    for (char ch : bytes)
        t += (ch >= 32 && ch < 127) ? ch : '|';
    return t;
}

struct visitor {
    walker &w;
    // Sends the bytes and reads until done holds for what came after them.
    bool send_for(const std::string &bytes, const std::function<bool(const std::string &)> &done,
                  int timeout_ms = REPLY_WAIT_MS)
    {
        size_t mark = w.seen.size();
        if (!w.c.send(bytes))
            return false;
        return w.read_for([&] { return done(w.seen.substr(mark)); }, timeout_ms);
    }
    bool said(const std::string &bytes, const std::string &text)
    {
        return send_for(bytes, [&](const std::string &s) { return s.find(text) != std::string::npos; });
    }
    // One step onto the door; the house screen when one came within a
    // short time.
    store_screen step_in(int dir, int timeout_ms = REPLY_WAIT_MS) { return step_into_store(w, dir, timeout_ms); }
    bool leave() { return leave_store(w); }
};

// Leaving the house screen puts him on a free grid next to the door, inside
// or out: out of the house (leave_home) unless he is already.
bool step_outside(walker &w, visitor &)
{
    if (!w.locate())
        return false;
    bool on_door = w.py == HOME_DOOR_Y && w.px == HOME_DOOR_X;
    bool inside = w.py > HOME_Y && w.py < HOME_DOOR_Y && w.px > HOME_X && w.px < HOME_X + HOME_W - 1;
    return (!inside && !on_door) || leave_home(w);
}

// The house door as his panel shows it.
char door_shown(const walker &w)
{
    return w.m.c[HOME_DOOR_Y - w.prt_y][HOME_DOOR_X - w.prt_x];
}

bool enter_again(walker &w, const std::string &user, const std::string &nick,
                 const std::string &name)
{
    uint8_t choice = 0xEE;
    if (!enter_game_as(w.c, w.server.game_port, user, nick, name, &choice))
        return false;
    if (!w.read_for([&] { int y, x; return w.m.player(&y, &x); }, REPLY_WAIT_MS))
        return false;
    int y, x;
    w.m.player(&y, &x);
    w.m.own_attr = w.m.a[y][x];
    return w.locate();
}

void stop_saving(game_server_process &s, const std::string &goodbye)
{
    ASSERT_TRUE(s.wait_for_log("Goodbye " + goodbye + "(")) << s.log();
    EXPECT_EQ(s.console_command(16), 16);
    ASSERT_NE(s.wait_exit(), -1) << s.log();
}

TEST(HouseHome, BuyDropRestartFindRefuseOthersAndSell)
{
    game_server_process s;
    // New characters are level 1: no limit on the houses they may own.
    s.extra_config = "HOUSES_PER_PLAYER = 0\n";
    ASSERT_TRUE(prepare_account(s.dir.path, "Owner", 0));
    ASSERT_TRUE(prepare_account(s.dir.path, "Other", 0));
    std::string why;
    ASSERT_TRUE(prepare_start_town_home(s, &why)) << why;

    // A buys the house from the grid south of its door and drops his first
    // pack object inside.
    ASSERT_TRUE(s.start()) << s.log();
    std::string stored;
    {
        walker a(s);
        ASSERT_TRUE(enter_as(a, "owner", "Owner", "Housekeeper")) << s.log();
        ASSERT_TRUE(a.locate()) << a.screen();
        ASSERT_TRUE(a.walk_to(HOME_DOOR_Y + 1, HOME_DOOR_X, 200)) << a.screen();
        visitor va{a};
        size_t asked = a.seen.size();
        ASSERT_TRUE(va.said(packet({{1, PKT_STORE_PURCHASE}, {2, 8}, {2, 0}}), "You buy the house for "))
            << a.screen() << printable(a.seen.substr(asked));
        store_screen home = va.step_in(8);
        ASSERT_TRUE(home.header) << a.screen() << s.log();
        EXPECT_EQ(home.store_name, "Your House");
        EXPECT_EQ(home.count, 0);
        size_t mark = packet_end(a.seen);
        ASSERT_TRUE(va.said(packet({{1, 62}, {2, 0}, {2, 1}}), "You drop ")) << s.log();
        store_screen after = read_store(a.seen, mark);
        ASSERT_EQ(after.count, 1);
        ASSERT_EQ(after.items.count(0), 1u);
        stored = after.items[0].name;
        EXPECT_FALSE(stored.empty());
        a.c.close_socket();
        stop_saving(s, "Housekeeper");
    }

    ASSERT_TRUE(s.start()) << s.log();
    walker a(s), b(s);
    visitor va{a}, vb{b};
    ASSERT_TRUE(enter_again(a, "owner", "Owner", "Housekeeper")) << a.screen() << s.log();
    ASSERT_TRUE(step_outside(a, va)) << a.screen();
    ASSERT_TRUE(a.walk_to(HOME_DOOR_Y + 1, HOME_DOOR_X - 1, 200)) << a.screen();
    store_screen again = va.step_in(9);
    ASSERT_TRUE(again.header) << a.screen() << s.log();
    EXPECT_EQ(again.count, 1);
    EXPECT_EQ(again.items[0].name, stored);
    ASSERT_TRUE(va.leave()) << a.screen();
    ASSERT_TRUE(step_outside(a, va)) << a.screen();
    ASSERT_TRUE(a.walk_to(HOME_DOOR_Y + 1, HOME_DOOR_X - 1, 50)) << a.screen();

    // B at the closed door: not let in.
    ASSERT_TRUE(enter_as(b, "other", "Other", "Passerby")) << s.log();
    ASSERT_TRUE(b.locate()) << b.screen();
    ASSERT_TRUE(b.walk_to(HOME_DOOR_Y + 1, HOME_DOOR_X + 1, 200)) << b.screen();
    store_screen refused = vb.step_in(7, 1500);
    EXPECT_FALSE(refused.header);
    ASSERT_TRUE(b.locate());
    EXPECT_EQ(b.py, HOME_DOOR_Y + 1);

    // A opens the door; B walks onto it and sees no stock.
    size_t opened = a.seen.size();
    ASSERT_TRUE(a.c.send(packet({{1, PKT_OPEN}, {1, 9}})));
    ASSERT_TRUE(a.locate());
    // The door is drawn open once the command has had its turn.
    EXPECT_TRUE(a.read_for([&] { return door_shown(a) == '\''; }, REPLY_WAIT_MS))
        << a.screen() << a.py << "," << a.px << printable(a.seen.substr(opened)).substr(0, 400);
    // The open door lets a visitor through only as its owner allows; either
    // way no house screen reaches him.
    store_screen open = vb.step_in(7, 1500);
    EXPECT_FALSE(open.header);
    EXPECT_EQ(read_store(b.seen).count, -1);
    ASSERT_TRUE(b.locate());
    if (b.py == HOME_DOOR_Y && b.px == HOME_DOOR_X) {
        ASSERT_TRUE(b.step(3)) << b.screen();
    }

    // A shuts the door and sells: half the price back, the stock gone, as
    // he finds when he buys it again.
    ASSERT_TRUE(a.c.send(packet({{1, PKT_CLOSE}, {1, 9}})));
    ASSERT_TRUE(a.read_for([&] { return door_shown(a) == '+'; }, REPLY_WAIT_MS)) << a.screen();
    ASSERT_TRUE(va.said(packet({{1, PKT_STORE_PURCHASE}, {2, 9}, {2, 0}}),
                        "You sell your house for "))
        << s.log();
    ASSERT_TRUE(va.said(packet({{1, PKT_STORE_PURCHASE}, {2, 9}, {2, 0}}),
                        "You buy the house for "))
        << s.log();
    store_screen emptied = va.step_in(9);
    ASSERT_TRUE(emptied.header) << a.screen();
    EXPECT_EQ(emptied.count, 0);
}

} // namespace
