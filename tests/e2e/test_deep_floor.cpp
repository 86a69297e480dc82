// A deep first floor through the real server: a test copy of the library
// lets the start town's cellars begin at depth 40, and nearly every room try
// is an unusual one (pits, nests, vaults, caves). A dungeon master goes down
// the town's staircase and is shown the new floor's map with the monsters on
// his panel.
#include "e2e/town_walker.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Copies the shipped library into lib; the start town's dungeon kind (30)
// gets levels 40 to 127.
bool write_deep_cellars(const std::string &lib)
{
    std::string copy = "cp -r '" + std::string(QUORVEX_SOURCE_DIR) + "/lib' '" + lib + "'";
    if (std::system(copy.c_str()) != 0)
        return false;
    std::string path = lib + "/game/d_info.txt";
    std::ifstream in(path);
    std::vector<std::string> lines;
    std::string line;
    bool in_cellars = false, changed = false;
    while (std::getline(in, line)) {
        if (line.rfind("N:", 0) == 0)
            in_cellars = line.rfind("N:30:", 0) == 0;
        if (in_cellars && line.rfind("W:", 0) == 0) {
            line = "W:40:127:1:0:14:160";
            changed = true;
        }
        lines.push_back(line);
    }
    std::ofstream out(path, std::ios::trunc);
    for (const std::string &l : lines)
        out << l << "\n";
    return changed && out.good();
}

int monsters_on_panel(const walker &w)
{
    int n = 0;
    for (int y = MAP_TOP; y <= MAP_BOTTOM; y++)
        for (int x = MAP_LEFT; x <= MAP_RIGHT; x++)
            n += std::isalpha((unsigned char)w.m.c[y][x]) != 0;
    return n;
}

// Walls, floor and the master himself: a panel of a real floor.
bool panel_is_a_floor(const walker &w)
{
    int walls = 0, floors = 0, sy, sx;
    for (int y = MAP_TOP; y <= MAP_BOTTOM; y++)
        for (int x = MAP_LEFT; x <= MAP_RIGHT; x++) {
            walls += w.m.c[y][x] == '#';
            floors += w.m.c[y][x] == '.';
        }
    return walls > 0 && floors > 0 && w.m.player(&sy, &sx);
}

// How one descent went.
enum class descent { monsters, none, failed };

descent descend_and_look(std::string *report)
{
    game_server_process s;
    s.copy_library = false;
    s.extra_config = "DUN_UNUSUAL = 1\n";
    if (!write_deep_cellars(s.dir.file("lib")) || !make_master_account(s, "Master", "road-pw") ||
        !s.start()) {
        *report = "the server did not start\n" + s.log();
        return descent::failed;
    }
    walker master(s);
    if (!enter_as(master, "master", "Master", "Master") || !go_down(master, town_rows())) {
        *report = "the master did not get down\n" + master.screen() + s.log();
        return descent::failed;
    }
    depth_info d;
    if (!master.depth(&d) || d.wz != -1) {
        *report = "no depth packet for the first floor\n" + s.log();
        return descent::failed;
    }
    if (!master.read_for([&] { return panel_is_a_floor(master); }, 5000)) {
        *report = "the floor's map did not come\n" + master.screen();
        return descent::failed;
    }
    bool seen = master.read_for([&] { return monsters_on_panel(master) > 0; }, 3000);
    *report = master.screen();
    // The floor was built at its depth without a refused plan or a carving
    // that never ended.
    std::string log = s.log();
    if (log.find("is refused") != std::string::npos ||
        log.find("the caverns could not be carved") != std::string::npos) {
        *report = "the floor's generation went wrong\n" + log;
        return descent::failed;
    }
    return seen ? descent::monsters : descent::none;
}

// A panel may happen to hold no monster; a new world, with a new floor, is
// tried then, three times at most.
TEST(DeepFloor, AMasterGoesDownToAFloorOfUnusualRoomsAndSeesItsMonsters)
{
    ASSERT_FALSE(town_rows().empty()) << "the town template could not be read";
    std::string report;
    descent d = descent::none;
    for (int attempt = 0; attempt < 3 && d == descent::none; attempt++)
        d = descend_and_look(&report);
    EXPECT_EQ(d, descent::monsters) << report;
}

} // namespace
