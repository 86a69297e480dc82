/*
 * Runs the pack routines for one player and checks stacking, carrying, sorting, removal, charge
 * splitting, ownership and wield slots. Each test starts from PackTest, which supplies the player
 * at index 1 with id 3 and a kind of arrow. Many tests write inventory slots directly, so they
 * also set inven_cnt, and the weight where it matters, because the routines work from those
 * totals. Asking whether stacks fit and merging them are separate calls, with the question asked
 * first.
 */
#include "object/object_fixture.h"

#include "object/pack.h"

class PackTest : public ObjectTest {
protected:
    player_type *p = nullptr;
    int arrow = 0;
    void SetUp() override
    {
        ObjectTest::SetUp();
        p = add_player("Ann", 3);
        arrow = add_kind("& Arrow~", 17, 1);
    }
};

TEST_F(PackTest, StacksMergeUpToNinetyNine)
{
    // 50 and 49 make 99, which still fits; 50 and 50 would make 100 and are refused.
    object_type a = make(arrow, 50), b = make(arrow, 49), c = make(arrow, 50);
    a.owner = b.owner = c.owner = 3;
    EXPECT_TRUE(can_stack_objects(1, &a, &b, 0));
    EXPECT_FALSE(can_stack_objects(1, &a, &c, 0));
    merge_object_stacks(1, &a, &b);
    EXPECT_EQ(a.number, 99);

    int gold = add_kind("copper", 100, 1);
    object_type g1 = make(gold), g2 = make(gold);
    // Gold merges by value: the pvals add up to 42 while the number stays 1.
    g1.pval = 30, g2.pval = 12;
    merge_object_stacks(0, &g1, &g2);
    EXPECT_EQ(g1.number, 1);
    EXPECT_EQ(g1.pval, 42);
}

TEST_F(PackTest, AmmunitionWithOtherBonusesNeedsTheToleranceAndTheGuard)
{
    object_type a = make(arrow, 3), b = make(arrow, 1);
    // Arrows with different bonuses need both the tolerance flag and the !M note. The checks below
    // try the flag alone, the note alone, and then both.
    a.to_h = 4, b.to_h = 0;
    EXPECT_FALSE(can_stack_objects(0, &a, &b, STACK_TOLERATE_BONUS));
    a.note = b.note = (uint16_t)intern_string("!M");
    EXPECT_FALSE(can_stack_objects(0, &a, &b, 0));
    EXPECT_TRUE(can_stack_objects(0, &a, &b, STACK_TOLERATE_BONUS));
    merge_object_stacks(0, &a, &b);
    EXPECT_EQ(a.to_h, 3); // (3 x 4 + 1 x 0) / 4
}

TEST_F(PackTest, WeaponsAndRodsFollowTheOptions)
{
    int sword = add_kind("& Long Sword~", 23, 17);
    object_type s1 = make(sword), s2 = make(sword);
    s1.ident = s2.ident = IDENT_KNOWN;
    s1.owner = s2.owner = 3;
    EXPECT_FALSE(can_stack_objects(1, &s1, &s2, 0));
    EXPECT_FALSE(can_stack_objects(0, &s1, &s2, 0));
    p->stack_allow_items = 1;
    EXPECT_TRUE(can_stack_objects(1, &s1, &s2, 0));

    int rod = add_kind("Illumination", 66, 5);
    p->stack_allow_wands = 1;
    object_type charged = make(rod), charging = make(rod);
    charged.owner = charging.owner = 3;
    // The order of arguments matters for rods: a charging stack accepts a charged rod, but a
    // charged stack refuses a charging one.
    charging.pval = 10;
    EXPECT_FALSE(can_stack_objects(1, &charged, &charging, 0));
    EXPECT_TRUE(can_stack_objects(1, &charging, &charged, 0));
    object_type other = make(rod);
    other.owner = 3;
    EXPECT_TRUE(can_stack_objects(1, &charged, &other, 0));
}

TEST_F(PackTest, CarryingSortsOverflowsAndRefuses)
{
    // 23 kinds of tvals that never stack, carried in a scrambled order.
    std::vector<int> kinds;
    for (int i = 0; i < 24; i++)
        kinds.push_back(add_kind("Chest", 7, i));
    // Holds each index from 0 to 22 once; kind 23 is kept back to overflow the pack.
    for (int i : {5, 3, 9, 0, 22, 1, 14, 7, 2, 18, 11, 4, 6, 8, 10, 12, 13, 15, 16, 17, 19, 20, 21}) {
        object_type o = make(kinds[i]);
        p->obj_aware[kinds[i]] = 1;
        ASSERT_GE(carry_into_pack(1, &o), 0);
    }
    EXPECT_EQ(p->inven_cnt, 23);
    for (int i = 0; i < 23; i++)
        EXPECT_EQ(p->inventory[i].sval, i) << i;
    // Carrying stamps the object with the carrier's id.
    EXPECT_EQ(p->inventory[0].owner, 3);

    // The 24th object still gets in, at the overflow slot INVEN_PACK. The 25th is refused with -1
    // and adds no weight, so the total stays at 24 x 10.
    object_type extra = make(kinds[23]);
    EXPECT_EQ(carry_into_pack(1, &extra), INVEN_PACK);
    EXPECT_EQ(p->inven_cnt, 24);
    object_type more = make(kinds[23]);
    EXPECT_EQ(carry_into_pack(1, &more), -1);
    EXPECT_EQ(p->total_weight, 24 * 10);

    // Higher tvals lead; arrows join the existing stack.
    p->inventory[INVEN_PACK] = object_type();
    p->inven_cnt = 0;
    for (int i = 0; i < INVEN_PACK; i++)
        p->inventory[i] = object_type();
    object_type a1 = make(arrow, 5), ch = make(kinds[0]), a2 = make(arrow, 7);
    // The chest takes slot 0 first, then the arrows go in ahead of it because tval 17 is above 7.
    // The second arrows join that stack, 5 + 7 = 12, and get its slot back.
    EXPECT_EQ(carry_into_pack(1, &ch), 0);
    EXPECT_EQ(carry_into_pack(1, &a1), 0);
    EXPECT_EQ(carry_into_pack(1, &a2), 0);
    EXPECT_EQ(p->inventory[0].number, 12);
    EXPECT_EQ(p->inventory[1].tval, 7);
}

TEST_F(PackTest, CombineAndReorder)
{
    int potion = add_kind("Cure Light Wounds", 71, 4);
    p->obj_aware[potion] = 1;
    p->inventory[0] = make(arrow, 10);
    p->inventory[1] = make(potion, 2);
    p->inventory[2] = make(arrow, 5);
    for (int i = 0; i < 3; i++)
        p->inventory[i].owner = 3;
    p->inven_cnt = 3;
    // Combining folds slot 2 into slot 0, 10 + 5 = 15, and frees the slot, but does not sort. The
    // potions move ahead of the arrows only when the pack is reordered.
    combine_pack(1);
    EXPECT_EQ(p->inven_cnt, 2);
    EXPECT_EQ(p->inventory[0].number, 15);
    EXPECT_EQ(p->inventory[2].k_idx, 0);
    reorder_pack(1);
    EXPECT_EQ(p->inventory[0].tval, 71);
    EXPECT_EQ(p->inventory[1].tval, 17);
}

TEST_F(PackTest, CountsRemovalAndBadSlots)
{
    p->inventory[0] = make(arrow, 2);
    p->inventory[1] = make(arrow, 3);
    // The bonus marks the second stack, so its move to slot 0 can be seen later.
    p->inventory[1].to_h = 1;
    p->inven_cnt = 2;
    p->total_weight = 50;
    // Taking 5 from 2 arrows stops at 0, and only those 2 are taken off the weight: 50 - 2 x 10 =
    // 30. The empty slot stays in place until remove_empty_inventory_item closes the gap, and that
    // call refuses slot 1, which still holds arrows.
    change_inventory_count(1, 0, -5);
    EXPECT_EQ(p->inventory[0].number, 0);
    EXPECT_EQ(p->total_weight, 30);
    EXPECT_TRUE(p->notice & PN_COMBINE_PACK);
    EXPECT_FALSE(remove_empty_inventory_item(1, 1));
    EXPECT_TRUE(remove_empty_inventory_item(1, 0));
    EXPECT_EQ(p->inventory[0].to_h, 1);
    EXPECT_EQ(p->inven_cnt, 1);
    // Slots from a client are checked by every routine.
    for (int slot : {-1, INVEN_TOTAL, 1000}) {
        change_inventory_count(1, slot, 1);
        EXPECT_FALSE(remove_empty_inventory_item(1, slot));
        report_inventory_item(1, slot);
        report_charges(1, slot);
    }
    change_inventory_count(77, 0, 1); // no such player
}

TEST_F(PackTest, WandChargesSplitByShare)
{
    int wand = add_kind("Stinking Cloud", 65, 3);
    object_type w = make(wand, 5);
    w.pval = 12;
    // The share rounds down: 12 x 2 / 5 gives 4 and leaves 8. Splitting off the whole stack
    // returns all 12 but leaves pval untouched, asking for more than the stack holds gives -1, and
    // an object that is not a wand gives 0.
    EXPECT_EQ(split_wand_charges(&w, 2), 4);
    EXPECT_EQ(w.pval, 8);
    w.pval = 12;
    EXPECT_EQ(split_wand_charges(&w, 5), 12);
    EXPECT_EQ(w.pval, 12);
    EXPECT_EQ(split_wand_charges(&w, 6), -1);
    object_type a = make(arrow, 5);
    EXPECT_EQ(split_wand_charges(&a, 2), 0);
}

TEST_F(PackTest, OwnershipDecidesUse)
{
    int sword = add_kind("& Long Sword~", 23, 17);
    object_type o = make(sword);
    o.owner = 99;
    EXPECT_FALSE(can_use(1, &o));
    EXPECT_FALSE(can_use_verbose(1, &o));
    p->admin_dm = 1;
    EXPECT_TRUE(can_use(1, &o));
    EXPECT_TRUE(can_use_verbose(1, &o));
    p->admin_dm = 0;

    o.level = 5;
    // The owner is still 99 here, and this mode keeps the object from passing to someone else.
    o.owner_mode = MODE_EVERLASTING;
    EXPECT_FALSE(can_use(1, &o));
    o.owner_mode = 0;
    // can_use is more than a question: when it accepts another's object, it also makes the player
    // its owner.
    EXPECT_TRUE(can_use(1, &o));
    EXPECT_EQ(o.owner, 3);
}

TEST_F(PackTest, WieldSlots)
{
    struct row {
        int tval, sval, slot;
    };
    for (row r : {row{23, 1, INVEN_WIELD}, row{19, 1, INVEN_BOW}, row{40, 1, INVEN_NECK},
                  row{17, 1, INVEN_AMMO}, row{30, 1, INVEN_FEET}, row{45, 1, INVEN_RIGHT},
                  row{71, 1, -1}}) {
        // Only tval and sval are set, so the slot is chosen without a kind. The potion has no slot
        // and gives -1.
        object_type o{};
        o.tval = (uint8_t)r.tval;
        o.sval = (uint8_t)r.sval;
        EXPECT_EQ(get_wield_slot(1, &o), r.slot) << r.tval;
    }
    // Anything in the right-hand slot counts as filling it, so arrows are enough to send the ring
    // to the left.
    p->inventory[INVEN_RIGHT] = make(arrow);
    object_type ring{};
    ring.tval = 45;
    EXPECT_EQ(get_wield_slot(1, &ring), INVEN_LEFT);
}
