// What the elements do to carried items: the predicates, lost stacks and
// their messages, potions bursting in the pack, worn armour and weapons.
#include "project_fixture.h"

#include "magic/effects.h"
#include "magic/item_damage.h"
#include "object/object_flag_bits.h"
#include "object/object_name.h"

namespace {

using item_damage = ProjectTest;

// One row of the predicate table. The flags go into the kind and name1 goes onto the object, so a
// row can tell protection by kind from protection as an artifact.
struct predicate_case {
    const char *name;
    bool (*hates)(const object_type *);
    int tval, sval;
    uint32_t flags3, flags5;
    int name1;
    bool harmed;
};

TEST_F(item_damage, Predicates)
{
    const predicate_case cases[] = {
        {"acid on armour", acid_destroys_object, TV_SHIELD, 1, 0, 0, 0, true},
        {"acid on a ring", acid_destroys_object, TV_RING, 1, 0, 0, 0, false},
        {"acid on an ignoring sword", acid_destroys_object, TV_SWORD, 1, TR3_IGNORE_ACID, 0, 0, false},
        {"lightning on a wand", elec_destroys_object, TV_WAND, 1, 0, 0, 0, true},
        {"fire on a staff", fire_destroys_object, TV_STAFF, 1, 0, 0, 0, true},
        {"fire on a wooden boomerang", fire_destroys_object, TV_BOOMERANG, 2, 0, 0, 0, true},
        {"fire on a steel one", fire_destroys_object, TV_BOOMERANG, SV_BOOMERANG_STEEL, 0, 0, 0, false},
        {"cold on a flask", set_cold_destroy, TV_FLASK, 1, 0, 0, 0, true},
        {"cold on an ignoring potion", set_cold_destroy, TV_POTION, 1, TR3_IGNORE_COLD, 0, 0, false},
        {"impact on an egg", set_impact_destroy, TV_EGG, 1, 0, 0, 0, true},
        {"water on a book", set_water_destroy, TV_BOOK, 1, 0, 0, 0, true},
        {"water on an ignoring scroll", set_water_destroy, TV_SCROLL, 1, 0, TR5_IGNORE_WATER, 0, false},
        {"everything on a sword", set_all_destroy, TV_SWORD, 1, 0, 0, 0, true},
        {"but an artifact", set_all_destroy, TV_SWORD, 1, 0, 0, 2, false},
        {"and a tome that ignores lightning", set_all_destroy, TV_TOME_FIRST, 1, TR3_IGNORE_ELEC, 0, 0, false},
    };
    // Each row adds a kind of its own, so the flags of one row cannot reach the next. name1 is set
    // after prepare_object, so the preparation cannot overwrite it.
    for (const predicate_case &k : cases) {
        SCOPED_TRACE(k.name);
        object_type o = {};
        prepare_object(&o, add_kind("Thing", k.tval, k.sval, k.flags3, k.flags5));
        o.name1 = (uint8_t)k.name1;
        EXPECT_EQ(k.hates(&o), k.harmed);
    }
    // The kind ignores fire and object_kind_burns still answers true, so that answer alone does
    // not mean the item is lost. fire_destroys_object is the one to ask for that.
    object_type cloak = {};
    prepare_object(&cloak, add_kind("Cloak", TV_CLOAK, 1, TR3_IGNORE_FIRE));
    EXPECT_TRUE(object_kind_burns(&cloak));   // no flag test
}

// Puts one player on an open level, where she has index 1, the number that the damage calls below
// pass. Tests fill her slots directly and compare what the calls return with what is left in the
// slots and what was sent.
class item_damage_pack : public item_damage {
protected:
    player_type *ann = nullptr;
    void SetUp() override
    {
        item_damage::SetUp();
        open_level();
        ann = place("Ann", 20, 20);
    }
    // Overwrites the slot in place and returns a pointer to the slot, not to the item: once the
    // pack has moved up, the pointer shows whatever lies there now.
    object_type *carry(int slot, int kind, int number)
    {
        object_type *o = &ann->inventory[slot];
        prepare_object(o, kind);
        o->number = (uint8_t)number;
        return o;
    }
    // Has to be called before the damage, since a destroyed stack leaves nothing to describe.
    std::string name_of(int slot)
    {
        char buf[OBJECT_NAME_LEN];
        describe_object(1, buf, &ann->inventory[slot], 0, 3);
        return buf;
    }
};

TEST_F(item_damage_pack, TheFourMessageForms)
{
    int scroll = add_kind("Scroll", TV_SCROLL, 1);
    carry(0, scroll, 1);
    std::string one = name_of(0);
    {
        packet_capture cap;
        EXPECT_EQ(inven_damage(1, set_water_destroy, 100), 1);
        // The hex escape stops before the o, which is no hex digit, so the text starts with byte
        // 0xff and a plain o. A letter from a to f in that place would be swallowed by the escape.
        EXPECT_EQ(parse_sent(cap.bytes()).messages,
                  std::vector<std::string>{"\xffoYour " + one + " (a) was destroyed!"});
        EXPECT_EQ(ann->inventory[0].k_idx, 0);
    }
    carry(0, scroll, 10);
    std::string ten = name_of(0);
    {
        packet_capture cap;
        EXPECT_EQ(inven_damage(1, set_water_destroy, 100), 10);
        EXPECT_EQ(parse_sent(cap.bytes()).messages,
                  std::vector<std::string>{"\xffoAll of your " + ten + " (a) were destroyed!"});
    }
    // The first seeds that lose one and some of ten.
    std::string first_one, first_some;
    // Every round refills the slot, which the round before may have thinned. If no seed gives one
    // of the two outcomes, its string stays empty and the comparison after the loop fails.
    for (uint32_t seed = 1; seed < 2000 && (first_one.empty() || first_some.empty()); seed++) {
        carry(0, scroll, 10);
        packet_capture cap;
        int lost;
        {
            // The guard covers the damage call alone, so the seed decides how many scrolls go and
            // the random state is not held any longer than that.
            rand_quick_guard g(seed);
            lost = inven_damage(1, set_water_destroy, 10);
        }
        std::vector<std::string> said = parse_sent(cap.bytes()).messages;
        EXPECT_EQ(ann->inventory[0].number, 10 - lost);
        // at() throws when no message was sent, where an index would read past the end.
        if (lost == 1 && first_one.empty())
            first_one = said.at(0);
        if (lost > 1 && lost < 10 && first_some.empty())
            first_some = said.at(0);
    }
    // Both texts use the name taken at ten scrolls: the message describes the stack as it was
    // before the loss, not what remains.
    EXPECT_EQ(first_one, "\xffoOne of your " + ten + " (a) was destroyed!");
    EXPECT_EQ(first_some, "\xffoSome of your " + ten + " (a) were destroyed!");
}

TEST_F(item_damage_pack, PotionsBurstOncePerSlotButNotWhenSoaked)
{
    int potion = add_kind("Potion", TV_POTION, 4);
    int scroll = add_kind("Scroll", TV_SCROLL, 1);
    carry(0, potion, 3);
    carry(1, scroll, 1);
    carry(INVEN_AMMO, potion, 2);
    bypass_invuln = 0;
    // 3 potions in the pack and 2 in the ammunition slot make 5. The scroll is not harmed by cold
    // and is not counted.
    EXPECT_EQ(inven_damage(1, set_cold_destroy, 100), 5);
    EXPECT_EQ(bolt_anim_count, 2);   // one burst for each slot
    EXPECT_EQ(bypass_invuln, 0);
    EXPECT_EQ(ann->inventory[0].k_idx, scroll);   // the pack moved down

    // The count runs on from the first half, so it is cleared. The new potions overwrite the
    // scroll that moved into slot 0; left there, it would be soaked too and spoil the count of 3.
    bolt_anim_count = 0;
    carry(0, potion, 3);
    bypass_invuln = 1;
    EXPECT_EQ(inven_damage(1, set_water_destroy, 100), 3);
    EXPECT_EQ(bolt_anim_count, 0);
    // bypass_invuln has to come out as it went in, 1 here and 0 above.
    EXPECT_EQ(bypass_invuln, 1);
    bypass_invuln = 0;
}

TEST_F(item_damage_pack, ArtifactsAndWornItemsStay)
{
    int scroll = add_kind("Scroll", TV_SCROLL, 1);
    // name1 makes this scroll an artifact. The same kind without it is lost in the pack, so the
    // two worn scrolls below are spared by their slots alone.
    carry(0, scroll, 1)->name1 = 4;
    carry(INVEN_WIELD, scroll, 1);
    carry(INVEN_BODY, scroll, 1);
    EXPECT_EQ(inven_damage(1, set_all_destroy, 100), 0);
    EXPECT_EQ(inven_damage(1, set_water_destroy, 100), 0);
    EXPECT_EQ(ann->inventory[0].number, 1);
    EXPECT_EQ(ann->inventory[INVEN_WIELD].number, 1);
    EXPECT_EQ(inven_damage(77, set_water_destroy, 100), 0);   // nobody
}

// damaged is 0 or 1 and serves twice: as the result of equip_damage and as the number of pieces
// whose to_a fell.
struct armour_case {
    const char *name;
    int tval;
    uint32_t flags3;
    int ac, to_a;
    int typ;
    int damaged;
};

TEST_F(item_damage_pack, ArmourWearsDown)
{
    const armour_case cases[] = {
        {"fire on boots", TV_BOOTS, 0, 2, 0, GF_FIRE, 1},
        {"fire on ignoring boots", TV_BOOTS, TR3_IGNORE_FIRE, 2, 0, GF_FIRE, 0},
        {"acid on boots (also on the fire list)", TV_BOOTS, 0, 2, 0, GF_ACID, 1},
        {"acid on a shield (not on the fire list)", TV_SHIELD, 0, 2, 0, GF_ACID, 0},
        {"acid on boots that ignore fire", TV_BOOTS, TR3_IGNORE_FIRE, 2, 0, GF_ACID, 0},
        {"water on a shield", TV_SHIELD, 0, 2, 0, GF_WATER, 0},
        {"lightning on a shield", TV_SHIELD, 0, 2, 0, GF_ELEC, 1},
        {"an armour at nothing", TV_SHIELD, 0, 1, -1, GF_ELEC, 0},
    };
    for (const armour_case &k : cases) {
        SCOPED_TRACE(k.name);
        int kind = add_kind("Piece", k.tval, 1, k.flags3);
        // All six slots get the same piece, so the outcome and the name in the message are the
        // same whichever slot is hit.
        for (int slot : {INVEN_BODY, INVEN_ARM, INVEN_OUTER, INVEN_HANDS, INVEN_HEAD, INVEN_FEET}) {
            object_type *o = carry(slot, kind, 1);
            // What counts is the sum of both values: 2 + 0 leaves something to wear down, while 1
            // - 1 = 0 does not, and that piece stays as it is.
            o->ac = (int16_t)k.ac;
            o->to_a = (int16_t)k.to_a;
        }
        std::string name;
        {
            char buf[OBJECT_NAME_LEN];
            describe_object(1, buf, &ann->inventory[INVEN_BODY], 0, 0);
            name = buf;
        }
        packet_capture cap;
        EXPECT_EQ(equip_damage(1, k.typ), k.damaged);
        std::vector<std::string> said = parse_sent(cap.bytes()).messages;
        int lowered = 0;
        for (int slot : {INVEN_BODY, INVEN_ARM, INVEN_OUTER, INVEN_HANDS, INVEN_HEAD, INVEN_FEET})
            lowered += ann->inventory[slot].to_a == k.to_a - 1;
        EXPECT_EQ(lowered, k.damaged);
        if (k.damaged)
            EXPECT_EQ(said, std::vector<std::string>{"\xffoYour " + name + " is damaged!"});
        else
            EXPECT_TRUE(said.empty());
    }
    for (int slot : {INVEN_BODY, INVEN_ARM, INVEN_OUTER, INVEN_HANDS, INVEN_HEAD, INVEN_FEET})
        wipe_object(&ann->inventory[slot]);
    EXPECT_EQ(equip_damage(1, GF_ELEC), 0);
}

TEST_F(item_damage_pack, WeaponsWearDownToMinusTen)
{
    int sword = add_kind("Sword", TV_SWORD, 1);
    object_type *w = carry(INVEN_WIELD, sword, 1);
    // One step above the bound: the first hit takes it to -10, and the next one returns 0 and
    // changes nothing.
    w->to_d = -9;
    EXPECT_EQ(weapon_takes_damage(1, GF_ACID), 0);   // swords do not burn
    EXPECT_EQ(weapon_takes_damage(1, GF_ELEC), 1);
    EXPECT_EQ(w->to_d, -10);
    EXPECT_EQ(weapon_takes_damage(1, GF_ELEC), 0);
    EXPECT_EQ(w->to_d, -10);
    // Back to 0, so that the refusal that follows comes from name1 and not from the bound.
    w->to_d = 0;
    w->name1 = 1;
    EXPECT_EQ(weapon_takes_damage(1, GF_ELEC), 0);
    w->name1 = 0;
    carry(INVEN_WIELD, add_kind("Spellbane", TV_SWORD, SV_SWORD_SPELLBANE), 1);
    EXPECT_EQ(weapon_takes_damage(1, GF_ELEC), 0);
    wipe_object(&ann->inventory[INVEN_WIELD]);
    EXPECT_EQ(weapon_takes_damage(1, GF_ELEC), 0);
}

} // namespace
