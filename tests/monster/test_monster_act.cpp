#include "monster_fixture.h"

#include <memory>
#include <random>

#include "cmd/move.h"
#include "core/rand.h"
#include "data/init.h"
#include "magic/project.h"
#include "monster/monster_act.h"
#include "monster/monster_move.h"
#include "monster/monster_turns.h"
#include "monster/step_tests.h"
#include "object/object_flag_bits.h"
#include "object/tval.h"
#include "player/skills.h"
#include "support/packet_capture.h"
#include "world/area_effect.h"
#include "world/feature.h"
#include "world/level_util.h"
#include "world/los.h"
#include "world/towns.h"
#include "world/view.h"

namespace {

constexpr int MY = 20, MX = 20;       // where the monster stands
constexpr int GY = 20, GX = 21;       // the grid east of it, its first choice
constexpr int COST = 375;             // a surface action

// A hand-drawn level: the monster stands in a pocket of level-border wall
// with one way out, east, towards a player five grids away.
class MonsterAct : public MonsterTest {
public:
    player_type *p = nullptr;
    int m_idx = 0;
    bool drawn = false;
    // Every case runs on the same draws.
    std::unique_ptr<rand_quick_guard> seeded;

    void SetUp() override
    {
        init_other_arrays();
        MonsterTest::SetUp();
        world_feature_flags[FEAT_GLYPH] = FF_FLOOR;
        world_feature_flags[FEAT_OPEN_DOOR] = FF_FLOOR;
        world_feature_flags[FEAT_BROKEN_DOOR] = FF_FLOOR;
        world_feature_flags[FEAT_STORE_ENTRANCE] = FF_FLOOR;
        world_feature_flags[FEAT_MONSTER_TRAP] = FF_FLOOR;
        world_feature_flags[FEAT_BORDER] = FF_PERMANENT;
        world_feature_flags[FEAT_PERM_SOLID] = FF_PERMANENT;
        world_feature_flags[FEAT_WALL_INNER] = FF_CAN_PASS;
        std::memset(area_effects, 0, sizeof area_effects);
        target_noise = 0;
        seeded = std::make_unique<rand_quick_guard>(1234);
    }

    void TearDown() override
    {
        seeded.reset();
        MonsterTest::TearDown();
    }

    // A fresh scene: race 1 with the flags, the monster awake and ready at
    // (MY, MX), the grid east of it holding feat, and the player at (py, px).
    void scene(uint32_t flags1, uint32_t flags2, int level, int feat, int py = 20, int px = 25)
    {
        reset_monster_list();
        for (player_type *q : players)
            std::free(q);
        players.clear();
        NumPlayers = 0;
        // The level is drawn once; each scene clears the stretch it uses.
        if (!drawn) {
            load_level(here);
            drawn = true;
        }
        for (int y = 0; y < 40; y++)
            for (int x = 0; x < 50; x++) {
                grid_cell_type &c = grid(here, y, x);
                set_grid_feature(find_level_cave(&here), y, x, FLOOR_FEATURE);
                c.occupant = 0;
                c.first_object = 0;
                c.effect = 0;
                c.info = 0;
            }
        for (int y = MY - 1; y <= MY + 1; y++)
            for (int x = MX - 1; x <= MX + 1; x++)
                set_grid_feature(find_level_cave(&here), y, x, FEAT_PERM_SOLID);
        set_grid_feature(find_level_cave(&here), MY, MX, FLOOR_FEATURE);
        set_grid_feature(find_level_cave(&here), GY, GX, feat);
        monster_race_type &r = race(1, "troll", level);
        r.flags1 = flags1;
        r.flags2 = flags2;
        r.d_char = 'T';
        p = add_player(here, py, px);
        p->lev = 10;
        p->mhp = p->chp = 100;
        if (level_cave c = find_level_cave(&here))
            c[py][px].occupant = -1;
        m_idx = place(1, here, MY, MX);
        monster_type &m = monster_list[m_idx];
        m.energy = COST;
        m.hp = m.max_hp = 1000;
        m.target_distance = (uint8_t)approx_distance(py, px, MY, MX);
    }

    monster_type &mon() { return monster_list[m_idx]; }
    // The same scene again without rebuilding it: the monster back in its
    // pocket, ready, and the grid east of it holding feat.
    void again(int feat)
    {
        grid(here, mon().my, mon().mx).occupant = 0;
        mon().my = MY;
        mon().mx = MX;
        mon().energy = COST;
        grid(here, MY, MX).occupant = (int16_t)m_idx;
        set_grid_feature(find_level_cave(&here), GY, GX, feat);
    }
    bool moved() { return mon().my == GY && mon().mx == GX; }
    bool spent() { return mon().energy == 0; }
    void act() { monster_take_turn(1, m_idx); }

    // An object of the tval lying first on the grid east of the monster.
    object_type &lay_object(int o_idx, uint8_t tval, int32_t owner = 0)
    {
        object_type &o = o_list[o_idx];
        o = object_type{};
        o.k_idx = 1;
        o.tval = tval;
        o.owner = owner;
        o.wpos = here;
        o.iy = GY;
        o.ix = GX;
        grid(here, GY, GX).first_object = (int16_t)o_idx;
        return o;
    }
};

TEST_F(MonsterAct, StepCases)
{
    struct {
        const char *what;
        uint32_t f1, f2;
        int feat;
        bool moves, spends;
        int feat_after;
    } cases[] = {
        {"floor", 0, 0, FLOOR_FEATURE, true, true, FLOOR_FEATURE},
        {"closed door opened, not entered", 0, RF2_OPEN_DOOR, FEAT_CLOSED_DOOR, false, true, FEAT_OPEN_DOOR},
        {"secret door opened", 0, RF2_OPEN_DOOR, FEAT_SECRET_DOOR, false, true, FEAT_OPEN_DOOR},
        {"locked door unlocked first", 0, RF2_OPEN_DOOR, FEAT_LOCKED_DOOR + 3, false, true, FEAT_CLOSED_DOOR},
        {"jammed door is not opened", 0, RF2_OPEN_DOOR, FEAT_STUCK_DOOR + 2, false, true, FEAT_STUCK_DOOR + 2},
        {"door without hands stops", 0, 0, FEAT_CLOSED_DOOR, false, false, FEAT_CLOSED_DOOR},
        {"border 22 never", 0, RF2_KILL_WALL | RF2_PASS_WALL, FEAT_BORDER, false, false, FEAT_BORDER},
        {"house door never", 0, RF2_KILL_WALL | RF2_BASH_DOOR, FEAT_HOUSE_DOOR, false, false, FEAT_HOUSE_DOOR},
        {"house wall never", 0, RF2_KILL_WALL, FEAT_HOUSE_WALL, false, false, FEAT_HOUSE_WALL},
        {"store entrance never", 0, RF2_KILL_WALL, FEAT_STORE_ENTRANCE, false, false, FEAT_STORE_ENTRANCE},
        {"level border 63 never", 0, RF2_KILL_WALL | RF2_PASS_WALL, FEAT_PERM_SOLID, false, false, FEAT_PERM_SOLID},
        {"KILL_WALL digs granite", 0, RF2_KILL_WALL, FEAT_GRANITE, true, true, FLOOR_FEATURE},
        {"PASS_WALL passes an inner wall", 0, RF2_PASS_WALL, FEAT_WALL_INNER, true, true, FEAT_WALL_INNER},
        {"granite stops the rest", 0, RF2_BASH_DOOR, FEAT_GRANITE, false, false, FEAT_GRANITE},
        {"NEVER_MOVE spends and stays", RF1_NEVER_MOVE, 0, FLOOR_FEATURE, false, true, FLOOR_FEATURE},
        {"trap 175 is entered", 0, 0, FEAT_MONSTER_TRAP, true, true, FEAT_MONSTER_TRAP},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        scene(c.f1, c.f2, 30, c.feat);
        act();
        EXPECT_EQ(moved(), c.moves);
        EXPECT_EQ(spent(), c.spends);
        EXPECT_EQ(grid(here, GY, GX).feature, c.feat_after);
        if (c.moves) {
            EXPECT_EQ(grid(here, GY, GX).occupant, m_idx);
            EXPECT_EQ(grid(here, MY, MX).occupant, 0);
        }
    }
}

TEST_F(MonsterAct, JammedDoorsOnlyBashedAndBashingEnters)
{
    // Lock 5 against a roll of hp / 10 = 100: it gives way soon.
    scene(0, RF2_BASH_DOOR, 30, FEAT_STUCK_DOOR + 5);
    for (int t = 0; t < 20 && !moved(); t++) {
        again(FEAT_STUCK_DOOR + 5);
        act();
        EXPECT_TRUE(spent());
    }
    EXPECT_TRUE(moved());
    int feat = grid(here, GY, GX).feature;
    EXPECT_TRUE(feat == FEAT_OPEN_DOOR || feat == FEAT_BROKEN_DOOR);
    // A weak monster cannot: hp / 10 of 0 never beats the lock, yet trying
    // takes the turn.
    scene(0, RF2_BASH_DOOR, 30, FEAT_STUCK_DOOR + 5);
    mon().hp = 5;
    act();
    EXPECT_FALSE(moved());
    EXPECT_TRUE(spent());
    EXPECT_EQ(grid(here, GY, GX).feature, FEAT_STUCK_DOOR + 5);
}

TEST_F(MonsterAct, RuneOfProtectionByRaceLevel)
{
    rand_quick_guard g(77);
    int broken[2] = {0, 0};
    const int levels[2] = {1, 100}, trials = 2000;
    for (int k = 0; k < 2; k++) {
        scene(0, 0, levels[k], FEAT_GLYPH);
        for (int t = 0; t < trials; t++) {
            again(FEAT_GLYPH);
            act();
            if (moved()) {
                broken[k]++;
                EXPECT_EQ(grid(here, GY, GX).feature, FLOOR_FEATURE);
            } else {
                EXPECT_EQ(grid(here, GY, GX).feature, FEAT_GLYPH);
                EXPECT_FALSE(spent());
            }
        }
    }
    EXPECT_EQ(broken[0], 0);
    // 99 in 550.
    EXPECT_GT(broken[1], trials * 99 / 550 - 120);
    EXPECT_LT(broken[1], trials * 99 / 550 + 120);
}

TEST_F(MonsterAct, TunnellingByChance)
{
    rand_quick_guard g(5);
    // Rubble: one in 3,000, then 95 in 100 at level 90.
    int dug = 0;
    const int trials = 30000;
    scene(0, 0, 90, FEAT_RUBBLE);
    for (int t = 0; t < trials; t++) {
        again(FEAT_RUBBLE);
        act();
        if (moved())
            dug++;
    }
    EXPECT_GT(dug, 2);
    EXPECT_LT(dug, 25);
    // Races that bash, have no mind or are stupid never dig.
    for (uint32_t f2 : {RF2_BASH_DOOR, RF2_EMPTY_MIND, RF2_STUPID}) {
        scene(0, f2, 90, FEAT_RUBBLE);
        for (int t = 0; t < 3000; t++) {
            again(FEAT_RUBBLE);
            act();
            ASSERT_FALSE(moved());
        }
    }
}

TEST_F(MonsterAct, BodiesInTheWay)
{
    // A monster that can neither push past nor trample the one in its way
    // waits, but only once the grid's own rules are through: a rune there
    // still breaks, and one that never moves still spends its turn.
    struct {
        const char *what;
        uint32_t f1, f2;
        int32_t my_exp, their_exp;
        bool pet;
        int feat, level;
        bool moves, other_lives, other_swapped, spends;
        int feat_after;
    } cases[] = {
        {"KILL_BODY kills a weaker one", 0, RF2_KILL_BODY, 100, 10, false, FLOOR_FEATURE, 30, true, false, false,
         true, FLOOR_FEATURE},
        {"KILL_BODY spares a stronger one", 0, RF2_KILL_BODY, 10, 100, false, FLOOR_FEATURE, 30, false, true, false,
         false, FLOOR_FEATURE},
        {"MOVE_BODY pushes past a weaker one", 0, RF2_MOVE_BODY, 100, 10, false, FLOOR_FEATURE, 30, true, true, true,
         true, FLOOR_FEATURE},
        {"no body flags: it waits", 0, 0, 100, 10, false, FLOOR_FEATURE, 30, false, true, false, false,
         FLOOR_FEATURE},
        {"a pet is fought, not pushed", 0, RF2_MOVE_BODY, 100, 10, true, FLOOR_FEATURE, 30, false, true, false,
         true, FLOOR_FEATURE},
        {"a pet is fought without body flags too", 0, 0, 100, 10, true, FLOOR_FEATURE, 30, false, true, false,
         true, FLOOR_FEATURE},
        {"the rune under one in the way breaks all the same", 0, 0, 100, 10, false, FEAT_GLYPH, 600, false, true,
         false, false, FLOOR_FEATURE},
        {"NEVER_MOVE spends its turn on one in the way", RF1_NEVER_MOVE, 0, 100, 10, false, FLOOR_FEATURE, 30,
         false, true, false, true, FLOOR_FEATURE},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        scene(c.f1, c.f2, c.level, c.feat);
        r_info[1].mexp = c.my_exp;
        race(2, "kobold", 3).mexp = c.their_exp;
        int o = place(2, here, GY, GX);
        monster_list[o].pet = c.pet;
        act();
        EXPECT_EQ(moved(), c.moves);
        EXPECT_EQ(monster_list[o].r_idx != 0, c.other_lives);
        if (c.other_swapped) {
            EXPECT_EQ(monster_list[o].my, MY);
            EXPECT_EQ(monster_list[o].mx, MX);
            EXPECT_EQ(grid(here, MY, MX).occupant, o);
        }
        EXPECT_EQ(spent(), c.spends);
        EXPECT_EQ(grid(here, GY, GX).feature, c.feat_after);
    }
}

TEST_F(MonsterAct, PlayerInTheWay)
{
    packet_capture cap;
    rand_quick_guard g(3);
    int swaps = 0;
    const int trials = 600;
    for (int t = 0; t < trials; t++) {
        scene(0, RF2_MOVE_BODY, 30, FLOOR_FEATURE, GY, GX);
        p->lev = 0;   // the pushed player's weight and level count against it
        cap.clear();
        act();
        EXPECT_TRUE(spent());
        if (moved()) {
            swaps++;
            EXPECT_EQ(p->py, MY);
            EXPECT_EQ(p->px, MX);
            EXPECT_EQ(grid(here, MY, MX).occupant, -1);
            EXPECT_NE(cap.bytes().find("switches place with you!"), std::string::npos);
        } else {
            EXPECT_EQ(p->px, GX);   // attacked instead
        }
    }
    // One in ten tries to push past.
    EXPECT_GT(swaps, 25);
    EXPECT_LT(swaps, 100);

    // NEVER_BLOW never attacks its target: nothing is done or spent.
    scene(RF1_NEVER_BLOW, 0, 30, FLOOR_FEATURE, GY, GX);
    act();
    EXPECT_FALSE(spent());
    // The hermit's amulet keeps the monster off its wearer.
    scene(0, 0, 30, FLOOR_FEATURE, GY, GX);
    p->inventory[INVEN_NECK].tval = TV_AMULET;
    p->inventory[INVEN_NECK].sval = SV_AMULET_HERMIT;
    act();
    EXPECT_FALSE(spent());
}

TEST_F(MonsterAct, NeverMovingQuylthulsTryEveryDirection)
{
    scene(RF1_NEVER_MOVE, 0, 30, FLOOR_FEATURE);
    r_info[1].d_char = 'Q';
    act();
    EXPECT_FALSE(moved());
    EXPECT_FALSE(spent());
}

TEST_F(MonsterAct, ObjectsTakenDestroyedOrCrushed)
{
    rand_quick_guard g(11);
    int carried = 0, destroyed = 0;
    const int trials = 1000;
    for (int t = 0; t < trials; t++) {
        scene(0, RF2_TAKE_ITEM, 30, FLOOR_FEATURE);
        std::memset((void *)o_list, 0, sizeof o_list);
        object_type &o = lay_object(5, TV_SWORD);
        act();
        ASSERT_TRUE(moved());
        EXPECT_EQ(grid(here, GY, GX).first_object, 0);
        if (o.k_idx) {
            carried++;
            EXPECT_EQ(mon().first_object, 5);
            EXPECT_EQ(o.held_by_monster, m_idx);
            EXPECT_EQ(o.iy, 0);
        } else {
            destroyed++;
        }
    }
    // Three in ten are destroyed.
    EXPECT_GT(destroyed, 300 - 60);
    EXPECT_LT(destroyed, 300 + 60);
    EXPECT_EQ(carried + destroyed, trials);

    // KILL_ITEM crushes; an owned object is logged; a key is left alone.
    scene(0, RF2_KILL_ITEM, 30, FLOOR_FEATURE);
    std::memset((void *)o_list, 0, sizeof o_list);
    lay_object(5, TV_SWORD, 77);
    act();
    EXPECT_EQ(o_list[5].k_idx, 0);
    EXPECT_NE(server_log_text().find("ITEM_KILLED: "), std::string::npos);

    scene(0, RF2_KILL_ITEM, 30, FLOOR_FEATURE);
    lay_object(6, TV_KEY);
    act();
    EXPECT_EQ(o_list[6].k_idx, 1);
    EXPECT_EQ(grid(here, GY, GX).first_object, 6);
}

TEST_F(MonsterAct, AMonsterAtTheLevelsEdgeNeverReadsPastIt)
{
    // Row 0 of the array: the directions north lead outside it.
    scene(0, RF2_KILL_WALL | RF2_PASS_WALL, 30, FLOOR_FEATURE, 0, 25);
    grid(here, MY, MX).occupant = 0;
    monster_type &m = mon();
    m.my = 0;
    m.mx = 0;
    grid(here, 0, 0).occupant = (int16_t)m_idx;
    for (int t = 0; t < 50; t++) {
        m.confusion = 10;   // random directions, most of them off the map
        m.energy = COST;
        act();
        ASSERT_LT(m.my, MAX_HGT);
        ASSERT_LT(m.mx, MAX_WID);
    }
}

TEST_F(MonsterAct, InterceptionSpendsTheTurnWithoutMoving)
{
    packet_capture cap;
    scene(0, 0, 0, FLOOR_FEATURE);
    // A second player next to the monster who sees it and is a master of
    // interception: his chance is capped at 80 %.
    player_type *q = add_player(here, MY + 1, MX - 1 + 0);
    set_grid_feature(find_level_cave(&here), MY + 1, MX, FEAT_PERM_SOLID);
    q->mon_vis[m_idx] = 1;
    q->s_info[SKILL_INTERCEPT].value = 50000;
    std::strcpy(q->name, "Warden");
    rand_quick_guard g(1);
    int stopped = 0;
    for (int t = 0; t < 200; t++) {
        mon().energy = COST;
        mon().my = MY;
        mon().mx = MX;
        grid(here, GY, GX).occupant = 0;
        grid(here, MY, MX).occupant = (int16_t)m_idx;
        q->mon_vis[m_idx] = 1;   // each step recomputes what he sees
        cap.clear();
        act();
        if (!moved()) {
            stopped++;
            EXPECT_TRUE(spent());
            EXPECT_NE(cap.bytes().find("attempt to run!"), std::string::npos);
        }
    }
    EXPECT_GT(stopped, 130);
    EXPECT_LT(stopped, 190);
}

TEST_F(MonsterAct, ThePassesCopyOfTheLevelServesOnlyWhileItHolds)
{
    // The pass takes the level's copy with the warden far from the monster;
    // then he stands beside it, announced as the pass announces a changed
    // player. A turn handed the pass's old copy must see him there.
    packet_capture cap;
    scene(0, 0, 0, FLOOR_FEATURE);
    player_type *q = add_player(here, MY + 8, MX - 8);
    q->s_info[SKILL_INTERCEPT].value = 50000;
    hold_level_player_copies(true);
    int n;
    const level_player_copy *copy = level_player_copies(&here, &n);
    turn_level level{.cave = find_level_cave(&here), .on_level = copy, .epoch = level_player_copies_epoch(),
                     .stamp = level_lists_stamp(), .cost = COST, .count = n};
    ASSERT_NE(level.stamp, 0u);   // else no turn would read the copy at all
    q->py = MY + 1;
    q->px = MX - 1;
    level_player_copy_stale(&here);
    rand_quick_guard g(1);
    int stopped = 0;
    for (int t = 0; t < 100; t++) {
        again(FLOOR_FEATURE);
        q->mon_vis[m_idx] = 1;
        monster_take_turn_on_level(1, m_idx, level);
        stopped += !moved();
    }
    hold_level_player_copies(false);
    EXPECT_GT(stopped, 50);
}

TEST_F(MonsterAct, OnlyAPlayerBesideTheMonsterIntercepts)
{
    struct {
        int dy, dx;
        bool beside;
    } cases[] = {{1, 1, true}, {-1, 1, true}, {0, -1, true}, {-1, 0, true}, {0, 0, true},
                 {2, 0, false}, {0, -2, false}, {2, 1, false}, {-1, 2, false}, {2, -2, false}};
    for (const auto &c : cases) {
        scene(0, 0, 0, FLOOR_FEATURE);
        player_type *q = add_player(here, MY + c.dy, MX + c.dx);
        q->s_info[SKILL_INTERCEPT].value = 50000;
        rand_quick_guard g(3);
        int stopped = 0;
        for (int t = 0; t < 40; t++) {
            q->mon_vis[m_idx] = 1;
            stopped += try_intercept_monster(m_idx, 100, "run");
        }
        if (c.beside)
            EXPECT_GT(stopped, 20) << c.dy << "," << c.dx;
        else
            EXPECT_EQ(stopped, 0) << c.dy << "," << c.dx;
    }
}

TEST_F(MonsterAct, TheTurnsOpening)
{
    // Sleep: the noise is heard (noise 0 only hears a notice roll of 0, so
    // aggravation does the waking here) and lowers sleep by distance.
    struct {
        const char *what;
        int distance;
        int sleep_after;
    } sleeps[] = {{"distance 0 counts as 1", 0, 900}, {"distance 1", 1, 900}, {"distance 50", 50, 999}};
    for (const auto &c : sleeps) {
        SCOPED_TRACE(c.what);
        scene(0, 0, 30, FLOOR_FEATURE);
        mon().sleep = 1000;
        mon().target_distance = (uint8_t)c.distance;
        target_noise = 0xFFFFFFFFu;   // every roll is heard
        act();
        EXPECT_EQ(mon().sleep, c.sleep_after);
        EXPECT_TRUE(spent());
        EXPECT_FALSE(moved());
        if (c.distance == 0) {
            EXPECT_EQ(mon().target_distance, 1);
        }
    }
    // An aggravating player within 49 grids wakes it outright, and it acts.
    scene(0, 0, 30, FLOOR_FEATURE);
    mon().sleep = 30000;
    p->aggravate = 1;
    act();
    EXPECT_EQ(mon().sleep, 0);
    EXPECT_TRUE(moved());

    // Stun above 100 after the roll: nothing else that turn.
    scene(0, 0, 0, FLOOR_FEATURE);
    mon().stun = 150;
    act();
    EXPECT_EQ(mon().stun, 149);
    EXPECT_TRUE(spent());
    EXPECT_FALSE(moved());
    // Confusion and fear stop at 0.
    scene(0, 0, 90, FLOOR_FEATURE);
    mon().confusion = 1;
    mon().fear = 2;
    act();
    EXPECT_EQ(mon().confusion, 0);
    EXPECT_EQ(mon().fear, 0);
}

TEST_F(MonsterAct, BreedingRefusedInTownsAndCrowds)
{
    rand_quick_guard g(9);
    auto breed_count = [&](bool town, int neighbours) {
        int made = 0;
        for (int t = 0; t < 400; t++) {
            scene(0, 0, 30, FLOOR_FEATURE);
            r_info[1].flags7 = RF7_MULTIPLY;
            wild_grid[here.wy][here.wx].terrain = town ? TERRAIN_TOWN : 0;
            wild_grid[here.wy][here.wx].level = 10;
            // Room around the breeder: the pocket is opened westwards.
            for (int y = MY - 1; y <= MY + 1; y++)
                set_grid_feature(find_level_cave(&here), y, MX - 1, FLOOR_FEATURE);
            for (int k = 0; k < neighbours; k++)
                place(1, here, MY - 1 + k, MX - 1);
            int before = live_monster_count;
            act();
            if (live_monster_count > before)
                made++;
        }
        return made;
    };
    EXPECT_GT(breed_count(false, 0), 0);
    EXPECT_EQ(breed_count(true, 0), 0);
    EXPECT_EQ(breed_count(false, 3), 0);   // four monsters in the block
}

TEST_F(MonsterAct, UnseenPlayersAreMissed)
{
    // A very invisible ghost: the monster wanders at random instead of
    // coming east; in light the value halves, with aggravation a third.
    rand_quick_guard g(21);
    auto straight_steps = [&](int invis, bool ghost, bool lit) {
        int east = 0;
        for (int t = 0; t < 200; t++) {
            scene(0, 0, 1, FLOOR_FEATURE);
            for (int y = MY - 1; y <= MY + 1; y++)
                for (int x = MX - 1; x <= MX + 1; x++)
                    set_grid_feature(find_level_cave(&here), y, x, FLOOR_FEATURE);
            p->invis = (int16_t)invis;
            p->ghost = ghost;
            p->cur_lite = lit;
            act();
            if (moved())
                east++;
        }
        return east;
    };
    EXPECT_EQ(straight_steps(0, false, false), 200);
    EXPECT_LT(straight_steps(60, false, false), 100);
    EXPECT_LT(straight_steps(0, true, false), 100);   // a ghost counts 10
    // An invisible race sees them all.
    rand_quick_guard g2(22);
    int east = 0;
    for (int t = 0; t < 100; t++) {
        scene(0, RF2_INVISIBLE, 1, FLOOR_FEATURE);
        p->invis = 60;
        act();
        if (moved())
            east++;
    }
    EXPECT_EQ(east, 100);
}

TEST_F(MonsterAct, LoreGoesToTheRaceTable)
{
    // Seen opening a door (it stays where it is, so the mark holds).
    scene(0, RF2_OPEN_DOOR | RF2_BASH_DOOR, 30, FEAT_CLOSED_DOOR);
    p->mon_vis[m_idx] = 1;
    act();
    EXPECT_EQ(grid(here, GY, GX).feature, FEAT_OPEN_DOOR);
    EXPECT_EQ(r_info[1].known_flags2, RF2_OPEN_DOOR);
    // Unseen, nothing is learnt.
    scene(0, RF2_OPEN_DOOR, 30, FEAT_CLOSED_DOOR);
    r_info[1].known_flags2 = 0;
    act();
    EXPECT_EQ(r_info[1].known_flags2, 0u);
}

TEST_F(MonsterAct, AnEgoMonstersLoreGoesToTheRaceTableNotItsMerge)
{
    // The ego gives the door opening; the race table learns it was used.
    scene(0, 0, 30, FEAT_CLOSED_DOOR);
    ego(1, "brute").add_flags[1] = RF2_OPEN_DOOR;
    mon().ego = 1;
    p->mon_vis[m_idx] = 1;
    act();
    EXPECT_EQ(grid(here, GY, GX).feature, FEAT_OPEN_DOOR);
    EXPECT_EQ(r_info[1].known_flags2, RF2_OPEN_DOOR);
    // A sleeper that hears the noise but sleeps on: the count of ignored
    // noises is the table's.
    scene(0, 0, 30, FLOOR_FEATURE);
    mon().ego = 1;
    mon().sleep = 1000;
    mon().target_distance = 1;
    p->mon_vis[m_idx] = 1;
    target_noise = 0xFFFFFFFFu;
    act();
    EXPECT_EQ(mon().sleep, 900);
    EXPECT_EQ(r_info[1].ignore_count, 1);
    // The turn's one merge is let go with it: the next look reads the
    // tables as they are now.
    r_info[1].level = 44;
    EXPECT_EQ(monster_race_of(&mon())->level, 44);
}

// ---------------------------------------------------------------------------
// Movement choice

class MonsterMove : public MonsterAct {
public:
    // The first direction of the choice against the player.
    int first_move()
    {
        int dirs[MONSTER_MOVES];
        int n = choose_monster_moves(1, m_idx, dirs);
        return n ? dirs[0] : 0;
    }
    void open_field()
    {
        for (int y = 1; y < MAX_HGT - 1; y++)
            for (int x = 1; x < MAX_WID - 1; x++)
                set_grid_feature(find_level_cave(&here), y, x, FLOOR_FEATURE);
    }
};

TEST_F(MonsterMove, TheOrderTable)
{
    struct {
        int y, x;
        int dirs[5];
    } cases[] = {
        {5, 0, {8, 7, 9, 4, 6}},  {-5, 0, {2, 1, 3, 4, 6}}, {0, -5, {6, 9, 3, 8, 2}},
        {0, 5, {4, 7, 1, 8, 2}},  {3, -3, {9, 6, 8, 3, 7}}, {-3, 3, {1, 4, 2, 7, 3}},
        {-4, -3, {3, 2, 6, 1, 9}}, {4, 3, {7, 8, 4, 9, 1}}, {-1, -5, {6, 3, 9, 2, 8}},
    };
    for (const auto &c : cases) {
        int dirs[5];
        ASSERT_EQ(monster_move_order(c.y, c.x, dirs), 5);
        for (int k = 0; k < 5; k++)
            EXPECT_EQ(dirs[k], c.dirs[k]) << c.y << "," << c.x << " entry " << k;
        // The first direction points at the pseudo-target.
        EXPECT_LE(std::abs(c.y + ddy[dirs[0]]) + std::abs(c.x + ddx[dirs[0]]),
                  std::abs(c.y) + std::abs(c.x));
    }
}

TEST_F(MonsterMove, FlightWithAndWithoutAHiddenGrid)
{
    // Afraid in the open: straight away (west), with a random diagonal
    // since it shares the player's row.
    scene(0, 0, 5, FLOOR_FEATURE);
    open_field();
    mon().fear = 10;
    int d = first_move();
    EXPECT_TRUE(d == 4 || d == 7 || d == 1) << d;
    // A wall one grid north of the monster hides the grid beyond it? The
    // grid north-west, behind a pillar, is out of the player's line: it
    // heads there.
    scene(0, 0, 5, FLOOR_FEATURE);
    open_field();
    set_grid_feature(find_level_cave(&here), MY - 1, MX + 1, FEAT_GRANITE);
    mon().fear = 10;
    // (MY - 2, MX + 2) is hidden from the player at (20, 25) by the pillar.
    int dirs[MONSTER_MOVES];
    ASSERT_EQ(choose_monster_moves(1, m_idx, dirs), 5);
    EXPECT_TRUE(dirs[0] == 8 || dirs[0] == 9 || dirs[0] == 7) << dirs[0];
}

TEST_F(MonsterMove, AnnoyingMonstersKeepAway)
{
    scene(0, 0, 5, FLOOR_FEATURE, 20, 23);
    open_field();
    r_info[1].flags7 = RF7_AI_ANNOY;
    EXPECT_EQ(first_move(), 4);   // within 4: away
    scene(0, 0, 5, FLOOR_FEATURE, 20, 30);
    open_field();
    r_info[1].flags7 = RF7_AI_ANNOY;
    int d = first_move();   // farther: towards (the line of fire may bend it)
    EXPECT_TRUE(d == 6 || d == 9 || d == 3) << d;
}

TEST_F(MonsterMove, CleverMonstersWaitForAFastMaster)
{
    auto clever_scene = [&]() {
        scene(0, RF2_SMART, 40, FLOOR_FEATURE, 20, 22);
        open_field();
        p->pspeed = 130;
        p->s_info[SKILL_MASTERY].value = 5000;
        mon().speed = 110;
        mon().hp = 500;   // at half of 1,000 or below
        mon().last_adjacent_id = (int16_t)p->id;
    };
    rand_quick_guard g(4);
    int waits = 0, sidesteps = 0;
    for (int t = 0; t < 600; t++) {
        clever_scene();
        int dirs[MONSTER_MOVES];
        int n = choose_monster_moves(1, m_idx, dirs);
        if (!n)
            waits++;
        else if (dirs[0] != 6)
            sidesteps++;
    }
    EXPECT_GT(waits, 580);
    // A slower master is simply approached.
    clever_scene();
    p->pspeed = 100;
    EXPECT_EQ(first_move(), 6);
}

TEST_F(MonsterMove, PackAnimalsAmbushAHealthyPlayer)
{
    scene(RF1_FRIENDS, 0, 5, FLOOR_FEATURE, 20, 25);
    open_field();
    r_info[1].flags3 = RF3_ANIMAL;
    // The player sees nothing, so every floor grid is a hiding place; the
    // pack keeps at least 5 * 3 / 4 + 2 = 5 grids away: never east.
    int d = first_move();
    EXPECT_NE(d, 6);
    EXPECT_NE(d, 0);
    // Hurt, he is hunted: the FRIENDS rule heads for a grid beside him.
    scene(RF1_FRIENDS, 0, 5, FLOOR_FEATURE, 20, 25);
    open_field();
    r_info[1].flags3 = RF3_ANIMAL;
    p->chp = 50;
    d = first_move();
    EXPECT_TRUE(d == 6 || d == 9 || d == 3) << d;
}

TEST_F(MonsterMove, AWantedObjectUnderfootKeepsItThere)
{
    rand_quick_guard g(8);
    int stays = 0;
    for (int t = 0; t < 500; t++) {
        scene(0, RF2_TAKE_ITEM, 5, FLOOR_FEATURE);
        open_field();
        o_list[5] = object_type{};
        o_list[5].k_idx = 1;
        o_list[5].tval = TV_SWORD;
        grid(here, MY, MX).first_object = 5;
        if (first_move() == 0)
            stays++;
    }
    EXPECT_GT(stays, 400 - 50);
    EXPECT_LT(stays, 400 + 50);
    o_list[5] = object_type{};
}

TEST_F(MonsterMove, LineOfFireSidestep)
{
    // Straight along the row with a clear path at distance 10: it veers.
    scene(0, 0, 5, FLOOR_FEATURE, 20, 30);
    open_field();
    int d = first_move();
    EXPECT_TRUE(d == 9 || d == 3) << d;
}

TEST_F(MonsterMove, StraightWalksTakeTheGridsOfStepAlongLine)
{
    // The walk as one step_along_line after another gives it.
    auto plain = [](level_cave cave, const monster_type *m, int gy, int gx) {
        int y = m->my, x = m->mx;
        for (int step = 0; step < MAX_RANGE; step++) {
            step_along_line(&y, &x, m->my, m->mx, gy, gx);
            if (y < 0 || y >= MAX_HGT || x < 0 || x >= MAX_WID)
                return false;
            if (!(world_feature_flags[cave[y][x].feature] & FF_FLOOR) || cave[y][x].occupant > 0)
                return false;
            if (y == gy && x == gx)
                return true;
        }
        return false;
    };
    scene(0, 0, 5, FLOOR_FEATURE);
    open_field();
    level_cave cave = find_level_cave(&here);
    grid(here, MY, MX).occupant = 0;
    // Walls and monsters scattered thinly enough that many walks arrive; a
    // player on the way does not stop one.
    std::mt19937 rng(31);
    for (int y = 0; y < MAX_HGT; y++)
        for (int x = 0; x < MAX_WID; x++) {
            unsigned roll = rng() % 40;
            set_grid_feature(cave, y, x, roll == 0 ? FEAT_GRANITE : FLOOR_FEATURE);
            grid(here, y, x).occupant = (int16_t)(roll == 1 ? 7 : roll == 2 ? -1 : 0);
        }
    int arrived = 0, stopped = 0;
    for (int k = 0; k < 20000; k++) {
        // From anywhere, the border included, to grids up to 22 away, some
        // beyond the walk's reach or off the level, and to its own grid.
        mon().my = (uint8_t)(rng() % MAX_HGT);
        mon().mx = (uint8_t)(rng() % MAX_WID);
        int gy = mon().my + (int)(rng() % 45) - 22, gx = mon().mx + (int)(rng() % 45) - 22;
        if (k % 100 == 0)
            gy = mon().my, gx = mon().mx;
        bool want = plain(cave, &mon(), gy, gx);
        ASSERT_EQ(monster_walks_straight_to(cave, &mon(), gy, gx), want)
            << "from " << (int)mon().my << "," << (int)mon().mx << " to " << gy << "," << gx;
        (want ? arrived : stopped)++;
    }
    EXPECT_GT(arrived, 2000);
    EXPECT_GT(stopped, 2000);
}

TEST_F(MonsterMove, UnbearableEffectSendsItToTheNearestBearableGrid)
{
    scene(0, 0, 5, FLOOR_FEATURE, 20, 40);
    open_field();
    // Fire of 100 on the monster's grid and its eastern neighbours.
    area_effects[1] = area_effect_type{};
    area_effects[1].time = 10;
    area_effects[1].dam = 100;
    area_effects[1].typ = GF_FIRE;
    area_effects[1].who = -5;
    for (int y = MY - 1; y <= MY + 1; y++)
        for (int x = MX; x <= MX + 1; x++)
            grid(here, y, x).effect = 1;
    mon().hp = 100;
    mon().terrain_alarm = 0x1;
    int d = first_move();
    EXPECT_TRUE(d == 4 || d == 7 || d == 1) << d;
    // A fire-immune race bears it: no alarm in its own turn.
    r_info[1].flags3 = RF3_IM_FIRE;
    EXPECT_TRUE(monster_can_bear_effect(m_idx, &mon(), &r_info[1], &grid(here, MY, MX)));
}

TEST_F(MonsterMove, ShouldFleeNearTheTopOfHitPoints)
{
    scene(0, 0, 5, FLOOR_FEATURE, 20, 30);
    monster_type &m = mon();
    m.target_distance = 10;
    // M = 5 * 3 / 2 + 25 + (m_idx & 8) = 32 for index 1; P = 30 lies in
    // between, so the products decide.
    ASSERT_EQ(m_idx & 8, 0);
    p->lev = 30;
    struct {
        int32_t hp, max_hp;
        int16_t chp, mhp;
        bool flee;
    } cases[] = {
        // Unhurt against an unhurt player: 34 x 32767 x 32767 against 36 x:
        // products far past 32 bits.
        {32767, 32767, 32767, 32767, false},
        {1, 32767, 32767, 32767, true},
        {-5000, 32767, 32767, 32767, true},    // negative hit points never wrap
        {100000, 2000000000, 32767, 32767, true},
        {2000000000, 2000000000, 100, 32767, false},
    };
    for (const auto &c : cases) {
        m.hp = c.hp;
        m.max_hp = c.max_hp;
        p->chp = c.chp;
        p->mhp = c.mhp;
        int64_t P = 30, M = 32;
        bool expect = (P * c.mhp + 4 * c.chp) * c.max_hp > (int64_t)c.mhp * (M * c.max_hp + 4 * (int64_t)c.hp);
        ASSERT_EQ(expect, c.flee) << c.hp;
        EXPECT_EQ(monster_should_flee(1, m_idx), c.flee) << c.hp << " " << c.max_hp;
    }
    // Afraid within 25: always; farther than 25: never; within 5: never.
    m.fear = 1;
    EXPECT_TRUE(monster_should_flee(1, m_idx));
    m.target_distance = 26;
    EXPECT_FALSE(monster_should_flee(1, m_idx));
    m.fear = 0;
    m.target_distance = 5;
    EXPECT_FALSE(monster_should_flee(1, m_idx));
}

// ---------------------------------------------------------------------------
// Step tests

TEST_F(MonsterAct, BearingLastingEffects)
{
    scene(0, 0, 10, FLOOR_FEATURE);
    monster_type &m = mon();
    m.hp = 300;
    grid_cell_type &g = grid(here, GY, GX);
    EXPECT_TRUE(monster_can_bear_effect(m_idx, &m, &r_info[1], &g));   // no effect
    g.effect = 1;
    struct {
        const char *what;
        int typ, dam;
        uint32_t f2, f3, f7, f9;
        int who;
        bool bears;
    } cases[] = {
        {"fire 10", GF_FIRE, 10, 0, 0, 0, 0, -5, true},
        {"fire 11", GF_FIRE, 11, 0, 0, 0, 0, -5, false},
        {"resisted fire 40", GF_FIRE, 40, 0, 0, 0, RF9_RES_FIRE, -5, true},
        {"resisted fire 44", GF_FIRE, 44, 0, 0, 0, RF9_RES_FIRE, -5, false},
        {"immune to fire", GF_FIRE, 30000, 0, RF3_IM_FIRE, 0, 0, -5, true},
        {"aquatic water 90", GF_WATER, 90, 0, 0, RF7_AQUATIC, 0, -5, true},
        {"aquatic water 99", GF_WATER, 99, 0, 0, RF7_AQUATIC, 0, -5, false},
        {"water immune", GF_WATER, 30000, 0, 0, 0, RF9_IM_WATER, -5, true},
        {"stupid", GF_FIRE, 30000, RF2_STUPID, 0, 0, 0, -5, true},
        {"its own effect", GF_FIRE, 30000, 0, 0, 0, 0, 0, true},
        {"healing never keeps out", GF_OLD_HEAL, 30000, 0, 0, 0, 0, -5, true},
        {"mana in full", GF_MANA, 11, 0, 0, 0, 0, -5, false},
        {"weakening 105 in full", GF_WEAKEN_ALL, 11, 0, 0, 0, 0, -5, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        area_effects[1] = area_effect_type{};
        area_effects[1].time = 5;
        area_effects[1].typ = (int16_t)c.typ;
        area_effects[1].dam = (int16_t)c.dam;
        area_effects[1].who = c.who ? c.who : m_idx;
        monster_race_type rr = r_info[1];
        rr.flags2 = c.f2;
        rr.flags3 = c.f3;
        rr.flags7 = c.f7;
        rr.flags9 = c.f9;
        EXPECT_EQ(monster_can_bear_effect(m_idx, &m, &rr, &g), c.bears);
    }
}

TEST_F(MonsterAct, TakingObjectsBySlayAndArtifact)
{
    rand_quick_guard g(31);
    monster_race_type r{};
    r.level = 10;
    object_type art{};
    art.k_idx = 1;
    art.name1 = 3;
    int refused = 0;
    for (int t = 0; t < 1500; t++)
        if (!monster_may_take_object(&r, &art))
            refused++;
    // 139 in 150.
    EXPECT_GT(refused, 1390 - 60);
    EXPECT_LT(refused, 1390 + 60);
    r.level = 149;
    for (int t = 0; t < 300; t++)
        ASSERT_TRUE(monster_may_take_object(&r, &art));
}

} // namespace
