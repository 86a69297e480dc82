// The inventory commands: which slots a shape may use, wielding into the
// quiver, taking off and dropping, destroying, inscribing and stealing.
#include "item_fixture.h"

#include "cmd/inventory.h"
#include "cmd/slash.h"
#include "core/intern.h"
#include "data/config.h"
#include "data/init.h"
#include "object/drop.h"
#include "object/object.h"
#include "world/cave.h"

#include <cstring>
#include <string>

namespace {

class Inventory : public ItemWorld {};

// A form with one finger wears a ring only in the second ring slot; a fruit
// bat keeps only the light slots of its kind.
TEST_F(Inventory, SlotsByShape)
{
    player_type *p = hero();
    monster_race_type &r = race(20, "one-fingered thing", 5);
    std::memset(r.body_parts, 0, sizeof r.body_parts);
    r.body_parts[3] = 1;
    p->body_monster = 20;
    EXPECT_FALSE(form_can_use_slot(1, INVEN_LEFT));
    EXPECT_TRUE(form_can_use_slot(1, INVEN_RIGHT));
    EXPECT_TRUE(form_can_use_slot(1, INVEN_LITE));
    EXPECT_FALSE(form_can_use_slot(1, INVEN_WIELD));
    EXPECT_FALSE(form_can_use_slot(1, 23));
    // Wielded, the first ring goes to the second slot; a second ring stays.
    object_type ring = item(TV_RING, 1, 0, 0, 1);
    give(p, 0, ring);
    cmd_wield(1, 0);
    EXPECT_TRUE(p->inventory[INVEN_RIGHT].k_idx);
    give(p, 0, ring);
    cmd_wield(1, 0);
    EXPECT_FALSE(p->inventory[INVEN_LEFT].k_idx);
    EXPECT_TRUE(p->inventory[0].k_idx);
    EXPECT_NE(told(1).find("You may not wield that item."), std::string::npos);

    p->body_monster = 0;
    p->fruit_bat = 1;
    bool bat[INVEN_TOTAL] = {};
    for (int s : {26, 27, 28, 29, 31, 32, 33, 37})
        bat[s] = true;
    for (int s = INVEN_WIELD; s < INVEN_TOTAL; s++)
        EXPECT_EQ(form_can_use_slot(1, s), bat[s]) << s;
    p->fruit_bat = 0;
    for (int s = INVEN_WIELD; s < INVEN_TOTAL; s++)
        EXPECT_TRUE(form_can_use_slot(1, s)) << s;
}

// The quiver takes the whole stack; stackable shots merge with it, others
// send the old stack back to the pack. Any other slot takes one.
TEST_F(Inventory, QuiverTakesWholeStackMergingOrSwapping)
{
    player_type *p = hero();
    object_type shots = item(TV_SHOT, 0, 1, 4, 4);
    shots.number = 20;
    give(p, 0, shots);
    cmd_wield(1, 0);
    EXPECT_EQ(p->inventory[INVEN_AMMO].number, 20);
    EXPECT_FALSE(p->inventory[0].k_idx);

    shots.number = 15;
    give(p, 0, shots);
    cmd_wield(1, 0);
    EXPECT_EQ(p->inventory[INVEN_AMMO].number, 35);
    EXPECT_FALSE(p->inventory[0].k_idx);

    object_type pebbles = item(TV_SHOT, 1, 1, 2, 4);
    pebbles.number = 7;
    give(p, 0, pebbles);
    cmd_wield(1, 0);
    EXPECT_EQ(p->inventory[INVEN_AMMO].number, 7);
    EXPECT_EQ(p->inventory[0].number, 35);

    object_type blades = sword();
    blades.number = 3;
    p->inventory[0] = blades;
    cmd_wield(1, 0);
    EXPECT_EQ(p->inventory[INVEN_WIELD].number, 1);
    EXPECT_EQ(p->inventory[0].number, 2);
}

// Destroying counts from 1 to the stack: below 1 nothing happens and nothing
// is spent; more than the stack destroys the stack. An artifact stays, marked,
// and the try costs a turn.
TEST_F(Inventory, DestroyAmountsAndArtifacts)
{
    player_type *p = hero();
    object_type rocks = item(TV_JUNK, 1, 1, 2, 10);
    rocks.number = 5;
    give(p, 0, rocks);
    for (int amount : {-1, 0}) {
        cmd_destroy(1, 0, amount);
        EXPECT_EQ(p->inventory[0].number, 5) << amount;
        EXPECT_EQ(p->energy, 10000) << amount;
    }
    cmd_destroy(1, 0, 2);
    EXPECT_EQ(p->inventory[0].number, 3);
    p->energy = 10000;
    cmd_destroy(1, 0, 6);
    EXPECT_FALSE(p->inventory[0].k_idx);
    EXPECT_LT(p->energy, 10000);

    object_type art = sword();
    art.name1 = 5;
    give(p, 0, art);
    p->energy = 10000;
    told(1);
    cmd_destroy(1, 0, 1);
    EXPECT_TRUE(p->inventory[0].k_idx);
    EXPECT_LT(p->energy, 10000);
    EXPECT_STREQ(interned_string(p->inventory[0].note), "special");
    EXPECT_NE(told(1).find("You cannot destroy"), std::string::npos);
}

// Taking off puts the item into the pack; with a full pack it falls at the
// player's feet.
TEST_F(Inventory, TakeOffIntoPackOrOntoFloor)
{
    player_type *p = hero();
    p->inventory[INVEN_WIELD] = sword();
    p->equip_cnt = 1;
    cmd_take_off(1, INVEN_WIELD);
    EXPECT_FALSE(p->inventory[INVEN_WIELD].k_idx);
    EXPECT_TRUE(p->inventory[0].k_idx);
    EXPECT_NE(told(1).find("You were wielding"), std::string::npos);

    for (int s = 1; s < INVEN_PACK; s++)
        give(p, s, item(TV_JUNK, (uint8_t)s, 1, 1, 1));
    p->inventory[INVEN_WIELD] = sword();
    p->equip_cnt = 1;
    cmd_take_off(1, INVEN_WIELD);
    EXPECT_FALSE(p->inventory[INVEN_WIELD].k_idx);
    EXPECT_EQ(floor_count(p), 1);
}

// A shape that can use no slot takes off every item, each inscribed '!t'.
TEST_F(Inventory, EveryForbiddenItemComesOff)
{
    player_type *p = hero();
    monster_race_type &r = race(21, "blob", 5);
    std::memset(r.body_parts, 0, sizeof r.body_parts);
    object_type ring = item(TV_RING, 1, 0, 0, 1);
    ring.note = (uint16_t)intern_string("!t");
    p->inventory[INVEN_LEFT] = ring;
    p->inventory[INVEN_RIGHT] = ring;
    p->equip_cnt = 2;
    p->body_monster = 21;
    remove_forbidden_equipment(1);
    EXPECT_FALSE(p->inventory[INVEN_LEFT].k_idx);
    EXPECT_FALSE(p->inventory[INVEN_RIGHT].k_idx);
    EXPECT_EQ(p->inventory[0].number + p->inventory[1].number, 2);
    EXPECT_FALSE(skip_inscription_check);
    // The player's own take-off still honours the inscription.
    p->body_monster = 0;
    p->inventory[INVEN_LEFT] = ring;
    take_off_item(1, INVEN_LEFT, 255);
    EXPECT_TRUE(p->inventory[INVEN_LEFT].k_idx);
}

// Dropping honours '!d' unless the one-shot skip is set, and an empty slot
// uses the skip up. Part of a stack leaves; more than the stack takes it all.
TEST_F(Inventory, DropHonoursTheInscriptionAndTheOneShotSkip)
{
    player_type *p = hero();
    object_type rocks = item(TV_JUNK, 1, 1, 2, 10);
    rocks.number = 5;
    rocks.note = (uint16_t)intern_string("!d");
    give(p, 0, rocks);
    told(1);
    drop_item(1, 0, 2);
    EXPECT_EQ(p->inventory[0].number, 5);
    EXPECT_NE(told(1).find("The item's inscription prevents it."), std::string::npos);

    skip_inscription_check = true;
    drop_item(1, 0, 2);
    EXPECT_FALSE(skip_inscription_check);
    EXPECT_EQ(p->inventory[0].number, 3);
    EXPECT_EQ(floor_count(p), 2);

    skip_inscription_check = true;
    drop_item(1, 5, 1);
    EXPECT_FALSE(skip_inscription_check);

    p->inventory[0].note = 0;
    drop_item(1, 0, 9);
    EXPECT_FALSE(p->inventory[0].k_idx);
    EXPECT_EQ(floor_count(p), 5);
}

// Inscriptions lose their control bytes.
TEST_F(Inventory, InscriptionIsCleaned)
{
    player_type *p = hero();
    give(p, 0, sword());
    cmd_inscribe(1, 0, "a\x01" "b\xff" "c");
    EXPECT_STREQ(interned_string(p->inventory[0].note), "a b c");
    cmd_uninscribe(1, 0);
    EXPECT_EQ(p->inventory[0].note, 0);
}

// New inscriptions without end never fill the table: a text no object holds
// any more gives its slot to the next, while one still held on an object in
// the pack or on the floor, and the standard ones, keep theirs.
TEST_F(Inventory, InscriptionsNoLongerHeldGiveWay)
{
    player_type *p = hero();
    give(p, 0, sword());
    give(p, 1, sword());
    cmd_inscribe(1, 1, "kept in the pack");
    uint16_t kept = p->inventory[1].note;
    int16_t floor_note = intern_string("kept on the floor");
    int16_t o_idx = pop_object_slot();
    ASSERT_GT(o_idx, 0);
    o_list[o_idx] = sword();
    o_list[o_idx].wpos = p->wpos;
    o_list[o_idx].note = (uint16_t)floor_note;
    const char *first = interned_string(1);
    std::string standard = first ? first : "";
    for (int i = 0; i < MAX_INTERNED + 200; i++) {
        std::string text = "text " + std::to_string(i);
        cmd_inscribe(1, 0, text.c_str());
        ASSERT_STREQ(interned_string(p->inventory[0].note), text.c_str()) << i;
        ASSERT_EQ(count(told(1), "There is no room left"), 0) << i;
    }
    EXPECT_LE(interned_count, MAX_INTERNED);
    EXPECT_STREQ(interned_string(kept), "kept in the pack");
    EXPECT_STREQ(interned_string(floor_note), "kept on the floor");
    EXPECT_STREQ(interned_string(1), standard.c_str());
    // The tag command takes the same way.
    p->inventory[0].note = 0;
    run_slash_command(1, "/tag fresh");
    EXPECT_STREQ(interned_string(p->inventory[0].note), "fresh");
}

// A paralysed victim is robbed 95 times in 100; an empty pack yields no item.
TEST_F(Inventory, ParalysedVictimIsRobbedNinetyFivePercent)
{
    player_type *p = hero();
    player_type *q = fighter("Bea", 20);
    level_cave c = find_level_cave(&p->wpos);
    c[q->py][q->px].occupant = 0;
    q->wpos = p->wpos;
    q->py = p->py;
    q->px = (int16_t)(p->px + 1);
    c[q->py][q->px].occupant = -2;
    q->paralyzed = 10;
    object_type rock = item(TV_JUNK, 1, 1, 2, 10);
    int n = 2000, robbed = 0;
    for (int i = 0; i < n; i++) {
        std::memset(p->inventory, 0, sizeof(object_type) * INVEN_PACK);
        std::memset(q->inventory, 0, sizeof(object_type) * INVEN_PACK);
        p->inven_cnt = q->inven_cnt = 0;
        give(q, 0, rock);
        p->pstealing = 0;
        p->energy = 10000;
        q->au = 1000;
        told(1);
        cmd_steal(1, 6);
        std::string said = told(1);
        if (said.find("You fail to steal anything.") == std::string::npos)
            robbed++;
    }
    EXPECT_NEAR(robbed, n * 95 / 100, 40);

    // Nothing in the victim's pack: an item theft yields nothing.
    std::memset(q->inventory, 0, sizeof(object_type) * INVEN_PACK);
    q->inven_cnt = 0;
    for (int i = 0; i < 50; i++) {
        p->pstealing = 0;
        q->au = 0;
        cmd_steal(1, 6);
    }
    EXPECT_EQ(q->inven_cnt, 0);
}

} // namespace
