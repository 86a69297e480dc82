#include "object/store.h"

#include "core/memory.h"
#include "object/object.h"
#include "world/towns.h"

#include <cstring>

void free_town_stores(int town)
{
    if (town < 0 || town >= town_count)
        return;
    town_site_type *t = &town_list[town];
    store_type *stores = (store_type *)t->stores;
    if (stores) {
        for (int i = 0; i < t->num_stores; i++)
            if (stores[i].stock)
                mem_release(stores[i].stock, (int32_t)(stores[i].stock_size * sizeof(object_type)));
        mem_release(stores, (int32_t)(t->num_stores * sizeof(store_type)));
    }
    t->stores = nullptr;
    t->num_stores = 0;
}

void alloc_town_stores(int town)
{
    if (town < 0 || town >= town_count)
        return;
    free_town_stores(town);
    town_site_type *t = &town_list[town];
    int count = st_info ? store_type_count : 0;
    if (count <= 0)
        return;
    store_type *stores = (store_type *)mem_allocate((int32_t)(count * sizeof(store_type)));
    std::memset(stores, 0, (size_t)count * sizeof(store_type));
    for (int i = 0; i < count; i++) {
        store_type *s = &stores[i];
        s->kind = (uint16_t)i;
        int size = st_info[i].stock_size;
        if (size < 0)
            size = 0;
        if (size > STORE_STOCK_MAX)
            size = STORE_STOCK_MAX;
        s->stock_size = (int16_t)size;
        if (size) {
            s->stock = (object_type *)mem_allocate((int32_t)(size * sizeof(object_type)));
            std::memset(s->stock, 0, (size_t)size * sizeof(object_type));
        }
    }
    t->stores = stores;
    t->num_stores = (int16_t)count;
}
