// The character-id table: one entry for every character that exists, in play
// or not, kept in 256 chains by the low eight bits of the id. It names absent
// characters, lists an account's characters at login, tells who owns a name and
// which characters have been away long enough to expire.
#pragma once

#include <cstdint>
#include <ctime>

struct hash_entry {
    int32_t id;          // character id, 1 to 65536
    uint32_t account;    // account id
    char *name;          // character name, owned by the entry
    uint8_t race;
    uint8_t pclass;      // the character's class (a keyword in C++, hence the name)
    uint8_t mode;        // the character's mode byte
    uint8_t level;
    uint16_t party;      // 0 none
    uint8_t guild;       // 0 none
    int16_t quest;       // kill-quest id, 0 none
    time_t laston;       // last seen; 0 exempts the character from expiry
    hash_entry *next;    // next entry of the same chain
};

constexpr int PLAYER_ID_BUCKETS = 256;
constexpr int32_t MAX_CHARACTER_ID = 65536;
// list_account_characters gives at most this many ids for one account.
constexpr int MAX_ACCOUNT_CHARACTERS = 8;

extern hash_entry *player_id_buckets[PLAYER_ID_BUCKETS];

// Where the next search for a free character id starts; 1 in a fresh world,
// saved and restored with the server state.
extern int32_t next_character_id;

// What the accounts and the id checks need to know of one character in play;
// the caller fills these from the characters in play.
struct in_play_character_type {
    int32_t id;
    uint32_t account;
    const char *name;
};

// Queries by character id: the first entry with that id.
hash_entry *lookup_player(int32_t id);
int32_t player_id_account(int32_t id);          // -1 when unknown
const char *player_id_name(int32_t id);         // the table's own string; null when unknown
int32_t player_id_party(int32_t id);            // -1 when unknown
int player_id_level(int32_t id);                // 255 when unknown
uint16_t player_id_race_class(int32_t id);      // race | class << 8; 0xFFFF when unknown
time_t player_id_laston(int32_t id);            // -1 when unknown
int player_id_mode(int32_t id);                 // 255 when unknown

// Queries by name, in table order (chains 0 to 255, each from its head).
int32_t lookup_player_id(const char *name);     // 0 when none
// The same, checked against the characters in play: a character in play under
// this name wins, and a disagreeing table id is logged.
int32_t lookup_player_id_messy(const char *name, const in_play_character_type *in_play,
                               int in_play_count);

// Stores a new array of the ids of the account's characters (every entry when
// account is 0) in *out, which the caller releases with mem_release, and
// returns the count, at most MAX_ACCOUNT_CHARACTERS for an account. 0 stores
// null and allocates nothing.
int list_account_characters(int32_t **out, uint32_t account);

// Changes.
void add_player_id_entry(const char *name, int32_t id, uint32_t account, int race, int pclass,
                         int mode, int level, int party, int guild, int quest, time_t laston);
void remove_player_id_entry(int32_t id);
void remove_player_id_by_name(const char *name);

// Which field refresh_player_id_entry copies from the character in play.
enum {
    PLAYER_ID_LASTON = 0,    // value unused: the current time (an exempt entry stays exempt)
    PLAYER_ID_LEVEL = 1,     // value: `lev`
    PLAYER_ID_PARTY = 2,     // value: `party`
    PLAYER_ID_GUILD = 3,     // value: `guild`
    PLAYER_ID_QUEST = 4,     // value: `quest_id`
};
// Copies one field of the character in play with this id into its entry;
// nothing when there is no entry or the kind is unknown.
void refresh_player_id_entry(int32_t id, int kind, int32_t value);

// Takes add_player_id_entry's arguments and only mends the entry's mode.
void fix_player_id_mode(const char *name, int32_t id, uint32_t account, int race, int pclass,
                        int mode, int level, int party, int guild, int quest, time_t laston);
// Exempts (exempt set) or stamps as seen now every entry of the name's id.
void stamp_laston_by_name(const char *name, bool exempt);

// A free character id, or 0 when all are taken.
int32_t next_free_character_id();

// Removes the entries whose account no longer exists in the accounts file,
// logging each and telling the administrator through tell (may be null).
// Returns how many were removed, or -1 (nothing removed) when the accounts
// file cannot be read.
int purge_lost_player_ids(int Ind, void (*tell)(int Ind, const char *text));
