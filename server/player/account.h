// The accounts file "quorvex.acc": one fixed 56-byte record per account in the
// server's working directory, read afresh on every operation. An account owns
// its characters; its flags decide validation, administration, several
// characters in play and the marks copied into a character at login.
#pragma once

#include <cstdint>

// One record of the accounts file. On disk: id u32, flags u16, name 30 bytes,
// pass 20 bytes, little-endian, no padding (56 bytes). In memory a heap copy
// that the operation returning it made and the caller releases with
// account_release.
struct account_record_type {
    uint32_t id;         // 1 to 8191
    uint16_t flags;      // ACC_* bits
    char name[30];       // at most 29 characters, NUL-terminated
    char pass[20];       // crypt(password, name), at most 19 characters
};

constexpr int ACCOUNT_RECORD_SIZE = 56;
constexpr int ACCOUNT_NAME_LEN = 29;
constexpr int ACCOUNT_HASH_LEN = 19;
constexpr uint32_t ACCOUNT_MAX_ID = 8191;

// The file name, relative to the working directory.
constexpr const char *ACCOUNT_FILE_NAME = "quorvex.acc";

constexpr uint16_t ACC_NOT_VALIDATED = 0x0001;    // set on creation, cleared by validation
constexpr uint16_t ACC_ADMIN = 0x0002;            // may use other character names
constexpr uint16_t ACC_MULTIPLAY = 0x0004;        // several characters in play at once
constexpr uint16_t ACC_NO_SCORE = 0x0008;         // set on creation, cleared by validation
constexpr uint16_t ACC_RESTRICTED = 0x0010;
constexpr uint16_t ACC_VERY_RESTRICTED = 0x0020;
constexpr uint16_t ACC_PRIVILEGED = 0x0040;
constexpr uint16_t ACC_VERY_PRIVILEGED = 0x0080;
constexpr uint16_t ACC_PVP_EXCEPTION_1 = 0x0100;
constexpr uint16_t ACC_PVP_EXCEPTION_2 = 0x0200;
constexpr uint16_t ACC_PVP_EXCEPTION_3 = 0x0400;
constexpr uint16_t ACC_MUTED = 0x1000;
constexpr uint16_t ACC_VERY_MUTED = 0x2000;
constexpr uint16_t ACC_REMOVED = 0x8000;          // a free slot, skipped by every lookup

// The id from which the next search for a free account id starts; 1 in a fresh
// world, saved and restored with the server state.
extern int32_t next_account_id;

// Opens an account. With a password the stored hash must equal the hash of the
// password, and an unknown name creates the account (flags ACC_NOT_VALIDATED
// | ACC_NO_SCORE); the copy's hash is then cleared. Without a password (null) it is
// a plain lookup, and the hash is kept only when keep_hash is set. Null on a
// wrong password, an unknown name without password, or any failure. When a new
// account is refused, *why (if given) names the reason in words for the player.
account_record_type *account_open(const char *name, const char *password, bool keep_hash,
                                  const char **why = nullptr);

// Writes the record under an exclusive lock: over the live record of the same
// name, or, with is_new, into the first free slot or at the end. A new record
// whose name the file already holds is refused. False when nothing was written.
bool account_store_record(const account_record_type *account, bool is_new);

// The first live record with this name, hash kept; null when none.
account_record_type *account_find_by_name(const char *name);
// The first live record with this id, hash cleared; null when none.
account_record_type *account_find_by_id(uint32_t id);

// Validation: clears ACC_NOT_VALIDATED and ACC_NO_SCORE in the file. 1 when the account
// was found and written, else 0. The account's id goes to *approved_id so that
// the caller can clear the `inval` mark of its characters in play.
int approve_account(const char *name, uint32_t *approved_id = nullptr);

// The account name of a character id (a heap copy the caller releases with
// string_release), through the character-id table and the file; null when none.
char *player_id_account_name(int32_t character_id);

// Whether the accounts file exists and can be opened for reading.
bool account_file_readable();

// Clears the copy's hash and releases it; null is ignored.
void account_release(account_record_type *account);

struct in_play_character_type;

// Whether this account may log in with this character name now. in_play lists
// the characters in play (in_play_count of them; may be null when none).
bool may_use_character_name(const char *account_name, const char *character_name,
                            const in_play_character_type *in_play, int in_play_count);
