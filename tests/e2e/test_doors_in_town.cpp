// Doors, rubble and a secret door beside the arrival spot of a test copy of
// the start town, worked through the real server: the map packets show the
// door open and shut, and repeated picks, digs and searches end in their
// messages.
#include "e2e/town_walker.h"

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
    // the text has come or a short time has passed.
    bool command(uint8_t type, int dir, const std::string &text, bool with_dir = true)
    {
        size_t mark = w.seen.size();
        packet_builder p;
        p.u8(type);
        if (with_dir)
            p.u8((uint8_t)dir);
        if (!w.c.send(p.bytes))
            return false;
        return w.read_for([&] { return w.seen.find(text, mark) != std::string::npos; }, 400);
    }
    // Repeats the command until the text comes, at most `tries` times.
    bool until(uint8_t type, int dir, const std::string &text, int tries, bool with_dir = true)
    {
        for (int i = 0; i < tries; i++)
            if (command(type, dir, text, with_dir))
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
            command(type, dir, "");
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
    ASSERT_TRUE(write_door_town(s.dir.file("lib")));
    ASSERT_TRUE(s.start()) << s.log();
    walker w(s);
    ASSERT_TRUE(w.enter("opener", "Opener", "Latchkey")) << s.log();
    door_client d{w};
    ASSERT_TRUE(d.shows(6, '+')) << "no closed door east of the arrival spot\n"
                                 << w.screen() << s.log();

    // Open and close the door east of him.
    EXPECT_TRUE(d.until_shown(80, 6, '\'', 10)) << w.screen() << s.log();
    EXPECT_TRUE(d.until_shown(103, 6, '+', 10)) << w.screen();

    // The locked door west gives way to the picks in the end.
    EXPECT_TRUE(d.until(80, 4, "You have picked the lock.", 600)) << s.log();
    EXPECT_TRUE(d.shows(4, '\'')) << w.screen();

    // The rubble north is dug away and drawn as floor.
    EXPECT_TRUE(d.until(72, 8, "You have removed the rubble.", 800)) << s.log();
    EXPECT_TRUE(d.shows(8, '.')) << w.screen();

    // Searching finds the secret door south.
    EXPECT_TRUE(d.until(84, 0, "You have found a secret door.", 600, false)) << s.log();
    EXPECT_TRUE(d.shows(2, '+')) << w.screen();
}

} // namespace
