// A character on a dungeon floor with the object list, the distance tables
// and the string table fresh: for the commands that move, throw and burn
// objects.
#pragma once

#include "melee_fixture.h"

#include "core/intern.h"
#include "data/init.h"
#include "object/object.h"

class ItemWorld : public MeleeWorld {
protected:
    void SetUp() override
    {
        init_other_arrays();
        MeleeWorld::SetUp();
        reset_object_list();
    }
    void TearDown() override
    {
        reset_object_list();
        reset_interned_strings();
        MeleeWorld::TearDown();
    }
    // A character at Ind 1 on a floor of the test dungeon with plenty of
    // energy.
    player_type *hero()
    {
        player_type *p = fighter("Ann", 20);
        move_to(1, floor_at(5));
        p->energy = 10000;
        return p;
    }
    // Puts the object into pack slot `slot`, keeping the count right.
    static void give(player_type *p, int slot, const object_type &o)
    {
        if (!p->inventory[slot].k_idx)
            p->inven_cnt++;
        p->inventory[slot] = o;
    }
    // The floor objects lying on the character's level, counted by number.
    static int floor_count(const player_type *p)
    {
        int n = 0;
        for (int i = 1; i < MAX_O_IDX; i++)
            if (o_list[i].k_idx && o_list[i].wpos == p->wpos)
                n += o_list[i].number;
        return n;
    }
};
