/*
 * Checks that the player table stays dense when a character leaves, and that the fixed race, class
 * and title tables agree with their constants. Removal fills the gap with the last character, so
 * whatever refers to him by index has to follow: the map square he stands on, the marks others
 * keep of him and the connection lookup. The first two tests build a small world for this through
 * the fixture, while the others need no world and read only constants and static tables.
 */
#include "player_fixture.h"

#include "core/connection.h"

namespace {

TEST_F(PlayerWorld, LeavingCharacterIsReplacedByTheLast)
{
    player_type *a = add_standing("A", 10, 10);
    add_standing("B", 10, 11);
    player_type *c = add_standing("C", 10, 12);
    // Marks are indexed by the table index of the character seen. The two values differ so that
    // C's mark, once moved, can be told from B's old one.
    a->play_vis[2] = 1;   // A saw B
    a->play_vis[3] = 7;   // A saw C
    ASSERT_TRUE(remove_player_from_table(2));
    EXPECT_EQ(NumPlayers, 2);
    EXPECT_EQ(Players_real[1], a);
    EXPECT_EQ(Players_real[2], c);
    EXPECT_EQ(Players_real[3], nullptr);
    level_cave cave = find_level_cave(&town);
    // A square holds its player's index negated, so C's must change from -3 to -2 although he
    // never moved on the map.
    EXPECT_EQ(cave[10][12].occupant, -2);
    EXPECT_EQ(cave[10][11].occupant, 0);
    EXPECT_EQ(a->play_vis[2], 7) << "the mark follows C to his new index";
    // The vacated index is wiped, or the next character to get index 3 would start out as already
    // seen by A.
    EXPECT_EQ(a->play_vis[3], 0);

    // The last one leaves without moving anybody.
    ASSERT_TRUE(remove_player_from_table(2));
    EXPECT_EQ(NumPlayers, 1);
    EXPECT_EQ(cave[10][12].occupant, 0);
    // Refused indexes: 2 has just been emptied, 0 lies below the first character's index, and
    // MAX_PLAYERS is one past the end.
    EXPECT_FALSE(remove_player_from_table(2));
    EXPECT_FALSE(remove_player_from_table(0));
    EXPECT_FALSE(remove_player_from_table(MAX_PLAYERS));
}

// The leave path relies on this: the connection of the character who moves
// into the gap finds him at his new index.
TEST_F(PlayerWorld, TheMovedCharactersConnectionFindsHimAtHisNewIndex)
{
    // The global pointer is aimed at this local array, so it has to be set back before the
    // function ends.
    connection_type slots[3] = {};
    connection_type *old_connections = connections;
    int32_t old_max = max_connections;
    connections = slots;
    max_connections = 3;
    add_standing("A", 10, 10)->conn = 0;
    add_standing("B", 10, 11)->conn = 1;
    add_standing("C", 10, 12)->conn = 2;
    // Two steps lead from character to index: C has conn 2, slot 2 has conn_id 42, and
    // player_of_conn_id[42] gives 3 until the removal.
    for (int i = 0; i < 3; i++) {
        slots[i].conn_id = 40 + i;
        player_of_conn_id[40 + i] = i + 1;
    }
    ASSERT_TRUE(remove_player_from_table(1));
    EXPECT_EQ(player_of_conn_id[42], 1) << "C moved from index 3 to 1";
    EXPECT_EQ(player_of_conn_id[41], 2) << "B stays where he was";
    // Only the table index changes; C keeps his connection slot.
    EXPECT_EQ(Players_real[1]->conn, 2);
    connections = old_connections;
    max_connections = old_max;
    for (int i = 0; i < 3; i++)
        player_of_conn_id[40 + i] = 0;
}

TEST(PlayerRecord, TablesAndSlots)
{
    player_type p{};
    // Every index of the table has its own seen marks.
    EXPECT_EQ(sizeof p.play_vis, (size_t)MAX_PLAYERS);
    // sizeof counts bytes, so these checks hold with one-byte marks, one for each index.
    EXPECT_EQ(sizeof p.play_los, (size_t)MAX_PLAYERS);
    EXPECT_EQ(INVEN_TOTAL, 38);
    EXPECT_EQ(INVEN_TOOL, INVEN_TOTAL - 1);

    int races = 0, classes = 0;
    // The count runs to the null title that ends the table, so a row added without raising
    // MAX_RACE shows up here.
    while (race_table[races].title)
        races++;
    while (class_table[classes].title)
        classes++;
    EXPECT_EQ(races, MAX_RACE);
    EXPECT_EQ(classes, MAX_CLASS);
    // Spot checks at fixed indexes catch rows that were reordered while the count stayed right.
    EXPECT_STREQ(race_table[13].title, "Vodazevaziv");
    EXPECT_EQ(race_table[12].r_mhp, 14);
    EXPECT_EQ(class_table[11].c_exp, 20);
    EXPECT_STREQ(race_adjectives[8], "Western");
}

// Titles come by level band and sex: five levels a band below 50, 50-59 as
// one band, then 60-69, 70-79, 80-89, 90-98 and 99 up.
TEST(PlayerRecord, TitlesByLevelBandAndSex)
{
    // Levels sit on both edges of a band, such as 4 and 5, or 98 and 99. Levels beyond the ends
    // fall into the nearest band: -3 counts as the lowest, 300 as 99 up. Classes -1 and MAX_CLASS
    // are just outside the valid range.
    struct title_case {
        int pclass, lev, male;
        const char *title;
    } cases[] = {
        {1, 0, 1, "Recruit"},        {1, 4, 1, "Recruit"},         {1, 5, 1, "Shieldbearer"},
        {1, 5, 0, "Shieldmaiden"},   {1, 49, 1, "Hero"},           {1, 49, 0, "Heroine"},
        {1, 50, 1, "Lord of Battle"}, {1, 59, 0, "Lady of Battle"}, {1, 60, 1, "Iron Marshal"},
        {1, 69, 1, "Iron Marshal"},  {1, 70, 1, "Host-Breaker"},   {1, 89, 1, "Bane of Legions"},
        {1, 90, 1, "Unbroken"},      {1, 98, 1, "Unbroken"},       {1, 99, 1, "War Incarnate"},
        {1, 300, 0, "War Incarnate"}, {1, -3, 1, "Recruit"},       {2, 35, 0, "Maga"},
        {11, 45, 0, "Runemistress"}, {0, 0, 1, "Wanderer"},        {-1, 10, 1, ""},
        {MAX_CLASS, 10, 1, ""},
    };
    for (const title_case &c : cases)
        EXPECT_STREQ(player_title(c.pclass, c.lev, c.male), c.title)
            << "class " << c.pclass << " level " << c.lev << " male " << c.male;
    // Every class has a title in every band, for both sexes.
    for (int k = 0; k < MAX_CLASS; k++)
        for (int lev : {0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 60, 70, 80, 90, 99})
            for (int male : {0, 1}) {
                // Each level in the list is the first of its band, so 16 calls per class and sex
                // reach every title.
                const char *t = player_title(k, lev, male);
                EXPECT_TRUE(t && *t) << k << " " << lev << " " << male;
            }
}

} // namespace
