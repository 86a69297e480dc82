// Parties (only what the maintenance reads of them so far).
#pragma once

#include <cstdint>

constexpr int MAX_PARTIES = 512;

struct party_record_type {
    char name[80];      // empty for a free slot
    char owner[20];
    int32_t members;
    int32_t created;
    uint8_t mode;
};

extern party_record_type party_table[MAX_PARTIES];
// Whether the party still has members.
bool party_has_members(int party);

// Whether the character is a member of the (non-zero) party.
bool is_party_member(int Ind, int party);
