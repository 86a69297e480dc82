// The six stats: rising, falling, draining, restoring, and disenchanted
// equipment.
#include "project_fixture.h"

#include "magic/effects.h"
#include "object/tval.h"
#include "player/pending.h"

#include <set>

namespace {

// Exercises the calls that raise, lower, drain, restore and fractionally cut a stat, and the call
// that takes plusses off worn equipment. SetUp puts Ann on an open level as player 1 with her
// stats at 15; the tests write her fields directly, make the call and read back the fields and the
// captured messages. Random results are run over many seeds and judged as a set of reached values
// or as a count within a band. Values above 18 are stored as 18 plus the part after the slash, so
// 18/05 is 23.
class stats : public ProjectTest {
protected:
    player_type *ann = nullptr;
    void SetUp() override
    {
        ProjectTest::SetUp();
        open_level();
        ann = place("Ann", 20, 20);
        for (int s = 0; s < STAT_COUNT; s++)
            ann->stat_cur[s] = ann->stat_max[s] = 15;
    }
    // The values a seeded change gives over the first seeds.
    template <class F> std::set<int> outcomes(int start, F change)
    {
        std::set<int> seen;
        for (uint32_t seed = 1; seed <= 200; seed++) {
            // Both fields go back to the start value for each seed, or one pass would build on the
            // last: a gain from 17 to 18 would make the next pass start at 18. The last seed's
            // result stays in place for the callers to check.
            ann->stat_cur[A_STR] = ann->stat_max[A_STR] = (int16_t)start;
            rand_quick_guard g(seed);
            change();
            seen.insert(ann->stat_cur[A_STR]);
        }
        return seen;
    }
    std::vector<std::string> said(const packet_capture &cap)
    {
        return parse_sent(cap.bytes()).messages;
    }
};

TEST_F(stats, RisingStats)
{
    struct rise_case {
        int start;
        std::set<int> values;
    } cases[] = {
        {17, {18, 19}},
        {116, {117}},
        {117, {118}},
    };
    for (const rise_case &k : cases) {
        SCOPED_TRACE(k.start);
        EXPECT_EQ(outcomes(k.start, [&] { EXPECT_TRUE(inc_stat(1, A_STR)); }), k.values);
        EXPECT_EQ(ann->stat_max[A_STR], ann->stat_cur[A_STR]);
    }
    ann->stat_cur[A_STR] = 118;
    ann->update = 0;
    EXPECT_FALSE(inc_stat(1, A_STR));
    EXPECT_EQ(ann->stat_cur[A_STR], 118);
    EXPECT_EQ(ann->update, 0u);
    // Far below 118 the gain stays inside 117.
    for (int v : outcomes(100, [&] { inc_stat(1, A_STR); }))
        EXPECT_TRUE(v > 100 && v <= 117) << v;
    // At 17 one time in four goes to 18/01.
    int twice = 0;
    for (uint32_t seed = 1; seed <= 400; seed++) {
        ann->stat_cur[A_STR] = 17;
        rand_quick_guard g(seed);
        inc_stat(1, A_STR);
        twice += ann->stat_cur[A_STR] == 19;
    }
    // One in four of 400 seeds is 100 expected hits, with 30 allowed either way.
    EXPECT_GT(twice, 70);
    EXPECT_LT(twice, 130);
}

TEST_F(stats, FallingStats)
{
    // Each set holds a single value, so the loss may not depend on the seed. Below 18 an amount of
    // 60 takes three points, 15 to 12. Above 18 half the amount comes off: 23 - 5 = 18. From 20
    // the same 5 would give 15 but is held at 18, whereas an amount of 30 does break through, to
    // 17.
    struct fall_case {
        const char *name;
        int start, amount;
        std::set<int> values;
        bool changed;
    } cases[] = {
        {"3 stays", 3, 10, {3}, false},
        {"4 by 30 stops at 3", 4, 30, {3}, true},
        {"18/05 by 10 loses half the amount", 23, 10, {18}, true},
        {"18/02 by 10 stops at 18", 20, 10, {18}, true},
        {"18/02 by 30 falls to 17", 20, 30, {17}, true},
        {"15 by 60 loses 3", 15, 60, {12}, true},
    };
    for (const fall_case &k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(outcomes(k.start, [&] { EXPECT_EQ(dec_stat(1, A_STR, k.amount, STAT_LOSS_NORMAL), k.changed); }),
                  k.values);
        EXPECT_EQ(ann->stat_max[A_STR], k.start);   // a normal loss keeps the maximum
    }
    // A permanent loss takes the maximum down with the current value.
    ann->stat_cur[A_STR] = ann->stat_max[A_STR] = 15;
    EXPECT_TRUE(dec_stat(1, A_STR, 10, STAT_LOSS_PERMANENT));
    EXPECT_EQ(ann->stat_cur[A_STR], 14);
    EXPECT_EQ(ann->stat_max[A_STR], 14);
    // A stat that is no stat is left alone.
    for (int bad : {-1, 6, 1000}) {
        // The six stats are 0 to 5, so -1 and 6 are the nearest wrong indexes. Each entry point
        // has to refuse before it uses the index on the stat arrays.
        EXPECT_FALSE(dec_stat(1, bad, 10, STAT_LOSS_NORMAL));
        EXPECT_FALSE(inc_stat(1, bad));
        EXPECT_FALSE(do_dec_stat(1, bad, STAT_LOSS_NORMAL));
        EXPECT_FALSE(do_inc_stat(1, bad));
        EXPECT_FALSE(res_stat(1, bad));
        EXPECT_FALSE(undo_timed_stat_drain(1, bad));
        EXPECT_FALSE(reduce_stat_by_mode(1, bad, 2, 25, 0, 1));
    }
}

TEST_F(stats, TemporaryDrainsAddUpAndComeBack)
{
    EXPECT_TRUE(dec_stat(1, A_DEX, 10, STAT_LOSS_TEMPORARY));
    EXPECT_EQ(ann->stat_cur[A_DEX], 14);
    EXPECT_EQ(ann->stat_max[A_DEX], 15);
    // stat_drain counts the points taken for a time, so that the undo knows how much to give back:
    // 1 here and 3 more below make 4, and 11 + 4 is 15 again. The timer adds up too, by 50 for
    // each drain.
    EXPECT_EQ(ann->stat_drain[A_DEX], 1);
    EXPECT_EQ(ann->stat_drain_time[A_DEX], 50);   // the surface adds nothing
    EXPECT_TRUE(dec_stat(1, A_DEX, 60, STAT_LOSS_TEMPORARY));
    EXPECT_EQ(ann->stat_cur[A_DEX], 11);
    EXPECT_EQ(ann->stat_drain[A_DEX], 4);
    EXPECT_EQ(ann->stat_drain_time[A_DEX], 100);

    // Timer and amount never pass their saved fields.
    ann->stat_drain_time[A_DEX] = 32760;
    ann->stat_drain[A_DEX] = 32766;
    EXPECT_TRUE(dec_stat(1, A_DEX, 10, STAT_LOSS_TEMPORARY));
    // 32760 + 50 would be 32810, past the largest signed 16-bit value, so the timer is held at
    // 32767 and does not wrap. The amount lands exactly on the limit, 32766 + 1.
    EXPECT_EQ(ann->stat_drain_time[A_DEX], 32767);
    EXPECT_EQ(ann->stat_drain[A_DEX], 32767);

    ann->stat_cur[A_DEX] = 11;
    ann->stat_drain[A_DEX] = 4;
    packet_capture cap;
    EXPECT_TRUE(undo_timed_stat_drain(1, A_DEX));
    EXPECT_EQ(ann->stat_cur[A_DEX], 15);
    EXPECT_EQ(ann->stat_drain[A_DEX], 0);
    EXPECT_EQ(ann->stat_drain_time[A_DEX], 0);
    EXPECT_EQ(said(cap), std::vector<std::string>{"You feel less clumsy."});
    EXPECT_FALSE(undo_timed_stat_drain(1, A_DEX));

    // Restoring clears the drain even when nothing was lowered.
    ann->stat_drain[A_DEX] = 3;
    ann->stat_drain_time[A_DEX] = 40;
    // Current and maximum are both 15, so there is nothing to raise and the result is false, yet
    // both drain fields must still be zeroed.
    EXPECT_FALSE(res_stat(1, A_DEX));
    EXPECT_EQ(ann->stat_drain[A_DEX], 0);
    EXPECT_EQ(ann->stat_drain_time[A_DEX], 0);
}

TEST_F(stats, SustainsAndMessages)
{
    ann->sustain_con = 1;
    {
        packet_capture cap;
        // True means that Ann noticed something, not that the stat fell: the sustain keeps it at
        // 15.
        EXPECT_TRUE(do_dec_stat(1, A_CON, STAT_LOSS_NORMAL));
        EXPECT_EQ(ann->stat_cur[A_CON], 15);
        EXPECT_EQ(said(cap), std::vector<std::string>{"You feel sickly for a moment, but the feeling passes."});
    }
    {
        packet_capture cap;
        EXPECT_TRUE(do_dec_stat(1, A_CHR, STAT_LOSS_NORMAL));
        EXPECT_EQ(ann->stat_cur[A_CHR], 14);
        EXPECT_TRUE(do_res_stat(1, A_CHR));
        EXPECT_FALSE(do_res_stat(1, A_CHR));
        EXPECT_EQ(said(cap), (std::vector<std::string>{"You feel very ugly.", "You feel less ugly."}));
    }
    {
        // A drained stat is restored first, then raised.
        ann->stat_cur[A_WIS] = 12;
        packet_capture cap;
        EXPECT_TRUE(do_inc_stat(1, A_WIS));
        EXPECT_GE(ann->stat_cur[A_WIS], 16);
        EXPECT_EQ(said(cap), std::vector<std::string>{"Wow!  You feel very wise!"});
        ann->stat_cur[A_WIS] = 100;
        ann->stat_max[A_WIS] = 118;
        cap.clear();
        EXPECT_TRUE(do_inc_stat(1, A_WIS));
        // Restoring already brings 100 up to 118, where no rise is possible, so the restoring
        // message is sent and not the one for a gain. With both fields at 118 the next call
        // returns false.
        EXPECT_EQ(ann->stat_cur[A_WIS], 118);
        EXPECT_EQ(said(cap), std::vector<std::string>{"You feel less naive."});
        EXPECT_FALSE(do_inc_stat(1, A_WIS));
    }
}

TEST_F(stats, FractionalLoss)
{
    struct fraction_case {
        const char *name;
        int fraction, mode, start;
        int cur, max;
    } cases[] = {
        {"a quarter", 1, STAT_LOSS_NORMAL, 100, 75, 100},
        {"a seventh", 2, STAT_LOSS_NORMAL, 70, 60, 70},
        {"an eighth, for good", 3, STAT_LOSS_PERMANENT, 80, 70, 70},
        {"never below 3", 1, STAT_LOSS_NORMAL, 4, 3, 4},
        {"the normal loss (Black Breath's)", 0, STAT_LOSS_NORMAL, 15, 14, 15},
        {"an unknown fraction keeps the value", 9, STAT_LOSS_NORMAL, 40, 40, 40},
    };
    for (const fraction_case &k : cases) {
        SCOPED_TRACE(k.name);
        ann->stat_cur[A_STR] = ann->stat_max[A_STR] = (int16_t)k.start;
        packet_capture cap;
        // Even the unknown fraction returns true and sends the message, though 40 stays 40. The 25
        // is the chance of a sustain, which Ann does not have for strength.
        EXPECT_TRUE(reduce_stat_by_mode(1, A_STR, k.mode, 25, k.fraction, 1));
        EXPECT_EQ(ann->stat_cur[A_STR], k.cur);
        EXPECT_EQ(ann->stat_max[A_STR], k.max);
        EXPECT_EQ(said(cap), std::vector<std::string>{"You're not as strong as you used to be."});
    }
    ann->stat_cur[A_STR] = 3;
    EXPECT_FALSE(reduce_stat_by_mode(1, A_STR, STAT_LOSS_NORMAL, 25, 1, 1));
    // A sustain holds with its chance.
    ann->sustain_dex = 1;
    ann->stat_cur[A_DEX] = 50;
    packet_capture cap;
    EXPECT_TRUE(reduce_stat_by_mode(1, A_DEX, STAT_LOSS_NORMAL, 100, 1, 1));
    EXPECT_EQ(ann->stat_cur[A_DEX], 50);
    EXPECT_EQ(said(cap), std::vector<std::string>{
                             "You don't feel as agile as you used to be, but the feeling passes"});
}

class disenchant : public stats {
protected:
    int sword = 0;
    void SetUp() override
    {
        stats::SetUp();
        sword = add_kind("Sword", TV_SWORD, 1);
    }
    // Rewrites the same inventory slot on each call, so a pointer returned earlier stays good and
    // shows the newest weapon. LowersEachPlus reads its old pointer that way at the end.
    object_type *wield(int name1, int to_h, int to_d, int to_a)
    {
        object_type *o = &ann->inventory[INVEN_WIELD];
        prepare_object(o, sword);
        o->number = 1;
        o->name1 = (uint8_t)name1;
        o->to_h = (int16_t)to_h;
        o->to_d = (int16_t)to_d;
        o->to_a = (int16_t)to_a;
        return o;
    }
    // How many of 1000 seeded blows the weapon resists.
    int resisted(int name1)
    {
        int n = 0;
        for (uint32_t seed = 1; seed <= 1000; seed++) {
            object_type *o = wield(name1, 5, 5, 0);
            rand_quick_guard g(seed);
            EXPECT_TRUE(apply_disenchant(1, 1));
            // A blow that gets through takes at least one plus off, so a to_h still at 5 marks a
            // resisted one. The return value is true in both cases and cannot tell them apart.
            n += o->to_h == 5;
        }
        return n;
    }
};

TEST_F(disenchant, ResistRates)
{
    int random_artifact = resisted(255);
    EXPECT_GT(random_artifact, 650);
    EXPECT_LT(random_artifact, 750);
    int true_artifact = resisted(3);
    EXPECT_GT(true_artifact, 915);
    EXPECT_LT(true_artifact, 965);
    EXPECT_EQ(resisted(0), 0);
    object_type *o = wield(0, 5, 5, 0);
    // A weapon with name1 0 was just shown never to resist, so the kept +5 must come from the
    // sval.
    o->sval = SV_SWORD_SPELLBANE;
    EXPECT_TRUE(apply_disenchant(1, 1));
    EXPECT_EQ(o->to_h, 5);
}

TEST_F(disenchant, LowersEachPlus)
{
    object_type *o = wield(0, 1, 0, -2);
    packet_capture cap;
    EXPECT_TRUE(apply_disenchant(1, 1));
    // One plus above zero is enough for the call to take effect. A 0 is not pushed below zero, and
    // -2 is neither lowered further nor raised to 0.
    EXPECT_EQ(o->to_h, 0);
    EXPECT_EQ(o->to_d, 0);
    EXPECT_EQ(o->to_a, -2);
    std::vector<std::string> s = said(cap);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].substr(0, 7), "\xffoYour ");
    EXPECT_NE(s[0].find(" (a) was disenchanted!"), std::string::npos);
    EXPECT_TRUE(ann->window & PW_EQUIPMENT);

    // Big plusses may lose up to three at once.
    std::set<int> seen;
    for (uint32_t seed = 1; seed <= 300; seed++) {
        o = wield(0, 20, 0, 0);
        rand_quick_guard g(seed);
        apply_disenchant(1, 1);
        seen.insert(o->to_h);
    }
    EXPECT_EQ(seen, (std::set<int>{17, 18, 19}));

    // Nothing to lose, an empty slot or a mode that names no slot.
    wield(0, 0, 0, 0);
    EXPECT_FALSE(apply_disenchant(1, 1));
    EXPECT_FALSE(apply_disenchant(1, 2));
    wield(0, 3, 3, 3);
    EXPECT_FALSE(apply_disenchant(1, 9));
    EXPECT_FALSE(apply_disenchant(1, -1));
    EXPECT_EQ(o->to_h, 3);
}

} // namespace
