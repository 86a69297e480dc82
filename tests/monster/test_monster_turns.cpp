#include "monster_fixture.h"

#include "core/rand.h"
#include "core/speed_tables.h"
#include "data/config.h"
#include "magic/project.h"
#include "monster/monster_turns.h"
#include "object/tval.h"
#include "world/level_util.h"
#include "world/los.h"

#include <functional>
#include <map>

namespace {

using MonsterTurns = MonsterTest;

// What the target choice's observer runs (a plain function pointer cannot
// hold a test's captures).
std::function<void(int)> observed_choice;

TEST_F(MonsterTurns, EnergyBySpeedAndTheCapAtTheActionCost)
{
    // A 'Q' that never moves finds nothing to do with its turns, so they
    // spend nothing.
    monster_race_type &r = race(1, "orc", 5, 110);
    r.flags1 = RF1_NEVER_MOVE;
    r.d_char = 'Q';
    add_player(here, 20, 30);
    int i = place(1, here, 20, 20);
    monster_type &m = monster_list[i];
    // 60 a pass; the surface costs 375, so the seventh pass gives a turn.
    for (int pass = 1; pass <= 6; pass++) {
        run_monster_turns();
        ASSERT_EQ(m.energy, 60 * pass);
        ASSERT_EQ(m.target_player, 0);
    }
    run_monster_turns();
    EXPECT_EQ(m.energy, 375);
    EXPECT_EQ(m.target_player, 1);
    EXPECT_EQ(m.target_distance, 10);
}

TEST_F(MonsterTurns, ActionCostByLevel)
{
    worldpos top = {10, 10, 0};
    wild_grid[10][10].level = 40;   // the surface always costs entry 0
    adddungeon(&top, 20, 3, 0, 0, nullptr, nullptr, false, 0);
    worldpos floor1 = {10, 10, -1}, floor3 = {10, 10, -3};
    struct {
        worldpos w;
        int cost;
    } cases[] = {{top, 375}, {floor1, 5 * level_speed_table[20]}, {floor3, 5 * level_speed_table[22]}};
    for (const auto &c : cases)
        EXPECT_EQ(level_action_cost(&c.w), c.cost);
}

TEST_F(MonsterTurns, NeverActingRacesStartFromZeroEveryPass)
{
    race(1, "mold", 5, 130).flags7 = RF7_NEVER_ACT;   // 180 a pass
    add_player(here, 20, 21);
    int i = place(1, here, 20, 20);
    for (int pass = 0; pass < 10; pass++)
        run_monster_turns();
    EXPECT_EQ(monster_list[i].energy, 6 * speed_energy_table[130]);
    EXPECT_EQ(monster_list[i].target_player, 0);
}

// Monsters start one pass short of a turn, so the next pass decides.
int ready_monster(MonsterTest *t, int r_idx, int y, int x)
{
    int i = t->place(r_idx, t->here, y, x);
    monster_list[i].energy = 375;
    return i;
}

TEST_F(MonsterTurns, TargetChoice)
{
    race(1, "orc", 5, 110, 40);
    struct player_spec {
        int y = 0, x = 0, chp = 0;
        bool in_store = false, dm = false, amulet = false, disconnected = false, elsewhere = false;
    };
    struct {
        const char *what;
        std::vector<player_spec> players;
        bool owner_is_second;
        int expected;
    } cases[] = {
        {"the nearer", {{20, 30, 100}, {20, 25, 100}}, false, 2},
        {"equal distance: fewer hit points", {{20, 30, 50}, {20, 10, 100}}, false, 1},
        {"equal distance and hit points: the later index", {{20, 30, 100}, {20, 10, 100}}, false, 2},
        {"in view beats nearer out of view", {{20, 40, 100}, {22, 20, 100}}, false, 1},
        {"a store on the surface hides", {{20, 30, 100}, {20, 22, 100, true}}, false, 1},
        {"a dungeon master is left alone", {{20, 30, 100}, {20, 22, 100, false, true}}, false, 1},
        {"but not by his own monster", {{20, 30, 100}, {20, 22, 100, false, true}}, true, 2},
        {"the amulet hides", {{20, 30, 100}, {20, 22, 100, false, false, true}}, false, 1},
        {"but not from his own monster", {{20, 30, 100}, {20, 22, 100, false, false, true}}, true, 2},
        {"disconnected players are not hunted", {{20, 30, 100}, {20, 22, 100, false, false, false, true}}, false, 1},
        {"other levels do not count", {{20, 30, 100}, {20, 22, 100, false, false, false, false, true}}, false, 1},
        {"nobody to hunt", {{20, 30, 100, true}}, false, 0},
    };
    worldpos other = {12, 10, 0};
    for (const auto &c : cases) {
        TearDown();
        SetUp();
        race(1, "orc", 5, 110, 40);
        // A wall between the monster and (22, 20) blocks the view.
        set_grid_feature(find_level_cave(&here), 21, 20, 0);
        for (const player_spec &s : c.players) {
            player_type *p = add_player(s.elsewhere ? other : here, s.y, s.x, s.chp);
            if (s.in_store)
                p->store_num = 2;
            p->admin_dm = s.dm;
            if (s.amulet) {
                p->inventory[INVEN_NECK].tval = 40;
                p->inventory[INVEN_NECK].sval = 37;
            }
            if (s.disconnected)
                p->conn = -1;
        }
        int i = ready_monster(this, 1, 20, 20);
        if (c.owner_is_second)
            monster_list[i].owner = Players_real[2]->id;
        run_monster_turns();
        EXPECT_EQ(monster_list[i].target_player, c.expected) << c.what;
    }
}

TEST_F(MonsterTurns, RangeRuleDecidesWhoActs)
{
    // Vision 0: the adjacent player is out of range, so only a monster that
    // sees him awake, or an aggravating player, makes it act (acting is what
    // records the adjacent player).
    race(1, "orc", 5, 110, 0);
    struct {
        const char *what;
        int sleep;
        bool aggravate;
        bool acts;
    } cases[] = {
        {"awake and in view", 0, false, true},
        {"asleep", 50, false, false},
        {"asleep but aggravated", 50, true, true},
    };
    for (const auto &c : cases) {
        TearDown();
        SetUp();
        race(1, "orc", 5, 110, 0);
        player_type *p = add_player(here, 20, 21);
        p->aggravate = c.aggravate;
        int i = ready_monster(this, 1, 20, 20);
        monster_list[i].sleep = (int16_t)c.sleep;
        run_monster_turns();
        EXPECT_EQ(monster_list[i].target_player, 1) << c.what;
        EXPECT_EQ(monster_list[i].last_adjacent_id, c.acts ? p->id : 0) << c.what;
        EXPECT_EQ(monster_list[i].henc, c.acts && !c.sleep ? 10 : 0) << c.what;
    }
}

TEST_F(MonsterTurns, NoiseFromStealthStaysInTheWord)
{
    race(1, "orc", 5, 110);
    struct {
        int stealth;
        uint32_t noise;
    } cases[] = {{0, 1u << 30}, {10, 1u << 20}, {30, 1}, {-7, 1u << 30}, {45, 1}};
    for (const auto &c : cases) {
        TearDown();
        SetUp();
        race(1, "orc", 5, 110);
        add_player(here, 20, 25)->skill_stl = (int16_t)c.stealth;
        ready_monster(this, 1, 20, 20);
        run_monster_turns();
        EXPECT_EQ(target_noise, c.noise) << c.stealth;
    }
}

TEST_F(MonsterTurns, APassStopsWhenTheTargetIsGone)
{
    race(1, "orc", 5, 110);
    player_type *p = add_player(here, 20, 25);
    int first = ready_monster(this, 1, 20, 20);
    int last = ready_monster(this, 1, 21, 20);
    p->death = 1;
    run_monster_turns();
    // The walk starts from the last entry: it acts, then the pass ends.
    EXPECT_EQ(monster_list[last].target_player, 1);
    EXPECT_EQ(monster_list[first].target_player, 0);
    EXPECT_EQ(monster_list[first].energy, 375);
}

TEST_F(MonsterTurns, FreedSlotsLeaveTheLiveListAndNewOnesWait)
{
    race(1, "orc", 5, 110);
    int a = place(1, here, 20, 20);
    int b = place(1, here, 20, 22);
    place(1, here, 20, 24);
    erase_monster(a, true);
    erase_monster(b, true);
    EXPECT_EQ(live_monster_count, 3);
    run_monster_turns();
    EXPECT_EQ(live_monster_count, 1);
    EXPECT_EQ(live_monster_list[0], 3);
}

TEST_F(MonsterTurns, EncounterLevelDuringTargetChoiceUnderStrictness3)
{
    race(1, "orc", 5, 110, 20);
    player_type *p = add_player(here, 20, 25);
    p->max_lev = 30;
    int i = place(1, here, 20, 20);
    cfg.henc_strictness = 0;
    monster_list[i].energy = 375;
    run_monster_turns();
    EXPECT_EQ(monster_list[i].henc, 30);   // it acted, awake
    monster_list[i].henc = 0;
    monster_list[i].sleep = 10;
    cfg.henc_strictness = 3;
    run_monster_turns();
    EXPECT_EQ(monster_list[i].henc, 0);    // asleep: neither update
    monster_list[i].sleep = 0;
    worldpos start = {32, 32, 0};
    load_level(start);
    p->wpos = start;
    level_players_changed();
    monster_list[i].wpos = start;
    run_monster_turns();
    EXPECT_EQ(monster_list[i].target_player, 1);
    EXPECT_EQ(monster_list[i].henc, 0);    // the start town's surface never counts
}

TEST_F(MonsterTurns, TheBoltBudgetClearsEveryThirdPass)
{
    bolt_anim_count = 5;
    bolt_anim_round = 0;
    int counts[3];
    for (int k = 0; k < 3; k++) {
        run_monster_turns();
        counts[k] = bolt_anim_count;
    }
    EXPECT_EQ(counts[0], 5);
    EXPECT_EQ(counts[1], 5);
    EXPECT_EQ(counts[2], 0);
    EXPECT_EQ(bolt_anim_round, 0);
}

// A lone player is the target whatever his line says; the line still
// decides whether an awake monster beyond its vision (20) notices him,
// unless he aggravates it from within 50 grids. One level a case; the
// monster moves only when it takes its turn.
TEST_F(MonsterTurns, ALoneTargetsLineCountsOnlyForTheRangeRule)
{
    constexpr int WALL = 56;
    race(1, "orc", 5, 110, 20);
    struct {
        const char *what;
        int distance;
        bool asleep, blocked, aggravates, moves;
    } cases[] = {
        {"within vision, in view", 10, false, false, false, true},
        {"within vision, line blocked", 10, false, true, false, true},
        {"beyond vision, in view", 30, false, false, false, true},
        {"beyond vision, line blocked", 30, false, true, false, false},
        {"beyond vision, asleep, in view", 30, true, false, false, false},
        {"beyond vision, line blocked, aggravating", 30, false, true, true, true},
        {"beyond 50, line blocked, aggravating", 60, false, true, true, false},
    };
    std::vector<int> monsters;
    std::vector<player_type *> targets;
    for (size_t k = 0; k < std::size(cases); k++) {
        worldpos w = {(int16_t)(20 + k), 10, 0};
        load_level(w);
        targets.push_back(add_player(w, 20, 10));
        targets.back()->aggravate = cases[k].aggravates;
        if (cases[k].blocked)
            set_grid_feature(find_level_cave(&w), 20, 10 + cases[k].distance / 2, WALL);
        int i = place(1, w, 20, 10 + cases[k].distance);
        monster_list[i].energy = 375;
        monster_list[i].sleep = cases[k].asleep ? 1000 : 0;
        monsters.push_back(i);
    }
    level_players_changed();
    run_monster_turns();
    for (size_t k = 0; k < std::size(cases); k++) {
        const monster_type &m = monster_list[monsters[k]];
        EXPECT_EQ(Players_real[m.target_player], targets[k]) << cases[k].what;
        // A monster that took its turn stepped one grid nearer.
        EXPECT_EQ(m.mx != 10 + cases[k].distance, cases[k].moves) << cases[k].what;
        EXPECT_EQ(m.target_distance, cases[k].distance - cases[k].moves) << cases[k].what;
    }
}

bool owned_by(const monster_type &m, const player_type *p)
{
    return m.owner && m.owner == p->id;
}

// The plain rule of the target choice: every player in turn, in view
// beating out of view, then nearer, then fewer hit points, then the later
// index. The chosen player and the distance to him.
std::pair<int, int> plain_target_rule(const monster_type &m)
{
    int best = 0, bd = 9999, bhp = 9999;
    bool blos = false;
    for (int k = 1; k <= NumPlayers; k++) {
        const player_type *p = Players_real[k];
        if (p->conn == -1 || !(p->wpos == m.wpos) || (p->store_num != -1 && p->wpos.wz == 0))
            continue;
        if (p->admin_dm && !owned_by(m, p))
            continue;
        int d = approx_distance(p->py, p->px, m.my, m.mx);
        bool los = has_line_of_sight(&p->wpos, p->py, p->px, m.my, m.mx);
        const object_type &neck = p->inventory[INVEN_NECK];
        if (neck.tval == TV_AMULET && neck.sval == SV_AMULET_HERMIT && !owned_by(m, p))
            continue;
        if ((los && !blos) || (los == blos && (d < bd || (d == bd && p->chp <= bhp)))) {
            best = k;
            blos = los;
            bd = d;
            bhp = p->chp;
        }
    }
    return std::make_pair(best, bd > 255 ? 255 : bd);
}

// Some players hidden from the choice, one way or another.
void hide_now_and_then(player_type *p)
{
    switch (rand_int(12)) {
    case 0: p->conn = -1; break;
    case 1: p->store_num = 0; break;
    case 2: p->admin_dm = 1; break;
    case 3:
        p->inventory[INVEN_NECK].tval = TV_AMULET;
        p->inventory[INVEN_NECK].sval = SV_AMULET_HERMIT;
        break;
    default: break;
    }
}

// The target choice visits only the players of the monster's level and
// traces sight lines in the order of choice; on a seeded crowd it picks as
// the plain rule does.
TEST_F(MonsterTurns, TheFastTargetChoiceEqualsThePlainRule)
{
    constexpr int WALL = 56;
    monster_race_type &r = race(1, "orc", 5, 110, 40);
    r.flags1 = RF1_NEVER_MOVE;   // a 'Q' that stays: positions hold through the pass
    r.d_char = 'Q';
    worldpos other = {11, 10, 0};
    load_level(other);
    rand_quick_guard g(2024);
    for (const worldpos &w : {here, other})
        for (int y = 1; y < MAX_HGT - 1; y++)
            for (int x = 1; x < MAX_WID - 1; x++)
                if (rand_int(4) == 0)
                    set_grid_feature(find_level_cave(&w), y, x, WALL);
    for (int k = 0; k < 60; k++) {
        player_type *p = add_player(rand_int(8) ? here : other, 1 + rand_int(30), 1 + rand_int(60),
                                    50 + 10 * rand_int(3));
        hide_now_and_then(p);
    }
    std::vector<int> monsters;
    // Every fourth monster is on the other level, so the choices go from
    // one level's players to the other's and back.
    for (int k = 0; k < 400; k++) {
        int i = place(1, k % 4 == 3 ? other : here, 1 + rand_int(30), 1 + rand_int(60));
        monster_list[i].energy = 375;
        if (rand_int(10) == 0)
            monster_list[i].owner = players[rand_int((int)players.size())]->id;
        monsters.push_back(i);
    }
    const auto plain_rule = plain_target_rule;
    // One pass checked against the plain rule; the number of monsters whose
    // target is in view.
    auto pass_follows_the_plain_rule = [&]() {
        std::vector<int> expected_player, expected_distance;
        for (int i : monsters) {
            monster_list[i].energy = 375;
            auto [best, bd] = plain_rule(monster_list[i]);
            expected_player.push_back(best);
            expected_distance.push_back(bd);
        }
        run_monster_turns();
        int in_view = 0;
        for (size_t k = 0; k < monsters.size(); k++) {
            const monster_type &m = monster_list[monsters[k]];
            EXPECT_EQ(m.target_player, expected_player[k]) << "monster " << monsters[k];
            if (expected_player[k]) {
                EXPECT_EQ(m.target_distance, expected_distance[k]);
                const player_type *p = Players_real[expected_player[k]];
                in_view += has_line_of_sight(&p->wpos, p->py, p->px, m.my, m.mx);
            }
        }
        return in_view;
    };
    int in_view = pass_follows_the_plain_rule();
    // The crowd gives both kinds of choice.
    EXPECT_GT(in_view, 30);
    EXPECT_LT(in_view, 390);

    // Blocked lines are remembered between passes: after walls fall and
    // others rise and some players move, the choice still follows the level
    // as it is now.
    for (int y = 1; y < MAX_HGT - 1; y++)
        for (int x = 1; x < MAX_WID - 1; x++)
            if (!grid(here, y, x).occupant && rand_int(3) == 0)
                set_grid_feature(find_level_cave(&here), y, x, grid(here, y, x).feature == WALL ? FLOOR_FEATURE : WALL);
    // A move within the level is not announced: each pass takes its copy
    // of the players anew.
    std::vector<player_type *> stepped;
    for (player_type *p : players)
        if (p->wpos == here && rand_int(2) == 0) {
            p->py++;
            stepped.push_back(p);
        }
    in_view = pass_follows_the_plain_rule();
    EXPECT_GT(in_view, 30);
    // They step back where they stood at the first pass: the lines
    // remembered then by their ends answer as the level is now.
    for (player_type *p : stepped)
        p->py--;
    in_view = pass_follows_the_plain_rule();
    EXPECT_GT(in_view, 30);

    // During a pass the players change under the monsters' feet: blows take
    // hit points, monsters push past players and dig through walls, and
    // another player steps in. Each choice follows the level as it is at
    // that moment, checked just before it is made.
    monster_race_type &digger = race(2, "troll", 5, 110, 40);
    digger.flags2 = RF2_KILL_WALL | RF2_MOVE_BODY;
    for (size_t k = 0; k < players.size(); k++) {
        player_type *p = players[k];
        p->chp = p->mhp = (int16_t)(5000 + 10 * rand_int(3));
        if (p->wpos == here && !grid(here, p->py, p->px).occupant)
            grid(here, p->py, p->px).occupant = (int16_t)-(k + 1);
    }
    for (int i : monsters)
        if (rand_int(2)) {
            monster_list[i].r_idx = 2;
            if (rand_int(3) == 0)
                monster_list[i].blow[0] = {RBM_HIT, RBE_HURT, 1, 20, 1, 20};
        }
    level_players_changed();
    std::map<int, int> expected;
    int steps = 0;
    before_target_choice = [](int m_idx) { observed_choice(m_idx); };
    observed_choice = [&](int m_idx) {
        expected[m_idx] = plain_rule(monster_list[m_idx]).first;
        // Now and then a player walks a step between two monsters' turns,
        // as only the copy's owner announces.
        if (++steps % 37 == 0) {
            player_type *p = players[(size_t)rand_int((int)players.size())];
            if (p->wpos == here && p->py < MAX_HGT - 2 && !grid(here, p->py + 1, p->px).occupant &&
                grid(here, p->py + 1, p->px).feature == FLOOR_FEATURE) {
                if (grid(here, p->py, p->px).occupant < 0)
                    std::swap(grid(here, p->py, p->px).occupant, grid(here, p->py + 1, p->px).occupant);
                p->py++;
                level_player_copy_stale(&here);
            }
        }
    };
    int hurt = 0, swapped = 0;
    for (int pass = 0; pass < 12; pass++) {
        expected.clear();
        std::vector<int16_t> chp_before, py_before;
        for (player_type *p : players) {
            chp_before.push_back(p->chp);
            py_before.push_back(p->py);
        }
        for (int i : monsters) {
            monster_list[i].energy = 375;
            monster_list[i].target_player = 0;
        }
        // Between passes players heal or are hurt unannounced.
        for (int k = 0; k < 10; k++)
            players[(size_t)rand_int((int)players.size())]->chp += (int16_t)(rand_int(21) - 10);
        run_monster_turns();
        for (const auto &[m_idx, who] : expected)
            EXPECT_EQ(monster_list[m_idx].target_player, who) << "pass " << pass << ", monster " << m_idx;
        for (size_t k = 0; k < players.size(); k++) {
            hurt += players[k]->chp != chp_before[k];
            swapped += players[k]->py != py_before[k];
        }
    }
    before_target_choice = nullptr;
    observed_choice = nullptr;
    // The passes did change the players.
    EXPECT_GT(hurt, 10);
    EXPECT_GT(swapped, 3);
}

// Levels of one to six players, on both sides of the count the choice
// measures without lanes, some of them hidden from it: every pass picks as
// the plain rule does while the players move about between passes. Whether
// the chosen one is in view shows in the range rule: an awake monster
// beyond its vision acts only on a target in view (or one who aggravates
// it from within 50 grids), and acting raises its henc to his max_lev.
TEST_F(MonsterTurns, TheTargetChoiceAmongAFewPlayersEqualsThePlainRule)
{
    constexpr int WALL = 56, VISION = 8;
    monster_race_type &r = race(1, "orc", 5, 110, VISION);
    r.flags1 = RF1_NEVER_MOVE;
    r.d_char = 'Q';
    rand_quick_guard g(77);
    // Only acting raises henc here.
    struct strictness_kept {
        int16_t was = cfg.henc_strictness;
        ~strictness_kept() { cfg.henc_strictness = was; }
    } kept;
    cfg.henc_strictness = 0;
    std::vector<int> monsters;
    for (int count = 1; count <= 6; count++) {
        worldpos w = {(int16_t)(10 + count), 11, 0};
        load_level(w);
        for (int y = 1; y < 40; y++)
            for (int x = 1; x < 80; x++)
                if (rand_int(8) == 0)
                    set_grid_feature(find_level_cave(&w), y, x, WALL);
        for (int k = 0; k < count; k++) {
            player_type *p = add_player(w, 1 + rand_int(38), 1 + rand_int(78), 50 + 10 * rand_int(3));
            p->max_lev = (int16_t)(1 + rand_int(50));
            p->aggravate = rand_int(6) == 0;
            hide_now_and_then(p);
        }
        for (int k = 0; k < 60; k++) {
            int i = place(1, w, 1 + rand_int(38), 1 + rand_int(78));
            if (rand_int(10) == 0)
                monster_list[i].owner = players[rand_int((int)players.size())]->id;
            monster_list[i].sleep = rand_int(5) == 0 ? 30000 : 0;
            monsters.push_back(i);
        }
    }
    int chosen = 0, in_view = 0, awake = 0, acted = 0;
    for (int pass = 0; pass < 4; pass++) {
        std::vector<std::pair<int, int>> expected;
        std::vector<bool> asleep;
        for (int i : monsters) {
            monster_list[i].energy = 375;
            monster_list[i].target_player = 0;
            monster_list[i].henc = 0;
            expected.push_back(plain_target_rule(monster_list[i]));
            asleep.push_back(monster_list[i].sleep != 0);
        }
        run_monster_turns();
        for (size_t k = 0; k < monsters.size(); k++) {
            const monster_type &m = monster_list[monsters[k]];
            EXPECT_EQ(m.target_player, expected[k].first) << "pass " << pass << ", monster " << monsters[k];
            if (!expected[k].first)
                continue;
            EXPECT_EQ(m.target_distance, expected[k].second) << "pass " << pass << ", monster " << monsters[k];
            const player_type *p = Players_real[expected[k].first];
            chosen++;
            bool los = has_line_of_sight(&p->wpos, p->py, p->px, m.my, m.mx);
            in_view += los;
            // An aggravating player wakes a sleeper at once, after its choice.
            if (asleep[k])
                continue;
            bool acts = m.target_distance <= VISION || los || (p->aggravate && m.target_distance <= 50);
            awake++;
            acted += acts;
            EXPECT_EQ(m.henc, acts ? p->max_lev : 0) << "pass " << pass << ", monster " << monsters[k];
        }
        for (player_type *p : players)
            if (rand_int(2)) {
                p->py = (int16_t)(1 + rand_int(38));
                p->px = (int16_t)(1 + rand_int(78));
            }
    }
    // Both kinds of choice, each at least one in ten: a player in view,
    // and the nearest out of view; and awake monsters that act and that do
    // not.
    EXPECT_GT(in_view, chosen / 10);
    EXPECT_LT(in_view, chosen - chosen / 10);
    EXPECT_GT(acted, awake / 10);
    EXPECT_LT(acted, awake - awake / 10);
}

} // namespace

namespace {

// The pass's energy follows each monster's record as it is when its own
// visit comes: between one monster's look ahead and its visit a turn may
// change its speed or energy. Seeded: monsters of mixed speeds on a level
// with a player (they take turns that spend nothing) and on one without,
// and before each target choice a few monsters not yet visited change
// speed, some their energy too.
TEST_F(MonsterTurns, EnergyFollowsTheRecordAsItIsAtItsVisit)
{
    monster_race_type &r = race(1, "orc", 5, 110, 255);
    r.flags1 = RF1_NEVER_MOVE;   // a 'Q' that stays: its turns spend nothing
    r.d_char = 'Q';
    worldpos other = {11, 10, 0};
    load_level(other);
    add_player(here, 1, 1);
    rand_quick_guard g(77);
    struct state {
        int energy, speed;
    };
    std::map<int, state> at_visit;
    for (int k = 0; k < 300; k++) {
        int i = place(1, k % 3 ? here : other, 2 + rand_int(30), 2 + rand_int(60));
        monster_list[i].speed = (uint8_t)(100 + rand_int(31));
        monster_list[i].energy = (int16_t)rand_int(400);
        at_visit[i] = {monster_list[i].energy, monster_list[i].speed};
    }
    int changed = 0;
    before_target_choice = [](int m_idx) { observed_choice(m_idx); };
    observed_choice = [&](int m_idx) {
        int pos = 0;
        while (pos < live_monster_count && live_monster_list[pos] != m_idx)
            pos++;
        for (int n = 0; n < 3 && pos > 0; n++) {
            int other_idx = live_monster_list[rand_int(pos)];
            monster_type &o = monster_list[other_idx];
            o.speed = (uint8_t)(100 + rand_int(31));
            if (rand_int(2))
                o.energy = (int16_t)rand_int(400);
            at_visit[other_idx] = {o.energy, o.speed};
            changed++;
        }
    };
    run_monster_turns();
    before_target_choice = nullptr;
    observed_choice = nullptr;
    EXPECT_GT(changed, 100);
    for (const auto &[i, s] : at_visit) {
        const monster_type &m = monster_list[i];
        int cost = level_action_cost(&m.wpos);
        int energy = s.energy + 6 * speed_energy_table[s.speed];
        EXPECT_EQ(m.energy, std::min(energy, cost)) << "monster " << i;
    }
}

} // namespace
