// The player upkeep over many turns: hunger, regeneration, the countdown of
// timed effects, light, resting, running and word of recall.
#include "core/player_upkeep.h"

#include "../player/player_fixture.h"
#include "core/connection.h"
#include "core/player_turn.h"
#include "core/tick.h"
#include "player/timed.h"
#include "core/rand.h"
#include "data/monster_flags.h"
#include "monster/monster_race.h"
#include "script/script_globals.h"
#include "support/packet_capture.h"
#include "world/feature.h"
#include "support/restored.h"

#include <vector>

namespace {

// The world step period on the surface: 75 x 5 / 12.
constexpr int32_t SURFACE_STEP = 31;

class Upkeep : public PlayerWorld {
protected:
    player_type *p = nullptr;
    void SetUp() override
    {
        PlayerWorld::SetUp();
        ASSERT_TRUE(alloc_connections());
        p = add_standing("Marrow", 10, 10);
        p->conn = 0;
        p->lev = 10;
        p->pspeed = 110;
        p->mhp = p->chp = 100;
        p->food = 5000;
        p->store_num = -1;
        p->recall_sector_x = 32;
        p->recall_sector_y = 32;
    }
    // Runs the upkeep on the turns of n world steps, food turns included.
    void world_steps(int n, int32_t period = SURFACE_STEP)
    {
        for (int i = 1; i <= n; i++) {
            turn = period * i;
            player_upkeep(1);
        }
    }
};

} // namespace

TEST_F(Upkeep, TimedEffectsCountDownOncePerWorldStep)
{
    set_blind(1, 10);
    set_hero(1, 3);
    p->invuln = -1;      // a dungeon master's lasting shield
    world_steps(1);
    EXPECT_EQ(p->blind, 9);
    EXPECT_EQ(p->hero, 2);
    turn = SURFACE_STEP + 1;   // not a world-step turn
    player_upkeep(1);
    EXPECT_EQ(p->blind, 9);
    world_steps(20);
    EXPECT_EQ(p->blind, 0);
    EXPECT_EQ(p->hero, 0);
    EXPECT_EQ(p->invuln, -1);
}

TEST_F(Upkeep, TownDwellerHungerAndGorging)
{
    p->food = 9999;
    world_steps(40);
    EXPECT_EQ(p->food, 9999);
    p->food = 15299;
    world_steps(3);   // 100 a world step
    EXPECT_EQ(p->food, 14999);
}

TEST_F(Upkeep, HungerOutsideTownOverManyTurns)
{
    wild_grid[32][32].terrain = 0;
    p->food = 3000;
    int last = p->food;
    for (int i = 1; i <= 20; i++) {
        world_steps(10);   // a food turn among every ten world steps
        EXPECT_LT(p->food, last);
        last = p->food;
    }
    // (speed 10 x 3 + 10) / 2 = 20 a food turn.
    EXPECT_EQ(p->food, 3000 - 20 * 20);
}

TEST_F(Upkeep, RegenerationReachesTheMaximumAndStopsThere)
{
    p->chp = 10;
    p->msp = 50;
    p->csp = 0;
    int last_hp = p->chp;
    for (int i = 0; i < 40; i++) {
        world_steps(25);
        EXPECT_GE(p->chp, last_hp);
        EXPECT_LE(p->chp, p->mhp);
        EXPECT_LE(p->csp, p->msp);
        last_hp = p->chp;
    }
    EXPECT_EQ(p->chp, 100);
    EXPECT_EQ(p->csp, 50);
    EXPECT_EQ(p->csp_frac, 0);

    p->chp = 10;
    p->poisoned = 200;      // no healing while poisoned, and the poison takes one
    world_steps(1);
    EXPECT_EQ(p->chp, 9);
}

TEST_F(Upkeep, RestingAtFullEndsAtTheNextWorldStep)
{
    p->msp = p->csp = 20;
    p->resting = 5;
    world_steps(1);
    EXPECT_EQ(p->resting, 0);
}

TEST_F(Upkeep, BlindPlayersLightNeverGoesOut)
{
    object_type *lite = &p->inventory[INVEN_LITE];
    lite->k_idx = 1;
    lite->tval = 39;
    lite->timeout = 3;
    p->blind = 100;
    // Without the fuel flag the light is no fuelled light: untouched.
    world_steps(5);
    EXPECT_EQ(lite->timeout, 3);
}

TEST_F(Upkeep, RunningFactorNeverFallsToZero)
{
    cfg.running_speed = 1;
    world_feature_flags[TEST_FLOOR] |= (1u << 18) | (1u << 19);
    p->running = 1;
    p->energy = 1000;
    turn = 1;
    player_upkeep(1);   // the running cost divides by the factor
    EXPECT_EQ(p->running, 0);
}

TEST_F(Upkeep, RecallWaitsInStoresButNotInTheGeneralStore)
{
    p->recall_pos = {20, 30, 0};
    p->wild_map[(30 * 64 + 20) / 8] |= 1u << ((30 * 64 + 20) % 8);
    p->store_num = 3;
    p->word_recall = 1;
    world_steps(3);
    EXPECT_EQ(p->word_recall, 1);
    EXPECT_EQ(p->new_level_flag, 0);

    p->store_num = 0;
    world_steps(1);
    EXPECT_EQ(p->word_recall, 0);
    EXPECT_EQ(p->new_level_flag, 1);
    // Sideways to the known sector, within reach.
    EXPECT_EQ(p->wpos, (worldpos{20, 30, 0}));
    EXPECT_EQ(p->new_level_method, 5);
    EXPECT_EQ(p->invuln, 3);
    log_close_all();
    std::string log = read_file(dir.file("quorvex.log"));
    EXPECT_NE(log.find("Recalled: Marrow from 32,32,0 to 20,30,0."), std::string::npos);
}

TEST_F(Upkeep, DistantSidewaysRecallGoesPartWay)
{
    p->recall_pos = {10, 12, 0};
    p->wild_map[(12 * 64 + 10) / 8] |= 1u << ((12 * 64 + 10) % 8);
    p->word_recall = 1;
    world_steps(1);
    // 32 sectors away: 24 of them toward it.
    EXPECT_EQ(p->wpos, (worldpos{16, 17, 0}));
}

TEST_F(Upkeep, RecallOffTheWorldIsRefused)
{
    p->recall_pos = {200, -4, 0};
    recall_player(1, "");
    EXPECT_EQ(p->new_level_flag, 0);
    EXPECT_EQ(p->wpos, town);
}

TEST_F(Upkeep, SectorZeroSeparationRefusesOnceWithoutTheMark)
{
    sector00separation = 1;
    p->recall_pos = {0, 0, 0};
    p->word_recall = 1;
    world_steps(1);
    EXPECT_EQ(p->word_recall, 0);
    EXPECT_EQ(p->new_level_flag, 0);
    p->event_flags = 0x01;
    p->word_recall = 1;
    world_steps(1);
    EXPECT_EQ(p->event_flags, 0);
    EXPECT_EQ(p->new_level_flag, 1);
    sector00separation = 0;
}

TEST_F(Upkeep, OverflowingPackKeepsWhatCannotBeDropped)
{
    object_type *o = &p->inventory[INVEN_PACK];
    o->k_idx = 1;
    o->tval = 70;
    o->number = 2;
    pack_overflow(1);
    // Nothing was placed on the floor, so nothing left the pack.
    EXPECT_EQ(p->inventory[INVEN_PACK].number, 2);
}

// The jail: a grid with CELL_JAIL holds a recall back, ends the wraith form,
// and the release lifts the mark only for the step out.
class JailedUpkeep : public Upkeep {
protected:
    grid_cell_type *cell = nullptr;
    void SetUp() override
    {
        Upkeep::SetUp();
        cell = &find_level_cave(&town)[p->py][p->px];
        cell->info |= CELL_JAIL;
    }
};

TEST_F(JailedUpkeep, AJailedCharacterCannotRecall)
{
    p->recall_pos = {20, 30, 0};
    p->wild_map[(30 * 64 + 20) / 8] |= 1u << ((30 * 64 + 20) % 8);
    p->word_recall = 1;
    world_steps(3);
    EXPECT_EQ(p->word_recall, 1);
    EXPECT_EQ(p->new_level_flag, 0);
    EXPECT_EQ(p->wpos, town);

    cell->info &= (uint16_t)~CELL_JAIL;   // out of the cell the recall goes
    world_steps(1);
    EXPECT_EQ(p->word_recall, 0);
    EXPECT_EQ(p->new_level_flag, 1);
}

TEST_F(JailedUpkeep, TheWraithFormEndsInJail)
{
    p->tim_wraith = 50;
    world_steps(1);
    EXPECT_EQ(p->tim_wraith, 0);

    cell->info &= (uint16_t)~CELL_JAIL;
    p->tim_wraith = 50;
    world_steps(1);
    EXPECT_EQ(p->tim_wraith, 49);
}

TEST_F(JailedUpkeep, ReleaseLiftsTheMarkOnlyForTheStepOut)
{
    const uint16_t before = cell->info;
    p->tim_jail = 2;
    world_steps(1);
    EXPECT_EQ(p->tim_jail, 1);
    world_steps(1);
    EXPECT_EQ(p->tim_jail, 0);
    // The cell is a jail again for the next prisoner, with no other bit set.
    EXPECT_EQ(cell->info, before);
    EXPECT_TRUE(cell->info & CELL_JAIL);
}

namespace {

// Deep water drowns and air suffocates by the form the character wears.
class FormUpkeep : public Upkeep {
protected:
    std::vector<monster_race_type> races;
    std::string names = std::string(1, '\0') + "form" + '\0';
    restored<monster_race_type *> kept_races{r_info};
    restored<char *> kept_race_names{r_name};
    static constexpr int FORM = 40;

    void SetUp() override
    {
        Upkeep::SetUp();
        races.assign(MAX_R_IDX, monster_race_type{});
        races[FORM].name = 1;
        r_info = races.data();
        r_name = names.data();
        world_feature_flags[FEAT_DEEP_WATER] = FF_FLOOR;
        world_feature_flags[FEAT_SHAL_WATER] = FF_FLOOR;
        p->wt = 1000;   // far too heavy to swim
    }
    void TearDown() override
    {
        r_info = nullptr;
        r_name = nullptr;
        world_feature_flags[FEAT_DEEP_WATER] = world_feature_flags[FEAT_SHAL_WATER] = 0;
        Upkeep::TearDown();
    }
    uint32_t bit(int word, const char *name)
    {
        return 1u << flag_bit_of(monster_flag_names[word - 1], name);
    }
};

} // namespace

TEST_F(FormUpkeep, DrowningAndAnoxiaByForm)
{
    struct water_case {
        const char *name;
        int feature;
        int16_t form;
        uint32_t flags3, flags7;
        bool drowns, chokes;
    } cases[] = {
        {"own body in deep water", FEAT_DEEP_WATER, 0, 0, 0, true, false},
        {"aquatic form in deep water", FEAT_DEEP_WATER, FORM, 0, bit(7, "AQUATIC"), false, false},
        {"swimming form in deep water", FEAT_DEEP_WATER, FORM, 0, bit(7, "CAN_SWIM"), false, false},
        {"undead form in deep water", FEAT_DEEP_WATER, FORM, bit(3, "UNDEAD"), 0, false, false},
        {"aquatic form on the floor", TEST_FLOOR, FORM, 0, bit(7, "AQUATIC"), false, true},
        {"aquatic form in shallow water", FEAT_SHAL_WATER, FORM, 0, bit(7, "AQUATIC"), false, false},
        {"undead aquatic form on the floor", TEST_FLOOR, FORM, bit(3, "UNDEAD"), bit(7, "AQUATIC"),
         false, false},
        {"own body on the floor", TEST_FLOOR, 0, 0, 0, false, false},
    };
    for (const water_case &c : cases) {
        SCOPED_TRACE(c.name);
        rand_seed_table(5);
        set_grid_feature(find_level_cave(&p->wpos), p->py, p->px, c.feature);
        p->body_monster = c.form;
        races[FORM].flags3 = c.flags3;
        races[FORM].flags7 = c.flags7;
        packet_capture sent;
        world_steps(10);
        std::string s = sent.bytes();
        EXPECT_EQ(s.find("You're drowning!") != std::string::npos, c.drowns);
        EXPECT_EQ(s.find("You cannot breathe air!") != std::string::npos, c.chokes);
    }
}
