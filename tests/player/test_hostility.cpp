// Hostility and ignore lists under the three player-killing rules: who may
// declare it, the "/pkill" wish, party nodes, and "/ignore".
#include "data/config.h"
#include "player/party_commands.h"
#include "social_fixture.h"

namespace {

// The player-killing rule is a global setting, so each test sets cfg.use_pk_rules itself where the
// outcome depends on it.
class Hostility : public SocialWorld {};

TEST_F(Hostility, WhoMayDeclareUnderEachRule)
{
    player_type *ann = add_character("Ann");
    player_type *bo = add_character("Bo");
    struct rule_case {
        const char *name;
        int rule;
        // Under rule 1 PKILL_ALLOWED is the flag that decides: the wish alone is refused. Under
        // rule 2 even both flags together do not help.
        uint16_t pkill;
        // Exception 1 opens hostility under rules 1 and 2 with no pkill flag at all.
        uint8_t exception;
        int result;
        const char *said;
    } cases[] = {
        {"rule 0", 0, 0, 0, 1, "You are now hostile toward Bo."},
        {"rule 1 without the wish", 1, 0, 0, 0, "You may not be hostile to other players."},
        {"rule 1 wished but still counting", 1, PKILL_WISH, 0, 0,
         "You may not be hostile to other players."},
        {"rule 1 after the countdown", 1, PKILL_WISH | PKILL_ALLOWED, 0, 1,
         "You are now hostile toward Bo."},
        {"rule 1 with exception 1", 1, 0, 1, 1, "You are now hostile toward Bo."},
        {"rule 2", 2, PKILL_WISH | PKILL_ALLOWED, 0, 0, "You may not be hostile to other players."},
        {"rule 2 with exception 1", 2, 0, 1, 1, "You are now hostile toward Bo."},
    };
    for (const rule_case &c : cases) {
        SCOPED_TRACE(c.name);
        cfg.use_pk_rules = (int8_t)c.rule;
        ann->pkill = c.pkill;
        ann->pvpexception = c.exception;
        EXPECT_EQ(declare_hostility(1, "Bo"), c.result);
        EXPECT_TRUE(heard(1, c.said));
        // Hostility goes one way: a declaration by player 1 puts nothing on player 2's side.
        EXPECT_EQ(is_hostile_to(1, 2), c.result == 1);
        EXPECT_FALSE(is_hostile_to(2, 1));
        // Without this, the next accepted row would be told that she is already hostile toward Bo.
        free_hostile_list(&ann->hostile);
    }

    // The table ended on rule 2 with exception 1; both are reset so that the plain rule 0 applies
    // below.
    cfg.use_pk_rules = 0;
    ann->pvpexception = 0;
    EXPECT_EQ(declare_hostility(1, "Ann"), 0);
    EXPECT_TRUE(heard(1, "You cannot be hostile toward yourself."));
    ASSERT_EQ(declare_hostility(1, "Bo"), 1);
    EXPECT_EQ(declare_hostility(1, "Bo"), 0);
    EXPECT_TRUE(heard(1, "You are already hostile toward Bo."));
    EXPECT_EQ(drop_hostility(1, "Bo"), 1);
    EXPECT_TRUE(heard(1, "No longer hostile toward Bo."));
    EXPECT_FALSE(is_hostile_to(1, 2));
    EXPECT_EQ(drop_hostility(1, "Bo"), 0);
    // Dropping a hostility that does not exist returns 0 without a word.
    EXPECT_EQ(told(1), "");

    // Members of one party are never enemies.
    ASSERT_EQ(found_party(1, "Pair"), 1);
    ASSERT_EQ(enlist_party_member(1, "Bo"), 1);
    forget_all();
    EXPECT_EQ(declare_hostility(1, "Bo"), 0);
    EXPECT_TRUE(heard(1, "Bo is in your party!"));

    ann->inval = 1;
    // Bo is still in her party, yet the answer is about validation, so that check comes before the
    // one on parties.
    EXPECT_EQ(declare_hostility(1, "Bo"), 0);
    EXPECT_TRUE(heard(1, "Your account needs to be validated in order to fight other players."));
    (void)bo;
}

TEST_F(Hostility, PlayerFightExceptionsTwoAndThree)
{
    player_type *ann = add_character("Ann");
    add_character("Bo");
    cfg.use_pk_rules = 0;
    ann->pvpexception = 2;
    // Rule 0 would let anybody declare, so it is exception 2 that refuses here.
    EXPECT_EQ(declare_hostility(1, "Bo"), 0);
    EXPECT_EQ(ann->hostile, nullptr);
    // Exception 3 dies of it, but the death is the game tick's to carry out.
    ann->pvpexception = 3;
    // A healthy starting value shows that the -3 below was set by the call.
    ann->chp = 50;
    EXPECT_EQ(declare_hostility(1, "Bo"), 0);
    EXPECT_STREQ(ann->died_from, "adrenaline poisoning");
    EXPECT_EQ(ann->chp, -3);
    EXPECT_EQ(ann->deathblow, 0);
    EXPECT_EQ(ann->energy, -666);
    EXPECT_EQ(ann->death, 1);
    EXPECT_EQ(ann->hostile, nullptr);
    // Nobody is taken out of the game inside the call, so ann still points to a valid record for
    // the caller.
    EXPECT_EQ(NumPlayers, 2);
}

TEST_F(Hostility, PkillWishCountdownAndSwitchingOff)
{
    player_type *ann = add_character("Ann");
    add_character("Bo");
    cfg.use_pk_rules = 0;
    // A wish and a running countdown left from before are wiped when the server does not offer
    // /pkill.
    ann->pkill = PKILL_WISH;
    ann->tim_pkill = 5;
    toggle_pkill(1, 200);
    EXPECT_TRUE(heard(1, "/pkill is not available on this server. Be pacifist."));
    EXPECT_EQ(ann->pkill, 0);
    EXPECT_EQ(ann->tim_pkill, 0);

    cfg.use_pk_rules = 1;
    toggle_pkill(1, 200);
    EXPECT_TRUE(heard(1, "You wish to kill other players"));
    EXPECT_EQ(ann->pkill, PKILL_WISH | PKILL_SWITCHED);
    // The second argument becomes the length of the countdown; permission is not given yet.
    EXPECT_EQ(ann->tim_pkill, 200);
    // The upkeep counts the countdown down and then allows it.
    ann->pkill |= PKILL_ALLOWED;
    ASSERT_EQ(declare_hostility(1, "Bo"), 1);
    // Switching off takes away the wish and the permission together, starts a countdown of its own
    // and clears the hostilities already declared. PKILL_SWITCHED is set either way.
    toggle_pkill(1, 10);
    EXPECT_TRUE(heard(1, "You do not wish to kill other players"));
    EXPECT_EQ(ann->pkill, PKILL_SWITCHED);
    EXPECT_EQ(ann->tim_pkill, 10);
    EXPECT_EQ(ann->hostile, nullptr);
}

TEST_F(Hostility, PartyNodesCoverMembersOnly)
{
    cfg.use_pk_rules = 0;
    add_character("Ann");
    add_character("Bo");
    add_character("Cy");
    player_type *dee = add_character("Dee");
    ASSERT_EQ(found_party(2, "Wardens"), 1);
    ASSERT_EQ(enlist_party_member(2, "Cy"), 1);
    // The number is kept because disband_party takes the party's index and not its name.
    int wardens = Players_real[2]->party;
    forget_all();
    // The beginning of a party's name is enough to find it: "Ward" gives Wardens.
    ASSERT_EQ(declare_hostility(1, "Ward"), 1);
    EXPECT_TRUE(heard(1, "You are now hostile toward party 'Wardens'."));
    EXPECT_EQ(declare_hostility(1, "Wardens"), 0);
    EXPECT_TRUE(heard(1, "You are already hostile toward party 'Wardens'."));
    EXPECT_TRUE(is_hostile_to(1, 2));
    EXPECT_TRUE(is_hostile_to(1, 3));
    // Dee is in no party, so a node for the party must not reach her.
    EXPECT_FALSE(is_hostile_to(1, 4));

    // A node 0 or one beyond the table names no party: never the partyless.
    for (int32_t id : {0, -MAX_PARTIES, -70000}) {
        SCOPED_TRACE(id);
        // Negative ids stand for parties, and -MAX_PARTIES is the first one past the table. The 0
        // at the end is the party of someone who has none, and it must match none of these nodes.
        EXPECT_FALSE(hostile_node_covers(id, dee->id, 0));
        // The list owns its nodes: free_hostile_list below releases this one.
        dee->hostile = new hostile_type{id, nullptr};
        EXPECT_FALSE(is_hostile_to(4, 1));
        free_hostile_list(&dee->hostile);
    }

    EXPECT_EQ(drop_hostility(1, "Wardens"), 1);
    EXPECT_TRUE(heard(1, "No longer hostile toward party 'Wardens'."));
    EXPECT_FALSE(is_hostile_to(1, 2));

    // Disbanding takes the party's nodes away from everybody in play.
    ASSERT_EQ(declare_hostility(1, "Wardens"), 1);
    // Dee's ignore list holds a node for the same party, so disbanding has to clean both kinds of
    // list.
    ASSERT_TRUE(toggle_ignore(4, "Wardens"));
    disband_party(wardens);
    EXPECT_EQ(Players_real[1]->hostile, nullptr);
    EXPECT_EQ(dee->ignore_list, nullptr);
}

TEST_F(Hostility, IgnoreListToggles)
{
    add_character("Ann");
    add_character("Bo");
    add_character("Cy");
    ASSERT_EQ(found_party(3, "Loud"), 1);
    forget_all();

    EXPECT_FALSE(toggle_ignore(1, ""));
    EXPECT_TRUE(heard(1, "Usage: /ignore foobar"));
    EXPECT_FALSE(toggle_ignore(1, "Ann"));
    EXPECT_TRUE(heard(1, "You cannot ignore yourself."));

    EXPECT_TRUE(toggle_ignore(1, "Bo"));
    EXPECT_TRUE(heard(1, "You aren't hearing Bo any more."));
    // Ignoring works in one direction; Bo still hears Ann.
    EXPECT_TRUE(ignores_player(1, 2));
    EXPECT_FALSE(ignores_player(2, 1));
    EXPECT_TRUE(toggle_ignore(1, "Bo"));
    EXPECT_TRUE(heard(1, "Now listening to Bo again."));
    EXPECT_FALSE(ignores_player(1, 2));

    EXPECT_TRUE(toggle_ignore(1, "Loud"));
    EXPECT_TRUE(heard(1, "You aren't hearing party 'Loud' any more."));
    // Naming a party silences its members: Cy is ignored although his own name was never given.
    EXPECT_TRUE(ignores_player(1, 3));
    // The party channel skips him.
    party_broadcast_unignored(3, Players_real[3]->party, "%s", "shout");
    EXPECT_TRUE(heard(3, "shout"));
    // Ann is put into the party by hand, so that only her ignore list can be the reason she misses
    // the second shout.
    Players_real[1]->party = Players_real[3]->party;
    party_broadcast_unignored(3, Players_real[3]->party, "%s", "shout");
    EXPECT_FALSE(heard(1, "shout"));
    Players_real[1]->party = 0;
    EXPECT_TRUE(toggle_ignore(1, "Loud"));
    EXPECT_TRUE(heard(1, "Now listening to party 'Loud' again."));

    // Players of other servers: a name, '@' and a decimal server number.
    for (const char *text : {"Bo@", "Bo@x", "Bo@-1", "Bo@12abc", "Bo@99999",
                             "Bo@999999999999999999999", "Bo@3"}) {
        SCOPED_TRACE(text);
        // Most of these are malformed: no number, a letter, a minus sign, trailing letters, or 21
        // nines, more than 64 bits can hold. "Bo@3" is well formed but names nobody known, and it
        // gets the same answer.
        EXPECT_FALSE(toggle_ignore(1, text));
        EXPECT_TRUE(heard(1, std::string("Could not find ") + text + " in the world"));
    }
    // None of the failed attempts may leave a node behind.
    EXPECT_EQ(Players_real[1]->remote_ignore_list, nullptr);
}

} // namespace
