/*
 * Lets a player set a trap for monsters from a trapping kit and a load, fires it when a monster
 * steps on it, and takes it down again. set_trap_kit copies both objects out of the pack into
 * o_list and chains them: the grid's record names the kit, and the kit's next_object names the
 * load. monster_hits_trap follows that chain, decides whether the monster may trip, notice or
 * disarm the trap, and then spends the load use by use through the fire functions. An effect may
 * kill the monster, delete the load or wreck the grid, so the chain is looked up afresh before
 * each use. remove_monster_trap puts the old feature back and drops what is left.
 */
#include "world/trap_kits.h"

#include "cmd/missile.h"
#include "core/maintenance.h"
#include "core/rand.h"
#include "magic/area.h"
#include "magic/project.h"
#include "magic/teleport.h"
#include "magic/view_spells.h"
#include "monster/monster.h"
#include "monster/monster_place.h"
#include "monster/monster_select.h"
#include "object/object_kind.h"
#include "object/object_make.h"
#include "player/combat.h"
#include "player/monster_damage.h"
#include "world/level_util.h"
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

#include <cstring>

namespace {

// The monster trap record's fields: the kit's object index in bytes 0 and 1,
// the setter's trapping skill in byte 2, the grid's earlier feature in 3.
uint16_t trap_kit_index(const grid_special_type *r)
{
    // Low byte first, whatever the machine's byte order: index 291 (0x0123) is kept as 0x23, 0x01.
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
    // The missile kits take one kind of ammunition each; a wrong load makes set_trap_kit return
    // before any energy is spent.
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
    // Row 10 is stored as 245. remove_monster_trap and fire_missile write the true row back into
    // the copies they drop.
    o->iy = (uint8_t)(~y & 0xFF);
    o->held_by_monster = 0;
}

bool in_pack(int slot) { return slot >= 0 && slot < INVEN_PACK; }

// Whether object idx is one held by the monster trap on grid (y, x): the
// record and the marks come from saved data, so each is checked.
bool held_by_trap_at(int idx, const worldpos *wpos, int y, int x)
{
    // Index 0 stands for no object, so an empty link ends here too.
    if (idx <= 0 || idx >= MAX_O_IDX)
        return false;
    const object_type *o = &o_list[idx];
    // The complement is cut to a byte before comparing, because ~y is a negative int while iy
    // holds 8 bits.
    return o->k_idx && o->wpos == *wpos && o->ix == x && o->iy == (uint8_t)(~y & 0xFF);
}

} // namespace

// Works in three stages: refusals that cost nothing, then the energy and the chance of being
// interrupted, then the change itself. The trap gets copies, and the pack gives up its items only
// after the copies and the record are in place.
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
    // The trap replaces the grid's feature and the grid's record, so it needs a plain, changeable
    // floor with no object and no other record on it.
    if (!(ff & FF_FLOOR) || (ff & FF_PERMANENT) || g->first_object || g->specials) {
        msg_print(Ind, "You cannot set a trap on this.");
        return;
    }
    object_type *kit = &p->inventory[item1];
    object_type *load = &p->inventory[item2];
    if (!can_use_verbose(Ind, kit) || !can_use_verbose(Ind, load))
        return;
    // A kind outside the known range only earns the message and is still set; monster_hits_trap
    // later logs it and fires nothing.
    if (kit->sval < SV_TRAPKIT_SLING || kit->sval > SV_TRAPKIT_DISCHARGE)
        msg_print(Ind, "Unknown trapping kit type!");
    else if (!load_suits_kit(kit->sval, load->tval))
        return;
    // Done on the pack's objects before they are copied, so the trap's copies carry level 0 as
    // well.
    if (p->lev < cfg.newbies_cannot_drop || p->inval) {
        kit->level = 0;
        load->level = 0;
    }
    // How many of the load go into the trap. A device kit takes one. Otherwise extra shots give
    // pval + 1, an automatic kit asks for 99, and the stack is the limit: pval 2 with a stack of
    // 20 takes 3, with a stack of 2 it takes 2.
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
    // Paid before interfere() is asked, so an interrupted attempt costs the energy too. A higher
    // trapping skill lowers the number passed to it. On the surface the cost is that of level 0.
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
    // The whole stack's record is copied first, then the number is cut to what the trap takes.
    object_type *lo = &o_list[load_idx];
    *lo = *load;
    lo->number = (uint8_t)count;
    // The charges that go with the wands leave the pack's stack with them.
    if (load->tval == TV_WAND) {
        // Runs while the pack's stack still has its full number; change_inventory_count lowers it
        // only further down.
        int charges = split_wand_charges(load, count);
        lo->pval = charges > 0 ? charges : 0;
    }
    mark_held_by_trap(lo, &p->wpos, y, x);
    // The load ends the chain: record to kit to load to 0. The drop and the firing both rely on
    // this order.
    lo->next_object = 0;
    object_type *ko = &o_list[kit_idx];
    *ko = *kit;
    ko->number = 1;
    mark_held_by_trap(ko, &p->wpos, y, x);
    ko->next_object = (uint16_t)load_idx;
    // The setter is kept by id, not by player index, and is looked up again when the trap fires.
    ko->owner = p->id;
    set_trap_kit_index(r, (uint16_t)kit_idx);
    int skill = player_skill_level(p, SKILL_TRAPPING);
    // The skill as it is now is frozen into one byte, so it is clamped to 0 to 255; later training
    // does not strengthen a trap already set.
    r->data.bytes[2] = (uint8_t)(skill < 0 ? 0 : skill > 255 ? 255 : skill);

    change_inventory_count(Ind, item1, -1);
    report_inventory_item(Ind, item1);
    // The load loses as many as went into the trap, the kit stack just one.
    change_inventory_count(Ind, item2, -count);
    report_inventory_item(Ind, item2);
    // Removing one slot moves the later ones down: the higher slot first.
    int hi = item1 > item2 ? item1 : item2, lo_slot = item1 > item2 ? item2 : item1;
    // With slots 3 and 7, emptying 3 first would move the load to 6 and leave 7 naming something
    // else.
    remove_empty_inventory_item(Ind, hi);
    remove_empty_inventory_item(Ind, lo_slot);

    // The old feature has to be saved before cave_set_feat overwrites it; remove_monster_trap
    // restores it from here.
    r->data.bytes[3] = g->feature;
    cave_set_feat(&p->wpos, y, x, FEAT_MONSTER_TRAP);
}

// Gives kit and load back to the floor. Calling it on a grid without a trap record does nothing,
// so callers need not know whether the trap survived.
void remove_monster_trap(const worldpos *wpos, int y, int x)
{
    level_cave cave = find_level_cave(wpos);
    if (!cave || y < 0 || y >= MAX_HGT || x < 0 || x >= MAX_WID)
        return;
    grid_cell_type *g = &cave[y][x];
    grid_special_type *r = find_grid_special(g, SPECIAL_MONSTER_TRAP);
    if (!r)
        return;
    // The old feature returns first, so the objects are dropped onto the restored ground and not
    // onto a trap.
    cave_set_feat(wpos, y, x, r->data.bytes[3]);
    // The record and the objects' marks come from saved data: only the kit
    // and its load are followed, each only when it is held by this trap.
    int idx = trap_kit_index(r);
    // Two steps at most, kit and then load, so a saved chain that loops back cannot run on.
    for (int n = 0; n < 2 && idx > 0 && idx < MAX_O_IDX; n++) {
        object_type *o = &o_list[idx];
        if (!held_by_trap_at(idx, wpos, y, x))
            break;
        // Read before the object is deleted or relinked, since both lose the link.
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
            // The true row takes the mark of a held object away, and the object goes to the head
            // of the grid's floor list.
            o->iy = (uint8_t)y;
            o->next_object = (uint16_t)g->first_object;
            g->first_object = (int16_t)idx;
        }
        idx = next;
    }
    // The record goes last, after the feature and the kit index have been read from it.
    remove_grid_special(g, r);
}

namespace {

// The monster trap on a grid as it stands now: its record, kit and load
// (0 when it holds none). Read again after every use, since an effect may
// have wrecked the grid.
struct trap_hold_type {
    grid_special_type *record;
    int kit, load;
};

// False means there is no trap record at all. True with kit 0 means a trap whose kit is lost,
// which monster_hits_trap takes down.
bool find_trap_hold(const worldpos *wpos, int y, int x, trap_hold_type *h)
{
    level_cave cave = find_level_cave(wpos);
    if (!cave || y < 0 || y >= MAX_HGT || x < 0 || x >= MAX_WID)
        return false;
    h->record = find_grid_special(&cave[y][x], SPECIAL_MONSTER_TRAP);
    if (!h->record)
        return false;
    h->kit = trap_kit_index(h->record);
    if (!held_by_trap_at(h->kit, wpos, y, x)) {
        h->kit = 0;
        h->load = 0;
        return true;
    }
    // The load hangs on the kit, so it can be looked for only once the kit has been checked. A bad
    // link counts as an empty trap.
    h->load = o_list[h->kit].next_object;
    if (!held_by_trap_at(h->load, wpos, y, x))
        h->load = 0;
    return true;
}

// What one firing of a monster trap works on.
struct trap_fire_type {
    // Filled once by monster_hits_trap and handed through the fire functions. The grid is copied
    // here because the monster may move or die during a use. used_up leads to the trap's removal;
    // stop only ends the uses.
    int m_idx;
    worldpos wpos;
    int y, x;
    int owner;      // the setter's player index, 0 when he is not in the game
    int who;        // the projection's source: minus the owner, or the trap
    int skill;      // the setter's trapping skill
    int kit_sval;
    bool used_up;   // the load is gone
    bool stop;      // the uses end here
};

// The monster is still on the trap's grid.
bool monster_still_here(const trap_fire_type &t)
{
    level_cave cave = find_level_cave(&t.wpos);
    const monster_type *m = &monster_list[t.m_idx];
    // The slot number alone proves nothing, since a dead monster's slot can be refilled; the
    // position and the grid's occupant must agree as well.
    return cave && m->r_idx && m->wpos == t.wpos && m->my == t.y && m->mx == t.x &&
           cave[t.y][t.x].occupant == t.m_idx;
}

// The scaled damage of a potion, scroll or device of base damage dam.
int trap_damage(const trap_fire_type &t, int dam)
{
    // Skill both multiplies and adds: 40 at skill 50 gives 40 * 100 / 50 + 200 = 280, and at skill
    // 0 it stays 40. The product is taken in 64 bits and capped at 30000.
    int64_t d = (int64_t)dam * (t.skill + 50) / 50 + 4 * t.skill;
    return d > 30000 ? 30000 : (int)d;
}

void trap_project(const trap_fire_type &t, int rad, int typ, int dam)
{
    // Centred on the trap's grid, not on the monster, so with a radius above 0 neighbours are
    // caught as well.
    project(t.who, rad, &t.wpos, t.y, t.x, trap_damage(t, dam), typ,
            PROJECT_KILL | PROJECT_ITEM | PROJECT_JUMP, "");
}

// A load's projection: type, radius and damage damroll(dice, sides), or
// dice itself when sides is 0.
struct load_burst_type {
    int sval;
    int typ;
    int rad;
    int dice, sides;
};

// A row with 10, 0 means 10 flat; one with 4, 6 rolls four six-sided dice.
int burst_damage(const load_burst_type &b) { return b.sides ? damroll(b.dice, b.sides) : b.dice; }

const load_burst_type *find_burst(const load_burst_type *rows, size_t n, int sval)
{
    // The first matching row wins. The rows need not be sorted, so a sval must not appear twice in
    // one table.
    for (size_t i = 0; i < n; i++)
        if (rows[i].sval == sval)
            return &rows[i];
    return nullptr;
}

// Keyed by the sval of TV_POTION only. Rows with damage 1 work by their type, yet the number is
// still scaled: at skill 10 it becomes 1 + 40 = 41. A potion without a row gives fumes and no
// burst.
const load_burst_type potion_bursts[] = {
    {4, GF_OLD_SLOW, 2, 4, 6}, {5, GF_BLIND, 1, 3, 2},
    {6, GF_POIS, 3, 8, 6}, {7, GF_BLIND, 3, 10, 0},
    {9, GF_CONFUSION, 3, 5, 4}, {11, GF_OLD_SLEEP, 3, 4, 6},
    {13, GF_OLD_CONF, 2, 10, 5}, {15, GF_WEAKEN_ALL, 1, 1, 0},
    {16, GF_WEAKEN_BLOWS, 1, 1, 0}, {19, GF_WEAKEN_ARMOUR, 1, 1, 0},
    {20, GF_WEAKEN_HEALTH, 1, 1, 0}, {22, GF_ROCKET, 3, 40, 20},
    {23, GF_NETHER, 3, 100, 20}, {28, GF_POTION_COURAGE, 4, 1, 0},
    {29, GF_OLD_SPEED, 2, 5, 10}, {32, GF_POTION_HEAL, 2, 2, 10},
    {33, GF_POTION_HEAL, 2, 2, 10}, {34, GF_OLD_HEAL, 2, 3, 4},
    {35, GF_OLD_HEAL, 2, 4, 6}, {36, GF_OLD_HEAL, 2, 6, 8},
    {37, GF_OLD_HEAL, 4, 700, 0}, {38, GF_OLD_HEAL, 3, 300, 0},
    {61, GF_OLD_HEAL, 3, 300, 0}, {39, GF_POTION_HOLY, 3, 50, 20},
    {42, GF_RESTORE_BLOWS, 1, 1, 0}, {45, GF_RESTORE_ARMOUR, 1, 1, 0},
    {46, GF_RESTORE_HEALTH, 1, 1, 0}, {48, GF_STRENGTHEN_BLOWS, 1, 1, 0},
    {51, GF_STRENGTHEN_ARMOUR, 1, 1, 0}, {52, GF_STRENGTHEN_HEALTH, 1, 1, 0},
    {55, GF_STRENGTHEN_ALL, 1, 1, 0}, {59, GF_POTION_EXPERIENCE, 1, 1, 0},
};

// The table is searched before the switch in fire_scroll, so a sval listed here would hide a case
// of the same number there.
const load_burst_type scroll_bursts[] = {
    {0, GF_DARK_WEAK, 3, 10, 0},   {8, GF_AWAY_ALL, 0, 10, 0},    {9, GF_AWAY_ALL, 0, 100, 0},
    {14, GF_DISP_EVIL, 5, 30, 0},  {15, GF_DISP_EVIL, 5, 200, 0}, {24, GF_LITE_WEAK, 2, 2, 8},
    {33, GF_HOLY_FIRE, 0, 3, 4},   {34, GF_HOLY_FIRE, 0, 10, 4},  {35, GF_HOLY_FIRE, 0, 50, 4},
    {36, GF_OLD_CONF, 0, 5, 10},   {42, GF_DISP_UNDEAD, 5, 200, 0}, {48, GF_FIRE, 3, 250, 0},
    {49, GF_ICE, 3, 250, 0},       {50, GF_CHAOS, 3, 300, 0},
};

// Staffs whose effect is not a plain burst are cases in fire_staff; as with scrolls, a row here
// takes precedence over them.
const load_burst_type staff_bursts[] = {
    {0, GF_DARK_WEAK, 4, 10, 0},   {1, GF_OLD_SLOW, 2, 5, 10},    {2, GF_OLD_SPEED, 5, 5, 10},
    {4, GF_AWAY_ALL, 0, 100, 0},   {6, GF_DISP_EVIL, 2, 30, 0},   {7, GF_LITE_WEAK, 3, 6, 8},
    {8, GF_LITE_WEAK, 2, 2, 8},    {18, GF_OLD_HEAL, 0, 300, 0},  {20, GF_OLD_SLEEP, 5, 5, 10},
    {21, GF_OLD_SLOW, 5, 5, 10},   {22, GF_OLD_SPEED, 0, 5, 10},  {24, GF_DISP_EVIL, 5, 60, 0},
    {25, GF_DISP_ALL, 5, 120, 0},  {26, GF_DISP_EVIL, 5, 180, 0},
};

// Damage 0 still gains four times the setter's skill in trap_damage. Sval 24 has no row, because
// fire_wand swaps it for another before searching.
const load_burst_type wand_bursts[] = {
    {0, GF_OLD_HEAL, 0, 4, 6},     {1, GF_OLD_SPEED, 0, 5, 10},   {2, GF_OLD_CLONE, 0, 0, 0},
    {3, GF_AWAY_ALL, 0, 100, 0},   {7, GF_LITE_WEAK, 0, 6, 8},    {8, GF_OLD_SLEEP, 0, 5, 10},
    {9, GF_OLD_SLOW, 0, 5, 10},    {10, GF_OLD_CONF, 0, 5, 10},   {11, GF_TURN_ALL, 0, 5, 10},
    {13, GF_OLD_POLY, 0, 5, 10},   {12, GF_OLD_DRAIN, 0, 75, 0},  {25, GF_OLD_DRAIN, 0, 300, 0},
    {14, GF_POIS, 2, 12, 0},       {15, GF_MISSILE, 0, 2, 6},     {16, GF_ACID, 0, 5, 8},
    {18, GF_FIRE, 0, 6, 8},        {19, GF_COLD, 0, 4, 8},        {33, GF_ELEC, 0, 4, 8},
    {20, GF_ACID, 2, 60, 0},       {21, GF_ELEC, 2, 42, 0},       {22, GF_FIRE, 2, 72, 0},
    {23, GF_COLD, 2, 50, 0},       {26, GF_FIRE, 3, 200, 0},      {27, GF_COLD, 3, 150, 0},
    {29, GF_ROCKET, 3, 500, 0},    {34, GF_TELE_TO, 0, 0, 0},
};

// A row with type 0 projects nothing, but its presence makes fire_rod return true, so the rod
// starts charging all the same.
const load_burst_type rod_bursts[] = {
    {4, GF_LITE_WEAK, 3, 2, 15},   {6, 0, 0, 0, 0},               {14, 0, 0, 0, 0},
    {29, 0, 0, 0, 0},              {8, GF_OLD_HEAL, 0, 3, 4},     {9, GF_OLD_HEAL, 0, 300, 0},
    {11, GF_OLD_SPEED, 0, 50, 0},  {16, GF_OLD_SLEEP, 0, 50, 0},  {17, GF_OLD_SLOW, 0, 50, 0},
    {19, GF_OLD_POLY, 0, 50, 0},   {13, GF_AWAY_ALL, 0, 100, 0},  {15, GF_LITE_WEAK, 0, 6, 8},
    {18, GF_OLD_DRAIN, 0, 75, 0},  {20, GF_ACID, 0, 8, 8},        {21, GF_ELEC, 0, 6, 8},
    {22, GF_FIRE, 0, 10, 8},       {23, GF_COLD, 0, 7, 8},        {24, GF_ACID, 2, 320, 0},
    {25, GF_ELEC, 2, 250, 0},      {26, GF_FIRE, 2, 350, 0},      {27, GF_COLD, 2, 300, 0},
    {28, GF_CHAOS, 5, 500, 0},
};

// The row count is taken from the array's type, so a table can gain rows without a count to keep
// up.
template <size_t N>
const load_burst_type *burst_of(const load_burst_type (&rows)[N], int sval)
{
    return find_burst(rows, N, sval);
}

// Summons of the kind around the trap: the loop runs while its counter is
// below a fresh draw of 1 + rand_int(n).
void trap_summons(const trap_fire_type &t, int n, int kind)
{
    int depth = worldpos_depth(&t.wpos);
    // The limit is drawn anew on each round. With n = 3 one summons is certain, a second follows
    // in 2 of 3 cases, and a third needs a draw of 3, so 2 in 9 reach it.
    for (int c = 0; c < 1 + rand_int(n); c++)
        summon_monster_kind(&t.wpos, t.y, t.x, depth, 0, kind, 1, 0);
}

char monster_symbol(int m_idx)
{
    // 0 when the slot has no race, as after the monster's death.
    const monster_race_type *r = monster_race_of(&monster_list[m_idx]);
    return r ? (char)r->d_char : 0;
}

// One item of the load is spent; at none the load is deleted.
void spend_one(trap_fire_type &t, int kit, int load)
{
    object_type *o = &o_list[load];
    if (o->number > 1) {
        o->number--;
        return;
    }
    // The kit's link is cut before the slot is freed, so the kit does not point at an object that
    // takes the slot later.
    o_list[kit].next_object = 0;
    delete_object_index(load, false);
    t.used_up = true;
}

void fire_potion(trap_fire_type &t, const object_type *load)
{
    msg_about_monster(t.m_idx, "is hit by fumes.");
    // A flask is a fire burst of its own and skips the table.
    if (load->tval == TV_FLASK) {
        trap_project(t, 2, GF_FIRE, damroll(2, 4));
        return;
    }
    // The table's numbers belong to TV_POTION; the same sval under another tval would pick a wrong
    // row.
    if (load->tval != TV_POTION)
        return;
    if (const load_burst_type *b = burst_of(potion_bursts, load->sval))
        trap_project(t, b->rad, b->typ, burst_damage(*b));
}

void fire_scroll(trap_fire_type &t, const object_type *load)
{
    msg_about_monster(t.m_idx, "activates a spell!");
    if (const load_burst_type *b = burst_of(scroll_bursts, load->sval)) {
        trap_project(t, b->rad, b->typ, burst_damage(*b));
        return;
    }
    switch (load->sval) {
    case 1:
        // Needs a player to aggravate for, so it does nothing while the setter is out of the game.
        if (t.owner)
            aggravate_monsters(t.owner, t.m_idx);
        break;
    case 4: trap_summons(t, 3, SUMMON_ANY); break;
    case 5: trap_summons(t, 3, SUMMON_UNDEAD); break;
    case 10:
        // The monster is taken off the level, so the remaining uses have no target and are called
        // off.
        erase_monster_at(&t.wpos, t.y, t.x, true);
        t.stop = true;
        break;
    case 41: destroy_area(&t.wpos, t.y, t.x, 15, true, FEAT_FLOOR); break;
    // Aimed at the symbol of the monster that stepped in, not at a choice by the setter.
    case 44: genocide_aux(0, &t.wpos, monster_symbol(t.m_idx)); break;
    case 45:
        // The trap's grid and its eight neighbours are emptied, clipped at the level's edges.
        for (int y = t.y - 1; y <= t.y + 1; y++)
            for (int x = t.x - 1; x <= t.x + 1; x++)
                if (y >= 0 && y < MAX_HGT && x >= 0 && x < MAX_WID)
                    erase_monster_at(&t.wpos, y, x, true);
        t.stop = true;
        break;
    case 46: place_random_objects(&t.wpos, t.y, t.x, 1, false, false, false); break;
    case 47: place_random_objects(&t.wpos, t.y, t.x, 2 + rand_int(2), false, false, false); break;
    case 56:
        // Only a monster with the symbol G is removed, but the uses end here for the others too.
        if (monster_symbol(t.m_idx) == 'G')
            erase_monster_at(&t.wpos, t.y, t.x, true);
        t.stop = true;
        break;
    default: break;
    }
}

void fire_staff(trap_fire_type &t, const object_type *load)
{
    if (const load_burst_type *b = burst_of(staff_bursts, load->sval)) {
        trap_project(t, b->rad, b->typ, burst_damage(*b));
        return;
    }
    switch (load->sval) {
    case 3: trap_summons(t, 4, SUMMON_ANY); break;
    // The roll of 1 to 8 is scaled by the setter's skill like any other burst.
    case 16: trap_project(t, 0, GF_OLD_HEAL, 1 + rand_int(8)); break;
    case 17: trap_project(t, 0, GF_OLD_HEAL, 1 + rand_int(4)); break;
    case 27: genocide_aux(0, &t.wpos, monster_symbol(t.m_idx)); break;
    case 28: earthquake(&t.wpos, t.y, t.x, 10); break;
    case 29: destroy_area(&t.wpos, t.y, t.x, 15, true, FEAT_FLOOR); break;
    default: break;
    }
}

void fire_wand(trap_fire_type &t, const object_type *load)
{
    static const int rainbow[5] = {GF_FIRE, GF_ELEC, GF_ACID, GF_COLD, GF_POIS};
    // Sval 24 acts as a random wand from 0 to 23, drawn anew on each use. A draw with neither a
    // row nor a case, such as 4, does nothing, and the charge is spent all the same.
    int sval = load->sval == 24 ? rand_int(24) : load->sval;
    if (const load_burst_type *b = burst_of(wand_bursts, sval)) {
        trap_project(t, b->rad, b->typ, burst_damage(*b));
        return;
    }
    switch (sval) {
    case 6: trap_project(t, 0, GF_KILL_WALL, 21 + rand_int(30)); break;
    // Each use picks one of five elements with equal chance.
    case 28: trap_project(t, 3, rainbow[rand_int(5)], 175); break;
    case 31:
        // Bypasses trap_project: the damage of 1 stays unscaled, the source is the trap and not
        // the setter, and PROJECT_GRID lets the projection act on the grids.
        project(PROJECTOR_TRAP, 1, &t.wpos, t.y, t.x, 1, GF_STONE_WALL,
                PROJECT_KILL | PROJECT_ITEM | PROJECT_GRID | PROJECT_JUMP, "");
        break;
    default: break;
    }
}

// A rod: true when it did anything and so starts charging.
bool fire_rod(trap_fire_type &t, const object_type *load)
{
    const load_burst_type *b = burst_of(rod_bursts, load->sval);
    // An unlisted rod returns false, so it stays ready and does not begin to charge.
    if (!b)
        return false;
    if (b->typ)
        trap_project(t, b->rad, b->typ, burst_damage(*b));
    return true;
}

// One missile from the kit at the monster; true when the monster died.
bool fire_missile(trap_fire_type &t, int kit_idx, int load_idx)
{
    object_type *kit = &o_list[kit_idx];
    object_type *load = &o_list[load_idx];
    monster_type *m = &monster_list[t.m_idx];
    uint32_t f1, f2, f3, f4, f5, esp;
    get_object_flags(kit, &f1, &f2, &f3, &f4, &f5, &esp);
    // The launcher's multiplier is 2 for a sling, 3 for a bow and 4 for the remaining missile kit;
    // extra might adds the kit's pval. A negative pval cannot take it below 0.
    int mult = t.kit_sval == SV_TRAPKIT_SLING ? 2 : t.kit_sval == SV_TRAPKIT_BOW ? 3 : 4;
    if (f3 & TR3_XTRA_MIGHT)
        mult += kit->pval;
    if (mult < 0)
        mult = 0;
    // Counts as seen only through the setter's eyes, so without him in the game it is false.
    bool visible = t.owner && player_at_index(t.owner)->mon_vis[t.m_idx];
    bool died = false;
    // Both to-hit bonuses count three times over a base of 60: a +5 kit with a +3 missile gives
    // 84.
    if (test_missile_hit((kit->to_h + load->to_h) * 3 + 60, m->ac, visible)) {
        msg_about_monster(t.m_idx, "is hit by a missile.");
        // The skill is added after multiplying: a bow with a roll of 7, bonuses of 4 and 2 and
        // skill 30 gives 3 * 13 + 30 = 69.
        int64_t dam = (int64_t)mult * (damroll(load->dd, load->ds) + load->to_d + kit->to_d) + t.skill;
        // Clamped while still 64 bits wide, because the calls below take an int.
        dam = dam < 0 ? 0 : dam > 30000 ? 30000 : dam;
        char brand[80];
        dam = slay_multiplier_monster(t.owner ? -t.owner : t.who, load, (int)dam, t.m_idx, brand,
                                      (int)sizeof brand, false);
        // The skill adds to the missile's weight here, ten units a point, so it bears on the
        // critical as well as on the plain damage.
        dam = missile_critical(t.owner ? -t.owner : t.who, load->weight + 10 * t.skill, load->to_h,
                               (int)dam);
        if (dam < 0)
            dam = 0;
        const monster_race_type *r = monster_race_of(m);
        if (t.owner) {
            bool fear = false;
            // Picks the wording of the death message. The symbol is tested for 0 first, because
            // strchr would find the string's closing null and call such a monster destroyed.
            bool destroyed = (r->flags3 & (RF3_DEMON | RF3_UNDEAD)) || (r->flags2 & RF2_STUPID) ||
                             (r->d_char && std::strchr("Evg", r->d_char));
            died = hurt_monster_by_player(t.owner, t.m_idx, (int)dam, &fear,
                                          destroyed ? " is destroyed." : " dies.");
            // The pain message is for a survivor the setter can see.
            if (!died && player_at_index(t.owner)->mon_vis[t.m_idx]) {
                message_pain(t.owner, t.m_idx, (int)dam);
                if (fear)
                    msg_about_monster(t.m_idx, m->r_idx == R_IDX_MORGOTH ? "retreats!"
                                                                         : "flees in terror!");
            }
        } else {
            // With no setter to credit, the damage is taken off here. A monster that cannot die
            // keeps its hit points; others die below 0, so one left at exactly 0 lives and wakes.
            if (!(r->flags7 & RF7_NO_DEATH))
                m->hp = (int32_t)(m->hp - dam);
            if (m->hp < 0) {
                erase_monster(t.m_idx, true);
                died = true;
            } else {
                m->sleep = 0;
            }
            refresh_monster_health(t.m_idx);
        }
    }
    // The explosion and the spent missile: the held objects are read again,
    // the shot may have changed the list.
    load = &o_list[load_idx];
    // A load with a pval explodes whether the shot hit or missed. Its remains are not dropped
    // below.
    if (load->pval)
        explode_trap_missile(t.who, load, &t.wpos, t.y, t.x, 2);
    load = &o_list[load_idx];
    // Spends the missile unless it is already gone, is an artifact or is the recoiling pellet;
    // those two stay in the trap for the next use.
    if (load->k_idx && !load->name1 && load->k_idx != K_IDX_RECOILING_PELLET) {
        if (!load->pval) {
            object_type copy = *load;
            copy.number = 1;
            copy.next_object = 0;
            copy.iy = (uint8_t)t.y;
            copy.held_by_monster = 0;
            // A single missile with the held mark removed is offered to the floor, with its own
            // chance of breaking. The load itself is reduced separately below.
            drop_object_near(&copy, object_break_percent(&copy), &t.wpos, t.y, t.x);
        }
        if (o_list[load_idx].k_idx)
            spend_one(t, kit_idx, load_idx);
    }
    return died;
}

} // namespace

// Called for a monster standing on its grid. It returns true when the monster is no longer there
// afterwards, dead or moved, so the caller must not go on using it; a trap that was ignored,
// disarmed or survived returns false.
bool monster_hits_trap(int m_idx)
{
    if (m_idx <= 0 || m_idx >= MAX_M_IDX || !monster_list[m_idx].r_idx)
        return false;
    monster_type *m = &monster_list[m_idx];
    trap_fire_type t = {};
    t.m_idx = m_idx;
    // Position and level are copied, since the monster's record may be cleared or reused by the
    // time the trap is removed.
    t.wpos = m->wpos;
    t.y = m->my;
    t.x = m->mx;
    trap_hold_type h;
    if (!find_trap_hold(&t.wpos, t.y, t.x, &h))
        return false;
    if (!h.kit) {
        // A saved trap whose kit went astray can never fire: it is taken down.
        server_log("Monster trap at (%d, %d) holds no kit; it is removed.\n", t.y, t.x);
        remove_monster_trap(&t.wpos, t.y, t.x);
        return !monster_still_here(t);
    }
    level_cave cave = find_level_cave(&t.wpos);
    const monster_race_type *r = monster_race_of(m);
    object_type *kit = &o_list[h.kit];
    uint32_t f1, f2, f3, f4, f5, esp;
    get_object_flags(kit, &f1, &f2, &f3, &f4, &f5, &esp);

    // Who may trip it.
    if ((r->flags2 & RF2_PASS_WALL) && !(f2 & TRAP2_KILL_GHOST))
        return false;
    // With several ONLY flags, one match is enough: a kit for dragons and demons fires at either.
    if (f2 & TRAP2_ONLY_MASK) {
        bool match = ((f2 & TRAP2_ONLY_DRAGON) && (r->flags3 & RF3_DRAGON)) ||
                     ((f2 & TRAP2_ONLY_DEMON) && (r->flags3 & RF3_DEMON)) ||
                     ((f2 & TRAP2_ONLY_ANIMAL) && (r->flags3 & RF3_ANIMAL)) ||
                     ((f2 & TRAP2_ONLY_UNDEAD) && (r->flags3 & RF3_UNDEAD)) ||
                     ((f2 & TRAP2_ONLY_EVIL) && (r->flags3 & RF3_EVIL));
        if (!match)
            return false;
    }
    t.owner = kit->owner ? find_player_by_id(kit->owner) : 0;
    // A setter who is out of the game cannot be credited, so the trap itself becomes the source.
    t.who = t.owner ? -t.owner : PROJECTOR_MON_TRAP;
    t.skill = h.record->data.bytes[2];
    t.kit_sval = kit->sval;

    // Noticing and disarming.
    bool remove = false, disarmed = false;
    // How well the trap is hidden: one and a half times the skill, so 40 gives 60.
    int strength = 3 * t.skill / 2;
    // The dark hides it better, but not from a monster that brings light or has a darkness attack.
    if (!(cave[t.y][t.x].info & (CELL_GLOW | CELL_LIT)) && !(r->flags9 & RF9_HAS_LITE) &&
        !(r->flags4 & RF4_BR_DARK) && !(r->flags6 & RF6_DARKNESS))
        strength += 20;
    if (f1 & TR1_STEALTH)
        strength += 10 * kit->pval;
    int clever = m->level;
    if (r->flags2 & RF2_SMART)
        clever += 10;
    // Lowers the chance to notice by 150 points out of 300, half of the draw's whole range.
    if (r->flags2 & (RF2_STUPID | RF2_EMPTY_MIND))
        clever -= 150;
    // The first of two rolls, noticing. Strength 60 against a level 30 monster gives 180, so it
    // notices on 181 to 300, which is 40 percent. A result of 300 or more cannot be beaten.
    if (strength - clever + 150 < 1 + rand_int(300)) {
        // The second roll, disarming. Level 30 gives skill 6; a kit with armour bonus 5 makes 79,
        // so 80 to 120 succeed, 41 in 120. A smart monster has skill 12 and succeeds in 47.
        int skill = m->level / 5;
        if (r->flags2 & RF2_SMART)
            skill *= 2;
        if (r->flags2 & RF2_STUPID)
            skill -= 150;
        // Skill 6 drops to -144, and with a kit of no armour bonus the sum is 224, above the top
        // draw of 120, so it fails.
        if ((r->flags3 & RF3_ANIMAL) && !(r->flags2 & RF2_SMART))
            skill -= 150;
        if (kit->ac + kit->to_a - skill + 80 < 1 + rand_int(120)) {
            msg_about_monster(m_idx, "disarms a trap!");
            disarmed = remove = true;
        }
    }

    bool died_here = false;
    // A kit whose timeout is running neither fires nor is removed; the monster walks over it.
    if (!disarmed && kit->timeout == 0) {
        msg_about_monster(m_idx, "sets off a trap!");
        bool known_kit = t.kit_sval >= SV_TRAPKIT_SLING && t.kit_sval <= SV_TRAPKIT_DISCHARGE;
        if (!known_kit)
            server_log("oops! nonexisting trap(sval: %d)!\n", t.kit_sval);
        // One use per visit, or pval + 1 with extra shots; the load then sets its own limit.
        int uses = 1;
        if ((f3 & TR3_XTRA_SHOTS) && kit->pval + 1 > 1)
            uses = kit->pval + 1;
        if (!h.load) {
            uses = 0;
        } else {
            const object_type *load = &o_list[h.load];
            int cap = load->number;
            // Staffs and wands are limited by their charges rather than their number, and a rod
            // gives one use only when its pval is 0, that is, fully charged. A kit asking for 3
            // uses with 2 charges left gets 2.
            if (load->tval == TV_STAFF || load->tval == TV_WAND)
                cap = load->pval;
            else if (load->tval == TV_ROD)
                cap = load->pval == 0 ? 1 : 0;
            if (uses > cap)
                uses = cap;
        }
        // An empty trap, a device without charges or a rod still charging takes the trap down and
        // returns the objects to the floor.
        if (uses < 1) {
            remove = true;
        } else {
            for (int n = 0; known_kit && n < uses && !t.stop && !t.used_up; n++) {
                // The trap may have gone with the grid during the last use.
                if (!find_trap_hold(&t.wpos, t.y, t.x, &h) || !h.kit || !h.load) {
                    // Treated like a spent load. The later removal does nothing if the record went
                    // as well.
                    t.used_up = true;
                    break;
                }
                object_type *load = &o_list[h.load];
                // Relies on the three missile kinds having the lowest svals of the range.
                if (t.kit_sval <= SV_TRAPKIT_XBOW) {
                    if (fire_missile(t, h.kit, h.load)) {
                        died_here = true;
                        break;
                    }
                } else if (t.kit_sval == SV_TRAPKIT_POTION) {
                    fire_potion(t, load);
                    // The effect may have deleted the load itself, so it is looked at again before
                    // one is spent.
                    if (o_list[h.load].k_idx)
                        spend_one(t, h.kit, h.load);
                } else if (t.kit_sval == SV_TRAPKIT_SCROLL) {
                    fire_scroll(t, load);
                    if (o_list[h.load].k_idx)
                        spend_one(t, h.kit, h.load);
                } else if (load->tval == TV_ROD) {
                    if (fire_rod(t, load) && o_list[h.load].k_idx) {
                        object_type *rod = &o_list[h.load];
                        uint32_t g1, g2, g3, g4, g5, gesp;
                        get_object_flags(rod, &g1, &g2, &g3, &g4, &g5, &gesp);
                        // The rod's pval is its charging time, taken from its kind and halved with
                        // cheapness: 50 becomes 25. While it is above 0 the cap above gives no
                        // use.
                        int charge = rod->k_idx < max_k_idx ? k_info[rod->k_idx].pval : 0;
                        rod->pval = (g4 & TR4_CHEAPNESS) ? charge / 2 : charge;
                    }
                } else {
                    if (load->tval == TV_STAFF)
                        fire_staff(t, load);
                    else if (load->tval == TV_WAND)
                        fire_wand(t, load);
                    // A staff or wand stays in the trap at 0 charges and is not deleted; the next
                    // monster to trip it finds no use left, and the trap comes down.
                    if (o_list[h.load].k_idx && o_list[h.load].pval > 0)
                        o_list[h.load].pval--;
                }
                if (!monster_still_here(t)) {
                    // Gone from the grid may mean dead or merely sent elsewhere; an empty race
                    // tells the two apart.
                    died_here = !monster_list[m_idx].r_idx;
                    break;
                }
            }
            // Decides whether the trap stays. A spent load or a kit that is not automatic ends it
            // after this visit, the 99 kind stays until it is empty, and the other automatic kind
            // fails one time in five.
            if (t.used_up)
                remove = true;
            else if (!(f2 & (TRAP2_AUTOMATIC_5 | TRAP2_AUTOMATIC_99)))
                remove = true;
            else if (!(f2 & TRAP2_AUTOMATIC_99) && rand_int(5) == 0)
                remove = true;
        }
        // A monster that died may have left its slot to a newcomer: only the
        // one that walked in, still on this level, is brought to the setter.
        const monster_type *still = &monster_list[m_idx];
        if ((f2 & TRAP2_TELEPORT_TO) && t.owner && still->r_idx && still->wpos == t.wpos &&
            !died_here)
            teleport_monster_near_player(t.owner, m_idx);
    }
    // Asked after the teleport, so a monster brought to the setter counts as gone.
    bool gone = !monster_still_here(t);
    // Disarmed, empty, spent and one-time traps all end here, and what is left of kit and load
    // returns to the floor.
    if (remove)
        remove_monster_trap(&t.wpos, t.y, t.x);
    return gone;
}
