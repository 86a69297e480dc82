// Facts hung on grids: house doors, key doors, traps, signs, fountains,
// gates, monster traps, store entrances and secret doors, with one table of
// handlers that reads, writes, shows and steps onto each kind.
#pragma once

#include <cstdint>

struct grid_cell_type;

enum grid_special_kind : uint8_t {
    SPECIAL_NONE = 0,
    SPECIAL_HOUSE_DOOR = 1,
    SPECIAL_KEY_DOOR = 2,
    SPECIAL_TRAP = 3,
    SPECIAL_SIGN = 4,
    SPECIAL_FOUNTAIN = 5,
    SPECIAL_GATE = 6,
    SPECIAL_SPARE = 7,
    SPECIAL_MONSTER_TRAP = 8,
    SPECIAL_STORE = 9,
    SPECIAL_SECRET_DOOR = 10,
};
constexpr int GRID_SPECIAL_KINDS = 11;

// The text of a sign and the number kept beside it.
constexpr int SIGN_TEXT_LEN = 80;
struct sign_block_type {
    char text[SIGN_TEXT_LEN];
    uint16_t value;
};

struct grid_special_type {
    uint8_t kind;
    union {
        void *ptr;
        int32_t value;
        uint8_t bytes[4];
    } data;
    grid_special_type *next;
};

struct grid_special_handler_type {
    void (*load)(grid_special_type *record);
    void (*save)(const grid_special_type *record);
    void (*see)(const grid_special_type *record, char *cp, uint8_t *ap, int Ind);
    // Nonzero when the player may enter the grid.
    int (*hit)(grid_special_type *record, int y, int x, int Ind);
};
extern const grid_special_handler_type grid_special_handlers[GRID_SPECIAL_KINDS];

grid_special_type *find_grid_special(grid_cell_type *cell, int kind);
const grid_special_type *find_grid_special(const grid_cell_type *cell, int kind);
// Null when the grid already has a record of that kind, or the kind is unknown.
grid_special_type *add_grid_special(grid_cell_type *cell, int kind);
grid_special_type *ensure_grid_special(grid_cell_type *cell, int kind);
// Unlinks the record from the grid's list and frees it with the key code or
// sign text it owns; nothing when it is not on the list.
void remove_grid_special(grid_cell_type *cell, grid_special_type *record);

// The key code of a key door (0 when it has none yet).
uint16_t key_door_code(const grid_special_type *record);
void set_key_door_code(grid_special_type *record, uint16_t code);

// The text block of a sign, allocated zeroed on first use.
sign_block_type *sign_block(grid_special_type *record);

// Stored floors: a record is its kind byte and then the kind's own data.
void save_grid_special(const grid_special_type *record);
// Reads the data of one stored record of the given kind onto the grid; false
// (with a log line) for a kind outside the table or a file that ended early.
bool load_grid_special(grid_cell_type *cell, int kind);

// Runs every record's hit handler in list order; false forbids the move.
bool grid_specials_allow_move(grid_cell_type *cell, int y, int x, int Ind);
