// Doors, rubble and a secret door beside the arrival spot of a test copy of
// the start town, worked through the real server: the map packets show the
// door open and shut, and repeated picks, digs and searches end in their
// messages.
#include "e2e/road_dungeon.h"
#include "e2e/town_walker.h"
#include "player/race_class.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The arrival spot of the shipped town template.
constexpr int ARRIVE_Y = 23, ARRIVE_X = 73;

// Copies the shipped library into dir and puts a closed door east of the
// arrival spot, a locked door west, rubble north and a secret door south.
bool write_door_town(const std::string &lib)
{
    bool all = false;
    bool ok = write_town_copy(lib, {"F:+:32:10", "F:L:33:10", "F:r:49:10", "F:s:48:10"},
                              [&](int row, std::string &d) {
                                  auto put = [&](int col, char ch) {
                                      if ((int)d.size() > col + 2)
                                          d[col + 2] = ch;
                                  };
                                  if (row == ARRIVE_Y - 1)
                                      put(ARRIVE_X, 'r');
                                  if (row == ARRIVE_Y) {
                                      put(ARRIVE_X + 1, '+');
                                      put(ARRIVE_X - 1, 'L');
                                  }
                                  if (row == ARRIVE_Y + 1) {
                                      put(ARRIVE_X, 's');
                                      all = true;
                                  }
                              });
    return ok && all;
}

struct door_client {
    walker &w;
    // Sends a command packet with a direction (0 for none) and reads until
    // the text, or the text of the attempt that failed, has come: every
    // attempt is answered, so none waits out a timeout. True when the text
    // came.
    bool command(uint8_t type, int dir, const std::string &text, const std::string &failed,
                 bool with_dir = true)
    {
        size_t mark = w.seen.size();
        packet_builder p;
        p.u8(type);
        if (with_dir)
            p.u8((uint8_t)dir);
        if (!w.c.send(p.bytes))
            return false;
        w.read_for([&] {
            return w.seen.find(text, mark) != std::string::npos ||
                   w.seen.find(failed, mark) != std::string::npos;
        }, REPLY_WAIT_MS);
        return w.seen.find(text, mark) != std::string::npos;
    }
    // Repeats the command until the text comes, at most `tries` times.
    bool until(uint8_t type, int dir, const std::string &text, const std::string &failed,
               int tries, bool with_dir = true)
    {
        for (int i = 0; i < tries; i++)
            if (command(type, dir, text, failed, with_dir))
                return true;
        return false;
    }
    char beside(int dir)
    {
        int sy, sx;
        if (!w.m.player(&sy, &sx))
            return 0;
        return w.m.c[sy + DY[dir]][sx + DX[dir]];
    }
    bool shows(int dir, char ch, int timeout_ms = 3000)
    {
        return w.read_for([&] { return beside(dir) == ch; }, timeout_ms);
    }
    // Sends the command until the grid beside him shows ch: a command that
    // comes before the player's first turn waits for none.
    bool until_shown(uint8_t type, int dir, char ch, int tries)
    {
        for (int i = 0; i < tries; i++) {
            packet_builder p;
            p.u8(type).u8((uint8_t)dir);
            if (!w.c.send(p.bytes))
                return false;
            if (shows(dir, ch, 1000))
                return true;
        }
        return false;
    }
};

TEST(DoorsInTown, OpenCloseUnlockDigAndSearchThroughTheRealServer)
{
    game_server_process s;
    s.copy_library = false;
    // Game turns four times as fast: every attempt below is a player turn.
    s.extra_config = "FPS = 240\n";
    // The town's races made harmless: a townsperson's blows could kill him
    // before the searches ended.
    ASSERT_TRUE(write_door_town(s.dir.file("lib")) &&
                road_dungeon::rewrite_races(s.dir.file("lib"), false));
    ASSERT_TRUE(s.start()) << s.log();
    walker w(s);
    // A strong half-troll warrior: with his bare hands the rubble gives way
    // to one dig in about a dozen, where a weak character needs a hundred.
    // His torch lit, the lock and the search keep their daylight chances at
    // night.
    const int stats[6] = {17, 8, 8, 8, 8, 8};
    ASSERT_TRUE(w.enter("opener", "Opener", "Latchkey", CLASS_WARRIOR, RACE_HALF_TROLL, stats))
        << s.log();
    ASSERT_TRUE(wield_from_pack(w.c, &w.seen, "Torch", "Your light source is"))
        << pack_listing(pack_of(w.seen)) << message_listing(w.seen);
    door_client d{w};
    ASSERT_TRUE(d.shows(6, '+')) << "no closed door east of the arrival spot\n"
                                 << w.screen() << s.log();

    // Open and close the door east of him.
    EXPECT_TRUE(d.until_shown(PKT_OPEN, 6, '\'', 10)) << w.screen() << s.log();
    EXPECT_TRUE(d.until_shown(PKT_CLOSE, 6, '+', 10)) << w.screen();

    // The locked door west gives way to the picks in the end.
    EXPECT_TRUE(d.until(PKT_OPEN, 4, "You have picked the lock.", "You failed to pick the lock.", 600))
        << message_listing(w.seen) << s.log();
    EXPECT_TRUE(d.shows(4, '\'')) << w.screen();

    // The rubble north is dug away and drawn as floor.
    EXPECT_TRUE(d.until(PKT_TUNNEL, 8, "You have removed the rubble.",
                        "You dig in the rubble with little effect.", 800))
        << s.log();
    EXPECT_TRUE(d.shows(8, '.')) << w.screen();

    // Searching finds the secret door south.
    EXPECT_TRUE(d.until(PKT_SEARCH, 0, "You have found a secret door.",
                        "You carefully search things around you..", 600, false))
        << s.log();
    EXPECT_TRUE(d.shows(2, '+')) << w.screen();
}

} // namespace
