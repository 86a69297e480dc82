// Runecraft: the power and mana of a rune spell, the checks before it, the
// self-buffs and their toggles, the cracking rune and the level-wide change
// of terrain.
#include "project_hit_fixture.h"

#include "core/protocol.h"
#include "core/rand.h"
#include "core/speed_tables.h"
#include "magic/runecraft.h"
#include "object/tval.h"
#include "player/pending.h"
#include "player/race_class.h"
#include "player/skills.h"
#include "world/grid_special.h"
#include "world/towns.h"

namespace {

// Each test gets a lit, rich caster whose power works out at 10, puts two runes in the first pack
// slots and checks messages, mana, energy and pending state after a cast. Casting runs in two
// steps: prepare_rune_spell checks the runes and either finishes a self spell or stores the slots
// and asks for a direction, and release_rune_spell then pays and fires. Seeded random guards make
// the outcomes repeatable. The caster, its mana and the cave are shared within a test, so the
// order of casts matters wherever balances are added up.
class runecraft : public ProjectHitTest {
protected:
    player_type *r = nullptr;
    int action = 0;
    int potion = 0;
    void SetUp() override
    {
        ProjectHitTest::SetUp();
        r = character("Rune", 30, 30);
        // Without light on his grid the caster is refused before anything else can be tested.
        cave[30][30].info |= CELL_LIT | CELL_GLOW;
        r->pclass = CLASS_RUNEMASTER;
        set_power_10();
        r->csp = r->msp = 200;
        r->energy = 5000;
        // Minus one means that no spell is waiting for a direction; cast() and the tests read the
        // rune fields that way.
        r->current_spell = r->current_rune_kind = r->current_rune_element = -1;
        // The cost of an action depends on the level, so it is read from where the character
        // stands rather than written as a number.
        action = level_action_cost(&r->wpos);
        potion = add_kind("potion", TV_POTION, 1);
    }
    // Level 15 and the runecraft skill at 15: (8 + 7) x 15 / 25 + 1 = 10.
    void set_power_10()
    {
        r->lev = 15;
        r->s_info[SKILL_DRUID_EXTRA].value = 15 * SKILL_STEP;
    }
    // The kind rune goes to slot 0 and the element rune to slot 1, the order in which the tests
    // pass the slots. The count applies to the element rune only, the one that can crack.
    void runes(int kind_sval, int element_sval, int count = 5)
    {
        prepare_object(&r->inventory[0], add_kind("kind", TV_RUNE2, kind_sval));
        prepare_object(&r->inventory[1], add_kind("element", TV_RUNE1, element_sval));
        r->inventory[1].number = (uint8_t)count;
    }
    // Prepares and, for the directed forms, answers the direction.
    std::vector<std::string> cast(int kind_sval, int element_sval, uint32_t seed = 1)
    {
        runes(kind_sval, element_sval);
        packet_capture cap;
        rand_quick_guard g(seed);
        prepare_rune_spell(1, 0, 1);
        // A self spell is finished inside the first step and leaves no pending rune, so a release
        // here is only for spells that still wait for their direction.
        if (r->current_rune_kind >= 0)
            release_rune_spell(1, 6);
        return messages_of(cap.bytes());
    }
    static std::string graceful(const char *name)
    {
        return std::string("\xffgYou pulled off the \xffU") + name + "\xffg gracefully.";
    }
};

// rune_mana_cost both tests and charges: 0 means paid, any other result is the amount that was
// needed. The surcharge for running buffs goes 4, 8, 16 for one, two and three of them, so fire at
// power 10 costs 10, then 18 with two buffs and 26 with three.
TEST_F(runecraft, power_and_mana_costs)
{
    struct row {
        int lev, skill_level, element, m, buffs, cost;
    };
    const row rows[] = {
        {15, 15, SV_RUNE1_FIRE, 1, 0, 10},          // a fire bolt at P = 10
        {15, 15, SV_RUNE1_FIRE, 1, 2, 18},          // with two buffs on: 8 more
        {15, 15, SV_RUNE1_METEOR, 2, 0, 100},       // a meteor cloud: 2 x 5 x 10
        {15, 15, SV_RUNE1_GRAVITY, 2, 1, 44},       // a gravity ball with a buff: 40 + 4
        {15, 15, SV_RUNE1_FIRE, 1, 3, 26},          // three buffs: 16 more
        {15, 15, 8, 1, 0, 0},                       // no element rune: factor 0
        {50, 50, SV_RUNE1_FIRE, 1, 0, 50},          // level 50, skill 50: P = 25 + 25
        {50, 0, SV_RUNE1_FIRE, 1, 0, 1},            // without the skill P = 1
        {50, 24, SV_RUNE1_FIRE, 1, 0, 25},          // below 25 the power is at most 25
    };
    for (const row &w : rows) {
        r->lev = (int16_t)w.lev;
        r->s_info[SKILL_DRUID_EXTRA].value = w.skill_level * SKILL_STEP;
        r->rune_num_buffs = w.buffs;
        r->csp = 150;
        r->redraw = 0;
        EXPECT_EQ(rune_mana_cost(1, w.element, w.m), 0) << w.cost;
        EXPECT_EQ(r->csp, 150 - w.cost) << w.cost;
        if (w.cost) {
            EXPECT_TRUE(r->redraw & PR_MANA);
        }
        // Too little: the amount needed, nothing taken.
        r->csp = (int16_t)(w.cost - 1);
        // A row that costs nothing can't be short of mana, and its mana has just been set to -1,
        // so it is left out.
        if (w.cost) {
            EXPECT_EQ(rune_mana_cost(1, w.element, w.m), w.cost);
            EXPECT_EQ(r->csp, w.cost - 1);
        }
    }
}

TEST_F(runecraft, a_bolt_waits_for_its_direction_then_pays_and_succeeds)
{
    runes(SV_RUNE2_BOLT, SV_RUNE1_FIRE);
    {
        packet_capture cap;
        prepare_rune_spell(1, 0, 1);
        // The first byte of a packet is its type. It is compared unsigned because char may be
        // signed, which would turn types above 127 negative.
        bool asked = false;
        for (const std::string &p : packets_of(cap.bytes()))
            asked |= (uint8_t)p[0] == PKT_DIRECTION_REQUEST;
        EXPECT_TRUE(asked);
    }
    // The pending fields hold pack slots, not rune types: 0 and 1 are where runes() put them.
    // Energy is untouched, since the action is paid for only at release.
    EXPECT_EQ(r->current_rune_kind, 0);
    EXPECT_EQ(r->current_rune_element, 1);
    EXPECT_EQ(r->energy, 5000);
    packet_capture cap;
    {
        // The seed is set just before the release, so that the rolls of the first step can't shift
        // the ones that decide success.
        rand_quick_guard g(1);
        release_rune_spell(1, 6);
    }
    EXPECT_EQ(messages_of(cap.bytes()), std::vector<std::string>{graceful("bolt spell")});
    EXPECT_EQ(r->csp, 190);
    EXPECT_EQ(r->energy, 5000 - action);
    EXPECT_EQ(r->current_rune_kind, -1);
    EXPECT_EQ(r->current_rune_element, -1);
}

TEST_F(runecraft, refusals_before_the_cast_cost_nothing)
{
    struct row {
        const char *what;
        int kind, element;
        std::vector<std::string> said;
        void (*set)(player_type *);
    };
    const std::vector<row> rows = {
        {"no element rune", SV_RUNE2_BOLT, 8,
         {"\xffrTrying to use a non runic item.", "\xffrOr not yet implemented."}, nullptr},
        {"no kind rune", 9, SV_RUNE1_FIRE, {"\xffrTrying to use a non runic item."}, nullptr},
        {"blind", SV_RUNE2_BOLT, SV_RUNE1_FIRE, {"\xffrYou can't see anything."},
         [](player_type *p) { p->blind = 5; }},
        {"in the dark", SV_RUNE2_BOLT, SV_RUNE1_FIRE, {"\xffrYou find it hard to see your hands without a light"},
         [](player_type *p) { (void)p; }},
        {"confused", SV_RUNE2_BOLT, SV_RUNE1_FIRE, {"\xffrYou are too confused!"},
         [](player_type *p) { p->confused = 5; }},
        {"another's rune", SV_RUNE2_BOLT, SV_RUNE1_FIRE, {"You must be the owner in order to use it."},
         [](player_type *p) { p->inventory[1].owner = 999; }},
    };
    for (const row &w : rows) {
        // Every row needs a fresh start: the blind row comes before the dark one, and leftover
        // blindness would answer with the wrong message.
        again();
        runes(w.kind, w.element);
        if (w.set)
            w.set(r);
        // The text in what is more than a label here: it picks the row that loses its light, so
        // renaming that row means changing this test too.
        if (std::string(w.what) != "in the dark")
            cave[30][30].info |= CELL_LIT | CELL_GLOW;
        else
            cave[30][30].info &= (uint16_t)~(CELL_LIT | CELL_GLOW);
        packet_capture cap;
        prepare_rune_spell(1, 0, 1);
        // The release is sent although the first step refused. With nothing pending it must stay
        // silent, or the exact list of messages below would not match.
        release_rune_spell(1, 6);
        EXPECT_EQ(messages_of(cap.bytes()), w.said) << w.what;
        EXPECT_EQ(r->csp, 200) << w.what;
        EXPECT_EQ(r->energy, 5000) << w.what;
        EXPECT_EQ(r->current_rune_kind, -1) << w.what;
        EXPECT_EQ(r->current_rune_element, -1) << w.what;
    }
}

TEST_F(runecraft, slots_must_hold_runes_of_their_kind_at_both_steps)
{
    runes(SV_RUNE2_BOLT, SV_RUNE1_FIRE);
    // Outside the pack: refused and logged.
    for (auto slots : {std::pair{23, 1}, std::pair{0, 24}, std::pair{-1, 1}, std::pair{0, 37}}) {
        packet_capture cap;
        prepare_rune_spell(1, slots.first, slots.second);
        EXPECT_TRUE(messages_of(cap.bytes()).empty());
        EXPECT_EQ(r->current_rune_kind, -1);
    }
    EXPECT_NE(log_text().find("$INTRUSION$ Bad rune slots 23 and 1! Cast by Rune."), std::string::npos);
    // A kind rune where the element rune should be, a potion, an empty slot.
    for (auto slots : {std::pair{0, 0}, std::pair{1, 1}, std::pair{2, 1}}) {
        if (slots.first == 2)
            prepare_object(&r->inventory[2], potion);
        packet_capture cap;
        prepare_rune_spell(1, slots.first, slots.second);
        EXPECT_EQ(messages_of(cap.bytes()), std::vector<std::string>{"\xffrTrying to use a non runic item."});
        EXPECT_EQ(r->current_rune_kind, -1);
    }
    // The pack changed between the two steps.
    prepare_rune_spell(1, 0, 1);
    // The swap has to come after the first step has stored slot 1. The release must look at the
    // slot again, because the stored number says nothing about what lies there now.
    prepare_object(&r->inventory[1], potion);
    packet_capture cap;
    release_rune_spell(1, 6);
    EXPECT_EQ(messages_of(cap.bytes()),
              (std::vector<std::string>{"\xffrTrying to use a non runic item.", "\xffrOr not yet implemented."}));
    EXPECT_EQ(r->csp, 200);
    EXPECT_EQ(r->energy, 5000);
}

TEST_F(runecraft, too_little_mana_spends_the_action_only)
{
    // The bolt costs 10 at this power, so 3 is short. The shortage shows up only at release, when
    // the action is already being spent.
    r->csp = 3;
    EXPECT_EQ(cast(SV_RUNE2_BOLT, SV_RUNE1_FIRE),
              std::vector<std::string>{"\xffrYou don't have the energy: 3/200. Needed: 10"});
    EXPECT_EQ(r->csp, 3);
    EXPECT_EQ(r->energy, 5000 - action);
    EXPECT_EQ(r->inventory[1].number, 5);
}

TEST_F(runecraft, spells_on_the_caster)
{
    // A resistance for rand_int(P) + 11 turns, without a success message.
    EXPECT_EQ(cast(SV_RUNE2_SELF, SV_RUNE1_FIRE), std::vector<std::string>{"You feel resistant to fire!"});
    // With P = 10 the roll gives 0 to 9, hence 11 to 20 turns.
    EXPECT_GE(r->oppose_fire, 11);
    EXPECT_LE(r->oppose_fire, 20);
    EXPECT_EQ(r->csp, 190);
    EXPECT_EQ(r->energy, 5000 - action);
    // Water fills him, unless he lives on life itself.
    r->food = 100;
    for (const std::string &said : cast(SV_RUNE2_SELF, SV_RUNE1_WATER))
        EXPECT_EQ(said.find("pulled off"), std::string::npos) << said;
    EXPECT_EQ(r->food, 14999);
    // Not a runemaster: the mana and the action go, nothing happens.
    r->pclass = CLASS_MIMIC;
    r->oppose_cold = 0;
    // The water spell's price is not checked above, so the balance is taken afresh before the cold
    // spell, which costs 10.
    int csp = r->csp;
    EXPECT_TRUE(cast(SV_RUNE2_SELF, SV_RUNE1_COLD).empty());
    EXPECT_EQ(r->oppose_cold, 0);
    EXPECT_EQ(r->csp, csp - 10);
    // Three casts were made in this test, fire, water and cold, and each took one action.
    EXPECT_EQ(r->energy, 5000 - 3 * action);
}

// Switching a buff on charges twice, the base price plus surcharge and then the surcharge alone,
// both by the number of buffs already on. Switching it off takes just the first charge. The mana
// therefore runs 200, 180, 152, 116, 80.
TEST_F(runecraft, self_buffs_toggle_with_their_charges)
{
    // On with none on: 2 x 10 and no second charge.
    EXPECT_EQ(cast(SV_RUNE2_SELF, SV_RUNE1_GRAVITY), std::vector<std::string>{graceful("Speed Spell")});
    EXPECT_EQ(r->rune_speed, 7);
    EXPECT_EQ(r->rune_num_buffs, 1);
    EXPECT_EQ(r->csp, 180);
    EXPECT_TRUE(r->redraw & PR_SPEED);
    EXPECT_TRUE(r->update & PU_RECALC_BONUS);
    // A second on: the first charge 20 + 4, the second 4.
    r->redraw = 0;
    EXPECT_EQ(cast(SV_RUNE2_SELF, SV_RUNE1_DARKNESS), std::vector<std::string>{graceful("Stealth Spell")});
    EXPECT_EQ(r->rune_stealth, 7);
    EXPECT_EQ(r->csp, 152);
    EXPECT_TRUE(r->redraw & PR_EXTRA);
    // A third on with two on: 20 + 8, then 8 more.
    EXPECT_EQ(cast(SV_RUNE2_SELF, SV_RUNE1_LIGHT), std::vector<std::string>{graceful("Boost Infravision spell")});
    EXPECT_EQ(r->rune_infra, 7);
    EXPECT_EQ(r->rune_num_buffs, 3);
    EXPECT_EQ(r->csp, 116);
    // Off again costs only the first charge: 20 + 16.
    EXPECT_EQ(cast(SV_RUNE2_SELF, SV_RUNE1_GRAVITY), std::vector<std::string>{graceful("Anti Speed")});
    EXPECT_EQ(r->rune_speed, 0);
    EXPECT_EQ(r->rune_num_buffs, 2);
    EXPECT_EQ(r->csp, 80);
    // On again, with mana for the first charge but not the second.
    r->csp = 30;
    EXPECT_EQ(cast(SV_RUNE2_SELF, SV_RUNE1_GRAVITY),
              std::vector<std::string>{"\xffrYou don't have the energy: 2/200. Needed: 8"});
    EXPECT_EQ(r->rune_speed, 0);
    EXPECT_EQ(r->rune_num_buffs, 2);
}

TEST_F(runecraft, a_rune_cracks_one_cast_in_a_thousand)
{
    // A self spell of a caster of another class draws only the crack rolls.
    r->pclass = CLASS_MIMIC;
    uint32_t cracks = 0;
    // Looks for a seed whose first two rolls crack a rune: 1 in 100 times 10 in 100 is 1 in 1000.
    // The second roll is drawn only after a zero, as the cast must do. Zero stands for not found,
    // so seed 0 itself is never taken.
    for (uint32_t seed = 0; seed < 200000 && !cracks; seed++) {
        rand_quick_guard g(seed);
        if (rand_int(100) == 0 && rand_int(100) <= 9)
            cracks = seed;
    }
    ASSERT_NE(cracks, 0u);
    runes(SV_RUNE2_SELF, SV_RUNE1_FIRE, 1);
    prepare_object(&r->inventory[2], potion);
    packet_capture cap;
    {
        // The same seed must meet the same first rolls in the cast. Any extra roll before the
        // crack test would shift them and the rune would hold.
        rand_quick_guard g(cracks);
        prepare_rune_spell(1, 0, 1);
    }
    std::vector<std::string> said = messages_of(cap.bytes());
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.back(), "\xffrThe rune cracks and becomes unusable.");
    // The last rune of the stack is gone: the potion moved up.
    EXPECT_EQ(r->inventory[1].tval, TV_POTION);
    EXPECT_EQ(r->inventory[2].k_idx, 0);
    // Without mana no rune ever cracks.
    runes(SV_RUNE2_SELF, SV_RUNE1_FIRE, 1);
    // The seed that cracked the rune above is used again, so only the missing mana can explain why
    // it survives.
    r->csp = 0;
    {
        rand_quick_guard g(cracks);
        prepare_rune_spell(1, 0, 1);
    }
    EXPECT_EQ(r->inventory[1].tval, TV_RUNE1);
    EXPECT_EQ(r->inventory[1].number, 1);
}

// The rows differ only in the wilderness terrain and level, which decide whether the change is
// allowed: grass of level 5 passes, a town or a level of 2 is refused.
TEST_F(runecraft, the_level_wide_change_of_terrain)
{
    struct row {
        worldpos where;
        int16_t terrain;
        uint16_t level;
        bool refused;
    };
    const row rows[] = {
        {{10, 10, 0}, TERRAIN_GRASS, 5, false},
        {{10, 10, 0}, TERRAIN_TOWN, 5, true},
        {{10, 10, 0}, TERRAIN_GRASS, 2, true},
    };
    for (const row &w : rows) {
        again();
        wild_grid[w.where.wy][w.where.wx].terrain = w.terrain;
        wild_grid[w.where.wy][w.where.wx].level = w.level;
        // This grid and the key door must survive the change, while the dropped potion marks a
        // grid that is changed and loses its object.
        cave[5][5].info |= CELL_VAULT;
        add_grid_special(&cave[6][6], SPECIAL_KEY_DOOR);
        int thing = drop(potion, 7, 7);
        (void)thing;
        packet_capture cap;
        // At a chance of 100 no eligible grid may be skipped, so checking single grids is enough.
        convert_level_grids(1, FEAT_GRAVEL, 100);
        if (w.refused) {
            EXPECT_EQ(messages_of(cap.bytes()), std::vector<std::string>{"\xffrYou can't do that here!"});
            EXPECT_EQ(cave[8][8].feature, FEAT_FLOOR);
            continue;
        }
        EXPECT_TRUE(messages_of(cap.bytes()).empty());
        EXPECT_EQ(cave[8][8].feature, FEAT_GRAVEL);
        EXPECT_EQ(cave[7][7].feature, FEAT_GRAVEL);
        EXPECT_EQ(cave[7][7].first_object, 0);
        EXPECT_EQ(cave[5][5].feature, FEAT_FLOOR);    // a vault grid
        EXPECT_EQ(cave[6][6].feature, FEAT_FLOOR);    // a key door
        EXPECT_EQ(cave[0][0].feature, FEAT_GRANITE);  // the outer wall
    }
    // Chance 0 changes nothing.
    again();
    convert_level_grids(1, FEAT_GRAVEL, 0);
    EXPECT_EQ(cave[8][8].feature, FEAT_FLOOR);
}

} // namespace

namespace {

TEST_F(runecraft, stone_to_mud_digs_once_as_a_bolt_and_six_times_as_a_beam)
{
    for (int kind : {SV_RUNE2_BOLT, SV_RUNE2_BEAM}) {
        again();
        // Fifteen granite grids lie right in front of the caster, in direction 6, well beyond the
        // six that the beam digs, so the wall can't end the count early.
        for (int x = 31; x <= 45; x++)
            set_grid_feature(cave, 30, x, FEAT_GRANITE);
        cast(kind, SV_RUNE1_STONE_TO_MUD);
        int dug = 0;
        // Counts the open grids from the caster up to the first granite. The bound is tested
        // first, so x stops at 45, the last grid of the wall.
        while (dug < 15 && cave[30][31 + dug].feature != FEAT_GRANITE)
            dug++;
        EXPECT_EQ(dug, kind == SV_RUNE2_BOLT ? 1 : 6) << kind;
        // At power 10 the bolt costs 50 and the beam twice that. Both are taken from 200, so the
        // mana has to be full again for the second round.
        EXPECT_EQ(r->csp, 200 - (kind == SV_RUNE2_BOLT ? 50 : 100));
    }
}

} // namespace
