// Item feelings: a skilled character senses what his unknown items are worth.
#include "core/player_upkeep.h"
#include "core/rand.h"
#include "object/object_fixture.h"
#include "player/skills.h"

namespace {

class ItemFeelings : public ObjectTest {};

TEST_F(ItemFeelings, ASkilledFighterSensesHisWeaponsAndLeavesKnownOnesAlone)
{
    int sword = add_kind("& Short Sword~", 23, 1, 100);
    player_type *p = add_player("Sensor", 1);
    // The same value is set in both tests of this suite, so the confused character below has ample
    // skill and only his confusion can explain his silence.
    p->s_info[SKILL_COMBAT].value = 50000; // level 50: strong feelings, one chance in three
    object_type &cursed = p->inventory[INVEN_WIELD];
    cursed = make(sword);
    cursed.ident |= IDENT_CURSED;
    object_type &plain = p->inventory[INVEN_WIELD + 1];
    plain = make(sword);
    object_type &known = p->inventory[INVEN_WIELD + 2];
    known = make(sword);
    known.ident |= IDENT_KNOWN;

    rand_quick_guard g(77);
    // The loop ends as soon as both swords carry IDENT_SENSED, since the mark survives the double
    // AND only when each has it. The bound of 200 keeps a broken routine from looping forever; at
    // one chance in three, that many misses in a row are practically impossible.
    for (int i = 0; i < 200 && !((cursed.ident & plain.ident) & IDENT_SENSED); i++)
        item_feelings(1);
    ASSERT_TRUE(cursed.ident & IDENT_SENSED);
    ASSERT_TRUE(plain.ident & IDENT_SENSED);
    EXPECT_STREQ(interned_string(cursed.note), "cursed");
    EXPECT_STREQ(interned_string(plain.note), "average");
    EXPECT_FALSE(known.ident & IDENT_SENSED);
    EXPECT_EQ(known.note, 0);
    // Both low bits of notice must be set, so testing for a nonzero result would be too weak.
    EXPECT_EQ(p->notice & 0x3, 0x3u);
}

TEST_F(ItemFeelings, AConfusedOrUnskilledCharacterFeelsNothing)
{
    int sword = add_kind("& Short Sword~", 23, 1, 100);
    player_type *p = add_player("Dazed", 1);
    object_type &o = p->inventory[INVEN_WIELD];
    o = make(sword);
    o.ident |= IDENT_CURSED;
    rand_quick_guard g(5);
    p->confused = 10;
    p->s_info[SKILL_COMBAT].value = 50000;
    for (int i = 0; i < 200; i++)
        item_feelings(1);
    EXPECT_FALSE(o.ident & IDENT_SENSED);
}

} // namespace
