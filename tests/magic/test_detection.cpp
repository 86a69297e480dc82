// Detection on a level drawn by hand: what one player comes to know, what
// changes for everybody, the panel limit, the search of a walking player and
// stair creation.
#include "project_fixture.h"

#include "core/packets_out.h"
#include "core/protocol.h"
#include "magic/detection.h"
#include "monster/monster_race.h"
#include "object/tval.h"
#include "world/grid_special.h"

namespace {

// Casts detection, searching and stair creation for player 1 on a small level and looks for three
// kinds of result: marks kept per player (seen objects, remembered grids), changes to the shared
// level (features, trap bytes, chest flags) and packets sent. SetUp fills the race table before
// placing Ann and Bob, and starts recording map packets last, so placing them leaves nothing in
// the record. Marks and recorded packets carry over from one cast to the next, so tests that
// compare several casts clear them in between.
class detect : public ProjectTest {
protected:
    player_type *ann = nullptr, *bob = nullptr;
    void SetUp() override
    {
        ProjectTest::SetUp();
        clear_races(5);
        for (int r = 0; r < 5; r++) {
            r_info[r].d_attr = 1;
            // Race r takes letter r of the string: 0 is '@', 1 'o', 2 'r', 3 'g' and 4 'i'.
            r_info[r].d_char = (uint8_t)"@orgi"[r];
        }
        r_info[1].flags3 = RF3_ORC | RF3_EVIL;   // an orc
        r_info[2].flags3 = RF3_GOOD;             // a good one
        r_info[4].flags2 = RF2_INVISIBLE;        // something unseen
        // Leaves FEAT_FLOOR as the one feature with the floor flag, whatever the table held
        // before.
        for (int f = 0; f < 256; f++)
            if (f != FEAT_FLOOR)
                world_feature_flags[f] &= ~FF_FLOOR;
        open_level();
        ann = place("Ann", 20, 20);
        bob = place("Bob", 20, 40);
        ann->id = 1;
        bob->id = 2;
        // Glyphs are looked up per player, so both need their own entries for the floor and the
        // five races.
        for (player_type *p : {ann, bob}) {
            p->f_attr[FEAT_FLOOR] = 1;
            p->f_char[FEAT_FLOOR] = '.';
            for (int r = 0; r < 5; r++) {
                p->r_attr[r] = 1;
                p->r_char[r] = (char)r_info[r].d_char;
            }
        }
        record_map_packets = true;
        recorded_map_packet_count = 0;
    }
    void TearDown() override
    {
        // The switch is global and outlives the fixture, so it goes off before the base class
        // tears the level down.
        record_map_packets = false;
        ProjectTest::TearDown();
    }
    int monster(int race, int y, int x) { return monster_at(race, y, x); }
    std::vector<std::string> said(const packet_capture &cap) { return messages_of(cap.bytes()); }
    bool sent_type(const packet_capture &cap, uint8_t type)
    {
        // The first byte of a packet is its type, which is all that is compared here.
        for (const std::string &p : packets_of(cap.bytes()))
            if ((uint8_t)p[0] == type)
                return true;
        return false;
    }
    // Whether a map packet for the grid went to the player.
    bool drawn_for(int Ind, int y, int x)
    {
        // Map packets carry screen positions, so the level grid is shifted by the panel's origin
        // before comparing. The origin is read now, not when the packet went out: a panel that
        // scrolled in between would give no match.
        const player_type *p = Players_real[Ind];
        // Bounded by the array as well as by the count, so a count beyond the capacity reads
        // nothing past the end.
        for (int i = 0; i < recorded_map_packet_count && i < RECORDED_MAP_PACKETS_MAX; i++) {
            const sent_map_packet_type &m = recorded_map_packets[i];
            if (m.Ind == Ind && m.type == PKT_MAP_GRID && m.x == x - p->panel_col_prt &&
                m.y == y - p->panel_row_prt)
                return true;
        }
        return false;
    }
};

TEST_F(detect, TheAreaOfARadius)
{
    int kind = add_kind("stone", TV_BOTTLE, 1);
    int own = drop(kind, 20, 20);
    int next = drop(kind, 20, 21);
    EXPECT_TRUE(detect_object(1, 0));
    EXPECT_TRUE(ann->obj_vis[own]);
    EXPECT_FALSE(ann->obj_vis[next]) << "radius 0 is his own grid only";
    EXPECT_TRUE(detect_object(1, 1));
    EXPECT_TRUE(ann->obj_vis[next]);
    // The marks in obj_vis stay set, and a cast reports success just for something newly marked.
    EXPECT_FALSE(detect_object(1, 1)) << "what he has seen is not found again";
    // Near the edge with a radius no level holds: clipped, nothing outside.
    int corner = drop(kind, 1, 1);
    int far = drop(kind, MAX_HGT - 2, MAX_WID - 2);
    // From (2, 2) the radius reaches over the top and left edges as well as the far ones. 2 +
    // 2000000000 still fits an int, so this exercises clipping and not overflow.
    move(ann, 2, 2);
    EXPECT_TRUE(detect_object(1, 2000000000));
    EXPECT_TRUE(ann->obj_vis[corner]);
    EXPECT_TRUE(ann->obj_vis[far]);
    // A negative radius covers no grid, and indexes 0 and 3 lie on either side of the two players
    // placed.
    EXPECT_FALSE(detect_object(1, -5));
    EXPECT_FALSE(detect_object(0, 5));
    EXPECT_FALSE(detect_object(3, 5));
}

TEST_F(detect, TreasureForEverybodyAndGoldForTheCaster)
{
    // The two veins differ: the ore has to be turned into its treasure feature, while the quartz
    // shows treasure already and just has to be remembered.
    set_grid_feature(cave, 20, 22, FEAT_MAGMA_ORE);
    set_grid_feature(cave, 20, 23, FEAT_QUARTZ_TREASURE);
    int copper = add_kind("copper", TV_GOLD, 1);
    ann->d_attr[copper] = 1;
    ann->d_char[copper] = '$';
    int gold = drop(copper, 20, 24);
    int magic = drop(add_kind("potion", TV_POTION, 1), 20, 25);
    int plain = drop(add_kind("stone", TV_BOTTLE, 1), 20, 26);
    packet_capture cap;
    EXPECT_TRUE(detect_treasure(1, 10));
    EXPECT_TRUE(said(cap).empty());
    EXPECT_EQ(cave[20][22].feature, FEAT_MAGMA_TREASURE) << "the vein shows for everybody";
    EXPECT_TRUE(remembered(ann, 20, 22));
    EXPECT_TRUE(remembered(ann, 20, 23));
    EXPECT_FALSE(remembered(bob, 20, 23));
    EXPECT_TRUE(ann->obj_vis[gold]);
    EXPECT_FALSE(bob->obj_vis[gold]) << "gold is marked for the caster alone";
    EXPECT_FALSE(ann->obj_vis[magic]);
    EXPECT_TRUE(drawn_for(1, 20, 24));
    // Nothing is left to find: both veins are remembered and the gold is marked.
    EXPECT_FALSE(detect_treasure(1, 10));

    EXPECT_TRUE(detect_magic(1, 10));
    EXPECT_TRUE(ann->obj_vis[magic]);
    EXPECT_FALSE(ann->obj_vis[plain]);
    // 2 + -1 = 1, just above 0. The potion was marked by the cast before, so success here can come
    // from the stone alone.
    o_list[plain].to_h = 2;
    o_list[plain].to_d = -1;
    EXPECT_TRUE(detect_magic(1, 10)) << "to-hit and to-dam together above 0";
}

TEST_F(detect, DoorsTrapsAndStairs)
{
    set_grid_feature(cave, 20, 22, FEAT_SECRET_DOOR);
    // The door is two things, a feature and a special attached to the grid. Finding it must change
    // the first and remove the second.
    add_grid_special(&cave[20][22], SPECIAL_SECRET_DOOR);
    set_grid_feature(cave, 20, 23, FEAT_DOWN_STAIR);
    set_grid_feature(cave, 20, 24, FEAT_STORE_ENTRANCE);
    grid_special_type *trap = add_grid_special(&cave[21][21], SPECIAL_TRAP);
    trap->data.bytes[0] = 5;
    int chest = drop(add_kind("chest", TV_CHEST, 1), 19, 19);
    o_list[chest].pval = 3;
    EXPECT_TRUE(detect_sdoor(1, 5));
    EXPECT_EQ(cave[20][22].feature, FEAT_CLOSED_DOOR);
    EXPECT_EQ(find_grid_special(&cave[20][22], SPECIAL_SECRET_DOOR), nullptr);
    for (int x : {22, 23, 24})
        EXPECT_TRUE(remembered(ann, 20, x)) << x;
    // The door is now an ordinary closed one, and the stair and the shop entrance are remembered,
    // so a second cast has nothing new.
    EXPECT_FALSE(detect_sdoor(1, 5));
    EXPECT_TRUE(detect_trap(1, 5));
    // Byte 1 of the trap's data holds 1 once the trap is found; searching sets the same byte.
    EXPECT_EQ(trap->data.bytes[1], 1);
    EXPECT_TRUE(o_list[chest].ident & IDENT_KNOWN);
    EXPECT_TRUE(remembered(ann, 21, 21));
}

TEST_F(detect, SearchingFindsByChance)
{
    // No special is attached this time, so the search has to go by the feature itself.
    set_grid_feature(cave, 20, 22, FEAT_SECRET_DOOR);
    grid_special_type *trap = add_grid_special(&cave[21][21], SPECIAL_TRAP);
    trap->data.bytes[0] = 5;
    ann->lev = 0;
    int found = 0;
    // Tries up to 40 seeds and stops at the first find, so one lucky roll at radius 0 is enough to
    // fail the check below.
    for (uint32_t seed = 1; seed <= 40 && !found; seed++) {
        rand_quick_guard g(seed);
        found += search_hidden_features(1, 0);
    }
    EXPECT_EQ(found, 0) << "nothing to find on his own grid";
    ann->lev = 90;   // every test succeeds
    // Radius 2 just reaches the door, two columns away; the trap is one step off on the diagonal.
    EXPECT_TRUE(search_hidden_features(1, 2));
    EXPECT_EQ(cave[20][22].feature, FEAT_CLOSED_DOOR);
    EXPECT_EQ(trap->data.bytes[1], 1);
    EXPECT_TRUE(remembered(ann, 20, 22));
}

TEST_F(detect, MonstersByKindInThePanel)
{
    int orc = monster(1, 12, 25);
    int good = monster(2, 13, 26);
    int seen = monster(1, 14, 27);
    // This orc is in the panel but already visible, so it must not turn an "absence" into a
    // "presence".
    ann->mon_vis[seen] = 1;
    int beyond = monster(1, 10, 90);   // outside his panel of 80 columns, however near
    ann->panel_col_max = 79;
    // One detection per row: the race flag asked for, whether the unseen orc is made visible
    // first, and the message and result expected. The second and third rows use the same flag, and
    // the orc's visibility alone turns the answer from presence to absence.
    struct kind_case {
        uint32_t mask;
        bool orc_seen;
        const char *text;
        bool found;
    } cases[] = {
        {RF3_EVIL, false, "You sense the presence of weird monsters!", true},
        {RF3_ORC, false, "You sense the presence of orcs!", true},
        {RF3_ORC, true, "You sense the absence of orcs.", false},
        {RF3_GOOD, false, "You sense the presence of good!", true},
        {RF3_UNDEAD, false, "You sense the absence of the undead.", false},
        {RF3_DEMON, false, "You sense the absence of demons.", false},
    };
    for (const kind_case &k : cases) {
        SCOPED_TRACE(k.text);
        // Each detection marks; the visibility refresh after it takes the
        // marks of monsters out of sight away again.
        for (int m : {orc, good, beyond})
            ann->mon_vis[m] = 0;
        // Set again on each pass, because the refresh after a detection may change the marks.
        ann->mon_vis[seen] = 1;
        ann->mon_vis[orc] = k.orc_seen;
        recorded_map_packet_count = 0;
        packet_capture cap;
        packet_capture_player = 1;
        // Evil has a function of its own with its own wording; the other kinds go through the
        // general one by flag.
        bool found = k.mask == RF3_EVIL ? detect_evil(1) : detect_monsters_xxx(1, k.mask);
        EXPECT_EQ(found, k.found);
        EXPECT_EQ(said(cap), std::vector<std::string>{k.text});
        // The skills packet goes out just when something was found.
        EXPECT_EQ(sent_type(cap, PKT_SKILLS_REDRAW), k.found);
        EXPECT_FALSE(drawn_for(1, 10, 90)) << "outside the panel";
        EXPECT_FALSE(drawn_for(1, 14, 27)) << "a monster already seen is not counted";
    }
    // The orc of the evil detection was drawn for Ann alone.
    recorded_map_packet_count = 0;
    // Made unseen again, since a visible orc would not be drawn by the detection.
    ann->mon_vis[orc] = 0;
    detect_evil(1);
    EXPECT_TRUE(drawn_for(1, 12, 25));
    EXPECT_FALSE(drawn_for(2, 12, 25));
}

TEST_F(detect, CreaturesInvisiblesGhostsAndMasters)
{
    int orc = monster(1, 12, 25);
    int unseen = monster(4, 13, 26);
    player_type *ghost = place("Gil", 15, 22);
    ghost->ghost = 1;
    ghost->id = 3;
    player_type *dm = place("Dee", 16, 23);
    // Dee is a ghost and a dungeon master at once, so the invisible detection below must let the
    // second rule win over the first.
    dm->admin_dm = 1;
    dm->ghost = 1;
    dm->id = 4;
    (void)orc;
    (void)unseen;

    recorded_map_packet_count = 0;
    EXPECT_TRUE(detect_creatures(1));
    EXPECT_TRUE(drawn_for(1, 12, 25));
    EXPECT_FALSE(drawn_for(1, 13, 26)) << "invisible monsters are not creatures here";
    EXPECT_TRUE(drawn_for(1, 20, 40)) << "Bob";
    EXPECT_FALSE(drawn_for(1, 20, 20)) << "never himself";
    EXPECT_FALSE(drawn_for(1, 15, 22)) << "never a ghost";
    EXPECT_FALSE(drawn_for(1, 16, 23)) << "never a dungeon master";

    recorded_map_packet_count = 0;
    packet_capture cap;
    packet_capture_player = 1;
    EXPECT_TRUE(detect_invisible(1));
    EXPECT_EQ(said(cap), std::vector<std::string>{"You sense the presence of invisible creatures!"});
    EXPECT_TRUE(drawn_for(1, 13, 26));
    EXPECT_TRUE(drawn_for(1, 15, 22)) << "the ghost";
    EXPECT_FALSE(drawn_for(1, 16, 23));
    // Detecting the monster also teaches that its race is invisible.
    EXPECT_TRUE(r_info[4].known_flags2 & RF2_INVISIBLE);

    // Nothing invisible left in his panel.
    ann->panel_row_min = 30;
    // With rows 30 to 40 as the panel, the unseen monster at row 13 and the ghost at row 15 both
    // fall outside.
    ann->panel_row_max = 40;
    packet_capture none;
    packet_capture_player = 1;
    EXPECT_FALSE(detect_invisible(1));
    EXPECT_EQ(said(none), std::vector<std::string>{"You sense the absence of invisible creatures."});
    EXPECT_FALSE(sent_type(none, PKT_SKILLS_REDRAW));
}

TEST_F(detect, StairCreation)
{
    int kind = add_kind("stone", TV_BOTTLE, 1);
    // The surface of a sector without tower or dungeon: no way leads on.
    drop(kind, 20, 20);
    // The object on the grid is destroyed before it is known whether a stair can be made, so it is
    // lost even when the floor stays.
    stair_creation(1);
    EXPECT_EQ(cave[20][20].feature, FEAT_FLOOR);
    EXPECT_EQ(cave[20][20].first_object, 0) << "the objects go all the same";
    // Over a dungeon: down.
    worldpos sector = here;
    adddungeon(&sector, 1, 3, 0, 0, "", "", false, 0);
    stair_creation(1);
    EXPECT_EQ(cave[20][20].feature, FEAT_DOWN_STAIR);
    // A grid that may not be overwritten.
    world_feature_flags[FEAT_PERM_SOLID] = FF_PERMANENT;
    // Replaces the stair just made. The permanent flag set above is what makes the spell refuse
    // the grid.
    set_grid_feature(cave, 20, 20, FEAT_PERM_SOLID);
    packet_capture cap;
    stair_creation(1);
    EXPECT_EQ(said(cap), std::vector<std::string>{"The object resists the spell."});
    EXPECT_EQ(cave[20][20].feature, FEAT_PERM_SOLID);
}

}  // namespace
