/*
 * Stores the character entries in 256 singly linked chains and answers queries by id or by name.
 * An id query walks one chain, while a name query walks the whole table, comparing exactly. New
 * entries go to the head of their chain without a check for an existing id, so among entries with
 * the same id the newest answers. The table owns the entries and their names, and a pointer into
 * it is good only until that entry is removed. Picking a free id does not reserve it: it counts as
 * used once an entry has been added.
 */
#include "player/id_table.h"

#include "core/format.h"
#include "core/log.h"
#include "core/memory.h"
#include "player/account.h"

#include <cstring>
#include <vector>

// Static storage starts as null pointers, so every chain is empty until entries are added.
hash_entry *player_id_buckets[PLAYER_ID_BUCKETS];
int32_t next_character_id = 1;

// The cast to unsigned keeps the result within 0 to 255 even for a negative id: 300 gives 44, and
// -1 gives 255.
static int bucket_of(int32_t id)
{
    return (int)((uint32_t)id & 0xFF);
}

hash_entry *lookup_player(int32_t id)
{
    for (hash_entry *e = player_id_buckets[bucket_of(id)]; e; e = e->next)
        if (e->id == id)
            return e;
    return nullptr;
}

int32_t player_id_account(int32_t id)
{
    hash_entry *e = lookup_player(id);
    return e ? (int32_t)e->account : -1;
}

// The string belongs to the entry and is released with it, so a caller that keeps the name across
// a removal has to copy it.
const char *player_id_name(int32_t id)
{
    hash_entry *e = lookup_player(id);
    return e ? e->name : nullptr;
}

// The field is unsigned and the result is a wider signed type, so -1 cannot be mistaken for a
// stored party; 0 means a known character without one.
int32_t player_id_party(int32_t id)
{
    hash_entry *e = lookup_player(id);
    return e ? e->party : -1;
}

// 255 is also a value the byte can hold; a caller that must tell the two apart asks lookup_player.
int player_id_level(int32_t id)
{
    hash_entry *e = lookup_player(id);
    return e ? e->level : 255;
}

uint16_t player_id_race_class(int32_t id)
{
    hash_entry *e = lookup_player(id);
    // Race sits in the low byte and class in the high one: race 2 with class 5 gives 0x0502.
    return e ? (uint16_t)(e->race | (e->pclass << 8)) : 0xFFFF;
}

time_t player_id_laston(int32_t id)
{
    hash_entry *e = lookup_player(id);
    return e ? e->laston : (time_t)-1;
}

int player_id_mode(int32_t id)
{
    hash_entry *e = lookup_player(id);
    return e ? e->mode : 255;
}

// The first entry in table order (chains 0 to 255, each from its head) with
// this name.
static hash_entry *first_entry_named(const char *name)
{
    if (!name)
        return nullptr;
    for (int i = 0; i < PLAYER_ID_BUCKETS; i++)
        for (hash_entry *e = player_id_buckets[i]; e; e = e->next)
            if (std::strcmp(e->name, name) == 0)
                return e;
    return nullptr;
}

int32_t lookup_player_id(const char *name)
{
    hash_entry *e = first_entry_named(name);
    return e ? e->id : 0;
}

int32_t lookup_player_id_messy(const char *name, const in_play_character_type *in_play,
                               int in_play_count)
{
    if (!name)
        return 0;
    int32_t table_id = 0;
    // The break leaves only the inner loop, so the outer condition stops the search at the first
    // match. Entries with an id of 0 or below are passed over here, unlike in lookup_player_id.
    for (int i = 0; i < PLAYER_ID_BUCKETS && !table_id; i++)
        for (hash_entry *e = player_id_buckets[i]; e; e = e->next)
            if (e->id > 0 && std::strcmp(e->name, name) == 0) {
                table_id = e->id;
                break;
            }

    for (int i = 0; in_play && i < in_play_count; i++) {
        const in_play_character_type &c = in_play[i];
        if (!c.name || std::strcmp(c.name, name) != 0)
            continue;
        // With 12 in the table and 40 in play, the difference is logged and 40 is returned. A
        // character in play without a table entry is no disagreement and is not logged.
        if (table_id && table_id != c.id)
            server_log("$ID-WARNING$ Player %s has hash id %d but character id %d.\n", c.name,
                       (int)table_id, (int)c.id);
        // A character in play whose id is not above 0 cannot win, so the table's answer stands,
        // which may be 0.
        return c.id > 0 ? c.id : table_id;
    }
    return table_id;
}

int list_account_characters(int32_t **out, uint32_t account)
{
    *out = nullptr;
    // Two passes with the same condition: the first counts so that the array can be allocated at
    // the right size, the second fills it. Nothing may change the table between them, or the ids
    // would not fit the array.
    int count = 0;
    for (int i = 0; i < PLAYER_ID_BUCKETS; i++)
        for (hash_entry *e = player_id_buckets[i]; e; e = e->next)
            if (!account || e->account == account)
                count++;
    if (!count)
        return 0;

    int32_t *ids = (int32_t *)mem_allocate((int32_t)(count * sizeof(int32_t)));
    int n = 0;
    for (int i = 0; i < PLAYER_ID_BUCKETS; i++)
        for (hash_entry *e = player_id_buckets[i]; e; e = e->next)
            if (!account || e->account == account)
                ids[n++] = e->id;
    *out = ids;
    // The login list shows eight characters; the state writer wants them all.
    if (account && count > MAX_ACCOUNT_CHARACTERS)
        return MAX_ACCOUNT_CHARACTERS;
    return count;
}

void add_player_id_entry(const char *name, int32_t id, uint32_t account, int race, int pclass,
                         int mode, int level, int party, int guild, int quest, time_t laston)
{
    hash_entry *e = (hash_entry *)mem_allocate(sizeof(hash_entry));
    std::memset(e, 0, sizeof *e);
    // A null name is stored as an empty string, because the name searches pass e->name straight to
    // strcmp.
    e->name = string_duplicate(name ? name : "");
    e->id = id;
    e->account = account;
    e->race = (uint8_t)race;
    e->pclass = (uint8_t)pclass;
    e->mode = (uint8_t)mode;
    e->level = (uint8_t)level;
    e->party = (uint16_t)party;
    e->guild = (uint8_t)guild;
    e->quest = (int16_t)quest;
    e->laston = laston;
    int b = bucket_of(id);
    // Linking at the head makes this entry the first that lookup_player meets for its id.
    e->next = player_id_buckets[b];
    player_id_buckets[b] = e;
}

// Removes the first match only. An older entry with the same id further down the chain then
// becomes the one the queries find.
void remove_player_id_entry(int32_t id)
{
    hash_entry **link = &player_id_buckets[bucket_of(id)];
    for (; *link; link = &(*link)->next) {
        hash_entry *e = *link;
        if (e->id != id)
            continue;
        *link = e->next;
        string_release(e->name);
        mem_release(e, sizeof *e);
        return;
    }
}

void remove_player_id_by_name(const char *name)
{
    // Each turn removes one entry, so the loop ends with the table.
    for (hash_entry *e = first_entry_named(name); e; e = first_entry_named(name)) {
        // An entry with id 0 stops the removal and stays, together with any namesakes behind it.
        if (!e->id)
            return;
        remove_player_id_entry(e->id);
    }
}

void refresh_player_id_entry(int32_t id, int kind, int32_t value)
{
    hash_entry *e = lookup_player(id);
    if (!e)
        return;
    switch (kind) {
    case PLAYER_ID_LASTON:
        // 0 marks an exempt character; writing the time over it would make him subject to expiry
        // again.
        if (e->laston)
            e->laston = time(nullptr);
        break;
    case PLAYER_ID_LEVEL:
        if (e->level != (uint8_t)value)
            e->level = (uint8_t)value;
        break;
    case PLAYER_ID_PARTY:
        e->party = (uint16_t)value;
        break;
    case PLAYER_ID_GUILD:
        e->guild = (uint8_t)value;
        break;
    case PLAYER_ID_QUEST:
        e->quest = (int16_t)value;
        break;
    default:
        break;
    }
}

void fix_player_id_mode(const char *, int32_t id, uint32_t, int, int, int mode, int, int, int,
                        int, time_t)
{
    hash_entry *e = lookup_player(id);
    // The comparison uses the narrowed value that would be stored. Without the cast a mode above
    // 255 would never match, and each call would log a correction.
    if (!e || e->mode == (uint8_t)mode)
        return;
    server_log("hash_entry: fixing mode of %s.\n", e->name);
    e->mode = (uint8_t)mode;
}

// The name only supplies an id, taken from the first entry bearing it. The stamp then goes to the
// entries with that id, so a namesake with another id is not touched.
void stamp_laston_by_name(const char *name, bool exempt)
{
    hash_entry *first = first_entry_named(name);
    if (!first || !first->id)
        return;
    int32_t id = first->id;
    time_t stamp = exempt ? 0 : time(nullptr);
    for (hash_entry *e = player_id_buckets[bucket_of(id)]; e; e = e->next)
        if (e->id == id)
            e->laston = stamp;
}

int32_t next_free_character_id()
{
    // One pass over the table marks the ids in use, so the search below costs
    // the same however full the table is.
    std::vector<bool> used((size_t)MAX_CHARACTER_ID + 1, false);
    for (int i = 0; i < PLAYER_ID_BUCKETS; i++)
        for (hash_entry *e = player_id_buckets[i]; e; e = e->next)
            if (e->id >= 1 && e->id <= MAX_CHARACTER_ID)
                used[(size_t)e->id] = true;

    // 0 is never an id: a damaged counter below 1 starts from 1.
    int32_t start = next_character_id < 1 ? 1 : next_character_id;
    // The search runs upwards from the counter, so ids freed below it are not handed out again
    // until it wraps.
    for (int32_t id = start; id <= MAX_CHARACTER_ID; id++)
        if (!used[(size_t)id]) {
            next_character_id = id + 1;
            return id;
        }
    // The second search covers what the first left out: with a start of 500 it tries 1 to 499.
    // After 65536 was given the counter is 65537, so the first loop does nothing and the limit of
    // 65537 lets this one try every id.
    int32_t limit = start > MAX_CHARACTER_ID ? MAX_CHARACTER_ID + 1 : start;
    for (int32_t id = 1; id < limit; id++)
        if (!used[(size_t)id]) {
            next_character_id = id + 1;
            return id;
        }
    // With every id taken the counter stays as it was.
    return 0;
}

int purge_lost_player_ids(int Ind, void (*tell)(int Ind, const char *text))
{
    // A file that cannot be read would make every account look lost and wipe
    // the table; nothing is removed then.
    if (!account_file_readable()) {
        server_log("Cannot read the accounts file: no lost players removed\n");
        if (tell)
            tell(Ind, "Cannot read the accounts file: no lost players removed");
        return -1;
    }
    int removed = 0;
    for (int i = 0; i < PLAYER_ID_BUCKETS; i++) {
        hash_entry **link = &player_id_buckets[i];
        while (*link) {
            hash_entry *e = *link;
            account_record_type *acc = account_find_by_id(e->account);
            if (acc) {
                // The record was only needed as proof that the account exists and is released
                // before moving on.
                account_release(acc);
                link = &e->next;
                continue;
            }
            // The log and the message use e->name, so both come before the release. After the
            // removal link stays where it is, since it already leads to the next entry.
            server_log("Lost player: %s\n", e->name);
            if (tell) {
                char line[160];
                format_to_buffer(line, sizeof line, "Lost player: %s", e->name);
                tell(Ind, line);
            }
            *link = e->next;
            string_release(e->name);
            mem_release(e, sizeof *e);
            removed++;
        }
    }
    return removed;
}
