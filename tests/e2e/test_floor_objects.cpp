// Objects and gold on the floors the real server makes: a dungeon master
// (who is shown every object on his panel and in the floor's overview) goes down the start town's
// staircase on a new world, and his map shows object and gold symbols.
#include "e2e/town_walker.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Symbols of objects that no feature of the shipped data is drawn with
// (only a few rare mimics among the monsters share '?', '!' and '|'). Gold
// is '$' (a few coin-like monsters share it).
bool is_object_symbol(char ch)
{
    return ch && std::strchr("?!-[]/(\\{})|", ch) != nullptr;
}

struct floor_seen {
    bool objects = false, gold = false, failed = false;
    std::string report;
};

floor_seen descend_and_look()
{
    floor_seen out;
    game_server_process s;
    if (!make_master_account(s, "Master", "road-pw") || !s.start()) {
        out.failed = true;
        out.report = "the server did not start\n" + s.log();
        return out;
    }
    walker master(s);
    if (!enter_as(master, "master", "Master", "Master") || !go_down(master, town_rows())) {
        out.failed = true;
        out.report = "the master did not get down\n" + master.screen() + s.log();
        return out;
    }
    // The panel, and the overview of the whole floor that the descent asked
    // for (one symbol for three by three grids).
    auto look = [&] {
        auto see = [&](char ch) {
            out.objects |= is_object_symbol(ch);
            out.gold |= ch == '$';
        };
        for (int y = MAP_TOP; y <= MAP_BOTTOM; y++)
            for (int x = MAP_LEFT; x <= MAP_RIGHT; x++)
                see(master.m.c[y][x]);
        for (int r = 1; r < OVERVIEW_ROWS - 1; r++)
            for (int j = 1; j < 67; j++)
                see(master.m.ov[r][j]);
        return out.objects && out.gold;
    };
    master.read_for(look, 3000);
    out.report = master.screen();
    return out;
}

// The panel holds a third of the floor's width and height: a few new worlds
// (a few trips down) are tried until both kinds have been seen.
TEST(FloorObjects, ObjectAndGoldSymbolsAppearOnTheFloorsBelowTheTown)
{
    ASSERT_FALSE(town_rows().empty()) << "the town template could not be read";
    bool objects = false, gold = false;
    std::string report;
    for (int trip = 0; trip < 5 && !(objects && gold); trip++) {
        floor_seen f = descend_and_look();
        ASSERT_FALSE(f.failed) << f.report;
        objects |= f.objects;
        gold |= f.gold;
        report += f.report;
    }
    EXPECT_TRUE(objects) << "no object symbol on any floor\n" << report;
    EXPECT_TRUE(gold) << "no gold on any floor\n" << report;
}

}  // namespace
