// Picking up from the player's own grid: gold, who may take what from whom,
// the audit and transfer logs, identifying a new object with an inscribed
// scroll, and searching the grids around.
#include "cmd/pickup.h"
#include "core/rand.h"
#include "data/config.h"
#include "data/paths.h"
#include "object/object_fixture.h"
#include "object/object_name.h"
#include "object/tval.h"
#include "player/id_table.h"
#include "support/packet_capture.h"
#include "world/feature.h"
#include "world/grid_special.h"
#include "world/view.h"

#include <climits>
#include <functional>

namespace {

constexpr int OWNER_ID = 900;

class PickupTest : public ObjectTest {
protected:
    worldpos here = {10, 10, 0};
    level_cave cave = nullptr;
    player_type *p = nullptr;
    int gold = 0, sword = 0, ring = 0, recall = 0, naming = 0, potion = 0;
    char *saved_data_dir = nullptr;

    void SetUp() override
    {
        ObjectTest::SetUp();
        cfg = default_server_opts;
        saved_data_dir = lib_dir_data;
        lib_dir_data = const_cast<char *>(dir.path.c_str());
        gold = add_kind("copper", TV_GOLD, 1);
        sword = add_kind("& Blade~", TV_SWORD, 5);
        ring = add_kind("& Ring~ of Haste", TV_RING, SV_RING_SPEED);
        recall = add_kind("& Scroll~ of Homeward Call", TV_SCROLL, SV_SCROLL_HOMEWARD_CALL);
        naming = add_kind("& Scroll~ of Naming", TV_SCROLL, SV_SCROLL_NAMING);
        potion = add_kind("& Potion~ of Pondering", TV_POTION, 2);
        cave = make_level(here);
        for (int y = 3; y <= 7; y++)
            for (int x = 3; x <= 7; x++)
                set_grid_feature(cave, y, x, FEAT_FLOOR);
        p = add_player("Finder", 100);
        p->wpos = here;
        p->py = 5;
        p->px = 5;
        cave[5][5].occupant = -1;
        // He sees his own grid: it is lit and in his view.
        cave[5][5].info |= CELL_LIT;
        p->cave_flag[5][5] |= GRID_IN_VIEW;
        remove_player_id_entry(OWNER_ID);
    }
    void TearDown() override
    {
        remove_player_id_entry(OWNER_ID);
        lib_dir_data = saved_data_dir;
        ObjectTest::TearDown();
    }

    // An object under the player.
    object_type &lying(int k)
    {
        return o_list[drop_at(k, here, 5, 5)];
    }

    std::string trade_log() { return read_file(dir.file("cheeze.log")); }
};

struct gold_case {
    const char *what;
    int amount;
    int32_t au_before;
    int32_t want_au;
    bool found_line;     // the "Gold found" line of large finds
};

// Gold is taken whenever the player steps on it, even when he only looks.
TEST_F(PickupTest, GoldIsAlwaysTakenAndLargeFindsAreLogged)
{
    const std::vector<gold_case> cases = {
        {"a handful", 50, 0, 50, false},
        {"9999 is not logged", 9999, 0, 9999, false},
        {"10000 is", 10000, 0, 10000, true},
        {"the purse holds at its limit", 500, INT32_MAX - 100, INT32_MAX, false},
        {"a negative amount adds nothing", -40, 7, 7, false},
    };
    for (const gold_case &c : cases) {
        SCOPED_TRACE(c.what);
        packet_capture sent;
        size_t log_mark = log_text().size();
        lying(gold).pval = c.amount;
        p->au = c.au_before;
        pick_up_here(1, 0);
        EXPECT_EQ(p->au, c.want_au);
        EXPECT_EQ(cave[5][5].first_object, 0);
        EXPECT_EQ(log_text().find("Gold found", log_mark) != std::string::npos, c.found_line);
        if (c.amount > 0) {
            EXPECT_NE(sent.bytes().find("gold pieces worth of copper"), std::string::npos);
        }
    }
}

struct transfer_case {
    const char *what;
    int taker_level;
    bool owner_known;
    const char *server_line;   // what the server log says
    const char *trade_line;    // what the trade log says
};

// Taking what another character left is logged in both logs, as suspicious
// when the taker is far below the owner.
TEST_F(PickupTest, TransfersAreLoggedAndSuspiciousOnesMarked)
{
    const std::vector<transfer_case> cases = {
        {"level 32 from 40 is suspicious", 32, true,
         "-CHEEZY- Money transaction: 300au from Giver(40)",
         " GOLD Giver(40,(---)) Finder(32,"},
        {"level 33 from 40 is not", 33, true, " Money transaction: 300au from Giver(40)",
         " gold Giver(40,(---)) Finder(33,"},
        {"level 40 never is", 40, true, " Money transaction: 300au from Giver(40)", " gold Giver("},
        {"a forgotten owner", 5, false, " Money transaction: 300au from (Dead player)(255)",
         " gold (---)(255,(---)) Finder(5,"},
    };
    for (const transfer_case &c : cases) {
        SCOPED_TRACE(c.what);
        remove_player_id_entry(OWNER_ID);
        if (c.owner_known)
            add_player_id_entry("Giver", OWNER_ID, 1, 0, 0, 0, 40, 0, 0, 0, 0);
        size_t log_mark = log_text().size(), trade_mark = trade_log().size();
        object_type &g = lying(gold);
        g.pval = 300;
        g.owner = OWNER_ID;
        p->lev = (int16_t)c.taker_level;
        pick_up_here(1, 0);
        std::string server = log_text().substr(log_mark), trade = trade_log().substr(trade_mark);
        EXPECT_NE(server.find(c.server_line), std::string::npos) << server;
        EXPECT_NE(trade.find(c.trade_line), std::string::npos) << trade;
        if (std::string(c.server_line).find("CHEEZY") == std::string::npos) {
            EXPECT_EQ(server.find("CHEEZY"), std::string::npos);
        }
    }
}

struct mode_case {
    const char *what;
    int restrictions;
    bool taker_everlasting, owner_everlasting;
    int kind;   // 0: the sword
    bool taken;
};

TEST_F(PickupTest, CharacterModesDecideWhoTakesFromWhom)
{
    const std::vector<mode_case> cases = {
        {"ordinary from everlasting at 1", 1, false, true, 0, false},
        {"ordinary from everlasting at 2", 2, false, true, 0, false},
        {"everlasting from ordinary at 1", 1, true, false, 0, true},
        {"everlasting from ordinary at 2", 2, true, false, 0, false},
        {"a homeward scroll is exempt", 2, true, false, 1, true},
        {"nothing bars at 0", 0, false, true, 0, true},
    };
    for (const mode_case &c : cases) {
        SCOPED_TRACE(c.what);
        for (object_type &o : p->inventory)
            o = object_type();
        cfg.charmode_trading_restrictions = (int16_t)c.restrictions;
        p->mode = c.taker_everlasting ? MODE_EVERLASTING : 0;
        object_type &o = lying(c.kind ? recall : sword);
        o.owner = OWNER_ID;
        o.owner_mode = c.owner_everlasting ? MODE_EVERLASTING : 0;
        pick_up_here(1, 1);
        EXPECT_EQ(cave[5][5].first_object == 0, c.taken);
        if (cave[5][5].first_object)
            delete_object_index(cave[5][5].first_object, false);
    }
}

// Only looking still audits: a ring of haste with a low requirement is
// logged, and the object stays.
TEST_F(PickupTest, LookingOnlyAuditsAndLeavesTheObject)
{
    packet_capture sent;
    object_type &r = lying(ring);
    r.bpval = 3;
    r.level = 20;
    pick_up_here(1, 0);
    EXPECT_NE(cave[5][5].first_object, 0);
    EXPECT_NE(log_text().find("HACK-SPEEDREQ: Finder(10) ring (+3): 20 -> "), std::string::npos);
    EXPECT_NE(sent.bytes().find("You see "), std::string::npos);
}

// An object of another character that he may not use yet is carried, and
// stays the other's.
TEST_F(PickupTest, WhatHeCannotUseIsCarriedButStaysTheOthers)
{
    object_type &o = lying(sword);
    o.owner = OWNER_ID;
    o.level = 30;
    pick_up_here(1, 1);
    EXPECT_EQ(cave[5][5].first_object, 0);
    int slot = -1;
    for (int i = 0; i < INVEN_PACK; i++)
        if (p->inventory[i].k_idx == sword)
            slot = i;
    ASSERT_GE(slot, 0);
    EXPECT_EQ(p->inventory[slot].owner, OWNER_ID);

    // An object without owner becomes the finder's.
    lying(potion);
    pick_up_here(1, 1);
    for (int i = 0; i < INVEN_PACK; i++) {
        if (p->inventory[i].k_idx == potion) {
            EXPECT_EQ(p->inventory[i].owner, p->id);
        }
    }
}

// The last scroll of naming inscribed for it identifies the new object and
// is used up; the pack closes up and the new object is named with the
// letter it has afterwards.
TEST_F(PickupTest, TheLastNamingScrollIdentifiesAndTheSlotIsNamedAfter)
{
    packet_capture sent;
    object_type scroll = make(naming, 1);
    scroll.owner = p->id;
    scroll.note = (uint16_t)intern_string("!X");
    p->inventory[0] = scroll;
    p->energy = 1000;
    lying(sword);
    pick_up_here(1, 1);
    int slot = -1;
    for (int i = 0; i < INVEN_PACK; i++)
        if (p->inventory[i].k_idx == sword)
            slot = i;
    ASSERT_GE(slot, 0);
    EXPECT_TRUE(p->inventory[slot].ident & IDENT_KNOWN);
    for (int i = 0; i < INVEN_PACK; i++)
        EXPECT_NE(p->inventory[i].k_idx, naming) << "the scroll was not used up";
    EXPECT_LT(p->energy, 1000);
    // The blade sorted in behind the scroll (b) and moved up when it went.
    EXPECT_EQ(slot, 0);
    std::string want = std::string(" (") + index_to_label(slot) + ").";
    EXPECT_NE(sent.bytes().find(want), std::string::npos) << "the new object is not named " << want;
}

// Of the pack items inscribed for it, the first that decides identifies:
// a staff that his anti-magic will not let him use passes on to the scroll
// behind it.
TEST_F(PickupTest, AntiMagicPassesOnToTheNextInscribedItem)
{
    int staff = add_kind("& Staff~ of Naming", TV_STAFF, SV_STAFF_NAMING);
    packet_capture sent;
    int16_t guard = intern_string("!X");
    object_type st = make(staff, 1);
    st.owner = p->id;
    st.pval = 5;
    st.note = (uint16_t)guard;
    object_type sc = make(naming, 2);
    sc.owner = p->id;
    sc.note = (uint16_t)guard;
    p->inventory[0] = st;
    p->inventory[1] = sc;
    p->antimagic = 10;
    lying(sword);
    pick_up_here(1, 1);
    EXPECT_NE(sent.bytes().find("Your antimagic skills disallow you to do that..."),
              std::string::npos);
    EXPECT_EQ(p->inventory[0].pval, 5) << "the staff was used";
    bool known = false, one_scroll_left = false;
    for (int i = 0; i < INVEN_PACK; i++) {
        if (p->inventory[i].k_idx == sword)
            known = p->inventory[i].ident & IDENT_KNOWN;
        if (p->inventory[i].k_idx == naming)
            one_scroll_left = p->inventory[i].number == 1;
    }
    EXPECT_TRUE(known);
    EXPECT_TRUE(one_scroll_left);
}

// With no skill at all a device works only on a lucky pair of draws: one in
// four lets it try at all, and then one in three succeeds.
TEST_F(PickupTest, AnUnskilledDeviceUseRarelySucceeds)
{
    int staff = add_kind("& Staff~ of Naming", TV_STAFF, SV_STAFF_NAMING);
    int16_t guard = intern_string("!X");
    rand_quick_guard seeded(12345);
    int trials = 600, identified = 0;
    for (int t = 0; t < trials; t++) {
        for (object_type &o : p->inventory)
            o = object_type();
        p->total_weight = 0;
        p->inven_cnt = 1;
        object_type st = make(staff, 1);
        st.owner = p->id;
        st.pval = 5;
        st.note = (uint16_t)guard;
        p->inventory[0] = st;
        p->skill_dev = 0;
        lying(sword);
        pick_up_here(1, 1);
        for (int i = 0; i < INVEN_PACK; i++)
            if (p->inventory[i].k_idx == sword && (p->inventory[i].ident & IDENT_KNOWN))
                identified++;
    }
    // One in twelve: about 50 of 600.
    EXPECT_GT(identified, 25);
    EXPECT_LT(identified, 80);
}

// A staff split off its stack when it identified finds no room in a full
// pack and no place on the floor: the stack stays whole, with the charge
// used, and nothing is lost.
TEST_F(PickupTest, ASplitStaffWithNowhereToGoKeepsTheStackWhole)
{
    int staff = add_kind("& Staff~ of Naming", TV_STAFF, SV_STAFF_NAMING);
    packet_capture sent;
    object_type st = make(staff, 2);
    st.owner = p->id;
    st.pval = 5;
    st.note = (uint16_t)intern_string("!X");
    p->inventory[0] = st;
    for (int i = 1; i < INVEN_PACK - 1; i++) {
        object_type filler = make(add_kind("& Pebble~", TV_SWORD, 40 + i), 1);
        filler.owner = p->id;
        p->inventory[i] = filler;
    }
    object_type mine = make(potion, 1);
    mine.owner = p->id;
    p->inventory[INVEN_PACK - 1] = mine;
    // The overflow slot is taken as well.
    object_type over = make(add_kind("& Pebble~", TV_SWORD, 80), 1);
    over.owner = p->id;
    p->inventory[INVEN_PACK] = over;
    p->inven_cnt = INVEN_PACK + 1;
    p->skill_dev = 100;
    p->stack_allow_wands = 1;
    rand_quick_guard seeded(424242);
    lying(potion);
    pick_up_here(1, 1);
    EXPECT_EQ(cave[5][5].first_object, 0) << "the potion was not taken";
    int staffs = 0, charges = -1;
    for (int i = 0; i <= INVEN_PACK; i++)
        if (p->inventory[i].k_idx == staff) {
            staffs += p->inventory[i].number;
            charges = p->inventory[i].pval;
        }
    EXPECT_EQ(staffs, 2);
    EXPECT_EQ(charges, 4);
    EXPECT_EQ(sent.bytes().find("You unstack your staff."), std::string::npos);
}

struct soak_case {
    const char *what;
    std::function<void(player_type *)> setup;
    int least, most;   // soakings seen in 2000 pick-ups
};

// Picking up in deep water soaks the pack 3 times in 100 (about 60 times in
// 2000; a soaking costs a scroll of the 99 carried about two times in three),
// half as often for one who resists water, and never for one who flies, is
// immune or keeps the pack under its cover.
TEST_F(PickupTest, DeepWaterSoaksThePackNowAndThen)
{
    int cover = add_kind("& Oilcloth Pack Cover~", TV_TOOL, SV_TOOL_PACK_COVER);
    const std::vector<soak_case> cases = {
        {"an ordinary swimmer", nullptr, 20, 65},
        {"resisting water", [](player_type *q) { q->resist_water = 1; }, 6, 35},
        {"flying", [](player_type *q) { q->fly = 1; }, 0, 0},
        {"immune to water", [](player_type *q) { q->immune_water = 1; }, 0, 0},
        {"under the pack cover",
         [&](player_type *q) { q->inventory[INVEN_TOOL] = make(cover, 1); }, 0, 0},
    };
    set_grid_feature(cave, 5, 5, FEAT_DEEP_WATER);
    for (const soak_case &c : cases) {
        SCOPED_TRACE(c.what);
        for (object_type &o : p->inventory)
            o = object_type();
        p->resist_water = p->fly = p->immune_water = 0;
        if (c.setup)
            c.setup(p);
        rand_quick_guard seeded(777);
        int soaked = 0;
        for (int t = 0; t < 2000; t++) {
            p->inventory[0] = make(naming, 99);
            p->inven_cnt = 1;
            packet_capture sent;
            lying(gold).pval = 1;
            pick_up_here(1, 0);
            if (sent.bytes().find(" destroyed!") != std::string::npos)
                soaked++;
        }
        EXPECT_GE(soaked, c.least);
        EXPECT_LE(soaked, c.most);
    }
}

struct search_case {
    const char *what;
    int skill;
    bool blind, confused, dm;
    bool finds;
};

TEST_F(PickupTest, SearchingFindsSecretDoorsUnlessHeCannot)
{
    const std::vector<search_case> cases = {
        {"a sharp eye finds the door", 100, false, false, false, true},
        {"blind and confused at 55 finds nothing", 55, true, true, false, false},
        {"a dungeon master finds nothing", 100, false, false, true, false},
    };
    for (const search_case &c : cases) {
        SCOPED_TRACE(c.what);
        set_grid_feature(cave, 4, 5, FEAT_SECRET_DOOR);
        grid_special_type *d = add_grid_special(&cave[4][5], SPECIAL_SECRET_DOOR);
        ASSERT_NE(d, nullptr);
        p->skill_srh = (int16_t)c.skill;
        p->blind = c.blind;
        p->confused = c.confused;
        p->admin_dm = c.dm;
        search_around(1);
        EXPECT_EQ(cave[4][5].feature, c.finds ? FEAT_CLOSED_DOOR : FEAT_SECRET_DOOR);
        EXPECT_EQ(find_grid_special(&cave[4][5], SPECIAL_SECRET_DOOR) == nullptr, c.finds);
        while (grid_special_type *left = find_grid_special(&cave[4][5], SPECIAL_SECRET_DOOR))
            remove_grid_special(&cave[4][5], left);
    }
}

// An object records its grid by row and column; 0 matches any.
TEST_F(PickupTest, AnObjectBelongsToItsGridOrToEveryGridOfItsLevel)
{
    object_type o{};
    o.wpos = here;
    o.ix = 5;
    o.iy = 6;
    EXPECT_FALSE(object_not_at(&o, &here, 5, 6));
    EXPECT_TRUE(object_not_at(&o, &here, 6, 5));
    o.ix = o.iy = 0;
    EXPECT_FALSE(object_not_at(&o, &here, 40, 30));
    worldpos elsewhere = {11, 10, 0};
    EXPECT_TRUE(object_not_at(&o, &elsewhere, 40, 30));
}

} // namespace
