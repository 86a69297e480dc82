// Characters in play beside monsters of a hand-made race table, with a small
// object kind table for their weapons, rings and shields: for the hit and
// damage rolls and the blows of melee.
#pragma once

#include "player/kill_fixture.h"

#include "object/object.h"
#include "object/object_kind.h"
#include "object/tval.h"
#include "player/skills.h"
#include "support/restored.h"

#include <vector>

class MeleeWorld : public KillWorld {
protected:
    std::vector<object_kind_type> kinds = std::vector<object_kind_type>(MAX_K_IDX);
    restored<object_kind_type *> kept_kinds{k_info};
    int next_kind = 1;

    void SetUp() override
    {
        KillWorld::SetUp();
        k_info = kinds.data();
    }
    void TearDown() override
    {
        k_info = nullptr;
        KillWorld::TearDown();
    }

    // An object of a new kind with these dice, weight and flag words.
    object_type item(uint8_t tval, uint8_t sval, int dd, int ds, int weight, uint32_t f1 = 0,
                     uint32_t f5 = 0, uint32_t f4 = 0)
    {
        // Kinds are made once each; a test that needs many copies keeps one.
        if (next_kind >= MAX_K_IDX)
            ADD_FAILURE() << "the kind table is full";
        int k = next_kind < MAX_K_IDX ? next_kind++ : MAX_K_IDX - 1;
        object_kind_type &kind = kinds[k];
        kind.name_offset = 1;
        kind.tval = tval;
        kind.sval = sval;
        kind.dd = (uint8_t)dd;
        kind.ds = (uint8_t)ds;
        kind.weight = (int16_t)weight;
        kind.flags1 = f1;
        kind.flags4 = f4;
        kind.flags5 = f5;
        object_type o{};
        o.k_idx = (int16_t)k;
        o.tval = tval;
        o.sval = sval;
        o.dd = (uint8_t)dd;
        o.ds = (uint8_t)ds;
        o.weight = (int16_t)weight;
        o.number = 1;
        return o;
    }

    object_type sword(uint32_t f1 = 0, uint32_t f5 = 0) { return item(TV_SWORD, 1, 2, 5, 80, f1, f5); }

    // A fighter at Ind 1 on a dungeon floor, sure to hit (but for the 5 %
    // sure miss), with one blow, beside a monster of a fresh race with many
    // hit points; returns the monster.
    int duel(monster_race_type **r_out = nullptr, const char *name = "kobold", int hp = 100000)
    {
        player_type *p = fighter("Ann", 20);
        p->store_num = -1;
        move_to(1, floor_at(5));
        p->skill_thn = 2000;
        p->num_blow = 1;
        p->chp = p->mhp = 500;
        monster_race_type &r = race(10, name, 1);
        if (r_out)
            *r_out = &r;
        int m = monster_by(1, 10, hp);
        forget_all();
        return m;
    }

    void set_skill(player_type *p, int skill, int value) { p->s_info[skill].value = value; }

    // How often text comes in what was told.
    static int count(const std::string &s, const std::string &text)
    {
        int n = 0;
        for (size_t at = s.find(text); at != std::string::npos; at = s.find(text, at + 1))
            n++;
        return n;
    }
};
