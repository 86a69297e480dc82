/*
 * Checks how a character's derived values (blows, hit points, mana, sanity, speed, panel, target)
 * follow from stats, race, class, level and worn items, and which packets then reach the client.
 * The fixture points the global object table at a small one of its own, stands characters on the
 * map and writes items straight into their slots. A test then either sets the stat indexes by hand
 * and calls one formula, or runs a full recompute and reads the record. Tests that need monster
 * races lend a local vector to r_info and take it back before the vector dies. The login test runs
 * notices, updates, redraws and windows in that order and compares the captured bytes with a
 * stream it codes itself.
 */
#include "player_fixture.h"
#include "support/packet_capture.h"

#include "core/packets_out.h"
#include "core/rand.h"
#include "core/server_packets.h"
#include "core/sockbuf.h"
#include "object/object_kind.h"
#include "object/pack.h"
#include "player/birth.h"
#include "player/bonuses.h"
#include "player/combat.h"
#include "player/experience.h"
#include "player/hitpoints.h"
#include "player/pending.h"
#include "player/target.h"
#include "world/towns.h"
#include "support/restored.h"

#include <algorithm>
#include <cstdlib>

#include <string>
#include <vector>

namespace {

// Object kinds of the tests; slot 0 stays empty as in the data files.
enum { K_SWORD = 1, K_GREATSWORD, K_BOOTS, K_AMULET_50, K_RING, K_ARMOUR };
constexpr uint32_t KF1_SPEED = 1u << 12;
// Bits of the kind's flags4 word; SetUp puts one on the great sword and the other on the amulet,
// so no other test kind can trigger these two effects.
constexpr uint32_t KF4_COULD2H = 1u << 8, KF4_ANTIMAGIC_50 = 1u << 17;

// Gives a test its own object kinds and ready-made characters. The first character made is player
// 1 and the second player 2, which is why tests pass those numbers to the functions that take an
// index.
class Bonuses : public PlayerWorld {
protected:
    // Owns the rows that k_info points to. Resizing it after SetUp would leave k_info dangling, so
    // tests may change rows but not add them.
    std::vector<object_kind_type> kinds;
    restored<object_kind_type *> kept_kinds{k_info};
    restored<monster_race_type *> kept_races{r_info};

    void SetUp() override
    {
        PlayerWorld::SetUp();
        // Zeroed rows count as undefined kinds, because their name_offset is 0; the lambda below
        // sets it to 1 for the kinds in use.
        kinds.assign(MAX_K_IDX, object_kind_type{});
        auto kind = [&](int k, int tval, int sval, int weight) {
            kinds[k].name_offset = 1;
            kinds[k].tval = (uint8_t)tval;
            kinds[k].sval = (uint8_t)sval;
            kinds[k].weight = (int16_t)weight;
        };
        kind(K_SWORD, 23, 1, 150);
        kind(K_GREATSWORD, 23, 2, 120);
        kinds[K_GREATSWORD].flags4 = KF4_COULD2H;
        kind(K_BOOTS, 30, 1, 20);
        kind(K_AMULET_50, 40, 1, 3);
        kinds[K_AMULET_50].flags4 = KF4_ANTIMAGIC_50;
        kind(K_RING, 45, 1, 1);
        kind(K_ARMOUR, 37, 1, 700);
        k_info = kinds.data();
        // Covers the six kinds, whose highest number is 6, and some undefined rows after them; the
        // vector itself is larger, so an index below this limit is valid.
        max_k_idx = 16;
    }

    // The table is unhooked before the base class tears down, so nothing there can reach the kinds
    // through k_info.
    void TearDown() override
    {
        k_info = nullptr;
        max_k_idx = 0;
        PlayerWorld::TearDown();
    }

    // A level-1 character of the race and class with every stat at 10.
    player_type *fresh(int race, int pclass, int y = 20, int x = 40)
    {
        // Two characters in one test need different grids, so callers pass other coordinates for
        // the second. Only the base stats are filled in: stat_use and stat_ind come from a
        // recompute, or from the test itself when it calls a single formula.
        player_type *p = add_standing("Tester", y, x);
        p->prace = (uint8_t)race;
        p->pclass = (uint8_t)pclass;
        p->race_ptr = &race_table[race];
        p->class_ptr = &class_table[pclass];
        p->lev = 1;
        p->hitdie = 10;
        // Rolled hit points are indexed by level minus one, so level 1 reads entry 0.
        p->player_hp[0] = 10;
        p->mhp = p->chp = 10;
        for (int i = 0; i < STAT_COUNT; i++)
            p->stat_max[i] = p->stat_cur[i] = 10;
        return p;
    }

    // Overwrites the slot with a single item of the kind and does nothing else: it does not check
    // that the item suits the slot, and bonuses stay as they were until the test recomputes them.
    void wear(player_type *p, int slot, int k, int pval = 0)
    {
        object_type *o = &p->inventory[slot];
        *o = object_type{};
        o->k_idx = (int16_t)k;
        o->tval = kinds[k].tval;
        o->sval = kinds[k].sval;
        o->weight = kinds[k].weight;
        o->number = 1;
        o->pval = pval;
    }
};

TEST(StatTables, EntriesAtTheEdgesAndTurningPoints)
{
    struct entry {
        const char *table;
        const uint8_t *t;
        int i;
        int v;
    };
    // Index 37 is the last one stat_index gives, so it marks the end of a table. The tables with
    // values around 128 store signed adjustments with 128 as zero: CON index 37 holds 153, which
    // is the +25 used in the hit point test below, and melee hit index 3 holds 127, a penalty of
    // 1.
    const entry cases[] = {
        {"carry", carry_limit_table, 15, 20},     {"carry", carry_limit_table, 16, 22},
        {"carry", carry_limit_table, 20, 30},     {"carry", carry_limit_table, 37, 30},
        {"weight", weight_limit_table, 0, 4},     {"weight", weight_limit_table, 37, 100},
        {"power", blow_power_table, 15, 20},      {"power", blow_power_table, 16, 30},
        {"power", blow_power_table, 37, 240},     {"speed", blow_speed_table, 7, 1},
        {"speed", blow_speed_table, 37, 20},      {"dig", digging_table, 37, 100},
        {"melee hit", melee_hit_table, 3, 127},   {"melee hit", melee_hit_table, 14, 128},
        {"melee hit", melee_hit_table, 21, 129},  {"melee hit", melee_hit_table, 22, 130},
        {"melee hit", melee_hit_table, 37, 143},  {"hit %", hit_percent_table, 12, 100},
        {"hit %", hit_percent_table, 37, 130},    {"damage", damage_table, 13, 129},
        {"damage", damage_table, 37, 148},        {"armour", armour_table, 11, 128},
        {"armour", armour_table, 14, 129},        {"armour", armour_table, 19, 130},
        {"armour", armour_table, 37, 145},        {"disarm int", disarm_int_table, 37, 19},
        {"disarm dex", disarm_dex_table, 37, 11}, {"saving", saving_throw_table, 37, 19},
        {"con hp", con_hit_point_table, 5, 128},  {"con hp", con_hit_point_table, 11, 129},
        {"con hp", con_hit_point_table, 37, 153}, {"mana", mana_stat_table, 5, 1},
        {"mana", mana_stat_table, 14, 2},         {"mana", mana_stat_table, 15, 3},
        {"mana", mana_stat_table, 20, 4},         {"mana", mana_stat_table, 30, 13},
        {"mana", mana_stat_table, 37, 16},        {"sanity", (const uint8_t *)nullptr, 37, 143},
    };
    for (const entry &c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + std::to_string(c.i));
        // A row with a null table pointer is checked against sanity_table instead.
        int got = c.t ? c.t[c.i] : sanity_table[c.i];
        EXPECT_EQ(got, c.v);
    }
}

TEST(StatTables, IndexAndStepArithmetic)
{
    // Up to 18 the index is the value minus 3. Above that, ten points make one step: 237 gives 15
    // + 219 / 10 = 36, 238 gives 37, and higher values stay at 37.
    const int index_cases[][2] = {{3, 0}, {18, 15}, {19, 15}, {28, 16}, {118, 25},
                                  {237, 36}, {238, 37}, {300, 37}};
    for (const auto &c : index_cases)
        EXPECT_EQ(stat_index(c[0]), c[1]) << "value " << c[0];

    // Below 18 a step is one point and above it ten, so 17 raised by 3 goes 18, 28, 38. Going
    // down, a value between 18 and 28 first lands on 18. Lowering stops at 3, but a value already
    // below 3 is left as it is.
    const int step_cases[][3] = {{17, 1, 18}, {17, 3, 38}, {19, -1, 18}, {19, -2, 17},
                                 {38, -1, 28}, {4, -5, 3},  {2, -1, 2},  {18, 0, 18}};
    for (const auto &c : step_cases)
        EXPECT_EQ(step_stat_value(c[0], c[1]), c[2]) << c[0] << " by " << c[1];

    // The text is padded to six characters, so it needs seven bytes with its terminator.
    char buf[8];
    const std::pair<int, const char *> text_cases[] = {
        {10, "    10"}, {19, " 18/01"}, {118, "18/100"}, {238, "18/***"}};
    for (const auto &c : text_cases) {
        format_stat_text(c.first, buf);
        EXPECT_STREQ(buf, c.second);
    }
}

TEST(CombatTables, BlowsTableCornersAndCriticalBonus)
{
    EXPECT_EQ(blows_table[0][0], 1);
    EXPECT_EQ(blows_table[0][11], 3);
    EXPECT_EQ(blows_table[8][11], 6);
    EXPECT_EQ(blows_table[11][11], 7);
    EXPECT_EQ(blows_table[5][0], 2);
    // The bonus as used: 0 stays 0, 50 stays 50, 10 becomes 26; a negative
    // one (a cursed item) counts as 0 instead of dividing by zero at -15.
    const int crit[][2] = {{0, 0}, {10, 26}, {50, 50}, {-15, 0}, {-40, 0}};
    // The expected values fit 65 x b / (b + 15): 650 / 25 = 26 for 10, and 3250 / 65 = 50 for 50.
    for (const auto &c : crit)
        EXPECT_EQ(critical_bonus(c[0]), c[1]) << c[0];
}

TEST_F(Bonuses, WeaponBlowsFollowTheClassTable)
{
    player_type *p = fresh(0, 1); // a Warrior
    // The indexes are written directly because count_weapon_blows reads them as they stand; no
    // recompute runs in this test.
    p->stat_ind[A_STR] = p->stat_ind[A_DEX] = 37;
    wear(p, INVEN_WIELD, K_SWORD);
    EXPECT_EQ(count_weapon_blows(1, &p->inventory[INVEN_WIELD]), 6) << "the class maximum";

    // An Adventurer with STR and DEX index 20: a 120-weight weapon that may be
    // used two-handed counts as 80 without a shield: power 350 / 80 = 4.
    p->pclass = 0;
    p->stat_ind[A_STR] = p->stat_ind[A_DEX] = 20;
    wear(p, INVEN_WIELD, K_GREATSWORD);
    // Expected counts are looked up in blows_table, so this checks which cell is chosen, not what
    // it holds.
    EXPECT_EQ(count_weapon_blows(1, &p->inventory[INVEN_WIELD]), blows_table[4][3]);
    // Anything in the arm slot takes the second hand away, even boots. The full weight then
    // counts: 350 / 120 = 2, so the row drops from 4 to 2.
    wear(p, INVEN_ARM, K_BOOTS);
    EXPECT_EQ(count_weapon_blows(1, &p->inventory[INVEN_WIELD]), blows_table[2][3]);
}

TEST_F(Bonuses, HitPointFormulas)
{
    player_type *p = fresh(0, 1);
    p->stat_ind[A_CON] = 37; // K = 25
    p->lev = 10;
    p->player_hp[9] = 60;
    cfg.bonus_calc_type = 0;
    // The first formula adds half of K for each level to the rolls: 60 + 25 x 10 / 2 = 185.
    EXPECT_EQ(maximum_hit_points(p), 185);

    // The level term of the second formula for a Warrior (hit die 10, so
    // 120 - d^2 = 20), with no rolls: 47 at 49, 50 from 50 on; a Yeek's falls
    // to 1 at 99, below the floor of level + 1.
    cfg.bonus_calc_type = 1;
    struct hp_case {
        int race, lev, want;
    };
    // With no rolls, the floor of level + 1 decides every row: at level 50 the term of 50 still
    // loses to 51. These rows therefore pin the floor, and the term is checked separately further
    // down.
    const hp_case cases[] = {{0, 49, 50 /* 47, floor 50 */}, {0, 50, 51}, {0, 80, 81},
                             {10, 50, 51}, {10, 99, 100}};
    // A CON index of 10 adds nothing, which takes the +25 of the first part out of the sums.
    p->stat_ind[A_CON] = 10;
    for (const hp_case &c : cases) {
        p->prace = (uint8_t)c.race;
        p->lev = (int16_t)c.lev;
        p->player_hp[c.lev - 1] = 0;
        EXPECT_EQ(maximum_hit_points(p), c.want) << "race " << c.race << " level " << c.lev;
    }
    // With rolls large enough to pass the floor the term itself shows.
    p->prace = 0;
    p->lev = 49;
    p->player_hp[48] = 900; // 900 x (min(29, 0) + 20) x 2 / 45 = 800
    EXPECT_EQ(maximum_hit_points(p), 800 + 47);
    p->lev = 50;
    p->player_hp[49] = 900;
    EXPECT_EQ(maximum_hit_points(p), 800 + 50);

    // Extra hit points are capped for players, not for administrators.
    p->xtra_hp = 300;
    // The result is ignored because the side effect is what counts: the call writes the capped
    // value back into the record. That is also why 300 has to be stored again before the
    // administrator's turn.
    maximum_hit_points(p);
    EXPECT_EQ(p->xtra_hp, 200);
    p->xtra_hp = 300;
    p->admin_dm = 1;
    maximum_hit_points(p);
    EXPECT_EQ(p->xtra_hp, 300);
}

TEST_F(Bonuses, FormWithoutHitDiceDoesNotDivideByZero)
{
    std::vector<monster_race_type> races(MAX_R_IDX);
    r_info = races.data();
    player_type *p = fresh(0, 1);
    p->lev = 20;
    p->player_hp[19] = 200;
    cfg.bonus_calc_type = 0;
    int plain = maximum_hit_points(p);
    // A form whose dice multiply to 0 has no average to blend in, so the result must equal that of
    // the character's own body.
    p->body_monster = 5; // hdice and hside 0
    EXPECT_EQ(maximum_hit_points(p), plain);
    races[5].hdice = 10;
    races[5].hside = 10;
    EXPECT_GT(maximum_hit_points(p), 0);
    // The vector ends with this test, so the global must not go on pointing at its rows.
    r_info = nullptr;
}

TEST(HitPoints, CurrentValueCarriesOverInProportion)
{
    struct carry_case {
        int cur, old_max, new_max, want;
    };
    // The last case needs 64 bits: 30,000 << 16 passes 2^31.
    const carry_case cases[] = {
        {50, 100, 150, 75}, {100, 100, 50, 50}, {0, 100, 200, 0}, {30000, 30000, 32767, 32767},
        {7, 0, 5, 5},
    };
    // The share of the old maximum is kept: 50 of 100 becomes 75 of 150. An old maximum of 0 has
    // no share to keep and would divide by zero; the result there is the new maximum, 5.
    for (const carry_case &c : cases) {
        int16_t cur;
        uint16_t frac;
        // The value is worked out in 16.16 fixed point, with the remainder going to frac; only the
        // whole part is compared.
        carry_over_proportion((int16_t)c.cur, 0, c.old_max, c.new_max, &cur, &frac);
        EXPECT_EQ(cur, c.want) << c.cur << "/" << c.old_max << " to " << c.new_max;
    }
}

TEST_F(Bonuses, ManaByClass)
{
    player_type *p = fresh(0, 1); // Warrior
    p->lev = 30;
    p->stat_ind[A_INT] = p->stat_ind[A_WIS] = 30;
    wear(p, INVEN_BODY, K_ARMOUR);
    recompute_mana(1);
    // A Warrior has no mana at any stat value, yet the armour check still has to run, as the next
    // expectation shows.
    EXPECT_EQ(p->msp, 0);
    EXPECT_EQ(p->old_awkward_armor, 1) << "the copy follows even without a message";

    // A Shaman uses the better of INT and WIS for both: 10 x 13 / 4 + 1.
    player_type *s = fresh(0, 10, 21, 41);
    // At level 10 the better index of 30 gives 13 from the mana table, so 130 / 4 = 32, plus 1
    // makes 33. Swapping INT and WIS must not change that.
    s->lev = 10;
    s->stat_ind[A_INT] = 20;
    s->stat_ind[A_WIS] = 30;
    recompute_mana(2);
    EXPECT_EQ(s->msp, 33);
    s->stat_ind[A_INT] = 30;
    s->stat_ind[A_WIS] = 20;
    // Asks for the maximum alone, without storing it in the record as recompute_mana does.
    EXPECT_EQ(maximum_mana(2), 33);
}

TEST_F(Bonuses, RebuildFromZero)
{
    player_type *p = fresh(3, 0); // a Hobbit
    recompute_player_bonuses(1);
    EXPECT_EQ(p->stat_use[A_DEX], 12) << "a barefoot Hobbit gets +2 DEX";
    // Covering the feet must take the +2 away again, which works only if the bonus is rebuilt from
    // the base stat instead of being kept from the previous pass. A DEX of 10 then gives index 10
    // - 3 = 7.
    wear(p, INVEN_FEET, K_BOOTS);
    recompute_player_bonuses(1);
    EXPECT_EQ(p->stat_use[A_DEX], 10);
    EXPECT_EQ(p->stat_ind[A_DEX], 7);

    // Two anti-magic amulets: 50 each, cut to 75; radius 3 + 3.
    wear(p, INVEN_NECK, K_AMULET_50);
    // The second amulet goes into a ring slot, which wear() allows, so that two sources add up to
    // 100 and meet the cap of 75.
    wear(p, INVEN_LEFT, K_AMULET_50);
    // A ring whose kind lacks SPEED but whose ego grants it: the pval counts.
    wear(p, INVEN_RIGHT, K_RING, 10);
    recompute_player_bonuses(1);
    EXPECT_EQ(p->antimagic, 75);
    EXPECT_EQ(p->antimagic_dis, 6);

    // The same pass twice gives the same values.
    player_type first = *p;
    recompute_player_bonuses(1);
    EXPECT_EQ(p->pspeed, first.pspeed);
    EXPECT_EQ(p->to_h_melee, first.to_h_melee);
    EXPECT_EQ(p->skill_stl, first.skill_stl);
    EXPECT_EQ(p->num_blow, first.num_blow);
}

TEST_F(Bonuses, NoLevelInMemoryLeavesEverythingAlone)
{
    player_type *p = fresh(0, 0);
    // No level is held for this position, so the recompute has no grid to work from and must
    // return before touching the record. The odd speed of 123 would be overwritten if it went on.
    p->wpos = {1, 1, 0};
    p->pspeed = 123;
    recompute_player_bonuses(1);
    EXPECT_EQ(p->pspeed, 123);
}

TEST_F(Bonuses, SanityLossBeyondTheCurrentValueDrivesMad)
{
    player_type *p = fresh(0, 0);
    p->stat_ind[A_WIS] = 7; // no adjustment
    // The maximum falls from 200 to 10, a loss of 190 against a current value of 20, so the
    // character dies of it.
    p->msane = 200;
    p->csane = 20;
    recompute_sanity(1); // level 1: 5 + 0 + 5 = 10
    EXPECT_EQ(p->msane, 10);
    EXPECT_EQ(p->death, 1);
    EXPECT_STREQ(p->died_from, "Insanity");

    player_type *q = fresh(0, 0, 22, 42);
    q->stat_ind[A_WIS] = 7;
    q->msane = 200;
    q->csane = 20;
    // With a death already under way the same loss must not start a second one: the current value
    // stops at 0 and the death flag stays clear.
    q->death_in_progress = 1;
    recompute_sanity(2);
    EXPECT_EQ(q->death, 0);
    EXPECT_EQ(q->csane, 0);
}

TEST_F(Bonuses, WindowBitsNoStepKnowsAreCleared)
{
    player_type *p = fresh(0, 0);
    // Mixes a known bit with three that no step handles. Were the unknown ones left set, the word
    // would never reach 0 and the windows would look pending for ever.
    p->window = (1u << 2) | PW_PLAYER | (1u << 7) | (1u << 20);
    process_player_windows(1);
    EXPECT_EQ(p->window, 0u);
}

TEST(SanityDisplay, WordsAndTexts)
{
    struct sanity_case {
        int cur, max, level;
        const char *text;
        int colour;
    };
    // The level argument selects the form: a word at 0, a bar at 15, a percentage at 25 and plain
    // numbers at 45. Each text is nine characters wide, so half of the bar is 9 x 50 / 100 = 4
    // stars. The colour depends on the share alone, so 5 of 10 gives colour 5 in all four forms. A
    // maximum of 0 counts as full, which avoids a division by zero.
    const sanity_case cases[] = {
        {-1, 10, 0, "Vegetable", 4}, {0, 10, 0, "      Mad", 16}, {2, 10, 0, "   Insane", 3},
        {3, 10, 0, "    Weird", 11}, {5, 10, 0, "     Sane", 5},  {10, 10, 0, "    Sound", 13},
        {0, 0, 0, "    Sound", 13}, {5, 10, 15, "****-----", 5}, {5, 10, 25, "      50%", 5},
        {5, 10, 45, "   5/  10", 5},
    };
    for (const sanity_case &c : cases) {
        char out[16];
        uint8_t colour = 0;
        sanity_display_text(c.cur, c.max, c.level, out, &colour);
        EXPECT_STREQ(out, c.text) << c.cur << "/" << c.max;
        EXPECT_EQ(colour, c.colour) << c.cur << "/" << c.max;
    }
}

TEST_F(Bonuses, FreshCharacterLoginSendsTheStatusPacketsInOrder)
{
    rand_seed_table(7);
    int32_t stats[6] = {17, 10, 10, 15, 13, 10};
    const char *why = nullptr;
    ASSERT_TRUE(login_character(1, "acct", "Newcomer", 5, 0, 1, 0x01, stats, &why)) << why;
    NumPlayers = 1;
    player_type *p = Players_real[1];

    // Capturing starts after the login call, so packets sent during the login itself are not part
    // of the comparison.
    packet_capture got;
    process_player_notices(1);
    // Updates must come before redraws: the view and light updates send the character's own grid
    // ahead of the redraw packets, and the expected stream below relies on that.
    process_player_updates(1);
    send_player_redraws(1);
    process_player_windows(1);
    EXPECT_EQ(p->notice | p->update | p->redraw, 0u);

    // The same sequence coded from the packet table, in the order the
    // redraw step carries the bits out.
    sockbuf_type want{};
    sockbuf_init(&want, -1, 65536, SOCKBUF_WRITABLE | SOCKBUF_LOCKED);
    // Reads the record when called, not when defined. The packet is expected twice in a row
    // further down.
    auto exp = [&]() {
        packet_encode(&want, "%c%hu%d%d%d", 22, p->lev, p->max_exp, p->exp, player_exp[p->lev - 1]);
    };
    packet_encode(&want, "%c%ld", 160, p->skill_points);          // skill mods, then points
    // His own grid: always resent, by the view and the light updates, and
    // last by the full redraw of the panel.
    int own_row = p->py - p->panel_row_prt, own_col = p->px - p->panel_col_prt;
    ASSERT_TRUE(own_row >= 0 && own_row < SCREEN_CACHE_HGT && own_col >= 0 && own_col < 80);
    screen_cell_type &own = p->screen_cache[own_row * SCREEN_CACHE_WID + own_col];
    // A copy, needed because the cell itself is blanked for a while below; the lambda must go on
    // coding what was drawn.
    const screen_cell_type drawn = own;
    auto own_grid = [&]() {
        packet_encode(&want, "%c%c%c%c%c", 47, own_col, own_row, drawn.a, drawn.c);
    };
    own_grid();
    own_grid();
    // The map panel's rows, coded by their own sender, as they stood before
    // his own grid was drawn over them.
    own = screen_cell_type{};
    // Senders write to whatever queue this global names. It is pointed at the expected stream for
    // the rows and must go back to the capture afterwards.
    packet_capture_queue = &want;
    // Panel rows that fall outside the screen cache are skipped, as they have no cached cells to
    // send.
    for (int y = p->panel_row_min; y <= p->panel_row_max; y++)
        if (y - p->panel_row_prt >= 0 && y - p->panel_row_prt < SCREEN_CACHE_HGT)
            send_line_info(1, y - p->panel_row_prt);
    packet_capture_queue = &got.sb;
    own = drawn;
    own_grid();
    packet_encode(&want, "%c%hd%hd%hd%hd", 26, 0, 1, 1, p->mode); // basic group
    packet_encode(&want, "%c%s", 32, "Recruit"); // a level 1 warrior
    exp();
    exp();
    for (int i = 0; i < 6; i++)
        packet_encode(&want, "%c%c%hd%hd%hd%hd", 28, i, p->stat_top[i], p->stat_use[i],
                      p->stat_ind[i], p->stat_cur[i]);
    packet_encode(&want, "%c%hd%hd", 21, p->dis_ac, p->dis_to_a);
    packet_encode(&want, "%c%hd%hd", 24, p->mhp, p->chp);
    char sane[16];
    uint8_t colour;
    // Level 0 asks for the word form, which is what a new character without the skill sees.
    sanity_display_text(p->csane, p->msane, 0, sane, &colour);
    packet_encode(&want, "%c%c%s", 130, colour, sane);
    packet_encode(&want, "%c%hd%hd", 25, p->msp, p->csp);
    packet_encode(&want, "%c%d%d", 23, p->au, p->balance);
    packet_encode(&want, "%c%hu%hu%hu%c%hu%s", 34, 32, 32, 0, 1, 0, town_name_at(&p->wpos));
    packet_encode(&want, "%c%c%c", 59, 0, 0);
    packet_encode(&want, "%c%c%c%c%c%c%c%c%c%c%c%c", 164, p->cumber_armor, p->awkward_armor,
                  p->cumber_glove, p->heavy_wield, p->heavy_shoot, p->icky_wield,
                  p->awkward_wield, p->easy_wield, p->cumber_weight, p->cumber_martial,
                  p->awkward_shoot);
    for (int i = 0; i < 4; i++)
        packet_encode(&want, "%c%hu%s", 29, i, p->history[i]);
    packet_encode(&want, "%c%hu%hu%hu%hu%s", 27, p->ht, p->wt, p->age, p->sc, "");
    int16_t sh, sd, mh, md;
    shown_plusses(1, &sh, &sd, &mh, &md);
    packet_encode(&want, "%c%hd%hd%hd%hd%hd%hd", 20, 0, 0, sh, sd, mh, md);
    packet_encode(&want, "%c%hd%hd%hd%hd%hd%hd%hd%hd%hd%hd%hd%hd", 57,
                  3 * (p->to_h + p->to_h_melee) + p->skill_thn,
                  3 * (p->to_h + p->to_h_ranged) + p->skill_thb, p->skill_sav, p->skill_stl,
                  p->skill_fos, p->skill_srh, p->skill_dis, p->skill_dev, p->num_blow,
                  p->num_fire, p->num_spell, p->see_infra);
    packet_encode(&want, "%c%c", 163, 0); // status group
    packet_encode(&want, "%c%hu", 44, 0);
    packet_encode(&want, "%c%hu%hu%hu%c%hu%s", 34, 32, 32, 0, 1, 0, town_name_at(&p->wpos));
    packet_encode(&want, "%c%hu", 45, 0);
    packet_encode(&want, "%c%hu", 35, p->food);
    for (int t = 36; t <= 39; t++)
        packet_encode(&want, "%c%c", t, 0);
    packet_encode(&want, "%c%hu%hu%hu", 40, 0, 0, 0);
    // Speed travels as the difference from 110, so normal speed is sent as 0.
    packet_encode(&want, "%c%hd", 42, p->pspeed - 110);
    packet_encode(&want, "%c%c", 43, p->skill_points != 0);
    // Then the pack and the equipment, coded by their own senders.
    packet_capture_queue = &want;
    send_all_inventory(1);
    send_all_equipment(1);
    packet_capture_queue = &got.sb;

    // Built with an explicit length because the packets contain zero bytes, which would cut a
    // plain C string short. It also copies the data out before the buffer is released.
    std::string expected((const char *)want.buf, (size_t)want.len);
    sockbuf_cleanup(&want);
    EXPECT_EQ(got.bytes(), expected);
}

TEST_F(Bonuses, TargetKeysOutsideTheClientsRangeAreRefused)
{
    player_type *p = fresh(0, 0, 20, 40);
    // The targeting cursor is bounded by the level's size, so the size has to be set before any
    // key is tried.
    p->cur_hgt = MAX_HGT;
    p->cur_wid = MAX_WID;
    p->target_who = 0;
    for (int key : {-1, 10, 64, 127, 138, 4000})
        EXPECT_FALSE(choose_target(1, key)) << key;
    EXPECT_EQ(p->target_who, 0);

    // Grid targeting: start, three steps up, then select.
    EXPECT_FALSE(choose_target(1, 128));
    for (int i = 0; i < 3; i++)
        EXPECT_FALSE(choose_target(1, 136));
    EXPECT_TRUE(choose_target(1, 133));
    EXPECT_EQ(p->target_who, TARGET_GRID);
    EXPECT_EQ(p->target_row, 17);
    EXPECT_EQ(p->target_col, 40);
    EXPECT_TRUE(refresh_target(1));

    // The cursor never leaves the level.
    p->py = 1;
    choose_target(1, 128);
    for (int i = 0; i < 5; i++)
        choose_target(1, 136);
    EXPECT_EQ(p->target_row, 0);
}

TEST_F(Bonuses, PanelFollowsTheCharacter)
{
    player_type *p = fresh(0, 0, 14, 40);
    p->max_panel_rows = 4;
    p->max_panel_cols = 4;
    p->panel_row = 1;
    p->panel_col = 1;
    // A panel is 22 rows high but panels start 11 rows apart, so neighbours overlap by half: panel
    // 1 covers rows 11 to 32.
    set_panel_bounds(1);
    EXPECT_EQ(p->panel_row_min, 11);
    EXPECT_EQ(p->panel_row_max, 32);
    EXPECT_EQ(p->panel_col_prt, 20);
    p->redraw = 0;
    recenter_panel(1);
    EXPECT_EQ(p->panel_row, 1) << "14 is not within 2 rows of the edge";
    EXPECT_EQ(p->redraw, 0u);
    // Row 14 is three rows below the panel's top edge: far enough for the narrow margin, too close
    // for the wide one, so the same position now moves the panel and asks for a new map.
    p->panel_wide_margin = 1;
    recenter_panel(1);
    EXPECT_EQ(p->panel_row, 0) << "(14 - 5) / 11";
    EXPECT_NE(p->redraw & PR_MAP, 0u);
    // Row 60 would give panel (60 - 5) / 11 = 5; the largest allowed panel of 0 must cut it back.
    p->max_panel_rows = 0;
    p->py = 60;
    recenter_panel(1);
    EXPECT_EQ(p->panel_row, 0);
}

TEST_F(Bonuses, HealthWordsAndSortOrder)
{
    std::vector<monster_race_type> races(MAX_R_IDX);
    r_info = races.data();
    races[1].d_char = 'o';
    races[2].d_char = 'z';
    // Only this flag separates the two races here as far as wording goes: undead are damaged,
    // living monsters wounded.
    races[2].flags3 = 1u << 5; // undead
    struct word_case {
        int race, hp, max;
        const char *word;
    };
    const word_case cases[] = {{1, 10, 10, "unhurt"},      {1, 9, 100, "almost dead"},
                               {1, 30, 100, "wounded"},    {2, 50, 100, "damaged"},
                               {2, 100, 100, "undamaged"}, {1, 60, 100, "somewhat wounded"}};
    for (const word_case &c : cases) {
        monster_list[7].r_idx = (int16_t)c.race;
        monster_list[7].hp = c.hp;
        monster_list[7].max_hp = c.max;
        EXPECT_STREQ(monster_health_word(7), c.word);
    }
    // The slot is emptied along with r_info, so no monster is left referring to a race in the
    // vector that is about to go.
    monster_list[7] = monster_type{};
    r_info = nullptr;

    // Nearest first; equal distances keep the order the sort steps give.
    player_type *p = fresh(0, 0, 20, 20);
    const uint8_t ys[] = {25, 21, 20, 30, 22};
    const uint8_t xs[] = {20, 20, 22, 30, 21};
    for (int i = 0; i < 5; i++)
        p->target_y[i] = ys[i], p->target_x[i] = xs[i];
    // The sort finds its compare and swap steps through these globals, so both must be set before
    // it runs. The swap has to move both coordinate arrays together, or a row would end up beside
    // another grid's column.
    sort_compare_hook = compare_target_distance;
    sort_swap_hook = swap_target_grids;
    sort_with_hooks(1, p->target_x, p->target_y, 5);
    int last = -1;
    for (int i = 0; i < 5; i++) {
        int dy = std::abs(p->target_y[i] - 20), dx = std::abs(p->target_x[i] - 20);
        // Twice the usual distance (the longer side plus half the shorter), to keep the halves:
        // offsets 0, 2 give 4 and 2, 1 give 5, where whole-number halving would make both 2. The
        // five grids give 2, 4, 5, 10 and 30 once sorted.
        int d = 2 * std::max(dy, dx) + std::min(dy, dx);
        EXPECT_GE(d, last) << "entry " << i;
        last = d;
    }
}

} // namespace
