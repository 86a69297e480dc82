// Characters that expire after 90 days away, or are erased by name: what
// goes with them, and what stays.
#include "death_fixture.h"

#include "core/enter_game.h"
#include "player/expiry.h"

#include <ctime>

namespace {

// Puts characters into the id table with a chosen last-seen time, then runs the expiry, the
// erasing by name, the list of those soon to go and the stripping of artifacts. What happened is
// read back from the id table, the save directory, the object list, the notes, the messages and
// the log. Account number 9 is the one the list shows as accid.
class Expiry : public DeathWorld {
protected:
    time_t now = std::time(nullptr);

    // An absent character (id table only), last seen that many seconds ago.
    void absent(const char *name, int32_t id, time_t ago, uint16_t party = 0, uint8_t guild = 0)
    {
        // Stamp 0 marks a character as exempt from expiry, so a negative age is turned into it.
        add_player_id_entry(name, id, 9, 0, 0, 0, 20, party, guild, 0, ago < 0 ? 0 : now - ago);
    }

    bool save_exists(const char *base) { return access((save_dir + "/" + base).c_str(), F_OK) == 0; }
    void make_save(const char *base) { write_file(save_dir + "/" + base, "x"); }
};

TEST_F(Expiry, NinetyDaysAndOneSecondAwayExpires)
{
    // One second either side of the limit: the first goes together with his save file, the second
    // keeps both.
    absent("Gone", 501, CHARACTER_EXPIRY_SECONDS + 1);
    absent("Kept", 502, CHARACTER_EXPIRY_SECONDS - 1);
    absent("Exempt", 503, -1);
    make_save("Gone");
    make_save("Kept");
    expire_inactive_characters();
    EXPECT_EQ(lookup_player_id("Gone"), 0);
    EXPECT_EQ(lookup_player_id("Kept"), 502);
    EXPECT_EQ(lookup_player_id("Exempt"), 503);
    EXPECT_FALSE(save_exists("Gone"));
    EXPECT_TRUE(save_exists("Kept"));
    std::string log = log_text();
    EXPECT_NE(log.find("Starting player inactivity check\nRemoving player: Gone\n"), std::string::npos);
    EXPECT_NE(log.find("Finished player inactivity check\n"), std::string::npos);

    // A character in play is never removed, whatever his stamp says.
    player_type *p = add_character("Player");
    // entry hands out a const record, but the stamp has to be changed in place. At 100 seconds
    // past the limit he would expire, were he not in play; erase_character returns 0 for the same
    // reason.
    hash_entry *e = const_cast<hash_entry *>(entry(p));
    e->laston = now - CHARACTER_EXPIRY_SECONDS - 100;
    expire_inactive_characters();
    EXPECT_EQ(lookup_player_id("Player"), p->id);
    EXPECT_EQ(erase_character("Player"), 0);
    EXPECT_EQ(lookup_player_id("Player"), p->id);
}

TEST_F(Expiry, PartiesAndGuildsLoseTheRemovedCharacter)
{
    std::strcpy(party_table[4].name, "Fellows");
    // A party knows its owner by name and a guild its master by id, so a removal has to match
    // both.
    std::strcpy(party_table[4].owner, "Boss");
    party_table[4].members = 2;
    std::strcpy(party_table[5].name, "Others");
    std::strcpy(party_table[5].owner, "Chief");
    party_table[5].members = 2;
    std::strcpy(guild_table[2].name, "Guild");
    guild_table[2].members = 2;
    guild_table[2].master = 601;
    absent("Boss", 600, 10, 4);
    absent("Member", 601, 10, 5, 2);
    absent("Chief", 602, 10, 5, 2);

    // The owner's removal disbands his party.
    EXPECT_EQ(erase_character("Boss"), 1);
    // The party ends although it counts two members: losing the owner is enough.
    EXPECT_EQ(party_table[4].name[0], '\0');
    EXPECT_NE(log_text().find("Disbanding party: Fellows\n"), std::string::npos);

    // A member's lowers the counts and frees the guild of its master.
    EXPECT_EQ(erase_character("Member"), 1);
    EXPECT_EQ(party_table[5].members, 1);
    EXPECT_EQ(guild_table[2].members, 1);
    EXPECT_EQ(guild_table[2].master, 0);

    // The last member's ends the guild.
    EXPECT_EQ(erase_character("Chief"), 1);
    // Chief was both the last guild member and the owner of party 5, so one removal ends both.
    EXPECT_EQ(guild_table[2].name[0], '\0');
    EXPECT_EQ(party_table[5].name[0], '\0');
}

TEST_F(Expiry, TheRemovedCharactersArtifactGoesAndHisOtherThingsAreOrphaned)
{
    absent("Hoarder", 700, CHARACTER_EXPIRY_SECONDS + 5);
    int art = pop_object_slot(), plain = pop_object_slot();
    const artifact_type *a = &a_info[ART_EVENING_STAR];
    prepare_object(&o_list[art], find_kind_index(a->tval, a->sval));
    o_list[art].name1 = ART_EVENING_STAR;
    o_list[art].owner = 700;
    // The artifact is marked as existing, and its removal must bring that back to 0. The flask
    // stays an object and only changes its owner.
    a_info[ART_EVENING_STAR].existing = 1;
    prepare_object(&o_list[plain], find_kind_index(TV_FLASK, 0));
    o_list[plain].owner = 700;
    std::strcpy(player_notes[3].target, "Hoarder");
    std::strcpy(player_notes[3].text, "hello");
    std::strcpy(player_notes[4].target, "Someone");
    expire_inactive_characters();
    EXPECT_EQ(o_list[art].k_idx, 0);
    EXPECT_EQ(a_info[ART_EVENING_STAR].existing, 0);
    EXPECT_EQ(o_list[plain].owner, ORPHAN_OWNER);
    EXPECT_EQ(player_notes[3].target[0], '\0');
    EXPECT_STREQ(player_notes[4].target, "Someone");
    // The notes are global, so they are emptied for the tests that follow.
    std::memset(player_notes, 0, sizeof player_notes);
}

TEST_F(Expiry, SaveFilesByTheirBaseName)
{
    make_save("Mr__X_y");
    // The dot and the space both become underscores, so this name and the one with two spaces
    // below share the file Mr__X_y.
    delete_character_savefile("Mr. X_y");
    EXPECT_FALSE(save_exists("Mr__X_y"));

    // Another existing character's name maps to the same file: it stays.
    make_save("Mr__X_y");
    absent("Mr  X_y", 801, 10);
    delete_character_savefile("Mr. X_y");
    EXPECT_TRUE(save_exists("Mr__X_y"));
    EXPECT_NE(log_text().find("kept"), std::string::npos);

    // An empty name deletes nothing, not even the file of the empty base.
    make_save("PLAYER");
    // An empty name maps to the base PLAYER, so without a check of its own it would delete this
    // file.
    delete_character_savefile("");
    EXPECT_TRUE(save_exists("PLAYER"));
    // A missing file is no error.
    delete_character_savefile("Nobody");
}

TEST_F(Expiry, TheListOfTheSoonExpiring)
{
    player_type *admin = add_character("Admin");
    // Admin is in play but off the id table, which leaves just the four below for the list.
    remove_player_id_entry(admin->id);
    absent("Past", 901, CHARACTER_EXPIRY_SECONDS + 50);
    // Three days and 50 seconds are left; the 50 keep the count at 3 while the test runs.
    absent("Soon", 902, CHARACTER_EXPIRY_SECONDS - 3 * 86400 - 50);
    absent("Later", 903, CHARACTER_EXPIRY_SECONDS - 10 * 86400 - 50);
    absent("Never", 904, -1);
    forget_all();
    list_expiring_characters(1, 0);
    std::string s = told(1);
    EXPECT_NE(s.find("\xffoPlayers that are about to expire in 0 days:"), std::string::npos);
    EXPECT_NE(s.find("\xffrPlayer Past (accid 9) will expire in less than a day!"), std::string::npos);
    EXPECT_EQ(s.find("Soon"), std::string::npos);
    list_expiring_characters(1, 30);
    s = told(1);
    // The colour letter tells how near the end is: r under a day, y at 3 days, g at 10.
    EXPECT_NE(s.find("\xffyPlayer Soon (accid 9) will expire in 3 days!"), std::string::npos);
    EXPECT_NE(s.find("\xffgPlayer Later (accid 9) will expire in 10 days."), std::string::npos);
    EXPECT_EQ(s.find("Never"), std::string::npos);
    // Days far beyond any range are held to a bound, never overflowing.
    list_expiring_characters(1, 2000000000);
    s = told(1);
    EXPECT_NE(s.find("expire in 36500 days:"), std::string::npos);
    EXPECT_NE(s.find("Player Later"), std::string::npos);
    EXPECT_EQ(s.find("Never"), std::string::npos);
}

TEST_F(Expiry, StrippingSparesTheVictorysObjects)
{
    absent("Winner", 950, 10);
    int maul = pop_object_slot(), star = pop_object_slot();
    prepare_object(&o_list[maul], find_kind_index(TV_HAFTED, SV_HAFTED_DEEP_MAUL));
    o_list[maul].name1 = ART_GROND;
    o_list[maul].owner = 950;
    const artifact_type *a = &a_info[ART_EVENING_STAR];
    prepare_object(&o_list[star], find_kind_index(a->tval, a->sval));
    o_list[star].name1 = ART_EVENING_STAR;
    o_list[star].owner = 950;
    // Both objects belong to the same character, so the artifact decides what goes, not the owner.
    // He counts as one stripped player for the star he loses, and the maul stays.
    strip_true_artifacts();
    EXPECT_NE(o_list[maul].k_idx, 0);
    EXPECT_EQ(o_list[star].k_idx, 0);
    EXPECT_NE(log_text().find("Stripping player: Winner\nFinished true artifact stripping for 1 players.\n"),
              std::string::npos);
}

}  // namespace
