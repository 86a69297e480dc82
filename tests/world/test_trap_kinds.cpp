// The trap kinds one by one on a lit room: what each does to the player, his
// pack and the level around him, and the supporting routines' refusals.
#include "trap_fixture.h"

#include "monster/monster.h"
#include "monster/monster_race.h"
#include "object/object_flag_bits.h"
#include "object/pack.h"
#include "object/tval.h"
#include "player/player.h"

#include <algorithm>
#include <functional>

namespace {

class TrapKinds : public TrapTest {
public:
    // The table's set-up and check steps reach these from outside the test body.
    using ProjectTest::pile;
    player_type *p = nullptr;
    int potion = 0, wand0 = 0, wand2 = 0, wand5 = 0, ale = 0, arrow = 0, torch = 0, bottle = 0;
    std::vector<std::string> said;
    std::string sent;
    char race_names[8] = "\0orc";
    char *saved_r_name = nullptr;

protected:
    void SetUp() override
    {
        TrapTest::SetUp();
        static monster_race_type races[MAX_R_IDX];
        if (!r_info)
            r_info = races;
        r_info[1] = monster_race_type();
        saved_r_name = r_name;
        r_name = race_names;
        r_info[1].name = 1;
        every_kind(TRAP_FLOOR);
        potion = add_kind("Small Beer", TV_POTION, 1);
        k_info[potion].cost = 20;
        wand0 = add_kind("Light", TV_WAND, 0);
        wand2 = add_kind("Twinning", TV_WAND, 2);
        wand5 = add_kind("Stone", TV_WAND, 5);
        ale = add_kind("Dark Ale", TV_FOOD, SV_FOOD_DARK_ALE);
        arrow = add_kind("Arrow", TV_ARROW, 1);
        torch = add_kind("Torch", TV_LITE, 0);
        k_info[torch].flags4 = TR4_FUEL_LITE;
        bottle = add_kind("Empty Bottle", TV_BOTTLE, SV_BOTTLE_EMPTY);
        draw({"*******",
              "*******",
              "*******",
              "*******",
              "*******"},
             3, 3);
        p = place("Victim", 5, 6);
        p->au = 1000;
        p->chp = p->mhp = 500;
        p->csane = p->msane = 100;
        p->lev = 1;
        p->store_num = -1;
        update(p);
    }

    void TearDown() override
    {
        r_name = saved_r_name;
        TrapTest::TearDown();
    }

public:
    // Sets trap `kind` on the player's grid off; what he was told.
    void hit(int kind)
    {
        if (grid_special_type *r = trap_at(here, p->py, p->px))
            remove_grid_special(&cave[p->py][p->px], r);
        set_trap(kind, p->py, p->px);
        packet_capture cap;
        trigger_trap_effect(1, p->py, p->px, nullptr, -1);
        sent = cap.bytes();
        said = parse_sent(sent).messages;
    }

    // Whether the text went out, also behind packets the parser does not read.
    bool told(const std::string &text) const { return sent.find(text) != std::string::npos; }

    void carry(int slot, int kind, int number, int pval = 0)
    {
        prepare_object(&p->inventory[slot], kind);
        p->inventory[slot].number = (uint8_t)number;
        p->inventory[slot].pval = pval;
        if (slot < INVEN_PACK && slot >= p->inven_cnt)
            p->inven_cnt = (int16_t)(slot + 1);
    }

    // Items of the kind in the pack and on every floor grid of the level.
    int count_everywhere(int kind, int *charges = nullptr)
    {
        int n = 0;
        for (int s = 0; s < INVEN_PACK; s++)
            if (p->inventory[s].k_idx == kind) {
                n += p->inventory[s].number;
                if (charges)
                    *charges += p->inventory[s].pval;
            }
        for (int y = 0; y < MAX_HGT; y++)
            for (int x = 0; x < MAX_WID; x++)
                for (int i : pile(y, x))
                    if (o_list[i].k_idx == kind) {
                        n += o_list[i].number;
                        if (charges)
                            *charges += o_list[i].pval;
                    }
        return n;
    }
};

struct kind_case {
    const char *name;
    int kind;
    std::function<void(TrapKinds *)> set;
    std::vector<std::string> must_tell;
    std::function<void(TrapKinds *)> check;
};

TEST_F(TrapKinds, EachKindDoesWhatItShould)
{
    const kind_case cases[] = {
        {"31 drains experience and confuses", 31,
         [](TrapKinds *t) { t->p->exp = t->p->max_exp = 1000; }, {},
         [](TrapKinds *t) { EXPECT_EQ(t->p->exp, 750); EXPECT_GT(t->p->confused, 0); }},
        {"31 against a resisting mind of the lowest stats only probes", 31,
         [](TrapKinds *t) { t->p->resist_conf = 1; },
         {"You feel an alien force probing your mind."},
         [](TrapKinds *t) { EXPECT_EQ(t->p->confused, 0); }},
        {"33 cramps the stomach", 33, [](TrapKinds *) {},
         {"A wretched smelling gas cloud upsets your stomach."},
         [](TrapKinds *t) { EXPECT_EQ(t->p->chp, 499); EXPECT_GT(t->p->paralyzed, 0); }},
        {"33 spares the sensible life", 33, [](TrapKinds *t) { t->p->sensible_life = 1; }, {},
         [](TrapKinds *t) { EXPECT_EQ(t->p->chp, 500); }},
        {"47 drains the wands", 47,
         [](TrapKinds *t) { for (int s = 0; s < INVEN_PACK; s++) t->carry(s, t->wand5, 1, 12); },
         {"Your backpack seems to be turned upside down."},
         [](TrapKinds *t) {
             int charges = 0;
             t->count_everywhere(t->wand5, &charges);
             EXPECT_LT(charges, 23 * 12);
         }},
        {"47 with nothing to drain", 47, [](TrapKinds *) {},
         {"You hear a wail of great disappointment."}, [](TrapKinds *) {}},
        {"110 shoots one arrow that lands at the feet", 110, [](TrapKinds *) {}, {},
         [](TrapKinds *t) {
             ASSERT_FALSE(t->said.empty());
             EXPECT_EQ(t->said[0].rfind("Suddenly ", 0), 0u);
             EXPECT_NE(t->said[0].find(" is shot at you!"), std::string::npos);
             EXPECT_EQ(t->count_everywhere(t->arrow), 1);
         }},
        {"154 makes taller", 154,
         [](TrapKinds *t) { t->p->race_ptr = &race_table[0]; t->p->male = 1; t->p->ht = 60; },
         {"Heavy fumes sprout out... you feel you transmute."},
         [](TrapKinds *t) {
             EXPECT_GT(t->p->ht, 60);
             EXPECT_LE(t->p->ht, 60 + race_table[0].m_b_ht / 4);
         }},
        {"155 makes shorter, never below a quarter of the race's height", 155,
         [](TrapKinds *t) { t->p->race_ptr = &race_table[0]; t->p->male = 1; t->p->ht = 2; },
         {"Heavy fumes sprout out... you feel you transmute."},
         [](TrapKinds *t) { EXPECT_EQ(t->p->ht, race_table[0].m_b_ht / 4); }},
        {"171 sells ale at five gold a pint at the surface", 171, [](TrapKinds *) {},
         {"You feel like having a shot."},
         [](TrapKinds *t) {
             int pints = t->count_everywhere(t->ale);
             EXPECT_GE(pints, 1);
             EXPECT_LE(pints, 10);
             EXPECT_EQ(t->p->au, 1000 - 5 * pints);
         }},
        {"171 with an empty purse", 171, [](TrapKinds *t) { t->p->au = 4; },
         {"You feel as if it's the day before the payday."},
         [](TrapKinds *t) { EXPECT_EQ(t->p->au, 4); }},
        {"171 without ale takes no gold", 171, [](TrapKinds *t) { k_info[t->ale].tval = 0; }, {},
         [](TrapKinds *t) { EXPECT_EQ(t->p->au, 1000); k_info[t->ale].tval = TV_FOOD; }},
        {"184 is a pit", 184, [](TrapKinds *) {}, {"You fell into a pit!"},
         [](TrapKinds *t) { EXPECT_LT(t->p->chp, 500); EXPECT_EQ(t->p->csane, 99); }},
        {"184 for a flyer is nothing", 184, [](TrapKinds *t) { t->p->fly = 1; }, {},
         [](TrapKinds *t) { EXPECT_EQ(t->p->chp, 500); }},
        {"184 with feather fall", 184, [](TrapKinds *t) { t->p->feather_fall = 1; },
         {"You float gently to the bottom of the pit."},
         [](TrapKinds *t) { EXPECT_EQ(t->p->chp, 500); }},
        {"185 shrinks cheap stacks; wands keep their share", 185,
         [](TrapKinds *t) { t->carry(0, t->potion, 20); t->carry(1, t->wand5, 4, 8); },
         {}, [](TrapKinds *t) {
             EXPECT_EQ(t->p->inventory[0].number, 3);
             EXPECT_EQ(t->p->inventory[1].number, 1);
             EXPECT_EQ(t->p->inventory[1].pval, 2);
         }},
        {"202 leaves the torch one turn", 202,
         [](TrapKinds *t) { t->carry(INVEN_LITE, t->torch, 1); t->p->inventory[INVEN_LITE].timeout = 900; },
         {}, [](TrapKinds *t) { EXPECT_EQ(t->p->inventory[INVEN_LITE].timeout, 1); }},
        {"203 buys the potions back as bottles", 203,
         [](TrapKinds *t) { t->carry(0, t->potion, 10); },
         {"Your backpack makes a clattering noise."},
         [](TrapKinds *t) {
             int left = t->count_everywhere(t->potion), bottles = t->count_everywhere(t->bottle);
             EXPECT_EQ(left + bottles, 10);
             EXPECT_GE(bottles, 1);
             EXPECT_EQ(t->p->au, 1000 + 10 * bottles);
         }},
        {"205 at the surface only tickles", 205, [](TrapKinds *) {}, {"Your purse tickles."},
         [](TrapKinds *t) { EXPECT_EQ(t->p->au, 1000); }},
    };
    for (const kind_case &k : cases) {
        SCOPED_TRACE(k.name);
        fresh();
        k.set(this);
        hit(k.kind);
        for (const std::string &text : k.must_tell)
            EXPECT_TRUE(told(text)) << text;
        k.check(this);
    }
}

} // namespace
