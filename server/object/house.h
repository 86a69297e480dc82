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

// Bits of house_owner_type.access_flags: whom else a character's house admits.
constexpr uint8_t ACF_PARTY = 0x01;    // the party led by the owner
constexpr uint8_t ACF_CLASS = 0x02;    // the creator's class
constexpr uint8_t ACF_RACE = 0x04;     // the creator's race
constexpr uint8_t ACF_LEVEL = 0x08;    // nobody below min_level but the creator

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

extern house_type *houses;
extern int32_t num_houses;
// Slots allocated in houses; the table grows by HOUSE_ALLOC_STEP records.
extern int32_t house_alloc;
constexpr int HOUSE_ALLOC_STEP = 512;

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
