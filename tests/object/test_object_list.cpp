/*
 * Exercises the object list from taking a slot to freeing, moving and deleting it, and checks that
 * whatever refers to an object by slot number still finds the right one. The tests take slots
 * through pop_object_slot or drop_at, then run the countdown, compaction or a deletion routine
 * over the shared o_list. The counters o_max, live_object_count and object_slot_cursor must agree
 * with the records afterwards, as must floor piles, monster loads, trap contents and the players'
 * seen marks. Exact slot numbers are expected in places, so the order in which a test creates its
 * objects matters.
 */
#include "object/object_fixture.h"

#include "world/grid_special.h"

// Fills the list to its last slot with objects of kind k on an unloaded level.
static void fill_list(int k)
{
    while (o_max < MAX_O_IDX) {
        int i = pop_object_slot();
        // A failed search returns 0 and would leave o_max unchanged, so without this check the
        // loop might not end. The assertion leaves only this helper, not the test that called it.
        ASSERT_GT(i, 0);
        o_list[i].k_idx = (int16_t)k;
        o_list[i].wpos = {5, 5, 0};
    }
}

TEST_F(ObjectTest, AFullListSkipsAFreedSlotUntilTheCountdownDropsItsEntry)
{
    int k = add_kind("Dagger", 23, 4);
    fill_list(k);
    EXPECT_EQ(o_max, MAX_O_IDX);
    // Slot 0 is not handed out, so a full list holds one object fewer than MAX_O_IDX.
    EXPECT_EQ(live_object_count, MAX_O_IDX - 1);

    // Every slot taken: the search gives up and says so.
    EXPECT_EQ(pop_object_slot(), 0);
    EXPECT_NE(log_text().find("Too many objects!"), std::string::npos);

    // A slot freed by zeroing keeps its live entry until the countdown runs.
    wipe_object(&o_list[1234]);
    EXPECT_EQ(pop_object_slot(), 0);
    tick_object_timeouts();
    EXPECT_EQ(live_object_count, MAX_O_IDX - 2);
    // Slot 1234 is the one hole in the list, so the search has to come all the way round to it,
    // and the next call fails again.
    EXPECT_EQ(pop_object_slot(), 1234);
    EXPECT_EQ(live_object_count, MAX_O_IDX - 1);
    EXPECT_EQ(pop_object_slot(), 0);
}

TEST_F(ObjectTest, TheCountdownLowersRodsAndTheTrapKitTimer)
{
    int rod = add_kind("Treasure Location", 66, 1);
    int kit = add_kind("Catapult", 46, 6);
    int a = pop_object_slot(), b = pop_object_slot(), c = pop_object_slot();
    prepare_object(&o_list[a], rod);
    o_list[a].pval = 3;
    prepare_object(&o_list[b], kit);
    o_list[b].timeout = 2;
    // The third object is a rod already at 0, which shows that the countdown stops there and does
    // not go negative.
    prepare_object(&o_list[c], rod);
    tick_object_timeouts();
    EXPECT_EQ(o_list[a].pval, 2);
    EXPECT_EQ(o_list[b].timeout, 1);
    EXPECT_EQ(o_list[c].pval, 0);
}

TEST_F(ObjectTest, CompactionKeepsPilesLoadsSeenMarksAndTrapChains)
{
    int k = add_kind("Dagger", 23, 4);
    worldpos w = {1, 1, 0};
    level_cave c = make_level(w);
    player_type *p = add_player("Seer", 7);

    // Holes at 1 and 3 force every later object to move.
    int hole1 = drop_at(k, w, 10, 10);
    drop_at(k, w, 10, 10);
    int hole2 = drop_at(k, w, 20, 20);
    int b = drop_at(k, w, 10, 10);
    // A monster carries two.
    monster_list[1].r_idx = 1;
    m_max = 2;
    int m1 = pop_object_slot(), m2 = pop_object_slot();
    for (int i : {m1, m2}) {
        prepare_object(&o_list[i], k);
        o_list[i].wpos = w;
        o_list[i].held_by_monster = 1;
    }
    // The load is chained both ways: the monster names the first object, each object names its
    // monster, and the first names the second. Compaction has to rewrite every slot number in that
    // chain.
    o_list[m1].next_object = (uint16_t)m2;
    monster_list[1].first_object = (uint16_t)m1;
    // A monster trap at (30, 40) holds one object, stored at row 255 - 30.
    set_grid_feature(c, 30, 40, 175);
    grid_special_type trap{};
    trap.kind = 8;
    c[30][40].specials = &trap;
    int t = drop_at(k, w, 0, 0);
    o_list[t].iy = 255 - 30;
    o_list[t].ix = 40;
    trap.data.value = t;
    // The bonus of 7 identifies b once its slot number has changed, and the seen mark has to
    // travel with it.
    p->obj_vis[b] = 1;
    o_list[b].to_h = 7;

    delete_object_index(hole2, true);
    // The pile at (10, 10) keeps hole1 under a and b; take it out by hand.
    unlink_object(hole1);
    wipe_object(&o_list[hole1]);

    compact_object_list(0, false);
    // The trap is a local of this test, so the grid must not go on pointing at it after the test
    // returns.
    c[30][40].specials = nullptr;

    // Five objects in slots 1 to 5 put o_max, the first slot past them, at 6.
    EXPECT_EQ(o_max, 6);
    std::vector<int> on_grid = pile(c, 10, 10);
    ASSERT_EQ(on_grid.size(), 2u);
    EXPECT_EQ(o_list[on_grid[0]].to_h, 7); // b, now renumbered
    EXPECT_EQ(p->obj_vis[on_grid[0]], 1);
    // The old slot must lose its mark when b moves, or the player would appear to have seen
    // whatever object lands there next.
    EXPECT_EQ(p->obj_vis[b], on_grid[0] == b ? 1 : 0);
    int load = monster_list[1].first_object;
    ASSERT_GT(load, 0);
    EXPECT_EQ(o_list[load].held_by_monster, 1);
    EXPECT_GT(o_list[load].next_object, 0);
    EXPECT_EQ(o_list[o_list[load].next_object].held_by_monster, 1);
    ASSERT_GT(trap.data.value, 0);
    EXPECT_EQ(o_list[trap.data.value].iy, 255 - 30);
    EXPECT_EQ(live_object_count, o_max);
    EXPECT_EQ(object_slot_cursor, o_max);
}

TEST_F(ObjectTest, CompactionOfUnloadedSurfaceObjectsHonoursThePurgeFlag)
{
    int k = add_kind("Dagger", 23, 4);
    worldpos gone = {3, 3, 0};
    worldpos floor = {3, 3, 2};
    int ownerless = drop_at(k, gone, 5, 5);
    int owned = drop_at(k, gone, 6, 6);
    o_list[owned].owner = 42;
    drop_at(k, floor, 7, 7);

    compact_object_list(0, false);
    // The unloaded dungeon floor's object goes; the surface keeps both.
    EXPECT_EQ(o_max, 3);
    EXPECT_EQ(o_list[ownerless].k_idx, k);

    // The first pass had the flag off and kept both surface objects. With it on, the one without
    // an owner goes and the owned one moves from slot 2 to slot 1.
    compact_object_list(0, true);
    EXPECT_EQ(o_max, 2);
    EXPECT_EQ(o_list[1].owner, 42);
}

TEST_F(ObjectTest, CompactionByCountSparesArtifactsAndDeletesTheRest)
{
    int k = add_kind("Dagger", 23, 4, 0);
    add_artifact(3, "of Testing", 1000);
    a_info[3].existing = 1;
    worldpos w = {1, 1, 0};
    make_level(w);
    int art = drop_at(k, w, 5, 5);
    o_list[art].name1 = 3;
    for (int i = 0; i < 50; i++)
        drop_at(k, w, 6, 6);
    compact_object_list(20, false);
    int live = 0;
    for (int i = 1; i < o_max; i++)
        live += o_list[i].k_idx != 0;
    EXPECT_LE(live, 51 - 20);
    // The 50 daggers and the artifact make 51, so at most 31 may remain. Equality with o_max - 1
    // shows that the survivors were also packed without gaps.
    EXPECT_EQ(live, o_max - 1);
    bool kept = false;
    for (int i = 1; i < o_max; i++)
        kept |= o_list[i].name1 == 3;
    EXPECT_TRUE(kept);
    EXPECT_EQ(a_info[3].existing, 1);
    EXPECT_NE(log_text().find("Compacting objects..."), std::string::npos);
}

TEST_F(ObjectTest, UnlinkAtRowZeroOnlyOnATownSurface)
{
    int k = add_kind("Dagger", 23, 4);
    worldpos town = {2, 2, 0}, wild = {1, 1, 0};
    wild_grid[2][2].terrain = 10;
    level_cave tc = make_level(town), wc = make_level(wild);
    int a = drop_at(k, town, 0, 5);
    int b = drop_at(k, wild, 0, 5);
    unlink_object(a);
    unlink_object(b);
    EXPECT_EQ(tc[0][5].first_object, 0);
    // The wilderness grid still names b because unlinking ignores row 0 there, while the same row
    // on the town's surface is emptied.
    EXPECT_EQ(wc[0][5].first_object, b);
}

TEST_F(ObjectTest, GridDeletionReleasesArtifactsAndEmptiesThePile)
{
    int k = add_kind("Dagger", 23, 4);
    add_artifact(5, "of Light", 10);
    a_info[5].existing = 1;
    a_info[5].known = 1;
    worldpos w = {1, 1, 0};
    level_cave c = make_level(w);
    int a = drop_at(k, w, 4, 4);
    o_list[a].name1 = 5;
    drop_at(k, w, 4, 4);
    // This neighbour one column over must survive, which shows that the deletion is confined to a
    // single grid.
    int other = drop_at(k, w, 4, 5);
    delete_grid_objects(&w, 4, 4, true);
    EXPECT_EQ(c[4][4].first_object, 0);
    EXPECT_EQ(a_info[5].existing, 0);
    EXPECT_EQ(a_info[5].known, 0);
    EXPECT_EQ(o_list[other].k_idx, k);
    // Outside rows 1..64 nothing is touched.
    delete_grid_objects(&w, 0, 5, true);
    delete_grid_objects(&w, 65, 5, true);
}

TEST_F(ObjectTest, WipeSparesVaultGridsAndRehangRestoresHeads)
{
    int k = add_kind("Dagger", 23, 4);
    worldpos w = {1, 1, 0};
    level_cave c = make_level(w);
    c[8][8].info |= CELL_VAULT;
    drop_at(k, w, 8, 8);
    drop_at(k, w, 9, 9);
    wipe_level_objects(&w);
    // The vault object was dropped first and holds slot 1, so an o_max of 2 means that only the
    // one at (9, 9) went.
    EXPECT_EQ(o_max, 2);
    EXPECT_EQ(c[9][9].first_object, 0);
    // The head is cleared by hand while the object stays in the list, so rehanging has to restore
    // it from the position stored in the object.
    c[8][8].first_object = 0;
    rehang_level_objects();
    EXPECT_EQ(c[8][8].first_object, 1);

    purge_level_objects(&w);
    EXPECT_EQ(o_max, 1);
    EXPECT_EQ(c[8][8].first_object, 0);
}

TEST_F(ObjectTest, PrepareObjectRoutesTheKindBonusByClass)
{
    struct row {
        int tval;
        int32_t object_type::*field;
    };
    // The kind's pval of 9 must land in a different field for each class, so each row names its
    // field by a pointer to member.
    for (row r : {row{71, &object_type::pval}, row{39, &object_type::timeout},
                  row{23, &object_type::bpval}}) {
        int k = add_kind("Thing", r.tval, 1, 0);
        k_info[k].pval = 9;
        k_info[k].flags3 = 1u << 29; // CURSED
        object_type o;
        EXPECT_EQ(prepare_object(&o, k), 0);
        EXPECT_EQ(o.*r.field, 9) << r.tval;
        EXPECT_EQ(o.number, 1);
        EXPECT_EQ(o.ident, IDENT_BROKEN | IDENT_CURSED);
    }
    int rod = add_kind("Rod", 66, 1);
    k_info[rod].pval = 9;
    object_type o = make(rod);
    // For a rod the kind's 9 is dropped altogether, and none of the three fields receives it.
    EXPECT_EQ(o.pval + o.bpval + o.timeout, 0);
    // A kind index beyond the table makes an empty record.
    EXPECT_EQ(prepare_object(&o, MAX_K_IDX + 5), 0);
    EXPECT_EQ(o.k_idx, 0);
}
