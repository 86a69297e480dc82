#include "core/bans.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

namespace {

TEST(Bans, CountdownLiftsInTurn)
{
    child_result r = run_in_child([] {
        ban_address("10.1.2.3", 60);
        ban_address("192.0.2.7", 120);
        ban_address("198.51.100.1", 0);
        ban_address("198.51.100.2", -5);
        for (int i = 0; i < 60; i++)
            ban_countdown();
        std::printf("[%d%d]", is_address_banned("10.1.2.3"), is_address_banned("192.0.2.7"));
        for (int i = 0; i < 60; i++)
            ban_countdown();
        std::printf("[%d]", is_address_banned("192.0.2.7"));
    });
    EXPECT_EQ(r.out, "Banned connections from 10.1.2.3 for 60 minutes\n"
                     "Banned connections from 192.0.2.7 for 120 minutes\n"
                     "Unbanning connections from 10.1.2.3\n"
                     "[01]"
                     "Unbanning connections from 192.0.2.7\n"
                     "[0]");
}

TEST(Bans, ExactMatchOnly)
{
    clear_bans();
    ban_address("127.0.0.9", 1);
    EXPECT_TRUE(is_address_banned("127.0.0.9"));
    EXPECT_FALSE(is_address_banned("127.0.0.9 "));
    EXPECT_FALSE(is_address_banned("127.0.0.90"));
    ban_address("a.very.long.host.name.example", 5); // cut to 19 characters
    EXPECT_TRUE(is_address_banned("a.very.long.host.na"));
    clear_bans();
}

} // namespace
