// Player houses (only what the world code uses of them so far).
#pragma once

#include "world/worldpos.h"

struct object_type;

#include <cstdint>

// Who owns a house and who else may enter; shared with the door's grid record.
struct house_owner_type {
    uint32_t creator;
    uint32_t owner;         // id of the owning character, party, class, race or guild
    uint8_t owner_type;     // 1 character, 2 party, 3 class, 4 race, 5 guild
    uint8_t access_flags;
    uint16_t min_level;
    uint32_t price;
};

constexpr uint8_t OT_PLAYER = 1;
constexpr uint8_t OT_PARTY = 2;
constexpr uint8_t OT_CLASS = 3;
constexpr uint8_t OT_RACE = 4;
constexpr uint8_t OT_GUILD = 5;

// access_flags of a house owner record.
constexpr uint8_t HOUSE_ACCESS_PARTY = 0x01;  // a party led by the owning character
constexpr uint8_t HOUSE_ACCESS_CLASS = 0x02;  // the creator's class
constexpr uint8_t HOUSE_ACCESS_RACE = 0x04;   // the creator's race
constexpr uint8_t HOUSE_ACCESS_LEVEL = 0x08;  // min_level applies

constexpr uint16_t HF_MOAT = 0x01;
constexpr uint16_t HF_RECT = 0x02;
constexpr uint16_t HF_GENERATED = 0x04;
constexpr uint16_t HF_NO_FLOOR = 0x08;
constexpr uint16_t HF_JAIL = 0x10;
constexpr uint16_t HF_SPLIT = 0x20;
constexpr uint16_t HF_STOCK = 0x40;
constexpr uint16_t HF_DELETED = 0x80;

struct house_type {
    uint8_t x, y;           // corner of a rectangle, start of a polygon's outline
    uint8_t dx, dy;         // the door: on the level when generated, else from (x, y)
    house_owner_type *owner_record;
    uint16_t flags;
    worldpos wpos;
    union {
        struct {
            uint8_t width, height;
        } rect;
        int8_t *poly;       // (column step, row step) pairs ended by (0, 0)
    } coords;
    int16_t stock_num;
    int16_t stock_size;
    object_type *stock;     // stock_size records of a stock house, else null
};

// A polygon's outline: this many (dx, dy) pairs at most, the last 0, 0.
constexpr int HOUSE_OUTLINE_PAIRS = 100;
constexpr int HOUSE_OUTLINE_BYTES = 2 * HOUSE_OUTLINE_PAIRS;

extern house_type *houses;
extern int32_t num_houses;
// Slots allocated in houses; the table grows by HOUSE_ALLOC_STEP records.
extern int32_t house_alloc;
constexpr int HOUSE_ALLOC_STEP = 512;
// The most houses the table holds.
constexpr int32_t HOUSE_TABLE_MAX = 65536 + HOUSE_ALLOC_STEP;
// Upkeep steps a player may stay in a house screen while others share the level.
constexpr int16_t HOUSE_STAY_TURNS = 30000;

// Makes room for at least `spare` more houses, growing the table by whole
// steps; false (logged) when it would pass HOUSE_TABLE_MAX.
bool grow_house_table(int32_t spare);

// The house the player uses as a home, checked again: null (after
// left_text, when given) when he is in none or may no longer use it.
house_type *player_home(int Ind, const char *left_text);
// The player enters the house of the door he stands on, when he may.
void enter_house(int Ind);
// The house screen of a player whose store_num is STORE_HOME.
void show_house(int Ind);
// The sale request inside a house: the pack object goes into the house.
void drop_into_home(int Ind, int item, int amount);
// The purchase request inside a house: the stock object goes into the pack.
void take_from_home(int Ind, int index, int amount);
// One more stock slot for the house the player is in.
void extend_house(int Ind);
// Deletes every object inside the house and its stock, releasing the true
// artifacts among them.
void empty_house(house_type *h);
