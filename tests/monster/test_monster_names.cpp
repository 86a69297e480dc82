#include "make_fixture.h"

#include "core/connection.h"
#include "core/sockbuf.h"
#include "monster/monster_turns.h"
#include "monster/visibility.h"
#include "object/tval.h"
#include "player/bonuses.h"
#include "player/id_table.h"
#include "world/level_util.h"
#include "world/display.h"
#include "world/panel_index.h"
#include "world/view.h"

#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The monster world with playing connections whose queues live in memory,
// so the messages a player is sent can be read back.
class NamesTest : public MakeTest {
public:
    static constexpr int SLOTS = 8;
    connection_type conns[SLOTS] = {};
    connection_type *saved_connections = nullptr;
    int32_t saved_max = 0;

    void SetUp() override
    {
        MakeTest::SetUp();
        saved_connections = connections;
        saved_max = max_connections;
        connections = conns;
        max_connections = SLOTS;
    }
    void TearDown() override
    {
        for (connection_type &c : conns)
            sockbuf_cleanup(&c.reliable_queue);
        connections = saved_connections;
        max_connections = saved_max;
        MakeTest::TearDown();
    }
    // A player with a connection, seeing the whole level.
    player_type *viewer(const worldpos &w, int y, int x)
    {
        player_type *p = add_player(w, y, x);
        int slot = p->conn;
        connection_type *c = &conns[slot];
        sockbuf_init(&c->reliable_queue, -1, QUEUE_BUF_SIZE, SOCKBUF_READABLE | SOCKBUF_WRITABLE | SOCKBUF_LOCKED);
        c->state = CS_PLAY;
        c->conn_id = slot;
        player_of_conn_id[slot] = NumPlayers;
        p->panel_row_min = 0;
        p->panel_row_max = MAX_HGT - 1;
        p->panel_col_min = 0;
        p->panel_col_max = MAX_WID - 1;
        return p;
    }
    // Takes monster m_idx off its grid and onto (y, x) of level to, as a step
    // or a change of level leaves the grids.
    void move_monster(int m_idx, const worldpos &to, int y, int x)
    {
        monster_type *m = &monster_list[m_idx];
        grid(m->wpos, m->my, m->mx).occupant = 0;
        m->wpos = to;
        m->my = (uint8_t)y;
        m->mx = (uint8_t)x;
        grid(to, y, x).occupant = (int16_t)m_idx;
    }
    std::string sent(const player_type *p)
    {
        sockbuf_type *q = &conns[p->conn].reliable_queue;
        std::string s((const char *)q->buf, (size_t)q->len);
        sockbuf_clear(q);
        return s;
    }
    std::string describe(int Ind, int m_idx, int mode)
    {
        char buf[MONSTER_DESC_SIZE];
        describe_monster(Ind, buf, m_idx, mode);
        return buf;
    }
};

// Runs run(false), the plain way, and run(true) each in a child process and
// expects the same lines printed, step by step: the first that differs fails.
void expect_same_steps(const std::function<void(bool)> &run)
{
    child_result plain = run_in_child([&] { run(false); });
    child_result other = run_in_child([&] { run(true); });
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_EQ(other.status, 0) << other.err;
    ASSERT_FALSE(plain.out.empty());
    std::istringstream a(plain.out), b(other.out);
    std::string la, lb;
    while (std::getline(a, la)) {
        ASSERT_TRUE(std::getline(b, lb));
        ASSERT_EQ(la, lb);
    }
}

using MonsterNames = NamesTest;
using Visibility = NamesTest;

TEST_F(MonsterNames, DescriptionModes)
{
    worldpos w = floor_at(5);
    race(1, "orc");
    race(2, "imp").flags1 = RF1_FEMALE;
    race(3, "Grip, Farmer's Dog").flags1 = RF1_UNIQUE | RF1_MALE;
    r_info[3].max_num = 1;
    player_type *p = viewer(w, 5, 5);
    int orc = place(1, w, 10, 10), imp = place(2, w, 10, 12), dog = place(3, w, 10, 14);
    p->mon_vis[orc] = p->mon_vis[dog] = 1;
    struct {
        int Ind, m_idx, mode;
        const char *text;
    } cases[] = {
        {1, orc, 0, "the orc"},
        {1, orc, DESC_ARTICLE_A, "an orc"},
        {1, orc, DESC_POSSESSIVE, "the orc's"},
        {1, orc, DESC_POSSESSIVE | DESC_OBJECTIVE, "itself"},
        {1, orc, DESC_PRONOUN_SEEN | DESC_OBJECTIVE, "it"},
        {1, dog, 0, "Grip, Farmer's Dog"},
        {1, dog, DESC_POSSESSIVE, "Grip, Farmer's Dog's"},
        {1, dog, DESC_PRONOUN_SEEN | DESC_POSSESSIVE, "his"},
        {1, imp, 0, "it"},
        {1, imp, DESC_INDEFINITE, "something"},
        {1, imp, DESC_PRONOUN_UNSEEN, "she"},
        {1, imp, DESC_PRONOUN_UNSEEN | DESC_INDEFINITE | DESC_POSSESSIVE, "someone's"},
        {1, imp, DESC_ASSUME_SEEN | DESC_ARTICLE_A, "an imp"},
        {1, orc, DESC_ASSUME_UNSEEN, "it"},
        {0, imp, 0, "the imp"},
        {0, imp, DESC_ASSUME_UNSEEN, "it"},
        {0, imp, DESC_ASSUME_UNSEEN | DESC_ASSUME_SEEN, "the imp"},
        {1, 0, 0, "it"},
        {1, MAX_M_IDX, 0, "it"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(describe(c.Ind, c.m_idx, c.mode), c.text) << c.m_idx << " mode " << c.mode;

    // A hallucinating viewer sees another race's name unless the caller asks
    // for the true one.
    p->image = 10;
    for (int i = 4; i < MAX_R_IDX; i++)
        r_info[i].name = r_info[2].name;
    EXPECT_EQ(describe(1, orc, 0), "the imp");
    EXPECT_EQ(describe(1, orc, DESC_TRUE_NAME), "the orc");
}

TEST_F(MonsterNames, LongNamesAreCutToTheBuffer)
{
    worldpos w = floor_at(5);
    std::string long_name(70, 'x');
    race(1, long_name.c_str());
    ego(1, "of the very long and winding road");
    int m = place(1, w, 10, 10);
    monster_list[m].ego = 1;
    EXPECT_GT(std::strlen(monster_full_name(&monster_list[m])), (size_t)MONSTER_DESC_SIZE);
    char buf[MONSTER_DESC_SIZE + 8];
    std::memset(buf, '#', sizeof buf);
    describe_monster(0, buf, m, 0);
    EXPECT_EQ(std::strlen(buf), (size_t)MONSTER_DESC_SIZE - 1);
    EXPECT_EQ(buf[MONSTER_DESC_SIZE], '#');
}

// Asking whether a monster bears a name answers as comparing its full name
// would: the ego before or after the race, a name cut at the buffer, a
// name that is only a prefix or runs longer.
TEST_F(MonsterNames, FullNameComparedWithoutWritingIt)
{
    worldpos w = floor_at(5);
    std::string long_name(70, 'x');
    race(1, "orc");
    race(2, long_name.c_str());
    ego(1, "swift");
    ego(2, "of the very long and winding road");
    int orc = place(1, w, 10, 10), long_one = place(2, w, 10, 12);
    const char *names[] = {"orc", "orc swift", "swift orc", "orc swif", "orc swiftx", "orcswift",
                           "swift", ""};
    for (int before = 0; before < 2; before++)
        for (int e = 0; e <= 2; e++) {
            re_info[1].before = re_info[2].before = (uint8_t)before;
            for (int m : {orc, long_one}) {
                monster_list[m].ego = (uint16_t)e;
                std::string full = monster_full_name(&monster_list[m]);
                std::vector<std::string> asked(std::begin(names), std::end(names));
                asked.push_back(full);
                asked.push_back(full.substr(0, full.size() - 1));
                asked.push_back(full + "d");
                for (const std::string &name : asked)
                    EXPECT_EQ(monster_full_name_is(&monster_list[m], name.c_str()), name == full)
                        << "ego " << e << " before " << before << ": " << name;
            }
        }
    // The long race's name with the long ego is cut at the buffer: the cut
    // name is its name.
    monster_list[long_one].ego = 2;
    re_info[2].before = 0;
    std::string cut = monster_full_name(&monster_list[long_one]);
    EXPECT_LT(cut.size(), long_name.size() + 34);
    EXPECT_TRUE(monster_full_name_is(&monster_list[long_one], cut.c_str()));
}

TEST_F(MonsterNames, GolemNames)
{
    worldpos w = floor_at(5);
    int m = place(1, w, 10, 10);
    monster_list[m].own_race = 1;
    monster_list[m].r_idx = 3;
    monster_list[m].owner = 4711;
    EXPECT_STREQ(monster_full_name(&monster_list[m]), "**INTERNAL BUG**'s Iron Golem");
    add_player_id_entry("Tamsin", 4711, 1, 0, 0, 0, 1, 0, 0, 0, 0);
    EXPECT_STREQ(monster_full_name(&monster_list[m]), "Tamsin's Iron Golem");
    monster_list[m].r_idx = 9;
    EXPECT_STREQ(monster_full_name(&monster_list[m]), "golem");
    remove_player_id_entry(4711);
}

TEST_F(MonsterNames, PainColumns)
{
    worldpos w = floor_at(5);
    race(1, "jelly").d_char = 'j';
    race(2, "chief").flags1 = RF1_UNIQUE;
    r_info[2].d_char = 'p';
    player_type *p = viewer(w, 5, 5);
    int jelly = place(1, w, 10, 10), chief = place(2, w, 10, 12);
    p->mon_vis[jelly] = p->mon_vis[chief] = 1;
    struct {
        int m_idx, hp, dam;
        const char *text;
    } cases[] = {
        {jelly, 10, 0, "The jelly is unharmed."},
        {jelly, 96, 4, "The jelly barely notices the \xffg" "4 \xffwdamage."},
        {jelly, 95, 5, "The jelly flinches from \xffg" "5 \xffwdamage."},
        {jelly, 11, 89, "The jelly writhes in agony from \xffg" "89 \xffwdamage."},
        {jelly, 10, 90, "The jelly jerks limply from \xffg" "90 \xffwdamage."},
        {jelly, 0, 50, "The jelly jerks limply from \xffg" "50 \xffwdamage."},
        {jelly, -60, 50, "The jelly jerks limply from \xffg" "50 \xffwdamage."},
        {chief, 60, 40, "Chief cries out in pain from \xff" "e40 \xffwdamage."},
    };
    for (const auto &c : cases) {
        monster_list[c.m_idx].hp = c.hp;
        message_pain(1, c.m_idx, c.dam);
        EXPECT_NE(sent(p).find(c.text), std::string::npos) << c.text;
    }
    // Impossible indices are ignored.
    message_pain(0, jelly, 5);
    message_pain(1, 0, 5);
    message_pain(1, MAX_M_IDX, 5);
    message_pain(9, jelly, 5);
    EXPECT_EQ(sent(p), "");
}

// Puts the grid in the player's view and lights it.
void in_view_and_lit(NamesTest *t, player_type *p, const worldpos &w, int y, int x)
{
    p->cave_flag[y][x] |= GRID_IN_VIEW;
    t->grid(w, y, x).info |= CELL_LIT;
}

// Players 1 and 2 three grids apart on w, each in the other's lit view, after
// a pass over the players' views of each other.
void two_in_sight(NamesTest *t, const worldpos &w, player_type **a, player_type **b)
{
    *a = t->viewer(w, 30, 30);
    *b = t->viewer(w, 30, 33);
    in_view_and_lit(t, *a, w, 30, 33);
    in_view_and_lit(t, *b, w, 30, 30);
    refresh_all_player_visibility();
}

TEST_F(Visibility, SightTelepathyAndThePanel)
{
    worldpos w = floor_at(5);
    race(1, "orc").flags3 = RF3_ORC;
    race(2, "void").flags2 = RF2_EMPTY_MIND;
    player_type *p = viewer(w, 30, 30);
    int near = place(1, w, 30, 40), far = place(1, w, 30, 51), empty = place(2, w, 30, 35);
    p->telepathy = ESP_ALL;
    p->mode = MODE_HARD;
    refresh_all_monster_visibility(1);
    EXPECT_EQ(p->mon_vis[near], 1);
    EXPECT_EQ(p->mon_los[near], 0);
    EXPECT_EQ(p->mon_vis[far], 0);    // 21 grids: too far for hard-mode telepathy
    EXPECT_EQ(p->mon_vis[empty], 0);
    in_view_and_lit(this, p, w, 30, 51);
    refresh_monster_visibility(far, true);
    EXPECT_EQ(p->mon_vis[far], 1);
    EXPECT_EQ(p->mon_los[far], 1);

    // Outside the panel nothing is perceived, telepathy or not.
    p->mode = 0;
    p->panel_col_max = 39;
    refresh_all_monster_visibility(1);
    EXPECT_EQ(p->mon_vis[near], 0);
    EXPECT_EQ(p->mon_vis[far], 0);
}

// A player's move shows the monsters of his level anew to everyone there (his
// light may show them to the others); once he has changed level his marks
// of the monsters he left are dropped. The players and monsters of other
// levels are not visited.
TEST_F(Visibility, AMoveRefreshesTheMoversLevelOnly)
{
    worldpos w = floor_at(5), v = floor_at(6);
    race(1, "orc");
    player_type *mover = viewer(v, 30, 30);
    player_type *near = viewer(w, 30, 40);
    player_type *below = viewer(v, 30, 40);
    int here = place(1, w, 30, 35), there = place(1, v, 30, 35);
    in_view_and_lit(this, mover, v, 30, 35);
    in_view_and_lit(this, near, w, 30, 35);
    in_view_and_lit(this, below, v, 30, 35);
    refresh_level_monster_visibility(1, 1);
    EXPECT_EQ(mover->mon_vis[there], 1);
    EXPECT_EQ(below->mon_vis[there], 1);
    EXPECT_EQ(near->mon_vis[here], 0);

    mover->wpos = w;
    level_players_changed();
    below->cave_flag[30][35] = 0;    // would hide it from him, were he visited
    refresh_level_monster_visibility(1, 1);
    EXPECT_EQ(near->mon_vis[here], 1);
    EXPECT_EQ(near->mon_los[here], 1);
    EXPECT_EQ(mover->mon_vis[here], 1);    // the grid in his view is lit there too
    EXPECT_EQ(mover->mon_vis[there], 0);
    EXPECT_EQ(mover->mon_los[there], 0);
    EXPECT_EQ(below->mon_vis[there], 1);
}

// In the tick's passes over its players a mover's own marks change with his
// step, the others' once, when the hold ends.
TEST_F(Visibility, HeldLevelRefreshesReachTheOthersWhenTheHoldEnds)
{
    worldpos w = floor_at(5);
    race(1, "orc");
    player_type *mover = viewer(w, 30, 30);
    player_type *other = viewer(w, 30, 40);
    int m = place(1, w, 30, 35);
    in_view_and_lit(this, mover, w, 30, 35);
    in_view_and_lit(this, other, w, 30, 35);
    hold_level_monster_refreshes(true);
    refresh_level_monster_visibility(1, 1);
    refresh_level_monster_visibility(1, 0);
    EXPECT_EQ(mover->mon_vis[m], 1);
    EXPECT_EQ(other->mon_vis[m], 0);
    hold_level_monster_refreshes(false);
    EXPECT_EQ(other->mon_vis[m], 1);
    EXPECT_EQ(other->mon_los[m], 1);
    // Released, a refresh reaches everybody at once again.
    grid(w, 30, 35).info &= (uint16_t)~CELL_LIT;
    refresh_level_monster_visibility(1, 0);
    EXPECT_EQ(mover->mon_vis[m], 0);
    EXPECT_EQ(other->mon_vis[m], 0);
}

// The tick's pass visits only the pairs with a side changed since the pass
// before; every kind of change on either side is seen, and undone again.
TEST_F(Visibility, TheTicksPassSeesAChangeOfEitherSide)
{
    worldpos w = floor_at(5);
    player_type *a, *b;
    two_in_sight(this, w, &a, &b);
    auto pass = [] {
        request_player_visibility_refresh();
        refresh_requested_player_visibility();
    };
    pass();
    ASSERT_EQ(a->play_vis[2], 1);
    struct change {
        const char *what;
        std::function<void()> make, undo;
    } changes[] = {
        {"his grid goes dark", [&] { grid(w, 30, 33).info &= (uint16_t)~CELL_LIT; },
         [&] { grid(w, 30, 33).info |= CELL_LIT; }},
        {"the viewer is blinded", [&] { a->blind = 5; }, [&] { a->blind = 0; }},
        {"the viewer's panel moves", [&] { a->panel_col_max = 32; },
         [&] { a->panel_col_max = MAX_WID - 1; }},
        {"he steps out of view", [&] { b->px = 34; }, [&] { b->px = 33; }},
        {"the viewer's view is made anew without his grid",
         [&] {
             clear_player_view(1);
             a->cave_flag[30][33] &= (uint8_t)~GRID_IN_VIEW;
         },
         [&] {
             clear_player_view(1);
             a->cave_flag[30][33] |= GRID_IN_VIEW;
         }},
    };
    for (const change &c : changes) {
        c.make();
        pass();
        EXPECT_EQ(a->play_vis[2], 0) << c.what;
        EXPECT_EQ(a->play_los[2], 0) << c.what;
        EXPECT_EQ(b->play_vis[1], 1) << c.what;   // his own sight of a stands
        c.undo();
        pass();
        EXPECT_EQ(a->play_vis[2], 1) << c.what;
        EXPECT_EQ(a->play_los[2], 1) << c.what;
    }
}

// A monster that comes to another level is dropped from the marks of the
// players it left and shown to those of its new level.
TEST_F(Visibility, AMonsterOnANewLevelLeavesTheMarksItHadBehind)
{
    worldpos w = floor_at(5), v = floor_at(6);
    race(1, "orc");
    player_type *above = viewer(w, 30, 30);
    player_type *below = viewer(v, 30, 30);
    int m = place(1, w, 30, 35);
    in_view_and_lit(this, above, w, 30, 35);
    in_view_and_lit(this, below, v, 30, 35);
    refresh_monster_visibility(m, true);
    EXPECT_EQ(above->mon_vis[m], 1);
    EXPECT_EQ(below->mon_vis[m], 0);

    monster_list[m].wpos = v;
    refresh_monster_visibility(m, true);
    EXPECT_EQ(above->mon_vis[m], 0);
    EXPECT_EQ(above->mon_los[m], 0);
    EXPECT_EQ(below->mon_vis[m], 1);
}

// Players on one level see each other; once one of them has gone to another
// level their marks of each other are dropped at the next pass.
TEST_F(Visibility, PlayersOnOtherLevelsLoseTheirMarks)
{
    worldpos w = floor_at(5), v = floor_at(6);
    player_type *a, *b;
    two_in_sight(this, w, &a, &b);
    player_type *c = viewer(v, 30, 30);
    refresh_all_player_visibility();
    EXPECT_EQ(a->play_vis[2], 1);
    EXPECT_EQ(b->play_vis[1], 1);
    EXPECT_EQ(c->play_vis[1], 0);

    b->wpos = v;
    level_players_changed();
    in_view_and_lit(this, c, v, 30, 33);
    refresh_all_player_visibility();
    EXPECT_EQ(a->play_vis[2], 0);
    EXPECT_EQ(a->play_los[2], 0);
    EXPECT_EQ(b->play_vis[1], 0);
    EXPECT_EQ(b->play_los[1], 0);
    EXPECT_EQ(c->play_vis[2], 1);
}

TEST_F(Visibility, DungeonMastersSeeAllAndAreSeenByNone)
{
    worldpos w = floor_at(5);
    race(1, "orc");
    player_type *dm = viewer(w, 30, 30);
    dm->admin_dm = 1;
    player_type *p = viewer(w, 30, 32);
    int m = place(1, w, 40, 100);
    in_view_and_lit(this, p, w, 30, 30);
    in_view_and_lit(this, dm, w, 30, 32);
    refresh_all_monster_visibility(1);
    refresh_all_player_visibility();
    EXPECT_EQ(dm->mon_vis[m], 1);
    EXPECT_EQ(p->mon_vis[m], 0);
    EXPECT_EQ(dm->play_vis[2], 1);
    EXPECT_EQ(p->play_vis[1], 0);
}

TEST_F(Visibility, HorrorBlastsOnlyWhenItComesIntoSight)
{
    worldpos w = floor_at(5);
    race(1, "horror", 30).flags2 = RF2_ELDRITCH_HORROR;
    player_type *p = viewer(w, 30, 30);
    p->skill_sav = -5;   // no save ever succeeds
    int m = place(1, w, 30, 33);
    monster_list[m].level = 30;
    in_view_and_lit(this, p, w, 30, 33);
    refresh_monster_visibility(m, true);
    std::string first = sent(p);
    EXPECT_NE(first.find("visage of the horror!"), std::string::npos);
    EXPECT_NE(r_info[1].known_flags2 & RF2_ELDRITCH_HORROR, 0u);
    refresh_monster_visibility(m, true);
    EXPECT_EQ(sent(p).find("visage"), std::string::npos);
}

// An ego monster's record is a merge built anew at every use: what a player
// learns on seeing one goes to its race's entry in the table.
TEST_F(Visibility, WhatIsLearntOfAnEgoMonsterStaysWithItsRace)
{
    worldpos w = floor_at(5);
    race(1, "orc").flags2 = RF2_COLD_BLOOD;
    race(2, "horror", 30).flags2 = RF2_ELDRITCH_HORROR;
    ego(1, "shaman");
    player_type *p = viewer(w, 30, 30);
    p->see_infra = 5;
    p->skill_sav = -5;   // no save ever succeeds
    int orc = place(1, w, 30, 33), horror = place(2, w, 30, 27);
    monster_list[orc].ego = monster_list[horror].ego = 1;
    monster_list[horror].level = 30;
    in_view_and_lit(this, p, w, 30, 33);
    in_view_and_lit(this, p, w, 30, 27);
    refresh_all_monster_visibility(1);
    EXPECT_EQ(p->mon_vis[orc], 1);
    EXPECT_EQ(r_info[1].seen_count, 1);
    EXPECT_EQ(r_info[1].known_flags2, RF2_COLD_BLOOD);
    EXPECT_EQ(r_info[2].seen_count, 1);
    EXPECT_EQ(r_info[2].known_flags2, RF2_ELDRITCH_HORROR);
}

// A monster's refresh visits the players whose panel can hold it and those
// who may hold a mark of it: a player who has taken another's slot (as the
// last player takes a leaver's) is still visited for the marks he holds.
TEST_F(Visibility, AMarkFollowsItsHolderIntoAnotherSlot)
{
    worldpos w = floor_at(5);
    race(1, "orc");
    player_type *a = viewer(w, 30, 30), *b = viewer(w, 30, 100);
    a->panel_col_max = 65;
    b->panel_col_min = 66;
    panel_viewers_changed();
    int orc = place(1, w, 30, 35);
    in_view_and_lit(this, a, w, 30, 35);
    refresh_monster_visibility(orc, true);
    ASSERT_EQ(a->mon_vis[orc], 1);
    ASSERT_EQ(a->mon_los[orc], 1);

    {
        player_type *was = Players_real[1];
        set_player_slot(1, Players_real[2]);
        set_player_slot(2, was);
    }
    for (int k : {1, 2}) {
        player_of_conn_id[Players_real[k]->conn] = k;
        grid(w, Players_real[k]->py, Players_real[k]->px).occupant = (int16_t)-k;
    }
    level_players_changed();
    // Pushed off his panel unseen, then seen anew where it stands.
    move_monster(orc, w, 30, 120);
    refresh_monster_visibility(orc, true);
    EXPECT_EQ(a->mon_vis[orc], 0);
    EXPECT_EQ(a->mon_los[orc], 0);
}

// A monster's first refresh on a level makes its slot's marker bits: a
// player of the level who comes to see it, and a disconnected one who still
// holds a mark of it, are visited at its next refresh though it has gone off
// their panels, and lose the marks there.
TEST_F(Visibility, AMonsterNewToItsLevelIsClearedForWhoeverMarkedIt)
{
    for (bool disconnected : {false, true}) {
        SCOPED_TRACE(disconnected ? "a disconnected holder" : "a viewer of the level");
        worldpos w = floor_at(5), v = floor_at(6);
        race(1, "orc");
        player_type *a = viewer(w, 30, 30), *b = viewer(w, 30, 100);
        a->panel_col_max = 65;
        b->panel_col_min = 66;
        panel_viewers_changed();
        in_view_and_lit(this, a, w, 30, 35);
        int orc = place(1, v, 30, 35);
        refresh_monster_visibility(orc, true);
        int conn = a->conn;
        if (disconnected) {
            // Seen on w, then the holder goes while it wanders off and back.
            move_monster(orc, w, 30, 35);
            refresh_monster_visibility(orc, true);
            ASSERT_EQ(a->mon_vis[orc], 1);
            a->conn = -1;
            move_monster(orc, v, 30, 35);
            refresh_monster_visibility(orc, true);
            ASSERT_EQ(a->mon_vis[orc], 1);
        }
        // Comes to w, its bits made in its first refresh there.
        move_monster(orc, w, 30, 35);
        monster_marks_changed(orc);
        refresh_monster_visibility(orc, true);
        EXPECT_EQ(a->mon_vis[orc], 1);
        a->conn = conn;
        // Off a's panel, unseen by him.
        move_monster(orc, w, 30, 120);
        refresh_monster_visibility(orc, true);
        EXPECT_EQ(a->mon_vis[orc], 0);
        EXPECT_EQ(a->mon_los[orc], 0);
        TearDown();
        SetUp();
    }
}

// A long seeded run with every kind of change on either side: the level
// refreshes narrowed to the pairs with a changed side, and a monster's own
// refresh narrowed to the players whose panel can hold it or who may hold a
// mark of it (through changes of panels and player slots), leave every mark, the
// monsters' measured distances, the lore, the shimmer, the random state and
// every byte sent as visiting every pair does. Both runs start from the same
// world, each in a child of its own; each prints a digest after every step.
TEST_F(Visibility, NarrowedLevelRefreshesMatchVisitingEveryPair)
{
    worldpos w = floor_at(5), v = floor_at(6);
    const uint32_t flags2[] = {0, RF2_INVISIBLE, RF2_COLD_BLOOD, RF2_WEIRD_MIND, 0,
                               RF2_EMPTY_MIND, RF2_SMART, RF2_ELDRITCH_HORROR};
    for (int r = 1; r <= 8; r++) {
        race(r, "townsman", 3).flags2 = flags2[r - 1];
        r_info[r].flags3 = r % 2 ? RF3_ORC : 0;
    }
    r_info[5].flags9 = RF9_HAS_LITE;
    r_info[7].flags1 = RF1_ATTR_MULTI;
    ego(1, "shaman");
    std::mt19937 setup(61);
    auto pick = [&](int n) { return (int)(setup() % (uint32_t)n); };
    std::vector<player_type *> viewers;
    for (int k = 0; k < SLOTS; k++) {
        player_type *p = viewer(w, 5 + pick(20), 5 + pick(60));
        p->skill_sav = 200;   // blasts are rare, not every step's
        viewers.push_back(p);
    }
    for (int k = 0; k < 30; k++) {
        int m = place(1 + pick(8), w, 3 + pick(26), 3 + pick(70));
        monster_list[m].ego = pick(5) == 0;
        monster_list[m].sleep = (int16_t)(pick(3) == 0 ? 10 : 0);
    }
    for (int y = 0; y < 34; y++)
        for (int x = 0; x < 80; x++)
            if (pick(3) == 0)
                grid(w, y, x).info |= CELL_LIT;

    // A player's view: the grids within `reach` of him, made anew.
    auto see_around = [&](player_type *p, int reach = 6) {
        for (int y = 0; y < MAX_HGT; y++)
            for (int x = 0; x < MAX_WID; x++)
                p->cave_flag[y][x] &= (uint8_t)~GRID_IN_VIEW;
        for (int y = p->py - reach; y <= p->py + reach; y++)
            for (int x = p->px - reach; x <= p->px + reach; x++)
                if (y >= 0 && y < MAX_HGT && x >= 0 && x < MAX_WID)
                    p->cave_flag[y][x] |= GRID_IN_VIEW;
        p->view_changes++;
    };
    auto panel_around = [&](player_type *p) {
        p->panel_row_min = (int16_t)std::max(0, p->py - 10);
        p->panel_row_max = (int16_t)(p->panel_row_min + 21);
        p->panel_col_min = (int16_t)std::max(0, p->px - 30);
        p->panel_col_max = (int16_t)(p->panel_col_min + 65);
        panel_viewers_changed();
    };
    for (player_type *p : viewers) {
        panel_around(p);
        see_around(p);
    }
    refresh_all_monster_visibility(1);
    for (player_type *p : viewers)
        sent(p);

    auto run = [&](bool narrowed) {
        narrow_level_monster_refreshes(narrowed);
        std::mt19937 g(4711);
        auto draw = [&](int n) { return (int)(g() % (uint32_t)n); };
        auto any_monster = [&]() {
            for (int tries = 0; tries < 50; tries++) {
                int m = 1 + draw(m_max > 1 ? m_max - 1 : 1);
                if (monster_list[m].r_idx)
                    return m;
            }
            return 0;
        };
        auto refresh_player = [&](int Ind) { refresh_level_monster_visibility(Ind, draw(8) != 0); };
        for (int step = 0; step < 1500; step++) {
            int Ind = 1 + draw(SLOTS);
            player_type *p = Players_real[Ind];
            int m = any_monster();
            monster_type *mon = m ? &monster_list[m] : nullptr;
            switch (draw(18)) {
            case 0:   // a monster steps, seen anew
                if (mon && mon->wpos == w) {
                    grid(w, mon->my, mon->mx).occupant = 0;
                    mon->my = (uint8_t)std::clamp(mon->my + draw(5) - 2, 1, 32);
                    mon->mx = (uint8_t)std::clamp(mon->mx + draw(5) - 2, 1, 78);
                    grid(w, mon->my, mon->mx).occupant = (int16_t)m;
                    refresh_monster_visibility(m, draw(4) != 0);
                }
                break;
            case 2:   // one falls asleep or wakes, unseen until a refresh
                if (mon)
                    mon->sleep = (int16_t)(mon->sleep ? 0 : 5);
                break;
            case 15:   // one is pushed aside, unseen until a refresh
                if (mon && mon->wpos == w) {
                    grid(w, mon->my, mon->mx).occupant = 0;
                    mon->mx = (uint8_t)std::clamp(mon->mx + 2 * draw(9) - 8, 1, 78);
                    grid(w, mon->my, mon->mx).occupant = (int16_t)m;
                }
                break;
            case 3:   // the light of a monster's grid, or of one nearby
                if (mon && mon->wpos == w)
                    grid(w, mon->my + draw(3) - 1, mon->mx + draw(3) - 1).info ^= CELL_LIT;
                break;
            case 1:   // a player steps, with his view and panel made anew
            case 4:
            case 5:
                p->py = (int16_t)std::clamp(p->py + draw(5) - 2, 1, 32);
                p->px = (int16_t)std::clamp(p->px + draw(5) - 2, 1, 78);
                panel_around(p);
                see_around(p);
                refresh_player(Ind);
                break;
            case 6:   // a door, the map scrolled, blindness, sight of the
                      // invisible, infravision
                if (draw(3) == 0)
                    see_around(p, 2 + draw(6));
                else if (draw(3) == 0) {
                    p->panel_col_max = (int16_t)(p->panel_col_min + 20 + draw(46));
                    panel_viewers_changed();
                } else if (draw(3) == 0)
                    p->blind = p->blind ? 0 : 3;
                else if (draw(2))
                    p->see_inv = !p->see_inv;
                else
                    p->see_infra = (int16_t)draw(8);
                refresh_player(Ind);
                break;
            case 7: {   // telepathy, race, level, hard mode, dungeon master
                const uint32_t esp[] = {0, 0, 0, ESP_ALL, ESP_ORC, ESP_EVIL};
                switch (draw(5)) {
                case 0: p->telepathy = (int32_t)esp[draw(6)]; break;
                case 1: p->prace = p->prace == RACE_DRIDER ? 0 : RACE_DRIDER; break;
                case 2: p->lev = (int16_t)(1 + draw(30)); break;
                case 3: p->mode ^= MODE_HARD; break;
                default:
                    p->admin_dm = draw(6) == 0;
                    panel_viewers_changed();
                    break;
                }
                if (draw(4))
                    refresh_player(Ind);
                break;
            }
            case 8:   // a monster made
                if (int made = place(1 + draw(8), w, 3 + draw(26), 3 + draw(70))) {
                    monster_list[made].ego = draw(4) == 0;
                    settle_new_monster(made);
                }
                break;
            case 9:   // a monster killed, and now and then the list packed
                if (mon)
                    erase_monster(m, true);
                if (draw(4) == 0)
                    compress_monster_list(0, false);
                break;
            case 10:   // a player goes down a level and comes back
                for (const worldpos &to : {v, w}) {
                    p->wpos = to;
                    level_players_changed();
                    see_around(p);
                    refresh_player(Ind);
                }
                break;
            case 11:   // the tick's hold: the movers first, the rest once
                hold_level_monster_refreshes(true);
                for (int k = draw(4); k >= 0; k--) {
                    int i = 1 + draw(SLOTS);
                    player_type *q = Players_real[i];
                    q->py = (int16_t)std::clamp(q->py + draw(3) - 1, 1, 32);
                    q->px = (int16_t)std::clamp(q->px + draw(3) - 1, 1, 78);
                    panel_around(q);
                    see_around(q);
                    refresh_player(i);
                    if (draw(3) == 0 && mon && mon->r_idx)
                        mon->sleep = (int16_t)(mon->sleep ? 0 : 5);
                }
                hold_level_monster_refreshes(false);
                break;
            case 12:   // a detection's marks, then every monster anew
                if (mon && mon->wpos == p->wpos) {
                    p->mon_vis[m] = 1;
                    monster_marks_changed(m);
                }
                if (draw(2))
                    refresh_all_monster_visibility(draw(2));
                break;
            case 13:   // a player loses his connection for a while
                p->conn = -1;
                if (mon && mon->wpos == w)
                    grid(w, mon->my, mon->mx).info ^= CELL_LIT;
                refresh_player(1 + draw(SLOTS));
                p->conn = Ind - 1;
                refresh_player(Ind);
                break;
            case 14:   // a monster to the other level, seen there
                if (mon) {
                    grid(mon->wpos, mon->my, mon->mx).occupant = 0;
                    mon->wpos = mon->wpos == w ? v : w;
                    refresh_monster_visibility(m, true);
                }
                break;
            case 16: {   // two players trade slots, as a leaver's is taken by another
                int j = 1 + draw(SLOTS);
                if (j == Ind)
                    break;
                {
                    player_type *was = Players_real[Ind];
                    set_player_slot(Ind, Players_real[j]);
                    set_player_slot(j, was);
                }
                for (int k : {Ind, j}) {
                    player_type *q = Players_real[k];
                    player_of_conn_id[q->conn] = k;
                    if (q->wpos == w || q->wpos == v)
                        grid(q->wpos, q->py, q->px).occupant = (int16_t)-k;
                }
                level_players_changed();
                if (m && draw(2))
                    refresh_monster_visibility(m, draw(2));
                else
                    refresh_player(Ind);
                break;
            }
            default:   // nothing changed: a level refresh all the same
                refresh_player(Ind);
                break;
            }
            uint64_t h = 1469598103934665603ull;
            auto mix = [&](uint64_t x) { h = (h ^ x) * 1099511628211ull; };
            for (int i = 1; i < MAX_M_IDX && i < m_max + 2; i++) {
                mix(monster_list[i].r_idx);
                mix(monster_list[i].target_distance);
                for (player_type *q : viewers)
                    mix((uint64_t)q->mon_vis[i] << 1 | q->mon_los[i]);
            }
            for (int r = 1; r <= 8; r++)
                mix((uint64_t)r_info[r].seen_count << 32 | r_info[r].known_flags2);
            for (int k = 0; k < SLOTS; k++) {
                mix(viewers[k]->redraw);
                sockbuf_type *q = &conns[k].reliable_queue;
                for (int at = 0; at < q->len; at++)
                    mix(q->buf[at]);
                sockbuf_clear(q);
            }
            mix(shimmer_seen);
            mix(Rand_value);
            mix(Rand_index);
            std::printf("%d %016llx\n", step, (unsigned long long)h);
        }
        narrow_level_monster_refreshes(true);
    };
    expect_same_steps(run);
}

// A monster's step refreshed and redrawn through refresh_monster_step, which
// hands the viewers its refresh found to the redraws, leaves every mark,
// distance, lore count, random draw and byte sent as the refresh followed by
// redraw_two_grids_for_level does: steps within a panel block and across
// blocks, onto grids on nobody's screen and on everyone's, monsters trading
// grids, newly made monsters, horrors whose blasts change their victims on
// the way, and panels, levels and dungeon masters changing between steps.
TEST_F(Visibility, AStepsRefreshAndRedrawsShareTheViewersTheyFind)
{
    worldpos w = floor_at(5), v = floor_at(6);
    const uint32_t flags2[] = {0, RF2_INVISIBLE, RF2_ELDRITCH_HORROR, RF2_WEIRD_MIND, 0,
                               RF2_COLD_BLOOD};
    for (int r = 1; r <= 6; r++) {
        race(r, "townsman", 3).flags2 = flags2[r - 1];
        r_info[r].flags3 = r % 2 ? RF3_ORC : 0;
    }
    r_info[5].flags9 = RF9_HAS_LITE;
    r_info[4].flags1 = RF1_ATTR_MULTI;
    std::mt19937 setup(63);
    auto pick = [&](int n) { return (int)(setup() % (uint32_t)n); };
    // Players and monsters gather about corners of the panel blocks, so that
    // steps cross from one block into another before the eyes of players
    // whose panel holds only one of them.
    const int corners[][2] = {{PANEL_BLOCK_HGT, PANEL_BLOCK_WID},
                              {2 * PANEL_BLOCK_HGT, 2 * PANEL_BLOCK_WID},
                              {3 * PANEL_BLOCK_HGT, 4 * PANEL_BLOCK_WID},
                              {4 * PANEL_BLOCK_HGT, 5 * PANEL_BLOCK_WID}};
    auto near_corner = [&](auto &&draw, int spread, int *y, int *x) {
        const int *c = corners[draw(4)];
        *y = std::clamp(c[0] + draw(2 * spread + 1) - spread, 1, MAX_HGT - 2);
        *x = std::clamp(c[1] + draw(2 * spread + 1) - spread, 1, MAX_WID - 2);
    };
    std::vector<player_type *> viewers;
    for (int k = 0; k < SLOTS; k++) {
        int y, x;
        near_corner(pick, 6, &y, &x);
        player_type *p = viewer(w, y, x);
        p->skill_sav = (int16_t)pick(14);   // a horror's blast now and then
        p->see_infra = (int16_t)pick(6);
        viewers.push_back(p);
    }
    for (int k = 0; k < 40; k++) {
        int y, x;
        near_corner(pick, 8, &y, &x);
        place(1 + pick(6), w, y, x);
    }
    for (int y = 0; y < MAX_HGT; y++)
        for (int x = 0; x < MAX_WID; x++)
            if (pick(3))
                grid(w, y, x).info |= CELL_LIT;
    auto see_around = [&](player_type *p) {
        for (int y = 0; y < MAX_HGT; y++)
            for (int x = 0; x < MAX_WID; x++) {
                bool near = std::abs(y - p->py) <= 12 && std::abs(x - p->px) <= 20;
                p->cave_flag[y][x] = (uint8_t)(near ? GRID_IN_VIEW | CELL_MARK : 0);
            }
        p->view_changes++;
    };
    // Panels of the game's size, or any size, anywhere on the level.
    auto panel_around = [&](player_type *p, std::mt19937 &g) {
        int h = g() % 3 ? 3 + (int)(g() % 10) : 22, wd = g() % 3 ? 3 + (int)(g() % 20) : 66;
        p->panel_row_min = (int16_t)std::max(0, p->py - h / 2);
        p->panel_row_max = (int16_t)(p->panel_row_min + h - 1);
        p->panel_col_min = (int16_t)std::max(0, p->px - wd / 2);
        p->panel_col_max = (int16_t)(p->panel_col_min + wd - 1);
        p->panel_row_prt = (int16_t)(p->panel_row_min - 1);
        p->panel_col_prt = (int16_t)(p->panel_col_min - 13);
        panel_viewers_changed();
    };
    for (player_type *p : viewers) {
        panel_around(p, setup);
        see_around(p);
    }
    refresh_all_monster_visibility(1);
    for (player_type *p : viewers)
        sent(p);

    auto run = [&](bool shared) {
        std::mt19937 g(6363);
        auto draw = [&](int n) { return (int)(g() % (uint32_t)n); };
        for (int step = 0; step < 1200; step++) {
            int m = 1 + draw(m_max > 1 ? m_max - 1 : 1);
            monster_type *mon = &monster_list[m];
            switch (draw(10)) {
            case 0: {   // a player moves, with his panel and view
                int k = draw(SLOTS);
                player_type *p = viewers[k];
                p->py = (int16_t)std::clamp(p->py + draw(9) - 4, 1, MAX_HGT - 2);
                p->px = (int16_t)std::clamp(p->px + draw(9) - 4, 1, MAX_WID - 2);
                panel_around(p, g);
                see_around(p);
                refresh_level_monster_visibility(k + 1, 1);
                break;
            }
            case 1: {   // a dungeon master, or a player to the other level and back
                player_type *p = viewers[draw(SLOTS)];
                if (draw(2)) {
                    p->admin_dm = !p->admin_dm;
                    panel_viewers_changed();
                } else {
                    p->wpos = p->wpos == w ? v : w;
                    level_players_changed();
                }
                break;
            }
            case 2: {   // a monster made
                int y, x;
                near_corner(draw, 8, &y, &x);
                if (int made = place(1 + draw(6), w, y, x))
                    settle_new_monster(made);
                break;
            }
            default: {   // a monster steps, now and then into another block
                if (!mon->r_idx || !(mon->wpos == w))
                    break;
                int oy = mon->my, ox = mon->mx, reach = draw(8) ? 1 + draw(2) : 12;
                int y = std::clamp(oy + draw(2 * reach + 1) - reach, 1, MAX_HGT - 2);
                int x = std::clamp(ox + draw(2 * reach + 1) - reach, 1, MAX_WID - 2);
                int other = grid(w, y, x).occupant;
                if (other < 0 || other == m)
                    break;
                grid(w, oy, ox).occupant = (int16_t)other;
                if (other > 0) {
                    monster_list[other].my = (uint8_t)oy;
                    monster_list[other].mx = (uint8_t)ox;
                    refresh_monster_visibility(other, true);
                }
                grid(w, y, x).occupant = (int16_t)m;
                mon->my = (uint8_t)y;
                mon->mx = (uint8_t)x;
                if (shared) {
                    refresh_monster_step(m, &w, oy, ox, y, x);
                } else {
                    refresh_monster_visibility(m, true);
                    redraw_two_grids_for_level(&w, oy, ox, y, x);
                }
                break;
            }
            }
            uint64_t h = 1469598103934665603ull;
            auto mix = [&](uint64_t x) { h = (h ^ x) * 1099511628211ull; };
            for (int i = 1; i < MAX_M_IDX && i < m_max + 2; i++) {
                mix(monster_list[i].target_distance);
                for (player_type *q : viewers)
                    mix((uint64_t)q->mon_vis[i] << 1 | q->mon_los[i]);
            }
            for (int r = 1; r <= 6; r++)
                mix((uint64_t)r_info[r].seen_count << 32 | r_info[r].known_flags2);
            for (int k = 0; k < SLOTS; k++) {
                mix((uint64_t)viewers[k]->redraw << 32 | (uint32_t)viewers[k]->stat_cur[A_INT]);
                sockbuf_type *q = &conns[k].reliable_queue;
                for (int at = 0; at < q->len; at++)
                    mix(q->buf[at]);
                sockbuf_clear(q);
            }
            mix(Rand_value);
            mix(Rand_index);
            std::printf("%d %016llx\n", step, (unsigned long long)h);
        }
    };
    expect_same_steps(run);
}

TEST_F(Visibility, InvisiblePlayersAndTheCloak)
{
    worldpos w = floor_at(5);
    player_type *a, *b;
    two_in_sight(this, w, &a, &b);
    EXPECT_EQ(a->play_vis[2], 1);
    EXPECT_EQ(a->play_los[2], 1);
    // b goes invisible at a level above a's: never glimpsed.
    b->invis = 1;
    b->lev = 20;
    a->lev = 10;
    refresh_player_visibility(2);
    EXPECT_EQ(a->play_vis[2], 0);
    a->see_inv = 1;
    refresh_player_visibility(2);
    EXPECT_EQ(a->play_vis[2], 1);
    b->inventory[INVEN_OUTER].tval = TV_CLOAK;
    b->inventory[INVEN_OUTER].sval = SV_CLOAK_UNSEEING;
    refresh_player_visibility(2);
    EXPECT_EQ(a->play_vis[2], 0);
}

// The pass over the pairs of players visits, viewer by viewer, only the
// players it finds on the viewer's level and screen or marked by him; the
// plain rule refreshes every player for everyone. Both must leave the same
// marks: 150 players (so that the masks over their indices run to three
// words) on two levels, with panels of their own or shared, dungeon masters,
// parties, blindness, infravision, telepathy, lit and unlit grids in and out
// of view and marks of every kind, drawn from a seed; then again after some
// of them step, turn their panels or go blind, through the tick's pass of
// what changed.
TEST_F(Visibility, ThePassOverPairsLeavesTheMarksOfThePlainRule)
{
    worldpos w = floor_at(5), v = floor_at(6);
    std::mt19937 rng(20261228);
    auto pick = [&](int n) { return (int)(rng() % (unsigned)n); };
    const int players = 150;
    for (int k = 0; k < players; k++) {
        player_type *p = add_player(k % 5 == 4 ? v : w, 1 + pick(60), 1 + pick(190));
        p->lev = 1 + pick(50);
        p->party = pick(4) == 0 ? 1 + pick(2) : 0;
        p->blind = pick(10) == 0;
        p->see_infra = pick(4) == 0 ? pick(8) : 0;
        p->telepathy = pick(8) == 0 ? ESP_ALL : 0;
        p->admin_dm = pick(40) == 0;
        p->ghost = pick(8) == 0;
    }
    auto set_panel = [&](player_type *p) {
        // Most on the panels of the map's grid of panels, some of their own.
        int r = pick(5) * 11, c = pick(5) * 33;
        if (pick(4) == 0) {
            r += pick(11) - 5;
            c += pick(33) - 16;
        }
        p->panel_row_min = (int16_t)r;
        p->panel_row_max = (int16_t)(r + 21);
        p->panel_col_min = (int16_t)c;
        p->panel_col_max = (int16_t)(c + 65);
    };
    for (int i = 1; i <= players; i++) {
        player_type *p = Players_real[i];
        set_panel(p);
        for (int j = 1; j <= players; j++) {
            const player_type *q = Players_real[j];
            if (pick(3) == 0)
                p->cave_flag[q->py][q->px] |= GRID_IN_VIEW;
            // Marks are held of players on one's own level only.
            if (j != i && q->wpos == p->wpos && pick(6) == 0) {
                p->play_vis[j] = (uint8_t)pick(2);
                p->play_los[j] = (uint8_t)pick(2);
            }
        }
        if (pick(2))
            grid(p->wpos, p->py, p->px).info |= CELL_LIT;
    }
    panel_viewers_changed();
    auto marks = [&] {
        std::vector<uint8_t> m;
        for (int i = 1; i <= players; i++)
            for (int j = 1; j <= players; j++)
                m.insert(m.end(), {Players_real[i]->play_vis[j], Players_real[i]->play_los[j]});
        return m;
    };
    // The plain rule from the same marks: every player refreshed for all.
    auto plain = [&](const std::vector<uint8_t> &from) {
        size_t at = 0;
        for (int i = 1; i <= players; i++)
            for (int j = 1; j <= players; j++) {
                Players_real[i]->play_vis[j] = from[at++];
                Players_real[i]->play_los[j] = from[at++];
            }
        for (int i = 1; i <= players; i++)
            refresh_player_visibility(i);
        return marks();
    };
    auto restore = [&](const std::vector<uint8_t> &from) {
        size_t at = 0;
        for (int i = 1; i <= players; i++)
            for (int j = 1; j <= players; j++) {
                Players_real[i]->play_vis[j] = from[at++];
                Players_real[i]->play_los[j] = from[at++];
            }
    };
    std::vector<uint8_t> before = marks();
    refresh_all_player_visibility();
    std::vector<uint8_t> by_pass = marks();
    ASSERT_EQ(by_pass, plain(before));
    ASSERT_NE(by_pass, before);
    restore(by_pass);
    // The tick's first pass after it visits every pair and keeps the sides.
    request_player_visibility_refresh();
    refresh_requested_player_visibility();
    ASSERT_EQ(marks(), by_pass);

    // Rounds in which some change one thing of what a pair reads (a step,
    // a turned panel, blindness, sight, telepathy, party, level, another
    // floor, a grid in view or lit), the others nothing; the tick's pass
    // visits what changed.
    for (int round = 0; round < 6; round++) {
        SCOPED_TRACE(round);
        for (int i = 1; i <= players; i++) {
            player_type *p = Players_real[i];
            switch (pick(24)) {
            case 0:
                p->px = (int16_t)(1 + pick(190));
                break;
            case 1:
                set_panel(p);
                panel_viewers_changed();
                break;
            case 2:
                p->blind = !p->blind;
                break;
            case 3:
                p->py = (int16_t)(1 + pick(60));
                break;
            case 4:
                p->see_infra = (int16_t)(p->see_infra ? 0 : 20 + pick(60));
                break;
            case 5:
                p->telepathy ^= ESP_ALL;
                break;
            case 6:
                p->party = pick(2) ? (uint16_t)(1 + pick(2)) : 0;
                break;
            case 7:
                p->lev = (int16_t)(1 + pick(50));
                break;
            case 8:
                p->see_inv = !p->see_inv;
                break;
            case 9:
                // Grids coming into or going out of his view count as a
                // change of his view.
                for (int j = 1; j <= players; j++)
                    if (pick(4) == 0)
                        p->cave_flag[Players_real[j]->py][Players_real[j]->px] ^= GRID_IN_VIEW;
                p->view_changes++;
                break;
            case 10:
                grid(p->wpos, p->py, p->px).info ^= CELL_LIT;
                break;
            case 11:
                p->wpos = p->wpos == w ? v : w;
                level_players_changed();
                break;
            case 12:
                p->mode ^= MODE_HARD;
                break;
            case 13:
                p->prace = p->prace == RACE_DRIDER ? 0 : RACE_DRIDER;
                break;
            default:
                break;
            }
        }
        before = marks();
        request_player_visibility_refresh();
        refresh_requested_player_visibility();
        by_pass = marks();
        ASSERT_EQ(by_pass, plain(before));
        restore(by_pass);
        // The plain rule's refresh leaves the sides of the pass standing.
        request_player_visibility_refresh();
        refresh_requested_player_visibility();
        ASSERT_EQ(marks(), by_pass);
    }
}

} // namespace
