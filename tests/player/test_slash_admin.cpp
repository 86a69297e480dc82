// The administrators' slash commands: the level their numbers name, the
// indices they refuse, the notes and switches, and the player table moving
// under the commands that disconnect.
#include "cmd/slash.h"
#include "cmd/slash_admin.h"
#include "core/bans.h"
#include "core/chat.h"
#include "core/enter_game.h"
#include "core/player_texts.h"
#include "core/player_turn.h"
#include "player/global_events.h"
#include "core/runlevel.h"
#include "data/config.h"
#include "death_fixture.h"
#include "object/house.h"
#include "object/store.h"
#include "world/towns.h"
#include "world/traps.h"

#include <climits>

namespace {

// This text is expected both for an unknown word such as /zzz and for /game and /everhouse given
// without arguments.
const char *const COMMAND_LIST = "please type '/help' for detailed help.";
const char *const NO_LEVEL = "There is no such level.";

// The fixture lends its own members to global tables: r_head, town_list, st_info and st_name point
// into this object while a test runs. TearDown() therefore has to put back or clear each of them
// before the object goes.
class SlashAdmin : public DeathWorld {
protected:
    info_header_type race_head = {};
    player_type *admin = nullptr;
    // Three stores of one town, for the store commands.
    town_site_type one_town = {};
    // A store's number is its index here, so 0 to 2 exist and 3 is the first number past the end.
    store_type stores[3] = {};
    store_info_type store_kinds[3] = {};
    // Each of the first two names takes eight bytes with its terminator, so the names start at
    // offsets 1, 9 and 17. A name of another length would break the offsets computed in SetUp().
    char store_names[32] = "\0General\0Armoury\0Smithy";
    town_site_type *saved_towns = nullptr;
    uint16_t saved_town_count = 0, saved_store_types = 0;

    // The constructor runs before SetUp(), so the base class already finds this sector when it
    // builds its world. The commands below reach the dungeon there as "2 3 -5", apart from the
    // town at 32, 32.
    SlashAdmin() { sector = {2, 3, 0}; }

    void SetUp() override
    {
        DeathWorld::SetUp();
        // The race commands are tested with MAX_R_IDX and MAX_R_IDX + 1 as refused numbers, so the
        // header has to give the same limit.
        race_head.max_records = MAX_R_IDX;
        r_head = &race_head;
        // A tower of five floors over the town.
        adddungeon(&town, 1, 5, 0, 0, nullptr, nullptr, true, 0);
        // The notes are global and the tests count them, so one left behind by another test would
        // change the answers.
        std::memset(admin_notes, 0, sizeof admin_notes);
        // The old values have to be taken before the assignments below replace them.
        saved_towns = town_list;
        saved_town_count = town_count;
        saved_store_types = store_type_count;
        one_town.x = 32;
        one_town.y = 32;
        one_town.num_stores = 3;
        one_town.stores = stores;
        town_list = &one_town;
        town_count = 1;
        store_type_count = 3;
        for (int i = 0; i < 3; i++) {
            // For i = 0, 1, 2 this gives 1, 9 and 17, the places where the names begin in
            // store_names.
            store_kinds[i].name_offset = (uint32_t)(1 + 8 * i);
            store_kinds[i].stock_size = (int16_t)(10 + i);
            // The store and its kind get equal sizes, 10, 11 and 12, so that /debug-store reports
            // the size it expects.
            stores[i].stock_size = (int16_t)(10 + i);
        }
        st_info = store_kinds;
        st_name = store_names;
        // Ann is the first character added, so her index is 1. The tests rely on that number, as
        // answers() does.
        admin = add_character("Ann");
        admin->admin_wiz = 1;
        cfg.report_to_meta = 0;
    }

    // The floors are released before the level stack that holds them, and the base class is torn
    // down last, since its town is still used here.
    void TearDown() override
    {
        // The five floors are those of the tower added in SetUp(). A change of its height has to
        // be made in both places.
        for (int z = 1; z <= 5; z++) {
            worldpos w = {town.wx, town.wy, (int16_t)z};
            free_level_cave(&w);
        }
        remove_level_stack(&town, true);
        std::memset(admin_notes, 0, sizeof admin_notes);
        // The global list has to let go of one_town, which dies with the fixture.
        town_list = saved_towns;
        town_count = saved_town_count;
        store_type_count = saved_store_types;
        st_info = nullptr;
        st_name = nullptr;
        r_head = nullptr;
        string_release(config_file_path);
        // The pointer is cleared as well as released, because NotesSwitchesAndTheirUsage expects
        // null until it sets a path, whichever test ran before it.
        config_file_path = nullptr;
        DeathWorld::TearDown();
    }

    std::string run(int Ind, const std::string &line)
    {
        // The first call throws away what the character was told earlier, so the returned text
        // holds the answer to this line alone.
        told(Ind);
        run_slash_command(Ind, line.c_str());
        return told(Ind);
    }
    bool answers(const std::string &line, const std::string &text) { return answers_at(1, line, text); }
    // The text may stand anywhere in the answer, so further messages do not fail the check. A test
    // that needs silence or two texts from one answer uses run() itself.
    bool answers_at(int Ind, const std::string &line, const std::string &text)
    {
        return run(Ind, line).find(text) != std::string::npos;
    }
    // A class of objects with no kind of subtype 0.
    static int tval_without_kinds()
    {
        // A result of 0 means that each class from 1 to 255 has a kind of subtype 0. The caller
        // asserts against it, since the refusal it wants to test could not be built then.
        for (int t = 1; t < 256; t++)
            if (!find_kind_index(t, 0))
                return t;
        return 0;
    }
    // A monster of race 1 at (y, x) of a level in memory.
    int monster_at(const worldpos &w, int y, int x)
    {
        int i = alloc_monster_slot();
        monster_type *m = &monster_list[i];
        m->r_idx = 1;
        m->wpos = w;
        m->my = (uint8_t)y;
        m->mx = (uint8_t)x;
        m->hp = m->max_hp = 5;
        m->speed = 110;
        // The record holds the position and the grid holds the list index. Both are written by
        // hand, since the monster is not placed by the game's own routine.
        find_level_cave(&w)[y][x].occupant = (int16_t)i;
        return i;
    }
};

// No number means the administrator's own level, one a depth in his sector, two the surface of a
// sector and three a full position; four numbers count as none. The tower ends at 5 and the
// dungeon at -20, so 6 and -21 are refused, as is a depth where no dungeon stands.
TEST_F(SlashAdmin, TheNumbersNameTheTargetLevelOrAreRefused)
{
    // The sector numbers behave like a signed remainder by 64: 70 gives 6 and -64 gives 0, while
    // -1 and -65 both give -1, which is refused.
    struct level_case {
        const char *line;
        // With this set, the number is read as feet at 50 to a level, so 150 names floor 3.
        bool feet;
        worldpos level;  // wx -1: refused
    } cases[] = {
        {"/clv", false, {32, 32, 0}},
        {"/clv 3", false, {32, 32, 3}},
        {"/clv 150", true, {32, 32, 3}},
        {"/clv 10 20", false, {10, 20, 0}},
        {"/clv 70 5", false, {6, 5, 0}},
        {"/clv 2 3 -20", false, {2, 3, -20}},
        {"/clv 4 5 6 7", false, {32, 32, 0}},
        {"/clv -1 5", false, {-1, 0, 0}},
        {"/clv 5 -65", false, {-1, 0, 0}},
        {"/clv 5 -64", false, {5, 0, 0}},
        {"/clv 6", false, {-1, 0, 0}},
        {"/clv 2 3 -21", false, {-1, 0, 0}},
        {"/clv 10 20 -1", false, {-1, 0, 0}},
        {"/clv 1 1 99999", false, {-1, 0, 0}},
        {"/cli 40 1 1", false, {-1, 0, 0}},
        {"/xcli -3 3", false, {-1, 0, 0}},
        {"/geno 2 3 -30", false, {-1, 0, 0}},
        {"/mkill 2 3 -21", false, {-1, 0, 0}},
        {"/unst 2 3 -21", false, {-1, 0, 0}},
    };
    for (const level_case &c : cases) {
        SCOPED_TRACE(c.line);
        // The setting is written for each case, so the one case in feet does not affect those
        // after it.
        admin->depth_in_feet = c.feet;
        std::string want = NO_LEVEL;
        if (c.level.wx >= 0)
            want = std::string("Items/monsters on ") + describe_worldpos(1, &c.level) +
                   " are cleared.";
        std::string said = run(1, c.line);
        EXPECT_NE(said.find(want), std::string::npos) << said;
        // Finding the refusal is not enough: a command that refused and then cleared some level
        // all the same would pass the first check.
        if (c.level.wx < 0) {
            EXPECT_EQ(said.find("cleared"), std::string::npos) << said;
        }
    }
}

TEST_F(SlashAdmin, MkillKillsWithCreditOnThatFloorOnly)
{
    // monster_at() makes monsters of race 1, so that race has to be defined first, and the credit
    // is read from its kill count.
    race(1, "Kobold", 1);
    worldpos deep = floor_at(5);
    monster_at(deep, 10, 10);
    monster_at(deep, 12, 10);
    // This one stands on the administrator's own level, so a command that cleared his level
    // instead of the named one would be caught.
    monster_at(town, admin->py, admin->px + 1);
    // The list is packed after the clearing: the monsters are counted by level.
    auto count_on = [](const worldpos &w) {
        int n = 0;
        // A record with race 0 is an empty slot, and the list is used from index 1 up to, but not
        // including, m_max.
        for (int i = 1; i < m_max; i++)
            n += monster_list[i].r_idx && monster_list[i].wpos == w;
        return n;
    };
    std::string said = run(1, "/mkill 2 3 -5");
    EXPECT_NE(said.find(std::string("Monsters on ") + describe_worldpos(1, &deep) + " were killed."),
              std::string::npos)
        << said;
    EXPECT_EQ(count_on(deep), 0);
    EXPECT_EQ(count_on(town), 1);
    // Two monsters died on the named floor, so the count is 2; a plain clearing that removed them
    // without credit would leave it at 0.
    EXPECT_EQ(admin->r_killed[1], 2);
}

// Many rows come in pairs, the first number past a limit and the one after it. 256 and 257 are
// tried as well because cut to eight bits they would become 0 and 1, and 1 is a valid number.
TEST_F(SlashAdmin, IndicesOutsideTheirTablesAreRefusedWithTheirUsage)
{
    const std::string wish = "Usage: /wish (tval) (sval) (pval) [discount] [name] [name2b]";
    const std::string art = "Usage: /artifact (No. | (show | fix | reset! | ban!)";
    // This pair names an existing kind, so in the rows that use it the refusal has to come from a
    // later argument.
    const std::string kind = std::to_string(k_info[1].tval) + " " + std::to_string(k_info[1].sval);
    // The search goes down from 254 to a number that names no artifact: either one at or past
    // max_a_idx, where it stops at once, or a record without a name. Reaching 0 means none was
    // found, which the assertion below reports.
    int no_record = 254;
    while (no_record > 0 && no_record < max_a_idx && a_info[no_record].name_offset)
        no_record--;
    ASSERT_GT(no_record, 0);
    ASSERT_GT(tval_without_kinds(), 0);
    auto n = [](long v) { return std::to_string(v); };
    monster_race_type &unique = race(7, "Grip", 5);
    // The later /uninum 7 is expected to succeed, so race 7 has to be a unique; the refused
    // numbers leave its max_num at 0.
    unique.flags1 |= RF1_UNIQUE;
    struct refusal {
        std::string line, answer;
    } cases[] = {
        {"/wish", wish},
        {"/wish -1", wish},
        {"/wish 0", wish},
        {"/wish " + n(max_k_idx), wish},
        {"/wish " + n(max_k_idx + 1), wish},
        {"/wish " + n(tval_without_kinds()) + " 0", wish},
        {"/wish 256 " + n(k_info[1].sval), wish},
        {"/wish " + kind + " 0 100 " + n(no_record), wish},
        {"/wish " + kind + " 0 100 256", wish},
        {"/wish " + kind + " 0 100 " + n(-(long)max_e_idx), wish},
        {"/wish " + kind + " 0 100 " + n(-(long)max_e_idx - 1), wish},
        {"/wish " + kind + " 0 100 -1 " + n(-(long)max_e_idx), wish},
        {"/trap -1", "Trap index is out of range!"},
        {"/trap 0", "Trap index is out of range!"},
        {"/trap " + n(MAX_T_IDX), "Trap index is out of range!"},
        {"/trap " + n(MAX_T_IDX + 1), "Trap index is out of range!"},
        {"/art -1", art},
        {"/art 0", art},
        {"/art 256", art},
        {"/art 257", art},
        {"/art " + n(max_a_idx < 256 ? max_a_idx : 256), art},
        {"/uninum -1", "Usage: /uninum <monster_index>"},
        {"/uninum 0", "Usage: /uninum <monster_index>"},
        {"/uninum " + n(MAX_R_IDX), "Usage: /uninum <monster_index>"},
        {"/uninum " + n(MAX_R_IDX + 1), "Usage: /uninum <monster_index>"},
        {"/unizero -1", "Usage: /unizero <monster_index>"},
        {"/unizero " + n(MAX_R_IDX), "Usage: /unizero <monster_index>"},
        {"/stnew -1", "Usage: /stnew <store#>"},
        {"/stnew 0", "Usage: /stnew <store#>"},
        {"/stnew 3", "Usage: /stnew <store#>"},
        {"/stnew 4", "Usage: /stnew <store#>"},
        {"/debug-store", "Usage: /debug-store <store#>"},
        {"/debug-store -1", "Usage: /debug-store <store#>"},
        {"/debug-store 3", "Usage: /debug-store <store#>"},
        {"/debug-store 4", "Usage: /debug-store <store#>"},
        {"/mbd 1", "Usage: /mblowdice <dice> <sides>"},
        {"/mbd 256 1", "Usage: /mblowdice <dice> <sides>"},
        {"/mbd -1 1", "Usage: /mblowdice <dice> <sides>"},
        {"/mbd 1 256", "Usage: /mblowdice <dice> <sides>"},
        {"/debug-pos 5", "Usage: /debug-pos <x> <y>"},
        {"/debug-pos -1 5", "Usage: /debug-pos <x> <y>"},
        {"/debug-pos " + n(MAX_WID) + " 5", "Usage: /debug-pos <x> <y>"},
        {"/debug-pos 5 " + n(MAX_HGT), "Usage: /debug-pos <x> <y>"},
        {"/debug-town", "There are fewer than five towns: nothing was swapped."},
        {"/counthouses 0", "Usage: /counthouses <player-Index>"},
        {"/counthouses 2", "Usage: /counthouses <player-Index>"},
        {"/reart 0", "Invalid inventory slot."},
        {"/reart 38", "Invalid inventory slot."},
        {"/reart 1", "Not a randart."},
        {"/strat", "Usage: /strat <player name>"},
    };
    // Direction 6 points to the grid at px + 1, where the next line puts a monster. The /mbd rows
    // are thus refused for their numbers and not for want of a target.
    admin->last_dir = 6;
    int beside = monster_at(town, admin->py, admin->px + 1);
    // The value is kept so that the check after the loop can show that the refused /debug-pos
    // lines moved nothing.
    int16_t arrive_x = level_arrive_x(&town);
    for (const refusal &c : cases) {
        SCOPED_TRACE(c.line);
        std::string said = run(1, c.line);
        EXPECT_NE(said.find(c.answer), std::string::npos) << said;
    }
    // A refusal must also leave the world alone, so the inventory, the arrival point, the
    // monster's dice and the unique's count are compared after all rows have run.
    EXPECT_EQ(admin->inventory[0].k_idx, 0) << "no wish was granted";
    EXPECT_EQ(level_arrive_x(&town), arrive_x);
    EXPECT_EQ(monster_list[beside].blow[0].d_dice, 0);
    EXPECT_EQ(unique.max_num, 0);

    // The last direction must name a grid beside him.
    for (int dir : {0, 10}) {
        // 0 and 10 lie just outside the digits 1 to 9 that a direction can have. The dice 3 and 7
        // are valid, so the direction alone causes the refusal.
        admin->last_dir = (uint8_t)dir;
        EXPECT_TRUE(answers("/mbd 3 7", "Usage: /mblowdice <dice> <sides>")) << dir;
    }
    admin->last_dir = 6;
    run(1, "/mbd 3 7");
    // Blow 3 is looked at rather than blow 0, so a command that changed just the first blow would
    // fail here.
    EXPECT_EQ(monster_list[beside].blow[3].d_dice, 3);
    EXPECT_EQ(monster_list[beside].blow[3].d_side, 7);

    // What the ranges let through.
    EXPECT_TRUE(answers("/uninum 7", "Monster 7 is now \xff" "rfindable\xff" "w."));
    EXPECT_EQ(unique.max_num, 1);
    // The command is a toggle: the first call makes the artifact unfindable and the same line
    // typed again makes it findable.
    EXPECT_TRUE(answers("/art 1", "Artifact 1 is now \xff" "runfindable\xff" "w."));
    EXPECT_TRUE(answers("/art 1", "Artifact 1 is now \xff" "Gfindable\xff" "w."));
    // Store 2 has its name at offset 17 and a size of 10 + 2 = 12 in both tables.
    EXPECT_TRUE(answers("/debug-store 2", "Store 2 'Smithy' has size 12 (expected 12)."));
    EXPECT_TRUE(answers("/debug-pos 40 20", "Set x=40, y=20 for this wpos."));
    EXPECT_EQ(level_arrive_x(&town), 40);
    EXPECT_EQ(level_arrive_y(&town), 20);
    EXPECT_TRUE(answers("/unique unseen nonkill", "set as '\xff" "onever killed\xff'."));
}

TEST_F(SlashAdmin, NotesSwitchesAndTheirUsage)
{
    EXPECT_TRUE(answers("/anotes", "No admin wrote any pending note."));
    // The loop fills each slot, "note 0" to "note 9", so the note after it finds no room.
    for (int i = 0; i < MAX_ADMIN_NOTES; i++)
        EXPECT_TRUE(answers("/anote note " + std::to_string(i), "Note has been stored.")) << i;
    EXPECT_TRUE(answers("/anote one too many",
                        "Sorry, the server reached the maximum of 10 pending admin notes."));
    // The last slot still holds its own text, so the refused note has not overwritten it.
    EXPECT_STREQ(admin_notes[9], "note 9");
    // Neither 0 nor 10 names a note that one number may empty.
    EXPECT_EQ(run(1, "/danote 0"), "");
    EXPECT_EQ(run(1, "/danote 10"), "");
    // The literal is split because a hex escape takes in the hex digits that follow it, so the 3
    // would otherwise become part of the escape.
    EXPECT_TRUE(answers("/danote 3", "Deleted note\xb4" "3."));
    // Ten notes were stored and one was deleted, which leaves nine here and for the deletion of
    // all that follows.
    EXPECT_TRUE(answers("/anotes", "Admins wrote 9 currently pending notes:"));
    EXPECT_TRUE(answers("/danote *", "Deleted 9 notes."));
    for (const char *note : admin_notes)
        EXPECT_EQ(note[0], '\0');
    EXPECT_TRUE(answers("/danote", "To clear all pending notes of yours, type: /danote *"));

    // The rows run in order and share state: "/log_u" without a word reports "on" because the row
    // before it switched it on. Event numbers run from 1 to 16, so 0 and 17 are refused, while 3
    // and 16 are in range but name empty slots.
    struct answer_case {
        const char *line, *answer;
    } cases[] = {
        {"/log_u maybe", "valid parameters are 'on' or 'off'"},
        {"/log_u on", "log_u is now on"},
        {"/log_u", "log_u is on"},
        {"/noarts off", "artifact generation is now back to normal"},
        {"/meta updates", "Usage: /meta <update|die|start>"},
        {"/meta update", "Sending updated info to the metaserver"},
        {"/citychown x 1 1", "0 houses have been changed."},
        {"/citychown p 1", "Usage: /citychown p|g <party-id|guild-id> <player-Index>"},
        {"/citychown p 1 9", "Usage: /citychown p|g <party-id|guild-id> <player-Index>"},
        {"/listhouses Nobody", "Nobody has houses: Player 0, Party 0, Guild 0."},
        {"/cfg ../x", "Usage: /cfg"},
        {"/cfg /etc/passwd", "Usage: /cfg"},
        {"/stopev 0", "Usage: /stopev 1..16"},
        {"/stopev 17", "Usage: /stopev 1..16"},
        {"/stopev 3", "no such event."},
        {"/pauseev 17", "Usage: /pauseev 1..16"},
        {"/evnow 0", "Usage: /evnow 1..16 [<new T-x>]"},
        {"/evinfo -1", "Usage: /evinfo 1..16"},
        {"/evinfo 16", "no such event."},
        {"/game", COMMAND_LIST},
        {"/everhouse", COMMAND_LIST},
        {"/zzz", COMMAND_LIST},
    };
    for (const answer_case &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_TRUE(answers(c.line, c.answer));
    }
    EXPECT_EQ(cfg.log_u, 1);
    EXPECT_EQ(config_file_path, nullptr) << "a refused name is not taken";

    // A plain name is read from the directory of the file read at start.
    set_config_file_path(dir.file("quorvex.cfg").c_str());
    write_file(dir.file("other.cfg"), "SECRET_DUNGEON_MASTER = true\n");
    // The switch is turned off first, so the 1 expected below can come only from the file just
    // written.
    cfg.secret_dungeon_master = 0;
    EXPECT_TRUE(answers("/cfg other.cfg", "Reloading server option(" + dir.file("other.cfg") + ")."));
    EXPECT_EQ(cfg.secret_dungeon_master, 1);
    EXPECT_TRUE(answers("/cfg missing.cfg", "The configuration could not be read."));
    // One answer has to hold both texts, the command's own usage and the general hint, so it is
    // kept instead of being asked for twice.
    std::string said = run(1, "/mute");
    EXPECT_NE(said.find("Usage: /mute (player name)"), std::string::npos);
    EXPECT_NE(said.find(COMMAND_LIST), std::string::npos);
}

// A closed connection takes its player out of the table and others change their index. Each part
// here checks that a command does not go on with an index that has stopped being right.
TEST_F(SlashAdmin, TheTableMovesUnderTheCommandsThatDisconnect)
{
    add_character("Foo");
    // Foo is the second character and uses connection 2. The address is a copy from
    // string_duplicate(), as the field is not meant to hold a literal.
    conns[2].addr = string_duplicate("10.9.8.7");
    std::string said = run(1, "/ban Foo 0");
    // A ban of zero minutes still disconnects the player, but it leaves no entry for his address.
    EXPECT_NE(said.find("Banning Foo for 0 minutes..."), std::string::npos) << said;
    EXPECT_EQ(NumPlayers, 1);
    EXPECT_FALSE(is_address_banned("10.9.8.7"));

    // A and B below the administrator: the first kick moves him down, and
    // the second command of the line still finds him.
    start_afresh();
    add_character("Abe");
    add_character("Bea");
    player_type *root = add_character("Root");
    // This administrator holds the other flag, admin_dm, where the fixture's Ann has admin_wiz.
    root->admin_dm = 1;
    // A tab separates two commands in one line. Root has index 3 when the line begins and 1 when
    // it ends, so a dispatcher that kept using 3 would run the second command for a slot that is
    // no longer his.
    chat_dispatch(3, "/kick Abe\t/kick Bea");
    ASSERT_EQ(NumPlayers, 1);
    EXPECT_STREQ(Players_real[1]->name, "Root");

    // His own name closes his own connection; nothing is read after it.
    chat_dispatch(1, "/kick Root\t/kick Root");
    EXPECT_EQ(NumPlayers, 0);

    // Edit mode closes every connection but the administrators'.
    start_afresh();
    player_type *boss = add_character("Boss");
    boss->admin_wiz = 1;
    add_character("Cid");
    add_character("Dot");
    // The answer to /shutdown depends on the current level, so the starting level is fixed here.
    cfg.runlevel = RUNLEVEL_NORMAL;
    EXPECT_TRUE(answers_at(1, "/shutdown 1024", "Entering edit mode!"));
    EXPECT_EQ(cfg.runlevel, RUNLEVEL_EDIT);
    // Two players stand after the administrator on purpose: a loop that steps past the entry moved
    // into a freed slot would leave one of them connected.
    ASSERT_EQ(NumPlayers, 1);
    EXPECT_STREQ(Players_real[1]->name, "Boss");
    EXPECT_TRUE(answers_at(1, "/shutdown", "Leaving edit mode!"));
    EXPECT_EQ(cfg.runlevel, RUNLEVEL_NORMAL);
    // The same line gave another answer just before: in edit mode it goes back to normal, and from
    // normal it sets level 5.
    EXPECT_TRUE(answers_at(1, "/shutdown", "Runlevel set to 5"));
    EXPECT_TRUE(answers_at(1, "/quit", "Runlevel set to 6"));
}

TEST_F(SlashAdmin, HouseOwnersAreChangedFixedAndCounted)
{
    player_type *bo = add_character("Bo");
    // The dna is what a house keeps as its creator, so a distinct value shows when the commands
    // have written it.
    bo->dna = 0x12340101;
    std::strcpy(party_table[4].name, "Wolves");
    party_table[4].members = 1;
    // The first two records carry the same number 4, once as a party and once as a guild, so a
    // command that compared the number without the type would take both. The last belongs to Bo
    // but has a creator that does not match his dna.
    house_owner_type owners[4] = {
        {0, 4, OT_PARTY, 0, 0, 0},
        {0, 4, OT_GUILD, 0, 0, 0},
        {0, 5, OT_PARTY, 0, 0, 0},
        {0x999, (uint32_t)bo->id, OT_PLAYER, 0, 0, 0},
    };
    house_type table[4] = {};
    for (int i = 0; i < 4; i++)
        table[i].owner_record = &owners[i];
    // The table lives on this test's stack, so the globals have to be restored before it returns.
    // An ASSERT in between could leave early and skip that, which is why the checks below are
    // EXPECTs.
    house_type *saved = houses;
    int32_t saved_count = num_houses;
    houses = table;
    num_houses = 4;

    EXPECT_TRUE(answers("/listhouses Wolves", "Wolves has houses: Player 0, Party 1, Guild 0."));
    EXPECT_TRUE(answers("/citychown p 4 2", "1 houses have been changed."));
    // The transfer writes three things together: the type, the new owner's id and the creator.
    EXPECT_EQ(owners[0].owner_type, OT_PLAYER);
    EXPECT_EQ(owners[0].owner, (uint32_t)bo->id);
    EXPECT_EQ(owners[0].creator, bo->dna);
    EXPECT_EQ(owners[1].owner_type, OT_GUILD) << "a guild's house stays";
    EXPECT_EQ(owners[2].owner_type, OT_PARTY) << "another party's house stays";
    EXPECT_TRUE(answers("/fixchown Bo", "2 houses have been changed."));
    // Two houses were counted although the first already had the right creator, so the answer
    // gives the houses he owns, not those whose value differed.
    EXPECT_EQ(owners[3].creator, bo->dna);
    EXPECT_TRUE(answers("/listhouses Bo", "Bo has houses: Player 2, Party 0, Guild 0."));

    houses = saved;
    num_houses = saved_count;
}

// Bo is there as a second listener: the announcements have to reach players other than the one who
// typed the command.
TEST_F(SlashAdmin, EventsTheBallGameAndALevelResetUnderThePlayers)
{
    player_type *bo = add_character("Bo");
    // The commands number events from 1, so slot 2 is event 3.
    global_event_slot_type *e = &global_event_table[2];
    std::memset(e, 0, sizeof *e);
    e->type = 7;
    // The event is created on the current turn, so no time has passed and the new delay equals the
    // number typed.
    e->created_turn = turn;
    e->start_delay = 3600;
    std::snprintf(e->title, sizeof e->title, "%s", "Moot");
    forget_all();
    run(1, "/evnow 3 30");
    EXPECT_TRUE(heard(2, "[>Moot starts in 30 seconds!<]"));
    EXPECT_EQ(e->start_delay, 30);
    // The announcement changes its unit: 600 seconds are told as 10 minutes, while 30 above stayed
    // in seconds.
    run(1, "/evnow 3 600");
    EXPECT_TRUE(heard(2, "[>Moot starts in 10 minutes!<]"));
    EXPECT_TRUE(answers("/pauseev 3", "Global event #3 of type 7 is now paused."));
    EXPECT_TRUE(answers("/pauseev 3", "Global event #3 of type 7 has been resumed."));
    // The event table is global, so the slot is emptied for the tests that follow.
    std::memset(e, 0, sizeof *e);

    // A team and a red score are left over from an earlier game, so the checks below show that a
    // new game clears both.
    bo->team = 2;
    ball_score_red = 3;
    run(1, "/game rugby");
    EXPECT_TRUE(heard(2, "A new game of rugby has started!"));
    EXPECT_EQ(ball_game_state, BALL_GAME_RUGBY);
    EXPECT_EQ(ball_score_red, 0);
    EXPECT_EQ(bo->team, 0);
    // The ball is handed to the one who started the game, into his first inventory slot.
    EXPECT_EQ(admin->inventory[0].tval, TV_CURIOSITY);
    EXPECT_EQ(admin->inventory[0].sval, SV_BALL);
    ball_score_blue = 2;
    run(1, "/game stop");
    // Red shows 0 because the start reset it from 3, and blue shows the 2 set just above. The
    // literal is split before "BBlues" since B is a hex digit.
    EXPECT_TRUE(heard(2, "Score: \xff" "RReds: 0  \xff" "BBlues: 2"));
    EXPECT_EQ(ball_game_state, 0);

    // The level he stands on is not freed under him.
    run(1, "/treset 10 20");
    EXPECT_NE(find_level_cave(&town), nullptr);
}

} // namespace
