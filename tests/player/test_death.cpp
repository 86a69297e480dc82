// A character's death: survived, a fruit bat, a ghost or the end; what he
// leaves behind; and that the end comes once.
#include "death_fixture.h"

#include "core/mind_link.h"
#include "core/protocol.h"
#include "magic/effects.h"
#include "object/house.h"
#include "object/object_kind.h"
#include "world/feature.h"

#include <ctime>

namespace {

// The class adds nothing to DeathWorld. GoogleTest takes the name of the fixture class as the
// suite name, so these tests run and filter as Death.*.
class Death : public DeathWorld {};

// Where the death of a character on the surface or in a kind of dungeon
// leads: a ghost, or the end.
TEST_F(Death, GhostOrTheEndByModeAndPlace)
{
    // The flags do double duty: 0 means he dies on the surface. The plain dungeon row therefore
    // needs some flag that isn't 0, and takes one that must not change the outcome.
    struct row {
        const char *what;
        uint8_t mode;
        uint32_t dungeon_flags2;   // 0: on the surface
        bool ghost_before;
        bool ends;
    } rows[] = {
        {"plain on the surface", 0, 0, false, false},
        {"no-ghost mode", MODE_NO_GHOST, 0, false, true},
        {"iron dungeon", 0, DF2_IRON, false, true},
        {"hell dungeon", 0, DF2_HELL, false, true},
        {"plain in a plain dungeon", 0, DF2_NO_ENTRY_FLOAT, false, false},
        {"a ghost dies again", 0, 0, true, true},
    };
    for (const row &r : rows) {
        afresh();
        // The distance of r from the start of rows is the row's index, so the names run from Valea
        // to Valef and the lookups by name can't meet another row's character. This holds only
        // while r is a reference into the array; a copy would break the subtraction.
        std::string name = std::string("Vale") + (char)('a' + (&r - rows));
        player_type *p = victim(name.c_str());
        p->mode = r.mode;
        p->ghost = r.ghost_before;
        worldpos where = town;
        if (r.dungeon_flags2) {
            // The flags belong to the sector's dungeon, not to the floor or the character, so they
            // are set before the death and cleared at the end of the row.
            wild_grid[sector.wy][sector.wx].dungeon->flags2 = r.dungeon_flags2;
            where = floor_at(3);
            move_to(1, where);
        }
        // Only the difference is checked, so score lines already there do no harm.
        int before = score_entries();
        kill_player(1);
        int at = index_of(name.c_str());
        // index_of() gives 0 for a name that is not in the player table. The rows that end are
        // checked by name alone, and p is read again only where he is still in the table.
        EXPECT_EQ(at == 0, r.ends) << r.what;
        EXPECT_EQ(score_entries() - before, r.ends ? 1 : 0) << r.what;
        if (r.ends) {
            EXPECT_TRUE(save_says_dead(name.c_str())) << r.what;
            EXPECT_EQ(lookup_player_id(name.c_str()), 0) << r.what;
        } else {
            EXPECT_EQ(p->ghost, 1) << r.what;
            EXPECT_EQ(p->death, 0) << r.what;
            EXPECT_EQ(p->chp, p->mhp) << r.what;
        }
        wild_grid[sector.wy][sector.wx].dungeon->flags2 = 0;
    }
}

TEST_F(Death, ANewGhostLeavesBonesAndFindsTheNote)
{
    player_type *p = victim("Osric");
    give(p, 0, TV_POTION, 1, 2);
    kill_player(1);
    ASSERT_EQ(p->ghost, 1);
    // One rib and three under the skull's sval make four bones, the same four that
    // ANewcomerLosesEverything expects as the whole of what lies on the floor.
    EXPECT_EQ(floor_count(town, TV_CURIOSITY, SV_CURIOSITY_RIB, "# of Osric"), 1);
    EXPECT_EQ(floor_count(town, TV_CURIOSITY, SV_CURIOSITY_SKULL, "# of Osric"), 3);
    int notes = 0;
    // The note may land in any pack slot, so the whole pack is searched, and the count shows that
    // there is exactly one. It must carry his own id as its owner.
    for (int i = 0; i < INVEN_PACK; i++)
        if (p->inventory[i].tval == TV_PARCHMENT && p->inventory[i].sval == SV_PARCHMENT_BEYOND_VEIL) {
            notes++;
            EXPECT_EQ(p->inventory[i].owner, p->id);
            EXPECT_EQ(p->inventory[i].level, 1);
        }
    EXPECT_EQ(notes, 1);
    std::string said = told(1);
    EXPECT_NE(said.find("You have been killed by a test goblin."), std::string::npos);
    // The number in brackets is the character's level: victim() without a second argument makes
    // him level 10, while the Champion made with 50 is logged as (50).
    EXPECT_NE(log_text().find("Osric (10) was killed by a test goblin for 5 damage at 32, 32, 0.\n"),
              std::string::npos);
}

TEST_F(Death, TheEndIsToldToAllAndTheLogSaysWhoReallyDidIt)
{
    player_type *p = victim("Ulla");
    add_character("Witness");
    p->mode = MODE_NO_GHOST;
    // The two causes are made different so that the texts show which is used where: the broadcast
    // and the first log line name died_from, and the second log line, in brackets, names
    // really_died_from.
    std::snprintf(p->died_from, sizeof p->died_from, "%s", "It");
    std::snprintf(p->really_died_from, sizeof p->really_died_from, "%s", "an invisible thing");
    // This number is the damage in the log line, where other deaths here show 5. The broadcast
    // then says "vaporized" while the log still says "killed".
    p->deathblow = 500;
    kill_player(1);
    // The literal is cut after \xff because a hex escape takes in every hex digit that follows:
    // "\xffa" would be read as one escape with the value 0xffa, not as a byte and the letter a.
    // The compiler joins the pieces again.
    EXPECT_TRUE(heard(2, "\xff" "a**\xff" "rUlla (10) was vaporized and destroyed by It.\xff" "a**"));
    std::string log = log_text();
    EXPECT_NE(log.find("Ulla (10) was killed and destroyed by It for 500 damage at 32, 32, 0.\n"),
              std::string::npos);
    EXPECT_NE(log.find("(Ulla was really killed and destroyed by an invisible thing.)\n"),
              std::string::npos);

    // Insanity ends any character, ghost or not.
    afresh();
    // His mode is left alone, so by the table in GhostOrTheEndByModeAndPlace he would become a
    // ghost; the cause of death alone must end him.
    player_type *q = victim("Mad");
    add_character("Onlooker");
    std::snprintf(q->died_from, sizeof q->died_from, "%s", "Insanity");
    std::snprintf(q->really_died_from, sizeof q->really_died_from, "%s", "a mind flayer");
    kill_player(1);
    EXPECT_EQ(index_of("Mad"), 0);
    EXPECT_TRUE(heard(2, "\xff" "a**\xff" "rMad (10) was destroyed by \xff" "mInsanity\xff" "r.\xff" "a**"));
    EXPECT_NE(log_text().find("(Mad was really destroyed by a mind flayer.)\n"), std::string::npos);

    // A ghost's end.
    afresh();
    player_type *g = victim("Wisp");
    add_character("Seer");
    g->ghost = 1;
    kill_player(1);
    std::string seen = told(2);
    EXPECT_NE(seen.find("\xff" "a**\xff" "rWisp's (10) ghost was destroyed by a test goblin.\xff" "a**"),
              std::string::npos);
    EXPECT_NE(log_text().find("Wisp's (10) ghost was destroyed by a test goblin for 5 damage on 32, 32, 0.\n"),
              std::string::npos);
    // The leave was told in the words of the death, not as a plain leave.
    EXPECT_EQ(seen.find("has left the game"), std::string::npos);
}

TEST_F(Death, SurvivedDeaths)
{
    // The amulet of life saving works once and is gone.
    player_type *p = victim("Lucky");
    give(p, INVEN_NECK, TV_AMULET, SV_AMULET_LIFE_SAVING);
    // Sanity below zero must come back to 0, while hit points come back to their maximum.
    p->csane = -3;
    int y = p->py, x = p->px;
    kill_player(1);
    EXPECT_EQ(p->death, 0);
    EXPECT_EQ(p->ghost, 0);
    EXPECT_EQ(p->chp, p->mhp);
    EXPECT_EQ(p->csane, 0);
    EXPECT_EQ(p->inventory[INVEN_NECK].k_idx, 0);
    // Either coordinate is enough, since a move to another grid can leave one of them as it was.
    EXPECT_TRUE(p->py != y || p->px != x);
    EXPECT_TRUE(heard(1, "Your amulet shatters into pieces!"));
    // The first death was cleared when he survived, so a new one is set by hand on the same
    // character. He becomes a ghost this time, which shows that the amulet no longer protects him.
    p->death = 1;
    p->chp = -1;
    kill_player(1);
    EXPECT_EQ(p->ghost, 1);

    // A secured floor sends him up, poorer.
    afresh();
    wild_grid[sector.wy][sector.wx].dungeon->flags2 = DF2_NO_DEATH;
    worldpos deep = floor_at(5);
    player_type *s = victim("Safe", 20);
    move_to(1, deep);
    // The price is a fifth: 1000 gold becomes 800, and 10000 experience becomes 8000. Both max_exp
    // and exp are set, as both must fall.
    s->au = 1000;
    s->max_exp = s->exp = 10000;
    kill_player(1);
    EXPECT_EQ(s->death, 0);
    EXPECT_EQ(s->ghost, 0);
    EXPECT_EQ(s->au, 800);
    EXPECT_EQ(s->max_exp, 8000);
    EXPECT_EQ(s->exp, 8000);
    EXPECT_EQ(s->new_level_method, 7);
    // The position has the same sector with depth 0, so he is sent to the surface above the
    // dungeon he died in.
    EXPECT_EQ(s->recall_pos, (worldpos{sector.wx, sector.wy, 0}));
    EXPECT_TRUE(heard(1, "You die.. but your life was secured here!"));
    wild_grid[sector.wy][sector.wx].dungeon->flags2 = 0;

    // The tournament's dungeon gives him back to the arena.
    afresh();
    player_type *t = victim("Fighter");
    t->global_event_progress = TOURNEY_IN_DUNGEON;
    kill_player(1);
    EXPECT_EQ(t->death, 0);
    EXPECT_EQ(t->ghost, 0);
    EXPECT_EQ(t->hostile_to_all, 1);
    EXPECT_EQ(t->global_event_progress, TOURNEY_IN_ARENA);
    EXPECT_EQ(t->new_level_method, 5);
    EXPECT_NE(log_text().find("DEBUG_TOURNEY: player Fighter revived.\n"), std::string::npos);

    // A potion of the fruit bat makes one, even of a character whose death
    // would be final.
    afresh();
    player_type *b = victim("Batty");
    // With this mode alone he would be gone for good, so the change into a bat has to be decided
    // before the final death is.
    b->mode = MODE_NO_GHOST;
    b->fruit_bat = -1;
    add_character("Watcher");
    std::snprintf(b->died_from, sizeof b->died_from, "%s", "a potion of Chauve-Souris");
    kill_player(1);
    EXPECT_EQ(index_of("Batty"), 1);
    EXPECT_EQ(b->fruit_bat, 2);
    EXPECT_EQ(b->ghost, 0);
    EXPECT_EQ(b->death, 0);
    EXPECT_TRUE(heard(2, "Batty was turned into a fruit bat by a potion of Chauve-Souris!"));
}

// The amulet that refuses death leaves no death pending to be run again on
// every tick, and no refused retirement half done.
TEST_F(Death, TheHermitsAmuletRefusesDeathOnce)
{
    player_type *p = victim("Hermit");
    give(p, INVEN_NECK, TV_AMULET, SV_AMULET_HERMIT);
    kill_player(1);
    EXPECT_EQ(p->death, 0);
    EXPECT_EQ(p->ghost, 0);
    // Refusing must leave all three as they were: his place in the table, alive and death. A
    // retirement stopped halfway could keep the name there and still have changed the flags.
    player_retire(1);
    EXPECT_EQ(index_of("Hermit"), 1);
    EXPECT_EQ(p->alive, 1);
    EXPECT_EQ(p->death, 0);
}

TEST_F(Death, SuicideAndTheQuickSuicideBan)
{
    // A ban needs both a recent entry and no experience. 30 seconds with 0 experience is banned;
    // 61 seconds with 0, or 30 seconds with 5, is not. The rows leave open where between 30 and 61
    // the limit lies.
    struct row {
        time_t seen_ago;
        int32_t max_exp;
        bool banned;
    } rows[] = {{30, 0, true}, {61, 0, false}, {30, 5, false}};
    for (const row &r : rows) {
        afresh();
        clear_bans();
        std::string name = std::string("Quitter") + (char)('a' + (&r - rows));
        player_type *p = victim(name.c_str());
        add_character("Bystander");
        // victim() hands back a character whose death is already pending. It is cleared so that
        // player_retire() meets a living one and the leave counts as a suicide.
        p->death = 0;
        p->max_exp = r.max_exp;
        conns[1].addr = string_duplicate("10.1.2.3");
        // entry() gives a read-only view of his record in the name table, so the const is cast
        // away to set the last login back by seen_ago seconds.
        hash_entry *e = const_cast<hash_entry *>(entry(p));
        e->laston = std::time(nullptr) - r.seen_ago;
        cfg.quit_ban_mode = 1;
        int before = score_entries();
        player_retire(1);
        EXPECT_EQ(index_of(name.c_str()), 0) << r.seen_ago;
        EXPECT_EQ(score_entries() - before, 1) << r.seen_ago;
        EXPECT_EQ(is_address_banned("10.1.2.3"), r.banned) << r.seen_ago;
        // D is a hex digit, so it too must stand apart from \xff. The two literals are joined
        // before the + is applied, so the sum starts with one literal and a std::string.
        EXPECT_TRUE(heard(2, "\xff" "D" + name + " committed suicide.")) << r.seen_ago;
        EXPECT_TRUE(save_says_dead(name.c_str())) << r.seen_ago;
    }
    // Quittera is the name from the first row, so its line has to be in the log still after the
    // later rows have called afresh().
    EXPECT_NE(log_text().find("Quittera (10) committed suicide.\n"), std::string::npos);
}

TEST_F(Death, AWinnerRetires)
{
    player_type *p = victim("Champion", 50);
    add_character("Crowd");
    p->death = 0;
    p->total_winner = 1;
    player_retire(1);
    EXPECT_EQ(index_of("Champion"), 0);
    // Here \xff and the next letter can share a literal, because v is not a hex digit and ends the
    // escape.
    EXPECT_TRUE(heard(2, "\xffvThe unbeatable Champion has retired to a warm, sunny climate."));
    EXPECT_NE(log_text().find("Champion (50) committed suicide. (Retirement)\n"), std::string::npos);
}

// A permanent death is carried out once, whoever asks again: the tick's two
// passes give one score line, one character less, one abandoned quest.
TEST_F(Death, APermanentDeathRunsOnce)
{
    player_type *p = victim("Once");
    add_character("Other");
    p->mode = MODE_NO_GHOST;
    int before = score_entries();
    // The inner loop counts down because a final death shortens the table while it is being
    // walked. Other is looked at as 2, then Once is removed as 1 and Other moves to slot 1. The
    // second pass finds only Other, with no death pending, and must do nothing.
    for (int pass = 0; pass < 2; pass++)
        for (int i = NumPlayers; i >= 1; i--)
            if (Players_real[i]->death)
                kill_player(i);
    EXPECT_EQ(NumPlayers, 1);
    EXPECT_STREQ(Players_real[1]->name, "Other");
    EXPECT_EQ(score_entries() - before, 1);
    EXPECT_EQ(Players_real[1]->death, 0);

    // Without a connection he leaves the table all the same.
    afresh();
    player_type *q = victim("Unlinked");
    q->mode = MODE_NO_GHOST;
    // With no connection to close, the removal can't depend on one being torn down.
    q->conn = -1;
    kill_player(1);
    EXPECT_EQ(NumPlayers, 0);
    EXPECT_TRUE(save_says_dead("Unlinked"));
}

// A blow dealt, then the connection gone before the tick: the death is
// carried out at the leave, and the save says so.
TEST_F(Death, LeavingWithADeathPendingDoesNotEscapeIt)
{
    player_type *p = victim("Runner");
    // kill_player() is not called here: victim() left the death pending, and closing the
    // connection has to carry it out before the character is saved.
    destroy_connection(p->conn, "gone");
    EXPECT_EQ(NumPlayers, 0);
    // He became a ghost and was saved as one, not dead.
    int slot = 1;
    // The table is empty now, so a fresh record is put in slot 1 by hand and the save is read into
    // it. The name has to be filled in first, since the file's base name and the load go by it.
    player_type *q = alloc_player_record();
    set_player_slot(slot, q);
    std::snprintf(q->name, sizeof q->name, "%s", "Runner");
    ASSERT_TRUE(set_player_basename(slot, true, nullptr));
    ASSERT_TRUE(load_player(slot, nullptr));
    EXPECT_TRUE(character_loaded);
    EXPECT_EQ(q->ghost, 1);
    // The record was made by hand and is given back by hand. The slot is cleared as well, or it
    // would keep a pointer to freed memory.
    free_player_record(q);
    set_player_slot(slot, nullptr);
}

// The partner of a binding mind link dies with him, once; bypass_invuln is
// back to what it was.
TEST_F(Death, TheMindLinkPartnerDiesToo)
{
    player_type *a = victim("Holder");
    player_type *b = fighter("Partner", 10);
    b->alive = 1;
    b->mhp = b->chp = 50;
    b->store_num = -1;
    // The link is set on both sides and holds the partner's id, not his slot in the table. Both
    // sides carry LINKF_NEEDS_PARTNER.
    a->esp_link = b->id;
    a->esp_link_type = 1;
    a->esp_link_flags = LINKF_NEEDS_PARTNER;
    b->esp_link = a->id;
    b->esp_link_type = 1;
    b->esp_link_flags = LINKF_NEEDS_PARTNER;
    bypass_invuln = 0;
    kill_player(1);
    EXPECT_EQ(bypass_invuln, 0);
    EXPECT_EQ(a->ghost, 1);
    // The holder's death only marks the partner as dead, with the same cause; he is no ghost until
    // kill_player(2) carries it out. Both links are already cut by then, so his death finds no way
    // back to the holder.
    EXPECT_EQ(b->death, 1);
    EXPECT_STREQ(b->died_from, "a test goblin");
    EXPECT_EQ(a->esp_link, 0);
    EXPECT_EQ(b->esp_link, 0);
    kill_player(2);
    EXPECT_EQ(b->ghost, 1);
    // The holder's new ghost is untouched by the partner's death.
    EXPECT_EQ(a->death, 0);
    EXPECT_EQ(a->chp, a->mhp);
}

TEST_F(Death, GoldLeftByAmount)
{
    // 50001 is still left whole and 500000 is halved; the rows don't fix where between them the
    // change comes. The odd 500001 also gives 250000, as the half coin is dropped. Two billion is
    // close to the top of int32_t, so doubling it on the way would overflow.
    struct row {
        int32_t au, left;
    } rows[] = {{1000, 1000},       {50000, 50000},         {50001, 50001},
                {500000, 250000},   {500001, 250000},       {2000000000, 1000000000},
                {0, 0}};
    for (const row &r : rows)
        EXPECT_EQ(death_gold_left(r.au), r.left) << r.au;

    player_type *p = victim("Rich", 20);
    p->au = 500000;
    kill_player(1);
    EXPECT_EQ(p->au, 0);
    EXPECT_EQ(floor_count(town, TV_GOLD, SV_GOLD_GOLD), 1);
    bool found = false;
    // Objects are counted from 1, and a k_idx of 0 marks an unused entry. A gold object keeps its
    // amount in pval, so 500000 carried must show as 250000 here.
    for (int i = 1; i < o_max; i++)
        if (o_list[i].k_idx && o_list[i].tval == TV_GOLD) {
            EXPECT_EQ(o_list[i].pval, 250000);
            found = true;
        }
    EXPECT_TRUE(found);
}

TEST_F(Death, ANewcomerLosesEverything)
{
    // At level 4 neither gold, pack nor equipment is dropped, whereas the characters of level 20
    // and 30 in the tests below and above leave theirs behind.
    player_type *p = victim("Newbie", 4);
    p->au = 5000;
    give(p, 0, TV_POTION, 1, 4);
    give(p, INVEN_BODY, TV_SOFT_ARMOR, 1);
    kill_player(1);
    ASSERT_EQ(p->ghost, 1);
    EXPECT_EQ(p->au, 0);
    // Only the bones lie on the floor.
    EXPECT_EQ(floor_count(town), 4);
    EXPECT_EQ(floor_count(town, TV_GOLD), 0);
}

// With many belongings, at most four of the pack and one of the equipment
// are lost; everything else lies on the floor.
TEST_F(Death, AtMostFourPackAndOneEquipmentLosses)
{
    const int worn[] = {INVEN_WIELD, INVEN_BOW, INVEN_LEFT, INVEN_RIGHT,
                        INVEN_LITE, INVEN_BODY, INVEN_OUTER, INVEN_ARM, INVEN_HEAD,
                        INVEN_HANDS, INVEN_FEET, INVEN_TOOL};
    for (int round = 0; round < 6; round++) {
        afresh();
        // Which belongings are lost is a matter of chance. A fixed seed for each round, 100 to
        // 105, makes a failure repeatable, and the round number is printed with it.
        rand_seed_table(100 + round);
        player_type *p = victim("Hoarder", 30);
        for (int i = 0; i < 20; i++)
            give(p, i, TV_FLASK, 0).owner = p->id;
        for (int s : worn)
            if (s != INVEN_NECK)
                give(p, s, TV_SOFT_ARMOR, 1);
        kill_player(1);
        int dropped = 0;
        for (int i = 1; i < o_max; i++)
            if (o_list[i].k_idx && o_list[i].tval != TV_CURIOSITY) {
                // Pieces are summed, not objects, because equal flasks may lie together as one
                // stack. The bones are left out by their tval.
                dropped += o_list[i].number;
                EXPECT_EQ(o_list[i].keep_on_floor, 1);
                EXPECT_EQ(o_list[i].owner, 0);
            }
        EXPECT_GE(dropped, 20 - 4 + 11 - 1) << round;
        EXPECT_LE(dropped, 31) << round;
    }
}

TEST_F(Death, ABelongingWithNoRoomNearTheBodyFallsElsewhere)
{
    player_type *p = victim("Walled", 20);
    level_cave c = find_level_cave(&town);
    // This walls in the 9 by 9 square around him, his own grid included. The test for y and x
    // above 0 keeps the loop off grids with a row or column of 0 or less.
    for (int y = p->py - 4; y <= p->py + 4; y++)
        for (int x = p->px - 4; x <= p->px + 4; x++)
            if (y > 0 && x > 0)
                set_grid_feature(c, y, x, TEST_WALL);
    // At most four of five are lost: one at least falls, far from the body.
    for (int i = 0; i < 5; i++)
        give(p, i, TV_POTION, (uint8_t)i, 1);
    // The place is noted before the death, since distances are measured from where the body fell
    // and not from where the ghost may be.
    int y = p->py, x = p->px;
    kill_player(1);
    ASSERT_EQ(p->ghost, 1);
    EXPECT_GE(floor_count(town, TV_POTION), 1);
    for (int i = 1; i < o_max; i++) {
        if (o_list[i].k_idx && o_list[i].tval == TV_POTION) {
            // A grid lies outside the walled square as soon as one axis is more than 4 away: 5
            // down and 0 across is outside, 4 and 4 is still inside.
            EXPECT_TRUE(std::abs(o_list[i].iy - y) > 4 || std::abs(o_list[i].ix - x) > 4);
        }
    }
}

TEST_F(Death, ArtifactsAreReleased)
{
    // The dead hoarder's artifact returns to the pool.
    int a = 0;
    // The search takes the first artifact that has a base kind to make the object from. Here a is
    // both the result and the stop signal, so 0 means none was found and the assertion ends the
    // test.
    for (int i = 1; i < MAX_A_IDX && !a; i++)
        if (a_info[i].tval && find_kind_index(a_info[i].tval, a_info[i].sval) && i != 34 && i != 111)
            a = i;
    ASSERT_NE(a, 0);
    cfg.anti_arts_hoard = 1;
    player_type *p = victim("Keeper", 30);
    p->death = 0;
    object_type &o = give(p, 0, a_info[a].tval, a_info[a].sval);
    o.name1 = (uint8_t)a;
    // The artifact is first marked as being in the world, so that the 0 after the retirement can
    // only come from its release.
    a_info[a].existing = 1;
    player_retire(1);
    EXPECT_EQ(a_info[a].existing, 0);
}

}  // namespace

namespace {

// These tests use the same world but call the steps around a death directly, such as resurrection
// and the release of houses, without going through kill_player().
class Leftovers : public DeathWorld {};

TEST_F(Leftovers, ResurrectionCostsExperienceByPower)
{
    // Power 0 or below costs 40 percent, and both 17 and 50 cost 33: 1000 becomes 600 or 670. The
    // loss is rounded down, not the remainder: 40 percent of 99999 is 39999.6, so 39999 is taken
    // and 60000 stays.
    struct row {
        int power;
        int32_t before, after;
    } rows[] = {{0, 1000000, 600000}, {50, 1000, 670}, {-5, 1000, 600}, {17, 200000, 134000},
                {0, 99999, 60000}};
    for (const row &r : rows) {
        afresh();
        player_type *p = victim("Risen");
        p->death = 0;
        p->ghost = 1;
        p->max_exp = p->exp = r.before;
        resurrect_player(1, r.power);
        EXPECT_EQ(p->ghost, 0) << r.power;
        EXPECT_EQ(p->max_exp, r.after) << r.power << " " << r.before;
        EXPECT_EQ(p->exp, r.after) << r.power << " " << r.before;
        EXPECT_TRUE(heard(1, "You feel life return to your body.")) << r.power;
    }

    // A dungeon master stays as he is.
    afresh();
    player_type *dm = victim("Master");
    dm->ghost = 1;
    // Only this flag sets him apart from the characters in the rows; he must stay a ghost and lose
    // no experience.
    dm->admin_dm = 1;
    dm->max_exp = 500;
    resurrect_player(1, 0);
    EXPECT_EQ(dm->ghost, 1);
    EXPECT_EQ(dm->max_exp, 500);
}

TEST_F(Leftovers, ResurrectionsAreCountedWithLives)
{
    cfg.lifes = 3;
    player_type *p = victim("Cat");
    p->lives = 4;
    const char *said[] = {"You have 1 resurrections left.", "You have no more resurrections left!",
                          "You have no more resurrections left!"};
    // The number told is lives less 2: from 4 the count drops to 3, and one is left. At 2 there
    // are none left, and a further call must not count below that.
    const int lives[] = {3, 2, 2};
    for (int i = 0; i < 3; i++) {
        p->ghost = 1;
        resurrect_player(1, 0);
        EXPECT_EQ(p->lives, lives[i]) << i;
        EXPECT_TRUE(heard(1, said[i])) << i;
    }

    // An everlasting character's lives never change.
    p->mode = MODE_EVERLASTING;
    p->lives = 4;
    resurrect_player(1, 0);
    EXPECT_EQ(p->lives, 4);
}

TEST_F(Leftovers, HousesGoByOwnerAndKindAndObjectsAreOrphaned)
{
    // A player and a party can have the same number, so a house is matched by number and kind
    // together. The third owner stays all zero, a house that nobody owns.
    house_owner_type owners[3] = {};
    owners[0] = {7, 7, OT_PLAYER, 1, 0, 0};
    owners[1] = {7, 7, 2, 1, 0, 0};   // a party of the same number
    house_type kept[4] = {};
    kept[0].owner_record = &owners[0];
    kept[1].owner_record = &owners[1];
    kept[2].owner_record = nullptr;   // no owner record: passed over
    kept[3].owner_record = &owners[2];
    // The global houses now points at an array on this test's stack, so it must be put back before
    // the test returns. The checks in between are EXPECT, which carry on after a failure; an
    // ASSERT would return early and leave the pointer dangling.
    house_type *saved = houses;
    int32_t saved_n = num_houses;
    houses = kept;
    num_houses = 4;
    // The party's houses go first, while the player with the same number 7 must keep his until the
    // second call names his kind.
    release_owned_houses(7, 2);
    EXPECT_EQ(owners[1].owner, 0u);
    EXPECT_EQ(owners[1].creator, 0u);
    EXPECT_EQ(owners[1].access_flags, 0);
    EXPECT_EQ(owners[0].owner, 7u);
    release_owned_houses(7, OT_PLAYER);
    EXPECT_EQ(owners[0].owner, 0u);
    houses = saved;
    num_houses = saved_n;

    int mine = pop_object_slot(), theirs = pop_object_slot();
    prepare_object(&o_list[mine], find_kind_index(TV_FLASK, 0));
    prepare_object(&o_list[theirs], find_kind_index(TV_FLASK, 0));
    o_list[mine].owner = 7;
    o_list[theirs].owner = 8;
    // Objects are matched by the exact id: 7 is orphaned and its neighbour 8 keeps its owner.
    orphan_player_objects(7);
    EXPECT_EQ(o_list[mine].owner, ORPHAN_OWNER);
    EXPECT_EQ(o_list[theirs].owner, 8);
}

}  // namespace
