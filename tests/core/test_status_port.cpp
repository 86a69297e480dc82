// The status port's report.
#include "core/status_port.h"
#include "core/tick.h"
#include "data/config.h"
#include "player/player.h"
#include "console_client.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

// Checks the text of the status report, first by calling build_status_report on a local buffer,
// then by reading it over a socket from a started server process. add_player fills the global
// slots from 1 to NumPlayers, and TearDown walks the same range to free the records. The process
// test does not use the fixture, since that server has its own player table.
struct status_test : ::testing::Test {
    void SetUp() override { reset_server_opts(); }
    void TearDown() override
    {
        for (int i = 1; i <= NumPlayers; i++) {
            free_player_record(Players_real[i]);
            set_player_slot(i, nullptr);
        }
        NumPlayers = 0;
        reset_server_opts();
    }
    void add_player(const char *name, int level, bool dm)
    {
        player_type *p = alloc_player_record();
        std::snprintf(p->name, sizeof p->name, "%s", name);
        p->lev = (int16_t)level;
        p->prace = 0;
        p->birth_turn = 77;
        p->admin_dm = dm;
        p->conn = -1;   // lost his connection but still in the game
        set_player_slot(++NumPlayers, p);
    }
};

TEST_F(status_test, ServerLinesAndPlayersAtTurnOne)
{
    turn = 1;
    // The report counts its running time from here, so the present time gives runtime=0.
    cfg.runtime = std::time(nullptr);
    add_player("Hero", 5, false);
    add_player("Keeper", 50, true);
    // At 1 the dungeon master Keeper is left out and the exact text holds Hero alone; at 0 he is
    // listed.
    cfg.secret_dungeon_master = 1;
    char buf[STATUS_REPLY_SIZE + 1];
    build_status_report(buf, sizeof buf);
    std::string race = race_table[0].title;
    EXPECT_EQ(std::string(buf), "runtime=0\nturn=1\nday=0\nyear=2890\nplayer=Hero\nlevel=5\nrace=" +
                                    race + "\nborn=77\n");
    cfg.secret_dungeon_master = 0;
    build_status_report(buf, sizeof buf);
    EXPECT_NE(std::string(buf).find("player=Keeper\nlevel=50\n"), std::string::npos);
}

TEST_F(status_test, ACrowdEndsAtTheLastWholeLine)
{
    for (int i = 0; i < 200; i++)
        add_player("Abcdefghijklmno", 10, false);
    char buf[STATUS_REPLY_SIZE + 1];
    size_t n = build_status_report(buf, sizeof buf);
    EXPECT_LE(n, STATUS_REPLY_SIZE);
    EXPECT_EQ(n, std::strlen(buf));
    // A newline as the last byte shows that the cut fell between lines, not inside one.
    EXPECT_EQ(buf[n - 1], '\n');
}

TEST(StatusPortProcess, AnswersAndCloses)
{
    game_server_process s;
    ASSERT_TRUE(s.start()) << s.log();
    int fd = console_test_connect(s.gw_port);
    ASSERT_GE(fd, 0);
    std::string reply = console_test_read_all(fd);
    close(fd);
    EXPECT_EQ(reply.rfind("runtime=", 0), 0u) << reply;
    EXPECT_NE(reply.find("\nturn="), std::string::npos);
    EXPECT_NE(reply.find("\nyear=2890\n"), std::string::npos);
    // Nobody has logged in to the new server, so no player line may appear.
    EXPECT_EQ(reply.find("player="), std::string::npos);
}

}  // namespace
