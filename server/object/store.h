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
constexpr int STORE_GENERAL = 0;       // The Provisioner's
constexpr int STORE_ARMOURY = 1;       // The Armourer's Hall
constexpr int STORE_WEAPONSMITH = 2;   // The Bladewright
constexpr int STORE_TEMPLE = 3;        // The Temple of Dawn
constexpr int STORE_ALCHEMIST = 4;     // The Alchemist's Still
constexpr int STORE_MAGIC = 5;         // The Wand and Lantern
constexpr int STORE_HOME = 7;          // Your Home; a player's store_num while in a house
constexpr int STORE_BOOKBINDER = 8;    // The Bookbinder
constexpr int STORE_TIPSY_BADGER = 9;  // The Tipsy Badger
constexpr int STORE_DEEP_TRADER = 42;
constexpr int STORE_WANDERING_SMITH = 45;
constexpr int STORE_IRON_PEDLAR = 52;
constexpr int STORE_POTION_HAWKER = 53;
constexpr int STORE_LOST_LIBRARIAN = 55;
constexpr int STORE_ANTIQUARIAN = 59;
constexpr int STORE_STAR_VENDOR = 61;
constexpr int STORE_GOBLIN_PEDDLER = 62;
constexpr int STORE_QUARTERMASTER = 63; // The Ironborn Quartermaster
constexpr int STORE_SALVAGER = 64;
constexpr int STORE_RUNE_HAWKER = 65;

// Bits of store_info_type.flags, by their names in the store data file.
constexpr uint32_t SF_DEPEND_LEVEL = 1u << 0;
constexpr uint32_t SF_SHALLOW_LEVEL = 1u << 1;
constexpr uint32_t SF_MEDIUM_LEVEL = 1u << 2;
constexpr uint32_t SF_DEEP_LEVEL = 1u << 3;
constexpr uint32_t SF_RARE = 1u << 4;
constexpr uint32_t SF_VERY_RARE = 1u << 5;
constexpr uint32_t SF_COMMON = 1u << 6;
constexpr uint32_t SF_ALL_ITEM = 1u << 7;       // a black market
constexpr uint32_t SF_RANDOM = 1u << 8;
constexpr uint32_t SF_FORCE_LEVEL = 1u << 9;
constexpr uint32_t SF_MUSEUM = 1u << 10;
constexpr uint32_t SF_NO_DISCOUNT = 1u << 11;
constexpr uint32_t SF_NO_DISCOUNT2 = 1u << 12;
constexpr uint32_t SF_EGO = 1u << 13;
constexpr uint32_t SF_RARE_EGO = 1u << 14;
constexpr uint32_t SF_PRICE1 = 1u << 15;
constexpr uint32_t SF_PRICE2 = 1u << 16;
constexpr uint32_t SF_PRICE4 = 1u << 17;
constexpr uint32_t SF_PRICE16 = 1u << 18;
constexpr uint32_t SF_GOOD = 1u << 19;
constexpr uint32_t SF_GREAT = 1u << 20;
constexpr uint32_t SF_PRICY_ITEMS1 = 1u << 21;
constexpr uint32_t SF_PRICY_ITEMS2 = 1u << 22;
constexpr uint32_t SF_PRICY_ITEMS3 = 1u << 23;
constexpr uint32_t SF_PRICY_ITEMS4 = 1u << 24;
constexpr uint32_t SF_HARD_STEAL = 1u << 25;
constexpr uint32_t SF_VHARD_STEAL = 1u << 26;
constexpr uint32_t SF_NO_STEAL = 1u << 27;
constexpr uint32_t SF_BUY67 = 1u << 28;
constexpr uint32_t SF_BUY50 = 1u << 29;

// Building action types (the action file's I lines): the trade itself ...
constexpr int BACT_SELL = 43;
constexpr int BACT_BUY = 44;
constexpr int BACT_EXAMINE = 45;
constexpr int BACT_STEAL = 46;
constexpr int BACT_EXTEND_HOUSE = 56;
// ... and the services.
constexpr int BACT_RESEARCH_ITEM = 1;      // full identification of one pack object
constexpr int BACT_CHEEZE_LOG = 3;         // the cheating log, for administrators
constexpr int BACT_KILL_QUEST = 6;         // 6, 47, 48 and 49 all ask for a kill quest
constexpr int BACT_KILL_QUEST_2 = 47;
constexpr int BACT_KILL_QUEST_3 = 48;
constexpr int BACT_KILL_QUEST_4 = 49;
constexpr int BACT_IN_BETWEEN = 12;        // the dice game
constexpr int BACT_GAMBLE_RULES = 13;      // the house rules of the games
constexpr int BACT_KNUCKLEBONES = 14;      // a game whose dice are missing
constexpr int BACT_REST = 17;
constexpr int BACT_FOOD = 18;
constexpr int BACT_RUMOURS = 19;
constexpr int BACT_ENCHANT_WEAPON = 23;
constexpr int BACT_ENCHANT_ARMOUR = 24;
constexpr int BACT_RECHARGE = 25;
constexpr int BACT_IDENTIFY_PACK = 26;
constexpr int BACT_HEALING = 28;
constexpr int BACT_RESTORE_STATS = 29;
constexpr int BACT_ENCHANT_ARROWS = 30;
constexpr int BACT_ENCHANT_BOW = 31;
constexpr int BACT_END_FORM = 37;
constexpr int BACT_SAY_RUMOUR = 42;
constexpr int BACT_CURE_BLACK_BREATH = 50; // healing, and the Black Breath broken
constexpr int BACT_DEPOSIT = 54;
constexpr int BACT_WITHDRAW = 55;

// The merchants' black list and watch list counters grow no further.
constexpr int32_t MERCHANT_LIST_MAX = 9999999;
// A theft's odds count an object's value up to this.
constexpr int64_t STEAL_VALUE_MAX = 10000000;

// The turnover restocks for at most this many cycles.
constexpr int STORE_RESTOCK_CYCLES = 200;
// Turnovers an entering customer catches up at most.
constexpr int STORE_CATCH_UP_MAX = 10;
// Draws of a new owner before the last one stands.
constexpr int STORE_OWNER_DRAWS = 100;
// Turns of a stay before a crowded level sends the customer out.
constexpr int STORE_STAY_TURNS = 60;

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

// The tval and level a restock from a class entry asks store_kind_filter for.
extern int32_t store_wanted_tval;
extern int32_t store_wanted_level;

// Gives the town one zeroed store per store type, each with its empty stock.
void alloc_town_stores(int town_index);
// A fresh owner of the store's type and an empty stock.
void init_store(store_type *st_ptr);
// One turnover of the stock: sells some off and makes new stock. A museum
// is never turned over.
void maintain_store(store_type *st_ptr);
// A new owner, unless a customer is inside; the stock goes on sale.
void shuffle_store_owner(store_type *st_ptr);
// The slot a copy of the object went to (joined or inserted in order), or -1
// when it is worth nothing or the stock is full.
int add_to_store_stock(store_type *st_ptr, object_type *o_ptr);
// Whether the two may share one stock entry.
bool store_objects_alike(const object_type *a, const object_type *b);
// Whether a restock from a class entry may draw the kind: one of class
// store_wanted_tval at or above half store_wanted_level, no instant
// artifact, let through by the item theme.
bool store_kind_filter(int k_idx);
// Mode 0: the owner disfavours the player; 1: favours him; 2: neither.
bool owner_treats_player(int Ind, const store_type *st_ptr, int mode);
// The price of one unit; buying is true when the store buys from the
// player. At least 1, or 0 for an object worth nothing.
int64_t compute_store_price(int Ind, const object_type *o_ptr, int greed, bool buying);
// The town store the player's store_num names: his town's on the surface of
// a town sector, else the first town's. Null outside any store, in a house
// and for an index without a store.
store_type *get_player_store(int Ind);
// The store's type and owner records, or null when its indices lie outside
// the tables (a damaged save).
const store_info_type *store_kind_of(const store_type *st_ptr);
const store_owner_type *store_owner_of(const store_type *st_ptr);
// Whether the store's type offers a building action of that type.
bool store_offers_action(const store_type *st_ptr, int action_type);

// The player enters the store of the entrance he stands on.
void enter_store(int Ind, int store);
// Takes the player out of his store, with the shopkeeper's message when asked.
void leave_store(int Ind, bool with_message);
// Gold, stock, building actions and the header.
void show_store(int Ind);
// One stock entry.
void show_store_item(int Ind, int index);
// Every stock entry (at most 48).
void show_store_stock(int Ind);
