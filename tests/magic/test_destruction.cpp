// Destruction, earthquakes, wipes and room lighting on fixture levels.
#include "project_fixture.h"

#include "core/packets_out.h"
#include "core/protocol.h"
#include "magic/area.h"
#include "magic/effects.h"
#include "monster/monster_race.h"
#include "player/skills.h"
#include "world/grid_special.h"
#include "world/level_util.h"
#include "world/towns.h"

#include <map>

namespace {

// Puts Ann, player 1, at (20, 20) on a grass level with four test races: 1 is plain, 2 is held to
// its place and 3 walks through walls. The tests run an area effect under a fixed random seed and
// then compare grids, monsters and messages. Since outcomes depend on chance, they check one seed
// for bounds or run several and look at what holds for them all.
class destruction : public ProjectTest {
protected:
    player_type *ann = nullptr;
    void SetUp() override
    {
        ProjectTest::SetUp();
        clear_races(4);
        for (int r = 0; r < 4; r++) {
            r_info[r].d_char = 'o';
            r_info[r].d_attr = 1;
        }
        r_info[2].flags9 = RF9_IM_TELE;
        r_info[3].flags2 = RF2_PASS_WALL;
        for (int f : {FEAT_MAGMA, FEAT_QUARTZ})
            world_feature_flags[f] = 0;
        // Grass at level 5 keeps the sector out of the protection that towns and their
        // surroundings have, so the effects work by default.
        wild_grid[here.wy][here.wx].terrain = TERRAIN_GRASS;
        wild_grid[here.wy][here.wx].level = 5;
        open_level();
        ann = onlooker("Ann", 20, 20);
        ann->id = 1;
        ann->store_num = -1;
        // With 1000 hit points even the worst crushing, 300, leaves her alive, and the loss can be
        // read straight from chp. Monsters get 1000 for the same reason.
        ann->mhp = ann->chp = 1000;
    }
    int monster(int race, int y, int x)
    {
        int m = monster_at(race, y, x);
        monster_list[m].hp = monster_list[m].max_hp = 1000;
        return m;
    }
    std::vector<std::string> said(const packet_capture &cap) { return messages_of(cap.bytes()); }
    // The features of the square of radius r about (y, x), row by row.
    std::vector<int> features(int y, int x, int r)
    {
        // A radius of 10 gives 21 by 21, or 441 entries. Nothing is clipped, so the caller must
        // keep the square inside the cave.
        std::vector<int> out;
        for (int gy = y - r; gy <= y + r; gy++)
            for (int gx = x - r; gx <= x + r; gx++)
                out.push_back(cave[gy][gx].feature);
        return out;
    }
    // Ann alone in a pocket of granite: her grid is the only floor about.
    void pocket()
    {
        // The walls cover every neighbour of her grid. Her own grid is opened last, because the
        // loop has just filled it as well.
        for (int y = 18; y <= 22; y++)
            for (int x = 18; x <= 24; x++)
                set_grid_feature(cave, y, x, FEAT_GRANITE);
        set_grid_feature(cave, 20, 20, FEAT_FLOOR);
    }
};

TEST_F(destruction, ProtectedPlacesStayAsTheyAre)
{
    // The rows separate two kinds of protection: a town and its surroundings refuse the wipe too,
    // while the floor flag stops destruction and quakes but lets the wipe through.
    struct place_case {
        const char *name;
        int16_t terrain;
        uint16_t level;
        bool floor_flag;   // a dungeon floor with the no-destruction flag
        bool wiped;        // a wipe still works there
    } cases[] = {
        {"a town", TERRAIN_TOWN, 0, false, false},
        {"next to a town", TERRAIN_GRASS, 2, false, false},
        {"a floor that forbids destruction", TERRAIN_GRASS, 5, true, true},
    };
    for (const place_case &k : cases) {
        SCOPED_TRACE(k.name);
        fresh();
        wild_grid[here.wy][here.wx].terrain = k.terrain;
        wild_grid[here.wy][here.wx].level = k.level;
        // The order matters: the dungeon must exist before its first floor can be opened, and the
        // flag is set on that floor's own record. From here on, here names the floor and no longer
        // the surface.
        if (k.floor_flag) {
            worldpos sector = here;
            adddungeon(&sector, 1, 3, 0, 0, "", "", false, 0);
            here = {sector.wx, sector.wy, -1};
            open_level();
            find_stack_floor(&here)->flags |= LF_NO_DESTROY;
        }
        for (int x = 30; x <= 50; x++)
            set_grid_feature(cave, 30, x, FEAT_GRANITE);
        // The picture is taken once the granite is laid, so it holds both wall and floor, and a
        // change in either direction would show.
        std::vector<int> before = features(30, 40, 10);
        int m = monster(1, 31, 40);
        // Both effects are random, so one quiet seed would prove little. The area must be
        // unchanged after all five.
        for (uint32_t seed = 1; seed <= 5; seed++) {
            rand_quick_guard g(seed);
            destroy_area(&here, 30, 40, 10, true, 0);
            earthquake(&here, 30, 40, 10);
        }
        EXPECT_EQ(features(30, 40, 10), before);
        EXPECT_TRUE(monster_list[m].r_idx);
        // The wipe comes last because, where it works, it changes the grids just compared.
        wipe_spell(&here, 30, 40, 5);
        EXPECT_EQ(cave[30][40].feature, k.wiped ? FEAT_FLOOR : FEAT_GRANITE);
    }
}

TEST_F(destruction, DestructionBlindsUnlessResistedAndSparesWhatItMust)
{
    player_type *bob = onlooker("Bob", 20, 22);
    bob->id = 2;
    bob->resist_lite = 1;
    // Both monsters stand within the radius of 3 and differ in race, so one is removed and the
    // other stays with its grid.
    int plain = monster(1, 21, 21);
    int held = monster(2, 19, 19);
    cave[18][22].info |= CELL_VAULT;
    set_grid_feature(cave, 18, 22, FEAT_FLOOR);
    add_grid_special(&cave[22][18], SPECIAL_KEY_DOOR);
    packet_capture cap;
    packet_capture_player = 1;
    // The fixed seed makes the walls repeatable, but the blindness is checked only as a range,
    // from 11 to 20 turns.
    rand_quick_guard g(3);
    destroy_area(&here, 20, 21, 3, true, FEAT_GRASS);
    EXPECT_EQ(said(cap), (std::vector<std::string>{"There is a searing blast of light!",
                                                   "You are blind!"}));
    EXPECT_GE(ann->blind, 11);
    EXPECT_LE(ann->blind, 20);
    EXPECT_EQ(bob->blind, 0) << "he resists light";
    EXPECT_EQ(cave[20][20].feature, FEAT_FLOOR) << "her grid stays";
    // Players stand in a grid as negative numbers, so -2 is Bob, still in his place.
    EXPECT_EQ(cave[20][22].occupant, -2);
    EXPECT_EQ(cave[20][21].feature, FEAT_FLOOR) << "the centre stays";
    EXPECT_FALSE(monster_list[plain].r_idx);
    EXPECT_TRUE(monster_list[held].r_idx);
    EXPECT_EQ(cave[19][19].feature, FEAT_FLOOR) << "the grid of a monster held to its place";
    EXPECT_EQ(cave[18][22].feature, FEAT_FLOOR) << "a vault grid";
    EXPECT_EQ(cave[22][18].feature, FEAT_FLOOR) << "a key door";
    // Everything else became wall, vein or the floor asked for.
    std::map<int, int> made;
    for (int y = 17; y <= 23; y++)
        for (int x = 18; x <= 24; x++)
            if (approx_distance(20, 21, y, x) <= 3)
                made[cave[y][x].feature]++;
    // Plain floor is allowed here because the spared grids keep it. The count after the loop
    // leaves floor out and so shows that the blast really changed the area.
    for (const auto &[f, n] : made)
        EXPECT_TRUE(f == FEAT_GRANITE || f == FEAT_QUARTZ || f == FEAT_MAGMA ||
                    f == FEAT_GRASS || f == FEAT_FLOOR)
            << f;
    EXPECT_GT(made[FEAT_GRASS] + made[FEAT_GRANITE] + made[FEAT_QUARTZ] + made[FEAT_MAGMA], 10);
    // A radius no level holds is clipped to it.
    destroy_area(&here, 20, 21, 2000000000, true, 0);
}

TEST_F(destruction, CrushedWithNowhereToGo)
{
    pocket();
    // Earth skill of 45 cuts the 300 damage to a quarter, 75. The row with 44 shows that one point
    // less brings no reduction at all.
    struct crush_case {
        int earth;
        int damage;
    } cases[] = {{0, 300}, {45, 75}, {44, 300}};
    for (const crush_case &k : cases) {
        SCOPED_TRACE(k.earth);
        ann->s_info[SKILL_EARTH].value = k.earth * SKILL_STEP;
        // The quake is centred beside her; the seed that breaks her grid.
        bool hit = false;
        // Whether her grid breaks depends on the seed, so seeds are tried until one hurts her. Hit
        // points are refilled each time, which makes any value below 1000 the work of this quake
        // alone.
        for (uint32_t seed = 1; seed <= 200 && !hit; seed++) {
            ann->chp = 1000;
            packet_capture cap;
            packet_capture_player = 1;
            {
                rand_quick_guard g(seed);
                earthquake(&here, 20, 21, 1);
            }
            // The quake may have opened a wall, and then the next seed would leave her somewhere
            // to go. The pocket is closed again before the result is looked at.
            pocket();
            if (ann->chp == 1000)
                continue;
            hit = true;
            EXPECT_EQ(ann->chp, 1000 - k.damage);
            EXPECT_EQ(ann->py, 20);
            EXPECT_EQ(ann->px, 20);
            EXPECT_EQ(cave[20][20].occupant, -1);
            std::vector<std::string> m = said(cap);
            // Two messages are expected, and only the second, which carries the damage, is
            // compared word for word.
            ASSERT_EQ(m.size(), 2u);
            EXPECT_EQ(m[1], "You are severely crushed for \xffo" + std::to_string(k.damage) +
                                "\xffw damage!");
        }
        // Without this check the test would pass even if no seed ever reached her.
        EXPECT_TRUE(hit);
    }
}

TEST_F(destruction, QuakesSpareWallWalkersAndBreakOneGridInSeven)
{
    int walker = monster(3, 40, 40);
    int plain = monster(1, 40, 42);
    monster_list[plain].sleep = 30;
    int broken = 0, total = 0;
    for (uint32_t seed = 1; seed <= 30; seed++) {
        // Each seed begins on a newly opened level, so breakage does not add up. The walker is
        // entered in its grid again, with coordinates that match.
        open_level();
        cave[40][40].occupant = (int16_t)walker;
        monster_list[walker].my = 40;
        monster_list[walker].mx = 40;
        rand_quick_guard g(seed);
        earthquake(&here, 40, 41, 12);
        EXPECT_EQ(monster_list[walker].hp, 1000) << seed;
        for (int y = 29; y <= 51; y++)
            for (int x = 29; x <= 53; x++)
                if (approx_distance(40, 41, y, x) <= 12) {
                    total++;
                    // The level was all floor before the quake, so any other feature marks a
                    // broken grid.
                    broken += cave[y][x].feature != FEAT_FLOOR;
                }
        EXPECT_EQ(cave[40][41].feature, FEAT_FLOOR) << "the centre is never damaged";
    }
    // Fifteen in a hundred, less the grids monsters and players stood on.
    EXPECT_GT(broken * 100 / total, 10);
    // The grids of all thirty seeds are pooled and the division drops fractions, so the share must
    // come out from 11 to 19 percent.
    EXPECT_LT(broken * 100 / total, 20);
    EXPECT_LT(monster_list[plain].hp, 1000) << "an ordinary monster was caught";
    // The blow also wakes it: the sleep of 30 set above is gone.
    EXPECT_EQ(monster_list[plain].sleep, 0);
    // The radius is held to 12.
    open_level();
    rand_quick_guard g(1);
    earthquake(&here, 30, 100, 40);
    // The columns run from 60, which is 40 grids from the centre, to 87, which is 13 away and the
    // first beyond a radius of 12.
    for (int x = 60; x <= 87; x++)
        EXPECT_EQ(cave[30][x].feature, FEAT_FLOOR) << x;
}

TEST_F(destruction, WipeLeavesMonstersHeldToTheirPlace)
{
    for (int y = 28; y <= 32; y++)
        for (int x = 38; x <= 42; x++) {
            set_grid_feature(cave, y, x, FEAT_GRANITE);
            cave[y][x].info |= CELL_ROOM;
        }
    // The four neighbours of the centre each hold one case: a plain monster on the left, a held
    // one on the right, an object above and a vault grid below.
    int held = monster(2, 30, 41);
    int plain = monster(1, 30, 39);
    int o = drop(add_kind("stone", TV_BOTTLE, 1), 29, 40);
    set_grid_feature(cave, 29, 40, FEAT_FLOOR);
    cave[31][40].info |= CELL_VAULT;
    wipe_spell(&here, 30, 40, 1);
    EXPECT_EQ(cave[30][40].feature, FEAT_FLOOR);
    // A wiped grid also stops being part of the room, while the held monster's grid keeps both its
    // wall and its room mark.
    EXPECT_FALSE(cave[30][40].info & CELL_ROOM);
    EXPECT_EQ(cave[30][41].feature, FEAT_GRANITE) << "left wholly alone";
    EXPECT_TRUE(cave[30][41].info & CELL_ROOM);
    EXPECT_TRUE(monster_list[held].r_idx);
    EXPECT_FALSE(monster_list[plain].r_idx);
    EXPECT_FALSE(o_list[o].k_idx);
    EXPECT_EQ(cave[31][40].feature, FEAT_GRANITE) << "a vault grid";
    EXPECT_EQ(cave[28][40].feature, FEAT_GRANITE) << "outside the radius";
}

TEST_F(destruction, RoomsLightUpToTheirLimit)
{
    // A room of 40 by 60 grids: more than one flood can hold.
    for (int y = 5; y < 45; y++)
        for (int x = 5; x < 65; x++)
            cave[y][x].info |= CELL_ROOM;
    move(ann, 10, 10);
    // The room has 2400 grids and one flood takes 1536, so the light has to stop partway.
    lite_room(1, &here, 10, 10);
    int lit_grids = 0, marked = 0;
    for (int y = 0; y < MAX_HGT; y++)
        for (int x = 0; x < MAX_WID; x++) {
            lit_grids += lit(y, x);
            // The flood marks grids while it works. Both the marks and the player's list must be
            // empty afterwards, even when the limit cut it short.
            marked += (cave[y][x].info & CELL_TEMP) != 0;
        }
    EXPECT_EQ(lit_grids, 1536);
    EXPECT_EQ(marked, 0);
    EXPECT_EQ(ann->temp_n, 0);
    EXPECT_TRUE(lit(10, 10));
    EXPECT_FALSE(lit(44, 64)) << "the far corner stays dark";
    // Starting from the same grid, the darkening reaches every grid that was lit, although it
    // could not cover the whole room either.
    unlite_room(1, &here, 10, 10);
    for (int y = 5; y < 45; y++)
        for (int x = 5; x < 65; x++)
            ASSERT_FALSE(lit(y, x)) << y << "," << x;
    // The room is dark at this point, so any light at (10, 10) would have to come from this call.
    lite_room(2, &here, 10, 10);   // no such player: nothing
    EXPECT_FALSE(lit(10, 10));
}

TEST_F(destruction, ALitRoomReachesAnotherPlayersMap)
{
    // The drawing starts at (10, 10), so the walls are rows 10 and 14 and columns 10 and 16. The
    // room mark set next covers walls as well as floor.
    draw({"#######", "#.....#", "#.....#", "#.....#", "#######"}, 10, 10);
    for (int y = 10; y <= 14; y++)
        for (int x = 10; x <= 16; x++)
            cave[y][x].info |= CELL_ROOM;
    move(ann, 12, 12);
    player_type *bob = place("Bob", 12, 15);
    bob->id = 2;
    for (player_type *p : {ann, bob}) {
        p->f_attr[FEAT_FLOOR] = 1;
        p->f_char[FEAT_FLOOR] = '.';
        p->f_attr[FEAT_GRANITE] = 2;
        p->f_char[FEAT_GRANITE] = '#';
    }
    // Bob's view is worked out before recording starts, so packets from this update are not taken
    // for an effect of the light.
    update(bob);
    record_map_packets = true;
    recorded_map_packet_count = 0;
    packet_capture cap;
    EXPECT_TRUE(lite_area(1, 10, 1));
    record_map_packets = false;
    std::vector<std::string> m = said(cap);
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m[0], "You are surrounded by a white light.");
    EXPECT_TRUE(lit(11, 11));
    EXPECT_TRUE(lit(13, 16)) << "the room's wall";
    int bob_grids = 0;
    // The count is held to the size of the array too, so the loop cannot read past the stored
    // packets.
    for (int i = 0; i < recorded_map_packet_count && i < RECORDED_MAP_PACKETS_MAX; i++)
        bob_grids += recorded_map_packets[i].Ind == 2 &&
                     recorded_map_packets[i].type == PKT_MAP_GRID;
    EXPECT_GT(bob_grids, 0);
    // Darkness: the floor is forgotten by the caster.
    ann->blind = 5;
    packet_capture dark;
    EXPECT_TRUE(unlite_area(1, 10, 1));
    EXPECT_TRUE(said(dark).empty()) << "a blind caster reads nothing";
    EXPECT_FALSE(lit(11, 11));
}

}  // namespace
