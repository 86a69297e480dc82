// A player's input as TCP may deliver it, against the real server program:
// an acknowledgement that comes in pieces waits for its rest and the game
// goes on; and the temporary file a login makes is gone when the player has
// left, kept meanwhile in a private directory of the server's own (never in
// the shared /tmp).
#include "e2e/road_client.h"
#include "support/game_server_process.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <set>
#include <thread>
#include <sys/stat.h>

namespace {

// Where the last single-grid update (47: x, y, colour, symbol) drew the
// player; false when none did.
bool last_player_grid(const std::string &s, int *x, int *y)
{
    bool found = false;
    for (size_t i = 0; i + 4 < s.size(); i++)
        if ((uint8_t)s[i] == 47 && s[i + 4] == '@') {
            *x = (uint8_t)s[i + 1];
            *y = (uint8_t)s[i + 2];
            found = true;
        }
    return found;
}

bool ends_a_frame(const std::string &s)
{
    return !s.empty() && s.back() == '\x0b';
}

// The names in a directory that begin with prefix.
std::set<std::string> files_named(const std::string &dir, const std::string &prefix)
{
    std::set<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (struct dirent *e = readdir(d))
            if (std::string(e->d_name).rfind(prefix, 0) == 0)
                names.insert(e->d_name);
        closedir(d);
    }
    return names;
}

TEST(SplitInput, AnAcknowledgementInPiecesKeepsTheConnectionAndTheNextWalkMoves)
{
    game_server_process s;
    ASSERT_TRUE(s.start()) << s.log();
    proto_client c;
    uint8_t choice = 0xEE;
    ASSERT_TRUE(enter_game_as(c, s.game_port, "splitter", "Splitter", "Piecemeal", &choice))
        << s.log();
    std::string shown;
    ASSERT_TRUE(read_until(c, &shown, map_shows_player, 15000)) << s.log();

    // The acknowledgement (8, offset, turn) cut at every byte. A redraw
    // request goes in the same write as the first piece: its answer shows
    // that the server has read that piece alone before the rest is sent.
    packet_builder ack;
    ack.u8(8).u32(0).u32(1);
    for (size_t cut = 1; cut < ack.bytes.size(); cut++) {
        SCOPED_TRACE(cut);
        std::string answer;
        ASSERT_TRUE(c.send(std::string(1, '\x6c') + ack.bytes.substr(0, cut)));
        ASSERT_TRUE(read_until(c, &answer, ends_a_frame, 5000)) << s.log();
        ASSERT_TRUE(c.send(ack.bytes.substr(cut)));
        shown += answer;
    }
    // Whatever the redraws still send comes before the walk.
    read_until(c, &shown, [](const std::string &) { return false; }, 300);
    EXPECT_EQ(s.log().find("Cannot read ack packet"), std::string::npos) << s.log();
    EXPECT_EQ(s.log().find("Goodbye Piecemeal("), std::string::npos) << s.log();

    int x0 = -1, y0 = -1;
    ASSERT_TRUE(last_player_grid(shown, &x0, &y0)) << "the player was never drawn";
    packet_builder walk;
    walk.u8(70).u8(6);
    ASSERT_TRUE(c.send(walk.bytes));
    std::string after;
    auto moved = [&](const std::string &got) {
        int x, y;
        return last_player_grid(got, &x, &y) && (x != x0 || y != y0);
    };
    EXPECT_TRUE(read_until(c, &after, moved, 5000)) << "the walk did not move the character\n"
                                                     << s.log();
}

TEST(SplitInput, TheLoginsInformationFileIsPrivateAndGoesWhenThePlayerLeaves)
{
    game_server_process s;
    ASSERT_TRUE(s.start()) << s.log();
    std::string own = s.dir.file("lib/data/tmp");
    {
        proto_client c;
        uint8_t choice = 0xEE;
        ASSERT_TRUE(enter_game_as(c, s.game_port, "leaver", "Leaver", "Shortstay", &choice))
            << s.log();
        ASSERT_TRUE(s.wait_for_log("Trying to log in with character Shortstay")) << s.log();
        std::string shown;
        ASSERT_TRUE(read_until(c, &shown, map_shows_player, 15000)) << s.log();
        // In the game, his file waits in the server's own directory.
        struct stat st;
        ASSERT_EQ(stat(own.c_str(), &st), 0) << s.log();
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_EQ(files_named(own, "quorxfer.").size(), 1u);
    }
    // The goodbye is logged as the leave begins; the file goes with the
    // character's record at its end.
    ASSERT_TRUE(s.wait_for_log("Goodbye Shortstay(")) << s.log();
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!files_named(own, "quorxfer.").empty() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(files_named(own, "quorxfer.").empty());
}

}  // namespace
