#include "object/object_alloc.h"

#include "core/rand.h"
#include "data/init.h"
#include "object/object_kind.h"
#include "object/tval.h"

#include <cstring>

object_kind_hook_type object_kind_hook;
uint8_t item_theme[4];
bool opening_chest;

static const object_kind_type *kind_of(int k_idx)
{
    if (!k_info || k_idx < 1 || k_idx >= MAX_K_IDX)
        return nullptr;
    return &k_info[k_idx];
}

// A preparation made by prepare_object_allocation_on_demand: the hook it was
// made for, and the base chances in a tree whose round holds the verdicts of
// the entries already put through the hook. The tree of the table the server
// built is kept from one preparation to the next; another table's is made
// anew.
static bool on_demand_pending;
static object_kind_hook_type on_demand_hook;
static alloc_chance_tree kind_tree;
static const monster_alloc_type *kind_tree_table;
static int kind_tree_count;
static uint32_t kind_tree_builds;

void prepare_object_allocation()
{
    on_demand_pending = false;
    for (int i = 0; i < object_alloc_count; i++) {
        monster_alloc_type *e = &object_alloc_table[i];
        e->filtered_chance = (!object_kind_hook || object_kind_hook(e->index)) ? e->base_chance : 0;
    }
}

// The tree the on-demand picks draw from (kind_tree, or a kept one) and the
// table it was prepared over.
static alloc_chance_tree *on_demand_tree = &kind_tree;
static const monster_alloc_type *on_demand_table;
static int on_demand_count;
// The kept shares of the theme filter for the tree (null when it has none)
// and the theme they were worked out for.
static const uint8_t *on_demand_shares;
static uint32_t on_demand_theme;

// Whether the theme filter may pass the kind: it refuses a missing kind, the
// one ring kept out of generation and a share of 0 or less whatever its roll.
static int theme_share(int tval, int sum);
static int theme_fit_share(int k_idx);
static bool theme_share_passes(int share);
static bool kind_may_fit_theme(int k_idx)
{
    return theme_fit_share(k_idx) > 0;
}

// Trees of the kinds that the generation filters (the theme of the moment,
// good kinds only) do not surely refuse: a draw then never reaches a kind
// that would fail it anyway, and the odds are those of the whole table under
// the filter. Made while the game data holds still, and kept from one such
// time to the next (one level's making to the next) while what they were
// made from stands: the allocation table and the kinds' fields the filters
// read (kind_inputs_type).
struct kept_kind_tree_type {
    const monster_alloc_type *table;   // the allocation table it was made over
    int count;
    uint32_t builds;
    object_kind_hook_type hook;
    uint32_t theme;
    uint32_t used;   // the number of the last making that asked for it
    alloc_chance_tree tree;
    // For the theme filter, each kind's share under the theme
    // (theme_fit_share), so that a draw's verdict needs only its roll.
    std::vector<uint8_t> shares;
};
// A level's making asks for the good kinds and a theme or two of its dungeon:
// room for every dungeon's, the longest unused made anew when full.
constexpr int KEPT_KIND_TREES = 48;
static kept_kind_tree_type kept_kind_trees[KEPT_KIND_TREES];
static int kept_kind_tree_count;

// What the kept trees were made from: the allocation table's entries and
// each kind's fields that kind_may_fit_theme and kind_is_good read.
struct kind_filter_inputs_type {
    const object_kind_type *kinds = nullptr;
    std::vector<int16_t> fields;   // tval, sval, to_h, to_d, to_a of each kind
    const monster_alloc_type *table = nullptr;
    int count = 0;
    uint32_t builds = 0;
    std::vector<monster_alloc_type> entries;
    static void fields_of(const object_kind_type *k, int16_t *f)
    {
        f[0] = k->tval;
        f[1] = k->sval;
        f[2] = k->to_h;
        f[3] = k->to_d;
        f[4] = k->to_a;
    }
    void take()
    {
        kinds = k_info;
        fields.assign(k_info ? (size_t)MAX_K_IDX * 5 : 0, 0);
        for (size_t i = 0; i < fields.size() / 5; i++)
            fields_of(&k_info[i], &fields[i * 5]);
        table = object_alloc_table;
        count = object_alloc_count;
        builds = alloc_table_builds;
        entries.assign(object_alloc_table, object_alloc_table + (object_alloc_table ? object_alloc_count : 0));
    }
    // Whether the tables now are those taken.
    bool stand() const
    {
        if (!k_info || kinds != k_info || table != object_alloc_table || count != object_alloc_count ||
            builds != alloc_table_builds || fields.size() != (size_t)MAX_K_IDX * 5 ||
            entries.size() != (size_t)(object_alloc_table ? object_alloc_count : 0))
            return false;
        for (size_t i = 0; i < entries.size(); i++)
            if (entries[i].index != object_alloc_table[i].index ||
                entries[i].level != object_alloc_table[i].level ||
                entries[i].base_chance != object_alloc_table[i].base_chance)
                return false;
        for (int i = 0; i < MAX_K_IDX; i++) {
            int16_t f[5];
            fields_of(&k_info[i], f);
            if (std::memcmp(f, &fields[(size_t)i * 5], sizeof f) != 0)
                return false;
        }
        return true;
    }
};
static kind_filter_inputs_type kept_kind_inputs;
static uint32_t kept_kind_serial;

static uint32_t current_theme()
{
    return (uint32_t)item_theme[0] | (uint32_t)item_theme[1] << 8 | (uint32_t)item_theme[2] << 16 |
           (uint32_t)item_theme[3] << 24;
}

// At the first ask of a making: the kept trees stand only if what they were
// made from still does.
static void check_kept_kind_trees(uint32_t serial)
{
    if (kept_kind_serial == serial)
        return;
    kept_kind_serial = serial;
    if (!kept_kind_inputs.stand()) {
        kept_kind_tree_count = 0;
        kept_kind_inputs.take();
    }
}

// The kept tree for the hook in place, made when first asked for, with a
// round begun; null when the hook is not one of the generation filters or
// nothing may be kept.
static const kept_kind_tree_type *kept_kind_tree()
{
    uint32_t serial = game_data_fixed_serial();
    bool (*keep)(int) = object_kind_hook == kind_fits_theme ? kind_may_fit_theme
                        : object_kind_hook == kind_is_good  ? kind_is_good
                                                            : nullptr;
    if (!serial || !keep)
        return nullptr;
    uint32_t theme = object_kind_hook == kind_fits_theme ? current_theme() : 0;
    check_kept_kind_trees(serial);
    for (int i = 0; i < kept_kind_tree_count; i++) {
        kept_kind_tree_type *k = &kept_kind_trees[i];
        if (k->hook == object_kind_hook && k->theme == theme && k->table == object_alloc_table &&
            k->count == object_alloc_count && k->builds == alloc_table_builds) {
            k->used = serial;
            begin_alloc_round(&k->tree);
            return k;
        }
    }
    kept_kind_tree_type *k;
    if (kept_kind_tree_count < KEPT_KIND_TREES) {
        k = &kept_kind_trees[kept_kind_tree_count++];
    } else {
        // The one unused longest (the makings are numbered in turn; one
        // asked for in this making is never taken while another is free).
        k = &kept_kind_trees[0];
        for (int i = 1; i < KEPT_KIND_TREES; i++)
            if (serial - kept_kind_trees[i].used > serial - k->used)
                k = &kept_kind_trees[i];
        if (k->used == serial)
            return nullptr;
    }
    k->table = object_alloc_table;
    k->count = object_alloc_count;
    k->builds = alloc_table_builds;
    k->hook = object_kind_hook;
    k->theme = theme;
    k->used = serial;
    build_alloc_chance_tree(&k->tree, object_alloc_table, object_alloc_count, false, keep);
    k->shares.clear();
    if (object_kind_hook == kind_fits_theme) {
        k->shares.resize(MAX_K_IDX);
        for (int i = 0; i < MAX_K_IDX; i++)
            k->shares[(size_t)i] = (uint8_t)theme_fit_share(i);
    }
    return k;
}

void prepare_object_allocation_on_demand()
{
    if (!object_kind_hook || object_alloc_count <= 0) {
        prepare_object_allocation();
        return;
    }
    const kept_kind_tree_type *kept = kept_kind_tree();
    on_demand_tree = kept ? const_cast<alloc_chance_tree *>(&kept->tree) : nullptr;
    on_demand_shares = kept && !kept->shares.empty() ? kept->shares.data() : nullptr;
    on_demand_theme = kept ? kept->theme : 0;
    if (!on_demand_tree) {
        if (kind_tree_table == object_alloc_table && kind_tree_count == object_alloc_count &&
            kind_tree_builds == alloc_table_builds && alloc_table_as_built(object_alloc_table)) {
            begin_alloc_round(&kind_tree);
        } else {
            build_alloc_chance_tree(&kind_tree, object_alloc_table, object_alloc_count, false);
            kind_tree_table = object_alloc_table;
            kind_tree_count = object_alloc_count;
            kind_tree_builds = alloc_table_builds;
        }
        on_demand_tree = &kind_tree;
    }
    on_demand_table = object_alloc_table;
    on_demand_count = object_alloc_count;
    on_demand_pending = true;
    on_demand_hook = object_kind_hook;
}

// The verdict of the on-demand preparation's hook on an entry a draw reached,
// kept as its filtered chance too; a chest while one is being opened is out.
static bool kind_passes_draw(monster_alloc_type *e, void *)
{
    bool ok = on_demand_shares && e->index > 0 && e->index < MAX_K_IDX &&
                      object_kind_hook == kind_fits_theme && current_theme() == on_demand_theme
                  ? theme_share_passes(on_demand_shares[e->index])
                  : object_kind_hook(e->index);
    e->filtered_chance = ok ? e->base_chance : 0;
    const object_kind_type *k = kind_of(e->index);
    return ok && !(opening_chest && k && k->tval == TV_CHEST);
}

// Now and then a pick reaches deeper than its level.
static int boosted_level(int level)
{
    if (level > 0 && rand_int(20) == 0)
        level = 1 + (level * 128) / (1 + rand_int(128));
    return level;
}

// The draw among the entries at or below the level by their filtered
// chances; 0 when none has a chance.
static int16_t draw_kind(monster_alloc_type *table, int count, int level)
{
    int32_t total = 0;
    int n = 0;
    for (; n < count; n++) {
        monster_alloc_type *e = &table[n];
        if (e->level > level)
            break;
        e->working_chance = e->filtered_chance;
        const object_kind_type *k = kind_of(e->index);
        if (opening_chest && k && k->tval == TV_CHEST)
            e->working_chance = 0;
        total += e->working_chance;
    }
    if (total <= 0)
        return 0;

    int i = pick_alloc_entry(table, n, total);
    return table[i].index;
}

int16_t pick_object_kind(int level)
{
    if (!object_alloc_table || object_alloc_count <= 0)
        return 0;
    level = boosted_level(level);

    if (on_demand_pending && object_kind_hook == on_demand_hook &&
        on_demand_table == object_alloc_table && on_demand_count == object_alloc_count) {
        int i = pick_alloc_entry_tested(on_demand_tree, object_alloc_table, level, false,
                                        kind_passes_draw, nullptr);
        return i < 0 ? 0 : object_alloc_table[i].index;
    }
    return draw_kind(object_alloc_table, object_alloc_count, level);
}

int16_t pick_object_kind_from(monster_alloc_type *table, int count, int level)
{
    if (!table || count <= 0)
        return 0;
    return draw_kind(table, count, boosted_level(level));
}

void set_item_theme(uint32_t theme)
{
    for (int s = 0; s < 4; s++)
        item_theme[s] = (uint8_t)(theme >> (8 * s));
}

static int theme_share(int tval, int sum)
{
    switch (tval) {
    case 1: case 2: case 3: case 9: case 10: case 11:
        return 100 - sum;
    case 7: case 33: case 38: case 40: case 45:
        return item_theme[0];
    case 15: case 16: case 17: case 18: case 19: case 21: case 22: case 23: case 24: case 31:
    case 32: case 34: case 36: case 37:
        return item_theme[1];
    case 6: case 8: case 55: case 65: case 66: case 67: case 70: case 71: case 72: case 104:
    case 105: case 111:
        return item_theme[2];
    case 5: case 12: case 14: case 20: case 30: case 35: case 39: case 46: case 77: case 80:
        return item_theme[3];
    default:
        return 0;
    }
}

// The theme filter's share for the kind, 0 to 100: 0 refuses it and 100
// passes it whatever the roll; between them a roll of 0..99 below the share
// passes it.
static int theme_fit_share(int k_idx)
{
    const object_kind_type *k = kind_of(k_idx);
    if (!k || (k->tval == TV_RING && k->sval == 5))
        return 0;
    int sum = item_theme[0] + item_theme[1] + item_theme[2] + item_theme[3];
    if (!sum)
        return 100;
    int share = theme_share(k->tval, sum);
    return share <= 0 ? 0 : share >= 100 ? 100 : share;
}

// The verdict of a share: the roll is made only where it decides.
static bool theme_share_passes(int share)
{
    return share >= 100 || (share > 0 && rand_int(100) < share);
}

bool kind_fits_theme(int k_idx)
{
    return theme_share_passes(theme_fit_share(k_idx));
}

bool kind_is_good(int k_idx)
{
    const object_kind_type *k = kind_of(k_idx);
    if (!k)
        return false;
    switch (k->tval) {
    case 6: case 17: case 18:
        return true;
    case 15: case 19: case 20: case 21: case 22: case 23: case 24:
        return k->to_h >= 0 && k->to_d >= 0;
    case 30: case 31: case 32: case 33: case 34: case 35: case 36: case 37: case 38:
        return k->to_a >= 0;
    case 45:
        return k->sval >= 31 && k->sval <= 37;
    default:
        return false;
    }
}
