// Firing and throwing: what leaves the quiver and the pack, what the flight
// meets, breakage and ricochets, the ball game, and interference.
#include "item_fixture.h"

#include "cmd/missile.h"
#include "core/intern.h"
#include "core/message.h"
#include "core/speed_tables.h"
#include "data/config.h"
#include "data/init.h"
#include "monster/monster.h"
#include "object/drop.h"
#include "object/object.h"
#include "player/target.h"
#include "player/timed.h"
#include "world/cave.h"
#include "world/view.h"

#include <cstring>

namespace {

class Missile : public ItemWorld {
protected:
    object_type quiver{};
    // A slinger at Ind 1 on a dungeon floor with ten iron shots, sure to hit
    // but for the 5 % sure miss, and a sturdy monster three grids east.
    int range_duel(int hp = 100000)
    {
        int m = duel(nullptr, "kobold", hp);
        player_type *p = Players_real[1];
        place_monster_at(m, p->py, p->px + 3);
        p->inventory[INVEN_BOW] = item(TV_BOW, SV_SLING, 0, 0, 5);
        object_type shots = item(TV_SHOT, 0, 1, 4, 4);
        shots.number = 10;
        p->inventory[INVEN_AMMO] = shots;
        quiver = shots;
        p->tval_ammo = TV_SHOT;
        p->num_fire = 1;
        p->skill_thb = 2000;
        p->skill_tht = 2000;
        p->energy = 10000;
        p->update = 0;
        for (int y = 1; y < 20; y++)
            for (int x = 1; x < 20; x++)
                p->cave_flag[y][x] |= GRID_IN_VIEW;
        return m;
    }
    void place_monster_at(int m, int y, int x)
    {
        monster_type *mon = &monster_list[m];
        level_cave c = find_level_cave(&mon->wpos);
        c[mon->my][mon->mx].occupant = 0;
        mon->my = (uint8_t)y;
        mon->mx = (uint8_t)x;
        c[y][x].occupant = (int16_t)m;
    }
    int floor_count() { return ItemWorld::floor_count(Players_real[1]); }
    // Fires until the text comes; what was said then, empty after tries.
    std::string fire_until(int dir, const std::string &text, int tries = 200)
    {
        for (int i = 0; i < tries; i++) {
            Players_real[1]->energy = 10000;
            object_type &q = Players_real[1]->inventory[INVEN_AMMO];
            if (!q.k_idx) {
                q = quiver;
                q.number = 10;
            }
            cmd_fire(1, dir);
            std::string said = told(1);
            if (said.find(text) != std::string::npos)
                return said;
        }
        return "";
    }
};

// Direction 5 without a target does nothing and costs nothing; a shot costs
// a turn divided by the shots, counting a shot count of 0 as 1, and might
// below 1 still flies (no division by 0).
TEST_F(Missile, TargetlessShotIsFreeAndOddCountsStillFire)
{
    int m = range_duel();
    player_type *p = Players_real[1];
    p->target_who = 0;
    cmd_fire(1, 5);
    EXPECT_EQ(p->energy, 10000);
    EXPECT_EQ(p->inventory[INVEN_AMMO].number, 10);

    struct row {
        int num_fire, might;
    } rows[] = {{0, 0}, {-3, 0}, {1, -5}, {2, 0}};
    for (const row &r : rows) {
        p->num_fire = (int16_t)r.num_fire;
        p->xtra_might = (uint8_t)r.might;
        p->energy = 10000;
        int before = p->inventory[INVEN_AMMO].number;
        cmd_fire(1, 6);
        int cost = level_action_cost(&p->wpos) / std::max(1, r.num_fire);
        EXPECT_EQ(p->energy, 10000 - cost) << r.num_fire;
        EXPECT_EQ(p->inventory[INVEN_AMMO].number, before - 1) << r.num_fire;
    }
    p->xtra_might = 0;
    EXPECT_LT(monster_list[m].hp, 100000);
}

// A shot at a monster says so and brings the health bar; the shot that
// stays whole lies near it.
TEST_F(Missile, ShotHitsMonsterAndLands)
{
    int m = range_duel();
    player_type *p = Players_real[1];
    std::string said = fire_until(6, "hits the kobold.");
    ASSERT_NE(said, "");
    EXPECT_EQ(p->health_who, m);
    EXPECT_LT(monster_list[m].hp, 100000);
    EXPECT_GE(floor_count() + p->inventory[INVEN_AMMO].number, 1);
}

// Magic ammunition and artifacts stay in the quiver (magic ammunition loses
// its ego and bonuses); '!g' ammunition vanishes after the shot.
TEST_F(Missile, WhatStaysInTheQuiver)
{
    range_duel();
    player_type *p = Players_real[1];
    object_type &q = p->inventory[INVEN_AMMO];
    q.sval = SV_AMMO_GLOWING;
    q.name2 = 3;
    q.to_h = 5;
    q.to_d = 7;
    cmd_fire(1, 6);
    EXPECT_EQ(q.number, 10);
    EXPECT_EQ(q.name2, 0);
    EXPECT_EQ(q.to_h, 0);
    EXPECT_EQ(q.to_d, 0);
    EXPECT_EQ(floor_count(), 0);

    q.sval = 0;
    q.name1 = 4;
    p->energy = 10000;
    cmd_fire(1, 6);
    EXPECT_EQ(q.number, 10);
    EXPECT_EQ(floor_count(), 0);

    q.name1 = 0;
    q.note = (uint16_t)intern_string("!g");
    for (int i = 0; i < 5; i++) {
        p->energy = 10000;
        cmd_fire(1, 4);
    }
    EXPECT_EQ(q.number, 5);
    EXPECT_EQ(floor_count(), 0);
}

// With player fights forbidden a shot stops at another player unharmed; a
// sharp-branded one flies on past him to the monster behind.
TEST_F(Missile, ForbiddenPlayerFightsStopShotsButSharpBrandPasses)
{
    int m = range_duel();
    player_type *p = Players_real[1];
    player_type *o = fighter("Bea", 20);
    level_cave c = find_level_cave(&p->wpos);
    c[o->py][o->px].occupant = 0;
    o->wpos = p->wpos;
    o->py = p->py;
    o->px = (int16_t)(p->px + 1);
    c[o->py][o->px].occupant = -2;
    o->chp = o->mhp = 500;
    cfg.use_pk_rules = 2;
    for (int i = 0; i < 20; i++) {
        p->energy = 10000;
        cmd_fire(1, 6);
    }
    EXPECT_EQ(o->chp, 500);
    EXPECT_EQ(monster_list[m].hp, 100000);

    p->bow_brand = 100;
    p->bow_brand_t = BRAND_SHARP;
    ASSERT_NE(fire_until(6, "hits the kobold."), "");
    EXPECT_EQ(o->chp, 500);
}

// A shot ends in the monster it hits; under a sharp brand it flies on and may
// hit the one behind with the same shot.
TEST_F(Missile, SharpBrandCarriesAShotPastTheMonsterItHit)
{
    int front = range_duel();
    player_type *p = Players_real[1];
    int back = monster_by(1, 10, 100000);
    place_monster_at(back, p->py, p->px + 5);
    // The shots of 20 that hit both monsters.
    auto through = [&] {
        int both = 0;
        for (int i = 0; i < 20; i++) {
            p->energy = 10000;
            object_type &q = p->inventory[INVEN_AMMO];
            if (!q.k_idx) {
                q = quiver;
                q.number = 10;
            }
            int32_t f = monster_list[front].hp, b = monster_list[back].hp;
            cmd_fire(1, 6);
            both += monster_list[front].hp < f && monster_list[back].hp < b;
        }
        return both;
    };
    EXPECT_EQ(through(), 0);
    p->bow_brand = 100;
    p->bow_brand_t = BRAND_SHARP;
    EXPECT_GT(through(), 0);
}

// A thrown potion shatters on a body or a wall and lands whole when its
// flight ends at the target grid.
TEST_F(Missile, ThrownPotionShattersOnlyOnImpact)
{
    int m = range_duel();
    player_type *p = Players_real[1];
    object_type potion = item(TV_POTION, 60, 1, 1, 4);
    potion.number = 3;
    p->inventory[0] = potion;
    std::string said;
    for (int i = 0; i < 50 && said.find("shatters!") == std::string::npos; i++) {
        p->energy = 10000;
        cmd_throw(1, 6, 0);
        said = told(1);
        if (!p->inventory[0].k_idx)
            p->inventory[0] = potion;
    }
    EXPECT_NE(said.find("shatters!"), std::string::npos);

    // A wall two grids west.
    level_cave c = find_level_cave(&p->wpos);
    set_grid_feature(c, p->py, p->px - 2, 0);
    world_feature_flags[0] = 0;
    p->inventory[0] = potion;
    p->energy = 10000;
    cmd_throw(1, 4, 0);
    EXPECT_NE(told(1).find("shatters!"), std::string::npos);

    // A target grid two north, nobody on it: it lands unbroken.
    monster_list[m].hp = 100000;
    p->target_who = TARGET_GRID;
    p->target_row = (int16_t)(p->py - 2);
    p->target_col = p->px;
    p->energy = 10000;
    p->inventory[0] = potion;
    int before = floor_count();
    cmd_throw(1, 5, 0);
    EXPECT_EQ(told(1).find("shatters!"), std::string::npos);
    EXPECT_EQ(floor_count(), before + 1);
}

// The game ball thrown at another player is caught 4 times in 11.
TEST_F(Missile, BallIsCaughtFourTimesInEleven)
{
    range_duel();
    player_type *p = Players_real[1];
    player_type *o = fighter("Bea", 20);
    level_cave c = find_level_cave(&p->wpos);
    c[o->py][o->px].occupant = 0;
    o->wpos = p->wpos;
    o->py = (int16_t)(p->py + 2);
    o->px = p->px;
    c[o->py][o->px].occupant = -2;
    object_type ball = item(TV_CURIOSITY, SV_BALL, 1, 1, 10);
    int caught = 0, n = 1100;
    for (int i = 0; i < n; i++) {
        std::memset(&o->inventory[0], 0, sizeof(object_type) * INVEN_PACK);
        o->inven_cnt = 0;
        p->inventory[0] = ball;
        p->energy = 10000;
        cmd_throw(1, 2, 0);
        bool in_pack = false;
        for (int s = 0; s < INVEN_PACK; s++)
            in_pack = in_pack || (o->inventory[s].k_idx && o->inventory[s].sval == SV_BALL);
        bool said = told(2).find("You catch the ball") != std::string::npos;
        EXPECT_EQ(in_pack, said);
        caught += said;
        for (int k = 1; k < MAX_O_IDX; k++)
            if (o_list[k].k_idx)
                delete_object_index(k, true);
    }
    EXPECT_NEAR(caught, n * 4 / 11, 60);
}

// A slinger's shot that hits may ricochet.
TEST_F(Missile, SlingShotRicochets)
{
    range_duel();
    player_type *p = Players_real[1];
    set_skill(p, SKILL_SLING, 50000);
    EXPECT_NE(fire_until(6, "ricochets!", 400), "");
}

// A throw refuses an empty slot, a floor object elsewhere and a forbidding
// inscription, costing nothing.
TEST_F(Missile, ThrowRefusals)
{
    range_duel();
    player_type *p = Players_real[1];
    cmd_throw(1, 6, 3);
    EXPECT_NE(told(1).find("You cannot throw that."), std::string::npos);
    object_type rock = item(TV_JUNK, 1, 1, 2, 10);
    int o_idx = drop_object_near(&rock, -1, &p->wpos, p->py + 4, p->px + 4);
    ASSERT_GT(o_idx, 0);
    cmd_throw(1, 6, -o_idx);
    EXPECT_NE(told(1).find("You cannot throw that."), std::string::npos);
    cmd_throw(1, 6, -MAX_O_IDX);
    EXPECT_NE(told(1).find("You cannot throw that."), std::string::npos);
    rock.note = (uint16_t)intern_string("!v");
    p->inventory[0] = rock;
    cmd_throw(1, 6, 0);
    EXPECT_NE(told(1).find("The item's inscription prevents it."), std::string::npos);
    EXPECT_EQ(p->energy, 10000);
}

// An awake monster next to the player may spoil his action; a sleeping one
// never does.
TEST_F(Missile, AwakeNeighbourInterferes)
{
    int m = duel();
    monster_list[m].sleep = 50;
    for (int i = 0; i < 200; i++)
        EXPECT_FALSE(interfere(1, 100));
    monster_list[m].sleep = 0;
    bool any = false;
    for (int i = 0; i < 50 && !any; i++)
        any = interfere(1, 100);
    EXPECT_TRUE(any);
    EXPECT_NE(told(1).find("interferes with your attempt!"), std::string::npos);
}

} // namespace
