#include "core/chat.h"

#include "core/log.h"
#include "core/message.h"
#include "data/config.h"
#include "player/party.h"
#include "player/player.h"

#include <cstring>
#include <strings.h>

char *last_chat_line = nullptr;
char *last_chat_owner = nullptr;

// Placeholder: the chat routing is not built; only the console's lines are delivered, to everybody
// as they are; player lines are logged and dropped rather than half-routed.
void chat_dispatch(int Ind, const char *text)
{
    if (!text || !*text)
        return;
    if (Ind == 0) {
        msg_broadcast(0, text);
        return;
    }
    server_log("Chat line of player %d not routed yet\n", Ind);
}

// Whether the account may find dungeon masters who hide from the others:
// one of the names, separated by blanks or commas, of DM_FINDER_ACCOUNTS.
static bool may_find_hidden_masters(const char *account)
{
    const char *list = cfg.dm_finder_accounts;
    if (!list || !account || !account[0])
        return false;
    size_t len = std::strlen(account);
    const char *s = list;
    while (*s) {
        while (*s == ' ' || *s == ',')
            s++;
        const char *end = s;
        while (*end && *end != ' ' && *end != ',')
            end++;
        if ((size_t)(end - s) == len && strncasecmp(s, account, len) == 0)
            return true;
        s = end;
    }
    return false;
}

int match_player_or_party_name(int Ind, const char *name, bool parties)
{
    if (!name || !name[0])
        return 0;
    size_t len = std::strlen(name);
    int candidate = 0;
    const char *ambiguous = nullptr;

    if (parties) {
        for (int i = 1; i < MAX_PARTIES; i++) {
            const party_record_type *rec = &party_table[i];
            if (rec->members <= 0 || !rec->name[0])
                continue;
            bool online = false;
            for (int j = 1; j <= NumPlayers && !online; j++) {
                const player_type *q = player_at_index(j);
                online = q && q->conn != -1 && q->party == i;
            }
            if (!online || strncasecmp(rec->name, name, len) != 0)
                continue;
            if (rec->name[len] == '\0') {
                candidate = -i;
                ambiguous = nullptr;
                break;
            }
            if (candidate)
                ambiguous = "parties";
            else
                candidate = -i;
        }
    }

    const player_type *asker = player_at_index(Ind);
    bool finds_masters = asker && (asker->admin_wiz || asker->admin_dm ||
                                   may_find_hidden_masters(asker->accountname));
    for (int j = 1; j <= NumPlayers; j++) {
        const player_type *q = player_at_index(j);
        if (!q || q->conn == -1)
            continue;
        if (q->admin_dm && !finds_masters)
            continue;
        if (strncasecmp(q->name, name, len) != 0)
            continue;
        if (q->name[len] == '\0')
            return j;
        if (candidate)
            ambiguous = "players";
        else
            candidate = j;
    }

    if (!candidate) {
        msg_print_formatted(Ind, "Could not match name '%s'.", name);
        return 0;
    }
    if (ambiguous) {
        msg_print_formatted(Ind, "'%s' matches too many %s.", name, ambiguous);
        return 0;
    }
    return candidate;
}
