// Monsters whose death does more than drop loot: successors, set pieces,
// fixed artifacts, and the victory over the final enemy.
#include "death_fixture.h"

#include "core/maintenance.h"
#include "core/tick.h"
#include "magic/project.h"
#include "object/ego.h"
#include "monster/monster_select.h"
#include "player/special_deaths.h"

namespace {

// Heroes are put on one deep floor, a monster is placed next to them, and its death routine is
// called directly without a fight. Most results are then read from the object list.
class SpecialDeaths : public DeathWorld {
protected:
    worldpos deep;

    void SetUp() override
    {
        DeathWorld::SetUp();
        // The base class has to be set up first, because floor_at() adds to its world.
        deep = floor_at(10);
    }

    // A level-lev fighter on the deep floor at (10, 10 + n).
    player_type *hero(const char *name, int lev)
    {
        player_type *p = fighter(name, lev);
        p->alive = 1;
        // A new character is last in the table, so NumPlayers is his index at this moment.
        move_to(NumPlayers, deep);
        return p;
    }

    // The sizes of the piles are added up, not the piles counted, so one pile of 15 gives 15. With
    // name1 left at -1, artifacts and plain objects count alike.
    int objects_of(int tval, int sval, int name1 = -1)
    {
        int n = 0;
        for (int i = 1; i < o_max; i++)
            if (o_list[i].k_idx && o_list[i].tval == tval && o_list[i].sval == sval &&
                (name1 < 0 || o_list[i].name1 == name1))
                n += o_list[i].number;
        return n;
    }
};

// Winning depends on each character's own level, party and floor. The levels 39 and 45 lie on
// either side of what is required, and the great drops come with a winner.
TEST_F(SpecialDeaths, TheFinalEnemyMakesWinnersOfTheStrongOnHisFloor)
{
    race(R_IDX_MORGOTH, "Morgoth, Lord of Darkness", 100).flags1 |= RF1_UNIQUE | RF1_DROP_CHOSEN;
    // With -1 no time limit is set for winners, which the checks on retire_timer and "tenure"
    // below rely on.
    cfg.retire_timer = -1;

    // Alone at level 39: nobody wins, nothing is left.
    hero("Almost", 39);
    int m = monster_by(1, R_IDX_MORGOTH);
    monster_death_set_pieces(1, m);
    EXPECT_EQ(Players_real[1]->total_winner, 0);
    EXPECT_EQ(objects_of(TV_HAFTED, SV_HAFTED_DEEP_MAUL), 0);
    EXPECT_EQ(objects_of(TV_CROWN, SV_CROWN_MASSIVE_IRON), 0);

    // His level-45 party member on the floor wins; one elsewhere does not.
    afresh();
    // The killer is too weak to win himself, so his friend's victory shows that each member is
    // judged apart. The indices are 1 for Killer, 2 for Friend and 3 for Away.
    player_type *k = hero("Killer", 39);
    player_type *friend_here = hero("Friend", 45);
    // fighter() is used instead of hero(), so this one is not moved to the deep floor although his
    // level would do.
    player_type *friend_away = fighter("Away", 45);
    k->party = friend_here->party = friend_away->party = 3;
    m = monster_by(1, R_IDX_MORGOTH);
    forget_all();
    monster_death_set_pieces(1, m);
    EXPECT_EQ(k->total_winner, 0);
    EXPECT_EQ(friend_here->total_winner, 1);
    EXPECT_EQ(friend_here->once_winner, 1);
    EXPECT_EQ(friend_away->total_winner, 0);
    EXPECT_EQ(friend_here->retire_timer, 0);
    std::string said = told(2);
    EXPECT_NE(said.find("\xffG*** CONGRATULATIONS ***"), std::string::npos);
    // The character's male flag is not set, so she is titled Queen. Victor below is male and in
    // MODE_HARD and becomes Emperor.
    EXPECT_NE(said.find("\xffGYou have won the game and are henceforth titled 'Queen!'"), std::string::npos);
    EXPECT_EQ(said.find("tenure"), std::string::npos);
    EXPECT_TRUE(heard(1, "\xffvFriend is henceforth known as Queen Friend"));
    // The count asks for the artifact number as well, so a plain maul of the same kind would not
    // do.
    EXPECT_EQ(objects_of(TV_HAFTED, SV_HAFTED_DEEP_MAUL, ART_GROND), 1);
    EXPECT_EQ(objects_of(TV_CROWN, SV_CROWN_MASSIVE_IRON, ART_MORGOTH), 1);
    EXPECT_NE(log_text().find("total_winner : Friend\n"), std::string::npos);

    // With a retire timer of 0 the winners retire once the kill is over, not
    // inside it.
    afresh();
    cfg.retire_timer = 0;
    player_type *w = hero("Victor", 50);
    w->male = 1;
    w->mode = MODE_HARD;
    m = monster_by(1, R_IDX_MORGOTH);
    monster_death_set_pieces(1, m);
    // He has won but still stands at his index: removing him during the death would pull the table
    // away from code that is still using the killer's index.
    EXPECT_EQ(index_of("Victor"), 1);
    EXPECT_EQ(w->total_winner, 1);
    EXPECT_TRUE(heard(1, "You have won the game and are henceforth titled 'Emperor'!"));
    retire_pending_winners();
    EXPECT_EQ(index_of("Victor"), 0);
    // The second call has no winner left to retire and an empty table, and must cope with both.
    retire_pending_winners();
}

TEST_F(SpecialDeaths, AFixedArtifactFallsOnlyWhileNoneExists)
{
    race(5, "Saruman of Many Colours", 60).flags1 |= RF1_UNIQUE | RF1_DROP_CHOSEN;
    hero("Slayer", 40);
    // The death is repeated forty times and the artifact must still be there once: after the first
    // drop its count of existing pieces holds back the others.
    for (int i = 0; i < 40; i++) {
        int m = monster_by(1, 5);
        monster_death_set_pieces(1, m);
        // The record is emptied by hand, so the next round starts without the dead one in the
        // list.
        monster_list[m].r_idx = 0;
    }
    EXPECT_EQ(objects_of(a_info[ART_EVENING_STAR].tval, a_info[ART_EVENING_STAR].sval,
                         ART_EVENING_STAR),
              1);
    EXPECT_EQ(a_info[ART_EVENING_STAR].existing, 1);
    for (int i = 1; i < o_max; i++) {
        if (o_list[i].name1 == ART_EVENING_STAR) {
            EXPECT_STREQ(interned_string(o_list[i].note), "Saruman of Many Colours");
        }
    }

    // Artifacts disabled: none.
    afresh();
    // The count is set back to 0, so that the disabled artifacts are the one thing left to prevent
    // a drop.
    a_info[ART_EVENING_STAR].existing = 0;
    cfg.arts_disabled = 1;
    hero("Slayer", 40);
    for (int i = 0; i < 20; i++) {
        int m = monster_by(1, 5);
        monster_death_set_pieces(1, m);
        monster_list[m].r_idx = 0;
    }
    EXPECT_EQ(a_info[ART_EVENING_STAR].existing, 0);
}

// Stormbringer's death goes through monster_death_specials() and the rider's through
// monster_death_set_pieces(), so each part has to call the right one of the two.
TEST_F(SpecialDeaths, NameKeyedDeaths)
{
    hero("Slayer", 40);
    race(6, "Stormbringer", 50);
    int m = monster_by(1, 6);
    monster_death_specials(1, m);
    // The loop below would pass without checking anything if no sword lay there, so the test stops
    // here in that case.
    ASSERT_EQ(objects_of(TV_SWORD, SV_SWORD_RUNEBLADE), 1);
    for (int i = 1; i < o_max; i++)
        if (o_list[i].k_idx && o_list[i].tval == TV_SWORD) {
            EXPECT_EQ(o_list[i].name2, EGO_HOSTILE_TO_ALL);
            EXPECT_TRUE(o_list[i].ident & IDENT_CURSED);
            // The bonus is rolled, so the test checks its bounds, 17 to 30, rather than one value.
            EXPECT_GE(o_list[i].to_h, 17);
            EXPECT_LE(o_list[i].to_h, 30);
        }

    // The dragon rider leaves scales, without magic.
    afresh();
    hero("Slayer", 40);
    race(7, "wyrm rider", 30).flags3 |= RF3_DRAGONRIDER;
    m = monster_by(1, 7);
    monster_death_set_pieces(1, m);
    int scales = objects_of(TV_JUNK, SV_JUNK_WYRM_SCALE);
    EXPECT_GE(scales, 10);
    EXPECT_LE(scales, 20);
}

// A successor of "the Dawn" comes near the killer with a clone value that
// never passes 100; with no floor near him, none comes.
TEST_F(SpecialDeaths, TheDawnsSuccessorsAndTheirCloneValue)
{
    race(8, "Warrior of the Dawn", 20).rarity = 1;
    // The race was just given its rarity, and the selection table has to be built again before a
    // successor can be drawn from it.
    build_table();
    hero("Slayer", 40);
    int came = 0;
    for (int i = 0; i < 40; i++) {
        int m = monster_by(1, 8);
        // 95 is near the limit, so a successor's raised value is expected to be held at 100
        // exactly.
        monster_list[m].clone = 95;
        monster_death_specials(1, m);
        monster_list[m].r_idx = 0;
        // The position is still readable after r_idx was cleared. The grid must be freed too, or
        // it would keep naming an empty record when the next monster is placed.
        find_level_cave(&deep)[monster_list[m].my][monster_list[m].mx].occupant = 0;
    }
    for (int i = 1; i < m_max; i++)
        if (monster_list[i].r_idx == 8) {
            came++;
            EXPECT_EQ(monster_list[i].clone, 100);
        }
    // A few of the forty may find no place, hence more than 30; no death brings more than one,
    // hence fewer than 41.
    EXPECT_GT(came, 30);
    EXPECT_LT(came, 40 + 1);

    // Walls all around but for his grid and the dead one's: no successor.
    afresh();
    // Successors left from the first part are of the same race and would be counted as new ones
    // below.
    reset_monster_list();
    build_table();
    player_type *p = hero("Walled", 40);
    level_cave c = find_level_cave(&deep);
    for (int y = 0; y < MAX_HGT; y++)
        for (int x = 0; x < MAX_WID; x++)
            if (y != p->py || (x != p->px && x != p->px + 1))
                set_grid_feature(c, y, x, TEST_WALL);
    int m = monster_by(1, 8);
    monster_death_specials(1, m);
    int others = 0;
    // The dead monster's own record is still in the list, so it is left out by its index.
    for (int i = 1; i < m_max; i++)
        if (monster_list[i].r_idx == 8 && i != m)
            others++;
    EXPECT_EQ(others, 0);
}

TEST_F(SpecialDeaths, AnExplodingBodysProjectionFollowsItsBlowEffect)
{
    // The last two rows have effects without a projection of their own, which fall back to
    // GF_MISSILE.
    struct row {
        int effect, type;
    } rows[] = {{RBE_POISON, GF_POIS},     {RBE_DISEASE, GF_POIS},   {RBE_UN_BONUS, GF_DISENCHANT},
                {RBE_FIRE, GF_FIRE},       {RBE_SHATTER, GF_ROCKET}, {RBE_HALLU, GF_CHAOS},
                {RBE_EAT_GOLD, GF_MISSILE}, {1, GF_MISSILE}};
    for (const row &r : rows)
        EXPECT_EQ(explosion_projection_type(r.effect), r.type) << r.effect;
}

}  // namespace

namespace {

class UniquesRise : public DeathWorld {};

// Once a minute a unique that a winner slew may rise again for him, unless it
// is a questor; with no unique among the races, the search ends.
TEST_F(UniquesRise, ForWinnersOnly)
{
    race(500, "Old Foe", 40).flags1 |= RF1_UNIQUE;
    cfg.unique_respawn_time = 0;
    cfg.fps = 60;
    // At 60 turns a second a minute has 3600 turns, and 25200 is seven whole minutes. The turn
    // does not advance between the calls, so each of them meets the once-a-minute work.
    turn = 60 * 60 * 7;
    player_type *w = fighter("Winner", 50);
    player_type *n = fighter("Plain", 30);
    w->total_winner = 1;
    w->r_killed[500] = 1;
    // Both have slain the same unique, so total_winner alone explains why one count is cleared and
    // the other stays.
    n->r_killed[500] = 1;
    timed_maintenance();
    EXPECT_EQ(w->r_killed[500], 0);
    EXPECT_EQ(n->r_killed[500], 1);
    EXPECT_TRUE(heard(1, "\xffvOld Foe rises from the dead!"));

    r_info[500].flags1 |= RF1_QUESTOR;
    w->r_killed[500] = 1;
    timed_maintenance();
    EXPECT_EQ(w->r_killed[500], 1);

    // No race is a unique now. The search draws at random and has to give up after a fixed number
    // of draws, or it would never end.
    r_info[500].flags1 = 0;
    timed_maintenance();
    EXPECT_NE(log_text().find("No unique race found in 10000 draws; none rises.\n"), std::string::npos);
}

}  // namespace
