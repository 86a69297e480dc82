// Directed spells: where the casters aim, what wraith form does to their
// damage, the lasting clouds and waves they leave, the attacker text struck
// players read, the healing bolts and the move onto a grid.
#include "project_hit_fixture.h"

#include "magic/directed.h"
#include "player/hostility.h"
#include "world/area_effect.h"

#include <string>

namespace {

constexpr int ORC = 1;

class directed : public ProjectHitTest {
protected:
    player_type *ann = nullptr;
    void SetUp() override
    {
        ProjectHitTest::SetUp();
        race(ORC, "orc", 5, 'o');
        ann = character("Ann", 10, 10);
        cfg.use_pk_rules = 0;
    }
    void TearDown() override
    {
        for (int i = 1; i <= NumPlayers; i++)
            free_hostile_list(&Players_real[i]->hostile);
        ProjectHitTest::TearDown();
    }
    int orc(int y, int x)
    {
        int m = monster(ORC, y, x);
        ann->mon_vis[m] = 1;
        return m;
    }
    int hp(int m) const { return monster_list[m].hp; }
    void target(int m)
    {
        ann->target_who = (int16_t)m;
        ann->target_row = monster_list[m].my;
        ann->target_col = monster_list[m].mx;
    }
    void hostile(int from, int to)
    {
        hostile_type *node = new hostile_type{Players_real[to]->id, Players_real[from]->hostile};
        Players_real[from]->hostile = node;
    }
    // The busy lasting effect, or null when none started.
    static const area_effect_type *lasting()
    {
        for (const area_effect_type &e : area_effects)
            if (e.time)
                return &e;
        return nullptr;
    }
};

TEST_F(directed, FarAndNearAimAndTheTarget)
{
    int near = orc(10, 14), far = orc(10, 18);

    // A ball east bursts on the first monster in its way; one at a valid
    // target flies over it and bursts on the target.
    EXPECT_TRUE(fire_ball(1, GF_MISSILE, 6, 30, 0, " casts a ball for"));
    EXPECT_EQ(hp(near), 970);
    EXPECT_EQ(hp(far), 1000);
    target(far);
    EXPECT_TRUE(fire_ball(1, GF_MISSILE, 5, 30, 0, " casts a ball for"));
    EXPECT_EQ(hp(near), 970);
    EXPECT_EQ(hp(far), 970);

    // A bolt stops at the first monster; a beam strikes every one.
    EXPECT_TRUE(fire_bolt(1, GF_MISSILE, 6, 20, ""));
    EXPECT_EQ(hp(near), 950);
    EXPECT_EQ(hp(far), 970);
    EXPECT_TRUE(fire_beam(1, GF_MISSILE, 6, 20, ""));
    EXPECT_EQ(hp(near), 930);
    EXPECT_EQ(hp(far), 950);
    EXPECT_TRUE(fire_bolt_or_beam(1, 100, GF_MISSILE, 6, 10, ""));
    EXPECT_EQ(hp(near), 920);
    EXPECT_EQ(hp(far), 940);
    EXPECT_TRUE(fire_bolt_or_beam(1, 0, GF_MISSILE, 6, 10, ""));
    EXPECT_EQ(hp(near), 910);
    EXPECT_EQ(hp(far), 940);

    // Without a valid target, direction 5 aims at the caster's own grid and
    // strikes nothing; a direction outside 0..9 projects nothing at all.
    ann->target_who = 0;
    EXPECT_FALSE(fire_bolt(1, GF_MISSILE, 5, 20, ""));
    target(far);
    for (int dir : {10, -1, 255}) {
        EXPECT_FALSE(fire_bolt(1, GF_MISSILE, dir, 20, "")) << dir;
        EXPECT_FALSE(fire_ball(1, GF_MISSILE, dir, 20, 2, "")) << dir;
        EXPECT_FALSE(project_hook(1, GF_MISSILE, dir, 20, PROJECT_STOP | PROJECT_KILL, "")) << dir;
        EXPECT_FALSE(drain_life(1, dir, 20)) << dir;
    }
    EXPECT_EQ(hp(near), 910);
    EXPECT_EQ(hp(far), 940);
    // No caster, nothing cast.
    EXPECT_FALSE(fire_bolt(7, GF_MISSILE, 6, 20, ""));
    EXPECT_EQ(hp(near), 910);
}

TEST_F(directed, WraithFormHalvesTheDamage)
{
    int m = orc(10, 14);
    ann->tim_wraith = 5;
    EXPECT_TRUE(fire_ball(1, GF_MISSILE, 6, 25, 0, ""));
    EXPECT_EQ(hp(m), 1000 - 12);
    EXPECT_TRUE(fire_bolt(1, GF_MISSILE, 6, 25, ""));
    EXPECT_EQ(hp(m), 1000 - 24);
    EXPECT_TRUE(project_hook(1, GF_MISSILE, 6, 9, PROJECT_STOP | PROJECT_KILL, ""));
    EXPECT_EQ(hp(m), 1000 - 28);
}

TEST_F(directed, CloudsAndWavesLastWithTheirSource)
{
    struct cloud_case {
        const char *name;
        int typ, dam, rad, eff;
        bool wraith;
        int want_dam, want_rad;
        bool effect_source;
    };
    const cloud_case cases[] = {
        // The blast is held at 16, which covers what the effect's 15 covers.
        {"a cloud of radius 20 is held at 16", GF_FIRE, 40, 20, 0, false, 40, 15, false},
        {"wraith form halves a cloud", GF_FIRE, 40, 3, 0, true, 20, 3, false},
        {"but not the full 9999", GF_FIRE, 9999, 3, 0, true, 9999, 3, false},
        {"a healing cloud is the effect's own", GF_HEALINGCLOUD, 30, 2, 0, false, 30, 2, true},
        {"a wave keeps its kind", GF_COLD, 30, 2, EFF_WAVE, false, 30, 2, false},
        {"a storm too", GF_ELEC, 30, 2, EFF_STORM, false, 30, 2, false},
    };
    for (const cloud_case &c : cases) {
        SCOPED_TRACE(c.name);
        again();   // Ann again, on an empty level
        orc(10, 14);   // the ball bursts on it
        ann->tim_wraith = c.wraith ? 5 : 0;
        bool cast = c.eff ? fire_wave(1, c.typ, 6, c.dam, c.rad, 7, c.eff, " calls a storm for")
                          : fire_cloud(1, c.typ, 6, c.dam, c.rad, 7, " calls a cloud for");
        (void)cast;
        const area_effect_type *e = lasting();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->time, 7);
        EXPECT_EQ(e->dam, c.want_dam);
        EXPECT_EQ(e->rad, c.want_rad);
        EXPECT_EQ(e->flags, c.eff);
        EXPECT_EQ(e->typ, c.typ);
        EXPECT_EQ(e->who == PROJECTOR_EFFECT, c.effect_source) << e->who;
        EXPECT_EQ(project_time, 0);
        EXPECT_EQ(project_effect_flags, 0);
    }
    // A wave in a direction out of range starts nothing and leaves nothing
    // set for the next lasting projection.
    again();
    orc(10, 14);
    EXPECT_FALSE(fire_wave(1, GF_COLD, 12, 30, 2, 7, EFF_WAVE, ""));
    EXPECT_EQ(lasting(), nullptr);
    EXPECT_EQ(project_effect_flags, 0);
    // A wall lasts along its path.
    EXPECT_TRUE(fire_wall(1, GF_FIRE, 6, 10, 4, "") || lasting());
    ASSERT_NE(lasting(), nullptr);
    EXPECT_EQ(lasting()->time, 4);
    EXPECT_EQ(project_time, 0);
}

TEST_F(directed, StruckPlayersReadTheCasterOnceAndTheTextIsCut)
{
    player_type *bob = character("Bob", 10, 16);
    bob->play_vis[1] = 1;
    hostile(1, 2);
    hostile(2, 1);
    struct text_case {
        const char *name;
        std::string suffix, want;
        bool wave;
    };
    const std::string longest(100, 'x');
    const text_case cases[] = {
        {"a bolt", " fires a frost bolt for", "Ann fires a frost bolt for", false},
        {"a wave names him once", " casts a wave for", "Ann casts a wave for", true},
        {"cut at 79", longest, "Ann" + longest.substr(0, 70), false},
        {"a suffix with % prints as it is", " fires 100%s%d for", "Ann fires 100%s%d for", false},
    };
    for (const text_case &c : cases) {
        SCOPED_TRACE(c.name);
        packet_capture cap;
        if (c.wave)
            fire_wave(1, GF_MISSILE, 6, 30, 0, 3, EFF_WAVE, c.suffix.c_str());
        else
            fire_bolt(1, GF_MISSILE, 6, 30, c.suffix.c_str());
        // A long message goes out in lines; the cut text keeps 76 of the
        // suffix's characters.
        std::string head = c.suffix == longest ? c.want : c.want + " \xffo";
        EXPECT_TRUE(mentions(cap, std::string(1, '\x2e') + head)) << cap.bytes();
        const std::string sent = cap.bytes();
        if (c.suffix == longest) {
            EXPECT_EQ(std::count(sent.begin(), sent.end(), 'x'), 76);
        }
        std::memset(area_effects, 0, sizeof area_effects);
    }
    EXPECT_LT(bob->chp, 1000);
}

TEST_F(directed, HealingBoltsNameTheHealer)
{
    player_type *bob = character("Bob", 10, 13);
    player_type *cat = character("Cat", 12, 12);
    bob->chp = 100;
    for (player_type *p : {bob, cat})
        for (int i = 1; i <= NumPlayers; i++)
            p->play_vis[i] = 1;
    // The amount a healed player reads ("...healed for N damage").
    auto healed_for = [](const std::string &sent, const std::string &opening) {
        size_t at = sent.find(opening);
        return at == std::string::npos ? -1 : std::atoi(sent.c_str() + at + opening.size());
    };
    packet_capture cap;
    EXPECT_TRUE(heal_other_proj(1, 6));
    EXPECT_EQ(std::string(ann->attacker), "Ann heals you for");
    EXPECT_EQ(bob->chp, bob->mhp);
    const std::string sent = cap.bytes();
    // 2000, held at the most a player takes from one projection.
    EXPECT_EQ(healed_for(sent, "\xffgYou have been healed for "), 1600) << sent;
    EXPECT_EQ(healed_for(sent, "\xffg" "Bob has been healed for "), 1600) << sent;

    // In wraith form the heal is halved.
    bob->chp = 100;
    ann->tim_wraith = 3;
    packet_capture wraith;
    EXPECT_TRUE(heal_other_proj(1, 6));
    EXPECT_EQ(healed_for(wraith.bytes(), "You have been healed for "), 1000) << wraith.bytes();
    ann->tim_wraith = 0;
    bob->chp = 100;
    EXPECT_TRUE(cure_light_wounds_proj(1, 6));
    EXPECT_GT(bob->chp, 100);
    EXPECT_LE(bob->chp, 120);
    EXPECT_FALSE(heal_other_proj(1, 11));
}

TEST_F(directed, TouchesAreCentredOnTheCaster)
{
    int m = orc(11, 11);
    int away = orc(10, 13);
    monster_list[m].sleep = monster_list[away].sleep = 0;
    EXPECT_TRUE(sleep_monsters_touch(1));
    EXPECT_GT(monster_list[m].sleep, 0);
    EXPECT_EQ(monster_list[away].sleep, 0);
}

class swap_position_test : public directed {};

TEST_F(swap_position_test, WithAMonsterAPlayerAndNothing)
{
    int m = orc(10, 11);
    swap_position(1, 10, 11);
    EXPECT_EQ(ann->py, 10);
    EXPECT_EQ(ann->px, 11);
    EXPECT_EQ(cave[10][11].occupant, -1);
    EXPECT_EQ(cave[10][10].occupant, m);
    EXPECT_EQ(monster_list[m].mx, 10);

    player_type *bob = character("Bob", 11, 11);
    for (player_type *p : {ann, bob})
        std::memset(p->cave_flag, 0, sizeof p->cave_flag);
    swap_position(1, 11, 11);
    EXPECT_EQ(ann->py, 11);
    EXPECT_EQ(bob->py, 10);
    EXPECT_EQ(bob->px, 11);
    EXPECT_EQ(cave[11][11].occupant, -1);
    EXPECT_EQ(cave[10][11].occupant, -2);
    // Both views were worked out again at once.
    EXPECT_TRUE(in_view(ann, 11, 12));
    EXPECT_TRUE(in_view(bob, 10, 12));

    swap_position(1, 12, 12);
    EXPECT_EQ(cave[11][11].occupant, 0);
    EXPECT_EQ(cave[12][12].occupant, -1);

    // A grid outside the level's cells changes nothing.
    for (auto [y, x] : {std::pair{-1, 5}, {MAX_HGT, 5}, {5, MAX_WID}, {5, -3}}) {
        swap_position(1, y, x);
        EXPECT_EQ(ann->py, 12);
        EXPECT_EQ(ann->px, 12);
    }
    swap_position(9, 5, 5);   // no such player
}

} // namespace
