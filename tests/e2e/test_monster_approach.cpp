// Monsters that hunt through the real server: a test copy of the start town
// puts awake town monsters on the road a few grids either side of the
// arrival spot. The character stands still; the map packets show a monster
// come up to him.
#include "e2e/town_walker.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The arrival spot of the shipped town template.
constexpr int ARRIVE_Y = 23, ARRIVE_X = 73;

// Copies the shipped library into lib; its town template gets awake random
// monsters on the road around the arrival spot, six and seven grids away.
bool write_hunting_town(const std::string &lib)
{
    const struct {
        int y, x;
    } spots[] = {{ARRIVE_Y, ARRIVE_X - 6}, {ARRIVE_Y, ARRIVE_X + 6}, {ARRIVE_Y - 1, ARRIVE_X - 7},
                 {ARRIVE_Y + 1, ARRIVE_X + 7}};
    int rows = 0;
    // Road with a random monster, placed awake.
    bool ok = write_town_copy(lib, {"F:m:28:2:*", "N:0"}, [&](int row, std::string &line) {
        for (const auto &s : spots)
            if (row == s.y && (int)line.size() > s.x + 2)
                line[s.x + 2] = 'm';
        rows = row + 1;
    });
    return ok && rows > ARRIVE_Y + 1;
}

// The chessboard distance from the player's symbol to the nearest monster
// symbol on the panel; INT_MAX when none is shown.
int nearest_monster(const walker &w)
{
    int sy, sx;
    if (!w.m.player(&sy, &sx))
        return INT_MAX;
    int best = INT_MAX;
    for (int y = MAP_TOP; y <= MAP_BOTTOM; y++)
        for (int x = MAP_LEFT; x <= MAP_RIGHT; x++)
            if (std::isalpha((unsigned char)w.m.c[y][x])) {
                int d = std::max(std::abs(y - sy), std::abs(x - sx));
                best = std::min(best, d);
            }
    return best;
}

TEST(MonsterApproach, AMonsterComesUpToAStandingCharacter)
{
    game_server_process s;
    s.copy_library = false;
    ASSERT_TRUE(write_hunting_town(s.dir.file("lib")));
    ASSERT_TRUE(s.start()) << s.log();
    walker w(s);
    ASSERT_TRUE(w.enter("hunted", "Hunted", "Quarry")) << s.log();

    // The monsters show on the first map, none of them next to him yet.
    ASSERT_TRUE(w.read_for([&] { return nearest_monster(w) != INT_MAX; }, 5000))
        << "no monster on the road\n" << w.screen() << s.log();
    int first = nearest_monster(w);
    EXPECT_GE(first, 2) << w.screen();

    // Standing still, he sees one come nearer and then stand beside him.
    EXPECT_TRUE(w.read_for([&] { return nearest_monster(w) < first; }, 30000))
        << "no monster came nearer than " << first << "\n" << w.screen();
    EXPECT_TRUE(w.read_for([&] { return nearest_monster(w) <= 1; }, 60000))
        << "no monster came up to him\n" << w.screen();
}

} // namespace
