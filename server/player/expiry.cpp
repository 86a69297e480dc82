#include "player/expiry.h"

#include "core/enter_game.h"
#include "core/log.h"
#include "core/message.h"
#include "core/sockbuf.h"
#include "data/paths.h"
#include "data/save_queue.h"
#include "data/text_files.h"
#include "object/artifact.h"
#include "object/object.h"
#include "object/tval.h"
#include "player/death.h"
#include "player/guild.h"
#include "player/id_table.h"
#include "player/kill_quest.h"
#include "player/party.h"
#include "player/player.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

constexpr int64_t SECONDS_PER_DAY = 86400;
// The longest look ahead of the expiry list, in days.
constexpr int EXPIRY_LIST_DAYS_MAX = 36500;
// The longest save file path.
constexpr size_t SAVE_PATH_SIZE = 128;

static bool is_true_artifact(const object_type *o) { return o->name1 >= 1 && o->name1 <= 254; }

// Whether the character of that id stands in the player table.
static bool in_play(int32_t id)
{
    for (int i = 1; i <= NumPlayers; i++)
        if (Players_real[i] && Players_real[i]->id == id)
            return true;
    return false;
}

// Deletes the true artifacts of the object list owned by the id, but the
// spared kinds; the number deleted.
static int delete_owned_artifacts(int32_t id, bool spare_victory)
{
    int n = 0;
    for (int i = 0; i < o_max && i < MAX_O_IDX; i++) {
        object_type *o = &o_list[i];
        if (!o->k_idx || o->owner != id || !is_true_artifact(o))
            continue;
        if (spare_victory && is_spared_true_artifact(o))
            continue;
        delete_object_index(i, true);
        n++;
    }
    return n;
}

// A removed member no longer counts in his party and guild; the last one
// out ends them.
static void leave_groups(const hash_entry *e, bool party_gone)
{
    if (!party_gone && e->party > 0 && e->party < MAX_PARTIES && party_table[e->party].name[0]) {
        party_record_type *rec = &party_table[e->party];
        if (--rec->members <= 0)
            disband_party(e->party);
    }
    if (e->guild > 0 && e->guild < MAX_GUILDS && guild_table[e->guild].name[0]) {
        guild_record_type *g = &guild_table[e->guild];
        if (g->master == e->id)
            g->master = 0;
        if (--g->members <= 0)
            disband_guild(e->guild);
    }
}

// Everything the character of the id-table entry leaves goes, then the
// entry. The entry is read before anything frees it.
static void remove_character(int32_t id)
{
    hash_entry *e = lookup_player(id);
    if (!e)
        return;
    std::string name = e->name ? e->name : "";
    server_log("Removing player: %s\n", name.c_str());
    bool owner_gone = false;
    for (int i = 1; i < MAX_PARTIES; i++)
        if (party_table[i].name[0] && name == party_table[i].owner) {
            server_log("Disbanding party: %s\n", party_table[i].name);
            owner_gone = e->party == i;
            disband_party(i);
            break;
        }
    // The disbanding may have changed the entry's party; read it again.
    e = lookup_player(id);
    if (!e)
        return;
    leave_groups(e, owner_gone);
    release_owned_houses(id, 1);
    if (e->quest)
        abandon_kill_quest((uint16_t)e->quest);
    delete_owned_artifacts(id, false);
    orphan_player_objects(id);
    for (player_note_type &n : player_notes)
        if (n.target[0] && name == n.target)
            n.target[0] = n.sender[0] = n.text[0] = '\0';
    delete_character_savefile(name.c_str());
    remove_player_id_entry(id);
}

// The ids of the entries that match, taken before any is removed.
template <class F> static std::vector<int32_t> entries_where(F match)
{
    std::vector<int32_t> ids;
    for (int b = 0; b < PLAYER_ID_BUCKETS; b++)
        for (const hash_entry *e = player_id_buckets[b]; e; e = e->next)
            if (match(e))
                ids.push_back(e->id);
    return ids;
}

void expire_inactive_characters()
{
    server_log("Starting player inactivity check\n");
    time_t now = std::time(nullptr);
    std::vector<int32_t> ids = entries_where([now](const hash_entry *e) {
        return e->laston != 0 && (int64_t)now - (int64_t)e->laston > (int64_t)CHARACTER_EXPIRY_SECONDS;
    });
    for (int32_t id : ids) {
        if (in_play(id)) {
            server_log("Character id %d is in play; it does not expire.\n", id);
            continue;
        }
        remove_character(id);
    }
    server_log("Finished player inactivity check\n");
}

int erase_character(const char *name)
{
    if (!name || !name[0])
        return 0;
    std::vector<int32_t> ids =
        entries_where([name](const hash_entry *e) { return e->name && !std::strcmp(e->name, name); });
    int n = 0;
    for (int32_t id : ids) {
        if (in_play(id)) {
            server_log("Character %s is in play; not erased.\n", name);
            continue;
        }
        remove_character(id);
        n++;
    }
    return n;
}

void list_expiring_characters(int Ind, int days)
{
    if (days < 0)
        days = 0;
    if (days > EXPIRY_LIST_DAYS_MAX)
        days = EXPIRY_LIST_DAYS_MAX;
    msg_print_formatted(Ind, "\xffoPlayers that are about to expire in %d days:", days);
    int64_t now = (int64_t)std::time(nullptr);
    int64_t age_min = (int64_t)CHARACTER_EXPIRY_SECONDS - (int64_t)days * SECONDS_PER_DAY;
    for (int b = 0; b < PLAYER_ID_BUCKETS; b++)
        for (const hash_entry *e = player_id_buckets[b]; e; e = e->next) {
            if (!e->laston || now - (int64_t)e->laston <= age_min)
                continue;
            int64_t left = (int64_t)e->laston + CHARACTER_EXPIRY_SECONDS - now;
            if (left < SECONDS_PER_DAY)
                msg_print_formatted(Ind, "\xffrPlayer %s (accid %d) will expire in less than a day!",
                                    e->name, (int)e->account);
            else if (left >= 7 * SECONDS_PER_DAY)
                msg_print_formatted(Ind, "\xffgPlayer %s (accid %d) will expire in %d days.", e->name,
                                    (int)e->account, (int)(left / SECONDS_PER_DAY));
            else
                msg_print_formatted(Ind, "\xffyPlayer %s (accid %d) will expire in %d days!", e->name,
                                    (int)e->account, (int)(left / SECONDS_PER_DAY));
        }
}

void delete_character_savefile(const char *name)
{
    if (!name || !name[0] || !lib_dir_save)
        return;
    char base[80];
    build_save_basename(name, base, sizeof base);
    // Two names may share a file name ("Mr. X" and "Mr_ X"): the file of a
    // character that still exists is not taken with the other.
    for (int b = 0; b < PLAYER_ID_BUCKETS; b++)
        for (const hash_entry *e = player_id_buckets[b]; e; e = e->next) {
            if (!e->name || !std::strcmp(e->name, name))
                continue;
            char other[80];
            build_save_basename(e->name, other, sizeof other);
            if (!std::strcmp(other, base)) {
                server_log("Save file %s of %s kept: it is also that of %s.\n", base, name, e->name);
                return;
            }
        }
    // A path too long for its buffer would name another file: none is deleted.
    if (std::strlen(lib_dir_save) + 1 + std::strlen(base) >= SAVE_PATH_SIZE)
        return;
    char path[SAVE_PATH_SIZE];
    join_path(path, sizeof path, lib_dir_save, base);
    // A write of it still with the save writer would bring the file back.
    forget_queued_save(path);
    unlink(path);
}

void strip_true_artifacts()
{
    server_log("Starting player true artifact stripping\n");
    int players = 0;
    for (int b = 0; b < PLAYER_ID_BUCKETS; b++)
        for (const hash_entry *e = player_id_buckets[b]; e; e = e->next) {
            server_log("Stripping player: %s\n", e->name);
            delete_owned_artifacts(e->id, true);
            players++;
        }
    server_log("Finished true artifact stripping for %d players.\n", players);
}
