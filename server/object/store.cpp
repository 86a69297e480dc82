/*
 * Runs the town stores: owners, prices, stock and the visits of players. Entering a store first
 * runs the turnovers that have fallen due, each of which sells part of the stock and restocks it,
 * and then sends the store to the player. A player's store_num ties these parts together, since
 * pricing and display find the store through get_player_store. Restocking passes its wishes to the
 * kind filter in two globals and borrows the shared allocation state, which a guard puts back.
 * Stock entries are packed and sorted, so adding or removing one shifts the indexes behind it.
 */
#include "object/store.h"

#include "core/intern.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/rand.h"
#include "core/server_packets.h"
#include "core/term_color.h"
#include "core/tick.h"
#include "data/init.h"
#include "data/config.h"
#include "magic/teleport.h"
#include "object/building.h"
#include "object/flavour.h"
#include "object/house.h"
#include "object/object.h"
#include "object/object_alloc.h"
#include "object/object_magic.h"
#include "object/object_name.h"
#include "object/object_value.h"
#include "object/pack.h"
#include "player/bonuses.h"
#include "player/player.h"
#include "world/cave.h"
#include "world/feature.h"
#include "world/grid_special.h"
#include "world/towns.h"

#include <algorithm>
#include <bitset>
#include <cstring>
#include <vector>

// What store_kind_filter looks for. They are globals because the filter is called with nothing but
// a kind index.
int32_t store_wanted_tval;
int32_t store_wanted_level;

// Gives the town one store of each type, so a store's index in the list is also its kind. The old
// list pointer is overwritten without being freed, so this belongs to a town that has no stores
// yet.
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
        // show_store_stock sends no more than STORE_STOCK_MAX entries, so no store may hold more.
        if (size > STORE_STOCK_MAX)
            size = STORE_STOCK_MAX;
        s->stock_size = (int16_t)size;
        if (size) {
            s->stock = (object_type *)mem_allocate((int32_t)(sizeof(object_type) * size));
            std::memset(s->stock, 0, sizeof(object_type) * size);
        }
    }
}

// Null for a null store as well as for an unknown kind, so callers can chain it after
// get_player_store and test only the result.
const store_info_type *store_kind_of(const store_type *st_ptr)
{
    if (!st_ptr || !st_info || st_ptr->kind >= store_type_count)
        return nullptr;
    return &st_info[st_ptr->kind];
}

const store_owner_type *store_owner_of(const store_type *st_ptr)
{
    if (!st_ptr || !ow_info || st_ptr->owner >= MAX_OW_IDX)
        return nullptr;
    return &ow_info[st_ptr->owner];
}

bool store_offers_action(const store_type *st_ptr, int action_type)
{
    const store_info_type *info = store_kind_of(st_ptr);
    if (!info || !ba_info)
        return false;
    for (int k = 0; k < STORE_ACTIONS; k++)
        if (info->actions[k] < MAX_BA_IDX && ba_info[info->actions[k]].action_type == action_type)
            return true;
    return false;
}

// A store of unknown kind has no flags.
static bool has_flag(const store_type *st_ptr, uint32_t flag)
{
    const store_info_type *info = store_kind_of(st_ptr);
    return info && (info->flags & flag);
}

// The town whose store list holds the store, -1 for none.
static int town_of_store(const store_type *st_ptr)
{
    for (int t = 0; t < town_count; t++) {
        const town_site_type *town = &town_list[t];
        // A store does not record its town; the town is found by which list's memory the pointer
        // lies in.
        if (town->stores && st_ptr >= town->stores && st_ptr < town->stores + town->num_stores)
            return t;
    }
    return -1;
}

static uint16_t draw_owner(const store_info_type *info)
{
    // An owner named in several of the slots is drawn that much more often.
    return info->owners[rand_int(STORE_OWNERS)];
}

// Resets the owner, the counters and the stock, but leaves the stock array, its size and
// last_turnover alone.
void init_store(store_type *st_ptr)
{
    if (!st_ptr)
        return;
    const store_info_type *info = store_kind_of(st_ptr);
    st_ptr->owner = info ? draw_owner(info) : 0;
    st_ptr->counters[0] = st_ptr->counters[1] = st_ptr->counters[2] = 0;
    st_ptr->closed_until = 0;
    st_ptr->stock_num = 0;
    if (st_ptr->stock)
        std::memset(st_ptr->stock, 0, sizeof(object_type) * st_ptr->stock_size);
}

/* Customers and prices */

// On the surface of a sector that has a town.
static bool player_in_town(const player_type *p)
{
    return p->wpos.wz == 0 && town_index_at(p->wpos.wx, p->wpos.wy) >= 0;
}

// The one place that turns a player's store_num into a store. A player below ground or in a sector
// without a town gets the store of that number in town 0, which is why an empty town list is
// refused first. The home is not a store here and gives null.
store_type *get_player_store(int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p || p->store_num < 0 || p->store_num == STORE_HOME || !town_count)
        return nullptr;
    int t = p->wpos.wz == 0 ? town_index_at(p->wpos.wx, p->wpos.wy) : -1;
    if (t < 0)
        t = 0;
    town_site_type *town = &town_list[t];
    if (!town->stores || p->store_num >= town->num_stores)
        return nullptr;
    return &town->stores[p->store_num];
}

// Mode 0 asks whether the owner dislikes the player, 1 whether he favours him, 2 whether he is
// indifferent. For 0 and 1 either race or class is enough; for 2 neither may be listed.
bool owner_treats_player(int Ind, const store_type *st_ptr, int mode)
{
    player_type *p = player_at_index(Ind);
    const store_owner_type *ow = store_owner_of(st_ptr);
    if (!p || !ow)
        return false;
    // Shifting a 64-bit value by 64 or more is undefined, so such a number gets an empty mask and
    // matches no list.
    uint64_t race = p->prace < 64 ? (uint64_t)1 << p->prace : 0;
    uint64_t cls = p->pclass < 64 ? (uint64_t)1 << p->pclass : 0;
    switch (mode) {
    case 0:
        return (ow->disfavoured_races & race) || (ow->disfavoured_classes & cls);
    case 1:
        return (ow->favoured_races & race) || (ow->favoured_classes & cls);
    case 2:
        return !((ow->disfavoured_races | ow->favoured_races) & race) &&
               !((ow->disfavoured_classes | ow->favoured_classes) & cls);
    default:
        return false;
    }
}

// Values beyond this are held here before any factor multiplies them.
static constexpr int64_t PRICE_VALUE_MAX = (int64_t)1 << 40;

// The price in the store the player is in: with buying set, what the store pays him, otherwise
// what it asks. Returns 0 when there is no price at all, and at least 1 otherwise.
int64_t compute_store_price(int Ind, const object_type *o_ptr, int greed, bool buying)
{
    player_type *p = player_at_index(Ind);
    store_type *st = get_player_store(Ind);
    const store_owner_type *ow = store_owner_of(st);
    const store_info_type *info = store_kind_of(st);
    if (!p || !o_ptr || !ow || !info)
        return 0;
    int64_t value = get_object_value(buying ? Ind : 0, o_ptr);
    if (value <= 0)
        return 0;
    // All the factors below together multiply by at most 16 * 4 * 2 * 1.5 * 4 = 768, which keeps
    // the value under 2^50 and leaves room in 64 bits for the percentage.
    value = std::min(value, PRICE_VALUE_MAX);

    int factor;
    // Favour is asked first, so a player liked for his race and disliked for his class gets the
    // favoured factor.
    if (owner_treats_player(Ind, st, 1))
        factor = ow->favoured_factor;
    else if (owner_treats_player(Ind, st, 0))
        factor = ow->disfavoured_factor;
    else
        factor = ow->normal_factor;
    int chr = std::clamp<int>(p->stat_ind[A_CHR], 0, STAT_TABLE_SIZE - 1);
    factor += chr_price_table[chr];

    int64_t adjust;
    if (buying) {
        // The percentage the store pays. With greed + factor 320 and an object of level 10 it is
        // 400 - 320 + 5 = 85; higher levels lower it and 90 is the most.
        adjust = 400 - (greed + factor) + (20 - o_ptr->level) / 2;
        adjust = std::min<int64_t>(adjust, 90);
        if (info->flags & SF_ALL_ITEM)
            value /= 4;
        if (info->flags & SF_BUY67)
            value = value * 2 / 3;
        if (info->flags & SF_BUY50)
            value /= 2;
        if (p->tim_blacklist)
            value /= 4;
        // Replaces the value after all the cuts above, so neither the store's flags nor the
        // blacklist lower it; the percentage still applies.
        if (o_ptr->tval == TV_RING && o_ptr->sval == SV_RING_POLYMORPH)
            value = 1000;
    } else {
        // The percentage the store asks: 320 gives 120, and never less than 110.
        adjust = std::max<int64_t>(greed + factor - 200, 110);
        if (info->flags & SF_PRICE16)
            value *= 16;
        if (info->flags & SF_PRICE4)
            value *= 4;
        if (info->flags & SF_PRICE2)
            value *= 2;
        if (info->flags & SF_PRICE1)
            value = value * 3 / 2;
        if (p->tim_blacklist)
            value *= 4;
    }
    // Adding 50 rounds to the nearest whole: 250 at 85 percent is 212.5 and becomes 213. A
    // negative percentage ends at the minimum of 1.
    int64_t price = (value * adjust + 50) / 100;
    return price <= 0 ? 1 : price;
}

/* The stock */

bool store_objects_alike(const object_type *a, const object_type *b)
{
    // The same object is not alike to itself, so an entry can never be merged into itself.
    if (a == b || a->k_idx != b->k_idx)
        return false;
    if ((a->owner_mode & MODE_EVERLASTING) != (b->owner_mode & MODE_EVERLASTING))
        return false;
    // A wand's pval holds its charges, which add_to_store_stock sums, so differing charges do not
    // keep wands apart.
    if (a->tval != TV_WAND && a->pval != b->pval)
        return false;
    if (a->bpval != b->bpval || a->to_h != b->to_h || a->to_d != b->to_d || a->to_a != b->to_a ||
        a->name2 != b->name2 || a->name2b != b->name2b || a->timeout != b->timeout ||
        a->ac != b->ac || a->dd != b->dd || a->ds != b->ds || a->discount != b->discount)
        return false;
    // Artifacts and objects with xtra1 set never share an entry, even when all else is equal.
    if (a->name1 || b->name1 || a->xtra1 || b->xtra1)
        return false;
    return a->tval != TV_CHEST;
}

// Removes entry i, the later entries moving down one slot.
static void remove_stock_entry(store_type *st_ptr, int i)
{
    for (int j = i; j + 1 < st_ptr->stock_num; j++)
        st_ptr->stock[j] = st_ptr->stock[j + 1];
    st_ptr->stock_num--;
    // The vacated last slot is cleared so that no second copy of the moved object stays behind the
    // end.
    std::memset(&st_ptr->stock[st_ptr->stock_num], 0, sizeof(object_type));
}

// Merges the object into a like entry or inserts it in order, and returns its slot, or -1 when it
// is worthless or finds no room. The caller's object may already be marked IDENT_STORE and have
// lost its note when -1 comes back for a full stock.
int add_to_store_stock(store_type *st_ptr, object_type *o_ptr)
{
    if (!st_ptr || !o_ptr || !st_ptr->stock || !o_ptr->k_idx)
        return -1;
    int64_t value = get_object_value(0, o_ptr);
    if (value <= 0)
        return -1;
    o_ptr->ident |= IDENT_STORE;
    if (!has_flag(st_ptr, SF_MUSEUM))
        o_ptr->note = 0;

    int n = std::min<int>(st_ptr->stock_num, st_ptr->stock_size);
    for (int i = 0; i < n; i++) {
        object_type *e = &st_ptr->stock[i];
        if (!store_objects_alike(e, o_ptr))
            continue;
        // What goes beyond a full stack is lost: 95 and 10 make 99.
        e->number = (uint8_t)std::min(MAX_STACK_SIZE, e->number + o_ptr->number);
        // One ownerless object makes the whole entry ownerless, and the lower level of the two is
        // kept for all.
        if (!o_ptr->owner)
            e->owner = 0;
        e->level = std::min(e->level, o_ptr->level);
        if (e->tval == TV_WAND)
            e->pval += o_ptr->pval;
        return i;
    }
    // Tested only after the search for a like entry, so a full store can still take objects that
    // merge.
    if (st_ptr->stock_num >= st_ptr->stock_size)
        return -1;

    // The order is tval falling, then sval rising, then value falling. The new object goes before
    // the first entry that belongs behind it, after entries of equal value, or at the end when
    // there is none.
    int slot = n;
    for (int i = 0; i < n; i++) {
        const object_type *e = &st_ptr->stock[i];
        if (e->tval < o_ptr->tval)
            slot = i;
        else if (e->tval > o_ptr->tval)
            continue;
        else if (e->sval > o_ptr->sval)
            slot = i;
        else if (e->sval < o_ptr->sval)
            continue;
        else if (get_object_value(0, e) < value)
            slot = i;
        else
            continue;
        break;
    }
    // Moved from the end downwards, so that no entry is overwritten before it has been copied.
    for (int j = n; j > slot; j--)
        st_ptr->stock[j] = st_ptr->stock[j - 1];
    st_ptr->stock[slot] = *o_ptr;
    st_ptr->stock_num++;
    return slot;
}

bool store_kind_filter(int k_idx)
{
    if (!k_info || k_idx < 1 || k_idx >= max_k_idx)
        return false;
    const object_kind_type *k = &k_info[k_idx];
    if (k->flags3 & TR3_INSTA_ART)
        return false;
    if (!kind_fits_theme(k_idx))
        return false;
    // Half the wanted level is the floor: a wanted 40 lets through kinds from level 20.
    return k->tval == store_wanted_tval && k->level >= store_wanted_level / 2;
}

/* The turnover */

// What a black market's turnover needs to know of the other stores, worked
// out once per turnover instead of once per entry.
struct black_market_view {
    std::bitset<MAX_K_IDX> listed;  // kinds some black-market type lists
    std::bitset<MAX_K_IDX> stocked; // kinds a store of another type holds
};

static void build_black_market_view(black_market_view *v)
{
    // Goes by the store types, so a kind counts as listed even if no town has such a black market.
    for (int s = 0; s < store_type_count; s++) {
        const store_info_type *info = &st_info[s];
        if (!(info->flags & SF_ALL_ITEM))
            continue;
        for (int e = 0; e < info->table_num && e < STORE_TABLE_SIZE; e++) {
            int k = info->table[e].kind;
            if (k > 0 && k < MAX_K_IDX)
                v->listed.set(k);
        }
    }
    // Covers all towns: a kind on the shelf of an ordinary store anywhere counts as stocked.
    for (int t = 0; t < town_count; t++) {
        const town_site_type *town = &town_list[t];
        for (int s = 0; town->stores && s < town->num_stores; s++) {
            const store_type *st = &town->stores[s];
            const store_info_type *info = store_kind_of(st);
            if (!info || (info->flags & SF_ALL_ITEM) || !st->stock)
                continue;
            for (int i = 0; i < st->stock_num && i < st->stock_size; i++) {
                int k = st->stock[i].k_idx;
                if (k > 0 && k < MAX_K_IDX)
                    v->stocked.set(k);
            }
        }
    }
}

static bool plain_object(const object_type *o)
{
    // Penalties do not make an object special; only an ego or a positive bonus does.
    return !o->name2 && o->to_a <= 0 && o->to_h <= 0 && o->to_d <= 0;
}

static bool barred_black_market_kind(const object_type *o)
{
    if (o->tval == TV_AMULET && o->sval == SV_AMULET_DEEP_KINGS)
        return true;
    if (o->tval >= TV_SHOT && o->tval <= TV_BOLT && o->sval == SV_AMMO_GLOWING)
        return true;
    if (o->tval == TV_RUNE1 || o->tval == TV_RUNE2)
        return true;
    return o->tval == TV_BOOK && o->sval >= SV_BOOK_TREATISE_FIRST &&
           o->sval <= SV_BOOK_TREATISE_LAST;
}

// A plain object that a black market must not sell.
static bool black_market_crap(const object_type *o, const black_market_view *v)
{
    // An ego or an enchanted object is always allowed here, even one of a barred kind.
    if (!plain_object(o))
        return false;
    if (barred_black_market_kind(o))
        return true;
    int k = o->k_idx;
    // Unwanted when ordinary stores hold the kind and no black market lists it; a listed kind
    // stays even if it is common.
    return k > 0 && k < MAX_K_IDX && !v->listed.test(k) && v->stocked.test(k);
}

// Keeps the target between a quarter and seven eighths of the slots: with 24 slots, from 6 to 21.
static int clamp_target(int target, int size, bool restock)
{
    target = std::min(target, size * 7 / 8);
    target = std::max(target, size / 4);
    if (restock)
        return std::min(target, size - 1);
    return std::max(target, 0);
}

static void sell_off(store_type *st_ptr)
{
    // One to nine entries fewer than now, before the clamp. When the clamp lifts the target to the
    // present count or above, nothing is sold.
    int target = clamp_target(st_ptr->stock_num - rand_int(9) - 1, st_ptr->stock_size, false);
    while (st_ptr->stock_num > target) {
        // Each round sells from a random entry: all of it, half rounded up, or a single object.
        // Only an emptied entry brings the count nearer the target, so large stacks may take
        // several rounds.
        int i = rand_int(st_ptr->stock_num);
        object_type *e = &st_ptr->stock[i];
        int n = e->number;
        if (rand_int(100) < 50)
            n = (n + 1) / 2;
        if (rand_int(100) < 50)
            n = 1;
        if (e->name1)
            release_artifact(e->name1);
        // The charges leave before the count is lowered, because split_wand_charges checks the
        // amount against the stack's count.
        if (e->tval == TV_WAND)
            split_wand_charges(e, std::min<int>(n, e->number));
        e->number = (uint8_t)std::max(0, e->number - n);
        if (!e->number)
            remove_stock_entry(st_ptr, i);
    }
}

// The allocation filter a restock leaves in place of its caller's: the
// hook, the theme and the filtered chances go back as they were.
struct allocation_guard {
    object_kind_hook_type hook = object_kind_hook;
    uint8_t theme[4];
    bool changed = false;
    allocation_guard() { std::memcpy(theme, item_theme, sizeof theme); }
    void install(object_kind_hook_type h)
    {
        // The chances are already prepared for this hook, so the work is not repeated on each try.
        if (changed && h == object_kind_hook)
            return;
        object_kind_hook = h;
        changed = true;
        prepare_object_allocation();
    }
    ~allocation_guard()
    {
        // The theme returns even when no hook was installed, since a class draw changes it alone.
        // It comes before the preparation, so the chances are made with the caller's theme and
        // hook both back in place.
        std::memcpy(item_theme, theme, sizeof theme);
        if (!changed)
            return;
        object_kind_hook = hook;
        prepare_object_allocation();
    }
};

// The allocation entries that store_kind_filter can pass for each object
// class, in the table's order: a restock from a class entry draws among its
// class's few entries instead of putting the whole table through the
// filter, with the same odds and rolls. Made once per allocation table, with
// the theme the class entries ask for (whose shares of 100 decide without a
// roll).
struct class_entries_type {
    // These three identify the table the lists were made from. The build count catches a table
    // rebuilt at the same address with the same length.
    const monster_alloc_type *table = nullptr;
    int count = -1;
    uint32_t builds = 0;
    std::vector<monster_alloc_type> of_class[256];
    // The least kind level each class's filtered chances were last set for;
    // -1 before the first draw from the class.
    int least_level[256];
};

static class_entries_type &class_entries()
{
    static class_entries_type classes;
    // Rebuilds the lists when the table has changed. The filter checks the theme current at that
    // moment, so the caller must have set the class theme before the first call.
    if (classes.table != object_alloc_table || classes.count != object_alloc_count ||
        classes.builds != alloc_table_builds) {
        classes.table = object_alloc_table;
        classes.count = object_alloc_count;
        classes.builds = alloc_table_builds;
        std::fill(std::begin(classes.least_level), std::end(classes.least_level), -1);
        // The two wishes are borrowed to run the filter and put back at the end. Level 0 lets
        // every level through here; pick_class_kind applies the level itself.
        int32_t wanted_tval = store_wanted_tval, wanted_level = store_wanted_level;
        store_wanted_level = 0;
        for (std::vector<monster_alloc_type> &v : classes.of_class)
            v.clear();
        for (int i = 0; i < object_alloc_count; i++) {
            const monster_alloc_type &e = object_alloc_table[i];
            if (!k_info || e.index < 1 || e.index >= max_k_idx)
                continue;
            // Each entry is asked for its own class, so only the filter's other tests can refuse
            // it.
            store_wanted_tval = k_info[e.index].tval;
            if (store_kind_filter(e.index))
                classes.of_class[k_info[e.index].tval].push_back(e);
        }
        store_wanted_tval = wanted_tval;
        store_wanted_level = wanted_level;
    }
    return classes;
}

// A kind of the class store_wanted_tval at or above half store_wanted_level,
// drawn as pick_object_kind would draw it through store_kind_filter; 0 for
// none.
static int pick_class_kind(int level)
{
    // The class is used as an index into the 256 lists.
    if (store_wanted_tval < 0 || store_wanted_tval > 255)
        return 0;
    class_entries_type &classes = class_entries();
    std::vector<monster_alloc_type> &entries = classes.of_class[store_wanted_tval];
    // Most class entries ask every time for the same least level (none):
    // the chances are set again only when it changed.
    int least = store_wanted_level / 2;
    // Kinds below the floor stay in the list with a chance of 0: with a wanted level of 30 the
    // floor is 15. The chances stay set between calls, hence the remembered floor.
    if (classes.least_level[store_wanted_tval] != least) {
        for (monster_alloc_type &e : entries)
            e.filtered_chance = k_info[e.index].level >= least ? e.base_chance : 0;
        classes.least_level[store_wanted_tval] = least;
    }
    return pick_object_kind_from(entries.data(), (int)entries.size(), level);
}

// The sum of n draws from 0 to m - 1; three draws of 5 give 0 to 12.
static int mass_roll(int n, int m)
{
    int sum = 0;
    for (int i = 0; i < n; i++)
        sum += rand_int(m);
    return sum;
}

// Cheap goods come in bulk. The price steps add up: a scroll worth 50 gives 1 to 13 and then up to
// 4 more, one worth 100 gives 1 to 5, and one above 240 comes singly. Classes not named here also
// come singly.
static int stock_quantity(const store_type *st_ptr, const object_type *o, int64_t v)
{
    bool ego = o->name2 || o->name2b;
    int n = 1;
    switch (o->tval) {
    case TV_SPIKE: case TV_SHOT: case TV_ARROW: case TV_BOLT:
        if (v <= 10)
            n = 1 + damroll(10, 2);
        if (v <= 100)
            n += damroll(5, 3);
        // Unlike the rolls above, this one is made at any price, so even costly ammunition comes
        // as a pile.
        n += damroll(20, 2);
        break;
    case TV_MSTAFF: case TV_INSTRUMENT: case TV_BOOMERANG: case TV_BOW: case TV_DIGGING:
    case TV_HAFTED: case TV_POLEARM: case TV_SWORD: case TV_AXE: case TV_BOOTS: case TV_GLOVES:
    case TV_HELM: case TV_CROWN: case TV_SHIELD: case TV_CLOAK: case TV_SOFT_ARMOR:
    case TV_HARD_ARMOR: case TV_TRAPKIT: case TV_STAFF: case TV_WAND: case TV_ROD:
    case TV_ROD_MAIN:
        // Ego gear is offered one at a time, whatever it is worth.
        if (ego)
            break;
        if (v <= 10)
            n = 1 + mass_roll(3, 5);
        if (v <= 100)
            n += mass_roll(3, 5);
        break;
    case TV_PARCHMENT: case TV_LITE: case TV_FLASK: case TV_FOOD:
        if (v <= 5)
            n = 1 + mass_roll(3, 5);
        if (v <= 20)
            n += mass_roll(3, 5);
        break;
    case TV_SCROLL: case TV_POTION:
        if (v <= 60)
            n = 1 + mass_roll(3, 5);
        if (v <= 240)
            n += rand_int(5);
        if (st_ptr->kind == STORE_STAR_VENDOR &&
            (o->sval == SV_STORE_BULK1 || o->sval == SV_STORE_BULK2))
            n += mass_roll(3, 5);
        break;
    case TV_BOOK:
        if (v <= 50)
            n = 1 + mass_roll(2, 3);
        if (v <= 500)
            n += rand_int(3);
        break;
    default:
        break;
    }
    return n;
}

// Each line is reached only if the one before failed, so the larger discounts are a little rarer
// than their own odds. Goods worth 5 to 9 cannot get the 10 percent but can get the larger ones.
static int draw_discount(int64_t v)
{
    if (v < 5)
        return 0;
    if (rand_int(25) == 0 && v >= 10)
        return 10;
    if (rand_int(50) == 0)
        return 25;
    if (rand_int(150) == 0)
        return 50;
    if (rand_int(300) == 0)
        return 75;
    if (rand_int(500) == 0)
        return 90;
    return 0;
}

static int restock_level(const store_info_type *info)
{
    // The level bands add to one another. A plain store draws 1 to 5; with the medium flag as well
    // it draws 26 to 54.
    int level = (info->flags & SF_RANDOM) ? 0 : 1 + rand_int(5);
    if (info->flags & SF_SHALLOW_LEVEL)
        level += 5 + rand_int(5);
    if (info->flags & SF_MEDIUM_LEVEL)
        level += 25 + rand_int(25);
    if (info->flags & SF_DEEP_LEVEL)
        level += 45 + rand_int(45);
    return level;
}

static bool valid_kind(int k)
{
    // Checked against both limits: max_k_idx bounds the kind table, MAX_K_IDX the bitsets of the
    // black market view.
    return k_info && k >= 1 && k < max_k_idx && k < MAX_K_IDX;
}

static bool all_rarities_at_most(int k, int limit)
{
    // Used to refuse common kinds: a single slot rarer than the limit is enough for the kind to be
    // kept.
    for (int s = 0; s < KIND_ALLOC_SLOTS; s++)
        if (k_info[k].alloc_rarity[s] > limit)
            return false;
    return true;
}

// Whether the made object may join the stock of this store.
static bool restock_keeps(const store_type *st_ptr, const store_info_type *info,
                          const object_type *o, int64_t v, const black_market_view *bm)
{
    // The refusals run in order and some draw, so a refused object costs its cycle one of its four
    // tries.
    bool ego = o->name2 || o->name2b;
    if (o->tval == TV_CHEST || (o->tval == TV_POTION && o->sval == SV_POTION_EXPERIENCE))
        return false;
    if (info->flags & SF_ALL_ITEM) {
        if (black_market_crap(o, bm) || v <= 50 || o->tval == TV_POTION2)
            return false;
        // Four in five of the potions and healworts that get this far are turned away.
        if ((o->tval == TV_POTION || (o->tval == TV_FOOD && o->sval == SV_FOOD_HEALWORT)) &&
            rand_int(100) < 80)
            return false;
    } else {
        if (v <= 0)
            return false;
        // A store not meant for egos turns away half of them; further down, a store that is meant
        // for them turns away half of the ordinary goods.
        if (ego && !(info->flags & SF_EGO) && rand_int(100) > 49)
            return false;
        if (st_ptr->kind == STORE_GENERAL && v > 1000 && rand_int(100) <= 32 &&
            !(info->flags & SF_EGO))
            return false;
    }
    if (st_ptr->kind == STORE_POTION_HAWKER) {
        if (o->tval == TV_POTION && (o->sval == SV_POTION_DEATH ||
                                     o->sval == SV_POTION_EXPERIENCE ||
                                     o->sval == SV_POTION_UNTOUCHABILITY))
            return false;
        if (o->tval == TV_POTION2 &&
            ((o->sval >= SV_POTION2_CALM_THOUGHTS && o->sval <= SV_POTION2_WHOLE_MIND) ||
             o->sval == SV_POTION2_LEARNING))
            return false;
    }
    if (!ego && (info->flags & SF_EGO) && rand_int(100) <= 49)
        return false;
    if (ego && (info->flags & SF_RARE_EGO) && v < 25000 && rand_int(100) <= 49)
        return false;
    // Each flag sets a least value, and with several flags the highest one counts.
    if (((info->flags & SF_PRICY_ITEMS1) && v < 3000) ||
        ((info->flags & SF_PRICY_ITEMS2) && v < 8000) ||
        ((info->flags & SF_PRICY_ITEMS3) && v < 15000) ||
        ((info->flags & SF_PRICY_ITEMS4) && v < 20000))
        return false;
    if ((info->flags & SF_VERY_RARE) && all_rarities_at_most(o->k_idx, 7))
        return false;
    if ((info->flags & SF_RARE) && all_rarities_at_most(o->k_idx, 2))
        return false;
    return true;
}

// One try of a restock cycle: true when it got as far as offering an object
// to the stock, which ends the cycle.
static bool restock_try(store_type *st_ptr, const store_info_type *info, int *table_count,
                        allocation_guard *alloc, const black_market_view *bm)
{
    if (!info->table_num || info->table_num > STORE_TABLE_SIZE)
        return false;
    const store_table_entry &e = info->table[rand_int(info->table_num)];
    int level, k;
    if (info->flags & SF_ALL_ITEM) {
        level = restock_level(info);
        // With an entry chance of 50 this takes the table's kind in 50% x 40% = 20 of 100 tries.
        // Otherwise any kind may be drawn, at level 60 to 84.
        if (rand_int(100) < e.chance && rand_int(100) > 59) {
            *table_count = 2 + rand_int(4);
            k = e.kind;
        } else {
            k = 0;
        }
        if (!k) {
            level = 60 + rand_int(25);
            // The free draw must not pass through a hook left by someone else; the guard puts that
            // hook back when the restock ends.
            if (object_kind_hook)
                alloc->install(nullptr);
            k = pick_object_kind(level);
        }
    } else {
        if (rand_int(100) >= e.chance)
            return false;
        level = restock_level(info);
        k = e.kind;
        // A number above STORE_TVAL_KIND names a whole object class instead of one kind.
        if (k > STORE_TVAL_KIND) {
            set_item_theme(0x64646464u); // 100 for each of the four shares
            store_wanted_tval = k - STORE_TVAL_KIND;
            // Without SF_FORCE_LEVEL the drawn level sets no floor under the kinds.
            store_wanted_level = (info->flags & SF_FORCE_LEVEL) ? level : 0;
            k = pick_class_kind(level);
        }
    }
    if (!valid_kind(k))
        return false;

    object_type o;
    prepare_object(&o, k);
    int t = town_of_store(st_ptr);
    worldpos wpos{};
    // A store found in no town's list makes its goods at the zero position.
    if (t >= 0) {
        wpos.wx = town_list[t].x;
        wpos.wy = town_list[t].y;
    }
    apply_magic(&wpos, &o, level, false, (info->flags & SF_GOOD) != 0,
                (info->flags & SF_GREAT) != 0, false, true);
    // Lights that burn fuel are sold with fuel in them; the others keep the timeout they were made
    // with.
    if (o.tval == TV_LITE) {
        uint32_t f1, f2, f3, f4, f5, esp;
        get_object_flags(&o, &f1, &f2, &f3, &f4, &f5, &esp);
        if (f4 & TR4_FUEL_LITE) {
            if (o.sval == SV_LITE_TORCH)
                o.timeout = 2500;
            else if (o.sval == SV_LITE_LANTERN)
                o.timeout = 7500;
        }
    }
    mark_object_known(&o);

    int64_t v = get_object_value(0, &o);
    if (!restock_keeps(st_ptr, info, &o, v, bm))
        return false;

    int quantity = stock_quantity(st_ptr, &o, v);
    int discount = draw_discount(v);
    o.discount = (uint8_t)discount;
    // A discount also thins the pile: 20 at 25 percent off leaves 15. This uses the discount as
    // drawn, before the store's flags reduce or remove it.
    quantity -= quantity * discount / 100;
    if (info->flags & SF_NO_DISCOUNT2) {
        switch (o.discount) {
        case 10: o.discount = 0; break;
        case 25: o.discount = 10; break;
        case 50: o.discount = 20; break;
        case 75: case 90: o.discount = 25; break;
        default: break;
        }
    }
    if (info->flags & SF_NO_DISCOUNT)
        o.discount = 0;
    // A count from the black market table overrides the rolled quantity, except for ammunition.
    // Dragon armour, egos and anything above 199999 still come singly.
    if (*table_count && (o.tval < TV_SHOT || o.tval > TV_BOLT)) {
        quantity = *table_count;
        if (o.tval == TV_DRAG_ARMOR || v > 199999 || o.name2 || o.name2b)
            quantity = 1;
    }
    o.number = (uint8_t)std::clamp(quantity, 0, MAX_STACK_SIZE);
    if (st_ptr->kind == STORE_STAR_VENDOR)
        o.level = 0;
    if (o.number)
        add_to_store_stock(st_ptr, &o);
    // True even when the stock had no room or the object merged, so the cycle ends either way.
    return true;
}

// bm is the black markets' view (read by a black market's restock only).
static void restock(store_type *st_ptr, const store_info_type *info, const black_market_view *bm)
{
    // One to nine entries more than now, before the clamp.
    int target = clamp_target(st_ptr->stock_num + rand_int(9) + 1, st_ptr->stock_size, true);
    if (st_ptr->stock_num >= target)
        return;
    allocation_guard alloc;
    int cycles = 0;
    // Merged objects do not raise the entry count and tries can fail, so the cycles are limited or
    // the loop might never end.
    for (; st_ptr->stock_num < target && cycles < STORE_RESTOCK_CYCLES; cycles++) {
        // Reset for each cycle, not for each try: a count drawn in a refused try still holds for
        // the next one.
        int table_count = 0;
        for (int tries = 0; tries < 4; tries++)
            if (restock_try(st_ptr, info, &table_count, &alloc, bm))
                break;
    }
    if (st_ptr->stock_num < target)
        server_log("Store %d restocked %d of %d entries in %d cycles\n", st_ptr->kind,
                   st_ptr->stock_num, target, cycles);
}

// One turnover: unwanted black market goods go first, then the sale, then the restock. The sale
// makes the room that the restock fills. A museum is left untouched.
void maintain_store(store_type *st_ptr)
{
    const store_info_type *info = store_kind_of(st_ptr);
    if (!info || !st_ptr->stock || (info->flags & SF_MUSEUM))
        return;
    st_ptr->stock_num = (uint8_t)std::min<int>(st_ptr->stock_num, st_ptr->stock_size);
    st_ptr->counters[0] = 0;

    // The view is of the other stores, which this store's turnover leaves
    // as they are: its clearance and its restock share one.
    black_market_view bm;
    if (info->flags & SF_ALL_ITEM) {
        build_black_market_view(&bm);
        // Goes backwards, since a removal shifts down only later entries, which have been checked
        // already.
        for (int i = st_ptr->stock_num - 1; i >= 0; i--)
            if (black_market_crap(&st_ptr->stock[i], &bm))
                remove_stock_entry(st_ptr, i);
    }
    sell_off(st_ptr);
    restock(st_ptr, info, &bm);
}

// Puts in a new owner and marks the stock down, unless a player is in the store. Draws are
// limited, so the old owner may stay when the slots mostly name him; the stock is marked down all
// the same.
void shuffle_store_owner(store_type *st_ptr)
{
    const store_info_type *info = store_kind_of(st_ptr);
    if (!info)
        return;
    for (int i = 1; i <= NumPlayers; i++)
        if (Players_real[i] && get_player_store(i) == st_ptr)
            return;
    uint16_t old = st_ptr->owner;
    for (int n = 0; n < STORE_OWNER_DRAWS; n++) {
        st_ptr->owner = draw_owner(info);
        if (st_ptr->owner != old)
            break;
    }
    st_ptr->closed_until = 0;
    st_ptr->counters[0] = st_ptr->counters[1] = st_ptr->counters[2] = 0;
    for (int i = 0; st_ptr->stock && i < st_ptr->stock_num && i < st_ptr->stock_size; i++) {
        object_type *o = &st_ptr->stock[i];
        // Goods worth 4 or less are left as they are. On the others the new discount replaces any
        // they had, even a larger one.
        if (get_object_value(0, o) <= 4)
            continue;
        o->ident &= ~IDENT_PRICED;
        if (info->flags & SF_NO_DISCOUNT) {
            o->discount = 0;
        } else if (info->flags & SF_NO_DISCOUNT2) {
            o->discount = 15;
            o->note = (uint16_t)intern_string("15% off");
        } else {
            o->discount = 50;
            o->note = (uint16_t)intern_string("on sale");
        }
    }
}

/* Visits */

void enter_store(int Ind, int store)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    level_cave cave = find_level_cave(&p->wpos);
    if (!cave)
        return;
    const grid_cell_type *c = &cave[p->py][p->px];
    const grid_special_type *s = find_grid_special(c, SPECIAL_STORE);
    // The number must be that of the entrance the player stands on, so a store cannot be entered
    // from elsewhere.
    if (c->feature != FEAT_STORE_ENTRANCE || !s || s->data.value != store || store < 0) {
        msg_print(Ind, "You see no store here.");
        return;
    }
    // The home's entrance opens nothing: a home is a stock house, entered by
    // its own door.
    if (store == STORE_HOME)
        return;
    // Resolved as get_player_store will resolve it once he is inside.
    int32_t was = p->store_num;
    p->store_num = store;
    store_type *st = get_player_store(Ind);
    p->store_num = was;
    if (!st || !store_kind_of(st)) {
        msg_print(Ind, "You see no store here.");
        return;
    }
    // The doors are still locked on the very turn stored in closed_until.
    if (st->closed_until != 0 && st->closed_until >= turn) {
        msg_print(Ind, "The doors are locked.");
        return;
    }

    // A store takes one visitor at a time. Players outside any town resolve to town 0's stores
    // too, so only those on the same side, in a town or not, count as being in the way.
    bool in_town = player_in_town(p);
    for (int i = 1; i <= NumPlayers; i++) {
        player_type *o = Players_real[i];
        if (i == Ind || !o || player_in_town(o) != in_town || get_player_store(i) != st)
            continue;
        msg_print(Ind, "The store is full.");
        p->store_num = -1;
        send_store_kick(Ind);
        teleport_player_force(Ind, 1);
        return;
    }

    p->store_timeout = STORE_STAY_TURNS;

    // At least 1, so the division below cannot be by zero.
    int64_t period = (int64_t)std::max<int>(1, cfg.store_turns) * 10;
    int64_t gap = (int64_t)turn - st->last_turnover;
    // The turnovers missed since the last one, up to a limit. With store_turns 1000 the period is
    // 10000, so a gap of 35000 gives three, and the remaining 5000 are dropped when last_turnover
    // is set.
    int64_t n = gap < 0 ? 0 : std::min<int64_t>(gap / period, STORE_CATCH_UP_MAX);
    const store_info_type *info = store_kind_of(st);
    // With the same owner in all four slots a change would only mark the stock down, so it is
    // skipped.
    bool one_owner = info->owners[0] == info->owners[1] && info->owners[0] == info->owners[2] &&
                     info->owners[0] == info->owners[3];
    for (int64_t k = 0; k < n; k++) {
        maintain_store(st);
        if (!one_owner && rand_int(20) == 0)
            shuffle_store_owner(st);
    }
    // A turn behind the last turnover (a reset clock) starts the count again.
    if (n || gap < 0)
        st->last_turnover = turn;

    // Set only after the turnovers: shuffle_store_owner refuses to act while a player is in the
    // store, and would count this one.
    p->store_num = store;
    p->current_selling = -1;

    // The blacklist hides the watchlist: its message comes only when the blacklist time has run
    // out.
    int32_t b = p->tim_blacklist;
    if (b > 7000)
        msg_print(Ind, "As you enter, the owner gives you a murderous look.");
    else if (b > 5000)
        msg_print(Ind, "As you enter, the owner gazes at you angrily.");
    else if (b > 3000)
        msg_print(Ind, "As you enter, the owner eyes you suspiciously.");
    else if (b > 1000)
        msg_print(Ind, "As you enter, the owner looks at you disapprovingly.");
    else if (b)
        msg_print(Ind, "As you enter, the owner gives you a cool glance.");
    else if (p->tim_watchlist)
        msg_print(Ind, "The owner keeps a sharp eye on you.");

    show_store(Ind);
}

void leave_store(int Ind, bool with_message)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    if (with_message)
        msg_print(Ind, "The shopkeeper asks you to leave the store once.");
    // Cleared before the teleport, so he no longer counts as a visitor when he is moved off the
    // entrance.
    p->store_num = -1;
    p->current_selling = -1;
    send_store_kick(Ind);
    teleport_player_force(Ind, 1);
}

// Whether the player may not use the stock entry: drawn dark.
static bool entry_barred(const player_type *p, const object_type *o)
{
    if (!o->owner)
        return false;
    // For anyone but the owner, level 0 bars the entry altogether and a higher level bars those
    // who have not reached it.
    if (o->owner != p->id && (o->level == 0 || o->level > p->lev))
        return true;
    if (o->owner_mode == MODE_EVERLASTING && !(p->mode & MODE_EVERLASTING))
        return true;
    // With this setting the restriction works both ways: the everlasting mode of object and player
    // must match.
    return cfg.charmode_trading_restrictions == 2 &&
           ((o->owner_mode ^ p->mode) & MODE_EVERLASTING);
}

void show_store_item(int Ind, int index)
{
    player_type *p = player_at_index(Ind);
    store_type *st = get_player_store(Ind);
    const store_owner_type *ow = store_owner_of(st);
    if (!p || !st || !ow || index < 0 || index >= st->stock_num || index >= st->stock_size)
        return;
    object_type o = st->stock[index];
    char name[OBJECT_NAME_LEN];
    describe_object_known(Ind, name, &o, 1, 3);
    uint8_t attr = o.tval == TV_BOOK ? get_spellbook_colour(Ind, &o) : get_object_colour(&o);
    // A barred entry is still sent with its price; only its colour shows that the player cannot
    // use it.
    if (entry_barred(p, &o))
        attr = TERM_L_DARK;
    int64_t price = compute_store_price(Ind, &st->stock[index], ow->greed, false);
    // The client's price field has 32 bits, so a larger price is shown as the 32-bit maximum.
    send_store_item(Ind, index, attr, o.weight, o.number, (int32_t)std::min<int64_t>(price, INT32_MAX),
                    name, o.tval, o.sval, (int16_t)o.pval);
}

void show_store_stock(int Ind)
{
    store_type *st = get_player_store(Ind);
    if (!st)
        return;
    // Entries are sent in stock order, and the index is the number the client knows an entry by.
    for (int i = 0; i < st->stock_num && i < STORE_STOCK_MAX; i++)
        show_store_item(Ind, i);
}

// Whether the kind is one the store type's table names.
static bool table_lists_kind(const store_info_type *info, int k)
{
    for (int e = 0; e < info->table_num && e < STORE_TABLE_SIZE; e++)
        if (info->table[e].kind == k)
            return true;
    return false;
}

void show_store(int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    // Has to come before get_player_store, which gives null for the home.
    if (p->store_num == STORE_HOME) {
        show_house(Ind);
        return;
    }
    store_type *st = get_player_store(Ind);
    const store_info_type *info = store_kind_of(st);
    const store_owner_type *ow = store_owner_of(st);
    if (!st || !info || !ow)
        return;
    send_gold(Ind, p->au, p->balance);
    show_store_stock(Ind);
    show_store_actions(Ind, st);

    // At setting 2 the player learns every kind on the shelves. At 1 he learns only in stores up
    // to STORE_MAGIC, and only kinds the store's table names, so goods that others sold there
    // teach him nothing.
    if (cfg.item_awareness >= 2 || (cfg.item_awareness == 1 && st->kind <= STORE_MAGIC)) {
        for (int i = 0; i < st->stock_num && i < st->stock_size; i++) {
            const object_type *o = &st->stock[i];
            if (cfg.item_awareness >= 2 || table_lists_kind(info, o->k_idx))
                mark_kind_aware(Ind, o);
        }
    }
    // A museum is shown without an owner's name, though it still needs a valid owner record to be
    // shown at all.
    const char *owner = (info->flags & SF_MUSEUM) ? "" : ow_name + ow->name_offset;
    send_store_info(Ind, (int16_t)p->store_num, st_name + info->name_offset, owner,
                    st->stock_num, ow->max_price);
}
