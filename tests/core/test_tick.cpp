// The game turn, the timed maintenance, run levels, start-up helpers and the
// player texts, on a world held in memory.
#include "core/maintenance.h"
#include "core/memory.h"
#include "core/player_texts.h"
#include "core/runlevel.h"
#include "core/speed_tables.h"
#include "core/startup.h"
#include "core/tick.h"
#include "data/config.h"
#include "data/paths.h"
#include "player/player.h"
#include "support/fixtures.h"
#include "world/cave.h"
#include "world/towns.h"

#include <cstring>
#include <ctime>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Drives the game tick, the maintenance passes, the run level steps, the start-up helpers and the
// player texts against global state set by hand. The fixture resets the options, the player count
// and the turn, and add_player puts zeroed records into consecutive slots from 1. The vector owns
// those records while the global table only points at them, so TearDown empties the slots before
// the vector goes. It leaves wild_grid and the caves alone: a test that allocates a cave frees it
// or checks that the tested code did.
struct world_fixture : ::testing::Test {
    std::vector<std::unique_ptr<player_type>> players;

    void SetUp() override
    {
        reset_server_opts();
        cfg.runlevel = RUNLEVEL_NORMAL;
        NumPlayers = 0;
        turn = 1;
    }
    void TearDown() override
    {
        for (int i = 1; i <= NumPlayers; i++)
            set_player_slot(i, nullptr);
        NumPlayers = 0;
    }
    // A connected player (or one whose connection is gone) at wpos.
    player_type *add_player(int32_t id, worldpos wpos, bool connected = true)
    {
        players.push_back(std::make_unique<player_type>());
        player_type *p = players.back().get();
        std::memset(p, 0, sizeof *p);
        // Read before the count grows: the player in slot 1 gets connection 0, the one in slot 3
        // gets connection 2.
        p->conn = connected ? NumPlayers : -1;
        p->id = id;
        std::snprintf(p->name, sizeof p->name, "Player%d", id);
        p->wpos = wpos;
        p->pspeed = 110;
        p->py = 10;
        p->px = 10;
        set_player_slot(++NumPlayers, p);
        return p;
    }
};

using TickTest = world_fixture;

TEST_F(TickTest, EnergyGrowsByspeedUpToTwiceAnActionAndStopsForParalysisAndRest)
{
    player_type *walker = add_player(1, {1, 1, 0});
    player_type *rester = add_player(2, {1, 1, 0});
    player_type *frozen = add_player(3, {1, 1, 0});
    player_type *stunned = add_player(4, {1, 1, 0});
    rester->resting = 1;
    frozen->paralyzed = 3;
    stunned->stun = 100;
    // Starting from 500 makes the expected 0 prove a reset, not just a missing gain.
    for (player_type *p : {rester, frozen, stunned})
        p->energy = 500;
    game_tick();
    EXPECT_EQ(walker->energy, speed_energy_table[110]);
    EXPECT_EQ(rester->energy, 0);
    EXPECT_EQ(frozen->energy, 0);
    EXPECT_EQ(stunned->energy, 0);
    // 745 is four short of the cap, so a gain of four or more must stop at 749.
    walker->energy = 745;
    game_tick();
    EXPECT_EQ(walker->energy, 749); // 10 x 75 - 1 on the surface
    EXPECT_EQ(player_energy_cap(0), 749);
}

TEST_F(TickTest, SunsetAndSunriseComeOnTheirTurns)
{
    worldpos here = {3, 3, 0};
    alloc_level_cave(&here);
    level_cave cave = find_level_cave(&here);
    ASSERT_NE(cave, nullptr);
    add_player(1, here);
    wild_grid[3][3].players = 1; // his level stays in memory
    // Starts by day, so that the change at sunset can be seen.
    night_surface = false;

    // The tick raises the turn before it looks at the clock: the first call reaches SUNSET_TURN -
    // 1 and changes nothing, the second reaches SUNSET_TURN itself.
    turn = SUNSET_TURN - 2;
    game_tick();
    EXPECT_FALSE(night_surface); // one turn early
    game_tick();
    EXPECT_EQ(turn, SUNSET_TURN);
    EXPECT_TRUE(night_surface);
    // Sunset sets 0x400 and clears CELL_GLOW on this grid of the loaded level; sunrise below does
    // the reverse.
    EXPECT_TRUE(cave[5][5].info & 0x400);
    EXPECT_FALSE(cave[5][5].info & CELL_GLOW);

    turn = 230400 - 1;
    game_tick();
    EXPECT_FALSE(night_surface);
    EXPECT_TRUE(cave[5][5].info & CELL_GLOW);
    EXPECT_FALSE(cave[5][5].info & 0x400);
    free_level_cave(&here);
}

// Signed overflow is undefined in C++, so the step from INT32_MAX to INT32_MIN has to be made
// without a plain signed addition. The second tick shows that the game also runs on from a
// negative turn.
TEST_F(TickTest, TurnCounterWrapsInsteadOfOverflowing)
{
    turn = INT32_MAX;
    game_tick();
    EXPECT_EQ(turn, INT32_MIN);
    game_tick();
    EXPECT_EQ(turn, INT32_MIN + 1);
}

// There is no result to compare: the test passes if the tick returns, and the last check confirms
// that it landed on a turn where the timed work is due.
TEST_F(TickTest, GhostOfLevelZeroAndPlayerWithoutSanityDoNotCrashTheDayWork)
{
    player_type *ghost = add_player(1, {1, 1, 0});
    ghost->ghost = 1;
    ghost->lev = 0;
    player_type *blank = add_player(2, {1, 1, 0});
    blank->msane = 0;
    // The tick goes from 209999 to 210000, a multiple of 4200.
    turn = 4200 * 50 - 1; // a flashback and fading turn
    game_tick();
    EXPECT_EQ(turn % 4200, 0);
}

using MaintenanceTest = world_fixture;

// A character whose connection has gone stays in the table until his time-out;
// the search passes him and still finds those after him.
TEST_F(MaintenanceTest, FindPlayerByIdSkipsPlayersWithoutConnection)
{
    add_player(11, {0, 0, 0});
    add_player(12, {0, 0, 0}, false);
    add_player(13, {0, 0, 0});
    // The result is a slot number, not an id. Slots start at 1, which leaves 0 free to mean not
    // found.
    EXPECT_EQ(find_player_by_id(11), 1);
    EXPECT_EQ(find_player_by_id(13), 3);
    EXPECT_EQ(find_player_by_id(12), 0);
    EXPECT_EQ(find_player_by_id(99), 0);
}

TEST_F(MaintenanceTest, TenureReminders)
{
    struct tenure_case {
        int minutes;
        const char *text; // null: no reminder
    };
    // The texts count what is left after the current minute, rounded down: 61 gives 60 minutes,
    // 120 gives 119 / 60 = 1 hour, and 2880 gives 2879 / 1440 = 1 day. One minute past a full hour
    // or day, as with 121 and 1441, brings no reminder.
    const tenure_case cases[] = {
        {61, "\xffrYou have 60 minutes of tenure left."},
        {2, "\xffrYou have 1 minute of tenure left."},
        {1, "\xffrYou have 0 minute of tenure left."},
        {120, "\xffyYou have 1 hours of tenure left."},
        {1440, "\xffyYou have 23 hours of tenure left."},
        {1441, nullptr},
        {121, nullptr},
        {2880, "\xffGYou have 1 days of tenure left."},
        {0, nullptr},
    };
    for (const tenure_case &c : cases) {
        SCOPED_TRACE(c.minutes);
        char text[100] = "";
        EXPECT_EQ(tenure_text(c.minutes, text, sizeof text), c.text != nullptr);
        if (c.text) {
            EXPECT_STREQ(text, c.text);
        }
    }
}

TEST_F(MaintenanceTest, EmptyWildernessLevelGoesTownLevelAndOccupiedLevelStay)
{
    worldpos wild = {5, 5, 0}, town = {6, 6, 0}, busy = {7, 7, 0};
    // Nobody stands in the town or on the wild level; the terrain alone makes the difference
    // between the one that stays and the one that goes.
    wild_grid[6][6].terrain = TERRAIN_TOWN;
    for (const worldpos &w : {wild, town, busy})
        alloc_level_cave(&w);
    add_player(1, busy);
    wild_grid[7][7].players = 1;
    wild_grid[7][7].last_used = (int32_t)std::time(nullptr);
    release_unused_levels();
    EXPECT_EQ(find_level_cave(&wild), nullptr);
    EXPECT_NE(find_level_cave(&town), nullptr);
    EXPECT_NE(find_level_cave(&busy), nullptr);
    // The two levels that were kept are still allocated and have to be freed by hand.
    free_level_cave(&town);
    free_level_cave(&busy);
}

TEST_F(MaintenanceTest, RecentlyUsedLevelWaitsForAntiScum)
{
    worldpos wild = {8, 8, 0};
    alloc_level_cave(&wild);
    cfg.anti_scum = 3600;
    wild_grid[8][8].last_used = (int32_t)std::time(nullptr);
    release_unused_levels();
    EXPECT_NE(find_level_cave(&wild), nullptr);
    // 3601 seconds is one more than anti_scum allows, so the level that was just kept now goes.
    wild_grid[8][8].last_used = (int32_t)std::time(nullptr) - 3601;
    release_unused_levels();
    EXPECT_EQ(find_level_cave(&wild), nullptr);
}

TEST_F(MaintenanceTest, HeldLevelBelowTheMinimumIsReleasedAtOnce)
{
    worldpos wild = {9, 9, 0};
    alloc_level_cave(&wild);
    // The count says two although the player table is empty, which is how a level stays held after
    // its players have left.
    wild_grid[9][9].players = 2; // held for players who have left
    cfg.level_unstatic_chance = 2;
    // The surface has depth 0, below this minimum of 1, so the chance set above does not delay the
    // release: one call clears the count and frees the cave.
    cfg.min_unstatic_level = 1;
    release_unused_levels();
    EXPECT_EQ(wild_grid[9][9].players, 0);
    EXPECT_EQ(find_level_cave(&wild), nullptr);
}

using RunlevelTest = world_fixture;

TEST_F(RunlevelTest, SetRunlevelTable)
{
    struct runlevel_case {
        int from, to, result;
    };
    // Each row is the level before, the request and the level after. Starting from 3 shows that
    // the unknown request 42 sets 6 and does not merely keep the old level; 2047 is taken as it
    // is.
    const runlevel_case cases[] = {
        {6, 6, 6}, {3, 42, 6}, {1024, 6, 6}, {6, 5, 5}, {5, 4, 4},
        {6, 1024, 1024}, {6, 2048, 2048}, {6, 2047, 2047}, {6, -3, 6},
    };
    for (const runlevel_case &c : cases) {
        SCOPED_TRACE(c.to);
        cfg.runlevel = (int16_t)c.from;
        // Zeroed for each row, so the check below proves that every call stamps the time, even 6
        // to 6, which changes nothing else.
        cfg.closetime = 0;
        set_runlevel(c.to);
        EXPECT_EQ(cfg.runlevel, c.result);
        EXPECT_GT(cfg.closetime, 0);
    }
}

TEST_F(RunlevelTest, CountdownStepsAfterTwoMinutesAndWaitsForTheDungeons)
{
    // His depth of -3 keeps the last step from shutting down, which would end the test process.
    add_player(1, {1, 1, -3});
    cfg.runlevel = 5;
    cfg.closetime = std::time(nullptr);
    runlevel_step();
    EXPECT_EQ(cfg.runlevel, 5);
    // 121 seconds is just over the two minutes that the countdown waits at level 5.
    cfg.closetime = std::time(nullptr) - 121;
    runlevel_step();
    EXPECT_EQ(cfg.runlevel, 4);
    runlevel_step(); // somebody is still below: no stop
    EXPECT_EQ(cfg.runlevel, 4);
}

// With nobody below or above the surface the step stops the server through
// the orderly shutdown, which never reports a save it could not make.
TEST_F(RunlevelTest, ClosedDungeonsWithEverybodyOnTheSurfaceShutDown)
{
    // The shutdown ends its process, so the step runs in a child and the test judges it by exit
    // status and output.
    child_result r = run_in_child([this] {
        add_player(1, {1, 1, 0});
        add_player(2, {2, 2, 0});
        add_player(3, {3, 3, 0});
        cfg.runlevel = 4;
        // The time is fresh, yet the step shuts down: level 4 waits for the dungeons to empty, not
        // for the two minutes.
        cfg.closetime = std::time(nullptr);
        runlevel_step();
    });
    EXPECT_EQ(r.status, 255) << r.err;
    EXPECT_NE(r.out.find("Shutting down."), std::string::npos);
    EXPECT_NE(r.err.find("Quitting: Server state save failed!"), std::string::npos);
}

TEST_F(RunlevelTest, UpdateWaitsOnlyForOrdinaryPlayers)
{
    player_type *admin = add_player(1, {1, 1, -5});
    // The admin flag is why his depth of -5 does not hold up the update.
    admin->admin_wiz = 1;
    cfg.runlevel = RUNLEVEL_UPDATE;
    runlevel_step();
    EXPECT_EQ(cfg.runlevel, RUNLEVEL_UPDATING);

    // A height of 4 counts like a depth, so this ordinary player holds the update back.
    add_player(2, {2, 2, 4});
    cfg.runlevel = RUNLEVEL_UPDATE;
    runlevel_step();
    EXPECT_EQ(cfg.runlevel, RUNLEVEL_UPDATE);

    child_result r = run_in_child([] {
        cfg.runlevel = RUNLEVEL_UPDATING;
        runlevel_step();
    });
    EXPECT_EQ(r.status, 255) << r.err;
    EXPECT_NE(r.out.find("Shutting down."), std::string::npos);
}

TEST(StartupHelpers, CommandLineOptions)
{
    // The library paths are global, so they are rebuilt without the variable to keep the
    // environment and earlier tests out of the result.
    unsetenv("QUORVEX_PATH");
    build_lib_paths_from_environment();
    // A value follows its letter without a space. The text after -R does not make the option
    // invalid.
    const char *args1[] = {"quorvex.server", "-Rxyz", "-z", "-D/tmp/saves", "-mserver.cfg", "-i/t"};
    command_line_type cl = parse_command_line(6, const_cast<char **>(args1));
    EXPECT_TRUE(cl.reset);
    EXPECT_FALSE(cl.catch_signals);
    EXPECT_FALSE(cl.usage);
    EXPECT_STREQ(cl.config, "server.cfg");
    EXPECT_STREQ(lib_dir_save, "/tmp/saves");
    EXPECT_STREQ(lib_dir_text, "/t");

    // Of two -d options the later one wins. The returned settings start afresh, so reset and
    // config keep nothing from the first parse.
    const char *args2[] = {"quorvex.server", "-d/a", "-d/b", "-c/u"};
    cl = parse_command_line(4, const_cast<char **>(args2));
    EXPECT_FALSE(cl.reset);
    EXPECT_TRUE(cl.catch_signals);
    EXPECT_EQ(cl.config, nullptr);
    EXPECT_STREQ(lib_dir_save, "/b");
    EXPECT_STREQ(lib_dir_user, "/u");

    // A dash without a letter, a word without a dash and an unknown letter each ask for the usage
    // text.
    for (const char *bad : {"-", "plain", "-x"}) {
        const char *args3[] = {"quorvex.server", bad};
        EXPECT_TRUE(parse_command_line(2, const_cast<char **>(args3)).usage) << bad;
    }
}

TEST(StartupHelpers, SeedWrapsInUnsignedArithmetic)
{
    // The first value is shifted right by three and multiplied by twice the second: 800 >> 3 =
    // 100, and 100 x 6 = 600. In the next case twice 0x80000000 wraps to 0 in 32 bits, and so does
    // the product.
    EXPECT_EQ(startup_seed(800, 3), 600u);
    EXPECT_EQ(startup_seed(0xFFFFFFFFu, 0x80000000u), 0u);
    EXPECT_EQ(startup_seed(1700000000u, 4242u), (uint32_t)((1700000000u >> 3) * 8484u));
}

using PlayerTextsTest = world_fixture;

TEST_F(PlayerTextsTest, GoldKindsByAmount)
{
    // The pairs sit on both sides of a step: 99 gives 1 and 100 gives 2, 199 gives 2 and 200 gives
    // 3. The kind stays at 18 from 10000000 up to the largest amount, and a negative amount gets
    // the lowest kind.
    const int32_t amounts[][2] = {{0, 1},   {99, 1},      {100, 2},      {150, 2},       {199, 2},
                                  {200, 3}, {1000, 5},    {1000000, 15}, {10000000, 18},
                                  {INT32_MAX, 18}, {-5, 1}};
    for (const auto &a : amounts)
        EXPECT_EQ(gold_sval_for_amount(a[0]), a[1]) << a[0];
}

TEST_F(PlayerTextsTest, DodgeChanceLimits)
{
    // 40 lies between the limits; the other two cases end on them, 0 below and 80 above.
    EXPECT_EQ(dodge_chance(50, 12), 40);
    EXPECT_EQ(dodge_chance(5, 30), 0);
    EXPECT_EQ(dodge_chance(200, 0), 80);
}

TEST_F(PlayerTextsTest, DescribeWorldpos)
{
    player_type *feet = add_player(1, {3, 4, -3});
    feet->depth_in_feet = 1;
    add_player(2, {3, 4, -3});
    worldpos floor = {3, 4, -3};
    // Three levels of 50 feet make -150ft. The viewer's own setting picks the form; index 0 gets
    // feet and the negative index gets levels.
    EXPECT_STREQ(describe_worldpos(1, &floor), "-150ft of (3,4)");
    EXPECT_STREQ(describe_worldpos(0, &floor), "-150ft of (3,4)");
    EXPECT_STREQ(describe_worldpos(2, &floor), "Lev -3 of (3,4)");
    EXPECT_STREQ(describe_worldpos(-2, &floor), "Lev -3 of (3,4)");
}

TEST_F(PlayerTextsTest, PlayerByNameIgnoresCaseAndTheDisconnected)
{
    add_player(1, {0, 0, 0});
    add_player(2, {0, 0, 0}, false);
    EXPECT_EQ(get_playerind("player1"), 1);
    // Failure is -1 here, unlike the 0 of find_player_by_id.
    EXPECT_EQ(get_playerind("PLAYER2"), -1);
    EXPECT_EQ(get_playerind(""), -1);
    EXPECT_EQ(get_playerind(nullptr), -1);
}

TEST_F(PlayerTextsTest, AfkSwitchStoresTheReasonAndWarnsTheHungry)
{
    player_type *p = add_player(1, {0, 0, 0});
    // At this food value going away also raises hunger_warning to 3.
    p->food = 2000;
    toggle_afk(1, "dinner");
    EXPECT_EQ(p->afk, 1);
    EXPECT_STREQ(p->afk_msg, "dinner");
    EXPECT_EQ(p->hunger_warning, 3);
    // The same call switches the state back off.
    toggle_afk(1, "");
    EXPECT_EQ(p->afk, 0);
}

} // namespace
