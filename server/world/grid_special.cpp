#include "world/grid_special.h"

#include "core/memory.h"
#include "world/cave.h"

void remove_grid_special(grid_cell_type *cell, grid_special_type *record)
{
    for (grid_special_type **p = &cell->specials; *p; p = &(*p)->next) {
        if (*p == record) {
            *p = record->next;
            mem_release(record, (int32_t)sizeof *record);
            return;
        }
    }
}
