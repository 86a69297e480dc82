// A short corridor for the door, tunnel, search and disarm commands: the
// player at (5, 5), the grid to act on east of him at (5, 6), a trap table,
// kinds for spikes, keys, chests and potions, and what he was told.
#pragma once

#include "world/trap_fixture.h"

#include "core/rand.h"
#include "core/speed_tables.h"
#include "player/bonuses.h"
#include "object/tval.h"
#include "player/player.h"
#include "player/skills.h"
#include "support/packet_capture.h"
#include "world/feature.h"
#include "world/grid_special.h"
#include "world/world_tables.h"

#include <string>
#include <vector>

namespace {

constexpr int EAST = 6;
constexpr int START_ENERGY = 1000;

class DoorTest : public TrapTest {
public:
    // The table's set-up steps reach these from outside the test body.
    using TrapTest::cave;
    using TrapTest::drop;
    using TrapTest::trap_kind;

    player_type *p = nullptr;
    int spike = 0, key = 0, chest = 0, potion = 0, sword = 0;
    packet_capture *cap = nullptr;

    void SetUp() override
    {
        TrapTest::SetUp();
        rand_seed_table(4321);
        spike = add_kind("& Iron Spike~", TV_SPIKE, 0);
        key = add_kind("& Key~", TV_KEY, 0);
        chest = add_kind("& Small Chest~", TV_CHEST, 3);
        potion = add_kind("& Potion~ of Water", TV_POTION, 1);
        sword = add_kind("& Blade~", TV_SWORD, 1);
        for (int f : {FEAT_FLOOR, FEAT_OPEN_DOOR, FEAT_BROKEN_DOOR, FEAT_HOUSE_DOOR_OPEN})
            world_feature_flags[f] = FF_FLOOR;
        for (int f = FEAT_CLOSED_DOOR; f <= FEAT_SECRET_DOOR; f++)
            world_feature_flags[f] = FF_DOOR | FF_NO_WALK;
        world_feature_flags[FEAT_HOUSE_DOOR] = FF_DOOR | FF_NO_WALK;
        draw({"#######", "#.....#", "#######"}, 4, 2);
        p = place("Opener", 5, 5);
        p->energy = START_ENERGY;
        cap = new packet_capture();
    }

    void TearDown() override
    {
        delete cap;
        TrapTest::TearDown();
    }

    int spent() const { return START_ENERGY - p->energy; }
    int turn() const { return level_action_cost(&here); }
    // The texts he was told, in order. Other packets (experience, the pack)
    // lie between them, so each message packet is picked out by its type
    // byte and a run of text ending in a zero.
    std::vector<std::string> told()
    {
        std::vector<std::string> out;
        std::string q = cap->bytes();
        for (size_t i = 0; i < q.size(); i++) {
            if ((uint8_t)q[i] != 46)
                continue;
            size_t end = q.find('\0', i + 1);
            if (end == std::string::npos || end - i < 3)
                continue;
            std::string text = q.substr(i + 1, end - i - 1);
            bool printable = true;
            for (unsigned char ch : text)
                printable = printable && (ch >= 32 || ch == 0xff);
            if (printable) {
                out.push_back(text);
                i = end;
            }
        }
        return out;
    }
    std::string all_told()
    {
        std::string s;
        for (const std::string &m : told())
            s += m + "|";
        return s;
    }
    int feature(int y = 5, int x = 6) const { return cave[y][x].feature; }
    void set_feature(int f, int y = 5, int x = 6) { set_grid_feature(cave, y, x, f); }

    void give(int slot, int k, int number, int pval = 0)
    {
        prepare_object(&p->inventory[slot], k);
        p->inventory[slot].number = (uint8_t)number;
        p->inventory[slot].pval = pval;
    }

    void set_skill(int skill, int level) { p->s_info[skill].value = level * SKILL_STEP; }
};

} // namespace
