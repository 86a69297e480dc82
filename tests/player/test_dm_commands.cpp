// The dungeon master's commands: dungeons and towers, building, vaults,
// accounts and the jail.
#include "core/level_change.h"
#include "death_fixture.h"
#include "object/house.h"
#include "player/account.h"
#include "player/dm_commands.h"
#include "player/guild.h"
#include "world/feature.h"
#include "world/grid_special.h"
#include "world/level_util.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// Runs the dungeon master's commands against a small world and checks the return value, the
// messages heard and the grids afterwards. SetUp adds a wilderness level, a feature table and wall
// flags to the base world; admin makes a character allowed to use the commands, stand_at places
// him, and house_at gives the town a house. The globals f_info and houses point into this object's
// vectors, so TearDown clears them before the vectors go.
class DmCommands : public DeathWorld {
protected:
    worldpos wild = {10, 10, 0};
    std::vector<feature_kind_type> features;
    std::vector<house_type> house_list;
    house_owner_type hall_owner{};

    void SetUp() override
    {
        DeathWorld::SetUp();
        // Entries from 100 up keep a zero name, which makes feature 200 an undefined one in the
        // guild hall test.
        features.assign(MAX_F_IDX, feature_kind_type{});
        for (int i = 1; i < 100; i++)
            features[i].name = 1;
        f_info = features.data();
        world_feature_flags[FEAT_GRANITE] = FF_WALL;
        world_feature_flags[FEAT_BUILDING_WALL] = FF_WALL | FF_PERMANENT;
        alloc_level_cave(&wild);
        level_cave c = find_level_cave(&wild);
        for (int y = 0; y < MAX_HGT; y++)
            for (int x = 0; x < MAX_WID; x++)
                set_grid_feature(c, y, x, TEST_FLOOR);
    }
    void TearDown() override
    {
        forget_stack_players(10, 10);
        houses = nullptr;
        num_houses = 0;
        f_info = nullptr;
        DeathWorld::TearDown();
    }
    player_type *admin(const char *name)
    {
        player_type *p = add_character(name);
        p->admin_dm = 1;
        return p;
    }
    void stand_at(int Ind, const worldpos &w, int y, int x)
    {
        player_type *p = Players_real[Ind];
        // The old grid is found through the position still in the record, so it is emptied before
        // the new position is written. Both levels must be allocated already. A player is stored
        // as his index negated: index 1 becomes -1.
        find_level_cave(&p->wpos)[p->py][p->px].occupant = 0;
        p->wpos = w;
        p->py = (int16_t)y;
        p->px = (int16_t)x;
        find_level_cave(&w)[y][x].occupant = (int16_t)-Ind;
    }
    // A rectangular house of 6 x 5 grids at (20, 20) of the town, its
    // interior marked as the house code marks it.
    house_type &house_at(uint16_t flags, house_owner_type *owner)
    {
        house_type h{};
        h.x = 20;
        h.y = 20;
        h.dx = 2;
        h.dy = 0;
        h.flags = (uint16_t)(HF_RECT | flags);
        h.wpos = town;
        h.coords.rect.width = 6;
        h.coords.rect.height = 5;
        h.owner_record = owner;
        // Adding a house may move the whole vector, so houses is set anew, and a reference
        // returned by an earlier call must not be used afterwards. The house keeps the owner
        // pointer, so that record must outlive it.
        house_list.push_back(h);
        houses = house_list.data();
        num_houses = (int32_t)house_list.size();
        level_cave c = find_level_cave(&town);
        // Width 6 and height 5 from (20, 20) reach column 25 and row 24; only the 4 by 3 grids
        // within the outline are marked.
        for (int y = 21; y < 24; y++)
            for (int x = 21; x < 25; x++)
                c[y][x].info |= CELL_VAULT | CELL_ROOM;
        return house_list.back();
    }
};

TEST_F(DmCommands, DungeonsAndTowersComeAndGo)
{
    admin("Dm");
    forget_all();
    // The third byte is the number of floors, 'd' or 't' chooses dungeon or tower, and the two
    // after it come back below as flags 1,2. A refusal also returns 1, so the message and the
    // world have to show the outcome.
    const char d_town[] = {'D', 5, 10, 'd', 1, 2, 0};
    EXPECT_EQ(dm_level_command(1, d_town), 1);
    EXPECT_TRUE(heard(1, "Even you may not create dungeons in the town!"));
    EXPECT_EQ(wild_grid[32][32].dungeon, nullptr);

    stand_at(1, wild, 30, 30);
    const char tower[] = {'t', 0};
    (void)tower;
    const char t1[] = {'D', 5, 10, 't', 1, 2, 0};
    testing::internal::CaptureStdout();
    dm_level_command(1, t1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("tower: flags 1,2\n"), std::string::npos);
    ASSERT_NE(wild_grid[10][10].tower, nullptr);
    EXPECT_EQ(wild_grid[10][10].tower->floor_count, 10);
    EXPECT_EQ(find_level_cave(&wild)[30][30].feature, FEAT_UP_STAIR);
    // Twice: the tower there stays as it was.
    const char t2[] = {'D', 9, 3, 't', 1, 2, 0};
    dm_level_command(1, t2);
    EXPECT_EQ(wild_grid[10][10].tower->floor_count, 10);
    // A zero byte for the floors ends the text: refused.
    const char t3[] = {'D', 9, 0};
    EXPECT_EQ(dm_level_command(1, t3), 1);

    // 'R' on the up staircase with a player in the tower: refused.
    player_type *ann = add_character("Ann");
    // Only the record is moved: the position alone makes her count as being in the tower.
    ann->wpos = {10, 10, 2};
    forget_all();
    dm_level_command(1, "R");
    EXPECT_TRUE(heard(1, "Someone is still in that tower."));
    EXPECT_NE(wild_grid[10][10].tower, nullptr);
    ann->wpos = town;
    dm_level_command(1, "R");
    EXPECT_EQ(wild_grid[10][10].tower, nullptr);
    EXPECT_EQ(find_level_cave(&wild)[30][30].feature, FEAT_GRASS);
    forget_all();
    dm_level_command(1, "R");
    EXPECT_TRUE(heard(1, "There is no dungeon here"));
    stand_at(1, town, 6, 6);
}

TEST_F(DmCommands, StaticAndUnstatic)
{
    admin("Dm");
    player_type *bob = add_character("Bob");
    worldpos deep = floor_at(4);
    stand_at(1, deep, 10, 10);
    stand_at(2, deep, 12, 12);
    // stand_at does not touch the level's player count, so the two are counted by hand. 's' then
    // adds one that belongs to nobody, 2 + 1 = 3, and 'u' drops the count to 0 and moves both
    // characters off the level.
    adjust_level_players(&deep, 2, false);
    dm_level_command(1, "s");
    EXPECT_EQ(level_player_count(&deep), 3);
    forget_all();
    dm_level_command(1, "u");
    EXPECT_TRUE(heard(1, "The level has been unstaticed."));
    EXPECT_EQ(level_player_count(&deep), 0);
    EXPECT_FALSE(bob->wpos == deep);
    EXPECT_FALSE(Players_real[1]->wpos == deep);
    Players_real[1]->wpos = Players_real[2]->wpos = town;
}

TEST_F(DmCommands, AGuildMasterBuildsInsideHisHallForTheFeeOnce)
{
    player_type *gm = add_character("Master");
    std::strcpy(guild_table[3].name, "Builders");
    guild_table[3].members = 1;
    guild_table[3].master = gm->id;
    gm->guild = 3;
    hall_owner.owner = 3;
    hall_owner.owner_type = OT_GUILD;
    house_at(0, &hall_owner);
    stand_at(1, town, 22, 22);
    // The fee is 1000 and the purse must hold more than that: 1001 leaves 1, while 1000 is refused
    // and stays 1000. A refusal costs nothing. Row 20 is the outline, which house_at leaves
    // unmarked, so even the master may not build there.
    struct {
        const char *what;
        int feat;
        int y, x;
        int32_t au;
        int built;
        int32_t au_after;
    } cases[] = {
        {"a wall inside", FEAT_GRANITE, 22, 22, 1001, 1, 1},
        {"the fee once more", FEAT_FLOOR, 22, 22, 1, 0, 1},
        {"exactly the fee is not enough", FEAT_FLOOR, 22, 22, 1000, 0, 1000},
        {"a floor", FEAT_FLOOR, 22, 23, 5000, 1, 4000},
        {"a door", FEAT_CLOSED_DOOR, 22, 23, 5000, 1, 4000},
        {"a permanent wall", FEAT_BUILDING_WALL, 22, 23, 5000, 0, 5000},
        {"a store entrance", FEAT_STORE_ENTRANCE, 22, 23, 5000, 0, 5000},
        {"an open house door", FEAT_HOUSE_DOOR_OPEN, 22, 23, 5000, 0, 5000},
        {"the outline", FEAT_FLOOR, 20, 22, 5000, 0, 5000},
        {"an undefined feature", 200, 22, 23, 5000, 0, 5000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        stand_at(1, town, c.y, c.x);
        gm->au = c.au;
        level_cave cave = find_level_cave(&town);
        int before = cave[c.y][c.x].feature;
        // The feature travels as one byte, so 200 turns negative where char is signed. 'F' builds
        // once, without the repeat mode.
        char text[3] = {(char)c.feat, 'F', 0};
        EXPECT_EQ(build_feature_here(1, text), c.built);
        EXPECT_EQ(gm->au, c.au_after);
        EXPECT_EQ(cave[c.y][c.x].feature, c.built ? c.feat : before);
        set_grid_feature(cave, c.y, c.x, TEST_FLOOR);
    }
    // Somebody else's hall: nothing.
    gm->guild = 4;
    // 5000 would cover the fee, so the refusal comes from the guild and not from the gold.
    gm->au = 5000;
    EXPECT_FALSE(charge_guild_hall_build(1, false));
}

TEST_F(DmCommands, KeyDoorsAndSigns)
{
    player_type *dm = admin("Dm");
    stand_at(1, town, 30, 30);
    level_cave cave = find_level_cave(&town);
    // The literals are split after \x19 because F is a hex digit and would be read as part of the
    // escape. The number after 'F' is the key's code; 0 and an empty text are refused too. The
    // good case comes last, so the door checked below is its work.
    struct {
        const char *text;
        int built;
    } cases[] = {
        {"\x19" "F70000", 0},    // past the key range
        {"\x19" "F0", 0},
        {"\x19" "F", 0},
        {"\x19" "F1234", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text + 2);
        EXPECT_EQ(build_feature_here(1, c.text), c.built);
    }
    EXPECT_EQ(cave[30][30].feature, FEAT_HOUSE_DOOR);
    const grid_special_type *k = find_grid_special(&cave[30][30], SPECIAL_KEY_DOOR);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(key_door_code(k), 1234);
    int keys = 0;
    for (int i = 1; i < o_max; i++)
        if (o_list[i].k_idx && o_list[i].tval == TV_KEY && o_list[i].pval == 1234)
            keys++;
    EXPECT_EQ(keys, 1);
    // Repeat mode runs at every step until 'F'.
    stand_at(1, town, 31, 31);
    char repeat[] = {(char)FEAT_GRANITE, 'T', 0};
    EXPECT_EQ(build_feature_here(1, repeat), 1);
    EXPECT_NE(dm->move_hook, nullptr);
    // stand_at does not run the hook, so the test calls it by hand after the step.
    stand_at(1, town, 31, 32);
    dm->move_hook(1, nullptr);
    EXPECT_EQ(cave[31][32].feature, FEAT_GRANITE);
    // What follows 'F' is kept as the sign's text. This 'F' also ends the repeat mode, which
    // clears the hook.
    std::string sign = std::string(1, (char)FEAT_SIGNPOST) + "FTo the river";
    stand_at(1, town, 32, 32);
    EXPECT_EQ(build_feature_here(1, sign.c_str()), 1);
    EXPECT_EQ(dm->move_hook, nullptr);
    EXPECT_STREQ(sign_block(find_grid_special(&cave[32][32], SPECIAL_SIGN))->text, "To the river");
    stand_at(1, town, 6, 6);
}

TEST_F(DmCommands, VaultIndexByteAndNames)
{
    admin("Dm");
    std::vector<vault_plan_type> plans(MAX_V_IDX);
    std::string names(1, '\0');
    v_info = plans.data();
    v_name = names.data();
    // The index is the byte less 129: 0x80 is 128 and gives -1, 0x81 is 129 and gives 0. A name
    // that no plan bears returns 0 as well, but a text that does not start with 'v' returns 1.
    EXPECT_EQ(dm_place_vault(1, "v#\x80"), 0);   // index -1
    EXPECT_EQ(dm_place_vault(1, "v#\x81"), 0);   // plan 0 has no width
    EXPECT_EQ(dm_place_vault(1, "vnnothing"), 0);
    EXPECT_EQ(dm_place_vault(1, "x"), 1);
    // The plans and names are locals, so the globals let go of them before the test returns.
    v_info = nullptr;
    v_name = nullptr;
}

TEST_F(DmCommands, RemovingAnAccountTakesAllItsCharacters)
{
    admin("Dm");   // his id entry names account 1, which the first account takes
    account_release(account_open("First", "secret", false));
    account_record_type *a = account_open("Big", "secret", false);
    ASSERT_NE(a, nullptr);
    // The id is copied while the record is still held, since it is needed after the release.
    uint32_t acc = a->id;
    account_release(a);
    for (int i = 0; i < 10; i++) {
        std::string name = "Alt" + std::to_string(i);
        add_player_id_entry(name.c_str(), 500 + i, acc, 0, 0, 0, 1, 0, 0, 0, std::time(nullptr));
    }
    // One of them in play: nothing goes.
    player_type *alt = add_character("Alt9");
    // The entry that came with this character is dropped and his id set to 509, so that he is the
    // Alt9 of the account filled above.
    remove_player_id_entry(alt->id);
    alt->id = 509;
    forget_all();
    dm_player_command(1, "rBig");
    EXPECT_TRUE(heard(1, "in play; nothing was removed."));
    EXPECT_EQ(lookup_player_id("Alt0"), 500);
    // An id outside 500 to 509 means that none of the ten is in play any more, and the same
    // command now goes through.
    alt->id = 9999;

    forget_all();
    dm_player_command(1, "rBig");
    std::string said = told(1);
    for (int i = 0; i < 10; i++) {
        std::string name = "Alt" + std::to_string(i);
        EXPECT_NE(said.find("\xffoDeleting " + name), std::string::npos) << name;
        EXPECT_EQ(lookup_player_id(name.c_str()), 0) << name;
    }
    EXPECT_EQ(account_find_by_name("Big"), nullptr);
    forget_all();
    dm_player_command(1, "rBig");
    EXPECT_TRUE(heard(1, "\xffrCould not find account"));
    forget_all();
    Players_real[1]->admin_dm = 0;
    dm_player_command(1, "rBig");
    EXPECT_TRUE(heard(1, "You need to be the dungeon master to use this command."));
}

TEST_F(DmCommands, TheJail)
{
    player_type *ann = add_character("Ann");
    // No jailer: no jail.
    EXPECT_EQ(imprison(1, 30, "swearing"), 0);
    add_player_id_entry("Jailer", 900, 2, 0, 0, 0, 1, 0, 0, 0, std::time(nullptr));
    house_owner_type jailer{};
    jailer.owner = 900;
    jailer.owner_type = OT_PLAYER;

    // In a dungeon the time only waits; the next jailing on the surface adds it.
    worldpos deep = floor_at(3);
    stand_at(1, deep, 10, 10);
    EXPECT_EQ(imprison(1, 30, "swearing"), 1);
    EXPECT_EQ(ann->jail_pending, 30);
    EXPECT_EQ(ann->tim_jail, 0);
    EXPECT_EQ(imprison(1, 32767, "swearing"), 1);
    EXPECT_EQ(ann->jail_pending, 32767);   // held at the counter's top
    // Back to 30, so that the jailing that succeeds gives 30 + 20 = 50. The failed try in between
    // must neither use up the waiting time nor add to it.
    ann->jail_pending = 30;
    stand_at(1, town, 6, 6);
    EXPECT_EQ(imprison(1, 20, "swearing"), 0);   // no jail house yet
    house_at(HF_JAIL, &jailer);
    add_character("Bob");
    forget_all();
    EXPECT_EQ(imprison(1, 20, "talking too much."), 1);
    EXPECT_EQ(ann->tim_jail, 50);
    EXPECT_EQ(ann->jail_pending, 0);
    EXPECT_EQ(ann->new_level_flag, 1);
    EXPECT_EQ(ann->new_level_method, ARRIVE_JAIL);
    // The target is the corner of the jail house, (20, 20), as house_at placed it.
    EXPECT_EQ(ann->py, 20);
    EXPECT_EQ(ann->px, 20);
    EXPECT_TRUE(heard(1, "\xffvYou have been jailed for talking too much."));
    EXPECT_TRUE(heard(2, "\xffvAnn was jailed for talking too much."));
    // Jailed already: the time grows.
    EXPECT_EQ(imprison(1, 5, "swearing"), 1);
    EXPECT_EQ(ann->tim_jail, 55);
    // Ann's record already says (20, 20), so the grid where she stood is cleared by hand; stand_at
    // would empty the wrong one.
    find_level_cave(&town)[6][6].occupant = 0;
}
