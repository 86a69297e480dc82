// The connection table in one process: take-over, the player table kept
// dense, the lost-socket rule, the playing time-out and address bans of a
// connection.
#include "core/bans.h"
#include "core/connection.h"
#include "core/login.h"
#include "core/memory.h"
#include "core/tick.h"
#include "data/config.h"
#include "player/player.h"
#include "script/script_host.h"
#include "support/playing_connection.h"
#include "support/fixtures.h"
#include "world/worldpos.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Sets up the player and connection tables with a known turn, and offers characters who are
// already playing, so the rules can be tested without sockets or a login.
struct connection_table_test : ::testing::Test {
    void SetUp() override
    {
        alloc_player_table();
        ASSERT_TRUE(alloc_connections());
        NumPlayers = 0;
        // A fixed start for the game clock. The time-out tests move it on by hand instead of
        // waiting.
        turn = 1000;
        clear_bans();
    }
    // Every connection a test left goes, with its character, so that the
    // next test in this process finds an empty table.
    void TearDown() override
    {
        for (int32_t i = 0; i < max_connections; i++)
            if (connections[i].state != CS_FREE)
                destroy_connection(i, "test over");
        clear_bans();
    }

    // A playing connection without a socket, with its character in the
    // player table.
    int32_t add_player(int32_t slot, const char *name, const char *real_name, const char *addr,
                       worldpos pos = {0, 0, 0})
    {
        connection_type *c = open_playing_connection(
            slot, {.char_name = name, .real_name = real_name, .addr = addr, .host = "box"});

        player_type *p = alloc_player_record();
        p->conn = slot;
        p->id = 100 + slot;
        std::snprintf(p->name, sizeof p->name, "%s", name);
        p->wpos = pos;
        // No valid grid has the index -1, so the character stands nowhere on a level.
        p->py = -1;
        p->px = -1;
        set_player_slot(++NumPlayers, p);
        // Connection and player refer to each other: the record holds the connection's slot, and
        // this table leads from the connection's id to the player's index. Both must agree with
        // the slot set above.
        player_of_conn_id[c->conn_id] = NumPlayers;
        return slot;
    }
};

TEST_F(connection_table_test, same_user_and_address_takes_over_others_are_refused)
{
    add_player(0, "Hero", "alice", "10.0.0.1");
    // Names are compared without regard to case, so "HERO" meets the playing Hero. The refusals
    // differ from the accepted call in one point at a time: the user, the address, then the run
    // level. None of them may remove the playing character.
    EXPECT_EQ(check_login_names("HERO", "bob", "box", "10.0.0.1", true), CHECK_NAME_IN_USE);
    EXPECT_EQ(check_login_names("Hero", "alice", "box", "10.0.0.2", true), CHECK_NAME_IN_USE);
    cfg.runlevel = 1024;
    EXPECT_EQ(check_login_names("Hero", "alice", "box", "10.0.0.1", true), CHECK_NAME_IN_USE);
    cfg.runlevel = 6;
    EXPECT_EQ(NumPlayers, 1);

    // User and address match, again whatever the case, so the login is accepted and the old
    // connection is destroyed to make way. Both connection counters must fall back to 0 with it.
    EXPECT_EQ(check_login_names("Hero", "ALICE", "box", "10.0.0.1", true), 0);
    EXPECT_EQ(NumPlayers, 0);
    EXPECT_EQ(connections[0].state, CS_FREE);
    EXPECT_EQ(connections_in_use, 0);
    EXPECT_EQ(playing_connections, 0);
}

TEST_F(connection_table_test, names_checked_before_anything_else)
{
    // The result 10 refuses a name that starts with a small letter, an empty user or host, and
    // names with a quote, slash, backslash, control byte or a byte above ASCII. The first row
    // shows that the plain form passes.
    struct name_case {
        const char *name, *real_name, *host;
        int result;
    } cases[] = {
        {"Hero", "alice", "box", 0},
        {"hero", "alice", "box", 10},
        {"Hero", "", "box", 10},
        {"Hero", "alice", "", 10},
        {"Her\"o", "alice", "box", 10},
        {"Her/o", "alice", "box", 10},
        {"Her\\o", "alice", "box", 10},
        {"Her\to", "alice", "box", 10},
        {"Her\x7fo", "alice", "box", 10},
        {"Her\xffo", "alice", "box", 10},
    };
    for (const name_case &k : cases)
        EXPECT_EQ(check_login_names(k.name, k.real_name, k.host, "1.2.3.4", false), k.result)
            << k.name;
}

TEST_F(connection_table_test, leaving_keeps_the_player_table_dense)
{
    add_player(0, "One", "a", "1.1.1.1");
    add_player(1, "Two", "b", "1.1.1.1");
    add_player(2, "Three", "c", "1.1.1.1");
    player_type *three = Players_real[3];
    // The last player moves into the gap: Three goes from index 3 to 2, index 3 becomes null, and
    // the table from connection id to player index has to follow.
    EXPECT_EQ(destroy_connection(1, "bye"), 1);
    EXPECT_EQ(NumPlayers, 2);
    EXPECT_EQ(Players_real[2], three);
    EXPECT_EQ(Players_real[3], nullptr);
    EXPECT_EQ(player_of_conn_id[connections[2].conn_id], 2);
    // A second destroy of the freed slot is refused.
    EXPECT_EQ(destroy_connection(1, "again"), 0);
}

TEST_F(connection_table_test, lost_socket_leaves_at_once_in_town_and_stays_in_a_dungeon)
{
    // The grid is indexed y first while a worldpos starts with x, so Ranger at {1, 0, 0} stands on
    // wild_grid[0][1], in the wild. Delver is five levels below the town, and that is enough to
    // keep him in the game.
    wild_grid[0][0].terrain = 10;   // a town
    wild_grid[0][1].terrain = 0;
    wild_grid[0][1].level = 5;
    add_player(0, "Townie", "a", "1.1.1.1", worldpos{0, 0, 0});
    add_player(1, "Delver", "b", "1.1.1.1", worldpos{0, 0, -5});
    add_player(2, "Ranger", "c", "1.1.1.1", worldpos{1, 0, 0});

    connection_lost(0);
    EXPECT_EQ(connections[0].state, CS_FREE);
    connection_lost(1);
    connection_lost(2);
    EXPECT_EQ(connections[1].state, CS_PLAY);
    EXPECT_EQ(connections[2].state, CS_PLAY);
    // The connection goes on playing without a socket; -1 marks that it is gone.
    EXPECT_EQ(connections[1].write_buf.sock, -1);
    EXPECT_EQ(NumPlayers, 2);

    // Fifteen seconds of game time later both are gone.
    turn += TIMEOUT_PLAY * cfg.fps + 1;
    check_connections();
    EXPECT_EQ(connections[1].state, CS_FREE);
    EXPECT_EQ(connections[2].state, CS_FREE);
    EXPECT_EQ(NumPlayers, 0);
}

TEST_F(connection_table_test, playing_time_out_names_the_account_and_saves_only_its_character)
{
    temp_dir dir;
    // The log lines go to standard output, so a child is used to catch them. The state is printed
    // there as well, because changes made in the child do not reach this process.
    child_result r = run_in_child([&] {
        add_player(0, "Hero", "alice", "1.1.1.1");
        add_player(1, "Other", "bob", "1.1.1.1");
        // Puts the last activity of Other ahead of the clock, so the same check that drops Hero
        // passes him over.
        connections[1].activity_turn = turn + 100000;
        turn += TIMEOUT_PLAY * cfg.fps + 1;
        check_connections();
        std::printf("state %u %u players %d\n", connections[0].state, connections[1].state, NumPlayers);
    });
    EXPECT_NE(r.out.find("Goodbye Hero(Acct)=alice@box (\"Acct mysteriously disappeared!\")"),
              std::string::npos)
        << r.out;
    // State 0 is the freed connection of Hero and 8 the one of Other, who is still playing and is
    // now the single player.
    EXPECT_NE(r.out.find("state 0 8 players 1"), std::string::npos);
    // Only the leaving character is saved (the writer is not there yet, so
    // the attempt is reported); the other stays untouched.
    EXPECT_NE(r.out.find("Character Hero could not be saved at leave"), std::string::npos);
    EXPECT_EQ(r.out.find("Character Other"), std::string::npos);
}

TEST_F(connection_table_test, leave_script_calls_get_the_name_as_an_argument)
{
    script_startup();
    // The three script functions note what they are given in a table that is read back below. They
    // are defined after script_startup, which has to make the Lua state first.
    exec_lua(0, "left = {} function player_leaves(n, id, name, t) left[1] = name end "
                "function player_has_left(n, id, name, t) left[2] = n .. ',' .. id end "
                "function last_player_has_left(n, id, name, t) left[3] = n .. ',' .. id end");
    // The quote, the bracket and the two dashes would end a string and begin a comment if the name
    // were pasted into Lua source. Passed as an argument it arrives unchanged.
    add_player(0, "O'Brien\")--", "a", "1.1.1.1");
    destroy_connection(0, "bye");
    EXPECT_EQ(eval_lua_string(0, "return left[1]"), "O'Brien\")--");
    // The two later calls get the old index 1, but -1 as the id and not the 100 that add_player
    // gave.
    EXPECT_EQ(eval_lua_string(0, "return left[2]"), "1,-1");
    EXPECT_EQ(eval_lua_string(0, "return left[3]"), "1,-1");
}

TEST_F(connection_table_test, ban_connection_bans_the_players_address)
{
    add_player(0, "Hero", "alice", "10.9.8.7");
    // The first argument is the player's index, 1, and not his connection slot, 0. A time of zero
    // or less bans nobody.
    ban_connection(1, 0);
    EXPECT_FALSE(is_address_banned("10.9.8.7"));
    ban_connection(1, -3);
    EXPECT_FALSE(is_address_banned("10.9.8.7"));
    ban_connection(7, 10);   // no such player
    // The empty list also shows that the two calls before left no entry behind.
    EXPECT_EQ(ban_list, nullptr);
    // A ban of 2 lasts through one countdown and ends with the second: 2, 1, 0.
    ban_connection(1, 2);
    EXPECT_TRUE(is_address_banned("10.9.8.7"));
    ban_countdown();
    EXPECT_TRUE(is_address_banned("10.9.8.7"));
    ban_countdown();
    EXPECT_FALSE(is_address_banned("10.9.8.7"));
}

}  // namespace
