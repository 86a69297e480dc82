#include "monster_fixture.h"

#include "core/rand.h"
#include "data/init.h"
#include "data/monster_flags.h"
#include "support/rand_state.h"
#include "support/restored.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <cmath>
#include <optional>
#include <vector>

namespace {

using MonsterRace = MonsterTest;

int packed(int value, int mode)
{
    return value * 4 + mode;
}

// The flag bits the list and the loop test carry the data file's names.
TEST_F(MonsterRace, FlagBitsMatchTheFileNames)
{
    struct {
        int word;
        uint32_t bit;
        const char *name;
    } cases[] = {
        {1, RF1_UNIQUE, "UNIQUE"}, {1, RF1_QUESTOR, "QUESTOR"}, {1, RF1_ATTR_MULTI, "ATTR_MULTI"},
        {1, RF1_FORCE_DEPTH, "FORCE_DEPTH"}, {7, RF7_NEVER_ACT, "NEVER_ACT"}, {7, RF7_MULTIPLY, "MULTIPLY"},
    };
    for (const auto &c : cases) {
        int n = 0;
        while (!(c.bit & (1u << n)))
            n++;
        EXPECT_EQ(flag_bit_of(monster_flag_names[c.word - 1], c.name), n) << c.name;
    }
}

TEST_F(MonsterRace, EgoZeroIsTheTableEntryItself)
{
    race(1).cur_num = 1;
    monster_type m{};
    m.r_idx = 1;
    EXPECT_EQ(monster_race_of(&m), &r_info[1]);
    EXPECT_EQ(race_with_ego(1, 0, 0, nullptr), &r_info[1]);
    monster_race_of(&m)->cur_num++;
    EXPECT_EQ(r_info[1].cur_num, 2);

    ego(3, "shaman");
    m.ego = 3;
    monster_race_type *merged = monster_race_of(&m);
    EXPECT_NE(merged, &r_info[1]);
    merged->cur_num = 9;   // lost with the next merge
    EXPECT_EQ(monster_race_of(&m)->cur_num, 2);
    EXPECT_EQ(r_info[1].cur_num, 2);
}

// A held merge is the merge that would be made, made once; a slot given
// another race or ego while held is merged anew.
TEST_F(MonsterRace, AHeldMergeEqualsAFreshOneAndFollowsTheSlot)
{
    race(1, "orc", 10).flags2 = RF2_OPEN_DOOR;
    race(2, "troll", 20);
    ego(3, "shaman").level_mod = packed(5, EGO_MOD_ADD);
    ego(4, "chieftain").level_mod = packed(9, EGO_MOD_ADD);
    int m_idx = place(1, here, 5, 5);
    monster_type *m = &monster_list[m_idx];
    m->ego = 3;
    monster_race_type fresh;
    hold_race_merge(m_idx);
    const monster_race_type *held = monster_race_of(m);
    race_with_ego(1, 3, 0, &fresh);
    EXPECT_EQ(std::memcmp(held, &fresh, sizeof fresh), 0);
    EXPECT_EQ(monster_race_of(m), held);
    struct {
        int r_idx, ego, level;
    } changes[] = {{1, 4, 19}, {2, 4, 29}, {2, 3, 25}};
    for (const auto &c : changes) {
        m->r_idx = (int16_t)c.r_idx;
        m->ego = (uint16_t)c.ego;
        EXPECT_EQ(monster_race_of(m)->level, c.level);
    }
    hold_race_merge(0);
    r_info[2].level = 40;
    EXPECT_EQ(monster_race_of(m)->level, 45);
}

struct merge_case {
    const char *what;
    int race_value;
    int packed_mod;
    int expected;
};

TEST_F(MonsterRace, MergeClampsEveryValue)
{
    const merge_case speed[] = {
        {"set 40 gives the floor", 110, packed(40, EGO_MOD_SET), 50},
        {"add 200 gives the ceiling", 120, packed(200, EGO_MOD_ADD), 255},
        {"subtract", 120, packed(10, EGO_MOD_SUBTRACT), 110},
        {"percent", 120, packed(50, EGO_MOD_PERCENT), 60},
        {"negative add", 120, packed(-5, EGO_MOD_ADD), 115},
    };
    race(1);
    monster_ego_type &e = ego(1, "fast");
    monster_race_type buf;
    for (const merge_case &c : speed) {
        r_info[1].speed = (uint8_t)c.race_value;
        e.speed_mod = (int16_t)c.packed_mod;
        EXPECT_EQ(race_with_ego(1, 1, 0, &buf)->speed, c.expected) << c.what;
    }

    e.speed_mod = 0;
    e.hdice_mod = (int16_t)packed(0, EGO_MOD_SET);
    e.hside_mod = (int16_t)packed(200, EGO_MOD_PERCENT);
    e.ac_mod = (int16_t)packed(50, EGO_MOD_SUBTRACT);
    e.sleep_mod = (int16_t)packed(7, EGO_MOD_SET);
    e.vision_mod = (int16_t)packed(250, EGO_MOD_ADD);
    e.mexp_mod = packed(-1000, EGO_MOD_ADD);
    e.level_mod = (int16_t)packed(-20, EGO_MOD_ADD);
    e.freq_spell = 0;
    e.freq_innate = 25;
    r_info[1].ac = 20;
    r_info[1].mexp = 30;
    r_info[1].freq_spell = 50;
    monster_race_type *r = race_with_ego(1, 1, 0, &buf);
    EXPECT_EQ(r->hdice, 1);
    EXPECT_EQ(r->hside, 16);
    EXPECT_EQ(r->ac, 0);
    EXPECT_EQ(r->sleep, 7);
    EXPECT_EQ(r->vision, (uint8_t)(20 + 250));   // a byte: 270 wraps to 14
    EXPECT_EQ(r->mexp, 0);
    EXPECT_EQ(r->level, 1);
    EXPECT_EQ(r->freq_spell, 0);
    EXPECT_EQ(r->freq_innate, 25);

    e.vision_mod = (int16_t)packed(0, EGO_MOD_SET);
    EXPECT_EQ(race_with_ego(1, 1, 0, &buf)->vision, 1);
}

TEST_F(MonsterRace, MergeChangesBlowsFlagsAndLooks)
{
    monster_race_type &base = race(1);
    base.blow[0] = {1, 1, 2, 6, 0, 0};
    base.blow[1] = {5, 1, 250, 4, 0, 0};
    base.flags2 = 0x3;
    base.flags3 = 0x10;
    base.d_char = 'k';
    base.x_char = 'k';
    base.d_attr = 3;
    base.x_attr = 3;
    monster_ego_type &e = ego(1, "poisoner");
    e.blow[0] = {0, 2, 1, 50, 0, 0};
    e.blow_mode[0][0] = EGO_MOD_ADD;
    e.blow_mode[0][1] = EGO_MOD_PERCENT;
    e.blow[1] = {7, 0, 10, 0, 0, 0};
    e.blow_mode[1][0] = EGO_MOD_ADD;     // 260 is clamped
    e.blow_mode[1][1] = 5;               // no such mode
    e.remove_flags[1] = 0x1;
    e.add_flags[1] = 0x1;                // removed first, then added: still set
    e.remove_flags[2] = 0x10;
    e.add_flags[2] = 0x20;
    e.symbol = 'o';

    monster_race_type buf;
    monster_race_type *r = race_with_ego(1, 1, 0, &buf);
    EXPECT_EQ(r->blow[0].method, 1);
    EXPECT_EQ(r->blow[0].effect, 2);
    EXPECT_EQ(r->blow[0].d_dice, 3);
    EXPECT_EQ(r->blow[0].d_side, 3);
    EXPECT_EQ(r->blow[1].method, 7);
    EXPECT_EQ(r->blow[1].effect, 1);
    EXPECT_EQ(r->blow[1].d_dice, 255);
    EXPECT_EQ(r->blow[1].d_side, 0);
    EXPECT_NE(server_log_text().find("WARNING, unmatching MEGO(5)."), std::string::npos);
    EXPECT_EQ(r->flags2, 0x3u);
    EXPECT_EQ(r->flags3, 0x20u);
    EXPECT_EQ(r->d_char, 'o');
    EXPECT_EQ(r->x_char, 'o');
    EXPECT_EQ(r->d_attr, 3);   // 127 keeps the race's colour
    EXPECT_EQ(r->x_attr, 3);
    // The table is left as it was.
    EXPECT_EQ(r_info[1].blow[1].d_dice, 250);
    EXPECT_EQ(r_info[1].d_char, 'k');
}

// Two ego monsters asked about in one step each keep their own merge.
TEST_F(MonsterRace, TwoEgoMonstersComparedInOneStep)
{
    race(1, "orc", 10, 110);
    ego(1, "swift").speed_mod = (int16_t)packed(10, EGO_MOD_ADD);
    ego(2, "slow").speed_mod = (int16_t)packed(10, EGO_MOD_SUBTRACT);
    int a = place(1, here, 5, 5);
    int b = place(1, here, 5, 6);
    monster_list[a].ego = 1;
    monster_list[b].ego = 2;

    const monster_race_type *ra = monster_race_of(&monster_list[a]);
    const monster_race_type *rb = monster_race_of(&monster_list[b]);
    EXPECT_EQ(ra->speed, 120);
    EXPECT_EQ(rb->speed, 100);
    EXPECT_GT(ra->speed, rb->speed);
    EXPECT_STREQ(monster_full_name(&monster_list[a]), "orc swift");
    re_info[1].before = 1;
    EXPECT_STREQ(monster_full_name(&monster_list[a]), "swift orc");
}

// The monster pass reads NEVER_ACT without a merge: its answer is the
// governing record's, whatever the ego adds or takes away.
TEST_F(MonsterRace, NeverActingAsTheGoverningRecordSays)
{
    race(1, "mold", 5, 110);
    ego(1, "rooted").add_flags[6] = RF7_NEVER_ACT;
    ego(2, "uprooted").remove_flags[6] = RF7_NEVER_ACT;
    ego(3, "plain");
    monster_race_type golem{};
    golem.flags7 = RF7_NEVER_ACT;
    struct {
        const char *what;
        uint32_t race_flags7;
        uint16_t ego;
        bool own_race;
        monster_race_type *record;
        bool never_acts;
    } cases[] = {
        {"a race that acts", 0, 0, false, nullptr, false},
        {"a race that never acts", RF7_NEVER_ACT, 0, false, nullptr, true},
        {"an ego that adds it", 0, 1, false, nullptr, true},
        {"an ego that takes it away", RF7_NEVER_ACT, 2, false, nullptr, false},
        {"an ego that leaves it", RF7_NEVER_ACT, 3, false, nullptr, true},
        {"an ego out of range", RF7_NEVER_ACT, 900, false, nullptr, true},
        {"a golem's own record", 0, 1, true, &golem, true},
        {"a golem without its record", RF7_NEVER_ACT, 0, true, nullptr, false},
    };
    for (const auto &c : cases) {
        r_info[1].flags7 = c.race_flags7;
        int i = place(1, here, 5, 5);
        monster_type *m = &monster_list[i];
        m->ego = c.ego;
        m->own_race = c.own_race;
        m->race_record = c.record;
        EXPECT_EQ(monster_never_acts(m), c.never_acts) << c.what;
        EXPECT_EQ((monster_race_of(m)->flags7 & RF7_NEVER_ACT) != 0, c.never_acts) << c.what;
        m->race_record = nullptr;   // the golem's record is the test's own
        erase_monster(i, false);
    }
}

// The pass reads the vision range without a merge too: the merge's own
// rules (a byte, never 0) in every modifier mode.
TEST_F(MonsterRace, VisionAsTheGoverningRecordSays)
{
    race(1, "orc", 10, 110, 20);
    struct {
        const char *what;
        int packed_mod;
        int vision;
    } cases[] = {
        {"added", packed(5, EGO_MOD_ADD), 25},
        {"taken away", packed(5, EGO_MOD_SUBTRACT), 15},
        {"taken away to nothing", packed(20, EGO_MOD_SUBTRACT), 1},
        {"set", packed(40, EGO_MOD_SET), 40},
        {"a share", packed(150, EGO_MOD_PERCENT), 30},
        {"past a byte", packed(250, EGO_MOD_ADD), (20 + 250) & 0xff},
    };
    for (const auto &c : cases) {
        ego(1, "seer").vision_mod = (int16_t)c.packed_mod;
        int i = place(1, here, 5, 5);
        monster_list[i].ego = 1;
        EXPECT_EQ(monster_vision(&monster_list[i]), c.vision) << c.what;
        EXPECT_EQ(monster_race_of(&monster_list[i])->vision, c.vision) << c.what;
        monster_list[i].ego = 0;
        EXPECT_EQ(monster_vision(&monster_list[i]), 20) << c.what;
        erase_monster(i, false);
    }
}

TEST_F(MonsterRace, RecordsOutOfRangeGovernNothing)
{
    monster_type m{};
    m.r_idx = 5000;
    m.ego = 900;
    EXPECT_EQ(monster_race_of(&m)->speed, 0);
    m.r_idx = -3;
    m.ego = 0;
    EXPECT_EQ(monster_race_of(&m)->level, 0);
    m.own_race = 1;   // a golem whose record is missing
    EXPECT_EQ(monster_race_of(&m)->speed, 0);
}

TEST_F(MonsterRace, EgoChoiceKeepsToFittingEgos)
{
    monster_race_type &r = race(1, "orc", 10);
    r.flags3 = 0x1;   // ORC
    r.d_char = 'o';
    ego(1, "shaman").need_flags[2] = 0x1;
    ego(2, "undead").need_flags[2] = 0x20;       // the race lacks it
    ego(3, "archer").forbid_flags[2] = 0x1;      // the race has it
    monster_ego_type &sym = ego(4, "chieftain");
    sym.need_symbols[0] = 'T';                   // trolls only
    monster_ego_type &rare = ego(5, "lord");
    rare.forbid_symbols[0] = 'o';

    rand_seed_table(42);
    int counts[MAX_RE_IDX] = {};
    for (int k = 0; k < 20000; k++)
        counts[roll_monster_ego(1, 10)]++;
    EXPECT_GT(counts[1], 0);
    for (int e = 2; e < MAX_RE_IDX; e++)
        EXPECT_EQ(counts[e], 0) << e;
    // About 18 % are considered at all.
    EXPECT_GT(counts[0], 20000 * 80 / 100);

    r.flags1 = RF1_UNIQUE;
    for (int k = 0; k < 2000; k++)
        ASSERT_EQ(roll_monster_ego(1, 10), 0);
    r.flags1 = 0;
    r.level = 0;
    for (int k = 0; k < 2000; k++)
        ASSERT_EQ(roll_monster_ego(1, 10), 0);
    EXPECT_EQ(roll_monster_ego(0, 10), 0);
    EXPECT_EQ(roll_monster_ego(MAX_R_IDX, 10), 0);
}

// The tries of an ego share draws; over many seeded rolls each ego comes as
// often as when every try draws its ego alone (the odds below), with the
// egos that fit each race worked out afresh on each roll and once for a
// level's making alike.
TEST_F(MonsterRace, EgoRollsHaveTheOddsOfOneDrawATry)
{
    monster_race_type &r = race(1, "orc", 20);
    r.flags3 = 0x1;   // ORC
    r.d_char = 'o';
    struct ego_case {
        int level_mod;
        int rarity;
        bool force_depth;
    } egos[] = {
        {packed(0, EGO_MOD_ADD), 1, false},   // level 20
        {packed(5, EGO_MOD_SET), 3, false},   // level 5: always low enough
        {packed(10, EGO_MOD_ADD), 2, true},   // level 30, only when the roll brings it to 1
    };
    constexpr int EGOS = 3;
    for (int i = 0; i < EGOS; i++) {
        monster_ego_type &e = ego(i + 1, "fitting");
        e.need_flags[2] = 0x1;
        e.level_mod = (int16_t)egos[i].level_mod;
        e.rarity = (int16_t)egos[i].rarity;
        if (egos[i].force_depth)
            e.add_flags[0] = RF1_FORCE_DEPTH;
    }
    ego(4, "troll only").need_symbols[0] = 'T';

    // A try that draws ego e is taken with chance a_e: the level roll of
    // 1 in max(1, level - (15 + j)) for j of 0..14 at depth 30, the depth
    // rule, then 1 in rarity. 138 tries, 18 in 100 rolls considered.
    const int levels[EGOS] = {20, 5, 30};
    double a[EGOS], q = 0;
    for (int i = 0; i < EGOS; i++) {
        a[i] = 0;
        for (int j = 0; j < 15; j++) {
            int w = std::max(1, levels[i] - (15 + j));
            if (w > 1 && egos[i].force_depth)
                continue;
            a[i] += 1.0 / w / 15;
        }
        a[i] /= egos[i].rarity;
        q += a[i] / 127;
    }
    double reach = 0.18 * (1 - std::pow(1 - q, 138)) / q;

    for (bool fixed : {false, true}) {
        std::optional<game_data_fixed_scope> scope;
        if (fixed)
            scope.emplace();
        rand_seed_table(4242);
        constexpr int ROLLS = 200000;
        int counts[MAX_RE_IDX] = {};
        for (int k = 0; k < ROLLS; k++)
            counts[roll_monster_ego(1, 30)]++;
        for (int i = 0; i < EGOS; i++) {
            double p = reach * a[i] / 127;
            double sigma = std::sqrt(ROLLS * p * (1 - p));
            EXPECT_NEAR(counts[i + 1], ROLLS * p, 5 * sigma) << "ego " << i + 1 << " fixed " << fixed;
        }
        for (int e = EGOS + 1; e < MAX_RE_IDX; e++)
            EXPECT_EQ(counts[e], 0) << e;
    }

    // A race that no ego fits goes without, with the tables held still too.
    race(2, "kobold", 20).d_char = 'k';
    {
        game_data_fixed_scope scope;
        rand_seed_table(7);
        for (int k = 0; k < 2000; k++)
            ASSERT_EQ(roll_monster_ego(2, 30), 0);
    }
}

// The plain rule's ego roll at depth dlev: after the roll of 18 in 100, up to
// 138 tries, each an ego number from a digit of a shared draw; an ego fits
// where its rarity is not 0, and passes the level roll (its level against
// half the depth and a draw), the depth it may force (only where that roll
// had nothing to beat) and the rarity roll, in that order.
int plain_ego_roll(int dlev, const std::vector<int> &level, const std::vector<int> &rarity, int forces_depth)
{
    if (rand_int(100) > 17)
        return 0;
    shared_draws choices(MAX_RE_IDX - 1);
    for (int tries = 0; tries < 138; tries++) {
        int e = 1 + (int)choices.next();
        if (!rarity[(size_t)e])
            continue;
        int h = dlev / 2;
        int w = std::max(1, level[(size_t)e] - (h + rand_int(h)));
        if (rand_int(w) != 0 || (w > 1 && e == forces_depth) || rand_int(rarity[(size_t)e]) != 0)
            continue;
        return e;
    }
    return 0;
}

// A plain rule's answers to 3,000 rolls at depth dlev, the generator put back
// where they began; *after is where they left it.
std::vector<int> plain_rolls(const std::function<int(int)> &plain, int dlev, rand_state *after)
{
    const rand_state before = rand_state::now();
    std::vector<int> want;
    for (int k = 0; k < 3000; k++)
        want.push_back(plain(dlev));
    *after = rand_state::now();
    before.put();
    return want;
}

// In both modes of the generator the ego tries take the plain rule's draws:
// after the roll of 18 in 100, each try's ego one digit base 127 of a shared
// draw, then for a fitting ego rand_int(depth / 2), rand_int(w) and
// rand_int(rarity), in that order; the same ego and the same generator after,
// roll by roll.
TEST_F(MonsterRace, EgoRollsAreThePlainRulesDraws)
{
    monster_race_type &r = race(1, "orc", 20);
    r.flags3 = 0x1;   // ORC
    r.d_char = 'o';
    const int mods[3] = {packed(0, EGO_MOD_ADD), packed(5, EGO_MOD_SET), packed(10, EGO_MOD_ADD)};
    const int rarity[3] = {9, 3, 1};
    for (int i = 0; i < 3; i++) {
        monster_ego_type &e = ego(i + 1, "fitting");
        e.need_flags[2] = 0x1;
        e.level_mod = (int16_t)mods[i];
        e.rarity = (int16_t)rarity[i];
        if (i == 2)
            e.add_flags[0] = RF1_FORCE_DEPTH;
    }
    ego(4, "troll only").need_symbols[0] = 'T';
    const int level[3] = {20, 5, 30};
    std::vector<int> levels(MAX_RE_IDX, 0), rarities(MAX_RE_IDX, 0);
    for (int e = 1; e <= 3; e++) {
        levels[(size_t)e] = level[e - 1];
        rarities[(size_t)e] = rarity[e - 1];
    }
    auto plain = [&](int dlev) { return plain_ego_roll(dlev, levels, rarities, 3); };
    restored<uint8_t> quick{Rand_quick};
    restored<uint32_t> quick_value{Rand_value};
    // Each mode of the generator, with the egos that fit worked out anew at
    // every roll and kept for a level's making.
    for (uint8_t mode : {0, 1})
        for (bool kept : {false, true})
            for (int dlev : {2, 30, 41}) {
                Rand_quick = mode;
                Rand_value = (uint32_t)dlev * 7919u;
                rand_seed_table((uint32_t)dlev);
                rand_state after;
                const std::vector<int> want = plain_rolls(plain, dlev, &after);
                std::optional<game_data_fixed_scope> scope;
                if (kept)
                    scope.emplace();
                for (int k = 0; k < 3000; k++)
                    ASSERT_EQ(roll_monster_ego(1, dlev), want[(size_t)k])
                        << "mode " << (int)mode << " kept " << kept << " depth " << dlev << " roll " << k;
                EXPECT_TRUE(rand_state::now() == after) << dlev;
                EXPECT_GT(std::count(want.begin(), want.end(), 1) + std::count(want.begin(), want.end(), 2), 0);
            }
}

// With the egos that fit kept for a level's making, egos fitting in both
// halves of the ego numbers (and at their ends) come from the plain rule's
// draws, try by try.
TEST_F(MonsterRace, EgoTriesPassOverDrawsThatMissEveryFittingEgo)
{
    monster_race_type &r = race(1, "orc", 20);
    r.flags3 = 0x1;   // ORC
    r.d_char = 'o';
    const int fitting[] = {1, 2, 63, 64, 65, 100, 126, 127};
    std::vector<int> rarity(MAX_RE_IDX, 0);
    for (int i = 0; i < 8; i++) {
        monster_ego_type &e = ego(fitting[i], "fitting");
        e.need_flags[2] = 0x1;
        e.level_mod = (int16_t)packed(i * 3, EGO_MOD_ADD);
        e.rarity = (int16_t)(1 + i % 3);
        rarity[(size_t)fitting[i]] = e.rarity;
    }
    ego(5, "troll only").need_symbols[0] = 'T';
    std::vector<int> levels(MAX_RE_IDX, 0);
    for (int i = 0; i < 8; i++)
        levels[(size_t)fitting[i]] = 20 + i * 3;
    auto plain = [&](int dlev) { return plain_ego_roll(dlev, levels, rarity, 0); };
    restored<uint8_t> quick{Rand_quick};
    Rand_quick = 0;
    for (int dlev : {4, 40, 90}) {
        Rand_index = 0;
        rand_seed_table((uint32_t)dlev + 500);
        rand_state after;
        const std::vector<int> want = plain_rolls(plain, dlev, &after);
        game_data_fixed_scope scope;
        for (int k = 0; k < 3000; k++)
            ASSERT_EQ(roll_monster_ego(1, dlev), want[(size_t)k]) << "depth " << dlev << " roll " << k;
        EXPECT_TRUE(rand_state::now() == after) << dlev;
        // Deep enough that every level roll passes: egos of both halves come.
        if (dlev == 90) {
            for (int e : {1, 64, 127})
                EXPECT_GT(std::count(want.begin(), want.end(), e), 0) << "ego " << e;
        }
    }
}

// The egos found to fit a race in one level's making stand in the next only
// while the ego terms and the race's words are as they were: a changed ego,
// a changed race and an ego newly defined each count from the next making.
TEST_F(MonsterRace, EgosThatFitFollowTheTablesFromOneMakingToTheNext)
{
    monster_race_type &r = race(1, "orc", 5);
    r.flags3 = 0x1;   // ORC
    r.d_char = 'o';
    monster_ego_type &first = ego(1, "first");
    first.need_flags[2] = 0x1;
    first.level_mod = packed(1, EGO_MOD_SET);
    first.rarity = 1;
    monster_ego_type &second = ego(2, "second");
    second.need_flags[2] = 0x2;
    second.level_mod = packed(1, EGO_MOD_SET);
    second.rarity = 1;
    // The egos that came in 3,000 rolls made under one scope.
    auto came = [&]() {
        game_data_fixed_scope scope;
        std::vector<int> counts(MAX_RE_IDX, 0);
        for (int k = 0; k < 3000; k++)
            counts[(size_t)roll_monster_ego(1, 10)]++;
        std::vector<int> egos;
        for (int e = 1; e < MAX_RE_IDX; e++)
            if (counts[(size_t)e])
                egos.push_back(e);
        return egos;
    };
    EXPECT_EQ(came(), std::vector<int>{1});
    EXPECT_EQ(came(), std::vector<int>{1});
    second.need_flags[2] = 0x1;   // the ego table changes
    EXPECT_EQ(came(), (std::vector<int>{1, 2}));
    r.flags3 = 0x2;               // the race changes
    EXPECT_EQ(came(), std::vector<int>{});
    monster_ego_type &third = ego(3, "third");   // an ego comes
    third.need_flags[2] = 0x2;
    third.level_mod = packed(1, EGO_MOD_SET);
    third.rarity = 1;
    EXPECT_EQ(came(), std::vector<int>{3});
    r.d_char = 'k';
    third.forbid_symbols[0] = 'k';
    EXPECT_EQ(came(), std::vector<int>{});
}

TEST_F(MonsterRace, FindRaceByName)
{
    race(1, "Grip, Farmer Maggot's Dog");
    race(2, "kobold").rarity = 0;
    race(GHOST_RACE, "ghost");
    race(7, "kobold");
    EXPECT_EQ(find_race_by_name("kobold"), 2);
    EXPECT_EQ(find_race_by_name("ghost"), GHOST_RACE);
    EXPECT_EQ(find_race_by_name("Grip, Farmer Maggot's Dog"), 1);
    EXPECT_EQ(find_race_by_name("Kobold"), 0);
    EXPECT_EQ(find_race_by_name("kobol"), 0);
    EXPECT_EQ(find_race_by_name(nullptr), 0);
}

TEST_F(MonsterRace, LoreThroughTheGoverningRecord)
{
    monster_race_type &r = race(1);
    r.flags1 = 0x30000001;   // UNIQUE, DROP_GOOD, DROP_GREAT
    r.flags2 = 0x5;
    int i = place(1, here, 5, 5);
    reveal_race_flags(i);
    EXPECT_EQ(r.known_flags1, 0x30000001u);
    EXPECT_EQ(r.known_flags2, 0x5u);
    r.known_flags1 = 0;
    note_monster_drops(i, 3, 400);
    EXPECT_EQ(r.item_drops, 3);
    EXPECT_EQ(r.gold_drops, 255);
    EXPECT_EQ(r.known_flags1, 0x30000000u);
    note_monster_drops(i, 1, 1);   // never lowers
    EXPECT_EQ(r.item_drops, 3);
    reveal_race_flags(0);
    note_monster_drops(MAX_M_IDX, 1, 1);

    // An ego monster's lore stays with its race, not in the merged record.
    monster_race_type &orc = race(2, "orc");
    orc.flags2 = 0x9;
    ego(1, "shaman");
    int shaman = place(2, here, 7, 7);
    monster_list[shaman].ego = 1;
    reveal_race_flags(shaman);
    EXPECT_EQ(r_info[2].known_flags2, 0x9u);
    note_monster_drops(shaman, 2, 0);
    EXPECT_EQ(r_info[2].item_drops, 2);
}

} // namespace
