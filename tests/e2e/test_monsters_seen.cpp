// Monsters as two characters see them through the real server: a dungeon
// master and a player go down a staircase of the start town, two grids from
// where they arrive, into the cellars, whose floor is made with its
// monsters. The master's map shows every
// monster on his panel; the player's shows only those he perceives, and each
// of those the master's shows too.
#include "e2e/road_dungeon.h"
#include "e2e/town_walker.h"

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <unistd.h>

namespace {

bool is_monster_symbol(char ch)
{
    return std::isalpha((unsigned char)ch) != 0;
}

// The monster symbol the walker's screen shows at the level grid, 0 when the
// grid is off his panel or shows none.
char monster_at(const walker &w, int y, int x)
{
    int sy = y - w.prt_y, sx = x - w.prt_x;
    if (sy < MAP_TOP || sy > MAP_BOTTOM || sx < MAP_LEFT || sx > MAP_RIGHT)
        return 0;
    char ch = w.m.c[sy][sx];
    return is_monster_symbol(ch) ? ch : 0;
}

bool on_panel(const walker &w, int y, int x)
{
    int sy = y - w.prt_y, sx = x - w.prt_x;
    return sy >= MAP_TOP && sy <= MAP_BOTTOM && sx >= MAP_LEFT && sx <= MAP_RIGHT;
}

// Level grids of the monsters one walker shows.
std::vector<std::pair<int, int>> monsters_shown(const walker &w)
{
    std::vector<std::pair<int, int>> out;
    for (int sy = MAP_TOP; sy <= MAP_BOTTOM; sy++)
        for (int sx = MAP_LEFT; sx <= MAP_RIGHT; sx++)
            if (is_monster_symbol(w.m.c[sy][sx]))
                out.push_back({sy + w.prt_y, sx + w.prt_x});
    return out;
}

// A monster the master shows on a grid of the player's panel where the
// player shows none.
bool master_sees_more(const walker &master, const walker &player)
{
    for (auto [y, x] : monsters_shown(master))
        if (on_panel(player, y, x) && !monster_at(player, y, x))
            return true;
    return false;
}

// Every monster the player shows on the master's panel, the master shows.
bool master_shows_all_the_player_sees(const walker &master, const walker &player)
{
    for (auto [y, x] : monsters_shown(player))
        if (on_panel(master, y, x) && monster_at(master, y, x) != monster_at(player, y, x))
            return false;
    return true;
}

// How one descent on a new world went.
enum class descent { differ, same, failed };

// Both characters go down on a new world, and both maps are read for a few
// seconds until the master shows a monster on the player's panel that the
// player does not.
descent descend_and_watch(std::string *report)
{
    game_server_process s;
    s.copy_library = false;
    if (!write_test_town(s.dir.file("lib"), {}, {{road_dungeon::STAIR_Y, road_dungeon::STAIR_X, '>'}}) ||
        !make_master_account(s, "Master", "road-pw") || !s.start()) {
        *report = "the server did not start\n" + s.log();
        return descent::failed;
    }
    const std::vector<std::string> rows = road_dungeon::cellar_town_rows();
    // One after the other, so that each is alone on the town's map when his
    // colour is taken.
    walker player(s), master(s);
    if (!enter_as(player, "walker", "Walker", "Strider") || !go_down(player, rows)) {
        *report = "the player did not get down\n" + player.screen() + s.log();
        return descent::failed;
    }
    if (!enter_as(master, "master", "Master", "Master") || !go_down(master, rows)) {
        *report = "the master did not get down\n" + master.screen() + s.log();
        return descent::failed;
    }

    bool differ = false;
    for (int round = 0; round < 10 && !differ; round++) {
        size_t had = player.seen.size();
        player.read_for([&] { return player.seen.size() > had; }, 200);
        differ = master.read_for([&] { return master_sees_more(master, player); }, 400);
    }
    *report = "master (" + std::to_string(monsters_shown(master).size()) + " monsters shown):\n" +
              master.screen() + "player (" + std::to_string(monsters_shown(player).size()) +
              " monsters shown):\n" + player.screen();
    if (!differ)
        return descent::same;
    // Each monster the player shows is on the master's map too. The two
    // maps are read in turns until they agree: a monster that moved shows
    // at its new grid on the map read last and at its old one on the other.
    bool agree = false;
    for (int round = 0; round < 30 && !agree; round++) {
        player.read_for([] { return false; }, 100);
        agree = master.read_for([&] { return master_shows_all_the_player_sees(master, player); },
                                100);
    }
    if (!agree) {
        *report = "the player shows a monster the master does not\n" + *report;
        return descent::failed;
    }
    return descent::differ;
}

// A floor may hold no monster on their panel (wanderers come only every two
// minutes or so); a new world, with a new floor, is tried then, three times
// at most.
TEST(MonstersSeen, TheMasterSeesHisPanelsMonstersThePlayerOnlyThoseHePerceives)
{
    ASSERT_FALSE(town_rows().empty()) << "the town template could not be read";
    std::string report;
    descent d = descent::same;
    for (int attempt = 0; attempt < 3 && d == descent::same; attempt++)
        d = descend_and_watch(&report);
    EXPECT_EQ(d, descent::differ) << report;
}

} // namespace
