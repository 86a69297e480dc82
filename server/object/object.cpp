#include "object/object.h"

#include "world/cave.h"

#include <cstdio>
#include <cstring>

object_type o_list[MAX_O_IDX];
int32_t o_max = 1;

void purge_level_objects(const worldpos *wpos)
{
    level_cave cave = find_level_cave(wpos);
    for (int i = 1; i < o_max; i++) {
        object_type *o = &o_list[i];
        if (!o->k_idx || !(o->wpos == *wpos))
            continue;
        if (cave && o->iy < MAX_HGT && o->ix < MAX_WID)
            cave[o->iy][o->ix].first_object = 0;
        std::memset(o, 0, sizeof *o);
    }
}

// Kind, ego and artifact flags come with their tables; until then none are set.
void get_object_flags(const object_type *o_ptr, uint32_t *f1, uint32_t *f2, uint32_t *f3,
                      uint32_t *f4, uint32_t *f5, uint32_t *esp)
{
    (void)o_ptr;
    *f1 = *f2 = *f3 = *f4 = *f5 = *esp = 0;
}

void release_artifact(int a_idx)
{
    (void)a_idx;
}

void describe_object(int Ind, char *buf, const object_type *o_ptr, int mode, int style)
{
    (void)Ind;
    (void)mode;
    (void)style;
    std::snprintf(buf, 80, "an object (kind %d)", o_ptr->k_idx);
}

// The slot search comes with the object list; until then no slot is free.
int16_t pop_object_slot()
{
    return 0;
}

void delete_object_index(int o_idx, bool release)
{
    if (o_idx <= 0 || o_idx >= MAX_O_IDX)
        return;
    object_type *o = &o_list[o_idx];
    if (release && o->name1 >= 1 && o->name1 <= 254)
        release_artifact(o->name1);
    std::memset(o, 0, sizeof *o);
}

void copy_object(object_type *dst, const object_type *src)
{
    std::memcpy(dst, src, sizeof *dst);
}
