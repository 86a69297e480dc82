// The loose name lookup of players and parties, and the party owners' check.
#include "core/chat.h"
#include "data/config.h"
#include "player/party_commands.h"
#include "social_fixture.h"

namespace {

class NameMatch : public SocialWorld {};

// Characters take table indexes in the order they are added: Ann 1, Bob 2, Bo 3, Bertram 4. The
// expected results below are those indexes, so adding or reordering a character changes them.
TEST_F(NameMatch, PrefixesExactNamesAndAmbiguity)
{
    add_character("Ann");
    add_character("Bob");
    add_character("Bo");
    add_character("Bertram");
    player_type *away = add_character("Zed");
    away->conn = -1;   // in the table, but without a connection
    ASSERT_EQ(found_party(2, "Bears"), 1);
    ASSERT_EQ(found_party(1, "Anvils"), 1);
    // Founding a party sends its owner text, which would otherwise turn up in the first case's
    // reading.
    forget_all();
    // One int serves both kinds of match: a player comes back as his positive index, a party as
    // its number negated, and 0 means that nothing was picked.
    int bears = -Players_real[2]->party, anvils = -Players_real[1]->party;

    struct match_case {
        const char *name;
        bool parties;
        int result;
        const char *said;   // "" for nothing
    } cases[] = {
        {"", true, 0, ""},
        {"bo", false, 3, ""},                      // the exact name wins over "Bob"
        {"BERT", false, 4, ""},
        {"b", false, 0, "'b' matches too many players."},
        {"Zed", false, 0, "Could not match name 'Zed'."},
        {"Nobody", true, 0, "Could not match name 'Nobody'."},
        {"Bea", true, bears, ""},
        {"anv", true, anvils, ""},
        {"Anvils", true, anvils, ""},
        {"An", true, 0, "'An' matches too many players."},   // party Anvils and player Ann
        {"Ann", true, 1, ""},
        {"Bea", false, 0, "Could not match name 'Bea'."},
    };
    for (const match_case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(match_player_or_party_name(1, c.name, c.parties), c.result);
        // Read once per case: cases that expect silence follow cases that left a message, so each
        // reading must hold only what its own lookup said.
        std::string t = told(1);
        if (c.said[0])
            EXPECT_NE(t.find(c.said), std::string::npos) << t;
        else
            EXPECT_EQ(t, "");
    }

    // Two parties with one prefix, and a party whose members are all away.
    ASSERT_EQ(found_party(4, "Bearded"), 1);
    EXPECT_EQ(match_player_or_party_name(1, "Bear", true), 0);
    EXPECT_TRUE(heard(1, "'Bear' matches too many parties."));
    EXPECT_EQ(match_player_or_party_name(1, "Bears", true), bears);
    // Bertram is the only member of Bearded. Without his connection the party drops out of the
    // search, and the prefix that was ambiguous above now gives Bears.
    Players_real[4]->conn = -1;
    EXPECT_EQ(match_player_or_party_name(1, "Bear", true), bears);
}

TEST_F(NameMatch, HiddenDungeonMastersAreFoundByFewOnly)
{
    player_type *asker = add_character("Ann");
    player_type *dm = add_character("Keeper");
    dm->admin_dm = 1;
    std::strcpy(asker->accountname, "Seeker");
    EXPECT_EQ(match_player_or_party_name(1, "Keeper", false), 0);
    EXPECT_TRUE(heard(1, "Could not match name 'Keeper'."));

    // The list is matched against the asker's account, not his character name; letter case and the
    // space after the comma make no difference.
    cfg.dm_finder_accounts = "someone, seeker";
    EXPECT_EQ(match_player_or_party_name(1, "Keep", false), 2);
    // Entries are compared whole: "Seeker" is only the beginning of this one, so the lookup fails
    // again.
    cfg.dm_finder_accounts = "seekers";
    EXPECT_EQ(match_player_or_party_name(1, "Keep", false), 0);
    cfg.dm_finder_accounts = "";
    asker->admin_wiz = 1;
    EXPECT_EQ(match_player_or_party_name(1, "Keep", false), 2);
    // EXPECT, unlike ASSERT, carries on after a failure, so the default is put back even when a
    // check above fails.
    cfg.dm_finder_accounts = default_server_opts.dm_finder_accounts;
}

TEST_F(NameMatch, PartiesWhoseOwnerIsGoneOrElsewhereAreDisbanded)
{
    player_type *ann = add_character("Ann");
    add_character("Bo");
    player_type *admin = add_character("Wiz");
    ASSERT_EQ(found_party(1, "Kept"), 1);
    ASSERT_EQ(found_party(2, "Lost"), 1);
    // Noted before the check runs, because disbanding clears the party number of its members.
    int kept = ann->party, lost = Players_real[2]->party;
    // A third party whose owner's entry names another party.
    std::strcpy(party_table[300].name, "Stray");
    // Ann has an id entry, but it names Kept, so her being known doesn't save this party.
    std::strcpy(party_table[300].owner, "Ann");
    party_table[300].members = 1;
    // Bo stays in Players_real; losing the id entry alone is enough to make his party count as
    // lost.
    remove_player_id_entry(Players_real[2]->id);
    forget_all();

    check_party_owners(3);
    std::string t = told(3);
    EXPECT_NE(t.find("Lost party Lost (Bo)"), std::string::npos) << t;
    EXPECT_NE(t.find("Disowned party Stray (Ann)"), std::string::npos) << t;
    EXPECT_EQ(t.find("Kept"), std::string::npos) << t;
    EXPECT_EQ(party_table[kept].members, 1);
    EXPECT_EQ(party_table[lost].members, 0);
    EXPECT_EQ(party_table[300].members, 0);
    (void)admin;
}

} // namespace
