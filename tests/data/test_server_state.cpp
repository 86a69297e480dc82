// The server state file: a populated world saved and read back, the refusal
// of damaged and truncated files, and the rotation that always leaves one
// whole state file on the disk.
#include "core/log.h"
#include "core/startup.h"
#include "core/tick.h"
#include "data/info_objects.h"
#include "data/paths.h"
#include "data/player_save.h"
#include "data/save_chain.h"
#include "data/server_state.h"
#include "monster/monster.h"
#include "object/house.h"
#include "object/object.h"
#include "object/store.h"
#include "player/account.h"
#include "player/guild.h"
#include "player/id_table.h"
#include "player/kill_quest.h"
#include "player/party.h"
#include "support/fixtures.h"
#include "support/sight_bitmap.h"
#include "world/cave.h"
#include "world/grid_special.h"
#include "world/level_util.h"
#include "world/towns.h"
#include "support/restored.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Every rename of this test program passes here, the saver's included: while
// a save is watched, each rename first checks that "server" holds the last
// whole state file, so a rotation that leaves a moment without it shows.
static std::string watched_state, watched_good;
// Both counters belong to the process that saves, so a watched save in a child must report them
// from that child.
static int renames_watched = 0, renames_without_state = 0;

// Defining rename here takes the place of the C library's for the whole program. The check comes
// before the move, so it sees the state left by the previous step; the state after the last rename
// has to be checked by the test. The real work goes through renameat, as calling rename would
// recurse, and its result and errno reach the caller unchanged.
extern "C" int rename(const char *from, const char *to) noexcept
{
    if (!watched_state.empty()) {
        renames_watched++;
        if (read_file(watched_state) != watched_good)
            renames_without_state++;
    }
    return renameat(AT_FDCWD, from, AT_FDCWD, to);
}

namespace {

// The third number is the depth: 0 is the surface, -2 the second floor down. The wilderness grid
// is indexed row first, so these positions belong to wild_grid[4][3] and wild_grid[12][10].
const worldpos SURFACE = {3, 4, 0};
const worldpos FLOOR = {10, 12, -2};

// The world every test saves: two levels in memory with grids and specials,
// a dungeon, a town with a store, two houses, monsters, objects, the id table,
// the seeds and the counters.
// Two store kinds, of 4 and 2 stock slots.
void set_store_kinds()
{
    // Static because st_info keeps pointing at the array after the return. The loading children
    // call this function too, since they start without the world of the saving child.
    static store_info_type store_kinds[2] = {};
    store_kinds[0].stock_size = 4;
    store_kinds[1].stock_size = 2;
    st_info = store_kinds;
    store_type_count = 2;
}

// Object kinds 1 to 4: potions of svals 1 to 4, which the object record
// reader finds again by tval and sval.
void set_object_kinds()
{
    alloc_k_info();
    // One past the last kind, so that kinds 1 to 4 lie inside the table and entry 0 stays blank.
    max_k_idx = 5;
    for (int k = 1; k <= 4; k++) {
        k_info[k].tval = 75;
        k_info[k].sval = (uint8_t)k;
        k_info[k].cost = 10;
    }
}

// The tval and sval must match an entry of set_object_kinds. The reader derives k_idx from them,
// and object_text prints k_idx, so a failed lookup shows in the comparison.
object_type potion(int k)
{
    object_type o = {};
    o.k_idx = (int16_t)k;
    o.tval = 75;
    o.sval = (uint8_t)k;
    o.number = 1;
    return o;
}

// Fills the global tables and allocates without freeing, so it is called in child processes, whose
// exit discards everything. Values are chosen to differ between fields and to include negative and
// large numbers, so that a swapped, narrowed or skipped field changes the text of describe_world.
void build_world()
{
    set_store_kinds();
    set_object_kinds();

    town_count = 1;
    town_list = (town_site_type *)std::calloc(1, sizeof(town_site_type));
    // Position 5,6 and level 7 agree with the sector wild_grid[6][5] below. The store pointer
    // starts null, so the stores can be reached only after alloc_town_stores.
    town_list[0] = {5, 6, 7, 1, 0, nullptr, 3};
    alloc_town_stores(0);
    store_type *st = (store_type *)town_list[0].stores;
    st[0].owner = 2;
    st[0].closed_until = 900;
    st[0].last_turnover = 800;
    // A negative counter shows whether the sign survives the file.
    st[0].counters[2] = -5;
    st[0].stock_num = 1;
    st[0].stock[0] = potion(1);
    st[0].stock[0].number = 3;

    wild_grid[6][5].terrain = TERRAIN_TOWN;
    wild_grid[6][5].level = 7;
    wild_grid[4][3].terrain = 2;
    wild_grid[4][3].owner_id = 77;
    // The dungeon belongs to the sector, so it is named by its surface position. It is added
    // before the FLOOR level is allocated and its stack floor looked up.
    worldpos stack = {FLOOR.wx, FLOOR.wy, 0};
    adddungeon(&stack, 5, 4, 0x100, 0x200, "Deep", "Cave", false, 0);
    wild_grid[12][10].down_x = 40;
    wild_grid[12][10].down_y = 20;

    alloc_level_cave(&SURFACE);
    level_cave s = find_level_cave(&SURFACE);
    for (int x = 0; x < MAX_WID; x++)
        set_grid_feature(s, 10, x, (x % 7));
    // Sets a bit in the low and in the high byte, so losing either half of the info field would
    // show.
    s[11][12].info = 0x0202;
    // A surface level is stored only while it counts a player; without this line SURFACE would be
    // missing after the load.
    adjust_level_players(&SURFACE, 1, false);
    // The key door and the sign share one grid, so the chain of specials has to come back with
    // more than one link.
    set_key_door_code(add_grid_special(&s[7][5], SPECIAL_KEY_DOOR), 4242);
    std::strcpy(sign_block(add_grid_special(&s[7][5], SPECIAL_SIGN))->text, "Welcome");

    alloc_level_cave(&FLOOR);
    level_cave f = find_level_cave(&FLOOR);
    // The pattern moves by one column from row to row, so a row read one grid too early or too
    // late no longer matches.
    for (int y = 0; y < MAX_HGT; y++)
        for (int x = 0; x < MAX_WID; x++)
            set_grid_feature(f, y, x, (x + y) % 3 ? 56 : 1);
    set_level_down_x(&FLOOR, 9);
    set_level_up_y(&FLOOR, 8);
    find_stack_floor(&FLOOR)->flags = 0x40;
    find_stack_floor(&FLOOR)->height = 3;

    // Slot 0 is no monster: allocation starts at 1, and describe_world also starts there.
    m_max = 1;
    for (int i = 0; i < 2; i++) {
        int16_t m = alloc_monster_slot();
        monster_list[m].r_idx = (int16_t)(20 + i);
        monster_list[m].wpos = FLOOR;
        monster_list[m].my = (uint8_t)(5 + i);
        monster_list[m].mx = 9;
        monster_list[m].hp = 30 + i;
        monster_list[m].max_hp = 40;
        monster_list[m].speed = 110;
        monster_list[m].ego = 3;
    }

    // Counts slot 0 as well, so slots 0 to 2 are in use and slot 0 is a blank object that must
    // come back blank.
    o_max = 3;
    o_list[1] = potion(2);
    o_list[1].wpos = FLOOR;
    o_list[1].iy = 3;
    o_list[1].ix = 4;
    o_list[1].pval = -2;
    o_list[2] = potion(3);
    // The top bit is set, so a reader that narrows the value or takes it as signed would print
    // another number.
    o_list[2].name3 = 0xDEADBEEF;

    house_alloc = 2;
    num_houses = 2;
    houses = (house_type *)std::calloc(2, sizeof(house_type));
    house_type *h = &houses[0];
    h->x = 20;
    h->y = 10;
    h->dx = 2;
    h->dy = 0;
    h->flags = HF_RECT;
    h->wpos = {30, 30, 0};
    h->coords.rect.width = 5;
    h->coords.rect.height = 4;
    h->owner_record = (house_owner_type *)std::calloc(1, sizeof(house_owner_type));
    h->owner_record->owner = 9;
    h->owner_record->owner_type = OT_PLAYER;
    h->owner_record->price = 12345;
    // Capacity and use differ on purpose of the comparison: three slots are allocated and one is
    // filled, and both numbers are printed.
    h->stock_size = 3;
    h->stock_num = 1;
    h->stock = (object_type *)std::calloc(3, sizeof(object_type));
    h->stock[0] = potion(4);
    h = &houses[1];
    h->x = 50;
    h->y = 20;
    h->flags = HF_GENERATED;
    h->wpos = {31, 30, 0};
    // Pairs of steps that walk a square of side 3 back to its start; the pair 0,0 ends the list.
    // Static because the house keeps the pointer.
    static int8_t outline[] = {3, 0, 0, 3, -3, 0, 0, -3, 0, 0};
    h->coords.poly = outline;
    // describe_world reads the owner record of both houses without a null check, so even an
    // unowned house needs one.
    h->owner_record = (house_owner_type *)std::calloc(1, sizeof(house_owner_type));
    // Two slots of capacity with no stock array: stock_num stays 0 from calloc, so no item is read
    // through the null pointer.
    h->stock_size = 2;

    add_player_id_entry("Aldo", 5, 17, 2, 3, 1, 30, 4, 2, 6, 1000);
    // An id of 300 does not fit in one byte, unlike Aldo's 5.
    add_player_id_entry("Bree", 300, 18, 1, 1, 0, 12, 0, 0, 0, 0);

    std::strcpy(party_table[3].name, "Wanderers");
    std::strcpy(party_table[3].owner, "Aldo");
    party_table[3].members = 2;
    party_table[3].mode = 1;
    std::strcpy(guild_table[2].name, "Smiths");
    guild_table[2].master = 5;
    guild_table[2].members = 1;
    guild_table[2].spare2 = 9;
    // Quest 8 sits in slot 4 and hunts race 99. The slot and the quest id differ, so a mix-up of
    // the two shows, and the last test looks for these three numbers in the log.
    kill_quest_table[4] = {1, 8, 99, 0x10, 5, 4000};
    next_kill_quest_id = 9;

    flavour_seed = 0x1234567;
    world_seed = 0x7654321;
    // Next ids lie one past the highest in use: account 18 and character 300, just as the next
    // quest id 9 follows quest 8.
    next_account_id = 19;
    next_character_id = 301;
    turn = 987654;
    file_revivals = 3;
}

// Writes each grid as feature/info, followed by +kind for each special in chain order, so a
// reordered chain also counts as a difference. A key door on a grid adds "+2:4242". A level that
// is not in memory gives a fixed text instead of a null access, and a test relies on that text.
std::string cells_text(const worldpos &w)
{
    std::string out;
    level_cave c = find_level_cave(&w);
    if (!c)
        return "(not in memory)\n";
    for (int y = 0; y < MAX_HGT; y++)
        for (int x = 0; x < MAX_WID; x++) {
            const grid_cell_type &g = c[y][x];
            out += std::to_string(g.feature) + "/" + std::to_string(g.info);
            for (const grid_special_type *r = g.specials; r; r = r->next) {
                out += "+" + std::to_string(r->kind);
                if (r->kind == SPECIAL_KEY_DOOR)
                    out += ":" + std::to_string(key_door_code(r));
                if (r->kind == SPECIAL_SIGN)
                    out += ":" + std::string(sign_block(const_cast<grid_special_type *>(r))->text);
            }
            out += " ";
        }
    return out + "\n";
}

// The three potions in the store come out as "1,0,0,0,0,3,0;": kind, row, column, depth, pval,
// number and name3.
std::string object_text(const object_type &o)
{
    return std::to_string(o.k_idx) + "," + std::to_string(o.iy) + "," + std::to_string(o.ix) +
           "," + std::to_string(o.wpos.wz) + "," + std::to_string(o.pval) + "," +
           std::to_string(o.number) + "," + std::to_string(o.name3) + ";";
}

// Every section of the world in words, to compare a saved world with the
// world read back.
std::string describe_world()
{
    // Newlines separate the sections, and the comparison in the first test splits on them. Each
    // level is one long line.
    std::string out = "levels:" + cells_text(SURFACE) + cells_text(FLOOR);
    out += "players on levels: " + std::to_string(level_player_count(&SURFACE)) + " " +
           std::to_string(level_player_count(&FLOOR)) + "\n";
    out += "stairs: " + std::to_string(level_down_x(&FLOOR)) + " " +
           std::to_string(level_up_y(&FLOOR)) + "\n";
    // A floor or dungeon lost in loading is written as zeros or "none", so the test reports a
    // difference rather than crashing.
    const stack_floor_type *fl = find_stack_floor(&FLOOR);
    out += "floor: " + std::to_string(fl ? fl->flags : 0) + " " +
           std::to_string(fl ? fl->height : 0) + "\n";
    const level_stack_type *d = wild_grid[12][10].dungeon;
    out += "dungeon: " + (d ? std::to_string(d->base_level) + " " + std::to_string(d->floor_count) +
                                  " " + std::to_string(d->flags1) + " " + d->text_a + " " +
                                  d->text_b
                            : std::string("none")) +
           " stairs " + std::to_string(wild_grid[12][10].down_x) + "," +
           std::to_string(wild_grid[12][10].down_y) + "\n";
    out += "sector: " + std::to_string(wild_grid[4][3].terrain) + " " +
           std::to_string(wild_grid[4][3].owner_id) + " town " +
           std::to_string(wild_grid[6][5].terrain) + " " + std::to_string(wild_grid[6][5].level) +
           "\n";
    out += "towns:";
    for (int t = 0; t < town_count; t++) {
        const town_site_type &tw = town_list[t];
        out += " " + std::to_string(tw.x) + "," + std::to_string(tw.y) + "," +
               std::to_string(tw.baselevel) + "," + std::to_string(tw.type) + " stores";
        const store_type *st = (const store_type *)tw.stores;
        for (int s = 0; s < tw.num_stores; s++) {
            out += " [" + std::to_string(st[s].owner) + " " + std::to_string(st[s].closed_until) +
                   " " + std::to_string(st[s].last_turnover) + " " +
                   std::to_string(st[s].counters[2]) + " ";
            for (int k = 0; k < st[s].stock_num; k++)
                out += object_text(st[s].stock[k]);
            out += "]";
        }
    }
    out += "\nmonsters:";
    for (int i = 1; i < m_max; i++) {
        const monster_type &m = monster_list[i];
        out += " " + std::to_string(m.r_idx) + "@" + std::to_string(m.wpos.wz) + ":" +
               std::to_string(m.my) + "," + std::to_string(m.mx) + " " + std::to_string(m.hp) +
               "/" + std::to_string(m.max_hp) + " s" + std::to_string(m.speed) + " e" +
               std::to_string(m.ego);
    }
    out += "\nobjects: " + std::to_string(o_max) + " ";
    for (int i = 0; i < o_max; i++)
        out += object_text(o_list[i]);
    out += "\nhouses:";
    for (int i = 0; i < num_houses; i++) {
        const house_type &h = houses[i];
        out += " " + std::to_string(h.x) + "," + std::to_string(h.y) + " door " +
               std::to_string(h.dx) + "," + std::to_string(h.dy) + " f" +
               std::to_string(h.flags) + " owner " + std::to_string(h.owner_record->owner) +
               " price " + std::to_string(h.owner_record->price) + " ";
        if (h.flags & HF_RECT) {
            out += std::to_string(h.coords.rect.width) + "x" + std::to_string(h.coords.rect.height);
        } else {
            // The end is a pair with both values zero; a single zero is an ordinary step such as
            // 3,0. An outline without the closing pair would run past its array.
            for (int k = 0;; k += 2) {
                out += std::to_string(h.coords.poly[k]) + "," + std::to_string(h.coords.poly[k + 1]) + " ";
                if (!h.coords.poly[k] && !h.coords.poly[k + 1])
                    break;
            }
        }
        out += " stock " + std::to_string(h.stock_num) + "/" + std::to_string(h.stock_size) + " ";
        for (int k = 0; k < h.stock_num; k++)
            out += object_text(h.stock[k]);
    }
    out += "\nids:";
    // These are the two ids build_world adds. An unknown id has a null name, which must not reach
    // the string, so it prints as "?".
    for (int32_t id : {5, 300})
        out += std::string(" ") + (player_id_name(id) ? player_id_name(id) : "?") + " " +
               std::to_string(player_id_account(id)) + " " + std::to_string(player_id_level(id)) +
               " " + std::to_string(player_id_party(id)) + " " +
               std::to_string(player_id_mode(id)) + " " +
               std::to_string((long)player_id_laston(id));
    out += "\nparty: " + std::string(party_table[3].name) + " " + party_table[3].owner + " " +
           std::to_string(party_table[3].members) + " " + std::to_string(party_table[3].mode);
    out += "\nguild: " + std::string(guild_table[2].name) + " " +
           std::to_string(guild_table[2].master) + " " + std::to_string(guild_table[2].spare2);
    const kill_quest_type &q = kill_quest_table[4];
    out += "\nquest: " + std::to_string(next_kill_quest_id) + " " + std::to_string(q.quest_id) +
           " " + std::to_string(q.race) + " " + std::to_string(q.giver) + " " +
           std::to_string(q.start_turn);
    out += "\ncounters: " + std::to_string(flavour_seed) + " " + std::to_string(world_seed) + " " +
           std::to_string(next_account_id) + " " + std::to_string(next_character_id) + " " +
           std::to_string(turn) + " " + std::to_string(file_revivals) + "\n";
    return out;
}

// Gives each test its own save directory and log. Saving and loading run in separate children, so
// nothing but the files passes from one to the other: save_world leaves "server" and the text
// "saved", load_world reads "server" and leaves "loaded" and "sight". The parent's global world
// stays unbuilt, which lets a test load many times, each from a fresh start.
class ServerState : public ::testing::Test {
protected:
    temp_dir dir;
    std::string save_dir;
    restored<char *> kept_save_path{lib_dir_save};

    void SetUp() override
    {
        save_dir = dir.file("save");
        mkdir(save_dir.c_str(), 0755);
        // Duplicated on the heap because TearDown releases it with free; the string's own buffer
        // could not be freed that way.
        lib_dir_save = strdup(save_dir.c_str());
        log_open_at(dir.file("quorvex.log").c_str());
    }
    void TearDown() override
    {
        log_close_all();
        std::free(lib_dir_save);
        lib_dir_save = nullptr;
    }

    std::string state(const char *name = "server") { return read_file(save_dir + "/" + name); }

    // Saves the populated world in a child; what the child saw goes to "saved".
    void save_world(int32_t at_turn = 987654)
    {
        child_result r = run_in_child([&] {
            build_world();
            // Must follow build_world, which sets the turn itself. Saves with different turns give
            // different files, which is how the rotation test tells the copies apart.
            turn = at_turn;
            // Status 3 stands for a failed save; _exit ends the child without running the test
            // program's exit handlers.
            if (!save_server_state())
                _exit(3);
            write_file(dir.file("saved"), describe_world());
            _exit(0);
        });
        // This ASSERT returns from save_world only, so the calling test goes on after a failure
        // here.
        ASSERT_EQ(r.status, 0) << r.out;
    }

    // Loads in a fresh child: 0 loaded, 1 refused, 2 no file; "loaded" holds
    // the world read. A reader that loops is stopped by the alarm.
    child_result load_world()
    {
        return run_in_child([&] {
            alarm(30);
            set_store_kinds();
            set_object_kinds();
            // Cleared so that a successful start without any file can be told from a real load:
            // both return true, but only the load sets the flag.
            state_file_read = false;
            // Floor lets sight pass: the levels read must show it in their
            // sight bitmaps ("sight" lists the grids that do not).
            world_feature_flags[FEAT_FLOOR] = FF_FLOOR;
            bool ok = load_server_state();
            // Nothing is written on a refusal, so "loaded" may still hold the text of an earlier
            // load; check the status before reading it.
            if (ok && state_file_read) {
                write_file(dir.file("loaded"), describe_world());
                write_file(dir.file("sight"), sight_bitmap_mismatches());
            }
            _exit(ok ? (state_file_read ? 0 : 2) : 1);
        });
    }
};

TEST_F(ServerState, PopulatedWorldComesBackSectionBySection)
{
    save_world();
    child_result r = load_world();
    ASSERT_EQ(r.status, 0) << r.out;
    std::string saved = read_file(dir.file("saved")), loaded = read_file(dir.file("loaded"));
    // Comparing the two texts alone would pass if both lacked a section, so these searches first
    // make sure that the specials and monsters are in the saved one.
    EXPECT_NE(saved.find("+2:4242"), std::string::npos);
    EXPECT_NE(saved.find("+4:Welcome"), std::string::npos);
    EXPECT_NE(saved.find("monsters: 20@-2:5,9 30/40 s110 e3 21@-2:6,9 31/40"), std::string::npos);
    EXPECT_EQ(read_file(dir.file("sight")), "");
    // Compared line by line so a failure names its section.
    size_t a = 0, b = 0;
    while (a < saved.size() || b < loaded.size()) {
        size_t ea = saved.find('\n', a), eb = loaded.find('\n', b);
        std::string la = saved.substr(a, ea - a), lb = loaded.substr(b, eb - b);
        size_t at = 0;
        // Finds the first differing byte, so the message can show 120 bytes starting 40 before it.
        // A level line describes 66 * 198 = 13068 grids, far too long to print whole.
        while (at < la.size() && at < lb.size() && la[at] == lb[at])
            at++;
        EXPECT_TRUE(la == lb) << "from byte " << at << ":\n"
                              << la.substr(at > 40 ? at - 40 : 0, 120) << "\n"
                              << lb.substr(at > 40 ? at - 40 : 0, 120);
        if (ea == std::string::npos || eb == std::string::npos)
            break;
        a = ea + 1;
        b = eb + 1;
    }
    EXPECT_EQ(r.out.find("panic"), std::string::npos);
}

TEST_F(ServerState, SurfaceWithoutPlayersIsNotStoredButAnEmptyFloorIs)
{
    child_result r = run_in_child([&] {
        build_world();
        // Replaces the count of 1 from build_world with 0. FLOOR has no players either, and its
        // grids are compared in the test above.
        adjust_level_players(&SURFACE, 0, false);
        _exit(save_server_state() ? 0 : 3);
    });
    ASSERT_EQ(r.status, 0);
    r = load_world();
    ASSERT_EQ(r.status, 0) << r.out;
    std::string loaded = read_file(dir.file("loaded"));
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the text, where SURFACE is described.
    EXPECT_EQ(loaded.rfind("levels:(not in memory)\n", 0), 0u);
    EXPECT_NE(loaded.find("players on levels: 0 0"), std::string::npos);
}

TEST_F(ServerState, NoFileMeansAFreshWorldUnlessTracesOfOneRemain)
{
    child_result r = load_world();
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("Server savefile does not exist\n"), std::string::npos);
    // A leftover of a rotation without the main file means a world did exist, so starting fresh
    // would lose it; the load has to refuse and keep the leftover.
    for (const char *trace : {"server.new", "server.old"}) {
        SCOPED_TRACE(trace);
        write_file(save_dir + "/" + trace, "x");
        r = load_world();
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.out.find(std::string("but '") + trace + "' does"), std::string::npos);
        EXPECT_EQ(state(trace), "x");
        // Removed so that the next round meets its own trace alone and the message names the right
        // file.
        unlink((save_dir + "/" + trace).c_str());
    }
}

TEST_F(ServerState, RotationKeepsThePreviousCopyAndAFailedSaveTouchesNothing)
{
    save_world(1);
    std::string first = state();
    save_world(2);
    std::string second = state();
    EXPECT_TRUE(first != second);
    EXPECT_TRUE(state("server.old") == first);
    struct stat st;
    // The temporary name must be gone after a good save, as it was renamed to "server".
    EXPECT_NE(stat((save_dir + "/server.new").c_str(), &st), 0);
    // A "server.new" that cannot be replaced makes the save fail, and the
    // state on the disk stays whole.
    mkdir((save_dir + "/server.new").c_str(), 0755);
    child_result r = run_in_child([&] {
        build_world();
        _exit(save_server_state() ? 0 : 3);
    });
    EXPECT_EQ(r.status, 3);
    EXPECT_TRUE(state() == second);
    EXPECT_TRUE(state("server.old") == first);
    // The directory stood in the way of the new file; the failed save must not have moved either
    // older copy before noticing it.
    rmdir((save_dir + "/server.new").c_str());
}

// At no moment of a save is "server" missing or half written: until the new
// file takes its name it holds the previous state.
TEST_F(ServerState, EveryStepOfTheRotationLeavesAWholeStateFileInPlace)
{
    save_world(1);
    const std::string first = state();
    // The watch is set in the child, after the world is built, so it covers this one save and
    // leaves the parent's renames alone.
    child_result r = run_in_child([&] {
        build_world();
        turn = 2;
        watched_good = first;
        watched_state = save_dir + "/server";
        bool ok = save_server_state();
        // Ends the watch, since "server" now rightly holds the new state and no longer equals
        // watched_good.
        watched_state.clear();
        std::printf("saved %d, renames %d, without the state file %d\n", ok, renames_watched,
                    renames_without_state);
        // At least one rename must have been seen: if the saver did not pass through the function
        // above, zero failures would prove nothing.
        _exit(ok && renames_watched > 0 && renames_without_state == 0 ? 0 : 3);
    });
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(state("server.old") == first);
    EXPECT_TRUE(state() != first);
}

// The chained bytes of a state file as plain bytes, and back.
std::string decode(const std::string &stored)
{
    // The first 4 bytes are stored plain, and the last of them starts the chain. Each later byte
    // is XORed with the stored byte before it, so decoding needs only the stored text and keeps
    // all offsets.
    std::string plain = stored;
    for (size_t i = 4; i < stored.size(); i++)
        plain[i] = (char)(stored[i] ^ stored[i - 1]);
    return plain;
}
std::string encode(const std::string &plain)
{
    std::string stored = plain;
    // Goes left to right because each step needs the previous byte already encoded. After a stored
    // 0x10, the plain bytes 0x21 0x21 become 0x31 0x10. One changed plain byte thus alters the
    // stored bytes after it, which is why a damaged file is encoded again as a whole.
    for (size_t i = 4; i < plain.size(); i++)
        stored[i] = (char)(plain[i] ^ stored[i - 1]);
    return stored;
}
std::string le16(unsigned v)
{
    // Low byte first: 1153 is 0x0481 and gives 0x81 0x04.
    return std::string{(char)(v & 0xFF), (char)(v >> 8)};
}

TEST_F(ServerState, DamagedFilesAreRefusedAndLeftUntouched)
{
    save_world();
    const std::string good = decode(state());
    // Proves that the pair of functions reproduces the file exactly, so a refusal below comes from
    // the planted damage and not from the encoding.
    ASSERT_EQ(encode(good), state());

    // Offsets of the plain bytes: the race count follows the 4-byte header,
    // 8 bytes, 4 bytes of counters, the panic mark and 8 bytes.
    const size_t races = 4 + 8 + 4 + 1 + 8;
    // A section is a 2-byte count and its records. Races start at 25, so artifacts start at 25 + 2
    // + 57600 = 57627 and parties at 58653.
    const size_t artifacts = races + 2 + 1152 * 50;
    const size_t parties = artifacts + 2 + 256 * 4;
    // Guild 2 is named Smiths; the other names are empty.
    const size_t guilds = good.size() - 12 - (2 + 20 * 16) - (2 + 32 * 15 + 6);
    // Position 10, 12, -2 followed by 66 rows and 198 columns, so depth is at +4, rows at +6 and
    // columns at +8. The explicit length keeps the zero bytes in the string.
    const std::string floor_dims = std::string("\x0a\x00\x0c\x00\xfe\xff", 6) + le16(66) + le16(198);
    const size_t floor_at = good.find(floor_dims);
    ASSERT_NE(floor_at, std::string::npos);
    // The key door and the sign on column 5, row 7 of the surface.
    const size_t special_at = good.find(std::string("\x05\x07\x02\x02", 4));
    ASSERT_NE(special_at, std::string::npos);
    // The steps of the second house as signed bytes, 0xfd being -3. Its stock count follows
    // directly at +10.
    const std::string outline("\x03\x00\x00\x03\xfd\x00\x00\xfd\x00\x00", 10);
    const size_t outline_at = good.find(outline);
    ASSERT_NE(outline_at, std::string::npos);
    // The race index of the monster of race 20 on (5, 9) of the floor.
    const size_t monster_at = good.find(le16(20) + "\x05\x09" + floor_dims.substr(0, 6));
    ASSERT_NE(monster_at, std::string::npos);

    struct damage {
        const char *what;
        size_t at;
        std::string bytes;   // written over the plain bytes at `at`
        size_t erase;        // plain bytes taken out at `at` first
        int code;
    };
    // 101 steps of 1,0, one pair more than the limit; the closing pair is added in the case
    // itself.
    std::string long_outline;
    for (int i = 0; i < 101; i++)
        long_outline += "\x01\x00";
    // Counts and sizes are mostly one above what fits, such as 1153 races for 1152 records or 3
    // items for 2 slots, so an off-by-one in a check shows. Race 1152 is the first index past the
    // table, and 0x8000 is -32768 as a signed 16-bit number. The code identifies the section that
    // must refuse, so a refusal elsewhere fails the test.
    const damage cases[] = {
        {"races", races, le16(1153), 0, 21},
        {"artifacts", artifacts, le16(257), 0, 24},
        {"parties", parties, le16(513), 0, 25},
        {"guilds", guilds, le16(33), 0, 30},
        {"floor rows", floor_at + 6, le16(67), 0, 32},
        {"floor columns", floor_at + 8, le16(199), 0, 32},
        {"floor outside the dungeon", floor_at + 4, le16((uint16_t)-9), 0, 32},
        {"grid special kind", special_at + 3, std::string(1, 11), 0, 33},
        {"outline above 100 pairs", outline_at, long_outline + std::string(2, '\0'), 10, 34},
        {"house stock above capacity", outline_at + 10, le16(3), 0, 34},
        {"monster race past the table", monster_at, le16(1152), 0, 36},
        {"negative monster race", monster_at, le16(0x8000), 0, 36},
    };
    for (const damage &d : cases) {
        SCOPED_TRACE(d.what);
        // With erase 0 the new bytes replace as many old ones and the length stays. The long
        // outline takes out 10 bytes and puts in 204, so the file grows and the following sections
        // shift with it.
        const std::string plain =
            good.substr(0, d.at) + d.bytes + good.substr(d.at + (d.erase ? d.erase : d.bytes.size()));
        const std::string stored = encode(plain);
        write_file(save_dir + "/server", stored);
        child_result r = load_world();
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find("Error (Cannot parse savefile error " + std::to_string(d.code) +
                             ") reading a 4.3.0 server savefile."),
                  std::string::npos)
            << r.out.substr(0, 2000);
        // A refused load must not rewrite or move the file, so the operator still has it.
        EXPECT_TRUE(state() == stored);
    }
}

// Cut anywhere, a state file is refused; above all a cut inside the stored
// levels ends the read instead of looping on the level (0, 0, 0).
TEST_F(ServerState, TruncatedFilesAreRefusedWhereverTheyEnd)
{
    save_world();
    // Cut in its stored form: a byte depends only on those before it, so the remaining part still
    // decodes correctly and the length is the sole damage.
    const std::string good = state();
    const size_t floor_at = decode(good).find(std::string("\x0a\x00\x0c\x00\xfe\xff", 6));
    ASSERT_NE(floor_at, std::string::npos);
    // 0 and 3 end inside the 4-byte header, 4 right after it, and the last two lose 1 and 4 bytes
    // of the tail, where nothing but the end itself is missing.
    std::vector<size_t> cuts = {0, 3, 4, 30, good.size() - 1, good.size() - 4};
    // These fall before, inside and after the position and size of FLOOR, then among its grids; 9
    // splits the column count.
    for (size_t k : {0, 2, 9, 12, 20, 500, 3000})
        cuts.push_back(floor_at + k);
    // 1009 is not a multiple of the 50-byte race records, so the cuts land at changing offsets
    // within them.
    for (size_t at = 7; at < good.size(); at += 1009)
        cuts.push_back(at);
    for (size_t cut : cuts) {
        SCOPED_TRACE(cut);
        write_file(save_dir + "/server", good.substr(0, cut));
        child_result r = load_world();
        // An ASSERT, so the long list stops at the first failure. A reader stopped by the alarm
        // does not end with status 1 and fails here.
        ASSERT_EQ(r.status, 1) << r.out.substr(0, 2000);
        const char *why =
            cut < 4 ? "Error (Cannot read savefile)" : "Error (Cannot parse savefile error";
        EXPECT_NE(r.out.find(why), std::string::npos);
        EXPECT_TRUE(state() == good.substr(0, cut));
    }
}

// A process killed at any moment of a save loop leaves a state file that loads.
TEST_F(ServerState, KilledInTheMiddleOfASaveLoopTheWorldStillLoads)
{
    // Supplies the "saved" text for the comparison. The loop below saves the same build_world with
    // the same turn, so the loaded text must match it whichever save the kill interrupted.
    save_world();
    for (int delay_ms : {1, 3, 7, 12, 20, 35}) {
        SCOPED_TRACE(delay_ms);
        // The sign comes after the first save of the loop, so every delay
        // kills a loop that is writing.
        ASSERT_TRUE(kill_child_after_its_sign(
            [] {
                build_world();
                for (;;) {
                    save_server_state();
                    // Sent after each save, but the first one is what starts the delay.
                    tell_parent();
                }
            },
            delay_ms));
        // The kill may leave a temporary file behind; with "server" present that must not stop the
        // load, nor the saves of the next round.
        child_result r = load_world();
        ASSERT_EQ(r.status, 0) << r.out.substr(0, 2000);
        EXPECT_TRUE(read_file(dir.file("loaded")) == read_file(dir.file("saved")));
    }
}

} // namespace

// A kill quest whose race the race table no longer has is freed at load and
// the operator is told; one whose race is there keeps running.
TEST_F(ServerState, KillQuestOfARaceOutsideTheTableIsFreedAtLoad)
{
    save_world();
    child_result r = run_in_child([&] {
        alarm(30);
        set_store_kinds();
        set_object_kinds();
        // Static, hence zeroed and still in place while r_info and r_head point at them during the
        // load.
        static monster_race_type races[100] = {};
        static info_header_type head = {};
        // Valid races are 0 to 98. The array has 100 entries, so entry 99 exists in memory and the
        // refusal of the quest rests on max_records alone.
        head.max_records = 99;   // race 99 is past the end
        r_info = races;
        r_head = &head;
        bool ok = load_server_state();
        // Status 1 means the file did not load and 2 that the quest was kept. Unlike the damaged
        // counts, an unknown quest race must not make the whole file unreadable.
        if (!ok || !state_file_read)
            _exit(1);
        const kill_quest_type &q = kill_quest_table[4];
        _exit(q.active == 0 && q.quest_id == 0 && q.race == 0 ? 0 : 2);
    });
    ASSERT_EQ(r.status, 0) << r.out;
    // The log opened in SetUp receives the child's message. Quest, slot and race come from
    // kill_quest_table[4] in build_world, so changing that entry means changing this text.
    EXPECT_NE(read_file(dir.file("quorvex.log"))
                  .find("Kill quest 8 in slot 4 hunts race 99, not in the race table: freed\n"),
              std::string::npos);
}
