// Monster blows through the real server: in a test copy of the start town
// whose town races walk straight at a player and hit hard, a new character
// stands still by the arrival spot. The monsters come up and hit him; his
// client is told so, the hit-point packets fall, and he dies of it.
#include "e2e/hunting_town.h"
#include "e2e/road_client.h"
#include "support/game_server_process.h"
#include "support/packet_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr uint8_t HP_PACKET = 24;       // mhp, chp
constexpr uint8_t MESSAGE_PACKET = 46;

// The current hit points of every hit-point packet, in order.
std::vector<int> hit_points(const std::vector<std::string> &packets)
{
    std::vector<int> out;
    for (const std::string &p : packets)
        if ((uint8_t)p[0] == HP_PACKET && p.size() >= 5)
            out.push_back((int16_t)be16(p, 3));
    return out;
}

TEST(MonsterBlowsServer, TownMonstersWalkUpAndHitUntilTheCharacterDies)
{
    game_server_process s;
    s.copy_library = false;
    ASSERT_TRUE(write_hunting_town(s.dir.file("lib")));
    ASSERT_TRUE(make_town_races_fighters(s.dir.file("lib"), "HIT:HURT:3d4"));
    ASSERT_TRUE(s.start()) << s.log();
    ASSERT_TRUE(prepare_account(s.dir.path, "Quarry", 0));

    proto_client c;
    uint8_t choice;
    ASSERT_TRUE(enter_game_as(c, s.game_port, "quarry", "Quarry", "Fodder", &choice)) << s.log();
    std::string seen;
    // He stands and waits, keeping his connection alive as a waiting
    // client does: a silent one is dropped after a while, which on a busy
    // machine can come before the monsters have killed him.
    ASSERT_TRUE(take_until_closed_waiting(c, &seen, 180000)) << s.log();

    std::vector<std::string> packets = packets_of(seen);
    std::vector<std::string> said;
    for (const std::string &p : packets)
        if ((uint8_t)p[0] == MESSAGE_PACKET && p.size() >= 2)
            said.push_back(p.substr(1, p.size() - 2));
    int hits = 0;
    for (const std::string &m : said)
        hits += m.find(" hits you for \xffr") != std::string::npos;
    EXPECT_GT(hits, 0) << seen;

    std::vector<int> hp = hit_points(packets);
    ASSERT_GE(hp.size(), 2u);
    EXPECT_LT(hp.back(), hp.front());
    EXPECT_LT(hp.back(), 0);
    // The death line names the killer ("killed by", or "annihilated by"
    // after a blow far past the last hit point).
    EXPECT_NE(std::find(said.begin(), said.end(), "\xffRYou die."), said.end());
    EXPECT_TRUE(s.wait_for_log("Fodder (1) was killed")) << s.log();
}

} // namespace
