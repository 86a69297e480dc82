// Guilds: founding for the level and the gold, the key, members coming and
// going, the master, administrators' removals, and the id table following
// every step.
#include "core/enter_game.h"
#include "object/object_kind.h"
#include "object/tval.h"
#include "social_fixture.h"
#include "support/restored.h"

#include <vector>

namespace {

// The index of the key in the test's own kinds table; it must stay below max_k_idx.
constexpr int K_GUILD_KEY = 3;

// Founding a guild hands out a key, so these tests need an object kind for it. The fixture swaps
// in a table of its own in which the key is the only kind filled in, and hides the real k_info for
// the length of the test.
class Guild : public SocialWorld {
protected:
    std::vector<object_kind_type> kinds;
    // As a member it is built before SetUp replaces k_info and destroyed after TearDown has
    // cleared it.
    restored<object_kind_type *> kept_kinds{k_info};

    void SetUp() override
    {
        SocialWorld::SetUp();
        kinds.assign(MAX_K_IDX, object_kind_type{});
        kinds[K_GUILD_KEY].name_offset = 1;
        kinds[K_GUILD_KEY].tval = TV_KEY;
        kinds[K_GUILD_KEY].sval = SV_KEY_GUILD_HALL;
        kinds[K_GUILD_KEY].weight = 1;
        // k_info points into the vector's storage, so kinds must not grow or be reassigned while a
        // test runs.
        k_info = kinds.data();
        // Large enough for the key at 3 and for the filler kind at 4 that one test adds.
        max_k_idx = 8;
    }
    void TearDown() override
    {
        // The pointer is dropped while the vector still exists. The base teardown then runs
        // without any kinds, so a test should leave no objects behind that need them.
        k_info = nullptr;
        max_k_idx = 0;
        SocialWorld::TearDown();
    }

    // The defaults are exactly the least that founding asks for, level 30 and 2,000,000 gold, so a
    // single founding leaves the purse at 0.
    player_type *founder(const char *name, int lev = 30, int32_t au = 2000000)
    {
        player_type *p = add_character(name, lev);
        p->au = au;
        return p;
    }
    // The pvals of the guild keys in the pack.
    std::vector<int32_t> keys(const player_type *p)
    {
        std::vector<int32_t> out;
        for (int i = 0; i < INVEN_PACK; i++)
            if (p->inventory[i].k_idx == K_GUILD_KEY)
                out.push_back(p->inventory[i].pval);
        return out;
    }
    // The id table agrees with every character in play.
    void expect_entries_follow()
    {
        for (int i = 1; i <= NumPlayers; i++) {
            const hash_entry *e = entry(Players_real[i]);
            // A failed ASSERT leaves only this helper; the calling test carries on.
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->guild, Players_real[i]->guild) << Players_real[i]->name;
        }
    }
};

TEST_F(Guild, FoundingAsksLevelGoldANameAndASlot)
{
    struct founding_case {
        const char *name;
        int lev;
        int32_t au;
        const char *guild;
        // Each row fails on one point only. The level 29 character has 5,000,000 gold, so gold
        // cannot be the reason, and 1,999,999 is a single piece short.
        const char *said;
    } refused[] = {
        {"level 29", 29, 5000000, "Smiths", "You are not high enough level to start a guild."},
        {"1,999,999 gold", 30, 1999999, "Smiths", "You need 2,000,000 gold pieces to start a guild."},
        {"Neutral", 30, 2000000, "Neutral", "That's not a legal guild name."},
        {"empty name", 30, 2000000, "", "That's not a legal guild name."},
    };
    for (const founding_case &c : refused) {
        SCOPED_TRACE(c.name);
        // A fresh world makes the new Ann player 1 again, which the calls below rely on.
        start_afresh();
        player_type *p = founder("Ann", c.lev, c.au);
        EXPECT_EQ(found_guild(1, c.guild), 0);
        EXPECT_TRUE(heard(1, c.said));
        EXPECT_EQ(p->guild, 0);
        // A refusal must cost nothing: gold, membership and pack are as they were.
        EXPECT_EQ(p->au, c.au);
        EXPECT_TRUE(keys(p).empty());
    }

    start_afresh();
    player_type *ann = founder("Ann");
    // Bo belongs to no guild; he is there to hear the news that goes to everyone.
    add_character("Bo");
    ASSERT_EQ(found_guild(1, "Smiths"), 1);
    EXPECT_EQ(ann->guild, 1);
    EXPECT_EQ(ann->au, 0);
    EXPECT_EQ(keys(ann), std::vector<int32_t>{1});
    EXPECT_STREQ(guild_table[1].name, "Smiths");
    EXPECT_EQ(guild_table[1].master, ann->id);
    EXPECT_EQ(guild_table[1].members, 1);
    EXPECT_TRUE(heard(2, "A new guild 'Smiths' has been created."));
    expect_entries_follow();

    // The purse is refilled so that the next refusal is about membership and not about gold.
    ann->au = 2000000;
    EXPECT_EQ(found_guild(1, "Tanners"), 0);
    EXPECT_TRUE(heard(1, "You already belong to a guild!"));
    // Ann is in a guild and the name is taken too. The answer is about the name, so that check
    // comes before the one on membership.
    EXPECT_EQ(found_guild(1, "Smiths"), 0);
    EXPECT_TRUE(heard(1, "A guild by that name already exists."));

    // A slot counts as taken once it has members. Smiths holds slot 1, and slot 0 stands for no
    // guild, so this fills all that remain.
    for (int i = 2; i < MAX_GUILDS; i++)
        guild_table[i].members = 1;
    player_type *cy = founder("Cy");
    EXPECT_EQ(found_guild(3, "Tanners"), 0);
    EXPECT_TRUE(heard(3, "There aren't enough guild slots!"));
    EXPECT_EQ(cy->au, 2000000);
}

TEST_F(Guild, AKeyThatCannotBeCarriedTakesNoGold)
{
    player_type *ann = founder("Ann");
    // A full pack of things that do not stack with a key.
    kinds[4].name_offset = 1;
    kinds[4].tval = 80;
    for (int i = 0; i < INVEN_PACK; i++) {
        ann->inventory[i].k_idx = 4;
        ann->inventory[i].tval = 80;
        // Differing svals keep the fillers from stacking with one another, so every place in the
        // pack is really used.
        ann->inventory[i].sval = (uint8_t)i;
        ann->inventory[i].number = 1;
    }
    // The items were written straight into the pack, so the count has to be set by hand.
    ann->inven_cnt = INVEN_PACK;
    EXPECT_EQ(found_guild(1, "Smiths"), 0);
    // Failing to hand over the key must stop the founding before gold, membership or the guild's
    // slot is touched.
    EXPECT_EQ(ann->au, 2000000);
    EXPECT_EQ(ann->guild, 0);
    EXPECT_EQ(guild_table[1].members, 0);
    // The pack is emptied because the fillers' kind disappears with the table in TearDown.
    for (object_type &o : ann->inventory)
        o = object_type{};
    ann->inven_cnt = 0;
}

TEST_F(Guild, ADungeonMasterGetsASpareKey)
{
    player_type *ann = founder("Ann");
    player_type *dm = founder("Keeper");
    ASSERT_EQ(found_guild(1, "Smiths"), 1);
    dm->admin_dm = 1;
    // For a dungeon master, the name of an existing guild brings a spare key instead of the usual
    // refusal. The result is still 0, since nothing was founded, and he neither joins nor pays.
    EXPECT_EQ(found_guild(2, "Smiths"), 0);
    EXPECT_TRUE(heard(2, "Spare key created."));
    EXPECT_EQ(keys(dm), std::vector<int32_t>{1});
    EXPECT_EQ(dm->guild, 0);
    EXPECT_EQ(dm->au, 2000000);
    EXPECT_EQ(guild_table[1].members, 1);
    (void)ann;
}

TEST_F(Guild, MembersMastersAndDisbanding)
{
    player_type *ann = founder("Ann");
    player_type *bo = add_character("Bo");
    player_type *cy = add_character("Cy");
    player_type *dee = add_character("Dee");
    EXPECT_EQ(enlist_guild_member(2, "Cy"), 0);
    EXPECT_TRUE(heard(2, "You are not in a guild"));
    ASSERT_EQ(found_guild(1, "Smiths"), 1);
    ASSERT_EQ(enlist_guild_member(1, "Bo"), 1);
    EXPECT_TRUE(heard(2, "You've been added to 'Smiths'."));
    // Bo is a member by now, but membership alone does not let him add others.
    EXPECT_EQ(enlist_guild_member(2, "Cy"), 0);
    EXPECT_TRUE(heard(2, "Only the guildmaster or a dungeon wizard may add new members."));
    ASSERT_EQ(enlist_guild_member(1, "Cy"), 1);
    // Members already in the guild hear of a newcomer; Bo is the one listening here.
    EXPECT_TRUE(heard(2, "Cy has been added to Smiths."));
    EXPECT_EQ(enlist_guild_member(1, "Cy"), 0);
    EXPECT_TRUE(heard(1, "That player is already in a guild."));
    // Ann, Bo and Cy make 3. From here the count goes to 2 when Cy is removed, 1 when Ann leaves
    // and 0 when Bo does.
    EXPECT_EQ(guild_table[1].members, 3);
    expect_entries_follow();

    EXPECT_EQ(expel_guild_member(2, "Cy"), 0);
    EXPECT_TRUE(heard(2, "You must be the owner to delete someone."));

    // An administrator outside any guild removes a member of it.
    forget_all();
    dee->admin_wiz = 1;
    ASSERT_EQ(expel_guild_member(4, "Cy"), 1);
    EXPECT_EQ(cy->guild, 0);
    EXPECT_TRUE(heard(3, "You have been removed from the guild."));
    EXPECT_TRUE(heard(1, "Cy has been removed from the guild."));
    EXPECT_EQ(guild_table[1].members, 2);
    expect_entries_follow();
    // Guild 0 is nobody's: a guildless target is no member.
    EXPECT_EQ(expel_guild_member(4, "Cy"), 0);
    EXPECT_TRUE(heard(4, "You can only delete guild members."));
    // Dee and Cy both have guild 0, so merely comparing their guilds would call them fellow
    // members and take one off the count of slot 0.
    EXPECT_EQ(guild_table[0].members, 0);
    EXPECT_EQ(told(3), "");

    // The master leaves: leaderless.
    forget_all();
    leave_guild(1);
    EXPECT_EQ(ann->guild, 0);
    EXPECT_TRUE(heard(1, "You have been removed from your guild."));
    // Reading empties the messages, so the text is kept for both searches.
    std::string b = told(2);
    EXPECT_NE(b.find("Ann has left the guild."), std::string::npos);
    EXPECT_NE(b.find("The guild is currently leaderless"), std::string::npos);
    EXPECT_EQ(guild_table[1].master, 0);
    leave_guild(1);
    EXPECT_TRUE(heard(1, "You don't belong to a guild."));

    // The last one leaving disbands, and everybody is told.
    std::strcpy(guild_notes[0].name, "Smiths");
    // The note is tied to the guild by name, and disbanding must wipe it, or a later guild called
    // Smiths would inherit it.
    std::strcpy(guild_notes[0].text, "dues are due");
    forget_all();
    ASSERT_EQ(expel_guild_member(2, "Bo"), 0);   // not the master any more
    bo->admin_wiz = 1;
    ASSERT_EQ(expel_guild_member(2, "Bo"), 1);   // himself: he leaves
    EXPECT_EQ(bo->guild, 0);
    EXPECT_EQ(guild_table[1].members, 0);
    EXPECT_STREQ(guild_table[1].name, "");
    EXPECT_STREQ(guild_notes[0].text, "");
    EXPECT_TRUE(heard(3, "The guild \xffr'\xffySmiths\xffr'\xffg no longer exists."));
    expect_entries_follow();
}

TEST_F(Guild, ARemovedMasterIsMasterNoMore)
{
    player_type *ann = founder("Ann");
    player_type *bo = add_character("Bo");
    add_character("Wiz")->admin_wiz = 1;
    ASSERT_EQ(found_guild(1, "Smiths"), 1);
    ASSERT_EQ(enlist_guild_member(1, "Bo"), 1);
    // Removing the master clears the master field but leaves the guild and its other member in
    // place.
    ASSERT_EQ(expel_guild_member(3, "Ann"), 1);
    EXPECT_EQ(guild_table[1].master, 0);
    EXPECT_EQ(ann->guild, 0);
    EXPECT_EQ(bo->guild, 1);
    // Back in as a member, Ann is no master to add anybody.
    ASSERT_EQ(enlist_guild_member(3, "Ann"), 0);   // the wizard is in no guild
    // Adding members takes both a right and a guild to add them to: the wizard outside any guild
    // was refused, while Bo is now a wizard and a member.
    bo->admin_wiz = 1;
    ASSERT_EQ(enlist_guild_member(2, "Ann"), 1);
    // Ann returns with the same id she had as master. Had the field kept that id, she would be in
    // charge again and this call would succeed.
    EXPECT_EQ(enlist_guild_member(1, "Wiz"), 0);
    EXPECT_TRUE(heard(1, "Only the guildmaster or a dungeon wizard may add new members."));
    expect_entries_follow();
}

} // namespace
