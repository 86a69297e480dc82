/*
 * Checks the special records that hang on a grid as a linked list, and the table of lasting area
 * effects. Records are saved to memory with store and loaded onto another grid with restore, which
 * also shows that bad input is refused. Further tests add and remove records directly, and ask
 * whether a player may step onto a grid whose door is guarded by one. The area effect tests work
 * on a global table that outlives a test, so they clear it before and after use.
 */
#include "view_fixture.h"

#include "data/save_chain.h"
#include "object/house.h"
#include "magic/project.h"
#include "world/area_effect.h"
#include "world/grid_special.h"
#include "player/pending.h"

#include <cstring>

namespace {

class GridSpecialTest : public ViewTest {};

// Writes each record through its kind's save handler and reads it back onto
// a fresh grid through the load handler.
std::vector<uint8_t> store(const std::vector<const grid_special_type *> &records)
{
    char *buf = nullptr;
    size_t size = 0;
    FILE *f = open_memstream(&buf, &size);
    start_save_writer(f);
    for (const grid_special_type *r : records)
        save_grid_special(r);
    // open_memstream settles buf and size only on a flush or close, so the close must come before
    // the copy. The buffer is then ours to free.
    std::fclose(f);
    std::vector<uint8_t> out(buf, buf + size);
    std::free(buf);
    return out;
}

// Reads the stored records back; false as soon as one is refused.
bool restore(const std::vector<uint8_t> &bytes, grid_cell_type *cell)
{
    FILE *f = fmemopen((void *)bytes.data(), bytes.size(), "rb");
    savefile_header_type h;
    start_save_reader(f, &h);
    bool ok = true;
    while (ok) {
        uint8_t kind;
        read_save_byte(&kind);
        // The end shows only after a read has run into it, so it is tested before kind is used.
        // Ending here, between two records, is a success; an end inside a record is for
        // load_grid_special to refuse.
        if (save_reader.at_end)
            break;
        ok = load_grid_special(cell, kind);
    }
    std::fclose(f);
    return ok;
}

TEST_F(GridSpecialTest, EveryKindSurvivesItsSaveAndLoad)
{
    draw({"..."}, 30, 30);
    grid_cell_type *src = &cave[30][30], *dst = &cave[30][31];
    for (int k = 0; k < GRID_SPECIAL_KINDS; k++)
        ASSERT_NE(add_grid_special(src, k), nullptr) << k;
    // The code has the top bit of its 16 bits set, as 150 below has that of its byte, so a sign
    // extended on the way would show.
    set_key_door_code(find_grid_special(src, SPECIAL_KEY_DOOR), 0xBEEF);
    grid_special_type *trap = find_grid_special(src, SPECIAL_TRAP);
    trap->data.bytes[0] = 17;
    trap->data.bytes[1] = 1;
    grid_special_type *sign = find_grid_special(src, SPECIAL_SIGN);
    std::strcpy(sign_block(sign)->text, "Beware of the dog");
    sign_block(sign)->value = 4242;
    grid_special_type *fountain = find_grid_special(src, SPECIAL_FOUNTAIN);
    std::memcpy(fountain->data.bytes, "\x45\x03\x01\x00", 4);
    grid_special_type *gate = find_grid_special(src, SPECIAL_GATE);
    gate->data.bytes[0] = 12;
    gate->data.bytes[1] = 150;
    grid_special_type *mtrap = find_grid_special(src, SPECIAL_MONSTER_TRAP);
    std::memcpy(mtrap->data.bytes, "\x34\x12\x1e\x01", 4);
    find_grid_special(src, SPECIAL_STORE)->data.value = 6;
    find_grid_special(src, SPECIAL_SECRET_DOOR)->data.value = 56;

    // The records go out in list order, newest first. The checks below look each one up by kind,
    // so the order on the loaded grid does not matter.
    std::vector<const grid_special_type *> all;
    for (const grid_special_type *r = src->specials; r; r = r->next)
        all.push_back(r);
    ASSERT_TRUE(restore(store(all), dst));

    EXPECT_EQ(key_door_code(find_grid_special(dst, SPECIAL_KEY_DOOR)), 0xBEEF);
    const grid_special_type *t = find_grid_special(dst, SPECIAL_TRAP);
    EXPECT_EQ(t->data.bytes[0], 17);
    EXPECT_EQ(t->data.bytes[1], 1);
    const sign_block_type *s = (const sign_block_type *)find_grid_special(dst, SPECIAL_SIGN)->data.ptr;
    EXPECT_STREQ(s->text, "Beware of the dog");
    EXPECT_EQ(s->value, 4242);
    // Only the first three of the fountain's four bytes are compared, while the monster trap's
    // four all have to come back.
    EXPECT_EQ(std::memcmp(find_grid_special(dst, SPECIAL_FOUNTAIN)->data.bytes, "\x45\x03\x01", 3), 0);
    EXPECT_EQ(find_grid_special(dst, SPECIAL_GATE)->data.bytes[0], 12);
    EXPECT_EQ(find_grid_special(dst, SPECIAL_GATE)->data.bytes[1], 150);
    EXPECT_EQ(std::memcmp(find_grid_special(dst, SPECIAL_MONSTER_TRAP)->data.bytes, "\x34\x12\x1e\x01", 4), 0);
    EXPECT_EQ(find_grid_special(dst, SPECIAL_STORE)->data.value, 6);
    EXPECT_EQ(find_grid_special(dst, SPECIAL_SECRET_DOOR)->data.value, 56);
    // A house door comes back without data: its house gives it the owner later.
    EXPECT_EQ(find_grid_special(dst, SPECIAL_HOUSE_DOOR)->data.ptr, nullptr);
    // The lookups by kind would miss a record loaded twice; the count does not.
    int count = 0;
    for (const grid_special_type *r = dst->specials; r; r = r->next)
        count++;
    EXPECT_EQ(count, GRID_SPECIAL_KINDS);
}

TEST_F(GridSpecialTest, UnknownKindsAndShortRecordsAreRefused)
{
    draw({"."}, 30, 30);
    for (int kind : {11, 200, 255}) {
        std::vector<uint8_t> bytes = store({});
        grid_special_type fake = {};
        fake.kind = (uint8_t)kind;
        // The saved bytes must hold at least the kind for this to test anything: from an empty
        // buffer restore would meet the end at once and return true.
        bytes = store({&fake});
        EXPECT_FALSE(restore(bytes, &cave[30][30])) << kind;
        EXPECT_EQ(cave[30][30].specials, nullptr);
    }
    EXPECT_NE(log_text().find("Unknown grid special kind 11"), std::string::npos);

    // A gate whose second byte is missing.
    grid_special_type gate = {};
    gate.kind = SPECIAL_GATE;
    std::vector<uint8_t> bytes = store({&gate});
    // The kind and the first data byte remain. The end now falls inside the record, past the test
    // in restore's loop, so the load handler itself has to notice it.
    bytes.pop_back();
    EXPECT_FALSE(restore(bytes, &cave[30][30]));
}

TEST_F(GridSpecialTest, OneRecordPerKindAndRemoval)
{
    draw({"."}, 30, 30);
    grid_cell_type *c = &cave[30][30];
    grid_special_type *sign = add_grid_special(c, SPECIAL_SIGN);
    ASSERT_NE(sign, nullptr);
    // A second add of the same kind gives null rather than the record already there;
    // ensure_grid_special is the call that returns the existing one.
    EXPECT_EQ(add_grid_special(c, SPECIAL_SIGN), nullptr);
    EXPECT_EQ(ensure_grid_special(c, SPECIAL_SIGN), sign);
    EXPECT_EQ(add_grid_special(c, 11), nullptr);
    grid_special_type *gate = add_grid_special(c, SPECIAL_GATE);
    EXPECT_EQ(c->specials, gate);   // new records go first

    grid_special_type stranger = {};
    // A record that is not on the grid's list leaves the list as it was. This one lives on the
    // stack, so it could not be freed either.
    remove_grid_special(c, &stranger);
    EXPECT_EQ(c->specials, gate);
    // The gate is the head of the list, so its removal has to move specials on to the sign.
    remove_grid_special(c, gate);
    EXPECT_EQ(c->specials, sign);
    EXPECT_EQ(sign->next, nullptr);
}

TEST_F(GridSpecialTest, KeyDoorRules)
{
    draw({".+."}, 30, 30);
    player_type *p = place("Keyholder", 30, 30);
    int i = index_of(p);
    grid_cell_type *door = &cave[30][31];
    grid_special_type *key = add_grid_special(door, SPECIAL_KEY_DOOR);
    set_key_door_code(key, 777);
    p->inventory[4].k_idx = 9;
    p->inventory[4].tval = TV_KEY;
    p->inventory[4].pval = 777;
    p->easy_open = 1;

    // Without the bump-open switch even the key does not open it.
    world_options.door_bump_open = 0;
    EXPECT_FALSE(grid_specials_allow_move(door, 30, 31, i));
    world_options.door_bump_open = 1;
    // The bump switch is on now and only the code is off by one, so this refusal comes from the
    // mismatch of 778 with 777.
    p->inventory[4].pval = 778;
    EXPECT_FALSE(grid_specials_allow_move(door, 30, 31, i));
    p->inventory[4].pval = 777;
    // Starts high enough that the cost of opening the door shows as a drop.
    p->energy = 1000;
    EXPECT_TRUE(grid_specials_allow_move(door, 30, 31, i));
    EXPECT_EQ(door->feature, 20);
    EXPECT_LT(p->energy, 1000);
    EXPECT_EQ(p->update & (PU_RECALC_VIEW | PU_RECALC_LIGHT), PU_RECALC_VIEW | PU_RECALC_LIGHT);

    // Once open, anyone passes.
    player_type *q = place("Stranger", 30, 32);
    // The stranger was given no key: the door's changed feature lets him by, though its key record
    // was never removed by the test.
    EXPECT_TRUE(grid_specials_allow_move(door, 30, 31, index_of(q)));
}

TEST_F(GridSpecialTest, HouseDoorLetsOnlyAdministratorsThroughForNow)
{
    draw({".+."}, 30, 30);
    house_owner_type owner = {1, 99, OT_PLAYER, 0, 0, 0};
    grid_special_type *d = add_grid_special(&cave[30][31], SPECIAL_HOUSE_DOOR);
    d->data.ptr = &owner;
    player_type *p = place("Visitor", 30, 30);
    EXPECT_FALSE(grid_specials_allow_move(&cave[30][31], 30, 31, index_of(p)));
    // Same door and same player as the refusal above, so the flag alone makes the difference.
    p->admin_dm = 1;
    EXPECT_TRUE(grid_specials_allow_move(&cave[30][31], 30, 31, index_of(p)));
}

TEST(AreaEffect, SlotsAndTheirLimits)
{
    std::memset(area_effects, 0, sizeof area_effects);
    worldpos w = {1, 1, 0};
    // The first effect goes into slot 1, not 0; -1 is the answer when none starts.
    EXPECT_EQ(start_area_effect(5, 1, 10, 3, &w, 10, 10, 2, 0), 1);
    // With 32 busy slots below the first free one a caster still starts
    // another; with 33 he cannot.
    for (int i = 2; i <= 33; i++)
        EXPECT_EQ(start_area_effect(5, 1, 10, 3, &w, 10, 10, 2, 0), i);
    EXPECT_EQ(start_area_effect(5, 1, 10, 3, &w, 10, 10, 2, 0), -1);
    // The limit counts a caster's own effects: 5 holds slots 1 to 33 and is refused, while 6 gets
    // the next free slot.
    EXPECT_EQ(start_area_effect(6, 1, 10, 3, &w, 10, 10, 2, 0), 34);
    EXPECT_EQ(area_effects[34].who, 6);
    EXPECT_EQ(area_effects[34].wpos, w);
    // An effect without passes would never be cleared; it does not start.
    EXPECT_EQ(start_area_effect(6, 1, 10, 0, &w, 10, 10, 2, 0), -1);

    // A nonzero time marks a slot as busy, so no slot from 1 up is left for any caster.
    for (int i = 1; i < MAX_EFFECTS; i++)
        area_effects[i].time = 1;
    EXPECT_EQ(start_area_effect(PROJECTOR_TRAP, 1, 10, 3, &w, 10, 10, 2, 0), -1);
    std::memset(area_effects, 0, sizeof area_effects);
}

TEST_F(ViewTest, AreaEffectKeepsTheCastersCharacterId)
{
    std::memset(area_effects, 0, sizeof area_effects);
    draw({"."}, 30, 30);
    // Takes a player index first, so that the caster is not the first player added.
    add_player("Filler", here);
    player_type *p = place("Caster", 30, 30);
    p->id = 4711;
    // A player casts as the negative of his index, but the slot keeps the negative of his id, here
    // -4711.
    int slot = start_area_effect(-index_of(p), 1, 10, 3, &here, 30, 30, 20, EFF_WAVE);
    ASSERT_EQ(slot, 1);
    EXPECT_EQ(area_effects[slot].who, -4711);
    // The wave asked for a radius of 20 and is held to 15.
    EXPECT_EQ(area_effects[slot].rad, 15);
    // Starting an effect only fills its slot; the grid at its centre is not marked yet.
    EXPECT_EQ(cave[30][30].effect, 0);
    EXPECT_EQ(start_area_effect(-77, 1, 10, 3, &here, 30, 30, 2, 0), -1);   // nobody there
    std::memset(area_effects, 0, sizeof area_effects);
}

} // namespace
