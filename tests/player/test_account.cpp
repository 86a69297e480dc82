#include "core/memory.h"
#include "player/account.h"
#include "player/id_table.h"
#include "support/fixtures.h"

#include <algorithm>
#include <crypt.h>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Every test runs in a fresh working directory, where the accounts file lives.
class Accounts : public ::testing::Test {
protected:
    temp_dir dir;
    std::string old_cwd;

    void SetUp() override
    {
        char buf[4096];
        ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
        old_cwd = buf;
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
        next_account_id = 1;
    }
    void TearDown() override
    {
        EXPECT_EQ(chdir(old_cwd.c_str()), 0);
        for (auto &head : player_id_buckets)
            while (head)
                remove_player_id_entry(head->id);
    }
};

std::string hash_of(const char *password, const char *name)
{
    crypt_data data{};
    const char *h = crypt_rn(password, name, &data, sizeof data);
    return h ? h : "";
}

// One record as the file holds it.
std::string raw_record(uint32_t id, uint16_t flags, const std::string &name, const std::string &pass)
{
    std::string b(56, '\0');
    for (int i = 0; i < 4; i++)
        b[i] = (char)(id >> (8 * i) & 0xFF);
    b[4] = (char)(flags & 0xFF);
    b[5] = (char)(flags >> 8);
    b.replace(6, name.size(), name);
    b.replace(36, pass.size(), pass);
    return b;
}

struct file_record {
    uint32_t id;
    uint16_t flags;
    std::string name;
    std::string pass;
};

std::vector<file_record> read_records(const std::string &path, size_t *tail = nullptr)
{
    std::string data = read_file(path);
    std::vector<file_record> out;
    size_t i = 0;
    for (; i + 56 <= data.size(); i += 56) {
        const unsigned char *b = (const unsigned char *)data.data() + i;
        file_record r;
        r.id = b[0] | b[1] << 8 | b[2] << 16 | (uint32_t)b[3] << 24;
        r.flags = (uint16_t)(b[4] | b[5] << 8);
        r.name = std::string((const char *)b + 6, strnlen((const char *)b + 6, 30));
        r.pass = std::string((const char *)b + 36, strnlen((const char *)b + 36, 20));
        out.push_back(r);
    }
    if (tail)
        *tail = data.size() - i;
    return out;
}

// Opens with a password and gives back the id, 0 when refused.
uint32_t login(const char *name, const char *password, const char **why = nullptr)
{
    account_record_type *a = account_open(name, password, false, why);
    if (!a)
        return 0;
    uint32_t id = a->id;
    EXPECT_EQ(std::string(a->pass, 20), std::string(20, '\0')) << "hash left in the copy";
    account_release(a);
    return id;
}

void set_flags(const char *name, uint16_t flags)
{
    account_record_type *a = account_open(name, nullptr, true);
    ASSERT_NE(a, nullptr);
    a->flags = flags;
    ASSERT_TRUE(account_store_record(a, false));
    account_release(a);
}

TEST_F(Accounts, FirstLoginCreatesTheRecordAndLaterLoginsCheckThePassword)
{
    EXPECT_EQ(login("Alice", "secret"), 1u);
    EXPECT_EQ(next_account_id, 2);
    EXPECT_EQ(read_file("quorvex.acc"), raw_record(1, 0x0009, "Alice", hash_of("secret", "Alice")));
    EXPECT_NE(read_file("quorvex.log").find("Generated new account file\n"), std::string::npos);

    EXPECT_EQ(login("Alice", "secret"), 1u);
    EXPECT_EQ(login("Alice", "secreT"), 0u);
    EXPECT_EQ(login("Alice", ""), 0u);
    EXPECT_EQ(login("alice", "secret"), 2u) << "names are compared exactly";

    // A lookup without password keeps the hash only when asked to.
    account_record_type *kept = account_open("Alice", nullptr, true);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(std::string(kept->pass), hash_of("secret", "Alice"));
    EXPECT_EQ(kept->flags, 0x0009);
    account_release(kept);
    account_record_type *plain = account_open("Alice", nullptr, false);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->pass[0], '\0');
    account_release(plain);
    EXPECT_EQ(account_open("Nobody", nullptr, true), nullptr);
    EXPECT_EQ(read_records("quorvex.acc").size(), 2u);

    account_record_type *by_name = account_find_by_name("Alice");
    ASSERT_NE(by_name, nullptr);
    EXPECT_EQ(std::string(by_name->pass), hash_of("secret", "Alice"));
    account_release(by_name);
    account_record_type *by_id = account_find_by_id(1);
    ASSERT_NE(by_id, nullptr);
    EXPECT_STREQ(by_id->name, "Alice");
    EXPECT_EQ(by_id->pass[0], '\0');
    account_release(by_id);
}

// Names for which the platform's hashing fails give the same failure text for
// every password; such an account must never be made nor opened.
TEST_F(Accounts, NamesThatCannotBeHashedAreRefused)
{
    const char *hash_reason =
        "This account name cannot be used: its first two characters must be letters, digits, '.' or '/'.";
    struct {
        const char *name;
        const char *why;
    } cases[] = {
        {"B", hash_reason},
        {"", hash_reason},
        {"B ob", hash_reason},
        {"A_x", hash_reason},
        {"A-x", hash_reason},
        {"A\xe9x", hash_reason},
        {"$1$abcdefgh", hash_reason},     // would pick another scheme, longer than the field
        {"_abcdefgh", hash_reason},       // a costly scheme the name would choose
        {"$5$rounds=999999999$abc", hash_reason},
        {"Abcdefghijabcdefghijabcdefghij", "Account names may be at most 29 characters long."},
    };
    for (auto &c : cases) {
        const char *why = nullptr;
        EXPECT_EQ(login(c.name, "pw", &why), 0u) << c.name;
        EXPECT_STREQ(why, c.why) << c.name;
    }
    EXPECT_EQ(read_file("quorvex.acc"), "");

    // Records left by a server that stored the failure text match nothing.
    write_file("quorvex.acc", raw_record(1, 0, "B", "*0") + raw_record(2, 0, "C.x", "") +
                                  raw_record(3, 0, "A_x", "*1"));
    for (const char *pw : {"pw", "", "*0", "anything"}) {
        EXPECT_EQ(login("B", pw), 0u) << pw;
        EXPECT_EQ(login("C.x", pw), 0u) << pw;
        EXPECT_EQ(login("A_x", pw), 0u) << pw;
    }
    EXPECT_EQ(read_records("quorvex.acc").size(), 3u);

    // A 29-character name is fine.
    EXPECT_EQ(login("Abcdefghijabcdefghijabcdefghi", "pw"), 4u);
}

TEST_F(Accounts, RemovedRecordsAreNeverFoundAndTheirSlotsAreReused)
{
    ASSERT_EQ(login("Anna", "a"), 1u);
    ASSERT_EQ(login("Bert", "b"), 2u);
    ASSERT_EQ(login("Cara", "c"), 3u);

    // The dungeon master's removal: the 0x8000 bit, the hash zeroed.
    account_record_type *b = account_open("Bert", nullptr, false);
    ASSERT_NE(b, nullptr);
    b->flags |= ACC_REMOVED;
    ASSERT_TRUE(account_store_record(b, false));
    account_release(b);

    EXPECT_EQ(account_open("Bert", nullptr, true), nullptr);
    EXPECT_EQ(account_find_by_name("Bert"), nullptr);
    EXPECT_EQ(account_find_by_id(2), nullptr);
    EXPECT_EQ(approve_account("Bert"), 0);

    // The next account takes the free slot but a fresh id: id 2 stays used.
    EXPECT_EQ(login("Dora", "d"), 4u);
    auto recs = read_records("quorvex.acc");
    ASSERT_EQ(recs.size(), 3u);
    EXPECT_EQ(recs[1].name, "Dora");
    EXPECT_EQ(recs[1].id, 4u);
    EXPECT_EQ(recs[1].flags, 0x0009);

    // Once Bert's record is written over, his id is free again; logging in
    // makes a new account at the end of the file.
    next_account_id = 1;
    EXPECT_EQ(login("Bert", "b"), 2u);
    recs = read_records("quorvex.acc");
    ASSERT_EQ(recs.size(), 4u);
    EXPECT_EQ(recs[3].name, "Bert");
}

TEST_F(Accounts, AccountIdsWrapAndRunOut)
{
    auto file_with_ids = [](std::vector<uint32_t> ids) {
        std::string data;
        for (uint32_t id : ids)
            data += raw_record(id, id % 2 ? 0 : ACC_REMOVED, "N" + std::to_string(id), "xx");
        write_file("quorvex.acc", data);
    };
    struct {
        int32_t counter;
        std::vector<uint32_t> used;
        uint32_t expect_id;
        int32_t expect_counter;
    } cases[] = {
        {1, {1, 2, 4}, 3, 4},
        {8192, {1, 2, 4}, 3, 4},          // past the top: the lowest unused from 1
        {8190, {1, 8190, 8191}, 2, 3},
        {8191, {}, 8191, 8192},
        {0, {1}, 2, 3},                    // a damaged counter starts from 1
        {9000, {1}, 2, 3},
        {-5, {}, 1, 2},
    };
    for (auto &c : cases) {
        file_with_ids(c.used);
        next_account_id = c.counter;
        EXPECT_EQ(login("Newcomer", "pw"), c.expect_id) << c.counter;
        EXPECT_EQ(next_account_id, c.expect_counter) << c.counter;
    }

    // Every id taken: creation fails, the counter goes back to 1, nothing is written.
    std::vector<uint32_t> all;
    for (uint32_t id = 1; id <= 8191; id++)
        all.push_back(id);
    file_with_ids(all);
    std::string before = read_file("quorvex.acc");
    next_account_id = 4000;
    const char *why = nullptr;
    EXPECT_EQ(login("Newcomer", "pw", &why), 0u);
    EXPECT_STREQ(why, "No more accounts can be created on this server.");
    EXPECT_EQ(next_account_id, 1);
    EXPECT_EQ(read_file("quorvex.acc"), before);
}

TEST_F(Accounts, StoringRecords)
{
    ASSERT_EQ(login("Anna", "a"), 1u);
    std::string before = read_file("quorvex.acc");

    account_record_type ghost{};
    ghost.id = 7;
    std::strcpy(ghost.name, "Ghost");
    EXPECT_FALSE(account_store_record(&ghost, false)) << "no record of that name to update";
    account_record_type twin{};
    twin.id = 9;
    std::strcpy(twin.name, "Anna");
    EXPECT_FALSE(account_store_record(&twin, true)) << "a second record of a held name";
    EXPECT_EQ(read_file("quorvex.acc"), before);

    // No file: nothing is stored, and the store does not make one.
    ASSERT_EQ(unlink("quorvex.acc"), 0);
    EXPECT_FALSE(account_store_record(&ghost, true));
    EXPECT_FALSE(account_file_readable());
    EXPECT_EQ(access("quorvex.acc", F_OK), -1);
}

TEST_F(Accounts, TruncatedFileKeepsItsWholeRecords)
{
    std::string data = raw_record(1, 0, "Anna", hash_of("a", "Anna")) +
                       raw_record(2, 0, "Bert", hash_of("b", "Bert"));
    write_file("quorvex.acc", data + std::string(20, 'J'));
    next_account_id = 3;
    EXPECT_EQ(login("Bert", "b"), 2u);
    EXPECT_EQ(login("Cara", "c"), 3u);
    size_t tail = 0;
    auto recs = read_records("quorvex.acc", &tail);
    EXPECT_EQ(tail, 0u) << "the new record is written on the record boundary";
    ASSERT_EQ(recs.size(), 3u);
    EXPECT_EQ(recs[2].name, "Cara");
    EXPECT_EQ(login("Cara", "c"), 3u);

    // A name field without its terminator cannot overrun.
    write_file("quorvex.acc", raw_record(1, 0, std::string(30, 'Z'), std::string(20, 'Q')));
    account_record_type *z = account_find_by_id(1);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(std::strlen(z->name), 29u);
    account_release(z);
}

TEST_F(Accounts, ValidationClearsTheTrialMarks)
{
    ASSERT_EQ(login("Anna", "a"), 1u);
    ASSERT_EQ(login("Bert", "b"), 2u);
    set_flags("Bert", 0x0009 | ACC_ADMIN | ACC_VERY_MUTED);

    uint32_t id = 0;
    EXPECT_EQ(approve_account("Bert", &id), 1);
    EXPECT_EQ(id, 2u);
    EXPECT_EQ(approve_account("Nobody", &id), 0);
    auto recs = read_records("quorvex.acc");
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].flags, 0x0009);
    EXPECT_EQ(recs[1].flags, ACC_ADMIN | ACC_VERY_MUTED);
    EXPECT_EQ(recs[1].pass, hash_of("b", "Bert")) << "the hash survives the rewrite";
    EXPECT_EQ(login("Bert", "b"), 2u);
}

TEST_F(Accounts, AccountNameOfACharacter)
{
    ASSERT_EQ(login("Anna", "a"), 1u);
    add_player_id_entry("Hero", 10, 1, 0, 0, 0, 1, 0, 0, 0, 1);
    add_player_id_entry("Orphan", 11, 5, 0, 0, 0, 1, 0, 0, 0, 1);
    char *name = player_id_account_name(10);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "Anna");
    string_release(name);
    EXPECT_EQ(player_id_account_name(11), nullptr);
    EXPECT_EQ(player_id_account_name(12), nullptr);
}

TEST_F(Accounts, WhoMayUseACharacterName)
{
    ASSERT_EQ(login("Alice", "a"), 1u);
    ASSERT_EQ(login("Bob", "b"), 2u);
    ASSERT_EQ(login("Carol", "c"), 3u);
    ASSERT_EQ(login("Dave", "d"), 4u);
    ASSERT_EQ(login("Erin", "e"), 5u);
    set_flags("Bob", ACC_ADMIN);
    set_flags("Carol", ACC_ADMIN | ACC_MULTIPLAY);
    add_player_id_entry("Hero", 10, 1, 0, 0, 0, 1, 0, 0, 0, 1);
    add_player_id_entry("Mage", 20, 2, 0, 0, 0, 1, 0, 0, 0, 1);
    add_player_id_entry("Alt", 21, 2, 0, 0, 0, 1, 0, 0, 0, 1);
    add_player_id_entry("One", 30, 3, 0, 0, 0, 1, 0, 0, 0, 1);
    add_player_id_entry("Two", 31, 3, 0, 0, 0, 1, 0, 0, 0, 1);

    const in_play_character_type hero{10, 1, "Hero"}, alt{21, 2, "Alt"}, one{30, 3, "One"};
    struct {
        const char *account;
        const char *character;
        std::vector<in_play_character_type> in_play;
        bool allowed;
    } cases[] = {
        {"Alice", "Hero", {}, true},
        {"Alice", "Hero", {hero}, true},          // re-entering the same character
        {"Alice", "Other", {}, false},            // an ordinary account keeps its first name
        {"Bob", "Wizard", {}, true},              // an administrator may pick a new name
        {"Bob", "Hero", {}, false},               // but not one that another account owns
        {"Bob", "Mage", {alt}, false},            // a second character while one plays
        {"Carol", "Two", {one}, true},            // several at once
        {"Carol", "Hero", {}, false},
        {"Dave", "Fresh", {}, true},              // no character yet
        {"Dave", "Hero", {}, false},
        {"Zed", "Fresh", {}, false},              // no such account
        {"Erin", "Hero", {hero}, false},
    };
    for (auto &c : cases)
        EXPECT_EQ(may_use_character_name(c.account, c.character, c.in_play.data(),
                                         (int)c.in_play.size()),
                  c.allowed)
            << c.account << " as " << c.character;
    EXPECT_EQ(read_records("quorvex.acc").size(), 5u) << "no lookup makes an account";
}

// Several server processes sharing one accounts file: every writer takes the
// lock, so creations, updates and validations never lose or mix records.
TEST_F(Accounts, TwoServersWritingAtOnceNeverCorruptTheFile)
{
    constexpr int SERVERS = 3;
    constexpr int EACH = 120;
    account_record_type *seed = account_open("Seed", "s", false);   // makes the file
    ASSERT_NE(seed, nullptr);
    account_release(seed);

    std::vector<pid_t> children;
    for (int s = 0; s < SERVERS; s++) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int bad = 0;
            next_account_id = 1 + s * 100;     // counters differ between servers
            for (int i = 0; i < EACH; i++) {
                std::string own = "S" + std::to_string(s) + "x" + std::to_string(i);
                std::string shared = "Shared" + std::to_string(i);
                if (!login(own.c_str(), own.c_str()))
                    bad++;
                // All servers create the same names at the same moment.
                if (!login(shared.c_str(), "same"))
                    bad++;
                // An update in place while others append.
                account_record_type *a = account_open(own.c_str(), nullptr, true);
                if (!a) {
                    bad++;
                    continue;
                }
                a->flags |= ACC_MUTED;
                if (!account_store_record(a, false))
                    bad++;
                account_release(a);
                if (i % 10 == 0 && !approve_account(own.c_str()))
                    bad++;
            }
            _exit(bad > 255 ? 255 : bad);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "failed operations in one server";
    }

    size_t tail = 1;
    auto recs = read_records("quorvex.acc", &tail);
    EXPECT_EQ(tail, 0u);
    ASSERT_EQ(recs.size(), 1u + SERVERS * EACH + EACH);
    std::vector<bool> id_seen(8192, false);
    std::vector<std::string> names;
    for (auto &r : recs) {
        ASSERT_GE(r.id, 1u);
        ASSERT_LE(r.id, 8191u);
        EXPECT_FALSE(id_seen[r.id]) << "id " << r.id << " handed out twice";
        id_seen[r.id] = true;
        names.push_back(r.name);
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << "a name stored twice";

    for (int s = 0; s < SERVERS; s++)
        for (int i = 0; i < EACH; i++) {
            std::string own = "S" + std::to_string(s) + "x" + std::to_string(i);
            account_record_type *a = account_open(own.c_str(), own.c_str(), false);
            ASSERT_NE(a, nullptr) << own;
            uint16_t expect = ACC_MUTED | (i % 10 == 0 ? 0 : 0x0009);
            EXPECT_EQ(a->flags, expect) << own;
            account_release(a);
        }
    for (int i = 0; i < EACH; i++)
        EXPECT_NE(login(("Shared" + std::to_string(i)).c_str(), "same"), 0u) << i;
}

} // namespace
