// "/dress": what it wears from the pack and what it leaves there.
#include "cmd/slash.h"
#include "core/intern.h"
#include "core/speed_tables.h"
#include "item_fixture.h"
#include "object/tval.h"
#include "world/level_util.h"

namespace {

// Dresses one hero through the slash command and reads the equipment slots afterwards. The pack
// mixes pieces that should be worn with ones that each have a single reason to stay behind, so an
// empty slot points to the rule that kept it empty. The steps share that hero and build on each
// other: the weapon slot must still be empty when the inscribed sword comes in.
class SlashDress : public ItemWorld {
protected:
    object_type known(object_type o)
    {
        o.ident |= IDENT_KNOWN;
        return o;
    }
};

TEST_F(SlashDress, WearsWhatIsKnownAndFitsAndBothRings)
{
    player_type *p = hero();
    object_type unknown_blade = sword();
    object_type junk_blade = known(sword());
    junk_blade.note = (uint16_t)intern_string("worthless");
    // Known as well as cursed, so an empty head slot can't be put down to missing knowledge.
    object_type cursed_cap = known(item(TV_HELM, 1, 0, 0, 20));
    cursed_cap.ident |= IDENT_CURSED;
    give(p, 0, unknown_blade);
    give(p, 1, junk_blade);
    give(p, 2, cursed_cap);
    give(p, 3, known(item(TV_RING, 1, 0, 0, 1)));
    give(p, 4, known(item(TV_RING, 2, 0, 0, 1)));
    give(p, 5, known(item(TV_BOOTS, 1, 0, 0, 20)));

    // Without one action's energy nothing happens.
    p->energy = (int16_t)(level_action_cost(&p->wpos) - 1);
    run_slash_command(1, "/dress");
    EXPECT_FALSE(p->inventory[INVEN_FEET].k_idx);

    p->energy = 10000;
    // The shortened command must work like the full word.
    run_slash_command(1, "/dr");
    EXPECT_EQ(p->inventory[INVEN_LEFT].tval, TV_RING);
    EXPECT_EQ(p->inventory[INVEN_RIGHT].tval, TV_RING);
    EXPECT_EQ(p->inventory[INVEN_FEET].tval, TV_BOOTS);
    // Covers both blades: the unidentified one and the known one inscribed "worthless".
    EXPECT_FALSE(p->inventory[INVEN_WIELD].k_idx);
    EXPECT_FALSE(p->inventory[INVEN_HEAD].k_idx);

    // With an argument only what is inscribed with it, wherever it goes.
    object_type marked = known(sword());
    marked.note = (uint16_t)intern_string("@w1 fight");
    int slot = 0;
    // Dressing has changed the pack, so the first empty slot is looked up, not assumed.
    while (p->inventory[slot].k_idx)
        slot++;
    give(p, slot, marked);
    run_slash_command(1, "/dress nothing");
    EXPECT_FALSE(p->inventory[INVEN_WIELD].k_idx);
    run_slash_command(1, "/dress fight");
    EXPECT_EQ(p->inventory[INVEN_WIELD].tval, TV_SWORD);
    EXPECT_EQ(p->inventory[INVEN_WIELD].note, marked.note);
}

} // namespace
