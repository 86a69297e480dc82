// Spells on a chosen item: the request and its prompt, which answers a
// second step takes, enchanting with its odds, stacks, spoiling and
// artifacts, identification, recharging, artifact creation and cursing.
#include "project_fixture.h"

#include "magic/item_spells.h"
#include "object/object.h"
#include "object/object_kind.h"
#include "object/tval.h"
#include "player/player.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A spell here has two steps. The request, such as ident_spell or recharge, notes itself in a
// current_ field of the player and sends a prompt; the function ending in _aux then takes the
// chosen item. Most tests call the second step directly and set the field by hand where its fate
// matters. A negative item number means a floor object, any other a slot.
class item_spells : public ProjectTest {
protected:
    player_type *ann = nullptr;
    int dagger = 0, arrow = 0, mail = 0, wand = 0, rod = 0, potion = 0;
    void SetUp() override
    {
        ProjectTest::SetUp();
        open_level();
        ann = onlooker("Ann", 10, 10);
        ann->lev = 20;
        dagger = add_kind("Dagger", TV_SWORD, 4);
        arrow = add_kind("Arrow", TV_ARROW, 1);
        mail = add_kind("Robe", TV_SOFT_ARMOR, 2);
        wand = add_kind("Wand", TV_WAND, 15);
        rod = add_kind("Rod", TV_ROD, 1);
        potion = add_kind("Potion", TV_POTION, 1);
        // The recharge odds hang on these kind levels, and the figures in RechargingWandsAndRods
        // are worked out from 20 and 100.
        k_info[wand].level = 20;
        k_info[rod].level = 100;
        // A fixed seed, so that the tests which count outcomes over many rolls do not vary from
        // run to run.
        rand_seed_table(4242);
    }
    // Replaces whatever the slot held, so a loop can call it each round to start from a fresh
    // item.
    object_type *carry(int slot, int k, int number = 1)
    {
        object_type *o = &ann->inventory[slot];
        prepare_object(o, k);
        o->number = (uint8_t)number;
        return o;
    }
    static std::vector<std::string> said(const packet_capture &cap) { return messages_of(cap.bytes()); }
    // The prompt is a packet of exactly one byte, so the whole packet is compared; a longer one
    // that merely starts with 61 does not count.
    static bool prompted(const packet_capture &cap)
    {
        for (const std::string &p : packets_of(cap.bytes()))
            if (p == std::string(1, (char)61))
                return true;
        return false;
    }
};

TEST_F(item_spells, TheFailureThresholds)
{
    struct row {
        int bonus;
        bool several;
        int want;
    };
    const row rows[] = {{-3, false, 0},  {0, false, 0},     {1, false, 10},    {9, true, 291},
                        {14, false, 999}, {14, true, 333},   {15, false, 1000}, {15, true, 1000},
                        {40, false, 1000}};
    // Several items together have a third of the single figure, 999 / 3 = 333 at a bonus of 14.
    // From 15 on both are 1000, so a stack gets no easier way past the bound.
    for (const row &r : rows)
        EXPECT_EQ(enchant_failure_threshold(r.bonus, r.several), r.want) << r.bonus << " " << r.several;
}

TEST_F(item_spells, EnchantingStacksRefusalsAndTheBound)
{
    // Ten arrows are tried on every pass, ten daggers on about one in ten;
    // a negative bonus always rises.
    object_type *arrows = carry(0, arrow, 10);
    arrows->to_h = -100;
    // 50 passes on a negative bonus, each of them a success: -100 + 50 = -50 exactly.
    EXPECT_TRUE(enchant(1, arrows, 50, ENCH_TOHIT));
    EXPECT_EQ(arrows->to_h, -50);
    object_type *daggers = carry(1, dagger, 10);
    daggers->to_h = -500;
    EXPECT_TRUE(enchant(1, daggers, 400, ENCH_TOHIT));
    // 400 passes at about one in ten should give some 40 steps, near -460. The limits of -480 and
    // -435 leave room for luck.
    EXPECT_GT(daggers->to_h, -500 + 20);
    EXPECT_LT(daggers->to_h, -500 + 65);

    // Refused: an artifact, the kind that no enchantment touches, no passes.
    object_type *blade = carry(2, dagger);
    blade->name1 = 1;
    EXPECT_FALSE(enchant(1, blade, 5, ENCH_TOHIT));
    EXPECT_EQ(blade->to_h, 0);
    object_type *bane = carry(3, add_kind("Spellbane", TV_SWORD, SV_SWORD_SPELLBANE));
    EXPECT_FALSE(enchant(1, bane, 5, ENCH_TOHIT | ENCH_TODAM));
    object_type *plain = carry(4, dagger);
    EXPECT_FALSE(enchant(1, plain, 0, ENCH_TOHIT));
    EXPECT_FALSE(enchant(1, plain, -5, ENCH_TOHIT));

    // A script's enormous count ends, and no bonus passes 15.
    EXPECT_TRUE(enchant(1, plain, 2147483647, ENCH_TOHIT | ENCH_TODAM | ENCH_TOAC));
    EXPECT_LE(plain->to_h, 15);
    EXPECT_LE(plain->to_d, 15);
    EXPECT_LE(plain->to_a, 15);
}

TEST_F(item_spells, AnArtifactGlowsIsUnaffectedAndFails)
{
    carry(0, dagger)->name1 = 1;
    packet_capture cap;
    // The result is true although nothing was enchanted: it says that the request is over, not
    // that it worked. An item of the wrong sort gives false instead, as the robe does in the next
    // test.
    EXPECT_TRUE(enchant_spell_aux(1, 0, 1, 1, 0, 0));
    std::vector<std::string> m = said(cap);
    ASSERT_EQ(m.size(), 3u) << cap.bytes();
    EXPECT_EQ(m[0].rfind("Your "), 0u);
    EXPECT_NE(m[0].find(" glows brightly!"), std::string::npos) << m[0];
    EXPECT_NE(m[1].find(" is unaffected."), std::string::npos) << m[1];
    EXPECT_EQ(m[2], "The enchantment failed.");
    // A finished enchantment leaves -1 in its fields, while one displaced by another request
    // leaves 0, as RequestsPromptAndTheLatestWins shows.
    EXPECT_EQ(ann->current_enchant_h, -1);
    EXPECT_EQ(ann->current_enchant_spoil, -1);
}

TEST_F(item_spells, SpoilingRaisesTheDiscountByHalfWhatIsLeft)
{
    object_type *robe = carry(0, mail);
    int before = 0;
    // Each step adds half of what is missing to 100, rounded down: 0 + 50 = 50, 50 + 25 = 75, 75 +
    // 12 = 87, 87 + 6 = 93. At 99 half of 1 is 0, so the last round changes nothing.
    for (int want : {50, 75, 87, 93, 96, 98, 99, 99}) {
        packet_capture cap;
        EXPECT_TRUE(enchant_spell_aux(1, 0, 0, 0, 1, 100));
        EXPECT_EQ(robe->discount, want);
        bool told = false;
        for (const std::string &s : said(cap))
            told |= s.rfind("It spoiled the appearence of your ", 0) == 0;
        // before holds the discount from the previous round. Only the last round starts at 99, and
        // there no spoiling is reported.
        EXPECT_EQ(told, before != 99) << want;
        before = want;
    }
    // A weapon scroll on armour asks again and keeps the request.
    ann->current_enchant_h = 1;
    packet_capture cap;
    EXPECT_FALSE(enchant_spell_aux(1, 0, 1, 0, 0, 0));
    EXPECT_EQ(said(cap), std::vector<std::string>{"Sorry, you cannot enchant that item."});
    EXPECT_TRUE(prompted(cap));
    EXPECT_EQ(ann->current_enchant_h, 1);
}

TEST_F(item_spells, RequestsPromptAndTheLatestWins)
{
    {
        packet_capture cap;
        EXPECT_TRUE(enchant_spell(1, 2, 3, 0, 40));
        EXPECT_TRUE(prompted(cap));
    }
    EXPECT_EQ(ann->current_enchant_h, 2);
    EXPECT_EQ(ann->current_enchant_d, 3);
    EXPECT_EQ(ann->current_enchant_spoil, 40);
    // Set by hand, to show that a new request also clears a pending choice of quite another sort.
    ann->current_telekinesis = 3;
    EXPECT_TRUE(ident_spell(1));
    EXPECT_EQ(ann->current_enchant_h, 0);
    EXPECT_EQ(ann->current_enchant_d, 0);
    EXPECT_EQ(ann->current_telekinesis, 0);
    EXPECT_EQ(ann->current_identify, 1);
    EXPECT_TRUE(recharge(1, 60));
    EXPECT_EQ(ann->current_identify, 0);
    EXPECT_EQ(ann->current_recharge, 60);
    EXPECT_TRUE(curse_spell(1));
    EXPECT_EQ(ann->current_recharge, 0);
    EXPECT_EQ(ann->current_curse, 1);
    EXPECT_TRUE(create_artifact(1));
    // Requested straight after create_artifact, so the check that current_artifact is 0 shows the
    // later request pushing out the earlier one.
    EXPECT_TRUE(identify_fully(1));
    EXPECT_EQ(ann->current_artifact, 0);
    EXPECT_EQ(ann->current_star_identify, 1);
    EXPECT_FALSE(ident_spell(5));   // nobody there
}

TEST_F(item_spells, IdentifyingNamesWhereTheItemIs)
{
    object_type *o = carry(0, potion);
    ann->current_identify = 1;
    {
        packet_capture cap;
        EXPECT_TRUE(ident_spell_aux(1, 0));
        std::vector<std::string> m = said(cap);
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0].rfind("In your pack: "), 0u) << m[0];
        EXPECT_EQ(m[0].substr(m[0].size() - 5), " (a).") << m[0];
    }
    EXPECT_TRUE(o->ident & IDENT_KNOWN);
    EXPECT_EQ(ann->current_identify, 0);
    // Two records change: the object itself becomes known, and the player becomes aware of its
    // kind.
    EXPECT_TRUE(ann->obj_aware[potion]);

    // A floor object under him; the same grid of another level, an empty
    // slot and a slot past the equipment are refused.
    int here_idx = drop(potion, 10, 10);
    worldpos there = here;
    there.wz = here.wz + 1;
    int there_idx = drop(potion, 30, 30);
    // Only the object's record is rewritten. It now has Ann's own row and column but a different
    // depth, so comparing the coordinates alone would wrongly accept it.
    o_list[there_idx].wpos = there;
    o_list[there_idx].iy = 10;
    o_list[there_idx].ix = 10;
    int beside = drop(potion, 10, 11);
    ann->current_identify = 1;
    // Floor objects are passed as negated indices. -32768 is the lowest 16-bit number, and its
    // negation does not fit into 16 bits.
    for (int item : {-there_idx, -beside, 5, 38, 1000, -32768}) {
        packet_capture cap;
        EXPECT_FALSE(ident_spell_aux(1, item)) << item;
        EXPECT_TRUE(said(cap).empty()) << item;
    }
    EXPECT_FALSE(o_list[there_idx].ident & IDENT_KNOWN);
    // A refused answer leaves the request pending, so the object under him can still be identified
    // with it.
    EXPECT_EQ(ann->current_identify, 1);
    packet_capture cap;
    EXPECT_TRUE(ident_spell_aux(1, -here_idx));
    ASSERT_EQ(said(cap).size(), 1u);
    EXPECT_EQ(said(cap)[0].rfind("On the ground: "), 0u);
}

TEST_F(item_spells, RechargingWandsAndRods)
{
    // A wand of level 20 with 10 charges at strength 60: i = 2, so about
    // half the attempts end in the flash.
    int flashes = 0;
    for (int i = 0; i < 200; i++) {
        // A new wand each round, because the flash destroys the old one.
        object_type *w = carry(0, wand);
        w->pval = 10;
        packet_capture cap;
        EXPECT_TRUE(recharge_aux(1, 0, 60));
        std::vector<std::string> m = said(cap);
        if (!m.empty() && m[0] == "There is a bright flash of light.") {
            flashes++;
            EXPECT_EQ(ann->inventory[0].k_idx, 0);
        } else {
            EXPECT_GE(ann->inventory[0].pval, 13);
            // With whole numbers 60 / 22 is 2, so the top is 10 + 2 + 1 + 2 = 15, and a success
            // adds 3 to 5 charges.
            EXPECT_LE(ann->inventory[0].pval, 10 + 60 / 22 + 1 + 2);
        }
    }
    EXPECT_GT(flashes, 70);
    EXPECT_LT(flashes, 130);

    // A rod of level 100 at strength 0 always backfires: its charging time
    // grows, except past 9999.
    object_type *r = carry(0, rod);
    // The new time is twice the old one plus 100: (100 + 100) x 2 = 400 and (9999 + 100) x 2 =
    // 20198. At 10000 the message still comes but the time stays.
    for (auto [before, after] : {std::pair{100, 400}, {9999, 20198}, {10000, 10000}}) {
        r->pval = before;
        packet_capture cap;
        EXPECT_TRUE(recharge_aux(1, 0, 0));
        EXPECT_EQ(said(cap), std::vector<std::string>{"The recharge backfires, draining the rod further!"});
        EXPECT_EQ(r->pval, after);
    }

    // What takes no charge asks again and keeps the request.
    carry(1, potion);
    ann->current_recharge = 60;
    packet_capture cap;
    EXPECT_FALSE(recharge_aux(1, 1, 60));
    EXPECT_EQ(said(cap), std::vector<std::string>{"You cannot recharge that item."});
    EXPECT_TRUE(prompted(cap));
    EXPECT_EQ(ann->current_recharge, 60);
}

TEST_F(item_spells, ArtifactCreationOnAStackAndOnAnEgo)
{
    object_type *stack = carry(0, dagger, 5);
    ann->current_artifact = 1;
    {
        packet_capture cap;
        create_artifact_aux(1, 0);
        std::vector<std::string> m = said(cap);
        // At least two messages, since more may follow the two that are checked. The assertion
        // stops the test before m[1] is read from a shorter list.
        ASSERT_GE(m.size(), 2u);
        EXPECT_EQ(m[0], "The stack of objects magically dissolves, leaving only a single item!");
        EXPECT_NE(m[1].find(" glows brightly!"), std::string::npos) << m[1];
    }
    EXPECT_EQ(stack->number, 1);
    EXPECT_EQ(ann->current_artifact, 0);

    object_type *ego = carry(1, dagger);
    ego->name2 = 3;
    ann->current_artifact = 1;
    packet_capture cap;
    EXPECT_FALSE(create_artifact_aux(1, 1));
    EXPECT_EQ(said(cap),
              std::vector<std::string>{"The creation fails due to the strong magic of the target object!"});
    // This refusal ends the request, unlike the wrong item in the enchanting and recharging tests,
    // which leaves it open for another answer.
    EXPECT_EQ(ann->current_artifact, 0);
    EXPECT_EQ(ego->name1, 0);
}

TEST_F(item_spells, CursingAnArtifactMakesAPlainCursedUnknownObject)
{
    int resisted = 0, cursed = 0;
    for (int i = 0; i < 200; i++) {
        object_type *o = carry(24, dagger);
        o->name1 = 1;
        o->name3 = 77;
        o->ident = IDENT_KNOWN;
        ann->current_curse = 1;
        packet_capture cap;
        bool done = curse_spell_aux(1, 24);
        // The request is used up whether the artifact resists or not; a second try needs a new
        // spell.
        EXPECT_EQ(ann->current_curse, 0);
        if (!done) {
            resisted++;
            EXPECT_EQ(said(cap), std::vector<std::string>{"The artifact resists your attempts."});
            continue;
        }
        cursed++;
        EXPECT_EQ(o->name1, 0);
        EXPECT_EQ(o->name3, 0u);
        EXPECT_TRUE(o->ident & IDENT_CURSED);
        EXPECT_FALSE(o->ident & IDENT_KNOWN);
        EXPECT_LE(o->to_h, -2);
        EXPECT_GE(o->to_h, -11);
        EXPECT_LE(o->to_d, -2);
    }
    // Seven times in ten it resists.
    EXPECT_GT(cursed, 30);
    // About 60 curses and 140 refusals are expected in 200 tries. The two counts add up to 200, so
    // these limits hold the curses between 31 and 89.
    EXPECT_GT(resisted, 110);

    // Only what he carries can be cursed, and only weapons and armour.
    int under = drop(dagger, 10, 10);
    // The dagger lies under him, where ident_spell_aux would accept it; the curse does not reach
    // the floor.
    EXPECT_FALSE(curse_spell_aux(1, -under));
    carry(2, potion);
    packet_capture cap;
    EXPECT_FALSE(curse_spell_aux(1, 2));
    EXPECT_EQ(said(cap), std::vector<std::string>{"You cannot curse that item!"});
}

} // namespace
