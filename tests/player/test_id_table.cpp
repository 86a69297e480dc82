/*
 * Checks the table of character entries kept by id: adding and removing them, lookups by id, name
 * and account, updates of single fields, and the search for a free id. An entry's chain is given
 * by the low eight bits of its id, with newer entries in front, and many ids below are picked to
 * share or order chains, because a lookup by name returns the first match in table order. The
 * chains and next_character_id are globals, so the fixture resets the counter before each test and
 * empties the chains after it. Checks on printed warnings run in a child process, and the account
 * test works in a temporary directory.
 */
#include "core/memory.h"
#include "player/account.h"
#include "player/id_table.h"
#include "support/fixtures.h"

#include <ctime>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class IdTable : public ::testing::Test {
protected:
    void SetUp() override { next_character_id = 1; }
    void TearDown() override
    {
        // Removal takes the first entry with the given id, which for head->id is the head itself,
        // so every round shortens the chain and the loop ends even with duplicate ids.
        for (auto &head : player_id_buckets)
            while (head)
                remove_player_id_entry(head->id);
    }
};

// The default last-seen time is deliberately not 0, since 0 marks a character as exempt.
void add(const char *name, int32_t id, uint32_t account = 1, time_t laston = 1000)
{
    add_player_id_entry(name, id, account, 0, 0, 0, 1, 0, 0, 0, laston);
}

std::vector<int32_t> account_ids(uint32_t account, int *count)
{
    int32_t *ids = nullptr;
    // The returned count stops at 8 for a single account, but the array holds every match, so the
    // two sizes can differ.
    int n = list_account_characters(&ids, account);
    *count = n;
    std::vector<int32_t> out;
    if (!ids)
        return out;
    // The real length is counted in the table itself, because releasing the array needs the size
    // it was allocated with. Ten matches mean a count of 8 but 10 * 4 = 40 bytes. Account 0
    // matches every entry.
    int total = 0;
    for (int i = 0; i < PLAYER_ID_BUCKETS; i++)
        for (hash_entry *e = player_id_buckets[i]; e; e = e->next)
            if (!account || e->account == account)
                total++;
    out.assign(ids, ids + total);
    mem_release(ids, total * (int32_t)sizeof(int32_t));
    return out;
}

TEST_F(IdTable, QueriesByIdAndTheirSentinels)
{
    add_player_id_entry("Hero", 300, 7, 3, 5, 0x08, 42, 0x1234, 9, -2, 5555);
    // Values wider than a field are narrowed to it.
    add_player_id_entry("Wide", 301, 7, 0x103, 0x205, 0x1FF, 300, 0x12345, 0x1FF, 0x18000, 1);

    hash_entry *e = lookup_player(300);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->name, "Hero");
    EXPECT_EQ(player_id_account(300), 7);
    EXPECT_STREQ(player_id_name(300), "Hero");
    EXPECT_EQ(player_id_party(300), 0x1234);
    EXPECT_EQ(player_id_level(300), 42);
    // The class sits in the high byte and the race in the low one: class 5 and race 3 give 0x0503.
    EXPECT_EQ(player_id_race_class(300), 0x0503);
    EXPECT_EQ(player_id_laston(300), 5555);
    EXPECT_EQ(player_id_mode(300), 0x08);
    EXPECT_EQ(e->guild, 9);
    EXPECT_EQ(e->quest, -2);

    // Only the low bits survive: 0x103 and 0x205 become 3 and 5, level 300 becomes 44, party
    // 0x12345 becomes 0x2345, and quest 0x18000 becomes -32768.
    EXPECT_EQ(player_id_race_class(301), 0x0503);
    EXPECT_EQ(player_id_mode(301), 0xFF);
    EXPECT_EQ(player_id_level(301), 300 & 0xFF);
    EXPECT_EQ(player_id_party(301), 0x2345);
    EXPECT_EQ(lookup_player(301)->quest, (int16_t)0x8000);

    // 44 shares Hero's chain (300 & 0xFF) but is not there.
    for (int32_t id : {44, 0, -1, 65537}) {
        EXPECT_EQ(lookup_player(id), nullptr) << id;
        EXPECT_EQ(player_id_account(id), -1);
        EXPECT_EQ(player_id_name(id), nullptr);
        EXPECT_EQ(player_id_party(id), -1);
        EXPECT_EQ(player_id_level(id), 255);
        EXPECT_EQ(player_id_race_class(id), 0xFFFF);
        EXPECT_EQ(player_id_laston(id), -1);
        // A missing entry and a stored mode of 0xFF look the same to this query; callers that must
        // tell them apart need lookup_player.
        EXPECT_EQ(player_id_mode(id), 255);
    }
}

TEST_F(IdTable, NamesAreFoundInTableOrder)
{
    add("Same", 300);     // chain 44
    add("Same", 5);       // chain 5: earlier in table order
    add("Other", 44);     // chain 44, ahead of the first "Same"
    // The chains are searched from the first upwards, so id 5 in chain 5 is met before id 300 in
    // chain 44, although it was added later.
    EXPECT_EQ(lookup_player_id("Same"), 5);
    EXPECT_EQ(lookup_player_id("Other"), 44);
    EXPECT_EQ(lookup_player_id("same"), 0) << "names are compared exactly";
    EXPECT_EQ(lookup_player_id("Nobody"), 0);
    EXPECT_EQ(lookup_player_id(nullptr), 0);

    // A newer entry under an id stands before the older one.
    add("Newer", 5);
    EXPECT_STREQ(player_id_name(5), "Newer");
    // One call removes one entry, the newest under the id, and the older one comes to light again.
    remove_player_id_entry(5);
    EXPECT_STREQ(player_id_name(5), "Same");
    remove_player_id_entry(5);
    EXPECT_EQ(player_id_name(5), nullptr);
    remove_player_id_entry(5);      // nothing left to remove
    EXPECT_EQ(lookup_player_id("Same"), 300);
}

TEST_F(IdTable, RemovingByNameRemovesEveryEntryOfIt)
{
    add("Gone", 3);
    // 259 & 0xFF is 3, so two entries to be removed stand next to each other in one chain, where
    // careless unlinking would skip the second.
    add("Gone", 259);     // same chain as 3
    add("Gone", 77);
    add("Stay", 4);
    add("Stay", 261);
    remove_player_id_by_name("Gone");
    EXPECT_EQ(lookup_player_id("Gone"), 0);
    EXPECT_EQ(lookup_player_id("Stay"), 4);
    EXPECT_EQ(lookup_player(261)->id, 261);
    remove_player_id_by_name("Nobody");
    remove_player_id_by_name(nullptr);

    // An entry with id 0 ends the removal at once.
    add("Zero", 0);
    remove_player_id_by_name("Zero");
    // The lookup by name also answers 0 when there is no such name, so an entry with id 0 cannot
    // be told from a miss and stays.
    EXPECT_NE(lookup_player(0), nullptr);
}

TEST_F(IdTable, AnAccountListsAtMostEightCharacters)
{
    // Ids 100 to 109 fall into chains 100 to 109, which is why the list comes out in rising order.
    for (int i = 0; i < 10; i++)
        add(("C" + std::to_string(i)).c_str(), 100 + i, 3);
    add("Else", 50, 4);
    int n = 0;
    auto ids = account_ids(3, &n);
    EXPECT_EQ(n, 8);
    ASSERT_EQ(ids.size(), 10u);
    EXPECT_EQ(ids[0], 100);
    EXPECT_EQ(ids[9], 109);
    ids = account_ids(4, &n);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(ids, std::vector<int32_t>{50});
    account_ids(0, &n);
    EXPECT_EQ(n, 11) << "the whole table for the state writer";

    // The pointer starts out as something other than null, to show that the call itself clears it
    // when nothing matches.
    int32_t *none = (int32_t *)1;
    EXPECT_EQ(list_account_characters(&none, 9), 0);
    EXPECT_EQ(none, nullptr);
}

TEST_F(IdTable, RefreshCopiesOneFieldOfTheCharacterInPlay)
{
    add("Hero", 10, 1, 1000);
    add("Exempt", 11, 1, 0);
    time_t before = time(nullptr);
    // The value passed for this field is not used: the entry gets the current time, not the 0
    // given here.
    refresh_player_id_entry(10, PLAYER_ID_LASTON, 0);
    EXPECT_GE(player_id_laston(10), before);
    refresh_player_id_entry(11, PLAYER_ID_LASTON, 0);
    EXPECT_EQ(player_id_laston(11), 0) << "an exempt character stays exempt";

    refresh_player_id_entry(10, PLAYER_ID_LEVEL, 35);
    refresh_player_id_entry(10, PLAYER_ID_PARTY, 500);
    refresh_player_id_entry(10, PLAYER_ID_GUILD, 12);
    refresh_player_id_entry(10, PLAYER_ID_QUEST, 77);
    hash_entry *e = lookup_player(10);
    EXPECT_EQ(e->level, 35);
    EXPECT_EQ(e->party, 500);
    EXPECT_EQ(e->guild, 12);
    EXPECT_EQ(e->quest, 77);
    // Unknown field kinds are ignored, as is an id without an entry below.
    for (int kind : {-1, 5, 1000})
        refresh_player_id_entry(10, kind, 1);
    refresh_player_id_entry(99, PLAYER_ID_LEVEL, 1);
    EXPECT_EQ(e->level, 35);
    EXPECT_EQ(e->party, 500);
}

TEST_F(IdTable, LastSeenStampsAndModeRepairs)
{
    add("Hero", 10, 1, 1000);
    // 267 & 0xFF is 11, so the name search meets id 10 first.
    add("Hero", 267, 1, 1000);     // a second entry under another id, a later chain
    add("Twin", 10, 1, 1000);      // a second entry under the same id
    // The name is only used to find an id, and the stamp then goes to every entry under that id.
    // Twin is stamped along with Hero, while the other Hero under 267 is left alone.
    stamp_laston_by_name("Hero", true);
    EXPECT_EQ(lookup_player(10)->laston, 0);
    EXPECT_EQ(lookup_player(10)->next->laston, 0) << "every entry of the id";
    EXPECT_EQ(player_id_laston(267), 1000);
    time_t before = time(nullptr);
    // Unlike a refresh, this stamp also replaces a 0, so it can end an exemption.
    stamp_laston_by_name("Hero", false);
    EXPECT_GE(player_id_laston(10), before);
    stamp_laston_by_name("Nobody", true);

    auto r = run_in_child([] {
        // The first call repairs the mode and prints a line; the second finds it right already,
        // and id 999 has no entry, so both are silent. The printed name comes from the table, not
        // from the argument.
        fix_player_id_mode("ignored", 10, 0, 0, 0, 0x08, 0, 0, 0, 0, 0);
        fix_player_id_mode("ignored", 10, 0, 0, 0, 0x08, 0, 0, 0, 0, 0);
        fix_player_id_mode("ignored", 999, 0, 0, 0, 0x08, 0, 0, 0, 0, 0);
        // The child's changes are lost to the parent, so the mode is handed back as the exit
        // status, where 0x08 fits.
        _exit(player_id_mode(10));
    });
    EXPECT_EQ(r.status, 0x08);
    EXPECT_EQ(r.out, "hash_entry: fixing mode of Twin.\n");
}

TEST_F(IdTable, MessyLookupPrefersTheCharacterInPlay)
{
    add("Hero", 10);
    add("Hero", -4);      // a non-positive id is passed over
    add("Solo", 20);
    // One character per case: Hero's id in play differs from the table's, Solo has no valid id
    // yet, and Newbie is missing from the table.
    const in_play_character_type in_play[] = {{11, 1, "Hero"}, {0, 1, "Solo"}, {30, 1, "Newbie"}};
    auto r = run_in_child([&] {
        int32_t hero = lookup_player_id_messy("Hero", in_play, 3);
        int32_t solo = lookup_player_id_messy("Solo", in_play, 3);
        int32_t newbie = lookup_player_id_messy("Newbie", in_play, 3);
        int32_t away = lookup_player_id_messy("Hero", nullptr, 0);
        // A positive id in play wins over the table (11, not 10), an id of 0 falls back to the
        // table (20), and with nobody in play the table alone decides (10).
        _exit(hero == 11 && solo == 20 && newbie == 30 && away == 10 ? 0 : 1);
    });
    EXPECT_EQ(r.status, 0);
    // Newbie brings no warning, as there is no table id to disagree with.
    EXPECT_EQ(r.out, "$ID-WARNING$ Player Hero has hash id 10 but character id 11.\n"
                     "$ID-WARNING$ Player Solo has hash id 20 but character id 0.\n");
}

TEST_F(IdTable, FreeIdsWrapAroundAndRunOut)
{
    add("A", 1);
    EXPECT_EQ(next_free_character_id(), 2);
    EXPECT_EQ(next_character_id, 3);

    // All ids from the counter upwards taken, 7 free below it.
    for (int32_t id = 65530; id <= MAX_CHARACTER_ID; id++)
        add("High", id);
    for (int32_t id = 2; id <= 6; id++)
        add("Low", id);
    next_character_id = 65530;
    // The search runs from 65530 to the highest id, starts over at 1 and passes the taken ids 1 to
    // 6. The counter is then left one beyond the id handed out.
    EXPECT_EQ(next_free_character_id(), 7);
    EXPECT_EQ(next_character_id, 8);

    struct {
        int32_t counter;
        int32_t expect;
    } damaged[] = {{0, 7}, {-100, 7}, {70000, 7}};
    // A counter outside the valid range is treated as the start of the ids. Handing out an id adds
    // no entry, so 7 is still free each time.
    for (auto &c : damaged) {
        next_character_id = c.counter;
        EXPECT_EQ(next_free_character_id(), c.expect) << c.counter;
        EXPECT_EQ(next_character_id, 8);
    }

    // Every id taken: 0, the counter left as it was.
    for (int32_t id = 7; id < 65530; id++)
        add("Fill", id);
    next_character_id = 123;
    // 0 is never a valid new id, so it can report that the table is full.
    EXPECT_EQ(next_free_character_id(), 0);
    EXPECT_EQ(next_character_id, 123);
}

// Runs in the accounts file's working directory.
TEST_F(IdTable, LostPlayersAreThoseWhoseAccountIsGone)
{
    temp_dir dir;
    char old_cwd[4096];
    ASSERT_NE(getcwd(old_cwd, sizeof old_cwd), nullptr);
    ASSERT_EQ(chdir(dir.path.c_str()), 0);

    add("Kept", 10, 1);
    add("Second", 11, 2);
    add("Second", 267, 2);     // same chain as 11
    add("Removed", 12, 3);

    // Being static, the vector can be used by tell without a capture.
    static std::vector<std::string> told;
    auto tell = [](int Ind, const char *text) { told.push_back(std::to_string(Ind) + ":" + text); };

    // Without a readable accounts file nothing is removed.
    told.clear();
    // -1 tells a failed read apart from 0 removals. Without this case a missing file would make
    // every character look lost.
    EXPECT_EQ(purge_lost_player_ids(4, tell), -1);
    EXPECT_EQ(told, std::vector<std::string>{"4:Cannot read the accounts file: no lost players removed"});
    EXPECT_STREQ(player_id_name(11), "Second");

    // Accounts are numbered from here, so Anna, Cara and Dirk get 1, 2 and 3, the account numbers
    // given to the entries above.
    next_account_id = 1;
    account_record_type *a = account_open("Anna", "a", false);
    ASSERT_NE(a, nullptr);
    account_release(a);
    a = account_open("Cara", "c", false);     // id 2: the account of both Second entries
    ASSERT_NE(a, nullptr);
    account_release(a);
    a = account_open("Dirk", "d", false);
    ASSERT_NE(a, nullptr);
    // Dirk's record stays in the file; the flag alone makes his characters count as lost.
    a->flags |= ACC_REMOVED;
    ASSERT_TRUE(account_store_record(a, false));
    account_release(a);

    told.clear();
    EXPECT_EQ(purge_lost_player_ids(4, tell), 1);
    EXPECT_EQ(told, std::vector<std::string>{"4:Lost player: Removed"});
    EXPECT_EQ(player_id_name(12), nullptr);
    EXPECT_STREQ(player_id_name(10), "Kept");
    EXPECT_STREQ(player_id_name(267), "Second");
    EXPECT_NE(read_file("quorvex.log").find("Lost player: Removed\n"), std::string::npos);

    // The old directory is restored before dir goes out of scope at the end of the test.
    EXPECT_EQ(chdir(old_cwd), 0);
}

} // namespace
