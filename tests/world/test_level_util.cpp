/*
 * Checks the level helpers by setting the world's shared tables by hand, making one call and
 * reading the tables back. Most tests go through adjust_level_players, whose change to a level's
 * player count also moves its time stamp, erases artifacts, raises monsters' henc, writes log
 * lines and pages admins. The rest cover distances, level keys, the final boss's scaling, and
 * player interrupts and health bars. Tests built on the fixture must create a level, dungeon or
 * player before the call that looks it up, and they put counts and flags back between calls
 * because nothing resets them within a test.
 */
#include "world_fixture.h"

#include "monster/monster_race.h"
#include "script/script_globals.h"
#include "world/level_util.h"

#include <ctime>
#include <regex>
#include <string>
#include <vector>

namespace {

using LevelUtil = WorldTest;

TEST(ApproxDistance, Values)
{
    // The expected distance is the longer side plus half the shorter one, rounded down: (0,0) to
    // (7,3) gives 7 + 1 = 8, and (1,1) gives 1 + 0 = 1. The fifth case swaps the ends of the first
    // and must agree.
    struct {
        int y1, x1, y2, x2, d;
    } cases[] = {
        {0, 0, 7, 3, 8}, {0, 0, 1, 1, 1}, {5, 5, 5, 5, 0}, {0, 0, 2, 2, 3},
        {7, 3, 0, 0, 8}, {0, 0, 0, 10, 10}, {10, 0, 0, 3, 11}, {-4, -4, 4, 4, 12},
    };
    for (auto &c : cases)
        EXPECT_EQ(approx_distance(c.y1, c.x1, c.y2, c.x2), c.d)
            << c.y1 << "," << c.x1 << " to " << c.y2 << "," << c.x2;
}

// A level's key keeps every coordinate whole, the sign's bits included, so
// that levels that differ anywhere differ in their keys.
TEST(WorldposKey, EveryCoordinateKeptWhole)
{
    // wx fills the low 16 bits, wy the next 16 and wz the 16 above. A negative coordinate must be
    // cut to its own 16 bits, or its sign would spill upward: in {63, 1, -1} the wz part is ffff
    // and the others stay 0001 and 003f.
    struct {
        worldpos w;
        uint64_t key;
    } cases[] = {
        {{0, 0, 0}, 0},
        {{32, 32, 0}, 0x0000'0020'0020ull},
        {{63, 1, -1}, 0xffff'0001'003full},
        {{1, 63, 127}, 0x007f'003f'0001ull},
        {{-1, -2, -32768}, 0x8000'fffe'ffffull},
    };
    // The inner loop compares each case with every case, itself included, so equal keys must mean
    // equal positions and the reverse.
    for (auto &c : cases) {
        EXPECT_EQ(worldpos_key(c.w), c.key) << c.w.wx << "," << c.w.wy << "," << c.w.wz;
        for (auto &d : cases)
            EXPECT_EQ(worldpos_key(c.w) == worldpos_key(d.w), c.w == d.w);
    }
}

TEST_F(LevelUtil, PlayerCountsAndStamps)
{
    worldpos s = {8, 8, 0}, f = {8, 8, -2};
    // The dungeon has to exist before find_stack_floor is used below, since its result is
    // dereferenced unchecked. Floor -2 is there; floor -5, asked for at the end, is not.
    adddungeon(&s, 1, 2, 0, 0, nullptr, nullptr, false, 0);
    // Far from the present time, so a stamp that was kept cannot be mistaken for one just made.
    int32_t old_stamp = 1000;
    struct {
        const char *what;
        int start;
        int32_t stamp;
        int n;
        // When true, n is added to the count; when false, it replaces the count. Either way the
        // result stops at zero: 3 replaced by -7 gives 0, and 0 - 1 gives 0. An emptied level's
        // stamp is cleared, while a departure that leaves someone behind keeps the old stamp.
        bool relative;
        int count;
        bool stamped_now;   // else the stamp is the one given below
        int32_t stamp_after;
    } cases[] = {
        {"leaving an empty level", 0, 0, -1, true, 0, false, 0},
        {"arriving", 0, 0, 1, true, 1, true, 0},
        {"a second arrival", 1, old_stamp, 1, true, 2, true, 0},
        {"one of two leaves", 2, old_stamp, -1, true, 1, false, old_stamp},
        {"the last one leaves", 1, old_stamp, -1, true, 0, false, 0},
        {"made unstatic", 5, old_stamp, 0, false, 0, false, 0},
        {"held static", 0, 0, 1, false, 1, true, 0},
        {"set below zero", 3, old_stamp, -7, false, 0, false, 0},
    };
    // Surface counts live in wild_grid and floor counts in the floor's own record, so each case
    // runs against both stores.
    for (const worldpos &w : {s, f}) {
        for (auto &c : cases) {
            if (w.wz == 0) {
                wild_grid[8][8].players = (int16_t)c.start;
                wild_grid[8][8].last_used = c.stamp;
            } else {
                find_stack_floor(&w)->players = c.start;
                find_stack_floor(&w)->last_used = c.stamp;
            }
            // The clock is read on both sides of the call, so a second that ticks over in between
            // does not fail the check.
            int32_t before = (int32_t)std::time(nullptr);
            adjust_level_players(&w, c.n, c.relative);
            int32_t after = (int32_t)std::time(nullptr);
            int32_t stamp = w.wz == 0 ? wild_grid[8][8].last_used : find_stack_floor(&w)->last_used;
            EXPECT_EQ(level_player_count(&w), c.count) << c.what << " wz " << w.wz;
            if (c.stamped_now)
                EXPECT_TRUE(stamp >= before && stamp <= after) << c.what << " wz " << w.wz;
            else
                EXPECT_EQ(stamp, c.stamp_after) << c.what << " wz " << w.wz;
        }
    }

    // The surface count is 16 bits wide and stops at its top.
    wild_grid[8][8].players = 32767;
    adjust_level_players(&s, 1, true);
    EXPECT_EQ(level_player_count(&s), 32767);

    // Each of these lies just outside the surface on one axis, so its coordinates must not be used
    // to index wild_grid.
    worldpos off[] = {{64, 0, 0}, {0, 64, 0}, {-1, 0, 0}};
    for (auto &o : off) {
        EXPECT_EQ(level_player_count(&o), 0);
        adjust_level_players(&o, 1, true);  // nothing to count on
    }
    worldpos nofloor = {8, 8, -5};
    EXPECT_EQ(level_player_count(&nofloor), 0);
    adjust_level_players(&nofloor, 1, true);
    EXPECT_NE(log_text().find("adjust_level_players: no level at (8, 8, -5)"), std::string::npos);
}

TEST_F(LevelUtil, ArtifactsLeftInTheWildernessVanish)
{
    worldpos wild = {5, 5, 0}, floor = {5, 5, -1};
    adddungeon(&wild, 1, 1, 0, 0, nullptr, nullptr, false, 0);
    level_cave c = make_level(wild, FEAT_FLOOR);
    make_level(floor, FEAT_FLOOR);
    int plain = add_object(wild, 10, 10, 0);
    int art = add_object(wild, 10, 10, 7);     // on top of the pile
    int under = add_object(wild, 10, 10, 0);
    // 255 marks a random artifact, which stays, while 254 just below it is erased like 7; the two
    // pin the edge of the range.
    int random_art = add_object(wild, 11, 11, 255);
    int alone = add_object(wild, 12, 12, 254);
    int below = add_object(floor, 10, 10, 9);
    // The pile at (10,10) reads under, art, plain; remove the middle one.
    ASSERT_EQ(c[10][10].first_object, under);

    // Count one, so that the departure empties the floor, the same change that makes the surface
    // level erase its artifacts below.
    find_stack_floor(&floor)->players = 1;
    adjust_level_players(&floor, -1, true);
    EXPECT_NE(o_list[below].k_idx, 0);  // dungeon floors keep theirs

    wild_grid[5][5].players = 1;
    adjust_level_players(&wild, -1, true);
    EXPECT_EQ(o_list[art].k_idx, 0);
    EXPECT_EQ(o_list[alone].k_idx, 0);
    EXPECT_NE(o_list[plain].k_idx, 0);
    EXPECT_NE(o_list[under].k_idx, 0);
    EXPECT_NE(o_list[random_art].k_idx, 0);
    // The objects that lay with the artifact are still on their grid.
    EXPECT_EQ(c[10][10].first_object, under);
    // Erasing the middle of the pile must join its neighbours: the link that led from under to art
    // now leads to plain. A stale link would lead into a freed entry and lose plain.
    EXPECT_EQ(o_list[under].next_object, plain);
    EXPECT_EQ(c[12][12].first_object, 0);

    std::string log = log_text();
    // Two lines are expected, for art and alone. Excluding newlines keeps a match from running
    // across several log lines and lowering the number found.
    std::regex line("WILD_ART: [^\n]* of [^\n]* erased at \\(5, 5, 0\\)\n");
    EXPECT_EQ(std::distance(std::sregex_iterator(log.begin(), log.end(), line), std::sregex_iterator()), 2)
        << log;

    // Switched off, nothing goes.
    world_options.anti_arts_wild = 0;
    // Number 3 is in the range erased above, so only the option spares it. The count must be set
    // to one again, since the last departure left it at zero.
    int kept = add_object(wild, 13, 13, 3);
    wild_grid[5][5].players = 1;
    adjust_level_players(&wild, -1, true);
    EXPECT_NE(o_list[kept].k_idx, 0);
}

TEST_F(LevelUtil, ArrivalsRaiseWhatMonstersHaveSeen)
{
    world_options.henc_strictness = 4;
    worldpos w = {3, 9, 0}, town = {32, 32, 0};
    make_level(w, FEAT_FLOOR);
    make_level(town, FEAT_FLOOR);
    add_player("low", w)->max_lev = 20;
    add_player("high", w)->max_lev = 30;
    // The admin's 50 is the highest level here, yet it must not count: the arrival below raises
    // henc to 30, from the best ordinary player.
    player_type *admin = add_player("admin", w);
    admin->max_lev = 50;
    admin->admin_dm = 1;
    add_player("townie", town)->max_lev = 40;
    int weak = add_monster(w, 5, 5), strong = add_monster(w, 6, 6), in_town = add_monster(town, 5, 5);
    monster_list[weak].henc = 10;
    monster_list[strong].henc = 40;
    monster_list[in_town].henc = 1;

    adjust_level_players(&w, -1, true);  // departures change nothing
    EXPECT_EQ(monster_list[weak].henc, 10);
    // The weak monster goes from 10 to 30, the higher of 20 and 30; the strong one already has 40
    // and is not lowered.
    adjust_level_players(&w, 1, true);
    EXPECT_EQ(monster_list[weak].henc, 30);
    EXPECT_EQ(monster_list[strong].henc, 40);
    adjust_level_players(&town, 1, true);  // the start town is spared
    EXPECT_EQ(monster_list[in_town].henc, 1);

    // One step below the setting used so far, the same arrival that raised 10 to 30 leaves it
    // alone.
    world_options.henc_strictness = 3;
    monster_list[weak].henc = 10;
    adjust_level_players(&w, 1, true);
    EXPECT_EQ(monster_list[weak].henc, 10);
}

TEST_F(LevelUtil, DeepLevelsAreWatched)
{
    worldpos w = {1, 2, 0};
    // The first floor has depth 190 and each one above adds one, so wz 11 is at 190 + 10 = 200.
    adddungeon(&w, 190, 20, 0, 0, nullptr, nullptr, true, 0);
    worldpos valinor = {1, 2, 11};  // depth 200
    worldpos deep = {1, 2, 1};      // depth 190
    player_type *alice = add_player("Alice", valinor);
    player_type *dm = add_player("Keeper", deep);
    dm->admin_dm = 1;
    player_type *away = add_player("Sleeper", deep);
    away->admin_dm = 1;
    away->afk = 1;
    (void)alice;

    // A change of zero leaves the count as it is but still runs the checks on who is present,
    // which is enough for the log line.
    adjust_level_players(&valinor, 0, true);
    std::string log = log_text();
    EXPECT_TRUE(std::regex_search(log, std::regex("^\\(\\d\\d \\w{3} \\d\\d:\\d\\d:\\d\\d\\) VALINOR: Player Alice is here\\.\n")))
        << log;
    EXPECT_EQ(log.find("Keeper"), std::string::npos);

    // With watch_nr set, an arrival at depth 190 pages the admin who is not afk. His paging is not
    // cleared between the calls that follow, so a value still at 2 means they added nothing to it.
    watch_nr = 1;
    adjust_level_players(&deep, 1, true);
    EXPECT_EQ(dm->paging, 2);
    EXPECT_EQ(away->paging, 0);
    adjust_level_players(&deep, -1, true);
    EXPECT_EQ(dm->paging, 2);
    watch_nr = 0;
    adjust_level_players(&deep, 1, true);
    EXPECT_EQ(dm->paging, 2);
}

TEST(FinalBoss, RescalesForThePlayersPresent)
{
    // Scaling up adds 6 to the speed, takes max_hp times 5/3 and heals fully; scaling back
    // reverses the first two and only caps hp, so 2000 stays while 4000 drops to 3000. The result
    // is 1, -1 or 0 for up, back or unchanged. The huge boss would reach about 3.3 billion and
    // stops at INT32_MAX.
    struct {
        const char *what;
        int speed, max_hp, hp, n;
        int result, speed_after, max_after, hp_after;
    } cases[] = {
        {"a second player arrives", 140, 3000, 1000, 2, 1, 146, 5000, 5000},
        {"back to one, wounded", 146, 5000, 2000, 1, -1, 140, 3000, 2000},
        {"back to one, unhurt", 146, 5000, 5000, 1, -1, 140, 3000, 3000},
        {"back to one, barely hurt", 146, 5000, 4000, 1, -1, 140, 3000, 3000},
        {"already scaled", 146, 5000, 17, 2, 0, 146, 5000, 17},
        {"a huge boss", 140, 2000000000, 1, 2, 1, 146, INT32_MAX, INT32_MAX},
    };
    for (auto &c : cases) {
        monster_type m = {};
        m.speed = (uint8_t)c.speed;
        m.max_hp = c.max_hp;
        m.hp = c.hp;
        EXPECT_EQ(rescale_final_boss(&m, c.n), c.result) << c.what;
        EXPECT_EQ(m.speed, c.speed_after) << c.what;
        EXPECT_EQ(m.max_hp, c.max_after) << c.what;
        EXPECT_EQ(m.hp, c.hp_after) << c.what;
    }
    // With no players present nothing is scaled in either direction.
    monster_type m = {};
    m.speed = 140;
    m.max_hp = m.hp = 100;
    EXPECT_EQ(rescale_final_boss(&m, 0), 0);
    EXPECT_EQ(m.max_hp, 100);
}

TEST_F(LevelUtil, DeadEntriesLeaveTheLiveList)
{
    worldpos w = {2, 2, 0};
    int a = add_monster(w, 1, 1), dead = add_monster(w, 2, 2), b = add_monster(w, 3, 3);
    // Only the race is cleared, so the live list still holds this index until the call drops it.
    // The survivors keep their order.
    monster_list[dead].r_idx = 0;
    enforce_final_boss_rule();
    ASSERT_EQ(live_monster_count, 2);
    EXPECT_EQ(live_monster_list[0], a);
    EXPECT_EQ(live_monster_list[1], b);
}

// The boss is known by its full name, an ego's part and all, at every call:
// a race's answer is not taken for its ego monsters, nor kept from one call
// to the next (its name may change in between).
TEST_F(LevelUtil, TheFinalBossIsKnownByItsFullNameAtEveryCall)
{
    // Offset 0 holds an empty name, so races and egos left zeroed do not read as one of the names
    // added below.
    std::string names(1, '\0');
    auto add_name = [&](const std::string &n) {
        uint32_t at = (uint32_t)names.size();
        names += n;
        names += '\0';
        return at;
    };
    std::vector<monster_race_type> races(MAX_R_IDX);
    std::vector<monster_ego_type> egos(MAX_RE_IDX);
    races[1].name = (uint16_t)add_name(FINAL_BOSS_NAME);
    races[2].name = (uint16_t)add_name("Lord of Darkness");
    races[3].name = (uint16_t)add_name("Sauron");
    egos[1].name = add_name("Morgoth,");
    // Puts the ego's part in front of the race's name, so race 2 with this ego reads as the boss
    // though race 2 alone does not.
    egos[1].before = 1;
    egos[2].name = add_name("Greater");
    // Saves the global table pointers and restores them on every way out of the test. Declared
    // after the vectors and the string, it is destroyed before them, so the globals do not outlive
    // the storage they point to.
    struct tables_guard {
        monster_race_type *r = r_info;
        char *rn = r_name;
        monster_ego_type *e = re_info;
        char *en = re_name;
        ~tables_guard()
        {
            r_info = r;
            r_name = rn;
            re_info = e;
            re_name = en;
        }
    } guard;
    r_info = races.data();
    // Taken only after the last add_name, since growing the string may move its storage; offsets
    // stay valid, pointers would not.
    r_name = re_name = names.data();
    re_info = egos.data();

    // Not in memory, so that no message is sent; his kill of Sauron keeps
    // the boss on the level.
    worldpos w = {3, 3, 0};
    add_player("hero", w)->r_killed[R_IDX_SAURON] = 1;
    struct {
        int r_idx, ego;
    } kinds[] = {{1, 0}, {1, 2}, {2, 1}, {3, 0}};
    int m[4];
    for (int k = 0; k < 4; k++) {
        m[k] = add_monster(w, 1, 1 + k);
        monster_list[m[k]].r_idx = (int16_t)kinds[k].r_idx;
        monster_list[m[k]].ego = (uint8_t)kinds[k].ego;
        monster_list[m[k]].speed = FINAL_BOSS_SPEED_BASE;
        monster_list[m[k]].max_hp = monster_list[m[k]].hp = 100;
    }
    auto speeds = [&] {
        std::vector<int> v;
        for (int i : m)
            v.push_back(monster_list[i].speed);
        return v;
    };
    // Speed alone shows who was taken for the boss, as one rescaling adds 6.
    const int base = FINAL_BOSS_SPEED_BASE, one = FINAL_BOSS_SPEED_BASE + 6;
    // The list is looked at from its end; a call ends with the boss it
    // rescales.
    enforce_final_boss_rule();
    EXPECT_EQ(speeds(), (std::vector<int>{base, base, one, base}));
    enforce_final_boss_rule();
    // The third monster is already scaled and no longer ends the walk, which goes on to the first.
    // The second, the boss's race with another ego, is passed over.
    EXPECT_EQ(speeds(), (std::vector<int>{one, base, one, base}));
    // Sharing the offset gives race 3 the boss's name between two calls, so an answer remembered
    // from the earlier ones would miss it.
    races[3].name = races[1].name;
    enforce_final_boss_rule();
    EXPECT_EQ(speeds(), (std::vector<int>{one, base, one, one}));
    enforce_final_boss_rule();
    EXPECT_EQ(speeds(), (std::vector<int>{one, base, one, one}));
}

TEST_F(LevelUtil, InterruptingAPlayer)
{
    player_type *p = add_player("runner", {0, 0, 0});
    struct {
        const char *what;
        int command_rep, resting, running, searching;
        bool also_searching;
        uint32_t redraw, update;
        int searching_after;
    } cases[] = {
        {"idle", 0, 0, 0, 0, true, 0, 0, 0},
        {"repeating a command", 99, 0, 0, 0, false, 0x100000, 0, 0},
        {"resting", 0, 1, 0, 0, false, 0x100000, 0, 0},
        {"running", 0, 0, 5, 0, false, 0, 0x2, 0},
        {"searching, left on", 0, 0, 0, 1, false, 0, 0, 1},
        {"searching, stopped", 0, 0, 0, 1, true, 0x100000, 0x1, 0},
        {"everything", 3, 1, 2, 1, true, 0x100000, 0x3, 0},
    };
    for (auto &c : cases) {
        // Set to a nonzero value in every case, so even the idle one shows that it is cleared
        // whether or not anything was interrupted.
        p->corner_turn = 4;
        p->command_rep = (int16_t)c.command_rep;
        p->resting = (int8_t)c.resting;
        p->running = (int16_t)c.running;
        p->searching = (int8_t)c.searching;
        // Cleared each time because the flags add up: the last case expects 0x3, which is 0x2 from
        // running and 0x1 from searching.
        p->redraw = p->update = 0;
        interrupt_player(1, c.also_searching);
        EXPECT_EQ(p->corner_turn, 0) << c.what;
        EXPECT_EQ(p->command_rep, 0) << c.what;
        EXPECT_EQ(p->resting, 0) << c.what;
        EXPECT_EQ(p->running, 0) << c.what;
        EXPECT_EQ(p->searching, c.searching_after) << c.what;
        EXPECT_EQ(p->redraw, c.redraw) << c.what;
        EXPECT_EQ(p->update, c.update) << c.what;
    }
    interrupt_player(0, true);   // no such player: nothing happens
    interrupt_player(2, true);
}

TEST_F(LevelUtil, HealthBarsFollowTheirMonster)
{
    player_type *a = add_player("a", {0, 0, 0});
    player_type *b = add_player("b", {0, 0, 0});
    track_monster_health(1, 17);
    EXPECT_EQ(a->health_who, 17);
    EXPECT_EQ(a->redraw, 0x800u);
    b->health_who = -1;
    // Clearing the flag that tracking just raised makes the next check show what the refresh
    // itself does.
    a->redraw = 0;
    refresh_monster_health(17);
    EXPECT_EQ(a->redraw, 0x800u);
    EXPECT_EQ(b->redraw, 0u);
    // -1 is matched like any other value, so the refresh reaches b, who follows it.
    refresh_monster_health(-1);
    EXPECT_EQ(b->redraw, 0x800u);
    track_monster_health(5, 3);  // no such player
    EXPECT_FALSE(level_special_predicate());
}

}  // namespace
