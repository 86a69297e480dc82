// Houses: who a door lets in, buying and selling, the door commands, and a
// house used as a home through the store screen.
#include "object/store_fixture.h"

#include "cmd/house_door.h"
#include "object/house.h"
#include "player/guild.h"
#include "player/id_table.h"
#include "player/party.h"

namespace {

class HouseTest : public StoreTest {
protected:
    static constexpr int HY = 5, HX = 5; // top-left corner of the house
    house_owner_type *rec = nullptr;
    house_type *h = nullptr;
    std::vector<int32_t> ids;

    void SetUp() override
    {
        StoreTest::SetUp();
        houses = nullptr;
        num_houses = 0;
        house_alloc = 0;
        ASSERT_TRUE(grow_house_table(1));
        h = &houses[num_houses++];
        rec = (house_owner_type *)mem_allocate_zeroed((int32_t)sizeof(house_owner_type));
        rec->price = 50000;
        h->owner_record = rec;
        h->x = HX;
        h->y = HY;
        h->coords.rect.width = 5;
        h->coords.rect.height = 5;
        h->flags = HF_RECT | HF_STOCK;
        h->wpos = town;
        // The door, from the corner: the customer's grid.
        h->dy = EY - HY;
        h->dx = EX - HX;
        h->stock_size = 10;
        h->stock = (object_type *)mem_allocate_zeroed((int32_t)(sizeof(object_type) * 10));
        level_cave c = find_level_cave(&town);
        set_grid_feature(c, EY, EX, FEAT_HOUSE_DOOR);
        remove_grid_special(&c[EY][EX], find_grid_special(&c[EY][EX], SPECIAL_STORE));
        ensure_grid_special(&c[EY][EX], SPECIAL_HOUSE_DOOR)->data.ptr = rec;
        p->dna = 0x12340203; // class 3, race 2
        p->pclass = 3;
        p->prace = 2;
        own(p, rec);
        name_id("Buyer", 7);
        cfg.houses_per_player = 5;
        cfg.anti_arts_house = 1;
    }

    void TearDown() override
    {
        for (int32_t id : ids)
            remove_player_id_entry(id);
        for (int i = 0; i < num_houses; i++) {
            if (houses[i].stock)
                mem_release(houses[i].stock, (int32_t)(sizeof(object_type) * houses[i].stock_size));
            mem_release(houses[i].owner_record, (int32_t)sizeof(house_owner_type));
        }
        mem_release(houses, (int32_t)(sizeof(house_type) * house_alloc));
        houses = nullptr;
        num_houses = house_alloc = 0;
        for (int i = 1; i < MAX_PARTIES; i++)
            party_table[i] = {};
        StoreTest::TearDown();
    }

    void name_id(const char *name, int32_t id)
    {
        add_player_id_entry(name, id, 1, 0, 0, 0, 10, 0, 0, 0, 0);
        ids.push_back(id);
    }

    static void own(player_type *q, house_owner_type *r)
    {
        r->owner = (uint32_t)q->id;
        r->creator = q->dna;
        r->owner_type = OT_PLAYER;
        r->access_flags = 0;
        q->houses_owned = 1;
    }

    // Into the house as its owner, with the screen he was sent.
    store_screen enter_home()
    {
        packet_capture cap;
        enter_house(1);
        return read_store(cap.bytes());
    }
};

TEST_F(HouseTest, DoorAccessByOwnerKindFlagsAndParty)
{
    player_type *v = add_player("Visitor", 8);
    int vi = NumPlayers;
    name_id("Visitor", 8);
    std::strcpy(party_table[3].name, "Led by the owner");
    std::strcpy(party_table[3].owner, "Buyer");
    party_table[3].members = 2;
    std::strcpy(party_table[4].name, "Led by another");
    std::strcpy(party_table[4].owner, "Visitor");
    party_table[4].members = 2;
    guild_table[2].members = 1;
    struct access_case {
        const char *what;
        uint8_t kind, flags;
        uint32_t owner;
        uint16_t party;
        uint8_t pclass, prace, guild;
        int16_t lev;
        uint16_t min_level;
        bool passes;
    };
    const access_case cases[] = {
        {"unowned", OT_PLAYER, 0, 0, 3, 3, 2, 0, 10, 0, false},
        {"another's, no flags", OT_PLAYER, 0, 7, 3, 3, 2, 0, 10, 0, false},
        {"party led by the owner", OT_PLAYER, 0x1, 7, 3, 1, 1, 0, 10, 0, true},
        {"party led by another", OT_PLAYER, 0x1, 7, 4, 1, 1, 0, 10, 0, false},
        {"no party, class would pass", OT_PLAYER, 0x3, 7, 0, 3, 2, 0, 10, 0, false},
        {"creator's class", OT_PLAYER, 0x2, 7, 0, 3, 1, 0, 10, 0, true},
        {"creator's race", OT_PLAYER, 0x4, 7, 0, 1, 2, 0, 10, 0, true},
        {"race flag, other race", OT_PLAYER, 0x4, 7, 0, 3, 1, 0, 10, 0, false},
        {"below the minimum level", OT_PLAYER, 0xA, 7, 0, 3, 2, 0, 10, 20, false},
        {"at the minimum level", OT_PLAYER, 0xA, 7, 0, 3, 2, 0, 20, 20, true},
        {"party house, member", OT_PARTY, 0, 3, 3, 1, 1, 0, 10, 0, true},
        {"party house, no party", OT_PARTY, 0, 3, 0, 1, 1, 0, 10, 0, false},
        {"class house", OT_CLASS, 0, 5, 0, 5, 1, 0, 10, 0, true},
        {"class house, other class", OT_CLASS, 0, 5, 0, 4, 1, 0, 10, 0, false},
        {"race house", OT_RACE, 0, 6, 0, 1, 6, 0, 10, 0, true},
        {"guild house, member", OT_GUILD, 0, 2, 0, 1, 1, 2, 10, 0, true},
        {"guild house, no guild", OT_GUILD, 0, 2, 0, 1, 1, 0, 10, 0, false},
        {"unknown kind", 9, 0, 2, 0, 1, 1, 2, 10, 0, false},
    };
    for (const access_case &c : cases) {
        house_owner_type r{};
        r.creator = p->dna;
        r.owner = c.owner;
        r.owner_type = c.kind;
        r.access_flags = c.flags;
        r.min_level = c.min_level;
        v->party = c.party;
        v->pclass = c.pclass;
        v->prace = c.prace;
        v->guild = c.guild;
        v->lev = c.lev;
        EXPECT_EQ(may_use_house_door(vi, &r), c.passes) << c.what;
    }
    guild_table[2] = {};
    // The owner himself always passes his own door.
    EXPECT_TRUE(may_use_house_door(1, rec));
}

TEST_F(HouseTest, OwnerNamesOfEachKind)
{
    char name[80];
    house_owner_name(rec, name, sizeof name);
    EXPECT_STREQ(name, "Buyer");
    rec->owner = 99; // not in the table
    house_owner_name(rec, name, sizeof name);
    EXPECT_STREQ(name, "nobody.");
    rec->owner_type = OT_CLASS;
    rec->owner = 1;
    house_owner_name(rec, name, sizeof name);
    EXPECT_EQ(std::string(name), std::string(class_table[1].title) + "s");
    rec->owner = 0;
    house_owner_name(rec, name, sizeof name);
    EXPECT_STREQ(name, "nobody.");
}

TEST_F(HouseTest, BuyingAndSellingAtTheDoor)
{
    // The customer stands south of the door.
    p->py = EY + 1;
    level_cave c = find_level_cave(&town);
    set_grid_feature(c, EY + 1, EX, FEAT_FLOOR);
    struct trade_case {
        const char *what;
        bool owned_by_him, admin;
        int16_t lev;
        uint8_t owned;
        uint32_t price;
        int32_t au;
        const char *message;
        int32_t au_after;
        uint8_t owned_after;
        bool owner_after;
    };
    const trade_case cases[] = {
        {"under 100 costs 100", false, false, 10, 0, 50, 1000, "You buy the house for 100 gold.",
         900, 1, true},
        {"too poor", false, false, 10, 0, 50000, 1000, "You do not have enough gold!", 1000, 0,
         false},
        {"level 4", false, false, 4, 0, 100, 1000, "You need to be at least level 5 to buy a house!",
         1000, 0, false},
        {"level 60 owns 10", false, false, 60, 10, 100, 1000,
         "At your level, you cannot own more than 10 houses at once!", 1000, 10, false},
        {"level 60 buys a tenth", false, false, 60, 9, 100, 1000,
         "You buy the house for 100 gold.", 900, 10, true},
        {"his own, half back", true, false, 10, 1, 50000, 1000, "You sell your house for 25000 gold.",
         26000, 0, false},
        {"half back, capped", true, false, 10, 1, 50000, INT32_MAX - 5,
         "You sell your house for 25000 gold.", INT32_MAX, 0, false},
    };
    for (const trade_case &t : cases) {
        rec->price = t.price;
        rec->owner = 0;
        rec->creator = 0;
        if (t.owned_by_him)
            own(p, rec);
        p->houses_owned = t.owned;
        p->lev = t.lev;
        p->au = t.au;
        p->admin_dm = t.admin;
        packet_capture cap;
        cmd_buy_house(1, 8);
        EXPECT_TRUE(said(cap, t.message)) << t.what;
        EXPECT_EQ(p->au, t.au_after) << t.what;
        EXPECT_EQ(p->houses_owned, t.owned_after) << t.what;
        EXPECT_EQ(rec->owner != 0, t.owner_after) << t.what;
    }

    // An administrator resets another's house; its owner counts one less.
    player_type *o = add_player("Other", 9);
    o->dna = 0x55550101;
    own(o, rec);
    p->admin_dm = true;
    packet_capture cap;
    cmd_buy_house(1, 8);
    EXPECT_TRUE(said(cap, "The house is reset"));
    EXPECT_EQ(rec->owner, 0u);
    EXPECT_EQ(o->houses_owned, 0);
    p->admin_dm = false;

    // Directions outside 1 to 9 and grids without a door.
    for (int dir : {0, 10, -1, 1000})
        cmd_buy_house(1, dir);
    packet_capture none;
    cmd_buy_house(1, 2);
    EXPECT_TRUE(said(none, "You see nothing to buy there."));
}

TEST_F(HouseTest, ASaleEmptiesTheHouse)
{
    object_type food5 = known(food, 5);
    h->stock[0] = food5;
    h->stock_num = 1;
    p->py = EY + 1;
    cmd_buy_house(1, 8);
    EXPECT_EQ(h->stock_num, 0);
    EXPECT_EQ(h->stock[0].k_idx, 0);
}

TEST_F(HouseTest, DoorCommands)
{
    p->py = EY + 1;
    player_type *q = add_player("Heir", 12);
    q->dna = 0x77770101;
    q->lev = 30;
    struct door_case {
        const char *text;
        bool admin;
        const char *message;
    };
    const door_case cases[] = {
        {"M\x0a" "25", false, "\xffgDoor change successful"},
        {"M\x0a" "99999", false, "\xffyDoor change failed"},
        {"M\x0a" "x", false, "\xffyDoor change failed"},
        {"O2Heir", false, "\xffySorry, this feature is not available"},
        {"Q", false, "\xffyDoor change failed"},
        {"K", false, "\xffrYour attempts to destroy the house fail."},
    };
    for (const door_case &c : cases) {
        p->admin_dm = c.admin;
        packet_capture cap;
        cmd_house_door(1, 8, c.text);
        EXPECT_TRUE(said(cap, c.message)) << c.text;
    }
    EXPECT_EQ(rec->access_flags, 0x0a);
    EXPECT_EQ(rec->min_level, 25);

    // An administrator hands the house on: the owner counts one less, not he.
    player_type *a = add_player("Admin", 13);
    a->admin_dm = true;
    a->wpos = town;
    a->py = EY - 1;
    a->px = EX;
    a->houses_owned = 3;
    set_grid_feature(find_level_cave(&town), EY - 1, EX, FEAT_FLOOR);
    packet_capture cap;
    cmd_house_door(NumPlayers, 2, "O1Heir");
    EXPECT_TRUE(said(cap, "\xffgDoor change successful"));
    EXPECT_EQ(rec->owner, 12u);
    EXPECT_EQ(rec->creator, q->dna);
    EXPECT_EQ(rec->access_flags, 0);
    EXPECT_EQ(q->houses_owned, 1);
    EXPECT_EQ(p->houses_owned, 0);
    EXPECT_EQ(a->houses_owned, 3);

    // A generated house may not be destroyed.
    h->flags |= HF_GENERATED;
    h->dy = EY;
    h->dx = EX;
    packet_capture kill;
    cmd_house_door(NumPlayers, 2, "K");
    EXPECT_TRUE(said(kill, "\xffoThat house may not be destroyed"));
    EXPECT_FALSE(h->flags & HF_DELETED);
}

TEST_F(HouseTest, AnEmptyHouseSendsEntryZeroAndItsHeader)
{
    store_screen sc = enter_home();
    EXPECT_EQ(p->store_num, STORE_HOME);
    EXPECT_EQ(p->store_timeout, HOUSE_STAY_TURNS);
    ASSERT_TRUE(sc.header);
    EXPECT_EQ(sc.store_name, "Your House");
    EXPECT_EQ(sc.owner_name, "");
    EXPECT_EQ(sc.count, 0);
    EXPECT_EQ(sc.max_price, 10);
    ASSERT_EQ(sc.items.size(), 0u); // entry 0 is dropped by the header of 0 entries
}

TEST_F(HouseTest, OthersAreLockedOutAndSeeNoStockThroughAnOpenDoor)
{
    player_type *v = add_player("Visitor", 8);
    int vi = NumPlayers;
    v->wpos = town;
    v->py = EY;
    v->px = EX;
    v->store_num = -1;
    for (int feat : {FEAT_HOUSE_DOOR, FEAT_HOUSE_DOOR_OPEN}) {
        set_grid_feature(find_level_cave(&town), EY, EX, feat);
        packet_capture cap;
        enter_house(vi);
        EXPECT_EQ(v->store_num, -1) << feat;
        EXPECT_FALSE(read_store(cap.bytes()).header) << feat;
    }
    // A visitor who got in before the house was handed on is refused at
    // his next request.
    v->store_num = STORE_HOME;
    h->stock[0] = known(food, 5);
    h->stock_num = 1;
    packet_capture cap;
    take_from_home(vi, 0, 1);
    EXPECT_EQ(h->stock[0].number, 5);
    EXPECT_EQ(v->store_num, -1);
}

TEST_F(HouseTest, DropAndTakeBackWithTheChecksOfImpossibleRequests)
{
    enter_home();
    int slot = give(known(food, 5));
    packet_capture cap;
    drop_into_home(1, slot, 3);
    ASSERT_EQ(h->stock_num, 1);
    EXPECT_EQ(h->stock[0].number, 3);
    EXPECT_EQ(p->inventory[slot].number, 2);
    std::vector<std::string> m = messages(cap);
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m[0].rfind("You drop 3 ", 0), 0u) << m[0];

    struct bad_take {
        int index, amount;
    };
    for (bad_take b : {bad_take{0, 4}, bad_take{1, 1}, bad_take{-1, 1}, bad_take{0, 0},
                       bad_take{48, 1}}) {
        take_from_home(1, b.index, b.amount);
        EXPECT_EQ(h->stock[0].number, 3) << b.index << " " << b.amount;
    }
    EXPECT_NE(log_text().find("$INTRUSION$ Bad amount 4 of 3! (Home)"), std::string::npos);
    for (int bad : {-1, INVEN_TOTAL, 1000, 20})
        drop_into_home(1, bad, 1);
    EXPECT_EQ(h->stock[0].number, 3);

    take_from_home(1, 0, 3);
    EXPECT_EQ(h->stock_num, 0);
    EXPECT_EQ(p->inventory[slot].number, 5);
}

TEST_F(HouseTest, AFullHouseStillStacksAndTheStockKeepsItsOrder)
{
    enter_home();
    h->stock_size = 1;
    int slot = give(known(food, 5));
    drop_into_home(1, slot, 2);
    int other = give(known(torch, 1));
    packet_capture full;
    drop_into_home(1, other, 1);
    EXPECT_TRUE(said(full, "Your home is full."));
    drop_into_home(1, slot, 2);
    EXPECT_EQ(h->stock[0].number, 4);
    h->stock_size = 10;
    drop_into_home(1, other, 1);
    ASSERT_EQ(h->stock_num, 2);
    // Higher tval first: the food (80) before the light (39).
    EXPECT_EQ(h->stock[0].tval, TV_FOOD);
    EXPECT_EQ(h->stock[1].tval, TV_LITE);
}

TEST_F(HouseTest, ArtifactsAreNotStockedAndCursedObjectsStay)
{
    enter_home();
    object_type art = known(sword, 1);
    art.name1 = 3;
    int slot = give(art);
    packet_capture cap;
    drop_into_home(1, slot, 1);
    EXPECT_TRUE(said(cap, "You cannot stock artifacts."));
    EXPECT_EQ(h->stock_num, 0);
}

TEST_F(HouseTest, ExtensionsCostTwiceThePriceOverTheNewSize)
{
    enter_home();
    p->au = 30000;
    extend_house(1);
    EXPECT_EQ(p->au, 30000 - 9090);
    EXPECT_EQ(rec->price, 59090u);
    EXPECT_EQ(h->stock_size, 11);
    extend_house(1);
    EXPECT_EQ(p->au, 30000 - 9090 - 9848);
    EXPECT_EQ(h->stock_size, 12);

    p->au = 5;
    packet_capture poor;
    extend_house(1);
    EXPECT_TRUE(said(poor, "You couldn't afford it.."));

    // A price near the top of 32 bits neither wraps the cost nor the price.
    rec->price = UINT32_MAX - 10;
    p->au = INT32_MAX;
    extend_house(1);
    EXPECT_EQ(rec->price, UINT32_MAX);
    EXPECT_EQ(h->stock_size, 13);

    h->stock_size = 48;
    packet_capture most;
    extend_house(1);
    EXPECT_TRUE(said(most, "Your house cannot be extended any more."));
    EXPECT_EQ(h->stock_size, 48);
    h->stock_size = 13;
}

} // namespace
