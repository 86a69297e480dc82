// The object stage and shattered potions: which objects each type destroys
// or changes, what an aware caster reads, and the bursts of broken potions.
#include "project_fixture.h"

#include "object/object_flag_bits.h"
#include "object/object_name.h"

namespace {

using project_objects = ProjectTest;

// The size is compared first because the subtraction is unsigned: with a tail longer than s it
// would wrap to a huge offset. An empty s therefore gives false for any non-empty tail.
bool ends_with(const std::string &s, const std::string &tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// One row of the table below. The two flag words go to the object kind, so protection belongs to
// the kind and not to the single object, and number sets the pile size that decides between
// singular and plural wording.
struct object_case {
    const char *name;
    int tval, sval;
    uint32_t flags3, flags5;
    int number;
    int typ;
    const char *note;   // the end of the message; null: the object stays, nothing is said
};

TEST_F(project_objects, TypesByObjectGroup)
{
    // The wording follows the number: one sword " melts!", two " melt!". A potion that ignores
    // cold still breaks under GF_SHARDS, so that flag gives no cover there. The potions here have
    // sval 1, which releases nothing when broken (see the radius table further down), so no burst
    // adds a second message.
    const object_case cases[] = {
        {"lightning fries a ring", TV_RING, 1, 0, 0, 1, GF_ELEC, " is destroyed!"},
        {"not one that ignores it", TV_RING, 1, TR3_IGNORE_ELEC, 0, 1, GF_ELEC, nullptr},
        {"nor a scroll", TV_SCROLL, 1, 0, 0, 1, GF_ELEC, nullptr},
        {"acid melts a sword", TV_SWORD, 1, 0, 0, 1, GF_ACID, " melts!"},
        {"and swords", TV_SWORD, 1, 0, 0, 2, GF_ACID, " melt!"},
        {"not one that ignores it", TV_SWORD, 1, TR3_IGNORE_ACID, 0, 1, GF_ACID, nullptr},
        {"cold shatters a bottle", TV_BOTTLE, 1, 0, 0, 1, GF_COLD, " shatters!"},
        {"and five flasks at once", TV_FLASK, 1, 0, 0, 5, GF_COLD, " shatter!"},
        {"not a sword", TV_SWORD, 1, 0, 0, 1, GF_COLD, nullptr},
        {"fire burns a scroll", TV_SCROLL, 1, 0, 0, 1, GF_FIRE, " burns up!"},
        {"and evaporates a potion", TV_POTION, 1, 0, 0, 1, GF_FIRE, " evaporates!"},
        {"and potions", TV_POTION, 1, 0, 0, 3, GF_FIRE, " evaporate!"},
        {"a wooden boomerang burns", TV_BOOMERANG, 1, 0, 0, 1, GF_FIRE, " burns up!"},
        {"a metal one does not", TV_BOOMERANG, SV_BOOMERANG_IRON, 0, 0, 1, GF_FIRE, nullptr},
        {"plasma fries a wand", TV_WAND, 1, 0, 0, 1, GF_PLASMA, " is destroyed!"},
        {"a meteor shatters a bottle", TV_BOTTLE, 1, 0, 0, 1, GF_METEOR, " shatters!"},
        {"mana takes anything", TV_SWORD, 1, 0, 0, 1, GF_MANA, " is destroyed!"},
        {"water soaks a scroll", TV_SCROLL, 1, 0, 0, 1, GF_WATER, " is soaked!"},
        {"not one that ignores it", TV_SCROLL, 1, 0, TR5_IGNORE_WATER, 1, GF_WATER, nullptr},
        {"shards shatter a potion", TV_POTION, 1, TR3_IGNORE_COLD, 0, 1, GF_SHARDS, " shatters!"},
        {"disintegration pulverizes", TV_SWORD, 1, 0, 0, 1, GF_DISINTEGRATE, " is pulverized!"},
        {"and evaporates potions", TV_POTION, 1, 0, 0, 1, GF_ROCKET, " evaporates!"},
        {"holy fire spares the uncursed", TV_SWORD, 1, 0, 0, 1, GF_HOLY_FIRE, nullptr},
        {"light leaves objects", TV_SCROLL, 1, 0, 0, 1, GF_LITE, nullptr},
    };
    for (const object_case &k : cases) {
        SCOPED_TRACE(k.name);
        // Each row starts from a new state and a new level, so an object that survived one row
        // cannot lie in the pile that the next row checks.
        fresh();
        open_level();
        place("Ann", 20, 10);
        int kind = add_kind("Thing", k.tval, k.sval, k.flags3, k.flags5);
        int o = drop(kind, 20, 20, k.number);
        // Marks the object as seen by player 1. Without this the blast would still work on it, but
        // the caster would read nothing and project() would return false, as
        // AnUnawareCasterReadsNothing shows.
        Players_real[1]->obj_vis[o] = 1;
        packet_capture cap;
        packet_capture_player = 1;
        // The caster is given as a negative player index, so -1 is Ann, Players_real[1]. Radius 0
        // keeps the blast to the single grid that holds the object, ten columns away from her.
        bool noticed = project(-1, 0, &here, 20, 20, 50, k.typ, PROJECT_ITEM | PROJECT_JUMP, "");
        std::vector<std::string> said = parse_sent(cap.bytes()).messages;
        if (k.note) {
            EXPECT_TRUE(pile(20, 20).empty());
            // An ASSERT, not an EXPECT: said[0] is read next and does not exist if no message
            // came.
            ASSERT_EQ(said.size(), 1u);
            EXPECT_TRUE(ends_with(said[0], k.note)) << said[0];
            // The six characters are the colour pair, byte 0xff and 'o', followed by "The " with
            // its space. Together with the checked ending this leaves just the object's name in
            // between unchecked.
            EXPECT_EQ(said[0].substr(0, 6), "\xffoThe ");
            EXPECT_TRUE(noticed);
        } else {
            EXPECT_EQ(pile(20, 20), std::vector<int>{o});
            EXPECT_TRUE(said.empty());
            EXPECT_FALSE(noticed);
        }
    }
}

// GF_MANA destroys an ordinary sword in the table above, so surviving it here is due to name1 on
// the one blade and to EGO_HOSTILE_TO_ALL in name2 on the other. The projection still returns
// true, because the caster saw and read something even though both objects stay.
TEST_F(project_objects, ArtifactsAndTheMadEgoAreUnaffected)
{
    open_level();
    place("Ann", 20, 10);
    int kind = add_kind("Blade", TV_SWORD, 1);
    int art = drop(kind, 20, 20);
    o_list[art].name1 = 3;
    int ego = drop(kind, 20, 20, 2);
    o_list[ego].name2 = EGO_HOSTILE_TO_ALL;
    Players_real[1]->obj_vis[art] = Players_real[1]->obj_vis[ego] = 1;
    char a_name[OBJECT_NAME_LEN], e_name_text[OBJECT_NAME_LEN];
    // The names are built for player 1, the same reader as the messages, so that both sides of the
    // comparison describe the objects alike.
    describe_object(1, a_name, &o_list[art], 0, 0);
    describe_object(1, e_name_text, &o_list[ego], 0, 0);
    packet_capture cap;
    packet_capture_player = 1;
    EXPECT_TRUE(project(-1, 0, &here, 20, 20, 50, GF_MANA, PROJECT_ITEM | PROJECT_JUMP, ""));
    EXPECT_EQ(pile(20, 20).size(), 2u);
    // The ego pile was dropped last and is reported first: the newest object lies at the head of
    // the pile and the walk starts there. Its number of 2 gives "are", the single artifact gives
    // "is".
    EXPECT_EQ(parse_sent(cap.bytes()).messages,
              (std::vector<std::string>{std::string("The ") + e_name_text + " are unaffected!",
                                        std::string("The ") + a_name + " is unaffected!"}));
}

// The scroll burns although obj_vis was never set for it. The false result thus means that the
// caster noticed nothing, not that nothing happened, and callers must not read it as "no object
// was changed".
TEST_F(project_objects, AnUnawareCasterReadsNothing)
{
    open_level();
    place("Ann", 20, 10);
    drop(add_kind("Scroll", TV_SCROLL, 1), 20, 20);
    packet_capture cap;
    packet_capture_player = 1;
    EXPECT_FALSE(project(-1, 0, &here, 20, 20, 50, GF_FIRE, PROJECT_ITEM | PROJECT_JUMP, ""));
    EXPECT_TRUE(pile(20, 20).empty());
    EXPECT_TRUE(parse_sent(cap.bytes()).messages.empty());
}

TEST_F(project_objects, APileRecordedElsewhereIsLeftAlone)
{
    open_level();
    int o = drop(add_kind("Scroll", TV_SCROLL, 1), 20, 20);
    // The grid's pile still leads to the object, but the object now claims row 21. With the two
    // records in disagreement the object stage must neither destroy it nor report a change, even
    // for GF_MANA.
    o_list[o].iy = 21;
    EXPECT_FALSE(project_on_objects(0, 0, 0, &here, 20, 20, 50, GF_MANA));
    EXPECT_EQ(pile(20, 20), std::vector<int>{o});
}

// The potion is dropped last, so it heads the pile and is the first to burn. Ring and scroll both
// ignore fire, which leaves the potion's own burst as the one thing that can remove them. That
// burst empties the pile while the outer walk is still in it, so the walk must not go on to
// objects that are already gone.
TEST_F(project_objects, ABurstThatDestroysTheRestOfThePileEndsTheWalk)
{
    open_level();
    place("Ann", 20, 10);
    int ring = drop(add_kind("Ring", TV_RING, 1, TR3_IGNORE_FIRE), 20, 20);
    int scroll = drop(add_kind("Scroll", TV_SCROLL, 1, TR3_IGNORE_FIRE), 20, 20);
    int potion = drop(add_kind("Potion", TV_POTION, SV_POTION_DETONATION), 20, 20);
    for (int o : {ring, scroll, potion})
        Players_real[1]->obj_vis[o] = 1;
    packet_capture cap;
    packet_capture_player = 1;
    project(-1, 0, &here, 20, 20, 50, GF_FIRE, PROJECT_ITEM | PROJECT_JUMP, "");
    EXPECT_TRUE(pile(20, 20).empty());
    std::vector<std::string> said = parse_sent(cap.bytes()).messages;
    // The order shows the nesting: first the fire's message for the potion, then two from the
    // burst inside it. A walk that carried on over the removed objects could add more.
    ASSERT_EQ(said.size(), 3u);
    EXPECT_TRUE(ends_with(said[0], " evaporates!"));
    EXPECT_TRUE(ends_with(said[1], " is pulverized!"));
    EXPECT_TRUE(ends_with(said[2], " is pulverized!"));
}

TEST_F(project_objects, ChangesWithoutDestruction)
{
    open_level();
    place("Ann", 20, 10);
    int sword_kind = add_kind("Blade", TV_SWORD, 1);
    k_info[sword_kind].to_h = 2;
    // The kind's to_h of 2 is the floor and the sword starts one above it, so the first
    // disenchantment has exactly one point to take.
    int sword = drop(sword_kind, 20, 20);
    o_list[sword].to_h = 3;
    o_list[sword].to_d = 0;
    o_list[sword].pval = 2;
    o_list[sword].timeout = 9;
    int staff = drop(add_kind("Staff", TV_STAFF, 1), 21, 20);
    o_list[staff].pval = 7;
    int rod = drop(add_kind("Rod", TV_ROD, 1), 22, 20);
    o_list[rod].pval = 7;
    // The three objects lie on separate grids and the radius is 0, so each is struck once. The
    // sword goes from to_h 3 to 2, pval 2 to 1 and timeout 9 to 4, which is half rounded down; the
    // staff loses all 7 charges at once, while the rod keeps its pval.
    for (int y : {20, 21, 22})
        project(0, 0, &here, y, 20, 50, GF_DISENCHANT, PROJECT_ITEM, "");
    EXPECT_EQ(o_list[sword].to_h, 2);
    EXPECT_EQ(o_list[sword].to_d, 0);
    EXPECT_EQ(o_list[sword].pval, 1);
    EXPECT_EQ(o_list[sword].timeout, 4);
    EXPECT_EQ(o_list[staff].pval, 0);
    EXPECT_EQ(o_list[rod].pval, 7);
    project(0, 0, &here, 20, 20, 50, GF_DISENCHANT, PROJECT_ITEM, "");
    EXPECT_EQ(o_list[sword].to_h, 2);   // not below the kind's own

    int chest = drop(add_kind("Chest", TV_CHEST, 1), 23, 20);
    o_list[chest].pval = 5;
    Players_real[1]->obj_vis[chest] = 1;
    packet_capture cap;
    packet_capture_player = 1;
    EXPECT_TRUE(project(-1, 0, &here, 23, 20, 50, GF_KILL_TRAP, PROJECT_ITEM | PROJECT_JUMP, ""));
    // Disarming negates the chest's pval instead of clearing it, so the 5 can still be read from
    // the -5.
    EXPECT_EQ(o_list[chest].pval, -5);
    EXPECT_TRUE(o_list[chest].ident & IDENT_KNOWN);
    EXPECT_EQ(parse_sent(cap.bytes()).messages, std::vector<std::string>{"Click!"});

    // A nexus move carries the object off; one whose drop finds the object
    // list full leaves it where it was.
    int moves = drop(sword_kind, 24, 20);
    project(0, 0, &here, 24, 20, 50, GF_NEXUS, PROJECT_ITEM, "");
    EXPECT_TRUE(pile(24, 20).empty());
    // The old slot is empty after the move, so an index held from before a nexus blast must not be
    // used as if it still named the object.
    EXPECT_EQ(o_list[moves].k_idx, 0);
    int stays = drop(sword_kind, 24, 20);
    // The object has to be dropped before this, while a slot is still free. The loop then gives
    // every unused slot from 1 up a kind, so the move finds no room for the object it wants to
    // drop and the original must survive.
    o_max = MAX_O_IDX;
    for (int i = 1; i < MAX_O_IDX; i++)
        if (!o_list[i].k_idx)
            o_list[i].k_idx = (int16_t)sword_kind;   // taken, lying nowhere
    project(0, 0, &here, 24, 20, 50, GF_NEXUS, PROJECT_ITEM, "");
    EXPECT_EQ(pile(24, 20), std::vector<int>{stays});
}

TEST_F(project_objects, EveryShatteredPotionBurstsWithItsRadius)
{
    // sval and radius; 0: the potion releases nothing.
    const std::pair<int, int> cases[] = {
        {0, 0},  {1, 0},  {3, 0},  {4, 1},  {5, 2},  {6, 2},  {7, 1},  {8, 0},  {9, 1},
        {10, 0}, {11, 2}, {12, 0}, {13, 2}, {14, 0}, {15, 1}, {16, 1}, {17, 2}, {18, 2},
        {19, 1}, {20, 1}, {21, 2}, {22, 3}, {23, 1}, {24, 0}, {27, 0}, {28, 3}, {29, 2},
        {30, 0}, {32, 1}, {33, 1}, {34, 2}, {35, 2}, {36, 2}, {37, 1}, {38, 2}, {39, 1},
        {40, 0}, {42, 1}, {43, 2}, {44, 2}, {45, 1}, {46, 1}, {47, 2}, {48, 1}, {49, 2},
        {50, 2}, {51, 1}, {52, 1}, {53, 2}, {54, 0}, {55, 1}, {56, 0}, {59, 2}, {60, 0},
        {61, 2}, {62, 0}, {255, 0},
    };
    open_level();
    onlooker("Ann", 20, 10);
    for (auto [sval, rad] : cases) {
        SCOPED_TRACE(sval);
        // The counter is global to the rows and must be cleared before each burst, or a row of
        // radius 0 would see the animations of earlier rows.
        bolt_anim_count = 0;
        packet_capture cap;
        packet_capture_player = 1;
        project_shattered_potion(PROJECTOR_POTION, &here, 20, 40, sval);
        std::vector<map_grid_sent> g = glyphs_of(parse_sent(cap.bytes()));
        EXPECT_EQ(bolt_anim_count, rad ? 1 : 0);
        // A burst in the open covers dist_count[rad] grids, and the onlooker must be sent each of
        // them. The comparison fails both for a wrong radius and for a burst that is not shown in
        // full.
        EXPECT_EQ((int)g.size(), rad ? dist_count[rad] : 0);
    }
}

TEST_F(project_objects, TheDetonationPotionWakesMonstersWithinForty)
{
    open_level();
    // The burst is at column 40, so the monsters stand 39 and 40 columns off. The first wakes and
    // the second sleeps on: the limit of forty is itself outside the range.
    int near = add_monster(here, 20, 79), far = add_monster(here, 20, 80);
    monster_list[near].sleep = monster_list[far].sleep = 50;
    project_shattered_potion(PROJECTOR_POTION, &here, 20, 40, SV_POTION_DETONATION);
    EXPECT_EQ(monster_list[near].sleep, 0);
    EXPECT_EQ(monster_list[far].sleep, 50);
    // The first burst cleared this sleep, so it is set again before sval 23. That potion also
    // bursts, with radius 1, yet wakes nobody, so waking belongs to the detonation and not to
    // bursts in general.
    monster_list[near].sleep = 50;
    project_shattered_potion(PROJECTOR_POTION, &here, 20, 40, 23);
    EXPECT_EQ(monster_list[near].sleep, 50);
}

} // namespace
