// Monsters that hunt through the real server: a test copy of the start town
// puts awake town monsters on the road a few grids either side of the
// arrival spot, or shuts them into pockets of wall with a door towards him.
// The character stands still; the map packets show a monster come up to
// him, and a pocket's door open.
#include "e2e/hunting_town.h"

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// South of the road, five pockets of building wall, each with an awake
// random monster inside and a closed door towards the road (a few town
// races cannot open doors; five make it all but certain that one can):
//     #+#
//     #m#
//     ###
constexpr int POCKETS = 5;
constexpr int POCKET_COLS[POCKETS] = {ARRIVE_X - 6, ARRIVE_X - 2, ARRIVE_X + 2, ARRIVE_X + 6,
                                      ARRIVE_X + 10};

bool write_pocket_town(const std::string &lib)
{
    std::vector<town_edit> edits;
    for (int x : POCKET_COLS)
        for (int dy = 0; dy < 3; dy++)
            for (int dx = -1; dx <= 1; dx++) {
                char ch = '#';
                if (dy == 0 && dx == 0)
                    ch = '+';
                if (dy == 1 && dx == 0)
                    ch = 'm';
                edits.push_back({ARRIVE_Y + 2 + dy, x + dx, ch});
            }
    return write_test_town(lib, {"F:m:1:2:*", "F:+:32:2", "N:0"}, edits);
}

// The chessboard distance from the player's symbol to the nearest monster
// symbol on the panel; INT_MAX when none is shown.
int nearest_monster(const screen_model &m)
{
    int sy, sx;
    if (!m.player(&sy, &sx))
        return INT_MAX;
    int best = INT_MAX;
    for (int y = MAP_TOP; y <= MAP_BOTTOM; y++)
        for (int x = MAP_LEFT; x <= MAP_RIGHT; x++)
            if (std::isalpha((unsigned char)m.c[y][x])) {
                int d = std::max(std::abs(y - sy), std::abs(x - sx));
                best = std::min(best, d);
            }
    return best;
}

int nearest_monster(const walker &w)
{
    return nearest_monster(w.m);
}

// The distance at which a monster was first shown: what came is drawn again
// packet by packet. A client slow to read may find them nearer already by
// the time it looks.
int first_sighting(const walker &w)
{
    screen_model m;
    m.own_attr = w.m.own_attr;
    size_t at = 0;
    for (const std::string &p : packets_of(w.seen)) {
        at += p.size();
        m.feed(w.seen.substr(0, at));
        if (int d = nearest_monster(m); d != INT_MAX)
            return d;
    }
    return INT_MAX;
}

TEST(MonsterApproach, AMonsterComesUpToAStandingCharacter)
{
    game_server_process s;
    s.copy_library = false;
    // The town's races walk straight at him and strike for nothing: a road
    // drawn with pack animals alone (who keep out of a healthy player's
    // sight in the open) never came up to him.
    ASSERT_TRUE(write_hunting_town(s.dir.file("lib")) &&
                make_town_races_fighters(s.dir.file("lib"), "HIT:HURT:0d0"));
    ASSERT_TRUE(s.start()) << s.log();
    walker w(s);
    ASSERT_TRUE(enter_as(w, "hunted", "Hunted", "Quarry")) << s.log();

    // The monsters show on the first map, none of them next to him yet.
    ASSERT_TRUE(w.read_for([&] { return nearest_monster(w) != INT_MAX; }, REPLY_WAIT_MS))
        << "no monster on the road\n" << w.screen() << s.log();
    int first = first_sighting(w);
    EXPECT_GE(first, 2) << w.screen();

    // Standing still, he sees one come nearer and then stand beside him.
    EXPECT_TRUE(w.read_for([&] { return nearest_monster(w) < first; }, 30000))
        << "no monster came nearer than " << first << "\n" << w.screen();
    EXPECT_TRUE(w.read_for([&] { return nearest_monster(w) <= 1; }, 60000))
        << "no monster came up to him\n" << w.screen();
}

// The pocket doors, as the client shows them: '+' closed, '\'' open.
char door_at(const walker &w, int k)
{
    int sy, sx;
    if (!w.m.player(&sy, &sx))
        return 0;
    return w.m.c[sy + 2][sx + POCKET_COLS[k] - ARRIVE_X];
}

TEST(MonsterApproach, APocketedMonsterOpensItsDoor)
{
    game_server_process s;
    s.copy_library = false;
    ASSERT_TRUE(write_pocket_town(s.dir.file("lib")));
    ASSERT_TRUE(s.start()) << s.log();
    walker w(s);
    ASSERT_TRUE(enter_as(w, "waiting", "Waiting", "Doorward")) << s.log();
    ASSERT_TRUE(w.read_for([&] { return door_at(w, 0) == '+' && door_at(w, 1) == '+'; }, REPLY_WAIT_MS))
        << "the pocket doors are not shown\n" << w.screen() << s.log();

    // Town folk open doors; shut in by walls, they come out that way. The
    // one who opened it may already stand in the doorway when the map is
    // read: a monster on the door's grid shows that it is open too.
    bool opened = w.read_for(
        [&] {
            for (int k = 0; k < POCKETS; k++) {
                char ch = door_at(w, k);
                if (ch == '\'' || std::isalpha((unsigned char)ch))
                    return true;
            }
            return false;
        },
        45000);
    EXPECT_TRUE(opened) << "no pocket door was opened\n" << w.screen() << s.log();
}

} // namespace
