// Object kinds, artifacts and egos written by hand into the item tables a
// fixture made (alloc_k_info and its kin): each name goes into its table's
// name block, at one running offset for all the blocks.
#pragma once

#include "data/info_objects.h"
#include "object/object_kind.h"

#include <cstdint>
#include <cstring>

struct handmade_items {
    uint32_t name_at = 1;

    // Puts the text into the name block; its offset there.
    uint32_t put_name(char *block, const char *text)
    {
        uint32_t at = name_at;
        std::strcpy(block + at, text);
        name_at += (uint32_t)std::strlen(text) + 1;
        return at;
    }

    // A kind of that name, tval and sval at the next index (max_k_idx grows);
    // its index.
    int new_kind(const char *name, int tval, int sval)
    {
        int k = max_k_idx++;
        object_kind_type *kind = &k_info[k];
        kind->name_offset = put_name(k_name, name);
        kind->tval = (uint8_t)tval;
        kind->sval = (uint8_t)sval;
        return k;
    }
};
