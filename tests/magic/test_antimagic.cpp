// Anti-magic fields of players and DISBELIEVE monsters: who may disrupt a
// caster, how often, and what he is told.
#include "project_hit_fixture.h"

#include "core/rand.h"
#include "magic/antimagic.h"
#include "monster/monster_race.h"

namespace {

class antimagic : public ProjectHitTest {
protected:
    player_type *caster = nullptr;
    void SetUp() override
    {
        ProjectHitTest::SetUp();
        caster = character("Cass", 30, 30);
        caster->lev = 40;
    }
    // For seeds 0 to 199: whether draw number `at` of rand_int(100) lies
    // below `chance` is exactly whether the check disrupts (one field in
    // range). Every player in range draws, even one without a field: the
    // caster stands in his own radius 0, so another's field draws second.
    void expect_chance(int chance, const std::string &text, int at = 1)
    {
        int disrupted = 0;
        for (uint32_t seed = 0; seed < 200; seed++) {
            int roll = 0;
            {
                rand_quick_guard g(seed);
                for (int i = 0; i <= at; i++)
                    roll = rand_int(100);
            }
            packet_capture cap;
            bool got;
            {
                rand_quick_guard g(seed);
                got = check_antimagic(1);
            }
            ASSERT_EQ(got, roll < chance) << text << " seed " << seed;
            if (got) {
                disrupted++;
                ASSERT_EQ(messages_of(cap.bytes()), std::vector<std::string>{text});
            } else {
                ASSERT_TRUE(messages_of(cap.bytes()).empty());
            }
        }
        if (chance > 0) {
            EXPECT_GT(disrupted, 0) << text;
        }
    }
};

TEST_F(antimagic, player_fields_by_strength_level_and_party)
{
    struct row {
        int field, radius, dy;   // the other player's field, and how far he stands
        bool own;                // the field is the caster's own
        int party;               // both in this party (0 none)
        int chance;
    };
    const row rows[] = {
        {90, 5, 0, true, 0, 75},    // his own field, capped at 75
        {60, 5, 3, false, 0, 40},   // 60 - 40 / 2
        {60, 5, 3, false, 7, 10},   // a quarter for a party member
        {10, 5, 3, false, 0, 0},    // below zero: never
        {60, 2, 3, false, 0, 0},    // out of his radius
        {60, 3, 3, false, 0, 40},   // just in it
    };
    for (const row &r : rows) {
        again();   // Cass again, alone
        caster->party = (uint16_t)r.party;
        player_type *holder = caster;
        if (!r.own) {
            holder = character("Hold", 30 + r.dy, 30);
            holder->party = (uint16_t)r.party;
        }
        holder->antimagic = (uint8_t)r.field;
        holder->antimagic_dis = (uint8_t)r.radius;
        expect_chance(r.chance, r.own ? "Your own anti-magic field disrupts your attempts."
                                      : "Hold's anti-magic field disrupts your attempts.",
                     r.own ? 0 : 1);
    }
}

TEST_F(antimagic, players_without_connection_or_elsewhere_are_skipped)
{
    player_type *away = character("Away", 31, 30);
    away->antimagic = 100;
    away->antimagic_dis = 5;
    away->conn = -1;
    player_type *below = character("Below", 31, 31);
    below->antimagic = 100;
    below->antimagic_dis = 5;
    below->wpos.wz = 1;
    expect_chance(0, "");
}

TEST_F(antimagic, disbelieving_monsters_by_level_reach_and_sight)
{
    struct row {
        int level, dx;
        bool seen;
        int chance;
        const char *text;
    };
    const row rows[] = {
        {30, 5, true, 35, "The doubter's anti-magic field disrupts your attempts."},
        {30, 6, true, 0, ""},       // reaches only 30 / 15 + 3 = 5 grids
        {120, 8, true, 75, "The doubter's anti-magic field disrupts your attempts."},
        {120, 9, true, 0, ""},      // reaches 11 by its rule, but the search stops at 8
        {30, 2, false, 35, "An anti-magic field disrupts your attempts."},
    };
    for (const row &r : rows) {
        again();
        race(5, "doubter", r.level).flags7 |= RF7_DISBELIEVE;
        int m = monster(5, 30, 30 + r.dx);
        caster->mon_vis[m] = r.seen;
        expect_chance(r.chance, r.text);
    }
    // A monster of a race without the flag has no field.
    again();
    race(5, "believer", 120);
    monster(5, 30, 31);
    expect_chance(0, "");
}

TEST_F(antimagic, players_first_nearest_monster_next_one_success_counts)
{
    race(5, "near doubter", 120).flags7 |= RF7_DISBELIEVE;
    race(6, "far doubter", 120).flags7 |= RF7_DISBELIEVE;
    monster(6, 30, 34);
    monster(5, 30, 32);
    caster->antimagic = 75;
    caster->antimagic_dis = 1;
    // Each field in turn draws once: his own, the nearer monster, the farther.
    for (uint32_t seed = 0; seed < 100; seed++) {
        int rolls[3];
        {
            rand_quick_guard g(seed);
            for (int &r : rolls)
                r = rand_int(100);
        }
        const char *expected = rolls[0] < 75   ? "Your own anti-magic field disrupts your attempts."
                               : rolls[1] < 75 ? "The near doubter's anti-magic field disrupts your attempts."
                               : rolls[2] < 75 ? "The far doubter's anti-magic field disrupts your attempts."
                                               : nullptr;
        packet_capture cap;
        rand_quick_guard g(seed);
        EXPECT_EQ(check_antimagic(1), expected != nullptr);
        EXPECT_EQ(messages_of(cap.bytes()),
                  expected ? std::vector<std::string>{expected} : std::vector<std::string>{});
    }
}

TEST_F(antimagic, no_cave_or_no_player_never_disrupts)
{
    caster->antimagic = 100;
    caster->antimagic_dis = 5;
    caster->wpos.wz = 3;   // a floor with no cave in memory
    EXPECT_FALSE(check_antimagic(1));
    EXPECT_FALSE(check_antimagic(0));
    EXPECT_FALSE(check_antimagic(NumPlayers + 1));
}

} // namespace
