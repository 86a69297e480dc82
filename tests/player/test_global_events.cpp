// Global events on a clock of game turns: the countdown, the start, the
// time limit, sign-ups, and the tournament from its start to its winner.
#include "core/tick.h"
#include "death_fixture.h"
#include "player/global_events.h"
#include "script/script_globals.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// Tests here move the clock themselves: they set the global turn and call the per-second pass by
// hand. The event table and sector00separation are globals, so both are cleared before and after
// each test to keep an event from leaking into the next one.
class GlobalEvents : public DeathWorld {
protected:
    worldpos arena = {0, 0, 0};
    worldpos below = {0, 0, -1};

    void SetUp() override
    {
        DeathWorld::SetUp();
        // Ten turns make a second, so second 3600 of an event created at turn 100 is turn 100 +
        // 3600 * 10 = 36100.
        cfg.fps = 10;
        std::memset(global_event_table, 0, sizeof global_event_table);
        sector00separation = 0;
    }
    void TearDown() override
    {
        // Teardown works from the inside out: the players are forgotten first, then the floor's
        // cave is freed before the level stack that holds it, then the surface cave if there is
        // one. The base class goes last, since it takes down the world these steps still use.
        forget_stack_players(0, 0);
        std::memset(global_event_table, 0, sizeof global_event_table);
        sector00separation = 0;
        if (wild_grid[0][0].dungeon) {
            free_level_cave(&below);
            remove_level_stack(&arena, false);
        }
        if (wild_grid[0][0].cave)
            free_level_cave(&arena);
        DeathWorld::TearDown();
    }
    // The first slot holding an event of this type, or -1. Type 0 is what an ended event leaves
    // behind, so asking for 0 would find a free slot.
    int slot_of_type(int type)
    {
        for (int s = 0; s < MAX_GLOBAL_EVENTS; s++)
            if (global_event_table[s].type == type)
                return s;
        return -1;
    }
    // Runs the per-second pass at each second from..to of the event's life,
    // gathering what player 1 was told.
    std::string run_seconds(int slot, int from, int to)
    {
        std::string said;
        for (int s = from; s <= to; s++) {
            // The turn is worked out from the event's own creation turn, so seconds may be skipped
            // between calls. Created at turn 5000, second 3600 is turn 5000 + 36000 = 41000.
            turn = global_event_table[slot].created_turn + s * cfg.fps;
            process_global_events();
            // Reading with told() also empties what was heard, so each message enters the result
            // once.
            said += told(1);
        }
        return said;
    }
    // Ann and Bob, fresh, sign up for a tournament on sector (0, 0) of
    // terrain 3 (with a dungeon below when asked), which starts; its slot,
    // and what Ann was told at the start in *said.
    int two_fresh_characters_start_a_tournament(bool dungeon = true, std::string *said = nullptr)
    {
        if (dungeon)
            dungeon_under_the_arena();
        // Terrain 3 is a marker: the tournament changes the sector's terrain, and later tests look
        // for the 3 to see that it was put back.
        wild_grid[0][0].terrain = 3;
        // Any experience at all bars a character from signing up, so both are set to none.
        add_character("Ann")->max_exp = 0;
        add_character("Bob")->max_exp = 0;
        turn = 100;
        create_global_event(0, 1, "");
        int slot = slot_of_type(1);
        join_global_event(1, slot);
        join_global_event(2, slot);
        // Sign-up replies are dropped here, leaving only what is said in the starting second. The
        // jump straight to second 3600 is enough to start the event; the countdown need not have
        // run.
        forget_all();
        std::string at_start = run_seconds(slot, 3600, 3600);
        if (said)
            *said = at_start;
        return slot;
    }
    // A dungeon under sector (0, 0) with its first floor in memory.
    void dungeon_under_the_arena()
    {
        adddungeon(&arena, 1, 5, 0, 0, nullptr, nullptr, false, 0);
        alloc_level_cave(&below);
        level_cave c = find_level_cave(&below);
        for (int y = 0; y < MAX_HGT; y++)
            for (int x = 0; x < MAX_WID; x++)
                set_grid_feature(c, y, x, TEST_FLOOR);
    }
};

TEST_F(GlobalEvents, TheCountdownAnnouncesAndStarts)
{
    add_character("Ann");
    turn = 5000;
    ASSERT_EQ(create_global_event(0, 2, ""), 0);
    int slot = slot_of_type(2);
    ASSERT_GE(slot, 0);
    // One second past the start is included, so that a start announced twice would show up.
    std::string said = run_seconds(slot, 0, 3601);
    std::vector<std::string> want = {
        "[>(UNTITLED EVENT) starts in 60 minutes<]", "[>(UNTITLED EVENT) starts in 45 minutes<]",
        "[>(UNTITLED EVENT) starts in 30 minutes<]", "[>(UNTITLED EVENT) starts in 15 minutes<]",
        "[>(UNTITLED EVENT) starts in 4 minutes<]",
        "[Use /geinfo and /gesign commands to learn more or to subscribe]",
        "[>>(UNTITLED EVENT) starts now!<<]"};
    // The search position moves past each message found, which makes the list a check of order
    // too. A missing message leaves the position alone, so one failure does not bring down the
    // rest.
    size_t at = 0;
    for (const std::string &w : want) {
        size_t f = said.find(w, at);
        EXPECT_NE(f, std::string::npos) << w;
        if (f != std::string::npos)
            at = f + w.size();
    }
    EXPECT_EQ(said.find("starts in 59 minutes"), std::string::npos);
    EXPECT_EQ(said.find("starts now", at), std::string::npos);   // once only
}

TEST_F(GlobalEvents, APauseAcrossTheStartStillStartsIt)
{
    add_character("Ann");
    turn = 100;
    create_global_event(0, 2, "");
    int slot = slot_of_type(2);
    run_seconds(slot, 3595, 3598);
    // The pause covers second 3600 itself. Nothing is said while it lasts, and the first pass
    // after it, at 3606, still starts the event, so the start must fire at or after its time and
    // not only exactly on it.
    global_event_table[slot].paused = 1;
    EXPECT_EQ(run_seconds(slot, 3599, 3605), "");
    global_event_table[slot].paused = 0;
    EXPECT_NE(run_seconds(slot, 3606, 3606).find("starts now!"), std::string::npos);
}

TEST_F(GlobalEvents, AWarningForALimitInTheMiddleOfASecond)
{
    add_character("Ann");
    turn = 100;
    create_global_event(0, 2, "");
    int slot = slot_of_type(2);
    global_event_slot_type *g = &global_event_table[slot];
    g->start_delay = 0;
    // The end is turn 100 + 10000 + 5 = 10105, between two passes. Five minutes earlier is turn
    // 7105, between second 700 (turn 7100) and 701 (turn 7110), so no pass hits the warning's
    // moment exactly, yet it must come once.
    g->end_turn = g->created_turn + 1000 * cfg.fps + 5;
    // Second 1001 is turn 10110, the first pass beyond the end at 10105.
    std::string said = run_seconds(slot, 0, 1001);
    size_t first = said.find("runs only 5 more minutes!");
    EXPECT_NE(first, std::string::npos);
    EXPECT_EQ(said.find("runs only 5 more minutes!", first + 1), std::string::npos);
    EXPECT_NE(said.find("ends due to time limit!"), std::string::npos);
    EXPECT_NE(said.find("has ended."), std::string::npos);
    EXPECT_EQ(g->type, 0);
}

TEST_F(GlobalEvents, ALoneParticipantIsNoTournament)
{
    player_type *ann = add_character("Ann");
    ann->max_exp = 0;
    turn = 100;
    create_global_event(0, 1, "");
    int slot = slot_of_type(1);
    join_global_event(1, slot);
    // Start, refusal and end all come in this single pass: the event is announced before its
    // participants are counted.
    std::string said = run_seconds(slot, 3600, 3600);
    EXPECT_NE(said.find("[>>Highlander Tournament starts now!<<]"), std::string::npos);
    EXPECT_NE(said.find("Highlander Tournament needs at least 2 participants."), std::string::npos);
    EXPECT_NE(said.find("[>The event 'Highlander Tournament' has ended.<]"), std::string::npos);
    EXPECT_EQ(global_event_table[slot].type, 0);
    EXPECT_EQ(sector00separation, 0);
}

TEST_F(GlobalEvents, SignUps)
{
    player_type *ann = add_character("Ann");
    turn = 100;
    create_global_event(0, 1, "");
    int slot = slot_of_type(1);
    global_event_slot_type *g = &global_event_table[slot];
    struct {
        const char *what;
        std::function<void()> setup;
        // Slots are counted from 0 here and from 1 in messages, so slot 16 is answered as #17.
        int at;
        const char *told;
    } cases[] = {
        {"no such slot", [] {}, 16, "There is no event #17."},
        {"experience", [&] { ann->max_exp = 5; }, slot,
         "Sorry, only newly created characters may sign up for this event."},
        {"a fruit bat", [&] { ann->fruit_bat = 1; }, slot,
         "Sorry, fruit bats are not eligible to join this event."},
        {"the 65th", [&] {
             for (int k = 0; k < GLOBAL_EVENT_PARTICIPANTS; k++)
                 g->participants[k] = 1000 + k;
         }, slot, "Sorry, maximum number of possible participants has been reached."},
        {"a limit above 64 is 64", [&] {
             // A limit larger than the participants array must not let anyone be written past its
             // end.
             g->max_participants = 100;
             for (int k = 0; k < GLOBAL_EVENT_PARTICIPANTS; k++)
                 g->participants[k] = 1000 + k;
         }, slot, "Sorry, maximum number of possible participants has been reached."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts from an eligible Ann and an empty list, so the row's setup is the only
        // thing that can cause the refusal.
        ann->max_exp = 0;
        ann->fruit_bat = 0;
        g->max_participants = 0;
        std::memset(g->participants, 0, sizeof g->participants);
        c.setup();
        forget_all();
        join_global_event(1, c.at);
        EXPECT_TRUE(heard(1, c.told));
        EXPECT_EQ(ann->global_event_type[slot], 0);
    }
    // Only the list needs emptying: the loop's last reset left Ann eligible, and the limit of 100
    // set by the last row does not stop her.
    std::memset(g->participants, 0, sizeof g->participants);
    join_global_event(1, slot);
    // The list holds character ids, not player indices, which change when somebody leaves.
    EXPECT_EQ(g->participants[0], ann->id);
    EXPECT_EQ(ann->global_event_type[slot], 1);
    forget_all();
    join_global_event(1, slot);
    EXPECT_TRUE(heard(1, "You have already signed up!"));
}

TEST_F(GlobalEvents, ATownOrNoDungeonHoldsNoTournament)
{
    std::string said;
    int slot = two_fresh_characters_start_a_tournament(false, &said);
    EXPECT_NE(said.find("Highlander Tournament cannot take place."), std::string::npos);
    EXPECT_EQ(global_event_table[slot].type, 0);
    EXPECT_EQ(sector00separation, 0);
    // The check for a dungeon comes before anybody is moved, so Ann is still in town.
    EXPECT_EQ(Players_real[1]->wpos, town);
}

TEST_F(GlobalEvents, OfTwoOneLeavesAndTheOtherWinsByHisId)
{
    int slot = two_fresh_characters_start_a_tournament();
    player_type *ann = Players_real[1], *bob = Players_real[2];
    EXPECT_EQ(sector00separation, 1);
    EXPECT_EQ(ann->wpos, below);
    EXPECT_EQ(bob->wpos, below);
    EXPECT_EQ(ann->global_event_progress, 7);
    EXPECT_NE(wild_grid[0][0].terrain, 3);
    int amulets = 0;
    // Only an amulet whose owner is Bob himself counts, and he must have exactly one.
    for (int i = 0; i < INVEN_PACK; i++)
        if (bob->inventory[i].tval == TV_AMULET && bob->inventory[i].sval == SV_AMULET_ARENA_CHAMPION)
            amulets += bob->inventory[i].owner == bob->id;
    EXPECT_EQ(amulets, 1);

    // Ann leaves the game: Bob moves into index 1.
    find_level_cave(&below)[ann->py][ann->px].occupant = 0;
    free_player_record(ann);
    // Bob's index changes from 2 to 1 while his id stays, so a winner looked up by index would be
    // missed or mistaken.
    set_player_slot(1, bob);
    set_player_slot(2, nullptr);
    NumPlayers = 1;
    // A grid names its player by the negated index, so Bob's grid has to change from -2 to -1
    // along with his slot.
    find_level_cave(&below)[bob->py][bob->px].occupant = -1;
    run_seconds(slot, 3601, 3602);
    // Bob's messages are still read under 2 although he is now player 1; run_seconds took away
    // only what came under 1.
    std::string said = told(2);
    EXPECT_NE(said.find("[>>Bob wins the Highlander Tournament!<<]"), std::string::npos);
    // This search covers the whole inventory, not just the pack, so an amulet being worn would be
    // found as well.
    for (int i = 0; i < INVEN_TOTAL; i++)
        EXPECT_FALSE(bob->inventory[i].tval == TV_AMULET && bob->inventory[i].sval == SV_AMULET_ARENA_CHAMPION);
    run_seconds(slot, 3603, 3608);
    EXPECT_EQ(global_event_table[slot].type, 0);
    EXPECT_EQ(sector00separation, 0);
    EXPECT_EQ(wild_grid[0][0].terrain, 3);
    EXPECT_EQ(bob->wpos, (worldpos{cfg.town_x, cfg.town_y, 0}));
    EXPECT_EQ(bob->global_event_progress, 0);
    // The event sent him to the town named in cfg; he is put back in the fixture's own town before
    // teardown.
    bob->wpos = town;
}

TEST_F(GlobalEvents, CancelMidTournamentRestoresTheArena)
{
    int slot = two_fresh_characters_start_a_tournament();
    player_type *ann = Players_real[1], *bob = Players_real[2];
    run_seconds(slot, 3601, 3601);
    ASSERT_EQ(sector00separation, 1);
    // Cancelling does the whole clean-up within the call: no further pass runs before the checks,
    // unlike after a win, where the test lets some seconds go by.
    cancel_global_event(0, slot);
    EXPECT_EQ(sector00separation, 0);
    EXPECT_EQ(wild_grid[0][0].terrain, 3);
    EXPECT_EQ(global_event_table[slot].type, 0);
    EXPECT_EQ(ann->global_event_type[slot], 0);
    worldpos home = {cfg.town_x, cfg.town_y, 0};
    EXPECT_EQ(ann->wpos, home);
    EXPECT_EQ(bob->wpos, home);
    EXPECT_EQ(ann->global_event_progress, 0);
    EXPECT_EQ(ann->hostile_to_all, 0);
    ann->wpos = bob->wpos = town;
}
