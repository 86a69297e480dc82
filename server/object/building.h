// Building actions: the services a store type offers, from their data file.
#pragma once

#include "data/parse.h"

#include <cstdint>

constexpr int MAX_BA_IDX = 64;

struct building_action_type {
    uint32_t name_offset;  // into ba_name
    int16_t price_disfavoured, price_favoured, price_normal; // 0: free
    char letter;           // '.' marks an empty slot of a store type's list
    int16_t action_type;
    int16_t status;        // 0 open to all, 1 closed to the disfavoured, 2 favoured only
    uint32_t flag;         // sent to the client as one byte
};

extern building_action_type *ba_info;
extern info_header_type *ba_head;
extern char *ba_name;

struct store_type;

// Sends the six actions of the store's type (packet 158), priced and
// labelled for the customer.
void show_store_actions(int Ind, const store_type *st_ptr);
// Runs the building action of index `action` (into ba_info) for the
// customer; item is a pack slot or, for the trading actions, a stock index;
// amount counts units and gold is the sum of bets and the bank. The spare
// value is not read.
void perform_store_action(int Ind, store_type *st_ptr, int action, int item, int spare,
                          int amount, int32_t gold);

// The improvement services: each object in the slots first to last (of
// class tval when above 0) gains a step of armour (armour set) or of to-hit
// and to-dam, up to the player's level / 5; true when anything improved.
bool improve_equipment_service(int Ind, int first, int last, int tval, bool armour);

// The clock of the house rumours, in seconds: one rumour holds for ten
// minutes. Tests set their own.
extern int64_t (*rumour_clock)();
