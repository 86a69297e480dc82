// Parties and iron teams: founding and renaming, the slots, members coming
// and going, the sharing of a kill's experience, and disbanding.
#include "core/chat.h"
#include "core/enter_game.h"
#include "data/config.h"
#include "data/player_file.h"
#include "player/birth.h"
#include "player/experience.h"
#include "player/party_commands.h"
#include "social_fixture.h"

#include <vector>

namespace {

class Party : public SocialWorld {};

// The id table agrees with every character in play.
void expect_entries_follow(const SocialWorld *, int count)
{
    for (int i = 1; i <= count; i++) {
        const player_type *p = Players_real[i];
        const hash_entry *e = lookup_player(p->id);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->party, p->party) << p->name;
    }
}

TEST_F(Party, NamesAndRenaming)
{
    init_fresh_server_state();
    EXPECT_STREQ(party_table[0].name, "Neutral");

    player_type *ann = add_character("Ann");
    player_type *bo = add_character("Bo");
    struct { const char *name; const char *said; } refused[] = {
        {"Neutral", "That's not a legal party name."},
        {"", "That's not a legal party name."},
    };
    for (auto &r : refused) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(found_party(1, r.name), 0);
        EXPECT_TRUE(heard(1, r.said));
        EXPECT_EQ(ann->party, 0);
    }

    ASSERT_EQ(found_party(1, "Lanterns"), 1);
    int slot = ann->party;
    EXPECT_GT(slot, 0);
    EXPECT_STREQ(party_table[slot].owner, "Ann");
    EXPECT_EQ(party_table[slot].members, 1);
    EXPECT_EQ(party_table[slot].created, turn);
    EXPECT_TRUE(heard(1, "Party  : Lanterns"));
    ASSERT_EQ(enlist_party_member(1, "bo"), 1);
    EXPECT_EQ(bo->party, slot);
    EXPECT_EQ(party_table[slot].members, 2);
    std::string b = told(2);
    EXPECT_NE(b.find("You've been added to party 'Lanterns'."), std::string::npos);
    EXPECT_NE(b.find("Members: 2"), std::string::npos);
    expect_entries_follow(this, 2);

    // A taken name is refused, also for its own owner.
    EXPECT_EQ(found_party(2, "Lanterns"), 0);
    EXPECT_TRUE(heard(2, "A party by that name already exists."));
    EXPECT_EQ(found_party(2, "Torches"), 0);
    EXPECT_TRUE(heard(2, "You already belong to a party!"));
    EXPECT_EQ(found_iron_team(1, "Irons"), 0);
    EXPECT_TRUE(heard(1, "Your party isn't an Iron Team. Choose '1) Create a party' instead."));

    forget_all();
    ASSERT_EQ(found_party(1, "Torches"), 1);
    EXPECT_EQ(ann->party, slot);
    EXPECT_STREQ(party_table[slot].name, "Torches");
    EXPECT_TRUE(heard(2, "Your party is now called 'Torches'."));
}

TEST_F(Party, SlotsAreTakenOldestFirstAndNeverInTheTurnTheyWereFreed)
{
    add_character("Ann");
    for (int i = 1; i < MAX_PARTIES; i++) {
        party_table[i].members = 1;
        std::snprintf(party_table[i].name, sizeof party_table[i].name, "P%d", i);
    }
    EXPECT_EQ(found_party(1, "Late"), 0);
    EXPECT_TRUE(heard(1, "There aren't enough party slots!"));

    // Two slots freed: 300 this very turn, 200 a turn ago.
    disband_party(300);
    EXPECT_EQ(party_table[300].created, turn);
    EXPECT_EQ(found_party(1, "Late"), 0);
    EXPECT_TRUE(heard(1, "There aren't enough party slots!"));
    turn++;
    disband_party(200);
    ASSERT_EQ(found_party(1, "Late"), 1);
    EXPECT_EQ(Players_real[1]->party, 300);

    // Stamps are told apart by their distance from the turn, so a counter
    // that wrapped still takes the slot freed longest ago.
    for (int i = 1; i < MAX_PARTIES; i++)
        party_table[i].members = i == 7 || i == 9 ? 0 : 1;
    party_table[7].created = INT32_MAX - 5;   // freed before the wrap
    party_table[9].created = INT32_MIN + 2;   // freed after it
    turn = INT32_MIN + 10;
    leave_party(1);
    ASSERT_EQ(found_party(1, "Wrapped"), 1);
    EXPECT_EQ(Players_real[1]->party, 7);
}

TEST_F(Party, IronTeamsAndEverlastingCharacters)
{
    player_type *ann = add_character("Ann");
    player_type *bo = add_character("Bo");
    player_type *cy = add_character("Cy");
    ann->max_exp = 1;
    EXPECT_EQ(found_iron_team(1, "Irons"), 0);
    EXPECT_TRUE(heard(1, "Only newly created characters without experience can create an iron team."));
    ann->max_exp = 0;
    ASSERT_EQ(found_iron_team(1, "Irons"), 1);
    EXPECT_TRUE(heard(1, "Party (Iron Team): Irons"));
    EXPECT_EQ(found_party(1, "Plain"), 0);
    EXPECT_TRUE(heard(1, "Your party is an Iron Team. Choose '2) Create an Iron Team' instead."));

    // The refusal of an experienced member is told to him.
    bo->max_exp = 1;
    EXPECT_EQ(enlist_party_member(1, "Bo"), 0);
    EXPECT_TRUE(heard(2, "Only newly created characters without experience can join an iron team."));
    EXPECT_EQ(bo->party, 0);

    cy->mode = MODE_EVERLASTING;
    EXPECT_EQ(enlist_party_member(1, "Cy"), 0);
    EXPECT_TRUE(heard(1, "Everlasting characters and other characters can't be in the same party."));
    EXPECT_EQ(cy->party, 0);
    // And the other way round.
    ASSERT_EQ(found_party(3, "Forever"), 1);
    bo->max_exp = 0;
    EXPECT_EQ(enlist_party_member(3, "Bo"), 0);
    EXPECT_TRUE(heard(3, "Everlasting characters and other characters can't be in the same party."));
}

TEST_F(Party, MembersLeaveAndAreRemoved)
{
    player_type *ann = add_character("Ann");
    player_type *bo = add_character("Bo");
    player_type *cy = add_character("Cy");
    EXPECT_EQ(enlist_party_member(1, "Bo"), 0);
    EXPECT_TRUE(heard(1, "You don't belong to a party."));
    ASSERT_EQ(found_party(1, "Lanterns"), 1);
    int slot = ann->party;
    ASSERT_EQ(enlist_party_member(1, "Bo"), 1);
    // Any member may add.
    ASSERT_EQ(enlist_party_member(2, "Cy"), 1);
    EXPECT_EQ(party_table[slot].members, 3);
    EXPECT_EQ(enlist_party_member(1, "Nobody"), 0);
    EXPECT_TRUE(heard(1, "Could not match name 'Nobody'."));

    forget_all();
    EXPECT_EQ(expel_party_member(2, "Cy"), 0);
    EXPECT_TRUE(heard(2, "You must be the owner to delete someone."));
    ASSERT_EQ(expel_party_member(1, "Cy"), 1);
    EXPECT_EQ(cy->party, 0);
    EXPECT_TRUE(heard(3, "You have been removed from your party."));
    EXPECT_TRUE(heard(2, "Cy has been removed from the party."));
    EXPECT_EQ(expel_party_member(1, "Cy"), 0);
    EXPECT_TRUE(heard(1, "You can only delete party members."));

    leave_party(2);
    EXPECT_EQ(bo->party, 0);
    EXPECT_TRUE(heard(2, "You have been removed from your party."));
    EXPECT_TRUE(heard(1, "Bo has left the party."));
    EXPECT_EQ(party_table[slot].members, 1);
    expect_entries_follow(this, 3);

    // An administrator outside the party acts on the target's.
    ASSERT_EQ(enlist_party_member(1, "Bo"), 1);
    cy->admin_wiz = 1;
    ASSERT_EQ(expel_party_member(3, "Bo"), 1);
    EXPECT_EQ(bo->party, 0);

    // The owner leaving disbands.
    forget_all();
    leave_party(1);
    EXPECT_EQ(ann->party, 0);
    EXPECT_EQ(party_table[slot].members, 0);
    EXPECT_STREQ(party_table[slot].name, "");
    EXPECT_TRUE(heard(1, "Your party has been disbanded."));
    leave_party(1);
    EXPECT_TRUE(heard(1, "You don't belong to a party."));
}

struct share_case {
    const char *name;
    int killer_lev;
    std::vector<int> member_levs;   // the killer first
    std::vector<int> ghosts;        // indexes of ghost members
    int boost;
    int64_t amount;
    std::vector<int32_t> exp;        // gained by each
    std::vector<uint16_t> frac;
};

TEST_F(Party, KillsAreSharedOnTheKillersLevel)
{
    const share_case cases[] = {
        // The level-22 member is 8 levels from 30: outside, and out of the
        // average (A = 33). The level-37 member is 7 away and shares.
        // 30: E = 32, S = 1000 * 32 * 3 / (33 * 30 * 4) = 24 + 0.242..;
        // 37: E = 35, S = 1000 * 35 * 3 / (33 * 37 * 4) = 21 + 0.498..
        // (The level is deep enough for both to earn in full.)
        {"window of seven", 30, {30, 22, 37}, {}, 2, 1000, {24, 0, 21}, {15887, 0, 32687}},
        // A ghost counts for the average and the count but gains nothing.
        {"ghost member", 10, {10, 10}, {1}, 2, 400, {30, 0}, {0, 0}},
        // A negative boost is taken as no boost: S x E / (A x L x N).
        {"negative boost", 10, {10, 10}, {}, -5, 400, {20, 20}, {0, 0}},
    };
    cfg.henc_strictness = 0;
    for (const share_case &c : cases) {
        SCOPED_TRACE(c.name);
        start_afresh();
        cfg.henc_strictness = 0;
        cfg.party_xp_boost = (int8_t)c.boost;
        wild_grid[32][32].level = 40;
        std::vector<player_type *> m;
        for (size_t i = 0; i < c.member_levs.size(); i++) {
            std::string name = "M" + std::to_string(i);
            m.push_back(add_character(name.c_str(), c.member_levs[i]));
        }
        ASSERT_EQ(found_party(1, "Sharers"), 1);
        for (size_t i = 1; i < m.size(); i++)
            ASSERT_EQ(enlist_party_member(1, m[i]->name), 1);
        for (int g : c.ghosts)
            m[g]->ghost = 1;
        share_party_experience(1, m[0]->party, c.amount, 1000000, 5);
        for (size_t i = 0; i < m.size(); i++) {
            EXPECT_EQ(m[i]->exp, c.exp[i]) << i;
            EXPECT_EQ(m[i]->exp_frac, c.frac[i]) << i;
        }
    }
}

TEST_F(Party, HalfPointsAddUp)
{
    cfg.party_xp_boost = 0;
    cfg.henc_strictness = 0;
    player_type *ann = add_character("Ann", 10);
    ann->exp = ann->max_exp = player_exp[8];   // level 10 just reached
    ASSERT_EQ(found_party(1, "Halves"), 1);
    // S x E x 1 / (A x L x 1) = 15 x 10 / 100 = 1.5.
    share_party_experience(1, ann->party, 15, 1000, 5);
    EXPECT_EQ(ann->exp, player_exp[8] + 1);
    EXPECT_EQ(ann->exp_frac, 32768);
    share_party_experience(1, ann->party, 15, 1000, 5);
    EXPECT_EQ(ann->exp, player_exp[8] + 3);
    EXPECT_EQ(ann->exp_frac, 0);
}

TEST_F(Party, IronTeamGainsOnlyWhenAllArePresent)
{
    cfg.party_xp_boost = 2;
    cfg.henc_strictness = 0;
    add_character("Ann", 1);
    add_character("Bo", 1);
    player_type *cy = add_character("Cy", 1);
    ASSERT_EQ(found_iron_team(1, "Irons"), 1);
    ASSERT_EQ(enlist_party_member(1, "Bo"), 1);
    ASSERT_EQ(enlist_party_member(1, "Cy"), 1);
    cy->wpos.wz = -1;
    share_party_experience(1, Players_real[1]->party, 3000, 1000, 1);
    for (int i = 1; i <= 3; i++)
        EXPECT_EQ(Players_real[i]->exp, 0) << i;
    cy->wpos.wz = 0;
    share_party_experience(1, Players_real[1]->party, 3000, 1000, 1);
    for (int i = 1; i <= 3; i++)
        EXPECT_EQ(Players_real[i]->exp, 1800) << i;   // 3000 x 1 x 3 / (1 x 1 x (2 + 3))
}

TEST_F(Party, DisbandingClearsEveryEntryAndAnAbsentMemberComesBackWithout)
{
    // Only slot 1 is free, so every party below is founded in it.
    for (int i = 2; i < MAX_PARTIES; i++)
        party_table[i].members = 1;
    player_type *ann = add_character("Ann");
    add_character("Bo");
    ASSERT_EQ(found_party(1, "Lanterns"), 1);
    ASSERT_EQ(enlist_party_member(1, "Bo"), 1);
    int slot = ann->party;
    // An absent member: only his id-table entry names the party.
    add_player_id_entry("Away", 500, 1, 0, 0, 0, 5, slot, 0, 0, std::time(nullptr));
    party_table[slot].members = 3;
    std::strcpy(party_notes[0].name, "Lanterns");
    std::strcpy(party_notes[0].text, "meet at the gate");
    // Somebody counts the party as enemies.
    add_character("Foe");
    ASSERT_EQ(declare_hostility(3, "Lanterns"), 1);

    disband_party(slot);
    EXPECT_EQ(lookup_player(500)->party, 0);
    expect_entries_follow(this, 2);
    EXPECT_STREQ(party_notes[0].text, "");
    std::memset(party_notes, 0, sizeof party_notes);
    EXPECT_EQ(Players_real[3]->hostile, nullptr);

    // A new party in the same slot, then a former member logs in from his
    // save: the party his save names is not his any more.
    turn++;
    ASSERT_EQ(found_party(1, "Newcomers"), 1);
    EXPECT_EQ(ann->party, slot);
    int32_t stats[6] = {10, 10, 10, 10, 10, 10};
    const char *why = nullptr;
    ASSERT_TRUE(login_character(4, "acct", "Oldmember", 4, 0, 0, 0, stats, &why)) << why;
    NumPlayers = 4;
    Players_real[4]->party = (uint16_t)slot;
    refresh_player_id_entry(Players_real[4]->id, PLAYER_ID_PARTY, slot);
    ASSERT_TRUE(save_player(4));
    int32_t id = Players_real[4]->id;
    free_player_record(Players_real[4]);
    set_player_slot(4, nullptr);
    NumPlayers = 3;
    // Away while a party in his slot is disbanded and founded again.
    party_table[slot].members++;
    disband_party(slot);
    turn++;
    ASSERT_EQ(found_party(1, "Third"), 1);
    ASSERT_TRUE(login_character(4, "acct", "Oldmember", 4, 0, 0, 0, stats, &why)) << why;
    NumPlayers = 4;
    EXPECT_EQ(Players_real[4]->id, id);
    EXPECT_EQ(Players_real[4]->party, 0);
    EXPECT_EQ(party_table[slot].members, 1);
}

} // namespace
