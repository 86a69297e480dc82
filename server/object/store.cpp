#include "object/store.h"

#include "core/memory.h"
#include "object/object.h"
#include "player/player.h"
#include "world/towns.h"

#include <cstring>

void alloc_town_stores(int town_index)
{
    if (town_index < 0 || town_index >= town_count)
        return;
    town_site_type *t = &town_list[town_index];
    int n = st_info ? store_type_count : 0;
    t->num_stores = (int16_t)n;
    t->stores = nullptr;
    if (n <= 0)
        return;
    t->stores = (store_type *)mem_allocate((int32_t)(sizeof(store_type) * n));
    std::memset(t->stores, 0, sizeof(store_type) * n);
    for (int i = 0; i < n; i++) {
        store_type *s = &t->stores[i];
        s->kind = (uint16_t)i;
        int size = st_info[i].stock_size;
        if (size < 0)
            size = 0;
        if (size > STORE_STOCK_MAX)
            size = STORE_STOCK_MAX;
        s->stock_size = (int16_t)size;
        if (size) {
            s->stock = (object_type *)mem_allocate((int32_t)(sizeof(object_type) * size));
            std::memset(s->stock, 0, sizeof(object_type) * size);
        }
    }
}

// Placeholder: the store owners and the turnover are not built; a store keeps the first owner of
// its type and no stock.
void init_store(store_type *st_ptr)
{
    if (!st_ptr)
        return;
    st_ptr->owner = st_info ? st_info[st_ptr->kind].owners[0] : 0;
    st_ptr->counters[0] = st_ptr->counters[1] = st_ptr->counters[2] = 0;
    st_ptr->closed_until = 0;
    st_ptr->stock_num = 0;
    if (st_ptr->stock)
        std::memset(st_ptr->stock, 0, sizeof(object_type) * st_ptr->stock_size);
}

// Placeholder: the store turnover is not built; the stock does not change.
void maintain_store(store_type *st_ptr)
{
    (void)st_ptr;
}

// Placeholder: the store screens are not built; nobody enters a store.
void enter_store(int Ind, int store)
{
    (void)Ind;
    (void)store;
}

// Placeholder: the store visit is not built; leaving is only being in no store.
void leave_store(int Ind, bool with_message)
{
    (void)with_message;
    player_type *p = player_at_index(Ind);
    if (p)
        p->store_num = -1;
}
