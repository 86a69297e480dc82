/*
 * Checks the timed list of banned addresses by adding entries, looking them up and counting them
 * down a minute at a time until they expire. The list is global to the process, so a test either
 * starts from clear_bans() or works in a child process, whose printed lines are compared as well.
 */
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

// A second ban of an address keeps one entry, for the longer time: one
// countdown past the shorter one still bans, and one lift ends it.
TEST(Bans, SecondBanKeepsOneEntry)
{
    clear_bans();
    ban_address("10.9.8.7", 5);
    ban_address("10.9.8.7", 30);
    ban_address("10.9.8.7", 2);
    ban_address("a.very.long.host.name.example", 5);
    ban_address("a.very.long.host.name.other", 5);   // the same 19 characters
    int entries = 0;
    for (ban_entry_type *e = ban_list; e; e = e->next)
        entries++;
    EXPECT_EQ(entries, 2);
    for (int i = 0; i < 29; i++)
        ban_countdown();
    EXPECT_TRUE(is_address_banned("10.9.8.7"));
    EXPECT_FALSE(is_address_banned("a.very.long.host.na"));
    ban_countdown();
    EXPECT_FALSE(is_address_banned("10.9.8.7"));
    EXPECT_EQ(ban_list, nullptr);
}

} // namespace
