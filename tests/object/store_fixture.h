// A small store world: eleven store types written by hand (0 the first
// store, 6 a black market, 7 the home, 10 a museum), four owners, the four
// trade actions, the start town with its stores, and a customer standing on
// the entrance of store 0 with the packets he is sent captured.
#pragma once

#include "object/object_fixture.h"

#include "core/memory.h"
#include "core/tick.h"
#include "data/config.h"
#include "data/info_misc.h"
#include "object/building.h"
#include "object/object_name.h"
#include "object/object_value.h"
#include "object/pack.h"
#include "object/store.h"
#include "object/store_trade.h"
#include "player/bonuses.h"
#include "support/packet_capture.h"
#include "support/store_packets.h"
#include "world/feature.h"
#include "world/grid_special.h"
#include "world/towns.h"

#include <algorithm>

// Builds a one-town world in code, so that tests of trading and services can run the real store
// functions against tables they know. SetUp saves cfg and turn, fills the action, owner and store
// tables, adds the item kinds, draws the town level and puts the customer on the entrance of store
// 0, in that order. A test then fills stocks and pack with stock() and give(), calls enter(),
// acts, and reads the replies out of a packet_capture with messages() or said(). The customer is
// player 1 throughout. TearDown frees the levels and puts the two globals back.
class StoreTest : public ObjectTest {
protected:
    static constexpr int STORE_TYPES = 11;
    static constexpr int BLACK_MARKET = 6;
    static constexpr int MUSEUM = 10;
    static constexpr int EY = 10, EX = 10;

    server_opts saved_cfg{};
    int32_t saved_turn = 0;
    player_type *p = nullptr;
    worldpos town{};
    int food = 0, food2 = 0, wand = 0, torch = 0, ring60 = 0, sword = 0;

    void SetUp() override
    {
        ObjectTest::SetUp();
        saved_cfg = cfg;
        saved_turn = turn;
        alloc_st_info();
        alloc_ow_info();
        alloc_ba_info();
        const char *actions[] = {"nothing here", "Sell an item", "Purchase an item",
                                 "Examine an item", "Steal an item"};
        const char letters[] = {'.', 's', 'p', 'x', 'z'};
        // Row 0 gets action type 0; rows 1 to 4 get BACT_SELL up to BACT_SELL + 3. The four action
        // constants must therefore stay consecutive and in the order of the names above.
        for (int i = 0; i < 5; i++) {
            ba_info[i].name_offset = put_name(ba_name, actions[i]);
            ba_info[i].letter = letters[i];
            ba_info[i].action_type = (int16_t)(i ? BACT_SELL + i - 1 : 0);
        }
        const char *owners[] = {"Ada", "Bo", "Cy", "Di"};
        for (int i = 0; i < 4; i++) {
            store_owner_type *ow = &ow_info[i];
            ow->name_offset = put_name(ow_name, owners[i]);
            ow->max_price = 30000;
            ow->greed = 100;
            // With all three factors equal, it makes no difference to a price which of them
            // applies.
            ow->disfavoured_factor = ow->normal_factor = ow->favoured_factor = 100;
        }
        for (int s = 0; s < STORE_TYPES; s++) {
            store_info_type *st = &st_info[s];
            st->name_offset = put_name(st_name, ("Store " + std::to_string(s)).c_str());
            st->stock_size = 24;
            // Actions are stored as rows of ba_info, hence k + 1: slot 0 holds row 1 (sell) and
            // slot 3 holds row 4 (steal).
            for (int k = 0; k < 4; k++) {
                st->owners[k] = (uint16_t)k;
                st->actions[k] = (uint16_t)(k + 1);
            }
        }
        st_info[BLACK_MARKET].flags = SF_ALL_ITEM;
        st_info[STORE_HOME].flags = SF_MUSEUM | SF_NO_STEAL;
        st_info[MUSEUM].flags = SF_MUSEUM;
        store_type_count = STORE_TYPES;

        food = add_kind("& Ration~ of Food", TV_FOOD, 35, 40);
        food2 = add_kind("& Slime Mold~", TV_FOOD, 36, 20);
        wand = add_kind("Light", TV_WAND, 1, 200);
        torch = add_kind("& Wooden Torch~", TV_LITE, SV_LITE_TORCH, 1);
        ring60 = add_kind("Mimicry", TV_RING, SV_RING_POLYMORPH, 50);
        sword = add_kind("& Dagger~", TV_SWORD, 4, 100);

        reset_world_grid();
        town = {town_list[0].x, town_list[0].y, 0};
        level_cave c = make_level(town);
        // A floor patch of 7 by 7 grids, rows and columns 7 to 13. The entrance is laid afterwards
        // because this loop would overwrite it.
        for (int y = EY - 3; y <= EY + 3; y++)
            for (int x = EX - 3; x <= EX + 3; x++)
                set_grid_feature(c, y, x, FEAT_FLOOR);
        put_entrance(town, EY, EX, 0);

        p = add_player("Buyer", 7);
        p->wpos = town;
        p->py = EY;
        p->px = EX;
        p->au = 1000;
        p->stat_ind[A_CHR] = 15; // the price table's 100
        // -1 stands for being in no store; 0 would already mean the first one.
        p->store_num = -1;
        p->current_selling = -1;
        // Runs after the add_kind() calls, since it stops at max_k_idx. A kind that a test adds
        // later is not covered.
        for (int k = 1; k < max_k_idx; k++)
            p->obj_aware[k] = 1;
        // A player is held in a grid as his negated index, so -1 is player 1.
        c[EY][EX].occupant = -1;
        cfg.store_turns = 200;
        cfg.charmode_trading_restrictions = 2;
    }

    void TearDown() override
    {
        // The levels go first: a new grid forgets where they are kept.
        for (const worldpos &w : levels)
            free_level_cave(&w);
        levels.clear();
        reset_world_grid();
        free_town_list();
        cfg = saved_cfg;
        turn = saved_turn;
        ObjectTest::TearDown();
    }

    // The level of w must already have been made. The store number lives in the grid's special
    // record, not in the feature.
    void put_entrance(const worldpos &w, int y, int x, int store)
    {
        level_cave c = find_level_cave(&w);
        set_grid_feature(c, y, x, FEAT_STORE_ENTRANCE);
        if (grid_special_type *s = ensure_grid_special(&c[y][x], SPECIAL_STORE))
            s->data.value = store;
    }

    store_type *store(int s, int t = 0) { return &town_list[t].stores[s]; }

    // Gives store s of the first town an empty stock of another capacity.
    void resize_stock(int s, int size)
    {
        store_type *st = store(s);
        // The size released is worked out from the old stock_size, so this must come before the
        // new capacity is written.
        if (st->stock)
            mem_release(st->stock, (int32_t)(sizeof(object_type) * st->stock_size));
        st->stock = (object_type *)mem_allocate((int32_t)(sizeof(object_type) * size));
        std::memset(st->stock, 0, sizeof(object_type) * size);
        st->stock_size = (int16_t)size;
        st->stock_num = 0;
    }

    // A known object of the kind with level requirement 1.
    object_type known(int k, int number = 1)
    {
        object_type o = make(k, number);
        o.ident |= IDENT_KNOWN;
        o.level = 1;
        return o;
    }

    // The object arrives by value: whatever the stock code does to its record, the test's own
    // stays as it was.
    int stock(int s, object_type o) { return add_to_store_stock(store(s), &o); }

    int give(object_type o)
    {
        int slot = carry_into_pack(1, &o);
        // Clears the pending update flags that carrying the object may have raised, so that a test
        // sees only those raised by its own action.
        p->notice = p->update = p->redraw = p->window = 0;
        return slot;
    }

    // Steps the customer into the store of the entrance he stands on.
    void enter(int s = 0) { enter_store(1, s); }

    std::vector<std::string> messages(const packet_capture &cap)
    {
        return read_store(cap.bytes()).messages;
    }

    // Compares whole messages, so a fragment of one does not count.
    bool said(const packet_capture &cap, const std::string &text)
    {
        std::vector<std::string> m = messages(cap);
        return std::find(m.begin(), m.end(), text) != m.end();
    }
};
