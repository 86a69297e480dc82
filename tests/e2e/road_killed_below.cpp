// The road's end for a second character: he takes the start town's
// staircase down, and the monster of the floor comes at him through the
// rock and kills him. He is told of his death and the connection closes
// with the score. Every character dies for good (no ghost): his save is
// marked dead, the score file and the status port's score list hold him,
// and after a restart the same holds and his name makes a fresh character.
#include "e2e/road_dungeon.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char *const NAME = "Fallen";

bool file_holds(const std::string &path, const std::string &text)
{
    return read_file(path).find(text) != std::string::npos;
}

TEST(RoadKilledBelow, AMonsterKillsHimForGoodAndTheScoreOutlivesARestart)
{
    game_server_process s;
    s.copy_library = false;
    ASSERT_TRUE(road_dungeon::write_hunter_cellars(s.dir.file("lib"), "HIT:HURT:20d10", "10d10"));
    ASSERT_TRUE(s.start()) << s.log();
    ASSERT_TRUE(prepare_account(s.dir.path, "Mortal", 0));
    const std::string scores = s.dir.file("lib/data/scores.raw");
    const std::string killer = road_dungeon::HUNTER_NAME;

    {
        walker w(s);
        ASSERT_TRUE(enter_as(w, "mortal", "Mortal", NAME)) << s.log();
        ASSERT_TRUE(go_down(w, road_dungeon::cellar_town_rows())) << w.screen() << s.log();
        // He waits; the server closes the connection once he is dead.
        std::string rest;
        ASSERT_TRUE(take_until_closed_waiting(w.c, &rest, 180000)) << w.screen() << s.log();
        std::string seen = w.seen + rest;
        EXPECT_TRUE(was_told(seen, "\xffRYou die.")) << message_listing(seen);
        EXPECT_NE(seen.find(" by " + killer + ".\xff" "a**"), std::string::npos) << message_listing(seen);
        EXPECT_NE(seen.find("Killed by " + killer + " ("), std::string::npos) << "the quit reason";
    }
    ASSERT_TRUE(s.wait_for_log(std::string(NAME) + " (1) was killed and destroyed by " + killer))
        << s.log();
    EXPECT_TRUE(file_holds(scores, NAME)) << "the score file has no entry for him";
    std::string entry = "who=" + std::string(NAME) + "\nhow=" + killer + "\n";
    EXPECT_NE(status_report(s).find(entry), std::string::npos) << status_report(s);

    // A clean restart: the score stays, and the dead save makes no
    // character: the name starts afresh.
    ASSERT_EQ(s.console_command(16), 16);
    ASSERT_NE(s.wait_exit(), -1) << s.log();
    size_t mark = s.log().size();
    ASSERT_TRUE(s.start()) << s.log();
    EXPECT_NE(status_report(s).find(entry), std::string::npos) << status_report(s);
    EXPECT_TRUE(file_holds(scores, NAME));
    proto_client c;
    uint8_t choice = 0xEE;
    ASSERT_TRUE(enter_game_as(c, s.game_port, "mortal", "Mortal", NAME, &choice)) << s.log();
    EXPECT_EQ(choice, 3) << "a new character of the dead one's name";
    EXPECT_EQ(s.log().find(std::string("Loaded character ") + NAME, mark), std::string::npos);
}

} // namespace
