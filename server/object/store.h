// Store types and store owners from their data files.
#pragma once

#include "data/parse.h"

#include <cstdint>

constexpr int MAX_ST_IDX = 96;
constexpr int MAX_OW_IDX = 96;
constexpr int STORE_TABLE_SIZE = 56;
constexpr int STORE_STOCK_MAX = 48;
constexpr int STORE_OWNERS = 4;
constexpr int STORE_ACTIONS = 6;
// A stock table kind above this stands for any kind of the class (kind - 10,000).
constexpr int STORE_TVAL_KIND = 10000;

// Store kinds by their record in the store data file.
constexpr int STORE_TEMPLE = 3;    // The Temple of Dawn
constexpr int STORE_HOME = 7;      // Your Home

struct store_table_entry {
    int16_t kind;
    int16_t chance; // percent
};

struct store_info_type {
    uint32_t name_offset;  // into st_name
    store_table_entry table[STORE_TABLE_SIZE];
    uint8_t table_num;
    int16_t stock_size;    // at most 48
    uint16_t owners[STORE_OWNERS];   // into ow_info
    uint16_t actions[STORE_ACTIONS]; // into ba_info
    uint8_t colour;
    char symbol;
    uint32_t flags;
};

struct store_owner_type {
    uint32_t name_offset;  // into ow_name
    int32_t max_price;     // the most paid for one unit
    // The second to fifth numbers of the file's I line; the second of them
    // is the owner's greed.
    uint8_t i_param_2;
    uint8_t greed;
    uint8_t i_param_4;
    uint8_t i_param_5;
    // By race index and by class index.
    uint64_t disfavoured_races, favoured_races;
    uint64_t disfavoured_classes, favoured_classes;
    int16_t disfavoured_factor, normal_factor, favoured_factor;
};

extern store_info_type *st_info;
extern info_header_type *st_head;
extern char *st_name;
// One past the last store type read.
extern uint16_t store_type_count;

extern store_owner_type *ow_info;
extern info_header_type *ow_head;
extern char *ow_name;

extern const flag_name_table store_flag_names;

struct object_type;

// One store of a town; store i of a town has kind i.
struct store_type {
    uint16_t kind;          // index into st_info
    uint16_t owner;         // index into ow_info
    int16_t counters[3];
    int32_t closed_until;
    int32_t last_turnover;
    uint8_t stock_num;
    int16_t stock_size;
    object_type *stock;     // stock_size records
};

// Gives the town one zeroed store per store type, each with its empty stock.
void alloc_town_stores(int town_index);
// A fresh owner of the store's type and an empty stock.
void init_store(store_type *st_ptr);
// One turnover of the stock.
void maintain_store(store_type *st_ptr);

// The player enters the store of the entrance he stands on.
void enter_store(int Ind, int store);
// Takes the player out of his store, with the shopkeeper's message when asked.
void leave_store(int Ind, bool with_message);
