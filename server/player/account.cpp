#include "player/account.h"

#include "core/files.h"
#include "core/log.h"
#include "core/memory.h"
#include "player/id_table.h"

#include <cerrno>
#include <crypt.h>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

int32_t next_account_id = 1;

static_assert(sizeof(account_record_type) == ACCOUNT_RECORD_SIZE, "account record is 56 bytes");

// Account ids 0 to 8191 are tracked as used; 1024 bytes of bits.
constexpr int ACCOUNT_ID_SLOTS = 8192;

static void decode_record(const unsigned char *b, account_record_type *r)
{
    r->id = (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24;
    r->flags = (uint16_t)(b[4] | b[5] << 8);
    std::memcpy(r->name, b + 6, sizeof r->name);
    std::memcpy(r->pass, b + 36, sizeof r->pass);
    // Both texts end inside their fields, whatever a damaged file holds.
    r->name[sizeof r->name - 1] = '\0';
    r->pass[sizeof r->pass - 1] = '\0';
}

static void encode_record(const account_record_type *r, unsigned char *b)
{
    b[0] = (unsigned char)(r->id & 0xFF);
    b[1] = (unsigned char)(r->id >> 8 & 0xFF);
    b[2] = (unsigned char)(r->id >> 16 & 0xFF);
    b[3] = (unsigned char)(r->id >> 24 & 0xFF);
    b[4] = (unsigned char)(r->flags & 0xFF);
    b[5] = (unsigned char)(r->flags >> 8 & 0xFF);
    std::memcpy(b + 6, r->name, sizeof r->name);
    std::memcpy(b + 36, r->pass, sizeof r->pass);
}

static bool is_removed(const account_record_type *r)
{
    return (r->flags & ACC_REMOVED) != 0;
}

namespace {

// Reads whole records from the start of a descriptor, a block at a time. A
// short last record (a truncated file) ends the reading.
struct record_reader {
    int fd;
    unsigned char buf[ACCOUNT_RECORD_SIZE * 64];
    size_t len = 0;
    size_t pos = 0;
    off_t offset = 0;    // file offset of the record handed out last
    off_t next = 0;      // file offset of the next record

    explicit record_reader(int descriptor) : fd(descriptor) {}

    bool read_record(account_record_type *out)
    {
        if (len - pos < (size_t)ACCOUNT_RECORD_SIZE) {
            std::memmove(buf, buf + pos, len - pos);
            len -= pos;
            pos = 0;
            while (len < (size_t)ACCOUNT_RECORD_SIZE) {
                ssize_t n = read(fd, buf + len, sizeof buf - len);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    return false;
                len += (size_t)n;
            }
        }
        decode_record(buf + pos, out);
        pos += ACCOUNT_RECORD_SIZE;
        offset = next;
        next += ACCOUNT_RECORD_SIZE;
        return true;
    }
};

// What one locked pass over the file learns before a write.
struct file_scan {
    bool found = false;           // a live record of the name
    off_t found_at = 0;
    account_record_type match{};
    off_t first_free = -1;        // the first free slot, -1 when none
    off_t end = 0;                // just after the last whole record
    unsigned char used[ACCOUNT_ID_SLOTS / 8] = {};
};

} // namespace

static void scan_file(int fd, const char *name, file_scan &s)
{
    record_reader reader(fd);
    account_record_type r;
    while (reader.read_record(&r)) {
        if (r.id < (uint32_t)ACCOUNT_ID_SLOTS)
            s.used[r.id / 8] |= (unsigned char)(1 << (r.id % 8));
        if (is_removed(&r)) {
            if (s.first_free < 0)
                s.first_free = reader.offset;
        } else if (!s.found && std::strcmp(r.name, name) == 0) {
            s.found = true;
            s.found_at = reader.offset;
            s.match = r;
        }
    }
    // A short last record is written over, so that the records after it
    // stay on their 56-byte boundaries.
    s.end = reader.next;
}

// Finds the first live record with this name (when name is given) or this id.
static bool find_live(int fd, const char *name, uint32_t id, account_record_type *out)
{
    record_reader reader(fd);
    while (reader.read_record(out)) {
        if (is_removed(out))
            continue;
        if (name ? std::strcmp(out->name, name) == 0 : out->id == id)
            return true;
    }
    return false;
}

static int open_for_reading()
{
    return open_file_descriptor(ACCOUNT_FILE_NAME, O_RDONLY);
}

static account_record_type *new_record()
{
    account_record_type *r = (account_record_type *)mem_allocate(sizeof(account_record_type));
    std::memset(r, 0, sizeof *r);
    return r;
}

void account_release(account_record_type *account)
{
    if (!account)
        return;
    std::memset(account->pass, 0, sizeof account->pass);
    mem_release(account, sizeof *account);
}

bool account_file_readable()
{
    int fd = open_for_reading();
    if (fd < 0)
        return false;
    close_file_descriptor(fd);
    return true;
}

// The platform's traditional hash of the password with the account name as
// salt, zero-padded into the 20-byte field. False when it cannot hash with
// this name: the platform then answers null or a text starting with '*' for
// every password, which must never open an account.
static bool is_salt_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '/';
}

static bool make_hash(const char *password, const char *name, char out[20])
{
    std::memset(out, 0, 20);
    // Only the traditional two-character salt is taken from the name. Other
    // leading characters ('$', '_') would let a name choose another scheme
    // and its cost, and a costly one would stall the whole server.
    if (!is_salt_char(name[0]) || !is_salt_char(name[1]))
        return false;
    crypt_data *data = (crypt_data *)mem_allocate(sizeof(crypt_data));
    std::memset(data, 0, sizeof *data);
    const char *hash = crypt_rn(password, name, data, sizeof *data);
    size_t len = hash ? std::strlen(hash) : 0;
    bool ok = hash && len > 0 && len <= (size_t)ACCOUNT_HASH_LEN && hash[0] != '*';
    if (ok)
        std::memcpy(out, hash, len);
    // The work area holds what the password was turned into.
    explicit_bzero(data, sizeof *data);
    mem_release(data, sizeof *data);
    return ok;
}

// Compares the whole field whatever the texts hold, so that the time taken
// does not tell how much of a guess was right.
static bool hashes_equal(const char *a, const char *b)
{
    unsigned char diff = 0;
    for (int i = 0; i < 20; i++)
        diff |= (unsigned char)(a[i] ^ b[i]);
    return diff == 0;
}

static bool password_matches(const account_record_type *r, const char *password)
{
    char stored[20] = {};
    std::memcpy(stored, r->pass, std::strlen(r->pass));
    char computed[20];
    bool hashed = make_hash(password, r->name, computed);
    // A stored text that no hashing gives (empty, or a failure mark) matches
    // nothing.
    bool ok = hashed && stored[0] != '\0' && stored[0] != '*' && hashes_equal(stored, computed);
    explicit_bzero(computed, sizeof computed);
    return ok;
}

// Hands out the next free account id from the used-id bits; 0 when none is
// free. Ids of free slots stay used while their records remain.
static uint32_t allocate_account_id(const unsigned char *used)
{
    auto is_used = [used](int32_t id) { return (used[id / 8] >> (id % 8) & 1) != 0; };
    // A counter outside 1 to 8192 can only come from a damaged server state;
    // it would reach outside the bits or hand out id 0.
    int32_t start = next_account_id;
    if (start < 1)
        start = 1;
    if (start > (int32_t)ACCOUNT_MAX_ID + 1)
        start = (int32_t)ACCOUNT_MAX_ID + 1;

    int32_t id = start;
    while (id <= (int32_t)ACCOUNT_MAX_ID && is_used(id))
        id++;
    if (id > (int32_t)ACCOUNT_MAX_ID) {
        id = 1;
        while (id < start && is_used(id))
            id++;
        if (id == start)
            id = 0;
    }
    next_account_id = id + 1;
    return (uint32_t)id;
}

static bool write_record_at(int fd, off_t offset, const account_record_type *r)
{
    unsigned char b[ACCOUNT_RECORD_SIZE];
    encode_record(r, b);
    if (seek_file_descriptor(fd, offset) != 0 || write_exact(fd, b, sizeof b) != 0)
        return false;
    // An account just made must survive a crash of the machine.
    return fdatasync(fd) == 0;
}

// Opens the file for writing and takes the exclusive lock that every writer
// takes; -1 on failure.
static int open_locked()
{
    int fd = open_file_descriptor(ACCOUNT_FILE_NAME, O_RDWR | O_NONBLOCK);
    if (fd < 0)
        return -1;
    if (lock_file_descriptor(fd, 1) != 0) {
        close_file_descriptor(fd);
        return -1;
    }
    return fd;
}

bool account_store_record(const account_record_type *account, bool is_new)
{
    if (!account)
        return false;
    int fd = open_locked();
    if (fd < 0)
        return false;
    file_scan scan;
    scan_file(fd, account->name, scan);
    bool ok = false;
    if (scan.found) {
        // A new record under a name the file already holds would hand that
        // account to whoever wrote last: refuse it.
        if (!is_new)
            ok = write_record_at(fd, scan.found_at, account);
    } else if (is_new) {
        ok = write_record_at(fd, scan.first_free >= 0 ? scan.first_free : scan.end, account);
    }
    close_file_descriptor(fd);
    return ok;
}

static void set_reason(const char **why, const char *text)
{
    if (why)
        *why = text;
}

// Makes the account under the writers' lock, so that two servers sharing the
// file never hand out one id or one name twice.
static account_record_type *create_account(const char *name, const char *password,
                                           const char **why)
{
    if (std::strlen(name) > (size_t)ACCOUNT_NAME_LEN) {
        server_log("Refused new account %s: the name is too long\n", name);
        set_reason(why, "Account names may be at most 29 characters long.");
        return nullptr;
    }
    account_record_type *r = new_record();
    if (!make_hash(password, name, r->pass)) {
        server_log("Refused new account %s: no password hash can be made with this name\n", name);
        set_reason(why, "This account name cannot be used: its first two characters must be "
                        "letters, digits, '.' or '/'.");
        account_release(r);
        return nullptr;
    }

    int fd = open_locked();
    if (fd < 0) {
        server_log("Cannot create account %s: the accounts file cannot be written\n", name);
        set_reason(why, "The account could not be saved. Please try again later.");
        account_release(r);
        return nullptr;
    }
    file_scan scan;
    scan_file(fd, name, scan);
    if (scan.found) {
        // Another server made it since we looked: it is now a plain login.
        close_file_descriptor(fd);
        bool ok = password_matches(&scan.match, password);
        explicit_bzero(scan.match.pass, sizeof scan.match.pass);
        if (!ok) {
            account_release(r);
            return nullptr;
        }
        std::memcpy(r, &scan.match, sizeof *r);
        return r;
    }

    uint32_t id = allocate_account_id(scan.used);
    if (!id) {
        close_file_descriptor(fd);
        server_log("Cannot create account %s: every account id is in use\n", name);
        set_reason(why, "No more accounts can be created on this server.");
        account_release(r);
        return nullptr;
    }
    r->id = id;
    r->flags = ACC_NOT_VALIDATED | ACC_NO_SCORE;
    std::memcpy(r->name, name, std::strlen(name));
    bool ok = write_record_at(fd, scan.first_free >= 0 ? scan.first_free : scan.end, r);
    close_file_descriptor(fd);
    if (!ok) {
        server_log("Cannot create account %s: the accounts file cannot be written\n", name);
        set_reason(why, "The account could not be saved. Please try again later.");
        account_release(r);
        return nullptr;
    }
    std::memset(r->pass, 0, sizeof r->pass);
    return r;
}

account_record_type *account_open(const char *name, const char *password, bool keep_hash,
                                  const char **why)
{
    if (!name)
        return nullptr;
    int fd = open_for_reading();
    if (fd < 0) {
        if (errno != ENOENT)
            return nullptr;
        // Made without truncating: another server may have made it and
        // written to it since we looked.
        int made = create_file_exclusive(ACCOUNT_FILE_NAME, 0600);
        if (made >= 0) {
            close_file_descriptor(made);
            server_log("Generated new account file\n");
        } else if (errno != EEXIST) {
            return nullptr;
        }
        fd = open_for_reading();
        if (fd < 0)
            return nullptr;
    }

    account_record_type *r = new_record();
    bool found = find_live(fd, name, 0, r);
    close_file_descriptor(fd);

    if (found) {
        bool ok = !password || password_matches(r, password);
        if (password || !keep_hash)
            std::memset(r->pass, 0, sizeof r->pass);
        if (!ok) {
            account_release(r);
            return nullptr;
        }
        return r;
    }
    account_release(r);
    if (!password)
        return nullptr;
    return create_account(name, password, why);
}

account_record_type *account_find_by_name(const char *name)
{
    if (!name)
        return nullptr;
    int fd = open_for_reading();
    if (fd < 0)
        return nullptr;
    account_record_type *r = new_record();
    bool found = find_live(fd, name, 0, r);
    close_file_descriptor(fd);
    if (!found) {
        account_release(r);
        return nullptr;
    }
    return r;
}

account_record_type *account_find_by_id(uint32_t id)
{
    int fd = open_for_reading();
    if (fd < 0)
        return nullptr;
    account_record_type *r = new_record();
    bool found = find_live(fd, nullptr, id, r);
    close_file_descriptor(fd);
    if (!found) {
        account_release(r);
        return nullptr;
    }
    std::memset(r->pass, 0, sizeof r->pass);
    return r;
}

int approve_account(const char *name, uint32_t *approved_id)
{
    account_record_type *r = account_open(name, nullptr, true);
    if (!r)
        return 0;
    r->flags &= (uint16_t)~(ACC_NOT_VALIDATED | ACC_NO_SCORE);
    bool ok = account_store_record(r, false);
    if (!ok)
        server_log("Cannot validate account %s: the accounts file cannot be written\n", r->name);
    else if (approved_id)
        *approved_id = r->id;
    account_release(r);
    return ok ? 1 : 0;
}

char *player_id_account_name(int32_t character_id)
{
    hash_entry *e = lookup_player(character_id);
    if (!e)
        return nullptr;
    account_record_type *r = account_find_by_id(e->account);
    if (!r)
        return nullptr;
    char *name = string_duplicate(r->name);
    account_release(r);
    return name;
}

bool may_use_character_name(const char *account_name, const char *character_name,
                            const in_play_character_type *in_play, int in_play_count)
{
    if (!character_name)
        return false;
    account_record_type *acc = account_open(account_name, nullptr, false);
    if (!acc)
        return false;
    uint32_t account = acc->id;
    bool admin = (acc->flags & ACC_ADMIN) != 0;
    bool multiplay = (acc->flags & ACC_MULTIPLAY) != 0;
    account_release(acc);

    // An ordinary account plays under its first character's name only.
    int32_t *ids = nullptr;
    int n = list_account_characters(&ids, account);
    bool allowed = true;
    if (n > 0) {
        const char *first = player_id_name(ids[0]);
        if (!admin && (!first || std::strcmp(first, character_name) != 0))
            allowed = false;
    }
    if (ids)
        mem_release(ids, (int32_t)(n * sizeof(int32_t)));
    if (!allowed)
        return false;

    int32_t owner = lookup_player_id(character_name);
    if (owner) {
        hash_entry *e = lookup_player(owner);
        if (e && e->account != account)
            return false;
    }

    if (!multiplay)
        for (int i = 0; in_play && i < in_play_count; i++)
            if (in_play[i].account == account && in_play[i].name &&
                std::strcmp(in_play[i].name, character_name) != 0)
                return false;
    return true;
}
