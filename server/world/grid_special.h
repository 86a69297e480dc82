// Facts hung on grids (only what level storage uses so far).
#pragma once

#include <cstdint>

struct grid_cell_type;

struct grid_special_type {
    uint8_t kind;
    union {
        void *ptr;
        int32_t value;
        uint8_t bytes[4];
    } data;
    grid_special_type *next;
};

// Unlinks the record from the grid's list and frees it.
void remove_grid_special(grid_cell_type *cell, grid_special_type *record);
