#include "player_fixture.h"

#include "core/rand.h"
#include "monster/monster_race.h"
#include "object/object_kind.h"
#include "player/account.h"
#include "player/birth.h"
#include "player/pending.h"

#include <cstdlib>
#include <vector>

namespace {

struct point_buy_case {
    const char *what;
    int32_t in[6];
    bool ok;
    int32_t out[6];
    int cost;
};

// Human adventurers have no stat adjustments, so only the table counts.
TEST_F(PlayerWorld, PointBuyClampsAndCosts)
{
    const point_buy_case cases[] = {
        {"six 8s give 12 back", {8, 8, 8, 8, 8, 8}, true, {8, 8, 8, 8, 8, 8}, -12},
        {"six 16s cost 72", {16, 16, 16, 16, 16, 16}, false, {16, 16, 16, 16, 16, 16}, 72},
        {"the usual spread", {17, 15, 13, 10, 10, 8}, true, {17, 15, 13, 10, 10, 8}, 27},
        {"only the first 17 stays", {17, 17, 8, 8, 8, 8}, true, {17, 16, 8, 8, 8, 8}, 20},
        {"outside values corrected", {-40, 3, 99, 18, 10, 10}, true, {8, 8, 17, 16, 10, 10}, 24},
        {"two points over", {17, 16, 14, 12, 8, 8}, false, {17, 16, 14, 12, 8, 8}, 32},
    };
    player_type *p = alloc_player_record();
    p->race_ptr = &race_table[0];
    p->class_ptr = &class_table[0];
    for (const point_buy_case &c : cases) {
        SCOPED_TRACE(c.what);
        int32_t stats[6];
        std::memcpy(stats, c.in, sizeof stats);
        std::memset(p->stat_max, 0, sizeof p->stat_max);
        int16_t adjusted[6] = {};
        EXPECT_EQ(apply_point_buy(p, stats, adjusted), c.ok);
        for (int i = 0; i < 6; i++)
            EXPECT_EQ(stats[i], c.out[i]) << "stat " << i;
        EXPECT_EQ(point_buy_cost(stats), c.cost);
        if (c.ok)
            for (int i = 0; i < 6; i++) {
                EXPECT_EQ(p->stat_max[i], c.out[i]);
                EXPECT_EQ(p->stat_cur[i], c.out[i]);
                EXPECT_EQ(adjusted[i], c.out[i]);
            }
        else
            EXPECT_EQ(p->stat_max[0], 0) << "a refused choice stores nothing";
    }
    free_player_record(p);
}

// A Yeek warrior's intelligence (-7) would fall below 3: the base is raised
// to 10, which costs nothing, and the adjusted value stays at 3 or more.
TEST_F(PlayerWorld, PointBuyRaisesAStatTheRaceWouldPushBelowThree)
{
    player_type *p = alloc_player_record();
    p->race_ptr = &race_table[10];
    p->class_ptr = &class_table[1];
    int32_t stats[6] = {17, 8, 8, 15, 13, 8};
    int16_t adjusted[6];
    ASSERT_TRUE(apply_point_buy(p, stats, adjusted));
    EXPECT_EQ(stats[A_INT], 10);
    EXPECT_EQ(adjusted[A_INT], 3);
    for (int i = 0; i < 6; i++)
        EXPECT_GE(adjusted[i], 3) << "stat " << i;
    free_player_record(p);
}

TEST(StatSteps, RaiseAndLowerAcrossEighteen)
{
    EXPECT_EQ(step_stat_value(17, 1), 18);
    EXPECT_EQ(step_stat_value(17, 3), 38);
    EXPECT_EQ(step_stat_value(38, -2), 18);
    EXPECT_EQ(step_stat_value(25, -1), 18);
    EXPECT_EQ(step_stat_value(4, -5), 3);
}

TEST(StartingGold, StatsSexAndClass)
{
    player_type *p = alloc_player_record();
    int16_t tens[6] = {10, 10, 10, 10, 10, 10};
    p->male = 1;
    p->pclass = 1;
    for (int i = 0; i < 50; i++) {
        int32_t g = roll_starting_gold(p, tens);
        EXPECT_GE(g, 351 - 60 + 600);
        EXPECT_LE(g, 370 - 60 + 600);
    }
    // Strong stats take the gold down to the floor of 100; then the sex and
    // the archer's extra 100.
    int16_t strong[6] = {68, 68, 68, 68, 68, 68};
    p->male = 0;
    p->pclass = 6;
    EXPECT_EQ(roll_starting_gold(p, strong), 100 + 50 + 800 + 100);
    free_player_record(p);
}

TEST_F(PlayerWorld, HistoryFitsFourLinesForEveryRace)
{
    player_type *p = alloc_player_record();
    for (int race = 0; race < MAX_RACE; race++)
        for (uint32_t seed = 1; seed <= 60; seed++) {
            rand_seed_table(seed * 7919u + (uint32_t)race);
            p->prace = (uint8_t)race;
            roll_player_history(p);
            EXPECT_GE(p->sc, 1);
            EXPECT_LE(p->sc, 100);
            for (int l = 0; l < HISTORY_LINES; l++) {
                size_t n = std::strlen(p->history[l]);
                EXPECT_LE(n, 59u);
                if (n) {
                    EXPECT_NE(p->history[l][0], ' ');
                    EXPECT_NE(p->history[l][n - 1], ' ');
                }
            }
            if (race == 14 || race == 15)
                EXPECT_STREQ(p->history[0], "") << "race " << race;
            else
                EXPECT_EQ(std::strncmp(p->history[0], "You", 3), 0) << "race " << race;
        }
    free_player_record(p);
}

// Half-elven rangers and hobbit warriors: the fields a new character starts
// with, and where he stands.
TEST_F(PlayerWorld, NewCharacterStartsAsTheTablesSay)
{
    rand_seed_table(42);
    int32_t stats[6] = {17, 8, 8, 15, 13, 10};
    const char *why = nullptr;
    ASSERT_TRUE(login_character(1, "acct", "Pip", 5, 3, 1, 0x31, stats, &why)) << why;
    NumPlayers = 1;
    player_type *p = Players_real[1];

    EXPECT_EQ(p->prace, 3);
    EXPECT_EQ(p->pclass, 1);
    EXPECT_EQ(p->race_ptr, &race_table[3]);
    EXPECT_EQ(p->class_ptr, &class_table[1]);
    EXPECT_EQ(p->conn, 5);
    EXPECT_STREQ(p->name, "Pip");
    EXPECT_EQ(p->male, 1);
    EXPECT_EQ(p->mode, 0x30 | MODE_NO_GHOST) << "the sex bit is never stored";
    EXPECT_EQ(p->dna & 0xFFFF, 1u | 3u << 8);
    EXPECT_EQ(p->hitdie, 7 + 10);
    EXPECT_EQ(p->mhp, 17);
    EXPECT_EQ(p->chp, 17);
    EXPECT_EQ(p->lev, 1);
    EXPECT_EQ(p->expfact, 115);
    EXPECT_EQ(p->food, 9999);
    EXPECT_EQ(p->msane, 8);
    EXPECT_EQ(p->pkill, 2);
    EXPECT_EQ(p->steal_penalty, 0x7FFF);
    EXPECT_EQ(p->id, 1);
    EXPECT_EQ(p->alive, 1);
    EXPECT_EQ(p->lives, cfg.lifes + 1);
    EXPECT_EQ(p->player_hp[0], 17);
    EXPECT_GE(p->player_hp[99], (300 * 17 - 300) / 8 + 100);
    EXPECT_LE(p->player_hp[99], (500 * 17 - 500) / 8 + 100);
    for (int i = 1; i < 100; i++) {
        int step = p->player_hp[i] - p->player_hp[i - 1];
        EXPECT_GE(step, 3);
        EXPECT_LE(step, 3 + 12);
    }
    EXPECT_GE(p->age, 22);
    EXPECT_LE(p->age, 33);
    EXPECT_STREQ(p->basename, "Pip");
    EXPECT_EQ(std::string(p->savefile), save_dir + "/Pip");

    // Skills: the warrior's combat, the hobbit's added sling value.
    EXPECT_EQ(p->skill_points, 0);
    EXPECT_EQ(p->s_info[SKILL_COMBAT].value, 3000);
    EXPECT_EQ(p->s_info[SKILL_COMBAT].mod, 1000);
    EXPECT_EQ(p->s_info[SKILL_SLING].value, 1000);
    EXPECT_EQ(p->s_info[SKILL_SLING].mod, 500);
    EXPECT_EQ(p->s_info[SKILL_CLIMB].mod, 25);
    EXPECT_EQ(p->s_info[SKILL_MAGIC].mod, 0);

    // The kit waits for the object list: the pack is empty.
    EXPECT_EQ(p->inven_cnt, 0);
    EXPECT_EQ(p->inventory[0].k_idx, 0);

    // He stands on the town's arrival grid, and the id table knows him.
    EXPECT_TRUE(p->wpos == town);
    EXPECT_EQ(p->py, 20);
    EXPECT_EQ(p->px, 40);
    EXPECT_EQ(find_level_cave(&town)[20][40].occupant, -1);
    EXPECT_TRUE(feature_has_flag(find_level_cave(&town)[20][40].feature, FF_FLOOR));
    ASSERT_NE(lookup_player(1), nullptr);
    EXPECT_STREQ(player_id_name(1), "Pip");
    EXPECT_EQ(player_id_mode(1), p->mode);
    EXPECT_EQ(p->store_num, -1);
    EXPECT_TRUE(p->update & PU_RECALC_BONUS);
    EXPECT_TRUE(p->redraw & PR_MAP);
    EXPECT_EQ(p->wild_map[(32 + 64 * 32) / 8], 1u << ((32 + 64 * 32) % 8));
}

// Every class with spells starts with all his mana, also once his stats
// have been worked out on entering play; warriors and archers have none.
TEST_F(PlayerWorld, NewCasterStartsWithFullMana)
{
    const int classes[] = {CLASS_ADVENTURER, CLASS_ISTAR,  CLASS_PRIEST, CLASS_ROGUE,
                           CLASS_MIMIC,      CLASS_PALADIN, CLASS_RANGER, CLASS_DRUID,
                           CLASS_SHAMAN,     CLASS_RUNEMASTER, CLASS_WARRIOR, CLASS_ARCHER};
    int Ind = 1;
    for (int pclass : classes) {
        SCOPED_TRACE(pclass);
        int32_t stats[6] = {10, 17, 16, 10, 10, 10};
        std::string name = "Caster" + std::to_string(Ind);
        const char *why = nullptr;
        ASSERT_TRUE(login_character(Ind, "acct", name.c_str(), 1, 0, pclass, 0, stats, &why)) << why;
        player_type *p = Players_real[Ind];
        bool casts = pclass != CLASS_WARRIOR && pclass != CLASS_ARCHER;
        EXPECT_EQ(p->msp > 0, casts) << p->msp;
        EXPECT_EQ(p->csp, p->msp);
        NumPlayers = Ind;
        process_player_updates(Ind);
        EXPECT_NE(p->stat_ind[A_INT], 0) << "the stats were worked out";
        EXPECT_EQ(p->msp > 0, casts) << p->msp;
        EXPECT_EQ(p->csp, p->msp);
        Ind++;
    }
}

// Race gains in percent multiply the class's gain: a half-elven adventurer
// gains 350 x 110% on the bow, a vampire none at all on hafted weapons.
TEST_F(PlayerWorld, RaceGainsMultiplyTheClassGain)
{
    int32_t stats[6] = {10, 10, 10, 10, 10, 10};
    const char *why = nullptr;
    ASSERT_TRUE(login_character(1, "a", "Elwen", 1, 1, 0, 0, stats, &why)) << why;
    EXPECT_EQ(Players_real[1]->s_info[SKILL_BOW].mod, 385);
    NumPlayers = 1;
    int32_t stats2[6] = {10, 10, 10, 10, 10, 10};
    ASSERT_TRUE(login_character(2, "b", "Vlad", 2, 15, 1, 0, stats2, &why)) << why;
    EXPECT_EQ(Players_real[2]->s_info[SKILL_HAFTED].mod, 0);
    EXPECT_EQ(Players_real[2]->s_info[SKILL_NECROMANCY].value, 5000);
    EXPECT_EQ(Players_real[2]->s_info[SKILL_NECROMANCY].mod, 1150);
}

TEST_F(PlayerWorld, RaceAndClassOutsideTheTablesBecomeZero)
{
    const int choices[][2] = {{16, 12}, {-1, -1}, {255, 3}, {2, 1000}, {-70000, 12}};
    int Ind = 1;
    for (const auto &c : choices) {
        int32_t stats[6] = {10, 10, 10, 10, 10, 10};
        std::string name = "Odd" + std::to_string(Ind);
        const char *why = nullptr;
        ASSERT_TRUE(login_character(Ind, "acct", name.c_str(), 1, c[0], c[1], 0, stats, &why));
        player_type *p = Players_real[Ind];
        EXPECT_EQ(p->prace, (c[0] >= 0 && c[0] < 16) ? c[0] : 0);
        EXPECT_EQ(p->pclass, (c[1] >= 0 && c[1] < 12) ? c[1] : 0);
        EXPECT_EQ(p->race_ptr, &race_table[p->prace]);
        NumPlayers = Ind++;
    }
}

// Each refusal gives its reason once; the caller closes the connection with
// it. The record stays in its slot for that teardown.
TEST_F(PlayerWorld, RefusedLoginsNameTheirReason)
{
    struct refusal {
        const char *name;
        int32_t stat;
        const char *reason;
    } cases[] = {
        {"AVeryLongNameIndeed", 10, "Your name is too long!"},
        {"Bad\x01Name", 10, "Your name contains control chars!"},
        {"Greedy", 16, "not login"},
    };
    for (const refusal &c : cases) {
        SCOPED_TRACE(c.name);
        int32_t stats[6] = {c.stat, c.stat, c.stat, c.stat, c.stat, c.stat};
        const char *why = nullptr;
        EXPECT_FALSE(login_character(1, "acct", c.name, 1, 0, 0, 0, stats, &why));
        EXPECT_STREQ(why, c.reason);
        EXPECT_NE(Players_real[1], nullptr);
        EXPECT_EQ(NumPlayers, 0);
        EXPECT_EQ(find_level_cave(&town)[20][40].occupant, 0);
    }
    // A slot that is not the next one is refused as well.
    int32_t stats[6] = {10, 10, 10, 10, 10, 10};
    const char *why = nullptr;
    EXPECT_FALSE(login_character(3, "acct", "Skipper", 1, 0, 0, 0, stats, &why));
    EXPECT_FALSE(login_character(MAX_PLAYERS, "acct", "Skipper", 1, 0, 0, 0, stats, &why));
}

// A save on disk is never replaced by a new character while it cannot be read.
TEST_F(PlayerWorld, ExistingSaveIsNeverOverwrittenByANewCharacter)
{
    write_file(save_dir + "/Old_Timer", "saved character bytes");
    int32_t stats[6] = {10, 10, 10, 10, 10, 10};
    const char *why = nullptr;
    EXPECT_FALSE(login_character(1, "acct", "Old Timer", 1, 0, 0, 0, stats, &why));
    ASSERT_NE(why, nullptr);
    EXPECT_STRNE(why, "not login");
    EXPECT_EQ(read_file(save_dir + "/Old_Timer"), "saved character bytes");
    EXPECT_EQ(lookup_player_id("Old Timer"), 0);
}

TEST_F(PlayerWorld, AdministratorsGetTheirMarksGoldAndMap)
{
    // The accounts file: one administrator account "Keeper".
    account_release(account_open("Keeper", "secret", false));
    account_record_type *acc = account_find_by_name("Keeper");
    ASSERT_NE(acc, nullptr);
    acc->flags = ACC_ADMIN;
    ASSERT_TRUE(account_store_record(acc, false));
    account_release(acc);

    int32_t stats[6] = {10, 10, 10, 10, 10, 10};
    const char *why = nullptr;
    ASSERT_TRUE(login_character(1, "Keeper", "Keeper", 1, 0, 0, 0, stats, &why)) << why;
    NumPlayers = 1;
    player_type *dm = Players_real[1];
    EXPECT_EQ(dm->admin_dm, 1);
    EXPECT_EQ(dm->admin_wiz, 0);
    EXPECT_EQ(dm->invuln, -1);
    EXPECT_EQ(dm->ghost, 1);
    EXPECT_EQ(dm->au, 50000000);
    EXPECT_EQ(dm->lev, 100);
    EXPECT_EQ(dm->total_winner, 0);

    int32_t stats2[6] = {10, 10, 10, 10, 10, 10};
    ASSERT_TRUE(login_character(2, "Keeper", "Helper", 1, 0, 0, 0, stats2, &why)) << why;
    player_type *wiz = Players_real[2];
    EXPECT_EQ(wiz->admin_wiz, 1);
    EXPECT_EQ(wiz->admin_dm, 0);
    EXPECT_EQ(wiz->total_winner, 1);
    EXPECT_EQ(wiz->exp, 999999999);
    for (uint8_t b : wiz->wild_map)
        EXPECT_EQ(b, 0xFF);
}

// A character whose grid is taken is scattered to a free floor grid nearby.
TEST_F(PlayerWorld, PlacementScattersOffAnOccupiedGrid)
{
    add_standing("Blocker", 20, 40);
    int32_t stats[6] = {10, 10, 10, 10, 10, 10};
    const char *why = nullptr;
    rand_seed_table(7);
    ASSERT_TRUE(login_character(2, "acct", "Late", 1, 0, 0, 0, stats, &why)) << why;
    player_type *p = Players_real[2];
    EXPECT_FALSE(p->py == 20 && p->px == 40);
    EXPECT_LE(std::abs(p->py - 20), 2);
    EXPECT_LE(std::abs(p->px - 40), 2);
    level_cave cave = find_level_cave(&town);
    EXPECT_EQ(cave[p->py][p->px].occupant, -2);
    EXPECT_EQ(cave[20][40].occupant, -1);
    EXPECT_TRUE(feature_has_flag(cave[p->py][p->px].feature, FF_FLOOR));
}

// An occupied arrival spot walled in: nothing free lies in sight of it, so
// the character is placed by the search of the whole level, not after
// ever wider scatters that find nothing.
TEST_F(PlayerWorld, PlacementOfAWalledInSpotSearchesTheLevel)
{
    add_standing("Blocker", 20, 40);
    level_cave cave = find_level_cave(&town);
    for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++)
            if (dy || dx)
                set_grid_feature(cave, 20 + dy, 40 + dx, FEAT_GRANITE);
    int32_t stats[6] = {10, 10, 10, 10, 10, 10};
    const char *why = nullptr;
    ASSERT_TRUE(login_character(2, "acct", "Walled", 1, 0, 0, 0, stats, &why)) << why;
    player_type *p = Players_real[2];
    EXPECT_TRUE(std::abs(p->py - 20) > 1 || std::abs(p->px - 40) > 1);
    EXPECT_EQ(cave[p->py][p->px].occupant, -2);
    EXPECT_TRUE(feature_has_flag(cave[p->py][p->px].feature, FF_FLOOR));
    std::string log = read_file(dir.file("quorvex.log"));
    EXPECT_NE(log.find("No free grid near 20 40 for Walled; searching the whole level."),
              std::string::npos);
}

// A loaded character standing at (10, 10) of w enters the world as player 1.
player_type *enter_loaded(const char *name, int32_t id, const worldpos &w)
{
    player_type *p = alloc_player_record();
    set_player_slot(1, p);
    std::strcpy(p->name, name);
    p->id = id;
    p->wpos = w;
    p->py = 10;
    p->px = 10;
    place_player_in_world(1, false);
    return p;
}

// Loaded positions that name no level end on the surface at (32, 32).
TEST_F(PlayerWorld, PlacementMendsImpossiblePositions)
{
    const worldpos bad[] = {{64, 3, 0}, {-1, 0, 0}, {5, 5, 300}, {32, 32, 4}, {32, 32, -2}};
    for (const worldpos &w : bad) {
        player_type *p = enter_loaded("Wanderer", 9, w);
        EXPECT_TRUE(p->wpos == town) << w.wx << " " << w.wy << " " << w.wz;
        find_level_cave(&town)[p->py][p->px].occupant = 0;
        free_player_record(p);
        set_player_slot(1, nullptr);
    }
    std::string log = read_file(dir.file("quorvex.log"));
    EXPECT_NE(log.find("Ultra-hack executed for Wanderer. wx 64 wy 3 wz 0"), std::string::npos);
    EXPECT_NE(log.find("Ultra-hack #2 executed for Wanderer. wx 32 wy 32 wz 4"), std::string::npos);
}

// Entering the world, a character knows every defined kind that has no
// flavour; flavoured kinds and undefined rows stay unknown.
TEST_F(PlayerWorld, PlacementKnowsTheKindsWithoutAFlavour)
{
    std::vector<object_kind_type> kinds(5);
    kinds[1].name_offset = 1;                                   // plain
    kinds[2].name_offset = 2, kinds[2].flavoured = 1;           // a flavoured potion
    kinds[4].name_offset = 3;                                   // plain, after a gap
    object_kind_type *saved_kinds = k_info;
    uint16_t saved_max = max_k_idx;
    k_info = kinds.data();
    max_k_idx = 5;
    player_type *p = enter_loaded("Knower", 11, town);
    k_info = saved_kinds;
    max_k_idx = saved_max;
    EXPECT_EQ(p->obj_aware[1], 1);
    EXPECT_EQ(p->obj_aware[2], 0);
    EXPECT_EQ(p->obj_aware[3], 0);
    EXPECT_EQ(p->obj_aware[4], 1);
    EXPECT_EQ(p->obj_aware[0], 0);
}

TEST_F(PlayerWorld, FreshServerStateStartsTheCounters)
{
    next_account_id = 77;
    next_character_id = 300;
    // A new world's uniques each live once and have never been slain.
    monster_race_type *saved = r_info;
    std::vector<monster_race_type> races(MAX_R_IDX);
    races[5].flags1 = RF1_UNIQUE;
    races[6].max_num = 40;
    r_info = races.data();
    init_fresh_server_state();
    r_info = saved;
    EXPECT_EQ(next_account_id, 1);
    EXPECT_EQ(next_character_id, 1);
    EXPECT_EQ(races[5].max_num, 1);
    EXPECT_EQ(races[5].respawn_value, -1);
    EXPECT_EQ(races[6].max_num, 40);
    EXPECT_EQ(races[6].respawn_value, 0);
}

} // namespace
