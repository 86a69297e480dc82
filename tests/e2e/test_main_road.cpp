// The main road against the real server program and the shipped library
// tree: a player makes an account and a character, enters the start town,
// is shown the status, the map and the pack, walks and leaves; the console
// stops the server with its state saved; the server starts again and the
// same character comes back where it was, with its pack.
#include "e2e/road_client.h"
#include "support/game_server_process.h"

#include <gtest/gtest.h>

namespace {

// What the player is shown on entering: the status (the place he stands
// in) and the pack; the map rows come with them or in the frames after.
bool entry_shown(const std::string &s)
{
    depth_info d;
    return last_depth(s, &d) && !pack_of(s).empty();
}

TEST(MainRoad, CharacterSurvivesAnOrderlyRestartWhereItWasWithItsPack)
{
    game_server_process s;
    ASSERT_TRUE(s.start()) << s.log();

    std::vector<pack_entry> pack_before;
    depth_info where_before;
    bool moved = false, map_drawn = false;
    {
        proto_client c;
        uint8_t choice = 0xEE;
        ASSERT_TRUE(enter_game_as(c, s.game_port, "roadie", "Roadie", "Wanderer", &choice))
            << s.log();
        EXPECT_EQ(choice, 3) << "a new character";

        std::string shown;
        ASSERT_TRUE(read_until(c, &shown, entry_shown, 15000))
            << "status and pack did not both come in " << shown.size() << " bytes: status "
            << last_depth(shown, &where_before) << ", pack " << pack_of(shown).size() << "\n"
            << s.log();
        map_drawn = read_until(c, &shown, map_shows_player, 15000);
        ASSERT_TRUE(map_drawn) << "no map rows showing the player came after entering\n"
                               << s.log();
        ASSERT_TRUE(last_depth(shown, &where_before));
        EXPECT_EQ(where_before.wz, 0) << "a new character starts on the surface";
        EXPECT_EQ(where_before.town, 1) << "in the start town";
        EXPECT_FALSE(where_before.name.empty());
        pack_before = pack_of(shown);
        // The kit of a new character: food, light, weapons and scrolls.
        EXPECT_GE(pack_before.size(), 4u);

        // A few steps east and west along the row the character arrived on;
        // each is one walk packet (70, direction). A new character arrives
        // near the sector's top edge, and the steps stay inside the town.
        const int dirs[] = {6, 4, 4, 6, 6, 4};
        std::string after;
        for (int d : dirs) {
            packet_builder walk;
            walk.u8(70).u8(d);
            ASSERT_TRUE(c.send(walk.bytes));
            read_until(c, &after, grid_update_shows_player, map_drawn ? 1000 : 100);
            moved = moved || grid_update_shows_player(after);
        }
        // The player is still in the game after the walk.
        depth_info d;
        read_until(c, &after, [](const std::string &) { return false; }, 200);
        if (last_depth(after, &d))
            where_before = d;
        if (!pack_of(after).empty())
            pack_before = pack_of(after);
        EXPECT_EQ(s.log().find("Goodbye Wanderer("), std::string::npos) << s.log();
    }
    // The client has gone: the server saves the character as it leaves.
    ASSERT_TRUE(s.wait_for_log("Goodbye Wanderer(")) << s.log();
    EXPECT_EQ(s.log().find("Character Wanderer could not be saved"), std::string::npos) << s.log();

    // The console's shutdown command: reply, then the state saved.
    EXPECT_EQ(s.console_command(16), 16);
    EXPECT_NE(s.wait_exit(), -1) << "the server did not stop\n" << s.log();
    EXPECT_NE(s.log().find("Server state saved"), std::string::npos) << s.log();

    size_t mark = s.log().size();
    ASSERT_TRUE(s.start()) << s.log();
    {
        proto_client c;
        uint8_t choice = 0xEE;
        ASSERT_TRUE(enter_game_as(c, s.game_port, "roadie", "Roadie", "Wanderer", &choice))
            << s.log();
        EXPECT_EQ(choice, 0) << "the character is known";
        std::string line = "Loaded character Wanderer on " + std::to_string(where_before.wx) +
                           " " + std::to_string(where_before.wy) + " " +
                           std::to_string(where_before.wz);
        EXPECT_TRUE(s.wait_for_log(line, mark)) << s.log().substr(mark);

        std::string shown;
        ASSERT_TRUE(read_until(c, &shown, entry_shown, 15000)) << s.log().substr(mark);
        depth_info where_after;
        ASSERT_TRUE(last_depth(shown, &where_after));
        EXPECT_EQ(where_after.wx, where_before.wx);
        EXPECT_EQ(where_after.wy, where_before.wy);
        EXPECT_EQ(where_after.wz, where_before.wz);
        EXPECT_EQ(where_after.name, where_before.name);
        EXPECT_EQ(pack_of(shown), pack_before);
    }
    EXPECT_TRUE(moved) << "the walk packets were taken but the character did not move";
}

}  // namespace
