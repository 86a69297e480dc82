/*
 * Checks the bookkeeping of the monster list: handing out slots, erasing, packing, thinning, and
 * the links between a monster, its grid, its objects and the players' marks. Monsters live in
 * slots from 1 up, 0 means none, and m_max is one past the last slot in use. Erasing empties a
 * slot at once, but a full list cannot reuse it until run_monster_turns has dropped its entry.
 * Packing moves monsters into lower slots, so an index taken before it may afterwards name another
 * monster or an empty slot.
 */
#include "monster_fixture.h"

#include "core/rand.h"
#include "monster/monster_turns.h"

namespace {

using MonsterList = MonsterTest;

// A full list, each monster on a grid of its own over three levels.
void fill_list(MonsterTest *t, int r_idx)
{
    // 64 rows by 196 columns are 12544 grids. The quotient of i picks the level and the remainder
    // the grid: i = 12545 gives the second level, row 2, column 1.
    constexpr int per_level = 64 * 196;
    for (int l = 0; l < 3; l++)
        t->load_level({(int16_t)(10 + l), 10, 0});
    for (int i = 1; i < MAX_M_IDX; i++) {
        int j = i % per_level;
        worldpos w = {(int16_t)(10 + i / per_level), 10, 0};
        // The tests rely on slots being handed out in order. ASSERT_EQ returns from the function
        // it stands in, which must therefore be void.
        ASSERT_EQ(t->place(r_idx, w, 1 + j % 64, 1 + j / 64), i);
    }
}

TEST_F(MonsterList, FullListHandsOutAFreedSlotOnlyOnceTheLoopDroppedIt)
{
    race(1);
    fill_list(this, 1);
    EXPECT_EQ(m_max, MAX_M_IDX);
    // Slot 0 never holds a monster, so 0 can serve as the answer for a full list.
    EXPECT_EQ(alloc_monster_slot(), 0);
    EXPECT_NE(server_log_text().find("Too many monsters!"), std::string::npos);

    erase_monster(12345, true);
    // Still listed for the monster loop: taking it would make it act twice.
    EXPECT_EQ(alloc_monster_slot(), 0);
    run_monster_turns();
    // A full list has MAX_M_IDX - 1 monsters, in slots 1 to MAX_M_IDX - 1; one fewer is MAX_M_IDX
    // - 2.
    EXPECT_EQ(live_monster_count, MAX_M_IDX - 2);
    EXPECT_EQ(alloc_monster_slot(), 12345);
    EXPECT_EQ(live_monster_count, MAX_M_IDX - 1);
    EXPECT_EQ(alloc_monster_slot(), 0);
}

TEST_F(MonsterList, FullListDuringGenerationIsQuiet)
{
    race(1);
    fill_list(this, 1);
    // Zero stands for a level being generated: the allocation still fails with 0, but nothing is
    // logged.
    generation_idle = 0;
    EXPECT_EQ(alloc_monster_slot(), 0);
    EXPECT_EQ(server_log_text().find("Too many monsters!"), std::string::npos);
}

// Packing a full list with every third monster gone: the moved monsters take
// their grid, their carried object and every player's marks, target and
// health bar with them.
TEST_F(MonsterList, PackingAFullListKeepsEveryReferenceRight)
{
    race(1);
    fill_list(this, 1);
    player_type *a = add_player(here, 30, 100);
    player_type *b = add_player(here, 31, 100);
    // The last monster carries an object and is seen, targeted and tracked.
    int last = MAX_M_IDX - 1;
    // The monsters are otherwise alike, so this value is the tag by which the last one is found
    // after the move.
    monster_list[last].hp = 777;
    o_list[7].k_idx = 1;
    // The link runs both ways, from the object to its holder and from the monster to its first
    // object, and packing must rewrite the object's side.
    o_list[7].held_by_monster = (uint16_t)last;
    monster_list[last].first_object = 7;
    a->mon_vis[last] = 1;
    a->mon_los[last] = 1;
    a->target_who = (int16_t)last;
    b->health_who = (int16_t)last;
    b->target_who = 5;   // a monster that is erased below

    int kept = 0;
    for (int i = 1; i < MAX_M_IDX; i++) {
        if (i % 3 == 2)
            erase_monster(i, true);
        else
            kept++;
    }
    // Erasing alone already clears the target; it must not wait for the packing, when slot 5 may
    // get a new monster.
    EXPECT_EQ(b->target_who, 0);
    // Size 0 asks for no deletions, only for the gaps to be closed.
    compress_monster_list(0, false);

    EXPECT_EQ(m_max, kept + 1);
    EXPECT_EQ(monster_slot_cursor, m_max);
    ASSERT_EQ(live_monster_count, m_max);
    // After packing, the list of live slots counts slot 0 too, so entry k names slot k and its
    // length equals m_max.
    for (int k = 0; k < live_monster_count; k++)
        ASSERT_EQ(live_monster_list[k], k);
    for (int i = 1; i < m_max; i++) {
        const monster_type &m = monster_list[i];
        ASSERT_NE(m.r_idx, 0) << i;
        // A grid left with an old index would point to the wrong monster or to an empty slot.
        ASSERT_EQ(grid(m.wpos, m.my, m.mx).occupant, i) << i;
    }
    for (int i = m_max; i < MAX_M_IDX; i++)
        ASSERT_EQ(monster_list[i].r_idx, 0) << i;

    // Wherever the last monster went, everything that names it followed.
    int moved = 0;
    for (int i = 1; i < m_max; i++)
        if (monster_list[i].hp == 777)
            moved = i;
    ASSERT_NE(moved, 0);
    ASSERT_NE(moved, last);
    EXPECT_EQ(monster_list[moved].first_object, 7);
    EXPECT_EQ(o_list[7].held_by_monster, moved);
    EXPECT_EQ(a->mon_vis[moved], 1);
    EXPECT_EQ(a->mon_los[moved], 1);
    EXPECT_EQ(a->mon_vis[last], 0);
    EXPECT_EQ(a->target_who, moved);
    EXPECT_EQ(b->health_who, moved);
    // Counting over the whole array shows that the one mark was moved and not copied, and that no
    // other slot picked one up.
    int seen = 0;
    for (int i = 1; i < MAX_M_IDX; i++)
        seen += a->mon_vis[i];
    EXPECT_EQ(seen, 1);
}

TEST_F(MonsterList, PackingDropsMonstersOfLevelsNotInMemory)
{
    race(1);
    worldpos floor = {3, 3, -2};
    worldpos surface = {4, 4, 0};
    int in_memory = place(1, here, 5, 5);
    int deep = place(1, floor, 5, 5);
    int outside = place(1, surface, 6, 6);
    (void)deep;

    compress_monster_list(0, false);
    // Two monsters are left besides slot 0: the one below ground is gone, while the surface one
    // stays although its level is not loaded.
    EXPECT_EQ(m_max, 3);
    EXPECT_EQ(monster_list[in_memory].wpos, here);
    EXPECT_EQ(monster_list[2].wpos, surface);   // moved down into the freed slot
    EXPECT_EQ(monster_list[outside].r_idx, 0);

    // With true, surface levels that are not in memory lose their monsters as well.
    compress_monster_list(0, true);
    EXPECT_EQ(m_max, 2);
    EXPECT_EQ(monster_list[1].wpos, here);
}

TEST_F(MonsterList, ErasingTellsAPetsOwnerAndClearsEveryoneElsesMarks)
{
    monster_race_type &r = race(1);
    // Both counters start at 2, so that one erase shows as 1 and a second erase of the same slot
    // would show as 0.
    r.cur_num = 2;
    r.flags7 = RF7_MULTIPLY;
    breeder_count = 2;
    player_type *owner = add_player(here, 30, 30);
    player_type *other = add_player(here, 31, 31);
    owner->has_pet = 1;
    int i = place(1, here, 20, 20);
    monster_list[i].pet = 1;
    monster_list[i].owner = owner->id;
    o_list[3].k_idx = 1;
    o_list[3].held_by_monster = (uint16_t)i;
    // The monster carries a chain, 3 and then 4, so erasing has to follow next_object past the
    // first object.
    o_list[3].next_object = 4;
    o_list[4].k_idx = 1;
    o_list[4].held_by_monster = (uint16_t)i;
    monster_list[i].first_object = 3;
    other->mon_vis[i] = other->mon_los[i] = 1;
    other->target_who = (int16_t)i;
    other->health_who = (int16_t)i;

    erase_monster(i, true);
    EXPECT_EQ(owner->has_pet, 0);
    EXPECT_EQ(other->mon_vis[i], 0);
    EXPECT_EQ(other->mon_los[i], 0);
    EXPECT_EQ(other->target_who, 0);
    EXPECT_EQ(other->health_who, 0);
    EXPECT_EQ(grid(here, 20, 20).occupant, 0);
    EXPECT_EQ(o_list[3].k_idx, 0);
    EXPECT_EQ(o_list[4].k_idx, 0);
    EXPECT_EQ(r.cur_num, 1);
    EXPECT_EQ(breeder_count, 1);
    EXPECT_EQ(monster_list[i].r_idx, 0);

    // A second erase of the freed slot changes nothing.
    erase_monster(i, true);
    EXPECT_EQ(r.cur_num, 1);
    // Indices outside the valid slots must simply be ignored.
    erase_monster(0, true);
    erase_monster(MAX_M_IDX, true);
    erase_monster(-4, true);
}

TEST_F(MonsterList, ThinningAndClearingALevel)
{
    race(1);
    race(THIN_SPARED_RACE, "guardian");
    worldpos elsewhere = {11, 10, 0};
    load_level(elsewhere);
    for (int k = 0; k < 10; k++)
        place(1, here, 5, 5 + k);
    int spared = place(THIN_SPARED_RACE, here, 6, 6);
    (void)spared;
    place(1, elsewhere, 7, 7);

    thin_level_monsters(&here, 100);
    EXPECT_EQ(m_max, 3);
    // Which of the two lands in slot 1 depends on how the packing fills the gaps, so either order
    // will do.
    int kinds[2] = {monster_list[1].r_idx, monster_list[2].r_idx};
    EXPECT_TRUE((kinds[0] == 1 && kinds[1] == THIN_SPARED_RACE) || (kinds[1] == 1 && kinds[0] == THIN_SPARED_RACE));

    // Unlike thinning, this takes the spared race too.
    clear_level_monsters(&here);
    EXPECT_EQ(m_max, 2);
    EXPECT_EQ(monster_list[1].wpos, elsewhere);
    // The monster was placed twelfth and now has slot 1, and its grid had to follow.
    EXPECT_EQ(grid(elsewhere, 7, 7).occupant, 1);
}

TEST_F(MonsterList, ErasingAtAGrid)
{
    race(1);
    worldpos away = {5, 5, 0};  // not in memory
    int a = place(1, here, 8, 8);
    int b = place(1, away, 8, 8);
    int c = place(1, away, 9, 9);

    // Row 0 and column 197 lie just outside rows from 1 and columns 1 to 196; neither call may
    // touch the monster at (8, 8).
    erase_monster_at(&here, 0, 8, true);     // outside the playable rows
    erase_monster_at(&here, 8, 197, true);
    EXPECT_NE(monster_list[a].r_idx, 0);
    erase_monster_at(&here, 8, 8, true);
    EXPECT_EQ(monster_list[a].r_idx, 0);
    // This level has no grids to look in, so the monster must be found by its position, and the
    // one at (9, 9) must stay.
    erase_monster_at(&away, 8, 8, true);
    EXPECT_EQ(monster_list[b].r_idx, 0);
    EXPECT_NE(monster_list[c].r_idx, 0);
}

TEST_F(MonsterList, RelinkWritesEveryLoadedMonsterIntoItsGrid)
{
    race(1);
    int a = place(1, here, 8, 8);
    worldpos away = {5, 5, 0};
    place(1, away, 9, 9);
    // Breaks the link by hand, so that only the relinking can restore it.
    grid(here, 8, 8).occupant = 0;
    relink_monster_grids();
    EXPECT_EQ(grid(here, 8, 8).occupant, a);
    // The second monster's grid exists only from here on, so the first relinking had to pass it
    // over.
    load_level(away);
    relink_monster_grids();
    EXPECT_EQ(grid(away, 9, 9).occupant, 2);
}

// Compaction deletes at least what it was asked for, and stops when the
// list runs empty before that.
TEST_F(MonsterList, CompactionDeletesTheSizeAndEndsOnAnEmptyList)
{
    race(1, "rat", 1);
    for (int k = 0; k < 200; k++) {
        int i = place(1, here, 1 + k % 60, 1 + k / 60);
        monster_list[i].target_distance = 200;
    }
    compress_monster_list(50, false);
    // m_max - 1 is the number of monsters after packing. At least 50 of 200 must go, but a pass
    // may take more.
    EXPECT_LE(m_max - 1, 150);
    EXPECT_NE(server_log_text().find("Compacting monsters...\n"), std::string::npos);

    // More than are left, so the passes must end when only slot 0 remains.
    compress_monster_list(1000, false);
    EXPECT_EQ(m_max, 1);
}

TEST_F(MonsterList, CompactionSparesMonstersNearPlayersInEarlyPasses)
{
    rand_seed_table(1);
    race(1, "rat", 1);
    race(2, "dragon", 90);
    int near = place(1, here, 5, 5);
    monster_list[near].target_distance = 3;   // spared until pass 20
    int deep = place(2, here, 6, 6);
    monster_list[deep].target_distance = 200; // spared until pass 18
    // Forty distant, shallow rats can supply the 20 deletions before the passes reach the two
    // spared monsters.
    for (int k = 0; k < 40; k++)
        monster_list[place(1, here, 10, 10 + k)].target_distance = 200;
    compress_monster_list(20, false);
    int left_near = 0, left_deep = 0;
    for (int i = 1; i < m_max; i++) {
        // Packing may change the slots, so the near rat is known by its row, 5, and the others
        // stand on row 10.
        left_near += monster_list[i].my == 5;
        left_deep += monster_list[i].r_idx == 2;
    }
    EXPECT_EQ(left_near, 1);
    EXPECT_EQ(left_deep, 1);
}

TEST_F(MonsterList, CarriedObjectsFollowTheMonsterAndFallWithIt)
{
    race(1);
    int i = place(1, here, 5, 5);
    object_type o{};
    o.k_idx = 3;
    monster_hold_object(&monster_list[i], i, &o);
    int held = monster_list[i].first_object;
    // Without a free object slot the monster carries nothing.
    if (held) {
        EXPECT_EQ(o_list[held].held_by_monster, i);
        EXPECT_EQ(o_list[held].k_idx, 3);
    }
    // Dropping must undo both sides of the link: the monster names no first object and the object
    // no holder.
    drop_monster_objects(&monster_list[i]);
    EXPECT_EQ(monster_list[i].first_object, 0);
    if (held) {
        EXPECT_EQ(o_list[held].held_by_monster, 0);
    }
}

} // namespace
