// Magic on new objects: the shipped kinds, artifacts and egos built into
// random artifacts and ego records (the same seed always gives the same
// record, and the caller's random sequence goes on as if nothing had been
// built), and small hand-made kinds for the edge cases of apply_magic, the
// level requirement, jewellery, devices, egos and the power rating.
#include "object/object_fixture.h"

#include "core/rand.h"
#include "data/config.h"
#include "data/info_monsters.h"
#include "data/info_objects.h"
#include "data/init.h"
#include "data/paths.h"
#include "magic/project.h"
#include "monster/monster_race.h"
#include "object/artifact_abilities.h"
#include "magic/school.h"
#include "object/class_magic.h"
#include "object/ego_powers.h"
#include "object/object_magic.h"
#include "object/object_name.h"
#include "object/object_value.h"
#include "object/random_artifact.h"
#include "object/tval.h"
#include "world/towns.h"
#include "support/restored.h"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

bool same_record(const artifact_type &a, const artifact_type &b)
{
    // The comparison covers padding bytes too, so it holds only if both builds fill the whole
    // record in the same way, not merely the named fields.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The next few draws of the table generator, to compare sequences.
std::vector<int32_t> next_draws(int n = 8)
{
    // Drawing moves the generator on. A caller that wants to compare two sequences has to put the
    // state back between them.
    std::vector<int32_t> out;
    for (int i = 0; i < n; i++)
        out.push_back(rand_int(1000000));
    return out;
}

// Copies the whole generator state when constructed and puts it back on restore, so the same draws
// can be taken twice. The quick mode runs on Rand_value while the table mode uses the index and
// the table, so leaving any of them out would let one of the modes drift.
struct rand_snapshot {
    uint8_t quick;
    uint32_t value;
    uint16_t index;
    uint32_t table[RAND_DEG];
    rand_snapshot() : quick(Rand_quick), value(Rand_value), index(Rand_index)
    {
        std::memcpy(table, Rand_table, sizeof table);
    }
    void restore() const
    {
        Rand_quick = quick;
        Rand_value = value;
        Rand_index = index;
        std::memcpy(Rand_table, table, sizeof table);
    }
};

void parse_shipped(const char *file, int (*parse)(FILE *, char *))
{
    std::string path = source_dir() + "/lib/game/" + file;
    FILE *fp = std::fopen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr) << path;
    char buf[1024];
    testing::internal::CaptureStdout();
    int err = parse(fp, buf);
    // The capture swallows the parser's console output. It has to end before the check on err,
    // since an assertion returns at once and a capture left open would break the next one.
    testing::internal::GetCapturedStdout();
    std::fclose(fp);
    ASSERT_EQ(err, 0) << file;
}

// The shipped kinds, artifacts and egos, and the shipped text files.
class ShippedMagicTest : public ::testing::Test {
protected:
    temp_dir dir;
    std::string text_dir;
    restored<char *> kept_text_path{lib_dir_text};

    void SetUp() override
    {
        log_open_at(dir.file("quorvex.log").c_str());
        reset_server_opts();
        // Each table is allocated before its file is parsed into it.
        alloc_k_info();
        parse_shipped("k_info.txt", parse_k_info);
        alloc_a_info();
        parse_shipped("a_info.txt", parse_a_info);
        alloc_e_info();
        parse_shipped("e_info.txt", parse_e_info);
        text_dir = source_dir() + "/lib/text";
        // The global points into this string's own buffer, which is why text_dir is a member that
        // lives as long as the test and not a local of SetUp.
        lib_dir_text = const_cast<char *>(text_dir.c_str());
        rand_seed_table(12345);
        Rand_quick = 0;
    }
    void TearDown() override
    {
        // The string behind this pointer dies with the fixture, so the global is cleared before it
        // can dangle.
        lib_dir_text = nullptr;
        log_close_all();
    }

    // Builds the smallest object that counts as a random artifact: a kind, the ART_RANDART mark
    // and a seed in name3. No magic is applied, so the record depends on these alone. An unknown
    // kind gives index 0, which the callers test for.
    object_type randart(int tval, int sval, uint32_t seed)
    {
        object_type o;
        prepare_object(&o, find_kind_index(tval, sval));
        o.name1 = ART_RANDART;
        o.name3 = seed;
        return o;
    }
};

TEST_F(ShippedMagicTest, OneSeedGivesOneRecordAndNameWithoutTouchingTheCallersSequence)
{
    const int kinds[][2] = {{23, 7}, {45, 24}, {40, 5}, {32, 1}, {19, 13}, {17, 1}, {31, 1},
                            {39, 1}, {6, 1},   {45, 5}, {23, 33}, {37, 4}};
    for (const auto &kv : kinds) {
        if (!find_kind_index(kv[0], kv[1]))
            continue;
        // The seeds include both a tiny value and the largest 32-bit one, so a seed that is cut
        // short or treated as signed would be more likely to show.
        for (uint32_t seed : {1u, 77u, 0xDEADBEEFu, 0xFFFFFFFFu, 123456789u}) {
            SCOPED_TRACE(testing::Message() << kv[0] << "/" << kv[1] << " seed " << seed);
            object_type o = randart(kv[0], kv[1], seed);
            o.bpval = 3;

            // The order matters here: save the state, note the draws that would come next, put the
            // state back, then build. If the draws taken afterwards equal the noted ones, the
            // builds consumed nothing from the caller's sequence.
            rand_snapshot before;
            std::vector<int32_t> plain = next_draws();
            before.restore();
            artifact_type a, b;
            ASSERT_TRUE(build_random_artifact(&o, &a));
            // A second build from the unchanged object has to agree with the first, which is what
            // lets the game keep only the seed and rebuild the record when it is needed.
            ASSERT_TRUE(build_random_artifact(&o, &b));
            char n1[OBJECT_NAME_LEN], n2[OBJECT_NAME_LEN];
            name_random_artifact(&o, n1, sizeof n1);
            name_random_artifact(&o, n2, sizeof n2);
            EXPECT_EQ(Rand_quick, 0);
            EXPECT_EQ(next_draws(), plain) << "the main sequence moved";
            EXPECT_TRUE(same_record(a, b));
            EXPECT_STREQ(n1, n2);
            EXPECT_NE(n1[0], '\0');
            EXPECT_EQ(o.bpval, 3) << "the build changed its object";
            EXPECT_TRUE(a.flags3 & TR3_IGNORE_ACID);
            if (a.flags3 & TR3_CURSED) {
                EXPECT_GE(a.level, 0);
            }
            if (a.tval == TV_GLOVES) {
                EXPECT_LE(a.to_h, 6);
                EXPECT_LE(a.to_d, 6);
            }
            if (a.flags1 & TR1_KILL_DRAGON) {
                EXPECT_FALSE(a.flags1 & TR1_SLAY_DRAGON);
            }
            // A kept record is priced, never a refused try: the power is at
            // most 119, so the rating at most 131.
            if (!(a.flags3 & TR3_CURSED)) {
                // The bound works out at 196500 - 45000 = 151500. Cursed records are left out
                // because their cost does not follow this limit.
                EXPECT_LE(a.cost, 1500 * 131 - 45000);
            }

            // The same build inside an outer quick run (a dwelling's loot):
            // the outer draws go on as without it.
            {
                rand_quick_guard outer(4242);
                // Three draws bring the outer run into the middle of its sequence, so a build that
                // merely reseeded with 4242 on leaving would be caught.
                std::vector<int32_t> first = next_draws(3);
                (void)first;
                // In quick mode this one value is the state, so saving it is enough and no full
                // snapshot is needed. The four draws are noted, the value is put back, and both
                // builders then run before the draws are repeated.
                uint32_t state = Rand_value;
                std::vector<int32_t> without = next_draws(4);
                Rand_value = state;
                artifact_type c;
                build_random_artifact(&o, &c);
                build_ego_powers(&o, &c);
                EXPECT_EQ(Rand_quick, 1);
                EXPECT_EQ(next_draws(4), without);
            }
        }
    }
}

TEST_F(ShippedMagicTest, ARefusedKindBuildsNothingAndLeavesTheGeneratorAlone)
{
    object_type o = randart(TV_POTION, 1, 99);
    ASSERT_NE(o.k_idx, 0);
    rand_snapshot before;
    std::vector<int32_t> plain = next_draws();
    before.restore();
    artifact_type a;
    // The 7 is a leftover that must be gone afterwards: a refused build still clears the record it
    // was given, so a caller that ignores the result reads zeros and not old data.
    a.cost = 7;
    EXPECT_FALSE(build_random_artifact(&o, &a));
    EXPECT_EQ(a.cost, 0);
    EXPECT_EQ(Rand_quick, 0);
    EXPECT_EQ(next_draws(), plain);
}

TEST_F(ShippedMagicTest, ARandomArtifactRingKeepsItsRecordAfterItsObjectChanges)
{
    // Made as apply_magic makes it: the artifact branch moves bpval into
    // the record and may lift the curse mark; an enchantment later changes
    // the bonuses. The record stays that of the creation.
    int made = 0;
    for (uint32_t seed = 1; seed < 40; seed++) {
        object_type o = randart(TV_RING, 24, seed * 7919u);
        worldpos w{0, 0, -10};
        apply_magic(&w, &o, 30, false, false, false, false, true);
        ASSERT_EQ(o.name1, ART_RANDART);
        artifact_type at_creation;
        // The record is rebuilt from the finished object, after apply_magic has cleared bpval, and
        // its pval must still match the one the object was given.
        ASSERT_TRUE(build_random_artifact(&o, &at_creation));
        EXPECT_EQ(o.pval, at_creation.pval);
        EXPECT_EQ(o.bpval, 0);
        object_type later = o;
        later.to_h = (int16_t)(later.to_h + 5);
        // The exclusive or turns the mark on for an uncursed ring and off for a cursed one, so the
        // rebuild is tried against a changed mark in either case.
        later.ident ^= IDENT_CURSED;
        later.bpval = 9;
        artifact_type rebuilt;
        ASSERT_TRUE(build_random_artifact(&later, &rebuilt));
        EXPECT_TRUE(same_record(at_creation, rebuilt)) << "seed " << seed;
        made++;
    }
    EXPECT_EQ(made, 39);
}

TEST_F(ShippedMagicTest, ApplyMagicAtEveryDepthGivesSoundObjects)
{
    cfg.town_x = 32;
    cfg.town_y = 32;
    const int kinds[][2] = {{23, 7}, {45, 31}, {40, 5}, {32, 1}, {19, 13}, {17, 1}, {55, 1},
                            {65, 1}, {39, 0}, {71, 38}, {7, 2}, {38, 6}, {34, 7}};
    for (const auto &kv : kinds) {
        int k = find_kind_index(kv[0], kv[1]);
        if (!k)
            continue;
        for (int depth : {1, 50, 127})
            for (int seed = 0; seed < 30; seed++) {
                // Each case has its own seed made from the loop counters, so a failure can be
                // repeated without running the cases before it.
                rand_seed_table((uint32_t)(seed * 31 + depth));
                object_type o;
                prepare_object(&o, k);
                // The remainders mix the flags: seed 0 sets all three, seed 15 the first two, seed
                // 21 the first and the third, and seed 1 none.
                apply_magic_at_depth(depth, &o, -2, true, seed % 3 == 0, seed % 5 == 0,
                                     seed % 7 == 0, true);
                SCOPED_TRACE(testing::Message() << kv[0] << "/" << kv[1] << " depth " << depth);
                EXPECT_GE(o.level, 0);
                EXPECT_LE(o.level, 200);
                // The limit of 30 belongs to ego bonuses. An artifact takes its bonuses from its
                // own record and is left out.
                if (o.name2 && !o.name1) {
                    EXPECT_LE(o.to_h, 30);
                    EXPECT_LE(o.to_d, 30);
                }
                if (o.tval == TV_RING && o.sval == SV_RING_SPEED && !o.name1) {
                    EXPECT_LE(o.bpval, 15);
                    EXPECT_GE(o.bpval, -15);
                }
                char name[OBJECT_NAME_LEN];
                // Describing the object checks that the names it refers to can be found, since a
                // bad artifact or ego index would surface here.
                describe_object(0, name, &o, 1, 3);
                EXPECT_NE(name[0], '\0');
            }
    }
}

// While the game data holds still (a floor being made), the artifacts and
// egos each kind can take are listed once; every kind then comes out of the
// same draws exactly as from the plain scan of the tables.
TEST_F(ShippedMagicTest, ListsKeptWhileTheDataHoldsStillGiveThePlainScansObjects)
{
    cfg.town_x = 32;
    cfg.town_y = 32;
    // Making an artifact raises its existing count, which bars it from later rolls. The counts are
    // therefore kept here and put back before every run, or the second run of a pair would face
    // different candidates from the first.
    std::vector<uint8_t> existing(MAX_A_IDX);
    for (int i = 0; i < max_a_idx && i < MAX_A_IDX; i++)
        existing[(size_t)i] = a_info[i].existing;
    auto make = [&](int k, int depth, int seed, bool fixed) {
        for (int i = 0; i < max_a_idx && i < MAX_A_IDX; i++)
            a_info[i].existing = existing[(size_t)i];
        // The optional lets one body serve both runs: the scope is entered only when asked for,
        // and it ends when the lambda returns, so the next plain run scans the tables again.
        std::optional<game_data_fixed_scope> scope;
        if (fixed)
            scope.emplace();
        // Seeding fills the table, and the index is set as well so that both runs start reading
        // from the same place.
        Rand_index = 0;
        rand_seed_table((uint32_t)(seed * 7919 + k));
        object_type o;
        prepare_object(&o, k);
        // Every roll good, so the artifact and ego lists are asked often.
        apply_magic_at_depth(depth, &o, -2, true, true, seed % 2 == 0, false, true);
        // The last two values describe the generator. They catch a run that took a different
        // number of draws even when the object happens to come out the same.
        return std::vector<int64_t>{o.k_idx, o.name1, o.name2, o.name2b, o.name3, o.to_h, o.to_d,
                                    o.to_a, o.pval, o.bpval, o.level, o.timeout, (int64_t)Rand_index,
                                    (int64_t)Rand_table[Rand_index]};
    };
    int made = 0;
    for (int k = 1; k < max_k_idx && k < MAX_K_IDX; k++) {
        // An entry without a name is an unused gap in the table, not a kind.
        if (!k_info[k].name_offset)
            continue;
        for (int depth : {20, 90})
            for (int seed = 0; seed < 4; seed++) {
                std::vector<int64_t> plain = make(k, depth, seed, false);
                ASSERT_EQ(make(k, depth, seed, true), plain) << "kind " << k << " depth " << depth;
                // Positions 1 and 2 are name1 and name2, so this counts the runs that gave an
                // artifact or an ego. Without the final check on the count, two paths that both
                // found nothing would also compare as equal.
                made += plain[1] || plain[2];
            }
    }
    for (int i = 0; i < max_a_idx && i < MAX_A_IDX; i++)
        a_info[i].existing = existing[(size_t)i];
    EXPECT_GT(made, 100);
}

// Hand-made kinds, artifacts and egos for the edge cases.
class ObjectMagicTest : public ObjectTest {
protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        reset_server_opts();
        // An upper limit of 1 leaves the artifact and ego tables empty to a scan, as index 0 is
        // not used. The helpers below raise the limits as they add entries, so each test sees only
        // its own.
        max_a_idx = 1;
        max_e_idx = 1;
        rand_seed_table(777);
        Rand_quick = 0;
    }
    void TearDown() override
    {
        reset_server_opts();
        ObjectTest::TearDown();
    }

    // Adds an artifact for one exact kind and returns its index. A rarity of 1 lets it survive
    // every rarity roll and 2 lets it survive half of them. Level and rarity are cut to a byte, so
    // values have to stay within 255.
    int true_artifact(int a, int tval, int sval, int level, int rarity)
    {
        add_artifact(a, "Testblade", 5000);
        a_info[a].tval = (uint8_t)tval;
        a_info[a].sval = (uint8_t)sval;
        a_info[a].level = (uint8_t)level;
        a_info[a].rarity = (uint8_t)rarity;
        // The limit is one past the highest index in use and only grows, so entries may be added
        // in any order and with gaps.
        if (a + 1 > max_a_idx)
            max_a_idx = (uint16_t)(a + 1);
        return a;
    }

    // Adds an ego that fits every subtype of one class and returns its index. A cost of 0 makes it
    // a bad ego for choose_ego_type, and a positive cost a good one.
    int ego(int e, int tval, bool before, int cost, int level = 0)
    {
        add_ego(e, "of Tests", before, cost);
        e_info[e].kind_tval[0] = (uint8_t)tval;
        e_info[e].kind_min_sval[0] = 0;
        e_info[e].kind_max_sval[0] = 255;
        // The unused ranges get a class that none of these tests gives to a kind; left at 0 they
        // might be taken for a real range.
        for (int i = 1; i < EGO_KIND_RANGES; i++)
            e_info[e].kind_tval[i] = 255;
        e_info[e].level = (uint8_t)level;
        e_info[e].rarity = 1;
        e_info[e].rarity_max = 1;
        if (e + 1 > max_e_idx)
            max_e_idx = (uint16_t)(e + 1);
        return e;
    }
};

TEST_F(ObjectMagicTest, ArtifactsOnlyForSingleObjectsAwayFromTownsAndNotForWinners)
{
    int k = add_kind("Blade", TV_SWORD, 7, 100, 50);
    int a = true_artifact(3, TV_SWORD, 7, 0, 1);
    worldpos deep{10, 10, -5};
    worldpos town{20, 20, 0};
    wild_grid[20][20].terrain = TERRAIN_TOWN;
    struct row {
        const char *what;
        const worldpos *where;
        int number;
        bool nonwinner;
        int name1, existing;
    } rows[] = {
        {"a single blade deep down", &deep, 1, true, a, 1},
        {"a stack", &deep, 2, true, 0, 0},
        {"a town's surface", &town, 1, true, 0, 0},
        {"a winner", &deep, 1, false, 0, 0},
    };
    cfg.winners_find_randarts = 1;
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        a_info[a].existing = 0;
        // The counter only repeats the case. The generator is not reseeded, so the draws run on
        // from the seed set in SetUp and each pass gets new ones.
        for (int seed = 0; seed < 20; seed++) {
            object_type o = make(k, r.number);
            apply_magic(r.where, &o, 20, true, true, true, false, r.nonwinner);
            // A winner may still draw a random artifact after the four
            // refused rolls; never the true one.
            if (r.name1 == 0) {
                EXPECT_NE(o.name1, a);
            } else {
                EXPECT_EQ(o.name1, a);
            }
            // A stack and a town's surface shut out random artifacts as well as true ones, which
            // is stricter than the rule for a winner.
            if (r.number > 1 || r.where == &town) {
                EXPECT_EQ(o.name1, 0);
            }
            // An artifact that exists cannot be made again, so its count is cleared for the next
            // pass. This happens only when the object really took it, so a refused roll that
            // raised the count by mistake fails the check after the loop.
            if (o.name1 == a)
                a_info[a].existing = 0;
        }
        EXPECT_EQ(a_info[a].existing, 0);
    }
    // Without good or great and a plain average roll, no artifact roll is
    // made at all.
    cfg.winners_find_randarts = 0;
    int plain = 0;
    for (int seed = 0; seed < 200; seed++) {
        object_type o = make(k);
        apply_magic(&deep, &o, 0, true, false, false, false, true);
        if (o.name1 == a)
            plain++;
        a_info[a].existing = 0;
    }
    EXPECT_LT(plain, 30) << "only the few great rolls may find it";
}

TEST_F(ObjectMagicTest, WinnersRefusedArtifactLetsTheNextRollScanAgainFromTheStart)
{
    // Two artifacts of one kind: the first always survives its tests. For a
    // winner every roll stops at it; for anyone else the first roll takes it.
    int k = add_kind("Blade", TV_SWORD, 7, 100, 50);
    int first = true_artifact(2, TV_SWORD, 7, 0, 1);
    int second = true_artifact(4, TV_SWORD, 7, 0, 1);
    worldpos deep{10, 10, -5};
    cfg.winners_find_randarts = 1;
    for (int seed = 0; seed < 20; seed++) {
        object_type o = make(k);
        // The last argument is false here, which marks the finder as a winner; the single call
        // after the loop passes true.
        apply_magic(&deep, &o, 20, true, true, true, false, false);
        EXPECT_NE(o.name1, first);
        EXPECT_NE(o.name1, second);
    }
    object_type o = make(k);
    apply_magic(&deep, &o, 20, true, true, true, false, true);
    // Both artifacts are still unmade after the winner's 20 tries, and the scan goes up by index,
    // so the one at 2 is taken before the one at 4.
    EXPECT_EQ(o.name1, first);
    EXPECT_EQ(a_info[first].existing, 1);
    EXPECT_EQ(a_info[second].existing, 0);
}

TEST_F(ObjectMagicTest, GreatObjectsMakeFourArtifactRollsOthersOne)
{
    // An artifact that survives one roll in two: four rolls find it fifteen
    // times in sixteen, the single roll of a great quality roll half the
    // time, and a great roll comes one time in five at this depth.
    int k = add_kind("Blade", TV_SWORD, 7, 100, 50);
    int a = true_artifact(3, TV_SWORD, 7, 0, 2);
    worldpos deep{10, 10, -5};
    int great = 0, good = 0;
    for (int seed = 0; seed < 400; seed++) {
        object_type o = make(k);
        apply_magic(&deep, &o, 127, true, true, true, false, true);
        great += o.name1 == a;
        a_info[a].existing = 0;
        object_type g = make(k);
        apply_magic(&deep, &g, 127, true, true, false, false, true);
        good += g.name1 == a;
        a_info[a].existing = 0;
    }
    // Fifteen in sixteen of 400 is 375 expected finds. The single roll gives 400 / 5 / 2 = 40, and
    // the bounds of 10 and 80 leave room for chance while still telling one roll from four.
    EXPECT_GT(great, 340);
    EXPECT_GT(good, 10);
    EXPECT_LT(good, 80);
}

TEST_F(ObjectMagicTest, ArtifactLevelRequirementFollowsTheSetting)
{
    int k = add_kind("Blade", TV_SWORD, 7, 100, 50);
    int plain = true_artifact(3, TV_SWORD, 7, 40, 1);
    int special = true_artifact(5, TV_SWORD, 7, 40, 1);
    // The two artifacts are otherwise alike, so this flag alone must explain any difference under
    // setting 1.
    a_info[special].flags4 |= TR4_SPECIAL_GENE;
    worldpos deep{10, 10, -5};
    struct row { int setting; bool plain_kept, special_kept; } rows[] = {
        {0, true, true}, {1, true, false}, {2, false, false}};
    for (const row &r : rows) {
        cfg.arts_level_req = (int16_t)r.setting;
        for (int a : {plain, special}) {
            object_type o = make(k);
            // The artifact is set beforehand, so no roll is needed and apply_magic only completes
            // it. That still counts it as existing and copies its pval, whatever the setting says
            // about the level.
            o.name1 = (uint8_t)a;
            apply_magic(&deep, &o, 30, false, false, false, false, true);
            bool kept = a == plain ? r.plain_kept : r.special_kept;
            SCOPED_TRACE(testing::Message() << "setting " << r.setting << " artifact " << a);
            if (kept) {
                EXPECT_GT(o.level, 0);
            } else {
                EXPECT_EQ(o.level, 0);
            }
            EXPECT_EQ(a_info[a].existing, 1);
            EXPECT_EQ(o.pval, a_info[a].pval);
            a_info[a].existing = 0;
        }
    }
}

TEST_F(ObjectMagicTest, ArtifactCountersStayWithinTheirByte)
{
    true_artifact(3, TV_SWORD, 7, 0, 1);
    // The count is already 0, and lowering it again would wrap to 255 if the routine did not stop
    // there.
    note_artifact_destroyed(3);
    EXPECT_EQ(a_info[3].existing, 0);
    // At the top of the byte two more creations must leave 255 in place instead of wrapping to 0,
    // which would make the artifact look unmade. Destroying one copy lowers the count to 254 and
    // leaves the known mark alone.
    a_info[3].existing = 255;
    count_artifact_created(3);
    note_artifact_created(3);
    EXPECT_EQ(a_info[3].existing, 255);
    EXPECT_EQ(a_info[3].known, 1);
    note_artifact_destroyed(3);
    EXPECT_EQ(a_info[3].existing, 254);
    EXPECT_EQ(a_info[3].known, 1);
    // Neither number is a valid artifact index, so the calls must return without writing outside
    // the table.
    count_artifact_created(-1);
    count_artifact_created(300);
}

TEST_F(ObjectMagicTest, LevelRequirementClampsAndSteps)
{
    int light = add_kind("Lamp", TV_LITE, 2);
    int deep = add_kind("Deep", TV_LITE, 2);
    int famous = true_artifact(3, TV_LITE, 2, 250, 1);
    int exp = add_kind("Experience", TV_POTION, SV_POTION_EXPERIENCE);
    int scroll = add_kind("Scroll", TV_SCROLL, 7);
    int speed = add_kind("Speed", TV_RING, SV_RING_SPEED);
    k_info[light].level = 40;
    k_info[deep].level = 250;
    k_info[scroll].level = 2;
    struct row {
        const char *what;
        int k, name1, level, bpval;
        int low, high;
    } rows[] = {
        {"unscaled: half the kind's level, halved", light, 0, LEVEL_REQ_UNSCALED, 0, 10, 10},
        {"a deep kind: 62, then four steps down", deep, 0, LEVEL_REQ_UNSCALED, 0, 58, 58},
        {"past 100 clamps, then four steps down", light, famous, LEVEL_REQ_UNSCALED, 0, 96, 96},
        {"clamps to at least 1", add_kind("Plain", TV_LITE, 2), 0, LEVEL_REQ_UNSCALED, 0, 1, 1},
        {"experience needs no level", exp, 0, 90, 0, 0, 0},
        {"this scroll needs 20", scroll, 0, 1, 0, 20, 20},
        {"a speed ring +10 needs 39 or more", speed, 0, 1, 10, 39, 40},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        object_type o = make(r.k);
        o.name1 = (uint8_t)r.name1;
        o.bpval = r.bpval;
        int16_t v = determine_level_req(r.level, &o);
        // The result is both returned and stored in the object, and the two must not differ.
        EXPECT_EQ(v, o.level);
        EXPECT_GE(v, r.low);
        EXPECT_LE(v, r.high);
    }
    // A base that lands on 60 after scaling ends at 56; the steps are taken
    // one after another.
    k_info[light].level = 240;
    object_type o = make(light);
    EXPECT_EQ(determine_level_req(LEVEL_REQ_UNSCALED, &o), 56);
}

TEST_F(ObjectMagicTest, JewelleryBySubtype)
{
    int woe = add_kind("Woe", TV_RING, 0);
    int haste = add_kind("Haste", TV_RING, SV_RING_SPEED);
    for (int power = -2; power <= 2; power++)
        for (int seed = 0; seed < 40; seed++) {
            SCOPED_TRACE(testing::Message() << "power " << power << " seed " << seed);
            object_type o = make(woe);
            // Power is ignored for this ring: even at 2 it has to come out cursed, with both
            // bonuses below zero.
            apply_jewellery_magic(&o, 60, power);
            EXPECT_TRUE(o.ident & IDENT_CURSED);
            EXPECT_LT(o.to_a, 0);
            EXPECT_LT(o.bpval, 0);
            object_type h = make(haste);
            apply_jewellery_magic(&h, 127, power);
            // For the speed ring the sign of the power decides the sign of the bonus. A power of 0
            // counts as good, and the size stays within 15 on both sides even at the greatest
            // depth.
            if (power < 0) {
                EXPECT_LE(h.bpval, -1);
                EXPECT_GE(h.bpval, -15);
                EXPECT_TRUE(h.ident & IDENT_CURSED);
            } else {
                EXPECT_GE(h.bpval, 1);
                EXPECT_LE(h.bpval, 15);
            }
        }
}

TEST_F(ObjectMagicTest, DevicesLightsAndBooks)
{
    int torch = add_kind("Candle", TV_LITE, 2);
    // For a light, preparing the object routes the kind's pval to the time-out, which is how 777
    // gets there before any magic is applied.
    k_info[torch].pval = 777;
    int staff = add_kind("Odd staff", TV_STAFF, 250);
    int wand = add_kind("Wand", TV_WAND, 0);
    int rod = add_kind("Rod", TV_ROD, 3);
    int folio = add_kind("Folio", TV_BOOK, SV_BOOK_ONE_SPELL);

    object_type l = make(torch);
    l.to_h = 4;
    apply_misc_magic(&l, 30, 1);
    EXPECT_EQ(l.timeout, 777) << "an unfuelled light keeps its time-out";
    EXPECT_EQ(l.to_h, 0);

    object_type s = make(staff);
    s.pval = 3;
    apply_misc_magic(&s, 30, 1);
    EXPECT_EQ(s.pval, 3) << "a subtype without a charge row keeps its pval";

    for (int seed = 0; seed < 30; seed++) {
        object_type w = make(wand);
        apply_misc_magic(&w, 30, 1);
        EXPECT_GE(w.pval, 9);
        EXPECT_LE(w.pval, 28);
    }
    object_type r = make(rod);
    r.pval = 40;
    apply_misc_magic(&r, 30, 1);
    // The rod starts with 40 turns left to recharge and has to come out ready for use.
    EXPECT_EQ(r.pval, 0);

    // No spell table in the engine: the folio holds spell 0 and draws nothing.
    object_type b = make(folio);
    b.pval = 9;
    rand_snapshot before;
    // The same method as for random artifacts: note the coming draws, put the state back, run the
    // step and compare, which shows that the empty spell table costs no draw.
    std::vector<int32_t> plain = next_draws();
    before.restore();
    apply_misc_magic(&b, 30, 0);
    EXPECT_EQ(b.pval, 0);
    EXPECT_EQ(next_draws(), plain);

    // With the scripts' spells the folio takes one it may hold at its level:
    // spell 1 always passes at level 30 (a draw below 3), the others seldom
    // (a draw below 600). A level below 0 passes none and keeps the first.
    alloc_spells(3);
    spells[0].skill_level = spells[2].skill_level = 200;
    spells[1].skill_level = 1;
    int ones = 0;
    for (int seed = 0; seed < 40; seed++) {
        object_type f = make(folio);
        apply_misc_magic(&f, 30, 0);
        EXPECT_GE(f.pval, 0);
        EXPECT_LE(f.pval, 2);
        ones += f.pval == 1;
    }
    // Spell 1 passes whenever it is tried and the others seldom do, so it should turn up in well
    // over 30 of the 40 folios.
    EXPECT_GT(ones, 30);
    object_type none = make(folio);
    // The old 9 would be an index past the three spells. A result of 0 shows that it was replaced
    // by the first spell even though none passed.
    none.pval = 9;
    apply_misc_magic(&none, -1, 0);
    EXPECT_EQ(none.pval, 0);
    // The spell table is global, so it is emptied again for tests that expect to find no spells.
    alloc_spells(0);
}

// Races for the ring of mimicry: the plain body at 0 and a few others.
class PolymorphRingTest : public ObjectMagicTest {
protected:
    int ring = 0;
    void SetUp() override
    {
        ObjectMagicTest::SetUp();
        alloc_r_info();
        ring = add_kind("Mimicry", TV_RING, SV_RING_POLYMORPH);
    }
    void add_race(int r, int level, bool unique)
    {
        // A nonzero name is what marks a race as loaded; entries without one are gaps that the
        // ring must pass over.
        r_info[r].name = 1;
        r_info[r].level = (int16_t)level;
        r_info[r].flags1 = unique ? RF1_UNIQUE : 0;
    }
};

TEST_F(PolymorphRingTest, NoQualifyingRaceEndsTheDrawsWithAnEmptyRing)
{
    // Neither race can be taken at depth 10: the first is within reach but unique, and the second
    // is ordinary but far too deep.
    add_race(1, 5, true);
    add_race(2, 90, false);
    for (int seed = 0; seed < 30; seed++) {
        object_type o = make(ring);
        apply_jewellery_magic(&o, 10, 2);
        // With no candidate the draws must still come to an end, giving the plain body at 0 with a
        // level of 1 and a line in the log.
        EXPECT_EQ(o.pval, 0);
        EXPECT_EQ(o.level, 1);
    }
    EXPECT_NE(log_text().find("found no race"), std::string::npos);
}

TEST_F(PolymorphRingTest, ABadRingDrawsAsAGoodOneAndTakesOnlyLoadedRaces)
{
    // Index 2 is left out on purpose as a gap between loaded races, and the race at level 50 lies
    // beyond the limit of 5.
    add_race(1, 0, false);
    add_race(3, 4, false);
    add_race(4, 50, false);
    int took = 0;
    for (int seed = 0; seed < 200; seed++) {
        object_type o = make(ring);
        apply_jewellery_magic(&o, 0, -2);
        // At power -2 the power counts as 1: levels below 5 only.
        EXPECT_TRUE(o.pval == 0 || o.pval == 1 || o.pval == 3) << o.pval;
        if (o.pval == 1) {
            EXPECT_EQ(o.level, 15);
        }
        if (o.pval == 3) {
            // In whole numbers 2000 / 4 + 10 is 510, 1000 / 510 is 1, and adding 15 gives 16. The
            // race of level 0 adds nothing to the base and stays at 15.
            EXPECT_EQ(o.level, 1000 / (2000 / 4 + 10) + 15);
            EXPECT_GE(o.timeout, 3000);
            EXPECT_LE(o.timeout, 6000);
        }
        if (o.pval)
            took++;
        else {
            EXPECT_EQ(o.level, 1);
        }
    }
    // Both an empty ring and a filled one are proper outcomes here, so the bounds require a fair
    // share of each in 200 tries.
    EXPECT_GT(took, 40);
    EXPECT_LT(took, 160);
}

TEST_F(ObjectMagicTest, EgoGroupsChancesAndRanges)
{
    int k = add_kind("Blade", TV_SWORD, 7, 100, 50);
    int e = ego(9, TV_SWORD, false, 500);
    // A chance of 100 always applies its group and 0 never does, so whatever the seed, the fire
    // resistance must appear and the cold one must not.
    e_info[e].group_chance[0] = 100;
    e_info[e].group_flags2[0] = TR2_RES_FIRE;
    e_info[e].group_chance[1] = 0;
    e_info[e].group_flags2[1] = TR2_RES_COLD;
    // A negative maximum turns the roll into a penalty: the result runs from -1 down to -3 and is
    // never 0.
    e_info[e].max_to_h = -3;
    for (uint32_t seed = 1; seed < 60; seed++) {
        object_type o = make(k);
        o.name2 = (uint8_t)e;
        o.name3 = seed * 2654435761u;
        artifact_type a;
        build_ego_powers(&o, &a);
        EXPECT_TRUE(a.flags2 & TR2_RES_FIRE);
        EXPECT_FALSE(a.flags2 & TR2_RES_COLD);
        EXPECT_GE(a.to_h, -3);
        EXPECT_LE(a.to_h, -1);
        // The same type twice is built once.
        object_type twice = o;
        twice.name2b = (uint8_t)e;
        artifact_type b;
        build_ego_powers(&twice, &b);
        EXPECT_TRUE(same_record(a, b));
    }
}

TEST_F(ObjectMagicTest, TwoLimitBlowsGroupsCancelAndAllSeeingTelepathyStandsAlone)
{
    int k = add_kind("Gauntlet", TV_SWORD, 7, 100, 50);
    int e = ego(9, TV_SWORD, false, 500);
    e_info[e].group_chance[0] = 100;
    e_info[e].group_flags1[0] = TR1_BLOWS;
    // Three kinds of telepathy are granted at once, and the builder has to reduce them to ESP_ALL,
    // which already covers the rest.
    e_info[e].group_esp[0] = ESP_ALL | ESP_ORC | ESP_EVIL;
    // pval 3 before the limit: one PVAL_M1 in each of groups 0, 2 and 3.
    e_info[e].group_powers[0] = EP_LIMIT_BLOWS | EP_PVAL_M1;
    for (int g : {2, 3}) {
        e_info[e].group_chance[g] = 100;
        e_info[e].group_powers[g] = EP_PVAL_M1;
    }
    for (uint32_t seed = 1; seed < 80; seed++) {
        object_type o = make(k);
        o.name2 = (uint8_t)e;
        o.name3 = seed * 40503u;
        // The end of each pass leaves this chance at 100, so it has to go back to 0 before the
        // build that should see a single limit.
        e_info[e].group_chance[1] = 0;
        artifact_type once;
        build_ego_powers(&o, &once);
        EXPECT_EQ(once.esp, ESP_ALL);
        e_info[e].group_chance[1] = 100;
        e_info[e].group_powers[1] = EP_LIMIT_BLOWS;
        artifact_type twice;
        build_ego_powers(&o, &twice);
        EXPECT_EQ(twice.esp, ESP_ALL);
        // One LIMIT_BLOWS takes the 3 down by r(1) + 1; a second one in
        // another group cancels it.
        EXPECT_EQ(once.pval, 2);
        EXPECT_EQ(twice.pval, 3);
    }
}

TEST_F(ObjectMagicTest, ChoosingEgosByCostChanceAndPairing)
{
    int k = add_kind("Blade", TV_SWORD, 7, 100, 50);
    int good = ego(9, TV_SWORD, false, 500);
    int bad = ego(11, TV_SWORD, true, 0);
    int never = ego(12, TV_SWORD, false, 900);
    // This ego fits the blade and has a positive cost like the good one, so only its rarity keeps
    // it from being chosen in these passes.
    e_info[never].rarity_max = 255;
    e_info[good].group_powers[0] = EP_NO_SEED;
    for (int seed = 0; seed < 50; seed++) {
        object_type o = make(k);
        EXPECT_TRUE(choose_ego_type(10, &o, true));
        EXPECT_EQ(o.name2, good);
        EXPECT_EQ(o.name3, 0u) << "NO_SEED in group 0";
        // The first call has already filled name2, and a further call must refuse instead of
        // replacing the ego or adding to it.
        EXPECT_FALSE(choose_ego_type(10, &o, true)) << "already an ego";
        object_type b = make(k);
        EXPECT_TRUE(choose_ego_type(10, &b, false));
        EXPECT_EQ(b.name2, bad);
        // The bad ego lacks the flag, so it must be given a seed, and the seed must not be 0, the
        // value that stands for having none.
        EXPECT_NE(b.name3, 0u);
    }
    object_type art = make(k);
    art.name1 = 3;
    EXPECT_FALSE(choose_ego_type(10, &art, true));
    int other = add_kind("Other", TV_HAFTED, 7);
    object_type h = make(other);
    EXPECT_FALSE(choose_ego_type(10, &h, true)) << "no ego fits the kind";
}

TEST_F(ObjectMagicTest, RatingsOfImmunitiesAndCleanUp)
{
    int k = add_kind("Ring", TV_RING, 2);
    artifact_type a{};
    a.tval = TV_RING;
    a.sval = 2;
    // The rating of the bare record is taken first, so the checks below measure only what the
    // immunities add and do not depend on the kind's own worth.
    int plain = rate_random_artifact(&a, &k_info[k]);
    a.flags2 = TR2_IM_ACID | TR2_IM_COLD;
    // Each of the two immunities adds 24 and having both adds 10 more, 58 in all. With all four
    // the rating leaps past 20000, far above the 131 of a record that is kept.
    EXPECT_EQ(rate_random_artifact(&a, &k_info[k]), plain + 24 + 24 + 10);
    a.flags2 |= TR2_IM_FIRE | TR2_IM_ELEC;
    EXPECT_GT(rate_random_artifact(&a, &k_info[k]), 20000);

    artifact_type b{};
    b.flags1 = TR1_KILL_DRAGON | TR1_SLAY_DRAGON | TR1_KILL_UNDEAD | TR1_SLAY_UNDEAD;
    b.flags2 = TR2_IM_FIRE | TR2_RES_FIRE | TR2_RES_CHAOS | TR2_RES_CONF;
    b.esp = ESP_EVIL | ESP_ORC | ESP_DRAGON | ESP_DRAGONRIDER;
    clean_artifact_record(&b, false);
    // The stronger power removes the weaker one it contains: killing replaces slaying, immunity to
    // fire replaces resistance, and resistance to chaos replaces that to confusion.
    EXPECT_EQ(b.flags1, TR1_KILL_DRAGON | TR1_KILL_UNDEAD);
    EXPECT_EQ(b.flags2, TR2_IM_FIRE | TR2_RES_CHAOS);
    EXPECT_EQ(b.esp, ESP_EVIL | ESP_ORC | ESP_DRAGON | ESP_DRAGONRIDER);
    // Only with the second argument true is telepathy tidied as well: evil then covers orcs and
    // dragons cover their riders, while evil and dragons both stay.
    clean_artifact_record(&b, true);
    EXPECT_EQ(b.esp, ESP_EVIL | ESP_DRAGON);
}

TEST_F(ObjectMagicTest, RandomArtifactGlovesStayWithinSix)
{
    int k = add_kind("Gloves", TV_GLOVES, 1, 100, 20);
    // The kind itself starts at 12, twice the limit, so the cap has to apply to the final sum and
    // not merely to what the build adds.
    k_info[k].to_h = 12;
    k_info[k].to_d = 12;
    for (uint32_t seed = 1; seed < 300; seed++) {
        object_type o = make(k);
        o.name1 = ART_RANDART;
        o.name3 = seed * 2246822519u;
        artifact_type a;
        ASSERT_TRUE(build_random_artifact(&o, &a));
        EXPECT_LE(a.to_h, 6);
        EXPECT_LE(a.to_d, 6);
    }
}

TEST_F(ObjectMagicTest, MissilePotionWithArtifactMarkAndTheAmmoTable)
{
    int k = add_kind("Draught", TV_POTION, 1);
    object_type o = make(k);
    o.name1 = ART_RANDART;
    artifact_type a;
    EXPECT_FALSE(build_random_artifact(&o, &a));
    // Working out the level has a side effect here: it tries to build the record, fails for a
    // potion and clears the artifact mark, so the object becomes an ordinary one that needs no
    // level.
    EXPECT_EQ(determine_level_req(10, &o), 0);
    EXPECT_EQ(o.name1, 0) << "a random artifact that cannot be built is none";
    // Checking the first and last entries catches a table that has been shifted or has changed its
    // length.
    EXPECT_EQ(ammo_explosion_table[0], GF_ELEC);
    EXPECT_EQ(ammo_explosion_table[AMMO_EXPLOSION_COUNT - 1], GF_HELL_FIRE);
}

TEST_F(ObjectMagicTest, BonusRollStaysWithinItsMaximum)
{
    // The levels run from below zero to well past 127, so the roll has to bring them into range by
    // itself before using them.
    for (int level : {-5, 0, 1, 64, 127, 500})
        for (int i = 0; i < 200; i++) {
            int v = roll_magic_bonus(10, level);
            EXPECT_GE(v, 0);
            EXPECT_LE(v, 10);
        }
    EXPECT_EQ(roll_magic_bonus(0, 100), 0);
    uint32_t seed = draw_object_seed();
    // The upper 16 bits of a fresh seed must stay below 65535, so a seed with every bit set is not
    // among the results.
    EXPECT_LT(seed >> 16, 65535u);
}

} // namespace
