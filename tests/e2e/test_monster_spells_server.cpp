// Monster spells through the real server: in a test copy of the start town
// whose town races stand still, never strike and cast a magic missile at
// every chance, a new character stands by the arrival spot. The monsters on
// the road a few grids away cast at him: his client reads the spell's damage
// message, the hit-point packets fall, and he dies of it.
#include "e2e/hunting_town.h"
#include "e2e/road_client.h"
#include "support/game_server_process.h"
#include "support/packet_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr uint8_t HP_PACKET = 24;       // mhp, chp
constexpr uint8_t MESSAGE_PACKET = 46;

TEST(MonsterSpellsServer, TownCastersHitAStandingCharacterFromAfar)
{
    game_server_process s;
    s.copy_library = false;
    ASSERT_TRUE(write_hunting_town(s.dir.file("lib")));
    ASSERT_TRUE(make_town_races_fighters(s.dir.file("lib"), "HIT:HURT:1d1",
                                         {"F:NEVER_MOVE | NEVER_BLOW", "S:1_IN_1 | MISSILE"}));
    ASSERT_TRUE(s.start()) << s.log();
    ASSERT_TRUE(prepare_account(s.dir.path, "Target", 0));

    proto_client c;
    uint8_t choice;
    ASSERT_TRUE(enter_game_as(c, s.game_port, "target", "Target", "Standing", &choice)) << s.log();
    std::string seen;
    // He stands and waits, keeping his connection alive as a waiting
    // client does: a silent one is dropped after a while, which on a busy
    // machine can come before the monsters have killed him.
    ASSERT_TRUE(take_until_closed_waiting(c, &seen, 180000)) << s.log();

    std::vector<int> hp;
    int missiles = 0, blows = 0;
    for (const std::string &p : packets_of(seen)) {
        if ((uint8_t)p[0] == HP_PACKET && p.size() >= 5)
            hp.push_back((int16_t)be16(p, 3));
        if ((uint8_t)p[0] != MESSAGE_PACKET || p.size() < 2)
            continue;
        std::string m = p.substr(1, p.size() - 2);
        missiles += m.find(" casts a magic missile of \xffo") != std::string::npos;
        blows += m.find(" hits you") != std::string::npos;
    }
    EXPECT_GT(missiles, 0) << seen;
    EXPECT_EQ(blows, 0);
    ASSERT_GE(hp.size(), 2u);
    EXPECT_LT(hp.back(), hp.front());
    EXPECT_TRUE(s.wait_for_log("Standing (1) was killed")) << s.log();
}

} // namespace
