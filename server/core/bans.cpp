/*
 * Keeps a singly linked list of banned addresses and the minutes each has left. ban_address adds
 * or lengthens an entry, is_address_banned looks for the exact text, and ban_countdown removes
 * entries that run out. The list owns its entries, and ban_connection only finds the address and
 * hands it on.
 */
#include "core/bans.h"

#include "core/connection.h"
#include "core/log.h"
#include "player/player.h"

#include <cstdio>
#include <cstring>
#include <new>

ban_entry_type *ban_list = nullptr;

void ban_address(const char *address, int32_t minutes)
{
    // A ban of no time (or less) is no ban: it would never count down to 0.
    if (minutes <= 0 || !address)
        return;
    // An address keeps one entry: a second ban lengthens it, never shortens.
    char key[sizeof ban_list->address];
    // Cut to 19 characters just as a stored address is, so a long address still finds its own
    // entry.
    std::snprintf(key, sizeof key, "%s", address);
    for (ban_entry_type *e = ban_list; e; e = e->next)
        if (std::strcmp(e->address, key) == 0) {
            if (minutes > e->minutes)
                e->minutes = minutes;
            server_log("Banned connections from %s for %d minutes\n", e->address, (int)e->minutes);
            return;
        }
    ban_entry_type *e = new (std::nothrow) ban_entry_type;
    if (!e)
        return;
    std::snprintf(e->address, sizeof e->address, "%s", address);
    e->minutes = minutes;
    e->next = ban_list;
    ban_list = e;
    server_log("Banned connections from %s for %d minutes\n", e->address, (int)minutes);
}

void ban_connection(int Ind, int32_t minutes)
{
    if (minutes <= 0 || Ind < 1 || Ind > NumPlayers || !Players_real[Ind])
        return;
    int32_t conn = Players_real[Ind]->conn;
    if (!connections || conn < 0 || conn >= max_connections || !connections[conn].addr)
        return;
    ban_address(connections[conn].addr, minutes);
}

bool is_address_banned(const char *address)
{
    for (ban_entry_type *e = ban_list; e; e = e->next)
        if (std::strcmp(e->address, address) == 0)
            return true;
    return false;
}

void ban_countdown()
{
    // link points at the pointer that leads to the current entry, so the head and a middle entry
    // unlink alike. After a removal it stays put, since it already leads to the next one.
    ban_entry_type **link = &ban_list;
    while (*link) {
        ban_entry_type *e = *link;
        if (--e->minutes <= 0) {
            server_log("Unbanning connections from %s\n", e->address);
            *link = e->next;
            delete e;
        } else {
            link = &e->next;
        }
    }
}

void clear_bans()
{
    while (ban_list) {
        ban_entry_type *e = ban_list;
        ban_list = e->next;
        delete e;
    }
}
