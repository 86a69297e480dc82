#include "object/object.h"

#include "player/player.h"
#include "world/cave.h"

#include <cstdio>
#include <cstring>

object_type o_list[MAX_O_IDX];
int32_t o_max = 1;
// Filled by the object-kind parser.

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

int32_t live_object_count;

// The object modules bring these; until then the list holds nothing they
// could act on.
void tick_object_timeouts() {}
void compact_object_list(int count, int purge) { (void)count; (void)purge; }
void init_object_flavours() {}
void reset_object_visuals() {}

void rehang_level_objects()
{
    for (int i = 1; i < o_max; i++) {
        object_type *o = &o_list[i];
        if (!o->k_idx || o->held_by_monster)
            continue;
        level_cave cave = find_level_cave(&o->wpos);
        if (cave && o->iy < MAX_HGT && o->ix < MAX_WID)
            cave[o->iy][o->ix].first_object = (int16_t)i;
    }
}

void wipe_level_objects(const worldpos *wpos)
{
    purge_level_objects(wpos);
}

// The kind table comes with its own module; until then no kind exists.
int lookup_kind(int tval, int sval)
{
    (void)tval;
    (void)sval;
    return 0;
}
// The full rules (artifacts, the grid's redraw) come with the object module;
// this takes the object off the pile of its grid and forgets it.
void delete_object_index(int o_idx, bool release)
{
    if (o_idx <= 0 || o_idx >= MAX_O_IDX || !o_list[o_idx].k_idx)
        return;
    object_type *o = &o_list[o_idx];
    if (release && o->name1 && o->name1 < 255)
        release_artifact(o->name1);
    level_cave cave = find_level_cave(&o->wpos);
    if (cave && !o->held_by_monster && o->iy < MAX_HGT && o->ix < MAX_WID) {
        grid_cell_type *c = &cave[o->iy][o->ix];
        if (c->first_object == o_idx) {
            c->first_object = (int16_t)o->next_object;
        } else {
            int i = c->first_object;
            for (int guard = 0; i > 0 && i < MAX_O_IDX && guard < MAX_O_IDX; guard++) {
                if (o_list[i].next_object == o_idx) {
                    o_list[i].next_object = o->next_object;
                    break;
                }
                i = o_list[i].next_object;
            }
        }
    }
    for (int i = 1; i <= NumPlayers && i < MAX_PLAYERS; i++)
        if (Players_real[i])
            Players_real[i]->obj_vis[o_idx] = 0;
    std::memset(o, 0, sizeof *o);
}
