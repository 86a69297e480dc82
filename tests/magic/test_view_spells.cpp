// Spells on the monsters in view, aggravation, minions, genocide and
// probing.
#include "project_fixture.h"

#include "magic/effects.h"
#include "magic/view_spells.h"
#include "monster/monster_race.h"

namespace {

// Checks spells and calls that act on the monsters around Ann: those that need view, the waking
// ones, genocide and probing. SetUp gives races 0 to 5 chosen symbols and flags, and monster()
// places one of a race with a level of its own, so a test can set apart who is hit and who is
// spared by race, distance or grid. Results are read from the monster slots, Ann's hit points and
// the captured messages. The global bypass_invuln is zeroed before and after each test so that
// none inherits it.
class view_spells : public ProjectTest {
protected:
    player_type *ann = nullptr;
    void SetUp() override
    {
        ProjectTest::SetUp();
        clear_races(6);
        for (int r = 0; r < 6; r++) {
            r_info[r].d_char = (uint8_t)"@oopDr"[r];
            r_info[r].vision = 20;
        }
        r_info[1].flags3 = RF3_ORC;
        r_info[1].flags1 = RF1_FRIENDS;
        r_info[2].flags3 = RF3_ORC;
        r_info[2].level = 100;
        r_info[3].flags1 = RF1_UNIQUE;
        r_info[4].flags3 = RF3_DRAGON;
        r_info[5].flags9 = RF9_IM_TELE;
        // Replaces the 'r' from the string above. Sharing the symbol of races 1 and 2 puts this
        // race among the targets of a genocide of 'o', so that its immunity is what saves it.
        r_info[5].d_char = 'o';
        open_level();
        ann = onlooker("Ann", 20, 20);
        ann->id = 1;
        ann->store_num = -1;
        ann->mhp = ann->chp = 1000;
        ann->lev = 30;
        bypass_invuln = 0;
    }
    void TearDown() override
    {
        bypass_invuln = 0;
        ProjectTest::TearDown();
    }
    int monster(int race, int y, int x, int level = 0)
    {
        int m = monster_at(race, y, x);
        monster_list[m].level = (int16_t)level;
        return m;
    }
    bool alive(int m) const { return monster_list[m].r_idx != 0; }
    std::vector<std::string> said(const packet_capture &cap) { return messages_of(cap.bytes()); }
    // The complement is computed as an int, so it is cut back to the flag's 8 bits before the mask
    // is applied.
    void out_of_view(int y, int x) { ann->cave_flag[y][x] &= (uint8_t)~GRID_IN_VIEW; }
};

TEST_F(view_spells, NothingInViewIsNothingNoticed)
{
    int far = monster(1, 40, 40);
    out_of_view(40, 40);
    packet_capture cap;
    EXPECT_FALSE(sleep_monsters(1));
    EXPECT_FALSE(dispel_monsters(1, 50));
    EXPECT_FALSE(probing(1));
    EXPECT_TRUE(said(cap).empty());
    EXPECT_TRUE(alive(far));
    EXPECT_FALSE(project_los(0, GF_DISP_ALL, 10));
}

TEST_F(view_spells, AggravationWakesAndHastens)
{
    int far = monster(1, 20, 55);   // 35 grids, out of view
    out_of_view(20, 55);
    int beyond = monster(1, 20, 65);   // 45 grids
    out_of_view(20, 65);
    for (int m : {far, beyond})
        monster_list[m].sleep = 50;
    {
        packet_capture cap;
        aggravate_monsters(1, 0);
        EXPECT_EQ(said(cap), std::vector<std::string>{"You hear a sudden stirring in the distance!"});
        EXPECT_EQ(monster_list[far].sleep, 0);
        EXPECT_EQ(monster_list[beyond].sleep, 50);
    }
    int near = monster(1, 20, 25);
    int caller = monster(1, 20, 26);
    monster_list[near].base_speed = monster_list[caller].base_speed = 110;
    monster_list[near].speed = monster_list[caller].speed = 110;
    monster_list[far].sleep = 50;
    packet_capture cap;
    aggravate_monsters(1, caller);
    // The far sleeper is woken by this call as well, but hastening a monster in view takes
    // precedence, so the nearby message is sent and not the distant one.
    EXPECT_EQ(said(cap), std::vector<std::string>{"You feel a sudden stirring nearby!"});
    EXPECT_EQ(monster_list[near].speed, 120);
    EXPECT_EQ(monster_list[caller].speed, 110) << "the one who called is left alone";
    packet_capture quiet;
    monster_list[far].sleep = 0;
    aggravate_monsters(1, caller);
    // A monster at 120 is not hastened again, so repeated calls do not stack speed.
    EXPECT_TRUE(said(quiet).empty()) << "already awake and fast";
}

TEST_F(view_spells, MinionsWakeToTheirCaller)
{
    int caller = monster(1, 20, 30);
    int kin = monster(1, 20, 40);
    // Also an orc and closer than the kin, so race is the one thing that can keep it asleep.
    int other = monster(2, 20, 35);
    int far = monster(1, 20, 60);
    for (int m : {kin, other, far})
        monster_list[m].sleep = 10;
    packet_capture cap;
    wake_minions(1, caller);
    EXPECT_EQ(monster_list[kin].sleep, 0);
    EXPECT_EQ(monster_list[other].sleep, 10) << "friends call only their own race";
    EXPECT_EQ(monster_list[far].sleep, 10) << "beyond the caller's sight";
    std::vector<std::string> m = said(cap);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_NE(m[0].find(" shouts a command!"), std::string::npos) << m[0];
    // A dragon roars; an empty mind says nothing.
    int dragon = monster(4, 20, 22);
    packet_capture roar;
    wake_minions(1, dragon);
    ASSERT_EQ(said(roar).size(), 1u);
    EXPECT_NE(said(roar)[0].find(" roars loudly!"), std::string::npos);
    r_info[4].flags2 = RF2_EMPTY_MIND;
    packet_capture hush;
    wake_minions(1, dragon);
    EXPECT_TRUE(said(hush).empty());
    wake_minions(1, 0);
    wake_minions(1, MAX_M_IDX);
}

TEST_F(view_spells, GenocideOfASymbol)
{
    int orc = monster(1, 20, 30, 16);
    int strong = monster(2, 20, 31, 16);   // level 100: may resist
    int boss = monster(3, 20, 32);
    int held = monster(5, 20, 33);          // symbol 'o' but not to be moved
    int vaulted = monster(1, 20, 34);
    cave[20][34].info |= CELL_VAULT;
    int rat = monster(4, 20, 35);
    (void)strong;
    rand_quick_guard g(7);
    EXPECT_TRUE(genocide_aux(1, &here, 'o'));
    EXPECT_FALSE(alive(orc));
    EXPECT_TRUE(alive(boss));
    EXPECT_TRUE(alive(held));
    EXPECT_TRUE(alive(vaulted)) << "a vault grid spares it";
    EXPECT_TRUE(alive(rat));
    // Each one cost 1 .. level / 8 + 4, then half of what was left.
    EXPECT_LE(ann->chp, 500);
    // Two monsters of level 16 can be charged for, at most 16 / 8 + 4 = 6 points apiece. That
    // leaves at least 988 of 1000, and half of it is 494. The strong one may resist, depending on
    // the draws, so its fate is not checked.
    EXPECT_GE(ann->chp, (1000 - 2 * (16 / 8 + 4)) / 2);
    EXPECT_EQ(bypass_invuln, 0);

    // The strain passes invulnerability; the earlier bypass comes back.
    ann->chp = 1000;
    ann->invuln = 100;
    // Starts from 1 so that the check below can tell a restored value from one simply cleared to
    // 0.
    bypass_invuln = 1;
    monster(1, 21, 30);
    EXPECT_TRUE(genocide_aux(1, &here, 'o'));
    EXPECT_LE(ann->chp, 500);
    EXPECT_EQ(bypass_invuln, 1);
    bypass_invuln = 0;

    // A trap or a monster as the source pays nothing.
    ann->chp = 1000;
    monster(1, 21, 31);
    EXPECT_TRUE(genocide_aux(0, &here, 'o'));
    EXPECT_EQ(ann->chp, 1000);
    EXPECT_FALSE(genocide_aux(1, &here, 'x'));
    EXPECT_FALSE(genocide_aux(5, &here, 'o')) << "no such player";
}

TEST_F(view_spells, TheStrainMayKillAndTheBypassComesBackAllTheSame)
{
    for (int i = 0; i < 5; i++)
        monster(1, 30, 30 + i, 200);
    ann->chp = 3;
    bypass_invuln = 0;
    // Five removals cost at least 1 point apiece, more than the 3 she has, so she dies whatever
    // the dice give. The bypass must be put back on this path too, or it would outlast her.
    EXPECT_TRUE(genocide(1));
    EXPECT_TRUE(ann->death);
    EXPECT_EQ(bypass_invuln, 0);
}

TEST_F(view_spells, ResistingByRaceLevel)
{
    int survived = 0;
    for (uint32_t seed = 1; seed <= 500; seed++) {
        int m = monster(2, 30, 30);
        rand_quick_guard g(seed);
        ann->chp = 1000;
        genocide_aux(0, &here, 'o');
        survived += alive(m);
        // A survivor is removed so that the next seed again starts with one monster on (30, 30).
        // Without this, resisters would pile up and the count would no longer be one draw for each
        // seed.
        if (alive(m))
            erase_monster(m, true);
    }
    // 99 chances in 250.
    EXPECT_GT(survived, 150);
    EXPECT_LT(survived, 250);
}

TEST_F(view_spells, GenocideTheNearestAndTheLevelFlag)
{
    int unique = monster(3, 20, 21);
    int orc = monster(1, 20, 24);
    int rat = monster(4, 20, 28);
    EXPECT_TRUE(genocide(1));
    EXPECT_FALSE(alive(orc)) << "the nearest non-unique";
    EXPECT_TRUE(alive(rat));
    EXPECT_TRUE(alive(unique));

    // A floor that forbids it; a level of uniques alone.
    fresh();
    worldpos sector = here;
    adddungeon(&sector, 1, 3, 0, 0, "", "", false, 0);
    here = {sector.wx, sector.wy, -1};
    open_level();
    find_stack_floor(&here)->flags |= LF_NO_GENO;
    ann = onlooker("Ann", 20, 20);
    ann->store_num = -1;
    ann->mhp = ann->chp = 100;
    int down = monster(1, 20, 24);
    EXPECT_FALSE(genocide(1));
    EXPECT_FALSE(mass_genocide(1));
    EXPECT_FALSE(genocide_aux(1, &here, 'o'));
    EXPECT_TRUE(alive(down));
    EXPECT_EQ(ann->chp, 100);
    find_stack_floor(&here)->flags &= ~LF_NO_GENO;
    // With the flag lifted and the orc gone, a unique is all that is left, so the false result
    // below comes from having no target and not from the floor's ban.
    erase_monster(down, true);
    monster(3, 20, 24);
    EXPECT_FALSE(genocide(1));
}

TEST_F(view_spells, MassGenocideNearTheCaster)
{
    int near = monster(1, 20, 30, 8);
    int rat = monster(4, 20, 31, 8);
    int far = monster(1, 20, 45);   // 25 grids
    int vaulted = monster(1, 25, 25);
    // At five rows and five columns this orc is closer than the two that are removed, so the vault
    // grid alone spares it.
    cave[25][25].info |= CELL_VAULT;
    int boss = monster(3, 21, 21);
    EXPECT_TRUE(mass_genocide(1));
    EXPECT_FALSE(alive(near));
    EXPECT_FALSE(alive(rat));
    EXPECT_TRUE(alive(far));
    EXPECT_TRUE(alive(vaulted));
    EXPECT_TRUE(alive(boss));
    // The charge here is level / 8 + 3 at most, one less than for a symbol: two monsters of level
    // 8 cost up to 8 points, and half of 992 is 496.
    EXPECT_GE(ann->chp, (1000 - 2 * (8 / 8 + 3)) / 2);
    EXPECT_LE(ann->chp, 500);
    // A dungeon master pays nothing and reaches into vaults.
    ann->admin_dm = 1;
    ann->chp = 1000;
    EXPECT_TRUE(mass_genocide(1));
    EXPECT_FALSE(alive(vaulted));
    EXPECT_EQ(ann->chp, 1000);
}

TEST_F(view_spells, ProbingLinesWithBlowDice)
{
    int orc = monster(1, 20, 25, 12);
    monster_type *m = &monster_list[orc];
    m->hp = 33;
    m->ac = 20;
    m->speed = 120;
    m->base_speed = 110;
    m->blow[0] = {1, 1, 1, 8, 0, 0};
    // A blow without dice must be skipped in the line, which therefore reads 1d8 2d6 with no 0d0
    // between them.
    m->blow[1] = {1, 1, 0, 0, 0, 0};
    m->blow[2] = {1, 1, 2, 6, 0, 0};
    ann->mon_vis[orc] = 1;
    int unseen = monster(1, 20, 26);
    (void)unseen;
    packet_capture cap;
    EXPECT_TRUE(probing(1));
    std::vector<std::string> m1 = said(cap);
    // Heading, state, blows and closing line for one monster. The second orc has no mon_vis set,
    // and including it would add more lines.
    ASSERT_EQ(m1.size(), 4u);
    EXPECT_EQ(m1[0], "Probing...");
    EXPECT_NE(m1[1].find(" (12) has 33 hp, 20 ac, 120 speed."), std::string::npos) << m1[1];
    EXPECT_NE(m1[2].find(" (12) blows 1d8 2d6."), std::string::npos) << m1[2];
    EXPECT_TRUE(std::isupper((unsigned char)m1[1][0])) << m1[1];
    EXPECT_EQ(m1[3], "That's all.");
    EXPECT_EQ(r_info[1].known_flags3 & RF3_ORC, RF3_ORC);

    r_info[1].flags7 = RF7_NO_DEATH;
    packet_capture again;
    probing(1);
    std::vector<std::string> m2 = said(again);
    ASSERT_EQ(m2.size(), 4u);
    // For a race with this flag the hit points are withheld and the speed shown is the base 110,
    // not the current 120 reported before.
    EXPECT_NE(m2[1].find(" (12) has unknown hp, 20 ac, 110 speed."), std::string::npos) << m2[1];
}

}  // namespace
