// A fight through the real server: a test copy of the start town puts a
// monster beside the arrival spot, and the only race ever drawn is a slime
// that never moves nor strikes back. The character walks into it
// until it dies; the client reads the blows' messages, the health bar, the
// kill and the experience that comes with it.
#include "e2e/fight_town.h"
#include "e2e/town_walker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using fight_town::ARRIVE_X;
using fight_town::ARRIVE_Y;
using fight_town::health_bar_after;
using fight_town::write_fight_town;

int32_t be32(const std::string &s, size_t at)
{
    return (int32_t)(((uint32_t)(uint8_t)s[at] << 24) | ((uint32_t)(uint8_t)s[at + 1] << 16) |
                     ((uint32_t)(uint8_t)s[at + 2] << 8) | (uint32_t)(uint8_t)s[at + 3]);
}

// An experience packet (22: level, maximum, experience, next level) at or
// after from with experience above 0 for a character of level 1 to 5.
bool experience_after(const std::string &s, size_t from)
{
    for (size_t i = from; i + 15 <= s.size(); i++) {
        if ((uint8_t)s[i] != 22)
            continue;
        int lev = be16(s, i + 1);
        int32_t max_exp = be32(s, i + 3), exp = be32(s, i + 7);
        if (lev >= 1 && lev <= 5 && exp > 0 && exp < 1000 && max_exp >= exp)
            return true;
    }
    return false;
}

TEST(MeleeInTown, TheCharacterFightsTheMonsterBesideHimToItsDeath)
{
    game_server_process s;
    ASSERT_TRUE(write_fight_town(s.dir.file("lib")));
    s.copy_library = false;
    ASSERT_TRUE(s.start()) << s.log();
    walker w(s);
    ASSERT_TRUE(w.enter("fighter", "Fighter", "Brawler")) << s.log();
    ASSERT_TRUE(w.locate()) << "the overview did not place the player";
    ASSERT_EQ(w.py, ARRIVE_Y);
    ASSERT_EQ(w.px, ARRIVE_X);

    // The slime is stupid: its death reads "destroyed" (killed when unseen).
    auto kill_after = [&](size_t mark) {
        size_t best = std::string::npos;
        for (const char *t : {"You have slain", "You have destroyed", "You have killed"})
            best = std::min(best, w.seen.find(t, mark));
        return best;
    };
    // The slime regains a hit point every hundred game turns while a bare
    // hand deals about one a blow, so it must stay small to die at all; how
    // many blows miss first is then chance. Every blow must be reported.
    size_t first_hit = std::string::npos, kill_at = std::string::npos;
    int blows = 0;
    for (int round = 0; round < 300 && kill_at == std::string::npos; round++) {
        size_t mark = w.seen.size();
        packet_builder p;
        p.u8(70).u8(6);
        ASSERT_TRUE(w.c.send(p.bytes));
        w.read_for(
            [&] {
                return w.seen.find("You hit", mark) != std::string::npos ||
                       w.seen.find("You miss", mark) != std::string::npos;
            },
            3000);
        size_t hit = w.seen.find("You hit", mark);
        if (hit != std::string::npos && first_hit == std::string::npos)
            first_hit = hit;
        blows++;
        ASSERT_EQ(w.seen.find("You die.", mark), std::string::npos) << "the harmless slime killed him";
        // The kill message may follow the blows a moment later.
        w.read_for([&] { return kill_after(mark) != std::string::npos; }, 50);
        kill_at = kill_after(mark);
    }
    ASSERT_NE(first_hit, std::string::npos) << "no blow was struck\n" << w.screen() << s.log();
    // Commands run in order, so every blow's message came before the kill's.
    int reported = 0;
    for (const char *t : {"You hit", "You miss"})
        for (size_t at = w.seen.find(t); at != std::string::npos && at < kill_at; at = w.seen.find(t, at + 1))
            reported++;
    EXPECT_GE(reported, blows) << "a blow went by without a hit or miss message";
    ASSERT_NE(kill_at, std::string::npos) << "the slime did not die\n" << w.screen();
    EXPECT_TRUE(health_bar_after(w.seen, first_hit)) << "no health bar after the first hit";
    bool exp = w.read_for([&] { return experience_after(w.seen, kill_at); }, 5000);
    EXPECT_TRUE(exp) << "no experience packet after the kill";
    // With the slime gone the next step walks onto its grid.
    EXPECT_TRUE(w.step(6)) << "the slime's grid stayed blocked";
}

} // namespace
