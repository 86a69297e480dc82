// Monster traps set from a trapping kit and a load: what the trap takes, the
// refusals, a full object list, and taking the trap apart again.
#include "trap_fixture.h"

#include "object/object_flag_bits.h"
#include "object/tval.h"
#include "world/trap_kits.h"

namespace {

// Sets monster traps from a kit and a load in the player's pack and checks both sides of the
// exchange. SetUp registers kits, loads and a wand, then puts the player in the middle of a room
// of three by three grids. A set trap is a special record on the grid whose bytes name the kit
// object, and the kit's next_object leads to the load; the tests follow this chain with
// monster_trap() and kit_index(). Refusals are checked by comparing the pack byte for byte with a
// copy taken before. The last tests cover removing a trap and moving its objects within the object
// list.
class TrapKits : public TrapTest {
public:
    // The table's set-up steps reach these from outside the test body.
    using ViewTest::cave;
    using ViewTest::update;
    using ProjectTest::drop;
    player_type *p = nullptr;
    int bow_kit = 0, potion_kit = 0, arrows = 0, potion = 0, wand = 0;

protected:
    void SetUp() override
    {
        TrapTest::SetUp();
        world_feature_flags[FEAT_MONSTER_TRAP] = FF_FLOOR;
        bow_kit = add_kind("Bow", TV_TRAPKIT, SV_TRAPKIT_BOW);
        potion_kit = add_kind("Tripwire Dart", TV_TRAPKIT, SV_TRAPKIT_POTION);
        arrows = add_kind("Arrow", TV_ARROW, 1);
        potion = add_kind("Small Beer", TV_POTION, 1);
        wand = add_kind("Twinning", TV_WAND, 2);
        draw({"***",
              "***",
              "***"},
             4, 4);
        p = place("Trapper", 5, 5);
        p->lev = 30;
        update(p);
    }

    // Fills a slot directly and leaves pval to the caller, who sets it afterwards where the kit or
    // wand needs one.
    void carry(int slot, int kind, int number)
    {
        prepare_object(&p->inventory[slot], kind);
        p->inventory[slot].number = (uint8_t)number;
        if (slot >= p->inven_cnt)
            p->inven_cnt = (int16_t)(slot + 1);
    }

    // Returns null when the grid has no monster trap, so tests assert on it before reading the
    // bytes.
    grid_special_type *monster_trap() { return find_grid_special(&cave[5][5], SPECIAL_MONSTER_TRAP); }
    // The index is stored low byte first: object 300 is kept as 44 and 1. Byte 2 holds the
    // setter's skill and byte 3 the feature the trap covers.
    int kit_index(const grid_special_type *r) { return r->data.bytes[0] | (r->data.bytes[1] << 8); }
};

// Here arrows is the size of the carried stack and taken the number that must end up in the trap.
// The flags are put on the kit's kind, the pval on the carried kit.
struct load_case {
    const char *name;
    uint32_t kit_flags2, kit_flags3;
    int kit_pval;
    int arrows;
    int taken;
};

TEST_F(TrapKits, AKitTakesAsManyMissilesAsItsFlagsAllow)
{
    // The last row shows that the automatic flag outweighs extra shots: pval + 1 would give 5, yet
    // all 12 arrows go in.
    const load_case cases[] = {
        {"a plain kit takes one", 0, 0, 0, 40, 1},
        {"extra shots take pval + 1", 0, TR3_XTRA_SHOTS, 2, 40, 3},
        {"AUTOMATIC_99 takes the whole stack of 40", TRAP2_AUTOMATIC_99, 0, 0, 40, 40},
        {"AUTOMATIC_5 takes up to 99 as well", TRAP2_AUTOMATIC_5, TR3_XTRA_SHOTS, 4, 12, 12},
    };
    for (const load_case &k : cases) {
        SCOPED_TRACE(k.name);
        // The rows share one player and one grid, so the last row's trap, feature and pack are
        // cleared by hand before the next is set up.
        if (grid_special_type *r = monster_trap())
            remove_grid_special(&cave[5][5], r);
        set_grid_feature(cave, 5, 5, FEAT_FLOOR);
        for (int s = 0; s < INVEN_TOTAL; s++)
            p->inventory[s] = object_type();
        p->inven_cnt = 0;
        k_info[bow_kit].flags2 = k.kit_flags2;
        k_info[bow_kit].flags3 = k.kit_flags3;
        carry(0, bow_kit, 1);
        p->inventory[0].pval = k.kit_pval;
        carry(1, arrows, k.arrows);
        set_trap_kit(1, 0, 1);
        grid_special_type *r = monster_trap();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(cave[5][5].feature, FEAT_MONSTER_TRAP);
        EXPECT_EQ(r->data.bytes[3], FEAT_FLOOR);
        const object_type &kit = o_list[kit_index(r)];
        EXPECT_EQ(kit.tval, TV_TRAPKIT);
        EXPECT_EQ(kit.number, 1);
        EXPECT_EQ(kit.owner, p->id);
        // The row is stored as its complement, 250 for row 5, which sets an object inside a trap
        // apart from one lying on the floor. The column is stored plainly.
        EXPECT_EQ(kit.iy, (uint8_t)~5);
        EXPECT_EQ(kit.ix, 5);
        const object_type &load = o_list[kit.next_object];
        EXPECT_EQ(load.tval, TV_ARROW);
        EXPECT_EQ(load.number, k.taken);
        // The load ends the chain, so nothing else hangs on the trap.
        EXPECT_EQ(load.next_object, 0);
        // The kit left the pack: the arrows moved up into slot 0.
        if (k.taken < k.arrows) {
            // With 3 of 40 taken, 37 arrows remain, now one slot lower than before.
            EXPECT_EQ(p->inventory[0].tval, TV_ARROW);
            EXPECT_EQ(p->inventory[0].number, k.arrows - k.taken);
        } else {
            EXPECT_EQ(p->inventory[0].k_idx, 0);
        }
    }
}

// item1 is the slot of the kit and item2 that of the load. The messages are compared as a whole,
// so an empty list means that the refusal must be silent.
struct refusal_case {
    const char *name;
    int item1, item2;
    std::vector<std::string> told;
};

TEST_F(TrapKits, RefusedRequestsLeaveThePackAndGridAsTheyWere)
{
    carry(0, bow_kit, 1);
    carry(1, arrows, 5);
    carry(2, potion, 3);
    carry(3, potion_kit, 1);
    const refusal_case cases[] = {
        {"a slot below the pack", -1, 1, {}},
        {"a slot past the pack", 0, 23, {}},
        {"a far slot", 0, 4000, {}},
        {"one slot twice", 0, 0, {}},
        {"an empty load slot", 0, 10, {}},
        {"no kit in the kit slot", 1, 0, {}},
        {"a load that does not suit the kit", 0, 2, {}},
        {"a kit for potions with arrows", 3, 1, {}},
    };
    // The copy is made with memcpy, padding included, so the later memcmp finds a difference only
    // if something wrote to the pack.
    object_type before[INVEN_TOTAL];
    std::memcpy(before, p->inventory, sizeof before);
    // An unchanged o_max shows that no object was created and left behind before the request was
    // refused.
    int objects = o_max;
    for (const refusal_case &k : cases) {
        SCOPED_TRACE(k.name);
        packet_capture cap;
        set_trap_kit(1, k.item1, k.item2);
        EXPECT_EQ(parse_sent(cap.bytes()).messages, k.told);
        EXPECT_EQ(std::memcmp(before, p->inventory, sizeof before), 0);
        EXPECT_EQ(monster_trap(), nullptr);
        EXPECT_EQ(o_max, objects);
    }
    // The player's state and the grid refuse with their own words.
    struct state_case {
        const char *name;
        void (*set)(TrapKits *);
        const char *told;
    } states[] = {
        {"blind", [](TrapKits *t) { t->p->blind = 5; }, "You can't see anything."},
        {"in the dark", [](TrapKits *t) {
             for (int y = 4; y <= 6; y++)
                 for (int x = 4; x <= 6; x++)
                     t->cave[y][x].info &= (uint16_t)~CELL_GLOW;
             // Taking the glow from the grids is not enough by itself; the player's view has to be
             // worked out again.
             t->update(t->p);
         }, "You don't dare to set a trap in the darkness."},
        {"confused", [](TrapKits *t) { t->p->confused = 5; }, "You are too confused!"},
        {"an object on the grid", [](TrapKits *t) { t->drop(t->potion, 5, 5); },
         "You cannot set a trap on this."},
    };
    for (const state_case &k : states) {
        SCOPED_TRACE(k.name);
        k.set(this);
        packet_capture cap;
        set_trap_kit(1, 0, 1);
        EXPECT_EQ(parse_sent(cap.bytes()).messages, std::vector<std::string>{k.told});
        EXPECT_EQ(monster_trap(), nullptr);
        // Undoes every state of the table, whichever was set, so that the next row is refused for
        // its own reason alone.
        p->blind = p->confused = 0;
        for (int y = 4; y <= 6; y++)
            for (int x = 4; x <= 6; x++)
                cave[y][x].info |= CELL_GLOW;
        // Unlinks the dropped potion from the grid, which is enough to make the grid free again.
        cave[5][5].first_object = 0;
        update(p);
    }
    EXPECT_EQ(std::memcmp(before, p->inventory, sizeof before), 0);
}

TEST_F(TrapKits, AFullObjectListLeavesThePackAsItWas)
{
    carry(0, bow_kit, 1);
    carry(1, arrows, 5);
    object_type before[INVEN_TOTAL];
    std::memcpy(before, p->inventory, sizeof before);
    // One free slot left: the load would fit, the kit would not.
    for (int i = o_max; i < MAX_O_IDX - 1; i++) {
        int s = pop_object_slot();
        // A kind number marks the slot as in use.
        o_list[s].k_idx = (int16_t)arrows;
    }
    packet_capture cap;
    set_trap_kit(1, 0, 1);
    EXPECT_EQ(std::memcmp(before, p->inventory, sizeof before), 0);
    EXPECT_EQ(monster_trap(), nullptr);
    EXPECT_EQ(cave[5][5].feature, FEAT_FLOOR);
    EXPECT_EQ(parse_sent(cap.bytes()).messages,
              std::vector<std::string>{"There is no room for the trap's objects; the trap is not set."});
}

TEST_F(TrapKits, AWandLoadTakesItsShareOfChargesOutOfTheStack)
{
    k_info[potion_kit].flags2 = 0;
    int device_kit = add_kind("Wand-Discharge", TV_TRAPKIT, SV_TRAPKIT_DISCHARGE);
    carry(0, device_kit, 1);
    carry(1, wand, 3);
    // Three wands share 9 charges, so the one taken carries 3 and the two left keep 6.
    p->inventory[1].pval = 9;
    set_trap_kit(1, 0, 1);
    grid_special_type *r = monster_trap();
    ASSERT_NE(r, nullptr);
    const object_type &load = o_list[o_list[kit_index(r)].next_object];
    EXPECT_EQ(load.number, 1);
    EXPECT_EQ(load.pval, 3);
    EXPECT_EQ(p->inventory[0].tval, TV_WAND);
    EXPECT_EQ(p->inventory[0].number, 2);
    EXPECT_EQ(p->inventory[0].pval, 6);   // 9 charges in all, none made or lost
}

TEST_F(TrapKits, RemovingATrapRestoresTheFeatureAndKeepsKitAndLoad)
{
    set_grid_feature(cave, 5, 5, FEAT_FLOOR);
    carry(0, potion_kit, 1);
    carry(1, potion, 2);
    set_trap_kit(1, 0, 1);
    grid_special_type *r = monster_trap();
    ASSERT_NE(r, nullptr);
    int kit = kit_index(r), load = o_list[kit].next_object;
    remove_monster_trap(&here, 5, 5);
    EXPECT_EQ(monster_trap(), nullptr);
    EXPECT_EQ(cave[5][5].feature, FEAT_FLOOR);
    // Whether set down by the floor code or kept where they were, neither
    // object is lost.
    std::vector<int> found;
    // The whole room is searched, because the floor code may put an object on a grid next to the
    // trap.
    for (int y = 4; y <= 6; y++)
        for (int x = 4; x <= 6; x++)
            for (int i : pile(y, x))
                found.push_back(o_list[i].tval);
    std::sort(found.begin(), found.end());
    // The list was sorted, so the expected values must stand in ascending order. Exactly two
    // objects also means that neither was doubled.
    EXPECT_EQ(found, (std::vector<int>{TV_TRAPKIT, TV_POTION}));
    (void)kit;
    (void)load;
    // Nothing happens on a grid without a monster trap, or off the level.
    remove_monster_trap(&here, 5, 6);
    remove_monster_trap(&here, -1, 5);
    EXPECT_EQ(cave[5][6].feature, FEAT_FLOOR);
}

// The potion is dropped before the trap is set and gets the lower index. Deleting it opens a hole
// below the kit, so compaction has to move the kit and correct the index in the trap's bytes.
TEST_F(TrapKits, CompactingTheObjectListFollowsTheKitOfASetTrap)
{
    int gap = drop(potion, 6, 6);
    carry(0, potion_kit, 1);
    carry(1, potion, 2);
    set_trap_kit(1, 0, 1);
    grid_special_type *r = monster_trap();
    ASSERT_NE(r, nullptr);
    r->data.bytes[2] = 7;   // a setter's skill beside the kit's index
    int kit = kit_index(r);
    // The grid's link is cleared by hand before the object is deleted, so the grid does not go on
    // naming a freed slot.
    cave[6][6].first_object = 0;
    delete_object_index(gap, false);
    compact_object_list(0, false);
    // If the kit had not moved, the checks below would prove nothing. After the move, the kit's
    // link to its load must still hold, and bytes 2 and 3 must be untouched.
    ASSERT_LT(kit_index(r), kit);
    EXPECT_EQ(o_list[kit_index(r)].tval, TV_TRAPKIT);
    EXPECT_EQ(o_list[o_list[kit_index(r)].next_object].tval, TV_POTION);
    EXPECT_EQ(r->data.bytes[2], 7);
    EXPECT_EQ(r->data.bytes[3], FEAT_FLOOR);
}

TEST_F(TrapKits, ASavedTrapNamingAStrayKitLosesNothingElse)
{
    // The trap is built by hand, without set_trap_kit, to get a record whose kit index names no
    // object.
    set_grid_feature(cave, 5, 5, FEAT_MONSTER_TRAP);
    grid_special_type *r = add_grid_special(&cave[5][5], SPECIAL_MONSTER_TRAP);
    r->data.bytes[0] = 0xFF;   // object 65535: outside the list
    r->data.bytes[1] = 0xFF;
    r->data.bytes[3] = FEAT_FLOOR;
    int elsewhere = drop(potion, 6, 6);
    // Removal must still clear the record and bring back the floor, without using the stray index
    // to reach an object. The potion in the corner stands for the rest of the list.
    remove_monster_trap(&here, 5, 5);
    EXPECT_EQ(monster_trap(), nullptr);
    EXPECT_EQ(cave[5][5].feature, FEAT_FLOOR);
    EXPECT_EQ(o_list[elsewhere].k_idx, potion);
}

} // namespace
