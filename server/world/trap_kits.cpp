#include "world/trap_kits.h"

#include "cmd/missile.h"
#include "core/log.h"
#include "core/message.h"
#include "core/player_texts.h"
#include "core/speed_tables.h"
#include "data/config.h"
#include "object/drop.h"
#include "object/object.h"
#include "object/object_flag_bits.h"
#include "object/pack.h"
#include "object/tval.h"
#include "player/player.h"
#include "player/skills.h"
#include "world/cave.h"
#include "world/feature.h"
#include "world/grid_special.h"
#include "world/view.h"
#include "world/world_tables.h"

namespace {

// The monster trap record's fields: the kit's object index in bytes 0 and 1,
// the setter's trapping skill in byte 2, the grid's earlier feature in 3.
uint16_t trap_kit_index(const grid_special_type *r)
{
    return (uint16_t)(r->data.bytes[0] | (r->data.bytes[1] << 8));
}

void set_trap_kit_index(grid_special_type *r, uint16_t idx)
{
    r->data.bytes[0] = (uint8_t)(idx & 0xFF);
    r->data.bytes[1] = (uint8_t)(idx >> 8);
}

// Whether a load of the tval suits the kit kind; kinds outside 1 to 6 take
// whatever they are given.
bool load_suits_kit(int kit_sval, int load_tval)
{
    switch (kit_sval) {
    case SV_TRAPKIT_SLING: return load_tval == TV_SHOT;
    case SV_TRAPKIT_BOW: return load_tval == TV_ARROW;
    case SV_TRAPKIT_XBOW: return load_tval == TV_BOLT;
    case SV_TRAPKIT_POTION:
        return load_tval == TV_POTION || load_tval == TV_POTION2 || load_tval == TV_FLASK;
    case SV_TRAPKIT_SCROLL: return load_tval == TV_SCROLL;
    case SV_TRAPKIT_DISCHARGE:
        return load_tval == TV_STAFF || load_tval == TV_WAND || load_tval == TV_ROD;
    default: return true;
    }
}

// A copy held by the trap on grid (y, x): the grid's position with the row
// complemented, so the object is never taken for one lying on the floor.
void mark_held_by_trap(object_type *o, const worldpos *wpos, int y, int x)
{
    o->wpos = *wpos;
    o->ix = (uint8_t)x;
    o->iy = (uint8_t)(~y & 0xFF);
    o->held_by_monster = 0;
}

bool in_pack(int slot) { return slot >= 0 && slot < INVEN_PACK; }

} // namespace

void set_trap_kit(int Ind, int item1, int item2)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    // The two numbers come from the client: both must name distinct pack
    // slots holding objects, the first a trapping kit.
    if (!in_pack(item1) || !in_pack(item2) || item1 == item2 || !p->inventory[item1].k_idx ||
        !p->inventory[item2].k_idx || p->inventory[item1].tval != TV_TRAPKIT) {
        server_log("Trap kit request from %s refused: slots %d and %d.\n", p->name, item1, item2);
        return;
    }
    if (p->blind) {
        msg_print(Ind, "You can't see anything.");
        return;
    }
    if (no_lite(Ind)) {
        msg_print(Ind, "You don't dare to set a trap in the darkness.");
        return;
    }
    if (p->confused) {
        msg_print(Ind, "You are too confused!");
        return;
    }
    level_cave cave = find_level_cave(&p->wpos);
    int y = p->py, x = p->px;
    if (!cave || y < 0 || y >= MAX_HGT || x < 0 || x >= MAX_WID)
        return;
    grid_cell_type *g = &cave[y][x];
    uint32_t ff = world_feature_flags[g->feature];
    if (!(ff & FF_FLOOR) || (ff & FF_PERMANENT) || g->first_object || g->specials) {
        msg_print(Ind, "You cannot set a trap on this.");
        return;
    }
    object_type *kit = &p->inventory[item1];
    object_type *load = &p->inventory[item2];
    if (!can_use_verbose(Ind, kit) || !can_use_verbose(Ind, load))
        return;
    if (kit->sval < SV_TRAPKIT_SLING || kit->sval > SV_TRAPKIT_DISCHARGE)
        msg_print(Ind, "Unknown trapping kit type!");
    else if (!load_suits_kit(kit->sval, load->tval))
        return;
    if (p->lev < cfg.newbies_cannot_drop || p->inval) {
        kit->level = 0;
        load->level = 0;
    }
    int count = 1;
    if (kit->sval != SV_TRAPKIT_DISCHARGE) {
        uint32_t f1, f2, f3, f4, f5, esp;
        get_object_flags(kit, &f1, &f2, &f3, &f4, &f5, &esp);
        if ((f3 & TR3_XTRA_SHOTS) && kit->pval > 0)
            count = kit->pval + 1;
        if (f2 & (TRAP2_AUTOMATIC_5 | TRAP2_AUTOMATIC_99))
            count = 99;
        if (count > load->number)
            count = load->number;
        if (count <= 0)
            return;
    }
    if (p->afk)
        toggle_afk(Ind, "");
    int depth = worldpos_depth(&p->wpos);
    p->energy = (int16_t)(p->energy - 5 * level_speed(p->wpos.wz ? depth : 0));
    if (interfere(Ind, 50 - player_skill_scaled(p, SKILL_TRAPPING, 30)))
        return;

    // Both objects find room in the list before anything changes.
    int load_idx = pop_object_slot();
    int kit_idx = load_idx ? pop_object_slot() : 0;
    if (!load_idx || !kit_idx) {
        msg_print(Ind, "There is no room for the trap's objects; the trap is not set.");
        return;
    }
    grid_special_type *r = add_grid_special(g, SPECIAL_MONSTER_TRAP);
    if (!r)
        return;
    object_type *lo = &o_list[load_idx];
    *lo = *load;
    lo->number = (uint8_t)count;
    // The charges that go with the wands leave the pack's stack with them.
    if (load->tval == TV_WAND) {
        int charges = split_wand_charges(load, count);
        lo->pval = charges > 0 ? charges : 0;
    }
    mark_held_by_trap(lo, &p->wpos, y, x);
    lo->next_object = 0;
    object_type *ko = &o_list[kit_idx];
    *ko = *kit;
    ko->number = 1;
    mark_held_by_trap(ko, &p->wpos, y, x);
    ko->next_object = (uint16_t)load_idx;
    ko->owner = p->id;
    set_trap_kit_index(r, (uint16_t)kit_idx);
    int skill = player_skill_level(p, SKILL_TRAPPING);
    r->data.bytes[2] = (uint8_t)(skill < 0 ? 0 : skill > 255 ? 255 : skill);

    change_inventory_count(Ind, item1, -1);
    report_inventory_item(Ind, item1);
    change_inventory_count(Ind, item2, -count);
    report_inventory_item(Ind, item2);
    // Removing one slot moves the later ones down: the higher slot first.
    int hi = item1 > item2 ? item1 : item2, lo_slot = item1 > item2 ? item2 : item1;
    remove_empty_inventory_item(Ind, hi);
    remove_empty_inventory_item(Ind, lo_slot);

    r->data.bytes[3] = g->feature;
    cave_set_feat(&p->wpos, y, x, FEAT_MONSTER_TRAP);
}

void remove_monster_trap(const worldpos *wpos, int y, int x)
{
    level_cave cave = find_level_cave(wpos);
    if (!cave || y < 0 || y >= MAX_HGT || x < 0 || x >= MAX_WID)
        return;
    grid_cell_type *g = &cave[y][x];
    grid_special_type *r = find_grid_special(g, SPECIAL_MONSTER_TRAP);
    if (!r)
        return;
    cave_set_feat(wpos, y, x, r->data.bytes[3]);
    // The record and the objects' marks come from saved data: only the kit
    // and its load are followed, each only when it is held by this trap.
    int idx = trap_kit_index(r);
    for (int n = 0; n < 2 && idx > 0 && idx < MAX_O_IDX; n++) {
        object_type *o = &o_list[idx];
        if (!o->k_idx || o->ix != x || o->iy != (uint8_t)(~y & 0xFF))
            break;
        int next = o->next_object;
        o->held_by_monster = 0;
        object_type copy = *o;
        copy.next_object = 0;
        copy.iy = (uint8_t)y;
        // The held object goes only once its copy lies on the floor; with no
        // room it stays on the grid, marked as lying there.
        if (drop_object_near(&copy, 0, wpos, y, x) != 0) {
            delete_object_index(idx, false);
        } else {
            o->iy = (uint8_t)y;
            o->next_object = (uint16_t)g->first_object;
            g->first_object = (int16_t)idx;
        }
        idx = next;
    }
    remove_grid_special(g, r);
}

// Placeholder: monsters walking into monster traps are not built; a trap never
// goes off and the monster's move goes on.
bool monster_hits_trap(int m_idx)
{
    (void)m_idx;
    return false;
}
