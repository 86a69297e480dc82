/*
 * Keeps the per-character lists of hostile and ignored players and parties, and applies the
 * server's rule on who may declare hostility. The hostility and ignore lists share one node type,
 * so the same helpers search, add to and unlink from both; players of other servers have their own
 * list, keyed by id and server. Commands resolve a name to a player index above 0 or a negated
 * party number, then store a character id or that negative number, so player nodes do not depend
 * on the index. Party nodes match by number alone, so forget_party_nodes has to run before a
 * disbanded party's number is used again.
 */
#include "player/hostility.h"

#include "core/chat.h"
#include "core/format.h"
#include "core/message.h"
#include "core/world_link.h"
#include "data/config.h"
#include "player/id_table.h"
#include "player/party.h"
#include "player/player.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

// A list longer than any table of ids can only be a damaged one.
constexpr int MAX_LIST_WALK = 1 << 20;

// Pops the first node each turn, so *head points at what is left throughout and ends null. The
// next pointer is read before the delete, because the node's memory is gone afterwards.
void free_hostile_list(hostile_type **head)
{
    for (int guard = 0; *head && guard < MAX_LIST_WALK; guard++) {
        hostile_type *next = (*head)->next;
        delete *head;
        *head = next;
    }
}

void free_remote_ignore_list(remote_ignore_type **head)
{
    // The same walk for the other node type. The guard bounds the loop if the links are damaged,
    // in which case *head keeps whatever remains.
    for (int guard = 0; *head && guard < MAX_LIST_WALK; guard++) {
        remote_ignore_type *next = (*head)->next;
        delete *head;
        *head = next;
    }
}

// A positive node is compared with the character id alone, a negative one with the party alone:
// node -12 covers a player of party 12 because -12 + 12 is 0. Party 0 can never bring a negative
// node to 0, and a node id of 0 fails both tests.
bool hostile_node_covers(int32_t node_id, int32_t id, int party)
{
    if (node_id > 0)
        return node_id == id;
    return node_id < 0 && node_id > -MAX_PARTIES && node_id + party == 0;
}

// Tests the player's id and his current party against each node in turn, so joining or leaving a
// party changes the answer without any change to the list.
static bool list_covers(const hostile_type *h, const player_type *q)
{
    for (int guard = 0; h && guard < MAX_LIST_WALK; guard++, h = h->next)
        if (hostile_node_covers(h->id, q->id, q->party))
            return true;
    return false;
}

// One-sided: only the list of the player at Ind is read, so the reverse question needs a second
// call with the arguments swapped. An index without a player gives false.
bool is_hostile_to(int Ind, int other)
{
    player_type *p = player_at_index(Ind);
    player_type *q = player_at_index(other);
    return p && q && list_covers(p->hostile, q);
}

// Reads only the ignore list for this server's players and parties; remote_ignore_list is not
// consulted here.
bool ignores_player(int Ind, int other)
{
    player_type *p = player_at_index(Ind);
    player_type *q = player_at_index(other);
    return p && q && list_covers(p->ignore_list, q);
}

// Unlinks and releases the first node with this id; false when none.
static bool remove_node(hostile_type **head, int32_t id)
{
    // link holds the address of the pointer that leads to the current node, either the head itself
    // or the previous node's next. Unlinking is then one assignment, and the first node needs no
    // special case.
    hostile_type **link = head;
    for (int guard = 0; *link && guard < MAX_LIST_WALK; guard++) {
        if ((*link)->id == id) {
            hostile_type *gone = *link;
            *link = gone->next;
            delete gone;
            return true;
        }
        link = &(*link)->next;
    }
    return false;
}

// Compares the raw node id, not whom it covers: a node for a player's party does not count as a
// node for the player himself. Both may therefore stand in one list.
static bool has_node(const hostile_type *h, int32_t id)
{
    for (int guard = 0; h && guard < MAX_LIST_WALK; guard++, h = h->next)
        if (h->id == id)
            return true;
    return false;
}

// The first player node whose character (looked up in the id table) bears
// this name; null when none.
static hostile_type **player_node_named(hostile_type **head, const char *name)
{
    // Returns the link rather than the node, so that the caller can unlink it. Party nodes are
    // passed over, and so are ids the table no longer knows, whose name comes back null. The
    // comparison is exact, including case.
    hostile_type **link = head;
    for (int guard = 0; *link && guard < MAX_LIST_WALK; guard++) {
        if ((*link)->id > 0) {
            const char *known = player_id_name((*link)->id);
            if (known && std::strcmp(known, name) == 0)
                return link;
        }
        link = &(*link)->next;
    }
    return nullptr;
}

// Adds at the front without looking for a duplicate; callers test for the id or name first.
static void push_node(hostile_type **head, int32_t id)
{
    *head = new hostile_type{id, *head};
}

// The name of the party a lookup result (below 0) stands for.
static const char *party_name_of(int target)
{
    // The target must be below 0; it is negated to index the table, so -7 reads party_table[7].
    return party_table[-target].name;
}

// The player or party (below 0) a command of the player at Ind names; 0,
// after telling him self_text, when that is himself, or after the lookup's
// own message when it names nobody.
static int named_other(int Ind, const char *name, const char *self_text)
{
    int target = match_player_or_party_name(Ind, name, true);
    if (target == Ind) {
        msg_print(Ind, self_text);
        return 0;
    }
    return target;
}

// The name is resolved first, then the server's rule, the account's validation and the player's
// exception are checked, and only then is the list touched. A refusal before that point leaves the
// list as it was.
int declare_hostility(int Ind, const char *name)
{
    player_type *p = player_at_index(Ind);
    if (!p || !name)
        return 0;
    int target = named_other(Ind, name, "\xffyYou cannot be hostile toward yourself.");
    if (target == 0)
        return 0;
    // Rule 1 demands PKILL_ALLOWED, and under rule 2 no flag helps; pvpexception 1 passes both.
    // Under rule 0 the test is skipped for everybody.
    if (((cfg.use_pk_rules == 1 && !(p->pkill & PKILL_ALLOWED)) || cfg.use_pk_rules == 2) &&
        p->pvpexception != 1) {
        msg_print(Ind, "\xffyYou may not be hostile to other players.");
        return 0;
    }
    if (p->inval) {
        msg_print(Ind, "Your account needs to be validated in order to fight other players.");
        return 0;
    }
    // Exception 2 refuses without a message. It and exception 3 are reached only when the rule
    // above let the player through, for example under rule 0.
    if (p->pvpexception == 2)
        return 0;
    if (p->pvpexception == 3) {
        // The death itself is the game tick's, which runs it for every
        // player whose death mark is set: not in the middle of a packet.
        format_to_buffer(p->died_from, sizeof p->died_from, "%s", "adrenaline poisoning");
        p->chp = -3;
        p->deathblow = 0;
        p->energy = -666;
        p->death = 1;
        return 0;
    }

    if (target > 0) {
        player_type *q = player_at_index(target);
        if (!q)
            return 0;
        // The test for 0 matters: two players without a party both hold 0 and would otherwise pass
        // for party mates.
        if (p->party != 0 && p->party == q->party) {
            msg_print_formatted(Ind, "\xffy%^s is in your party!", q->name);
            return 0;
        }
        if (has_node(p->hostile, q->id)) {
            msg_print_formatted(Ind, "\xffyYou are already hostile toward %s.", q->name);
            return 0;
        }
        push_node(&p->hostile, q->id);
        msg_print_formatted(Ind, "\xffyYou are now hostile toward %s.", q->name);
        return 1;
    }
    if (has_node(p->hostile, target)) {
        msg_print_formatted(Ind, "\xffyYou are already hostile toward party '%s'.",
                            party_name_of(target));
        return 0;
    }
    push_node(&p->hostile, target);
    msg_print_formatted(Ind, "\xffoYou are now hostile toward party '%s'.", party_name_of(target));
    return 1;
}

// Takes out one node only. A player dropped by name is still hostile by is_hostile_to when a node
// for his party remains, and dropping the party leaves nodes for its single members.
int drop_hostility(int Ind, const char *name)
{
    player_type *p = player_at_index(Ind);
    if (!p || !name)
        return 0;
    int target = named_other(Ind, name, "\xffGYou are not hostile toward yourself.");
    if (target == 0)
        return 0;
    if (target < 0) {
        if (!remove_node(&p->hostile, target))
            return 0;
        msg_print_formatted(Ind, "\xffGNo longer hostile toward party '%s'.", party_name_of(target));
        return 1;
    }
    player_type *q = player_at_index(target);
    // The node is found through the name the id table gives for its id, not by comparing with
    // q->id.
    hostile_type **link = q ? player_node_named(&p->hostile, q->name) : nullptr;
    if (!link)
        return 0;
    hostile_type *gone = *link;
    *link = gone->next;
    delete gone;
    msg_print_formatted(Ind, "\xffGNo longer hostile toward %s.", q->name);
    return 1;
}

// "name@server": the remote player's name and his server's number; false
// when the number is no decimal number of the server numbers' range.
static bool split_remote_name(const char *text, char *name, size_t size, int16_t *server)
{
    // The text must contain an '@', which toggle_ignore has checked; the first one splits it.
    // "Bob@3" gives "Bob" and 3, while a name that does not fit is cut to size - 1 characters.
    const char *at = std::strchr(text, '@');
    size_t len = (size_t)(at - text);
    if (len >= size)
        len = size - 1;
    std::memcpy(name, text, len);
    name[len] = '\0';
    const char *digits = at + 1;
    // strtol would accept leading blanks and a sign, so the first character has to be a digit.
    // This also refuses an empty number, as in "Bob@".
    if (*digits < '0' || *digits > '9')
        return false;
    // strtol sets errno on overflow but does not clear it on success, so an old value would make a
    // good number fail.
    errno = 0;
    char *end = nullptr;
    long n = std::strtol(digits, &end, 10);
    // A rest after the digits ("3x") or a number above 32767 is refused, and *server keeps its old
    // value.
    if (errno || *end || n > INT16_MAX)
        return false;
    *server = (int16_t)n;
    return true;
}

static bool toggle_remote_ignore(int Ind, player_type *p, const char *text)
{
    char name[80];
    int16_t server = 0;
    if (!split_remote_name(text, name, sizeof name, &server)) {
        msg_print_formatted(Ind, "Could not find %s in the world", text);
        return false;
    }
    const remote_player_type *r = find_remote_player(name, server);
    if (!r) {
        msg_print_formatted(Ind, "Could not find %s in the world", text);
        return false;
    }
    remote_ignore_type **link = &p->remote_ignore_list;
    for (int guard = 0; *link && guard < MAX_LIST_WALK; guard++) {
        // Both parts must match, since a character id is only meaningful on its own server.
        if ((*link)->id == r->id && (*link)->server == r->server) {
            remote_ignore_type *gone = *link;
            *link = gone->next;
            delete gone;
            msg_print_formatted(Ind, "Hearing %s from across the world", text);
            return true;
        }
        // When the walk finds no match, link ends at the last null pointer, so the new node below
        // is appended at the tail, unlike push_node's.
        link = &(*link)->next;
    }
    *link = new remote_ignore_type{r->id, r->server, nullptr};
    msg_print_formatted(Ind, "Ignoring %s across the world", r->name);
    return true;
}

bool toggle_ignore(int Ind, const char *text)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return false;
    if (!text || !text[0]) {
        msg_print(Ind, "Usage: /ignore foobar");
        return false;
    }
    // An '@' sends the text to the remote list before the local lookup, so a local name is never
    // tried for it.
    if (std::strchr(text, '@'))
        return toggle_remote_ignore(Ind, p, text);

    int target = named_other(Ind, text, "You cannot ignore yourself.");
    if (target == 0)
        return false;
    if (target < 0) {
        // The removal doubles as the test: true means the party was ignored until now, false means
        // that it has to be added.
        if (remove_node(&p->ignore_list, target)) {
            msg_print_formatted(Ind, "Now listening to party '%s' again.", party_name_of(target));
            return true;
        }
        push_node(&p->ignore_list, target);
        msg_print_formatted(Ind, "You aren't hearing party '%s' any more.", party_name_of(target));
        return true;
    }
    player_type *q = player_at_index(target);
    if (!q)
        return false;
    if (hostile_type **link = player_node_named(&p->ignore_list, q->name)) {
        hostile_type *gone = *link;
        *link = gone->next;
        delete gone;
        msg_print_formatted(Ind, "Now listening to %s again.", q->name);
        return true;
    }
    push_node(&p->ignore_list, q->id);
    msg_print_formatted(Ind, "You aren't hearing %s any more.", q->name);
    return true;
}

void toggle_pkill(int Ind, int countdown)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    // Under any other rule the countdown and all pkill flags are cleared, but the hostility list
    // is left alone.
    if (cfg.use_pk_rules != 1) {
        msg_print(Ind, "\xffo/pkill is not available on this server. Be pacifist.");
        p->tim_pkill = 0;
        p->pkill = 0;
        return;
    }
    // Clamped before the narrowing cast: -5 becomes 0 and 40000 becomes 32767. The value is stored
    // whether the wish goes on or off.
    p->tim_pkill = (int16_t)(countdown < 0 ? 0 : countdown > INT16_MAX ? INT16_MAX : countdown);
    p->pkill ^= PKILL_WISH;
    if (p->pkill & PKILL_WISH) {
        msg_print(Ind, "\xffrYou wish to kill other players");
        p->pkill |= PKILL_SWITCHED;
    } else {
        msg_print(Ind, "\xffgYou do not wish to kill other players");
        // Withdrawing the wish also withdraws the permission that declare_hostility asks for under
        // rule 1.
        p->pkill &= (uint16_t)~PKILL_ALLOWED;
        free_hostile_list(&p->hostile);
    }
}

void forget_party_nodes(int party)
{
    // Party 0 would search for node id 0, and numbers from MAX_PARTIES on are never covered by a
    // node.
    if (party <= 0 || party >= MAX_PARTIES)
        return;
    for (int i = 1; i <= NumPlayers; i++) {
        player_type *q = player_at_index(i);
        if (!q)
            continue;
        // remove_node takes one node a call, so it is repeated until it finds none, which clears
        // duplicates too.
        for (int guard = 0; guard < MAX_LIST_WALK && remove_node(&q->hostile, -party); guard++) {
        }
        for (int guard = 0; guard < MAX_LIST_WALK && remove_node(&q->ignore_list, -party); guard++) {
        }
    }
}
