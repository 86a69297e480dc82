// Refilling lights, and looking at what is in view.
#include "item_fixture.h"

#include "cmd/light.h"
#include "cmd/look.h"
#include "core/intern.h"
#include "data/init.h"
#include "object/object.h"
#include "object/object_flag_bits.h"
#include "player/target.h"
#include "world/cave.h"
#include "world/view.h"

#include <cstring>

namespace {

class LightLook : public ItemWorld {
protected:
    object_type light(uint8_t sval, int32_t fuel)
    {
        object_type o = item(TV_LITE, sval, 0, 0, 30, 0, 0, TR4_FUEL_LITE);
        o.timeout = fuel;
        return o;
    }
};

// The refill sums and their messages; the worn light never fuels itself.
TEST_F(LightLook, RefillSumsAndLimits)
{
    struct row {
        uint8_t worn, fuel_sval;
        int32_t have, adds;
        int32_t after;
        const char *said, *also;
    } rows[] = {
        {SV_LITE_LANTERN, SV_LITE_LANTERN, 1000, 2000, 3000, "You fuel your lamp.", nullptr},
        {SV_LITE_LANTERN, SV_LITE_LANTERN, 14000, 2000, 15000, "You fuel your lamp.", "Your lamp is full."},
        {SV_LITE_TORCH, SV_LITE_TORCH, 2000, 2995, 5000, "You combine the torches.", "Your torch is fully fueled."},
        {SV_LITE_TORCH, SV_LITE_TORCH, 2000, 2994, 4999, "You combine the torches.", "Your torch glows more brightly."},
        {SV_LITE_LANTERN, SV_LITE_LANTERN, 10, 2000000000, 15000, "Your lamp is full.", nullptr},
    };
    player_type *p = hero();
    for (const row &r : rows) {
        std::memset(p->inventory, 0, sizeof p->inventory);
        p->inven_cnt = 0;
        p->inventory[INVEN_LITE] = light(r.worn, r.have);
        give(p, 0, light(r.fuel_sval, r.adds));
        told(1);
        cmd_refill(1, 0);
        std::string said = told(1);
        EXPECT_EQ(p->inventory[INVEN_LITE].timeout, r.after) << r.have << "+" << r.adds;
        EXPECT_NE(said.find(r.said), std::string::npos) << said;
        if (r.also) {
            EXPECT_NE(said.find(r.also), std::string::npos) << said;
        }
        EXPECT_FALSE(p->inventory[0].k_idx);
    }

    // Offered as its own fuel, the worn light is refused and stays.
    for (uint8_t sval : {SV_LITE_LANTERN, SV_LITE_TORCH}) {
        p->inventory[INVEN_LITE] = light(sval, 100);
        cmd_refill(1, INVEN_LITE);
        EXPECT_TRUE(p->inventory[INVEN_LITE].k_idx);
        EXPECT_EQ(p->inventory[INVEN_LITE].timeout, 100);
        cmd_refill(1, 38);
        cmd_refill(1, -5);
        EXPECT_EQ(p->inventory[INVEN_LITE].timeout, 100);
    }
}

// The automatic refill skips ego fuel and a light inscribed against it.
TEST_F(LightLook, AutomaticRefill)
{
    player_type *p = hero();
    p->inventory[INVEN_LITE] = light(SV_LITE_TORCH, 0);
    object_type ego = light(SV_LITE_TORCH, 1000);
    ego.name2 = 4;
    give(p, 0, ego);
    EXPECT_FALSE(auto_refuel_light(1));
    give(p, 1, light(SV_LITE_TORCH, 1000));
    p->inventory[INVEN_LITE].note = (uint16_t)intern_string("!F");
    EXPECT_FALSE(auto_refuel_light(1));
    p->inventory[INVEN_LITE].note = 0;
    EXPECT_TRUE(auto_refuel_light(1));
    EXPECT_EQ(p->inventory[INVEN_LITE].timeout, 1005);
    EXPECT_TRUE(p->inventory[0].k_idx);
}

// Looking: refusals, nothing to see, a monster with its level, and the list
// after a monster died and a player left.
TEST_F(LightLook, LookList)
{
    int m = duel();
    player_type *p = Players_real[1];
    p->panel_row_min = 0;
    p->panel_row_max = 20;
    p->panel_col_min = 0;
    p->panel_col_max = 40;
    p->blind = 5;
    cmd_look(1, 0);
    EXPECT_NE(told(1).find("You can't see a damn thing!"), std::string::npos);
    p->blind = 0;

    // Nothing in view yet.
    cmd_look(1, 0);
    EXPECT_NE(told(1).find("You see nothing special."), std::string::npos);
    EXPECT_EQ(p->target_n, 0);
    cmd_look(1, 6);

    const monster_type &mon = monster_list[m];
    player_type *o = fighter("Bea", 20);
    level_cave c = find_level_cave(&p->wpos);
    c[o->py][o->px].occupant = 0;
    o->wpos = p->wpos;
    o->py = (int16_t)(p->py + 3);
    o->px = p->px;
    c[o->py][o->px].occupant = -2;
    p->play_vis[2] = 1;
    for (int y = 0; y < 20; y++)
        for (int x = 0; x < 40; x++)
            p->cave_flag[y][x] |= GRID_IN_VIEW;
    cmd_look(1, 0);
    ASSERT_EQ(p->target_n, 2);
    std::string said = told(1);
    EXPECT_NE(said.find("(Lv "), std::string::npos) << said;
    EXPECT_EQ(p->target_idx[0], m);
    EXPECT_EQ(p->target_idx[1], -2);

    // The monster dies and the other player leaves: their entries go to
    // (0, 0) and looking on does not fail.
    c[mon.my][mon.mx].occupant = 0;
    monster_list[m].r_idx = 0;
    o->wpos.wz = (int16_t)(o->wpos.wz - 1);
    cmd_look(1, 2);
    EXPECT_EQ(p->target_y[0] + p->target_x[0], 0);
    EXPECT_EQ(p->target_y[1] + p->target_x[1], 0);
}

// Locating towards the north-west from sector (0, 0) stays there.
TEST_F(LightLook, LocateAtTheCorner)
{
    player_type *p = hero();
    p->panel_row = p->panel_col = 0;
    p->max_panel_rows = 2;
    p->max_panel_cols = 3;
    cmd_locate(1, 5);
    told(1);
    cmd_locate(1, 7);
    EXPECT_NE(told(1).find("Map sector [0,0], which is your sector.  Direction?"), std::string::npos);
    cmd_locate(1, 3);
    EXPECT_NE(told(1).find("Map sector [1,1], which is South East of your sector."),
              std::string::npos);
}

} // namespace
