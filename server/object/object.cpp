/*
 * Manages the shared object array: it hands out slots, links and unlinks floor piles and monsters'
 * carried items, deletes, compacts, runs timers and sweeps inscription strings. A slot with k_idx
 * 0 is free, and index 0 means no object, so chains end at 0. Deletion only zeroes a record; o_max
 * shrinks when compaction slides live records down and rewrites the indexes held by chains,
 * monsters, grids and trap kits. The live list runs alongside: slots enter it when handed out,
 * leave it on the timer pass once freed, and it is rebuilt by compaction.
 */
#include "object/object.h"

#include "core/intern.h"
#include "core/log.h"
#include "core/rand.h"
#include "monster/monster.h"
#include "object/artifact.h"
#include "object/house.h"
#include "object/object_flag_bits.h"
#include "object/object_kind.h"
#include "object/object_make.h"
#include "object/object_value.h"
#include "object/store.h"
#include "player/player.h"
#include "world/cave.h"
#include "world/display.h"
#include "world/feature.h"
#include "world/grid_special.h"
#include "world/towns.h"

#include <cstring>

object_type o_list[MAX_O_IDX];
int32_t o_max = 1;
uint16_t live_object_list[MAX_O_IDX];
int32_t live_object_count;
int32_t object_slot_cursor = 1;

// Whether a slot still has an entry in live_object_list. Kept beside the list
// so that taking a slot near a full list never searches the list itself.
static uint8_t live_listed[MAX_O_IDX];


// Name value 0 is no artifact and 255 a random one; neither has a count in a_info to give back, so
// only 1 to 254 pass.
static bool true_artifact(int name1)
{
    return name1 >= 1 && name1 <= 254;
}

// On a town surface row 0 and column 0 count as valid; elsewhere they do not. Upper bounds are
// checked first, so a true result is always a valid grid index.
bool object_floor_position(const worldpos *wpos, int y, int x)
{
    if (y < 0 || x < 0 || y >= MAX_HGT || x >= MAX_WID)
        return false;
    if (town_sector_surface(wpos))
        return true;
    return y >= 1 && x >= 1;
}

// When the list is full the slot is neither listed nor marked, so its timers do not run until a
// compaction rebuilds the list.
static void live_list_append(int idx)
{
    if (live_object_count >= MAX_O_IDX)
        return;
    live_object_list[live_object_count++] = (uint16_t)idx;
    live_listed[idx] = 1;
}

// Only the list's own state is reset. Grid and monster chain heads and artifact counts are
// untouched, so stale heads must be cleared elsewhere. o_max starts at 1 because slot 0 is never
// handed out.
void reset_object_list()
{
    std::memset((void *)o_list, 0, sizeof o_list);
    std::memset(live_object_list, 0, sizeof live_object_list);
    std::memset(live_listed, 0, sizeof live_listed);
    o_max = 1;
    live_object_count = 0;
    object_slot_cursor = 1;
}

// Grows the array while it can, then searches round for a freed slot. The slot still has k_idx 0
// on return, so the caller must fill it before it counts as taken. The highest index, 32767, just
// fits the int16_t result.
int16_t pop_object_slot()
{
    if (o_max < MAX_O_IDX) {
        int idx = o_max++;
        live_list_append(idx);
        return (int16_t)idx;
    }

    // The cursor persists between calls and wraps from 32767 to 1, so 32767 tries look at each
    // usable slot once and later calls resume where this one stopped.
    for (int tries = 0; tries < MAX_O_IDX - 1; tries++) {
        int idx = object_slot_cursor;
        if (++object_slot_cursor > MAX_O_IDX - 1)
            object_slot_cursor = 1;
        if (idx < 1 || idx >= MAX_O_IDX)
            continue;
        if (o_list[idx].k_idx || live_object_count > MAX_O_IDX - 1)
            continue;
        // A freed slot whose entry the countdown has not dropped yet.
        if (live_listed[idx])
            continue;
        live_list_append(idx);
        return (int16_t)idx;
    }

    server_log("Too many objects!\n");
    return 0;
}

// Takes o_idx out of the chain whose head is *head; the walk is bounded so a
// damaged chain cannot hold the server.
static bool unlink_from_chain(uint16_t *head16, int16_t *head_s16, int o_idx)
{
    int first = head16 ? *head16 : *head_s16;
    object_type *o = &o_list[o_idx];
    if (first == o_idx) {
        // Monsters keep their head as uint16_t and grids as int16_t, so the caller passes exactly
        // one of the two pointers and null for the other.
        if (head16)
            *head16 = o->next_object;
        else
            *head_s16 = (int16_t)o->next_object;
        o->next_object = 0;
        return true;
    }
    int i = first;
    for (int guard = 0; i > 0 && i < MAX_O_IDX && guard < MAX_O_IDX; guard++) {
        // Here i is the predecessor: it is pointed past o_idx before o_idx's own link is cleared,
        // since the other order would lose the rest of the chain.
        if (o_list[i].next_object == o_idx) {
            o_list[i].next_object = o->next_object;
            o->next_object = 0;
            return true;
        }
        i = o_list[i].next_object;
    }
    return false;
}

// Picks the chain from the record itself, so held_by_monster, wpos, iy and ix must still be intact
// when this runs. A trap kit's position fails the floor test, so no grid chain is touched for it.
void unlink_object(int o_idx)
{
    if (o_idx < 1 || o_idx >= MAX_O_IDX)
        return;
    object_type *o = &o_list[o_idx];
    if (o->held_by_monster) {
        int m = o->held_by_monster;
        if (m < 1 || m >= MAX_M_IDX)
            return;
        unlink_from_chain(&monster_list[m].first_object, nullptr, o_idx);
        return;
    }
    level_cave cave = find_level_cave(&o->wpos);
    if (!cave || !object_floor_position(&o->wpos, o->iy, o->ix))
        return;
    unlink_from_chain(nullptr, &cave[o->iy][o->ix].first_object, o_idx);
}

void release_artifact(int a_idx)
{
    if (!a_info || a_idx < 1 || a_idx >= MAX_A_IDX)
        return;
    artifact_type *a = &a_info[a_idx];
    if (a->existing > 0)
        a->existing--;
    // Knowledge of the artifact goes only with the last copy: a count falling from 2 to 1 keeps
    // it, from 1 to 0 clears it.
    if (!a->existing)
        a->known = 0;
}

// Slots are reused, so a mark left behind would make a later object in the same slot appear
// already seen. The index is not checked here; callers pass one in range.
void clear_object_seen_marks(int o_idx)
{
    for (int i = 1; i <= NumPlayers && i < MAX_PLAYERS; i++)
        if (Players_real[i])
            Players_real[i]->obj_vis[o_idx] = 0;
}

// With release false the artifact's count stays as it is, for an object that goes on existing
// elsewhere. The slot becomes free but o_max does not change, so callers may delete while looping
// over the list.
void delete_object_index(int o_idx, bool release)
{
    if (o_idx < 1 || o_idx >= MAX_O_IDX)
        return;
    object_type *o = &o_list[o_idx];
    if (release && true_artifact(o->name1))
        release_artifact(o->name1);
    // Unlinking and the redraw both read the record, so the wipe comes last; the redraw follows
    // the unlinking so that the grid is drawn without the object.
    unlink_object(o_idx);
    clear_object_seen_marks(o_idx);
    if (!o->held_by_monster && object_floor_position(&o->wpos, o->iy, o->ix))
        redraw_grid_for_level(&o->wpos, o->iy, o->ix);
    wipe_object(o);
}

void delete_grid_objects(const worldpos *wpos, int y, int x, bool release)
{
    if (y < 1 || y > MAX_HGT - 2 || x < 1 || x > MAX_WID - 2)
        return;
    level_cave cave = find_level_cave(wpos);
    if (cave) {
        grid_cell_type *c = &cave[y][x];
        int guard = 0;
        for (int i = c->first_object; i > 0 && i < MAX_O_IDX && guard < MAX_O_IDX; guard++) {
            // The link must be read before the deletion, which zeroes it.
            int next = o_list[i].next_object;
            delete_object_index(i, release);
            i = next;
        }
        c->first_object = 0;
        return;
    }
    // With the level not in memory there is no chain to follow, so the whole list is searched by
    // position.
    for (int i = 1; i < o_max; i++) {
        object_type *o = &o_list[i];
        if (o->k_idx && o->wpos == *wpos && o->iy == y && o->ix == x)
            delete_object_index(i, release);
    }
}

// The vault bit of the object's grid, when its level is in memory and its
// position lies on the level.
static bool on_vault_grid(const object_type *o)
{
    level_cave cave = find_level_cave(&o->wpos);
    if (!cave || o->iy >= MAX_HGT || o->ix >= MAX_WID)
        return false;
    return cave[o->iy][o->ix].info & CELL_VAULT;
}

// An unknown kind counts as level 0, so the level limit never shields it from compaction.
static int kind_level(const object_type *o)
{
    if (!k_info || o->k_idx < 1 || o->k_idx >= MAX_K_IDX)
        return 0;
    return k_info[o->k_idx].level;
}

// The monster-trap record of grid (r, x) on an allocated level, when there is
// one.
static grid_special_type *monster_trap_at(level_cave cave, int r, int x)
{
    grid_cell_type *c = &cave[r][x];
    if (c->feature != FEAT_MONSTER_TRAP)
        return nullptr;
    for (grid_special_type *cs = c->specials; cs; cs = cs->next)
        if (cs->kind == SPECIAL_MONSTER_TRAP)
            return cs;
    return nullptr;
}

// Slides live records down in index order and notes each move in map, then rewrites the
// references. With slots 1, 3 and 4 live, map[3] is 2, map[4] is 3 and o_max becomes 4. Free slots
// map to 0, which ends a chain.
static void pack_object_list(int new_size)
{
    static uint16_t map[MAX_O_IDX];
    std::memset(map, 0, sizeof map);

    int k = 1;
    for (int i = 1; i < o_max; i++) {
        if (!o_list[i].k_idx)
            continue;
        // k never passes i, so the target slot has already been moved or was free, and nothing
        // live is overwritten.
        if (k != i) {
            o_list[k] = o_list[i];
            for (int p = 1; p <= NumPlayers && p < MAX_PLAYERS; p++) {
                player_type *pl = Players_real[p];
                if (!pl || pl->conn == -1)
                    continue;
                pl->obj_vis[k] = pl->obj_vis[i];
                pl->obj_vis[i] = 0;
            }
        }
        map[i] = (uint16_t)k;
        k++;
    }
    // Every live object was counted in new_size, so k cannot pass it; taking
    // the larger keeps a miscounted size from cutting live objects off.
    if (k > new_size)
        new_size = k;
    for (int i = new_size; i < o_max; i++)
        wipe_object(&o_list[i]);
    o_max = new_size;

    // Links still hold old indexes at this point, so each is translated exactly once; a second
    // pass over them would corrupt the chains.
    for (int m = 1; m < o_max; m++) {
        object_type *o = &o_list[m];
        if (o->next_object)
            o->next_object = map[o->next_object];
    }
    for (int i = 1; i < m_max && i < MAX_M_IDX; i++)
        if (monster_list[i].first_object)
            monster_list[i].first_object = map[monster_list[i].first_object];

    for (int m = 1; m < o_max; m++) {
        object_type *o = &o_list[m];
        if (o->held_by_monster)
            continue;
        level_cave cave = find_level_cave(&o->wpos);
        if (!cave)
            continue;
        if (object_floor_position(&o->wpos, o->iy, o->ix)) {
            grid_cell_type *c = &cave[o->iy][o->ix];
            // A head is rewritten only when its old index maps to this object. Since map[i] is
            // never above i and m rises, a head already rewritten cannot match again at a later m.
            if (c->first_object > 0 && map[c->first_object] == m)
                c->first_object = (int16_t)m;
            continue;
        }
        // A kit in a monster trap stores its row as 255 minus the real one, so iy 245 means row
        // 10.
        int r = 255 - o->iy;
        bool inside = town_sector_surface(&o->wpos) ? r >= 0 : (r >= 1 && o->ix >= 1);
        if (!inside || r >= MAX_HGT || o->ix >= MAX_WID)
            continue;
        grid_special_type *cs = monster_trap_at(cave, r, o->ix);
        // The kit's index is the record's low 16 bits; the setter's skill and
        // the grid's earlier feature share the record and stay as they are.
        int kit = cs ? cs->data.bytes[0] | (cs->data.bytes[1] << 8) : 0;
        if (kit > 0 && kit < MAX_O_IDX && map[kit] == m) {
            // Low byte first, matching the read above: index 300 is stored as 44 and 1.
            cs->data.bytes[0] = (uint8_t)(m & 0xFF);
            cs->data.bytes[1] = (uint8_t)(m >> 8);
        }
    }
}

// A positive count asks for that many deletions first; with 0 only the tidying below runs. Indexes
// may change, so callers must not hold any object index across this call.
void compact_object_list(int count, bool purge)
{
    if (count)
        server_log("Compacting objects...\n");

    if (count > 0) {
        int deleted = 0;
        for (int pass = 1; deleted < count; pass++) {
            // The limits loosen each pass: pass 1 takes kinds up to level 5 worth 0 or less, pass
            // 3 up to level 15 and value 1000. From pass 1000 on there are no limits, and
            // artifacts and vault objects lose their protection too.
            int level_limit = 5 * pass;
            int64_t value_limit = 500LL * (pass - 1);
            // An empty list cannot give up more; stop rather than spin.
            bool any = false;
            for (int i = 1; i < o_max && deleted < count; i++) {
                object_type *o = &o_list[i];
                if (!o->k_idx)
                    continue;
                any = true;
                if (pass < 1000) {
                    if (kind_level(o) > level_limit || get_object_value(0, o) > value_limit)
                        continue;
                }
                int keep = 90;
                if (pass < 1000) {
                    if (o->name1)
                        keep = 100;
                    if (o->wpos.wz == 0 && on_vault_grid(o))
                        keep = 100;
                }
                // A keep of 90 deletes about one candidate in ten per pass, spreading the losses
                // over the list; 100 always keeps.
                if (rand_int(100) < keep)
                    continue;
                delete_object_index(i, true);
                deleted++;
            }
            if (!any)
                break;
            if (pass > 2000) {
                server_log("Compaction gave up after %d passes with %d of %d objects deleted.\n",
                           pass, deleted, count);
                break;
            }
        }
    }

    // Starts at o_max and loses one for each slot free or freed here, ending one past the last
    // live index: o_max 10 with three free slots gives 7, for objects 1 to 6.
    int new_size = o_max;
    for (int i = o_max - 1; i >= 1; i--) {
        object_type *o = &o_list[i];
        if (!o->k_idx) {
            new_size--;
            continue;
        }
        if (find_level_cave(&o->wpos))
            continue;
        // With the level out of memory, objects off the surface are deleted. Surface ones stay,
        // unless purge is set and nobody owns them.
        if (o->wpos.wz != 0 || (purge && !o->owner)) {
            delete_object_index(i, true);
            new_size--;
        }
    }

    if (new_size != o_max)
        pack_object_list(new_size);

    // Starts the search just past the used slots, or at 1 when the array is full.
    object_slot_cursor = o_max > MAX_O_IDX - 1 ? 1 : o_max;
    std::memset(live_listed, 0, sizeof live_listed);
    live_object_count = 0;
    for (int i = 0; i < o_max; i++)
        live_list_append(i);
}

static void remove_level_objects(const worldpos *wpos, bool spare_vaults)
{
    level_cave cave = find_level_cave(wpos);
    for (int i = 1; i < o_max; i++) {
        object_type *o = &o_list[i];
        if (!o->k_idx || !(o->wpos == *wpos))
            continue;
        if (spare_vaults && on_vault_grid(o))
            continue;
        // The record is wiped directly below, without delete_object_index, so the artifact's count
        // has to be given back here.
        if (true_artifact(o->name1))
            release_artifact(o->name1);
        if (o->held_by_monster) {
            // Everything on the chain goes in this same sweep, so the head is zeroed instead of
            // unlinking the objects one by one.
            if (o->held_by_monster < MAX_M_IDX)
                monster_list[o->held_by_monster].first_object = 0;
        } else if (cave && o->iy < MAX_HGT && o->ix < MAX_WID) {
            cave[o->iy][o->ix].first_object = 0;
        }
        wipe_object(o);
    }
    compact_object_list(0, false);
}

// Objects on vault grids survive, and a level that is not in memory is left alone;
// purge_level_objects does neither.
void wipe_level_objects(const worldpos *wpos)
{
    if (!find_level_cave(wpos))
        return;
    remove_level_objects(wpos, true);
}

void purge_level_objects(const worldpos *wpos)
{
    remove_level_objects(wpos, false);
}

// Sets grid heads only and leaves next_object as it is. Where several objects share a grid, the
// highest index becomes the head.
void rehang_level_objects()
{
    for (int i = 0; i < o_max; i++) {
        object_type *o = &o_list[i];
        if (!o->k_idx || o->held_by_monster || o->iy >= MAX_HGT || o->ix >= MAX_WID)
            continue;
        level_cave cave = find_level_cave(&o->wpos);
        if (cave)
            cave[o->iy][o->ix].first_object = (int16_t)i;
    }
}

// Each call takes one step off every listed countdown. It is also the only place besides
// compaction where freed slots leave the live list, which pop_object_slot waits for once the array
// is full.
void tick_object_timeouts()
{
    for (int n = live_object_count - 1; n >= 0; n--) {
        int idx = live_object_list[n];
        object_type *o = &o_list[idx];
        if (!o->k_idx) {
            live_listed[idx] = 0;
            // The last entry fills the gap. Walking from the end means that entry was already
            // handled in this call, so no timer is stepped twice or missed.
            live_object_list[n] = live_object_list[live_object_count - 1];
            live_object_count--;
            // The moved entry's slot was listed too: keep its mark.
            if (n < live_object_count)
                live_listed[live_object_list[n]] = 1;
            continue;
        }
        if (o->tval == TV_ROD && o->pval)
            o->pval--;
        if (o->tval == TV_TRAPKIT && o->sval == SV_TRAPKIT_DISCHARGE && o->timeout)
            o->timeout--;
    }
}

// Zeroing k_idx frees a list slot, but chains and artifact counts are not touched; for a linked
// object those must be dealt with first.
void wipe_object(object_type *o_ptr)
{
    std::memset((void *)o_ptr, 0, sizeof *o_ptr);
}

void clear_object(object_type *o_ptr)
{
    std::memset((void *)o_ptr, 0, sizeof *o_ptr);
}

// Copies the whole record, including next_object, held_by_monster and the position, so a copy put
// elsewhere needs those set afresh. memmove lets source and target be the same.
void copy_object(object_type *dst, const object_type *src)
{
    std::memmove((void *)dst, (const void *)src, sizeof *dst);
}

void take_kind_combat_values(object_type *o_ptr, const object_kind_type *k)
{
    o_ptr->to_h = k->to_h;
    o_ptr->to_d = k->to_d;
    o_ptr->to_a = k->to_a;
    o_ptr->ac = k->ac;
    o_ptr->dd = k->dd;
    o_ptr->ds = k->ds;
}

// Returns the kind's cost, or 0 with the record left wiped when the kind is out of range.
// Position, owner and links are zero afterwards, so they must be set after this call.
int32_t prepare_object(object_type *o_ptr, int k_idx)
{
    wipe_object(o_ptr);
    if (!k_info || k_idx < 1 || k_idx >= MAX_K_IDX)
        return 0;
    const object_kind_type *k = &k_info[k_idx];
    o_ptr->k_idx = (int16_t)k_idx;
    o_ptr->tval = k->tval;
    o_ptr->sval = k->sval;
    // The kind's pval lands in a different field by type: lights take it as timeout. A rod's pval
    // is its recharge countdown, so it stays 0 and the rod starts ready.
    switch (k->tval) {
    case TV_POTION:
    case TV_POTION2:
    case TV_FLASK:
    case TV_FOOD:
        o_ptr->pval = k->pval;
        break;
    case TV_LITE:
        o_ptr->timeout = k->pval;
        break;
    case TV_ROD:
        break;
    default:
        o_ptr->bpval = k->pval;
        break;
    }
    o_ptr->number = 1;
    o_ptr->weight = k->weight;
    take_kind_combat_values(o_ptr, k);
    if (k->cost <= 0)
        o_ptr->ident |= IDENT_BROKEN;
    if (k->flags3 & TR3_CURSED)
        o_ptr->ident |= IDENT_CURSED;
    return k->cost;
}


// Marks every index still held, then hands the marks to release_unused_strings. Any new place that
// stores objects must be marked here too, or their inscriptions would be let go while in use.
int release_unused_inscriptions()
{
    static bool in_use[MAX_INTERNED];
    std::memset(in_use, 0, sizeof in_use);
    auto mark = [](const object_type &o) {
        if (o.note > 0 && o.note < MAX_INTERNED)
            in_use[o.note] = true;
    };
    for (int i = 1; i < o_max && i < MAX_O_IDX; i++)
        mark(o_list[i]);
    // Every record, also one whose login is under way or was refused.
    for (int i = 1; i < MAX_PLAYERS; i++)
        if (const player_type *p = Players_real[i])
            for (const object_type &o : p->inventory)
                mark(o);
    for (int t = 0; town_list && t < town_count; t++) {
        const town_site_type &town = town_list[t];
        for (int s = 0; town.stores && s < town.num_stores; s++) {
            const store_type &st = town.stores[s];
            for (int k = 0; st.stock && k < st.stock_size; k++)
                mark(st.stock[k]);
        }
    }
    for (int h = 0; houses && h < num_houses; h++)
        for (int k = 0; houses[h].stock && k < houses[h].stock_size; k++)
            mark(houses[h].stock[k]);
    // This index is held by a global, not an object, so the walks above would miss it.
    if (forced_inscription > 0 && forced_inscription < MAX_INTERNED)
        in_use[forced_inscription] = true;
    int released = release_unused_strings(in_use);
    if (released)
        server_log("Let go of %d inscriptions that no object holds.\n", released);
    return released;
}

// The sweep runs only when the table is full and there is text to store, and before the intern
// call so that the freed room can be used at once.
int16_t intern_inscription(const char *text)
{
    if (text && interned_strings_full())
        release_unused_inscriptions();
    return intern_string(text);
}
