// Damage to monsters, their deaths and what a kill brings.
#include "kill_fixture.h"

#include "core/mind_link.h"
#include "player/monster_damage.h"
#include "player/monster_death.h"
#include "player/race_class.h"
#include "player/skills.h"

#include <set>

namespace {

constexpr int KOBOLD = 10;
constexpr int WARLORD = 11;   // a unique

// Adds nothing to KillWorld; it gives these tests a suite name of their own.
class MonsterDamage : public KillWorld {};

// A monster dies when its hit points fall below 0, not at 0: 10 less 10 leaves it alive, and one
// point more kills. The first blow also wakes it.
TEST_F(MonsterDamage, ZeroHitPointsLiveAndTheNextPointKills)
{
    race(KOBOLD, "kobold", 5);
    fighter("Ann", 10);
    move_to(1, floor_at(5));
    int m = monster_by(1, KOBOLD, 10);
    monster_list[m].sleep = 20;
    bool fear = false;
    EXPECT_FALSE(hurt_monster_by_player(1, m, 10, &fear, nullptr));
    EXPECT_EQ(monster_list[m].hp, 0);
    EXPECT_EQ(monster_list[m].sleep, 0);
    EXPECT_TRUE(hurt_monster_by_player(1, m, 1, &fear, nullptr));
    // A race index of 0 marks the monster's slot as empty, so this shows that the kill removed it.
    EXPECT_EQ(monster_list[m].r_idx, 0);
    EXPECT_FALSE(fear);
    std::string said = told(1);
    EXPECT_NE(said.find("\xffyYou have slain the kobold."), std::string::npos) << said;
    EXPECT_EQ(r_info[KOBOLD].slain_by_players, 1);
    EXPECT_EQ(r_info[KOBOLD].slain_total, 1);
    // Impossible indices change nothing.
    EXPECT_FALSE(hurt_monster_by_player(1, 0, 5, &fear, nullptr));
    EXPECT_FALSE(hurt_monster_by_player(1, MAX_M_IDX, 5, &fear, nullptr));
    // There is no character 9, and the call has to return before it looks one up.
    EXPECT_FALSE(hurt_monster_by_player(9, m, 5, &fear, nullptr));
}

TEST_F(MonsterDamage, UndyingMonsterLosesNothingYetFeedsTheTraumaturgist)
{
    // The blow takes no hit points and does not even wake the monster, yet the skill still draws
    // on the full 100 points of damage.
    race(KOBOLD, "shade", 5).flags7 |= RF7_NO_DEATH;
    player_type *p = fighter("Ann", 10);
    move_to(1, floor_at(5));
    skill_defs[SKILL_TRAUMATURGY].flags = 0;
    p->s_info[SKILL_TRAUMATURGY].value = SKILL_MAX;   // scaled to 20
    // The maximum of 10 lies above the expected 5, so the gain is not cut short by a full pool.
    p->msp = 10;
    p->csp = 0;
    int m = monster_by(1, KOBOLD, 200);
    monster_list[m].sleep = 30;
    bool fear = false;
    EXPECT_FALSE(hurt_monster_by_player(1, m, 100, &fear, nullptr));
    EXPECT_EQ(monster_list[m].hp, 200);
    EXPECT_EQ(monster_list[m].sleep, 30);
    EXPECT_EQ(p->csp, 5);   // 100 / 20
    EXPECT_TRUE(heard(1, "You draw energy from the pain of your opponent."));
}

// The experience of one kill by where it happens and who makes it.
TEST_F(MonsterDamage, KillExperienceTable)
{
    // The base is the monster's experience times its level, divided by the character's level: 100
    // * 2 / 10 is 20, as in the town. The other rows at level 10 change that by floor, dungeon or
    // clone, so 26 is three tenths more and 13 about a third less. A clone value above 100 must
    // give 0, not a loss.
    struct row {
        const char *what;
        int lev;
        int depth;            // 0: the town
        uint32_t level_flags; // of the floor
        uint32_t kind1, kind2;
        int mexp, mlevel, clone;
        // Fractions are in 65536ths. 205 / 10 leaves 5 tenths, or 32768; added to 60000 this makes
        // 92768, which carries one point and leaves 27232. So 20 becomes 21. The monster level of
        // 0 in that row counts as 1.
        uint16_t frac_before;
        int32_t gain;
        // For level 30 at depth 10 the cut comes before the division by level: 1000 * 3 is 3000,
        // times 2 / 17 is 352, and 352 / 30 is 11 with 22 left over. 22 * 65536 / 30 gives 48059.
        // Dividing by 30 first would give another fraction.
        uint16_t frac_after;
    } rows[] = {
        {"the town", 10, 0, 0, 0, 0, 100, 2, 0, 0, 20, 0},
        {"a suppressive, disorienting floor", 10, 5, LF_NO_MAGIC | LF_FORGET, 0, 0, 100, 2, 0, 0, 26, 0},
        {"every floor flag", 10, 5, LF_NO_MAGIC | LF_FORGET | LF_NO_MAGIC_MAP | LF_NO_DESTROY | LF_NO_GENO,
         0, 0, 100, 2, 0, 0, 29, 0},
        {"an iron dungeon without death", 10, 5, 0, 0, DF2_IRON | DF2_NO_DEATH, 100, 2, 0, 0, 13, 0},
        {"a closed dungeon", 10, 5, 0, DF1_NO_UP | DF1_NO_RECALL | DF1_FORCE_DOWN,
         DF2_NO_RECALL_DOWN | DF2_HELL, 100, 2, 0, 0, 28, 0},
        // Level 30 at depth 10: the bar is 650 / 26 = 25, so 2e / 17.
        {"level 30 at depth 10", 30, 10, 0, 0, 0, 1000, 3, 0, 0, 11, 48059},
        {"level 19 has no bar", 19, 1, 0, 0, 0, 1900, 1, 0, 0, 100, 0},
        {"the fraction carries", 10, 5, 0, 0, 0, 205, 0, 0, 60000, 21, 27232},
        {"a clone withholds half", 10, 5, 0, 0, 0, 100, 2, 50, 0, 10, 0},
        {"a clone of 120 gives nothing", 10, 5, 0, 0, 0, 100, 2, 120, 0, 0, 0},
    };
    for (const row &c : rows) {
        SCOPED_TRACE(c.what);
        start_afresh();
        reset_monster_list();
        // Clears the kill counts and flags of the row before along with the race itself, which is
        // then entered again.
        std::memset(r_info, 0, sizeof(monster_race_type) * MAX_R_IDX);
        race(KOBOLD, "kobold", 5, c.mexp);
        kinds[1].flags1 = c.kind1;
        kinds[1].flags2 = c.kind2;
        player_type *p = fighter("Ann", c.lev);
        p->exp_frac = c.frac_before;
        // A depth of 0 leaves the character where fighter() put him, and that is the town.
        if (c.depth) {
            worldpos w = floor_at(c.depth);
            find_stack_floor(&w)->flags = c.level_flags;
            move_to(1, w);
        }
        // A character starts with the experience of his level, so the gain is measured as a
        // difference.
        int32_t before = p->exp;
        int m = monster_by(1, KOBOLD, 1, c.mlevel);
        monster_list[m].clone = (uint16_t)c.clone;
        bool fear = false;
        ASSERT_TRUE(hurt_monster_by_player(1, m, 5, &fear, nullptr));
        EXPECT_EQ(p->exp - before, c.gain);
        EXPECT_EQ(p->exp_frac, c.frac_after);
    }
}

TEST_F(MonsterDamage, HighFloorOfTheWinnersTowerGivesNoNegativeExperience)
{
    adddungeon(&sector, 1, 60, 0, 0, nullptr, nullptr, true, 0);
    // The kind is set by hand because the tower was added without it, and the kind together with
    // the height decides the experience here.
    wild_grid[sector.wy][sector.wx].tower->kind = DUNGEON_KIND_WINNERS;
    worldpos top = {sector.wx, sector.wy, 55};
    alloc_level_cave(&top);
    level_cave c = find_level_cave(&top);
    // This floor is not made by floor_at(), so the whole level is laid with plain floor to give
    // the character and the monster somewhere to stand.
    for (int y = 0; y < MAX_HGT; y++)
        for (int x = 0; x < MAX_WID; x++)
            set_grid_feature(c, y, x, TEST_FLOOR);
    race(KOBOLD, "kobold", 5, 100);
    player_type *p = fighter("Ann", 10);
    move_to(1, top);
    int32_t before = p->exp;
    int m = monster_by(1, KOBOLD, 1, 2);
    bool fear = false;
    ASSERT_TRUE(hurt_monster_by_player(1, m, 5, &fear, nullptr));
    // The kill would be worth 100 * 2 / 10 = 20 elsewhere. Here the gain has to stop at exactly
    // nothing and must not take experience away.
    EXPECT_EQ(p->exp, before);
}

TEST_F(MonsterDamage, NoMaximumHitPointsMeansNoFrightAndNoCrash)
{
    race(KOBOLD, "kobold", 5);
    fighter("Ann", 10);
    move_to(1, floor_at(5));
    // Fright depends on the share of hit points left, and with a maximum of 0 that share cannot be
    // worked out by dividing. Neither damage takes the monster below 0, so it also has to live.
    int m = monster_by(1, KOBOLD, 0);
    bool fear = false;
    for (int dam : {0, -3}) {
        EXPECT_FALSE(hurt_monster_by_player(1, m, dam, &fear, nullptr));
        EXPECT_FALSE(fear);
        EXPECT_EQ(monster_list[m].fear, 0);
    }
}

TEST_F(MonsterDamage, FrightAndRecovery)
{
    race(KOBOLD, "kobold", 5);
    fighter("Ann", 10);
    move_to(1, floor_at(5));
    int m = monster_by(1, KOBOLD, 100);
    bool fear = false;
    // A blow that leaves 5 of 100 makes it afraid four times in five.
    int afraid = 0;
    for (int i = 0; i < 200; i++) {
        // Hit points and fear are put back on each pass, because a monster already afraid would
        // take the way of recovery instead of drawing again.
        monster_list[m].hp = 100;
        monster_list[m].fear = 0;
        fear = false;
        hurt_monster_by_player(1, m, 95, &fear, nullptr);
        if (fear) {
            afraid++;
            EXPECT_GE(monster_list[m].fear, 1);
        }
    }
    // About 160 of the 200 are expected. The bounds are wide enough that chance does not fail the
    // test, yet they rule out fright on every blow.
    EXPECT_GT(afraid, 100);
    EXPECT_LT(afraid, 200);
    // An afraid monster hit hard enough recovers.
    monster_list[m].hp = 100;
    // The least fear there can be, so that a blow of a single point is enough to end it. The
    // caller's flag starts as true to show that recovery clears that as well.
    monster_list[m].fear = 1;
    fear = true;
    hurt_monster_by_player(1, m, 1, &fear, nullptr);
    EXPECT_EQ(monster_list[m].fear, 0);
    EXPECT_FALSE(fear);
    // A fearless race never frightens.
    r_info[KOBOLD].flags3 |= RF3_NO_FEAR;
    // Each blow leaves 1 of 100, a worse state than the one that frightened before, so fifty
    // passes without fear show the flag at work.
    for (int i = 0; i < 50; i++) {
        monster_list[m].hp = 100;
        fear = false;
        hurt_monster_by_player(1, m, 99, &fear, nullptr);
        EXPECT_FALSE(fear);
    }
}

TEST_F(MonsterDamage, UniqueKilledTwiceGivesATenthAndNoAnnouncement)
{
    race(WARLORD, "Grip, Warlord of Kobolds", 5, 100).flags1 |= RF1_UNIQUE;
    player_type *p = fighter("Ann", 10);
    fighter("Bob", 10);
    move_to(1, floor_at(5));
    bool fear = false;
    int m = monster_by(1, WARLORD, 1, 2);
    ASSERT_TRUE(hurt_monster_by_player(1, m, 5, &fear, nullptr));
    // A fresh fighter of level 10 has player_exp[8], and the first kill adds 100 * 2 / 10 = 20.
    EXPECT_EQ(p->exp - player_exp[8], 20);
    EXPECT_TRUE(heard(2, "Grip, Warlord of Kobolds was slain by Ann."));
    EXPECT_NE(log_text().find("Grip, Warlord of Kobolds was slain by Ann.\n"), std::string::npos);
    // This count is what makes the second kill a repeat, which brings a tenth of 20.
    ASSERT_GT(p->r_killed[WARLORD], 0);

    int32_t before = p->exp;
    m = monster_by(1, WARLORD, 1, 2);
    ASSERT_TRUE(hurt_monster_by_player(1, m, 5, &fear, nullptr));
    EXPECT_EQ(p->exp - before, 2);
    EXPECT_FALSE(heard(2, "was slain by"));
}

TEST_F(MonsterDamage, GhostInAPartyEarnsAlone)
{
    race(KOBOLD, "kobold", 5, 100);
    player_type *p = fighter("Ann", 10);
    fighter("Bob", 10);
    std::strcpy(party_table[1].name, "Band");
    party_table[1].members = 2;
    p->party = Players_real[2]->party = 1;
    // Both are in one party and on one floor, where the experience could be shared; being a ghost
    // is what keeps all of it with Ann.
    p->ghost = 1;
    worldpos w = floor_at(5);
    move_to(1, w);
    move_to(2, w);
    int32_t bob_before = Players_real[2]->exp;
    int32_t before = p->exp;
    bool fear = false;
    ASSERT_TRUE(hurt_monster_by_player(1, monster_by(1, KOBOLD, 1, 2), 5, &fear, nullptr));
    EXPECT_EQ(p->exp - before, 10);   // a ghost earns half
    EXPECT_EQ(Players_real[2]->exp, bob_before);
}

TEST_F(MonsterDamage, MonstersKillingPetsAndGolemsGainNothing)
{
    race(KOBOLD, "kobold", 5, 100);
    fighter("Ann", 10);
    move_to(1, floor_at(5));
    // The killer is level 1, so nothing is divided away: the wild victim of level 10 gives 100 *
    // 10 / 1 = 1000.
    int killer = monster_by(1, KOBOLD, 50, 1);
    struct {
        const char *what;
        bool pet;
        bool golem;
        int32_t gain;
    } rows[] = {{"a pet", true, false, 0}, {"a golem", false, true, 0}, {"a wild kobold", false, false, 1000}};
    for (const auto &c : rows) {
        SCOPED_TRACE(c.what);
        monster_list[killer].exp = 0;
        int victim = monster_by(1, KOBOLD, 1, 10);
        monster_list[victim].owner = c.pet ? 101 : 0;
        monster_list[victim].pet = c.pet;
        monster_list[victim].own_race = c.golem;
        bool fear = false;
        ASSERT_TRUE(hurt_monster_by_monster(killer, victim, 5, &fear));
        // Pets and golems still die like others; just the experience is withheld.
        EXPECT_EQ(monster_list[victim].r_idx, 0);
        EXPECT_EQ(monster_list[killer].exp, c.gain);
    }
    // A unique never falls below 1 hit point to another monster.
    r_info[WARLORD] = r_info[KOBOLD];
    r_info[WARLORD].flags1 |= RF1_UNIQUE;
    int lord = monster_by(1, WARLORD, 5, 1);
    bool fear = false;
    // 50 points of damage against 5 hit points would kill, but the unique is held at 1 and the
    // call reports no death.
    EXPECT_FALSE(hurt_monster_by_monster(killer, lord, 50, &fear));
    EXPECT_EQ(monster_list[lord].hp, 1);
}

TEST_F(MonsterDamage, MonsterOnMonsterExperienceIsClampedAndCloneSafe)
{
    race(KOBOLD, "kobold", 5, INT32_MAX);
    fighter("Ann", 10);
    move_to(1, floor_at(5));
    int killer = monster_by(1, KOBOLD, 50, 1);
    // INT32_MAX times level 500 is far more than 32 bits hold, so the product needs a wider type
    // and the sum has to stop at INT32_MAX.
    int victim = monster_by(1, KOBOLD, 1, 500);
    bool fear = false;
    ASSERT_TRUE(hurt_monster_by_monster(killer, victim, 5, &fear));
    EXPECT_EQ(monster_list[killer].exp, INT32_MAX);
    monster_list[killer].exp = 0;
    victim = monster_by(1, KOBOLD, 1, 3);
    // The part withheld is greater than the whole, so 100 less 120 must count as 0 and not turn
    // the experience negative.
    monster_list[victim].clone = 120;
    ASSERT_TRUE(hurt_monster_by_monster(killer, victim, 5, &fear));
    EXPECT_EQ(monster_list[killer].exp, 0);
}

TEST_F(MonsterDamage, DropCounts)
{
    monster_race_type r = {};
    // Each of the two flags adds one drop or none, so 0, 1 and 2 all occur. None at all is the
    // rarest at 4 in 100, which 500 draws make all but sure to see.
    r.flags1 = RF1_DROP_60 | RF1_DROP_90;
    std::set<int> seen;
    for (int i = 0; i < 500; i++) {
        int n = monster_drop_count(&r);
        ASSERT_GE(n, 0);
        ASSERT_LE(n, 2);
        seen.insert(n);
    }
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
    r.flags1 = RF1_DROP_4D2;
    seen.clear();
    for (int i = 0; i < 500; i++)
        seen.insert(monster_drop_count(&r));
    // The set is sorted, so its ends are the least and greatest counts: four dice of two sides
    // give 4 to 8.
    EXPECT_EQ(*seen.begin(), 4);
    EXPECT_EQ(*seen.rbegin(), 8);
    r.flags1 = 0;
    EXPECT_EQ(monster_drop_count(&r), 0);
}

TEST_F(MonsterDamage, CoinMetalByName)
{
    // The symbol has to be right as well as the name, the metal has to be a whole word in either
    // case, and silver is looked for before gold. Goldfish therefore gives 0, and a name with both
    // metals gives silver.
    struct {
        const char *name;
        char symbol;
        int metal;
    } rows[] = {
        {"Creeping copper coins", '$', COIN_METAL_COPPER},
        {"Creeping silver coins", '$', COIN_METAL_SILVER},
        {"Gold golem", '$', COIN_METAL_GOLD},
        {"Creeping mithril coins", '$', COIN_METAL_MITHRIL},
        {"Adamantite heap", '$', COIN_METAL_ADAMANTITE},
        {"Pile of silver gold coins", '$', COIN_METAL_SILVER},
        {"Creeping silver coins", 'k', 0},
        {"Goldfish", '$', 0},
    };
    for (const auto &c : rows) {
        SCOPED_TRACE(c.name);
        race(KOBOLD, c.name, 5, 1, c.symbol);
        EXPECT_EQ(coin_metal_of_monster(&r_info[KOBOLD]), c.metal);
    }
}

TEST_F(MonsterDamage, PetOfAnOnlineOwnerGivesTheTwoMessagesOnly)
{
    race(KOBOLD, "kobold", 5, 100);
    fighter("Ann", 10);
    player_type *owner = fighter("Bob", 10);
    // Set by hand so that clearing it on the pet's death can be seen.
    owner->has_pet = 1;
    worldpos w = floor_at(5);
    move_to(1, w);
    int m = monster_by(1, KOBOLD, 1, 2);
    monster_list[m].pet = 1;
    monster_list[m].owner = owner->id;
    forget_all();
    // Called directly, without a blow, so the messages read afterwards are those of the death
    // alone.
    handle_monster_slain(1, m);
    EXPECT_EQ(owner->has_pet, 0);
    EXPECT_TRUE(heard(2, "\xffR" "Ann has killed your pet!"));
    std::string said = told(1);
    EXPECT_NE(said.find("\xffRYou have killed Bob's pet!"), std::string::npos);
    EXPECT_EQ(Players_real[1]->r_killed[KOBOLD], 0);   // nothing more: no form knowledge
}

TEST_F(MonsterDamage, FormLearntAtTheLevelthKillNeverByADruid)
{
    race(KOBOLD, "cave troll", 30, 100, 'T');
    for (int pclass : {0, CLASS_DRUID}) {
        SCOPED_TRACE(pclass);
        start_afresh();
        reset_monster_list();
        player_type *p = fighter("Ann", 30);
        p->pclass = (uint8_t)pclass;
        p->s_info[SKILL_MIMIC].value = SKILL_MAX;
        // One short of the race's level of 30, so the next kill is the one that teaches the form.
        p->r_killed[KOBOLD] = 29;
        move_to(1, floor_at(5));
        bool fear = false;
        ASSERT_TRUE(hurt_monster_by_player(1, monster_by(1, KOBOLD, 1, 2), 5, &fear, nullptr));
        EXPECT_EQ(p->r_killed[KOBOLD], 30);
        // The druid's count reaches 30 as well; he is refused the form, not the kill.
        EXPECT_EQ(heard(1, "\xffUYou have learned the form of cave troll!"), pclass != CLASS_DRUID);
    }
}

TEST_F(MonsterDamage, UniqueDeathAnnouncements)
{
    // The strings are broken after the 0xff byte because b and c are hexadecimal digits and would
    // otherwise be read as part of the escape. The party row is linked as a fusion too, which
    // shows that the party form goes before the fusion form.
    struct {
        const char *what;
        bool title;
        bool fusion;
        bool party;
        const char *text;
    } rows[] = {
        {"title", true, false, false, ""},
        {"fusion", false, true, false, "\xff" "b**\xff" "cGrip was slain by fusion Ann-Bob.\xff" "b**"},
        {"party", false, true, true, "\xff" "b**\xff" "cGrip was slain by Ann of Band.\xff" "b**"},
        {"plain", false, false, false, "\xff" "b**\xff" "cGrip was slain by Ann.\xff" "b**"},
    };
    for (const auto &c : rows) {
        SCOPED_TRACE(c.what);
        start_afresh();
        reset_monster_list();
        std::memset(r_info, 0, sizeof(monster_race_type) * MAX_R_IDX);
        race(WARLORD, "Grip", 5, 100).flags1 |= RF1_UNIQUE;
        cfg.unikill_format = c.title;
        player_type *p = fighter("Ann", 55);
        player_type *bob = fighter("Bob", 55);
        p->pclass = 0;   // a Warrior
        p->male = 1;
        worldpos w = floor_at(5);
        move_to(1, w);
        move_to(2, w);
        if (c.fusion) {
            // The link is set on Ann's side alone, and this is enough for her kill to be told as a
            // fusion's.
            p->esp_link = bob->id;
            p->esp_link_type = 1;
        }
        if (c.party) {
            std::strcpy(party_table[1].name, "Band");
            party_table[1].members = 2;
            p->party = bob->party = 1;
        }
        forget_all();
        handle_monster_slain(1, monster_by(1, WARLORD, 1, 2));
        std::string text = c.text;
        // The title row leaves its text empty in the table because the title has to be asked from
        // player_title() for class 0, level 55 and a male character.
        if (c.title)
            text = std::string("\xff" "b**\xff" "cGrip was slain by ") + player_title(0, 55, 1) +
                   " Ann.\xff" "b**";
        // Bob did not make the kill, so reading his messages shows that the announcement goes to
        // others.
        std::string said = told(2);
        EXPECT_NE(said.find(text), std::string::npos) << said;
    }
}

TEST_F(MonsterDamage, AnnouncementIsCutAt159AndNamesAreNoFormats)
{
    const char *lord = "Grip, the Unending Warlord of Every Kobold Warren Under the Grey Hills";
    race(WARLORD, lord, 5, 100).flags1 |= RF1_UNIQUE;
    player_type *p = fighter("Ann", 10);
    std::memset(p->name, 'n', sizeof p->name - 1);
    p->name[sizeof p->name - 1] = '\0';
    // Copied without a closing zero, so the name runs on after it. If the name were ever used as a
    // format, %s would read and %n would write through arguments that were not passed.
    std::memcpy(p->name + 5, "%s%n", 4);
    move_to(1, floor_at(5));
    // Exactly the longest text and its closing zero, so there is no spare room for a longer
    // result.
    char text[UNIQUE_DEATH_TEXT_MAX + 1];
    unique_death_text(1, monster_by(1, WARLORD, 1, 2), text);
    std::string expect = std::string("\xff" "b**\xff" "c") + lord + " was slain by " + p->name;
    // The colour codes, the lord's name and the words between take 6 + 70 + 14 = 90 bytes, so the
    // long name runs past the limit and the cut falls inside it. The closing colour code is lost
    // with the rest.
    expect.resize(UNIQUE_DEATH_TEXT_MAX);
    EXPECT_EQ(std::string(text), expect);
}

}  // namespace
