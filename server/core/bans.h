// Address bans: the contact step refuses an address while it has an entry
// here; the timed maintenance counts every entry down once a minute. Bans are
// not saved: a restart lifts them all.
#pragma once

#include <cstdint>

struct ban_entry_type {
    ban_entry_type *next;
    char address[20];
    int32_t minutes;
};

extern ban_entry_type *ban_list;

// Bans the address of the player's connection (Ind: a player index).
void ban_connection(int Ind, int32_t minutes);
// An address already banned keeps its one entry, with the longer time.
void ban_address(const char *address, int32_t minutes);
bool is_address_banned(const char *address);
void ban_countdown();
// Lifts every ban (tests).
void clear_bans();
