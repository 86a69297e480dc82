#include "monster/monster_select.h"

#include "core/rand.h"
#include "data/config.h"
#include "data/info_terrain.h"
#include "data/init.h"
#include "monster/monster.h"
#include "world/cave.h"
#include "world/feature.h"
#include "world/level_gen.h"

#include <cstring>
#include <vector>

race_accept_hook race_hook = race_lives_in_dungeon;
race_accept_hook terrain_race_hook = nullptr;
int32_t escort_leader_race;
int32_t summon_kind;
uint8_t summon_kin_symbol;

static const monster_race_type *race_at(int r_idx)
{
    if (!r_info || r_idx <= 0 || r_idx >= MAX_R_IDX)
        return nullptr;
    return &r_info[r_idx];
}

// The table and the hooks of the last filter pass: a guard that installs the
// same hooks again over the same table finds the chances already right.
static const monster_alloc_type *filtered_table;
static int filtered_count;
static race_accept_hook filtered_main, filtered_terrain;

// The filtered chances in a tree for the draws, remade at the first draw
// after a filter pass (or after the table changed without one).
static alloc_chance_tree race_tree;
static bool race_tree_stale = true;
// The tree the draws use: race_tree, or a kept one.
static alloc_chance_tree *race_tree_now = &race_tree;

// What the kept filter passes and escort trees are made from: the
// allocation table's entries and each race's fields that race_fits_escort
// and the hooks that read the race table alone (hook_reads_races_only) look
// at.
struct race_inputs_type {
    const monster_race_type *races = nullptr;
    std::vector<uint32_t> fields;   // symbol and level, then six flag words, of each race
    const monster_alloc_type *table = nullptr;
    int count = 0;
    uint32_t builds = 0;
    std::vector<monster_alloc_type> entries;
    static void fields_of(const monster_race_type *r, uint32_t *f)
    {
        f[0] = (uint32_t)r->d_char | (uint32_t)(uint16_t)r->level << 8;
        f[1] = r->flags1;
        f[2] = r->flags2;
        f[3] = r->flags3;
        f[4] = r->flags7;
        f[5] = r->flags8;
        f[6] = r->flags9;
    }
    void take()
    {
        races = r_info;
        fields.assign(r_info ? (size_t)MAX_R_IDX * 7 : 0, 0);
        for (size_t i = 0; i < fields.size() / 7; i++)
            fields_of(&r_info[i], &fields[i * 7]);
        table = monster_alloc_table;
        count = monster_alloc_count;
        builds = alloc_table_builds;
        entries.assign(monster_alloc_table, monster_alloc_table + (monster_alloc_table ? monster_alloc_count : 0));
    }
    // Whether the tables now are those taken.
    bool stand() const
    {
        if (!r_info || races != r_info || table != monster_alloc_table || count != monster_alloc_count ||
            builds != alloc_table_builds || fields.size() != (size_t)MAX_R_IDX * 7 ||
            entries.size() != (size_t)(monster_alloc_table ? monster_alloc_count : 0))
            return false;
        for (size_t i = 0; i < entries.size(); i++)
            if (entries[i].index != monster_alloc_table[i].index ||
                entries[i].level != monster_alloc_table[i].level ||
                entries[i].base_chance != monster_alloc_table[i].base_chance)
                return false;
        for (int i = 0; i < MAX_R_IDX; i++) {
            uint32_t f[7];
            fields_of(&r_info[i], f);
            if (std::memcmp(f, &fields[(size_t)i * 7], sizeof f) != 0)
                return false;
        }
        return true;
    }
};
static race_inputs_type kept_race_inputs;
// Counts the changes of those inputs found so far: what was made from them
// under one count stands while the count does.
static uint32_t race_inputs_changes;

// The count of changes, checked at the first ask of each making (number
// serial, not 0).
static uint32_t race_inputs_now(uint32_t serial)
{
    static uint32_t checked;
    if (checked != serial) {
        checked = serial;
        if (!kept_race_inputs.stand()) {
            kept_race_inputs.take();
            race_inputs_changes++;
        }
    }
    return race_inputs_changes;
}

// A filter pass kept while the race tables hold still (under the number of
// game_data_fixed_serial), and from one such time (one level's making) to
// the next while the races' inputs stand (race_inputs_now): the hooks, the
// table it was made over, its chances and their tree.
struct kept_filter_type {
    uint32_t serial;   // the making that last took it
    race_accept_hook main, terrain;
    const monster_alloc_type *table;
    int count;
    std::vector<uint8_t> chances;
    alloc_chance_tree tree;
    bool tree_built;   // the tree is made at the first draw under the pass
};
// The resting filter and the three terrain hooks under it, with room to
// spare.
constexpr int KEPT_FILTERS = 8;
static kept_filter_type kept_filters[KEPT_FILTERS];
static int kept_filter_count;
static uint32_t kept_filters_serial, kept_filters_changes;
// The kept pass whose chances the table's entries stand for but do not hold
// yet: a guard that takes a kept pass only points the draws at its tree,
// since the draws read the tree, and the entries are written when someone
// reads them (monster_filtered_chances_now). A real pass writes every entry
// and clears it.
static const kept_filter_type *unwritten_kept;

// Hooks whose verdicts read nothing but the race table, which does not
// change while a level is made; the other hooks read settings of the moment
// (the leader, the summon kind, a pit's theme).
static bool hook_reads_races_only(race_accept_hook h)
{
    return !h || h == race_lives_in_dungeon || h == race_fits_shallow_water || h == race_fits_lava ||
           h == race_fits_deep_water;
}

static bool filter_may_be_kept(race_accept_hook main, race_accept_hook terrain)
{
    return game_data_fixed_serial() && hook_reads_races_only(main) &&
           hook_reads_races_only(terrain);
}

// At the first ask of a making: the kept passes are this making's too if the
// races' inputs stood since they were made, else they go.
static void check_kept_filters()
{
    uint32_t serial = game_data_fixed_serial();
    if (!serial || serial == kept_filters_serial)
        return;
    kept_filters_serial = serial;
    uint32_t changes = race_inputs_now(serial);
    if (changes != kept_filters_changes) {
        kept_filters_changes = changes;
        kept_filter_count = 0;
    }
    for (int i = 0; i < kept_filter_count; i++)
        kept_filters[i].serial = serial;
}

static kept_filter_type *kept_filter_for(race_accept_hook main, race_accept_hook terrain)
{
    check_kept_filters();
    for (int i = 0; i < kept_filter_count; i++) {
        kept_filter_type *k = &kept_filters[i];
        if (k->serial == game_data_fixed_serial() && k->main == main && k->terrain == terrain &&
            k->table == monster_alloc_table && k->count == monster_alloc_count)
            return k;
    }
    return nullptr;
}

// The kept entry of the pass the table's entries now hold (hooks that read
// the race table only, the tables holding still), made from them when there
// is none and room for one; null otherwise.
static kept_filter_type *keep_filter_pass()
{
    if (kept_filter_type *k = kept_filter_for(filtered_main, filtered_terrain))
        return k;
    if (kept_filter_count >= KEPT_FILTERS)
        return nullptr;
    kept_filter_type *k = &kept_filters[kept_filter_count++];
    k->serial = game_data_fixed_serial();
    k->main = filtered_main;
    k->terrain = filtered_terrain;
    k->table = monster_alloc_table;
    k->count = monster_alloc_count;
    k->chances.resize((size_t)monster_alloc_count);
    for (int i = 0; i < monster_alloc_count; i++)
        k->chances[(size_t)i] = monster_alloc_table[i].filtered_chance;
    k->tree_built = false;
    return k;
}

// One pass of the installed hooks over the table.
static void run_filter_pass()
{
    filtered_table = monster_alloc_table;
    filtered_count = monster_alloc_count;
    filtered_main = race_hook;
    filtered_terrain = terrain_race_hook;
    race_tree_stale = true;
    race_tree_now = &race_tree;
    unwritten_kept = nullptr;
    if (!monster_alloc_table)
        return;
    for (int i = 0; i < monster_alloc_count; i++) {
        monster_alloc_type *e = &monster_alloc_table[i];
        bool ok = (!race_hook || race_hook(e->index)) &&
                  (!terrain_race_hook || terrain_race_hook(e->index));
        e->filtered_chance = ok ? e->base_chance : 0;
    }
    // Kept at once, so that a guard over a terrain hook coming back to this
    // filter takes it, though no race was drawn under it yet.
    if (filter_may_be_kept(race_hook, terrain_race_hook))
        keep_filter_pass();
}

static void filter_if_changed()
{
    if (filtered_table == monster_alloc_table && filtered_count == monster_alloc_count &&
        filtered_main == race_hook && filtered_terrain == terrain_race_hook)
        return;
    if (filter_may_be_kept(race_hook, terrain_race_hook)) {
        if (kept_filter_type *k = kept_filter_for(race_hook, terrain_race_hook)) {
            // The kept pass gives the chances and the tree this pass would;
            // the chances reach the entries when they are read.
            unwritten_kept = k;
            filtered_table = monster_alloc_table;
            filtered_count = monster_alloc_count;
            filtered_main = race_hook;
            filtered_terrain = terrain_race_hook;
            race_tree_now = &k->tree;
            race_tree_stale = !k->tree_built;
            return;
        }
    }
    run_filter_pass();
}

void monster_filtered_chances_now()
{
    const kept_filter_type *k = unwritten_kept;
    unwritten_kept = nullptr;
    if (!k || k->table != monster_alloc_table || k->count != monster_alloc_count)
        return;
    for (int i = 0; i < monster_alloc_count; i++)
        monster_alloc_table[i].filtered_chance = k->chances[(size_t)i];
}

race_hook_guard::race_hook_guard(race_accept_hook main_hook, race_accept_hook terrain_hook)
    : saved_main(race_hook), saved_terrain(terrain_race_hook)
{
    race_hook = main_hook;
    terrain_race_hook = terrain_hook;
    filter_if_changed();
}

race_hook_guard::~race_hook_guard()
{
    race_hook = saved_main;
    terrain_race_hook = saved_terrain;
    filter_if_changed();
}

void filter_monster_table()
{
    // A pass asked for from outside may follow a change of the table: what
    // was kept may no longer hold.
    kept_filter_count = 0;
    run_filter_pass();
}

// The lowest share among the monster sets the race belongs to, 100 when it
// belongs to none. A roll passes the shares exactly when no set's share is
// below it, that is when the lowest share is at least the roll.
static int lowest_share(const monster_race_type *r)
{
    constexpr uint32_t SET_BITS8 = RF8_VESKHOLD | RF8_JOKEOSTGARD | RF8_MYROSTGARD | RF8_VORNMERE |
                                   RF8_SARTHOSTGARD | RF8_BASEOSTGARD;
    if (!(r->flags7 & (RF7_PET | RF7_NEUTRAL)) && !(r->flags8 & SET_BITS8))
        return 100;
    struct set_share {
        uint32_t word;
        uint32_t bits;
        int share;
    };
    const set_share sets[] = {
        {r->flags7, RF7_PET | RF7_NEUTRAL, cfg.pet_monsters},
        {r->flags8, RF8_VESKHOLD, cfg.vesk_monsters},
        {r->flags8, RF8_JOKEOSTGARD, cfg.joke_monsters},
        {r->flags8, RF8_MYROSTGARD, cfg.myr_monsters},
        {r->flags8, RF8_VORNMERE, cfg.vorn_monsters},
        {r->flags8, RF8_SARTHOSTGARD, cfg.sarth_monsters},
        {r->flags8, RF8_BASEOSTGARD, cfg.vanilla_monsters},
    };
    int lowest = 100;
    for (const set_share &s : sets)
        if ((s.word & s.bits) && s.share < lowest)
            lowest = s.share;
    return lowest;
}

// The draw's roll of 1..100 against the shares decides only when the lowest
// share lies between 1 and 99: at 100 every roll passes, below 1 none does,
// and the roll is spared (the draw walks every entry).
static bool shares_admit_drawn(const monster_race_type *r)
{
    int lowest = lowest_share(r);
    if (lowest >= 100)
        return true;
    if (lowest < 1)
        return false;
    return 1 + rand_int(100) <= lowest;
}

bool monster_set_permitted(const monster_race_type *r)
{
    if (!r)
        return false;
    return 1 + rand_int(100) <= lowest_share(r);
}

bool monster_set_enabled(const monster_race_type *r)
{
    if (!r)
        return false;
    return lowest_share(r) > 14;
}

// A rule made ready for one draw: only its non-zero masks and symbols.
struct prepared_rule_type {
    bool valid;
    uint8_t mode;
    int mask_count;
    uint8_t mask_word[9];
    uint32_t mask[9];
    int symbol_count;
    uint8_t symbol[RULE_SYMBOLS];
};

static uint32_t race_word(const monster_race_type *r, int w)
{
    switch (w) {
    case 0: return r->flags1;
    case 1: return r->flags2;
    case 2: return r->flags3;
    case 3: return r->flags4;
    case 4: return r->flags5;
    case 5: return r->flags6;
    case 6: return r->flags7;
    case 7: return r->flags8;
    default: return r->flags9;
    }
}

static void prepare_rule(const dungeon_rule_type *rule, prepared_rule_type *out)
{
    out->valid = rule != nullptr;
    out->mask_count = out->symbol_count = 0;
    if (!rule)
        return;
    out->mode = rule->mode;
    const uint32_t masks[9] = {rule->flags1, rule->flags2, rule->flags3, rule->flags4, rule->flags5,
                               rule->flags6, rule->flags7, rule->flags8, rule->flags9};
    for (int w = 0; w < 9; w++)
        if (masks[w]) {
            out->mask_word[out->mask_count] = (uint8_t)w;
            out->mask[out->mask_count++] = masks[w];
        }
    for (int k = 0; k < RULE_SYMBOLS; k++)
        if (rule->r_char[k])
            out->symbol[out->symbol_count++] = (uint8_t)rule->r_char[k];
}

// Whether the race passes the rule: its mode says whether the race must
// match every mask and symbol (1, 2), any of them (3, 4) or nothing (0); the
// even modes invert the answer; other modes refuse. No rule refuses too.
static bool rule_accepts(const prepared_rule_type *rule, const monster_race_type *r)
{
    if (!rule->valid)
        return false;
    bool ok;
    switch (rule->mode) {
    case 0:
        return true;
    case 1:
    case 2:
        ok = true;
        for (int k = 0; k < rule->mask_count && ok; k++)
            if ((race_word(r, rule->mask_word[k]) & rule->mask[k]) != rule->mask[k])
                ok = false;
        for (int k = 0; k < rule->symbol_count && ok; k++)
            if (rule->symbol[k] != r->d_char)
                ok = false;
        break;
    case 3:
    case 4:
        ok = false;
        for (int k = 0; k < rule->mask_count && !ok; k++)
            if (race_word(r, rule->mask_word[k]) & rule->mask[k])
                ok = true;
        for (int k = 0; k < rule->symbol_count && !ok; k++)
            if (rule->symbol[k] == r->d_char)
                ok = true;
        break;
    default:
        return false;
    }
    if (rule->mode == 2 || rule->mode == 4)
        ok = !ok;
    return ok;
}

// A kind's rules, each made ready when an entry first asks for it. While
// the game data holds still they are kept for the kind of the last pick, as
// every pick of a floor asks for the same; otherwise each pick makes its own.
struct prepared_kind_rules_type {
    uint32_t serial;
    int kind;
    bool ready[DUNGEON_RULES + 1];
    prepared_rule_type rules[DUNGEON_RULES + 1];
};
static prepared_kind_rules_type kept_kind_rules;

static prepared_kind_rules_type *rules_of_kind(int dungeon_kind)
{
    uint32_t serial = game_data_fixed_serial();
    prepared_kind_rules_type *k = &kept_kind_rules;
    if (!serial || serial != k->serial || dungeon_kind != k->kind) {
        k->serial = serial;
        k->kind = dungeon_kind;
        std::memset(k->ready, 0, sizeof k->ready);
    }
    return k;
}

// What a draw's verdict on an entry needs: the level, and the kind with its
// rules.
struct race_draw_type {
    int level;
    const dungeon_kind_type *kind;
    int fixed_rule;
    prepared_kind_rules_type *rules;
};

static const prepared_rule_type *ready_rule(race_draw_type *d, int rule_idx)
{
    int k = rule_idx < DUNGEON_RULES ? rule_idx : DUNGEON_RULES;
    prepared_kind_rules_type *kept = d->rules;
    if (!kept->ready[k]) {
        prepare_rule(k < DUNGEON_RULES ? &d->kind->rules[k] : nullptr, &kept->rules[k]);
        kept->ready[k] = true;
    }
    return &kept->rules[k];
}

// Whether the race of a drawn entry may come: its depth flags, one roll
// against the monster-set shares and, with a kind, one roll of the kind's
// rule table (spared when every roll names the same rule).
static bool race_passes_draw(monster_alloc_type *e, void *context)
{
    race_draw_type *d = (race_draw_type *)context;
    const monster_race_type *r = race_at(e->index);
    if (!r)
        return false;
    if (d->level > 0 && e->level <= 0)
        return false;
    if ((r->flags1 & RF1_FORCE_DEPTH) && r->level > d->level)
        return false;
    if ((r->flags9 & RF9_ONLY_DEPTH) && r->level != d->level)
        return false;
    if (!shares_admit_drawn(r))
        return false;
    if (d->kind) {
        int rule_idx = d->fixed_rule >= 0 ? d->fixed_rule : d->kind->rule_table[rand_int(100)];
        if (!rule_accepts(ready_rule(d, rule_idx), r))
            return false;
    }
    return true;
}

// The rule every roll of the kind's rule table names, or -1 when the rolls
// may name different rules. While the game data holds still the verdict is
// kept for the kind (the last one asked), as every pick of a floor asks it.
static int fixed_rule_of(int dungeon_kind)
{
    static uint32_t kept_serial = 0;
    static int kept_kind = 0, kept_rule = -1;
    uint32_t serial = game_data_fixed_serial();
    if (serial && serial == kept_serial && dungeon_kind == kept_kind)
        return kept_rule;
    const dungeon_kind_type *kind = &d_info[dungeon_kind];
    int rule = kind->rule_table[0];
    for (int k = 1; k < 100; k++)
        if (kind->rule_table[k] != kind->rule_table[0])
            rule = -1;
    kept_serial = serial;
    kept_kind = dungeon_kind;
    kept_rule = rule;
    return rule;
}

// A race from the tree for the level under the shares and the kind's rules.
static int pick_race_from(alloc_chance_tree *tree, int level, int dungeon_kind)
{
    if (level > 0 && rand_int(50) == 0) {
        if (level < 15)
            level += level / 2 + rand_int(3) + 3;
        else
            level += level / 4 + rand_int(level / 4) + 11;
    }

    // A kind's rule is rolled for each entry a draw reaches; when every roll
    // names the same rule the roll decides nothing and is spared, and a rule
    // that accepts everything is not asked at all.
    race_draw_type d;
    d.level = level;
    d.kind = nullptr;
    d.fixed_rule = -1;
    d.rules = nullptr;
    if (dungeon_kind > 0 && d_info && dungeon_kind < max_d_idx) {
        d.kind = &d_info[dungeon_kind];
        d.rules = rules_of_kind(dungeon_kind);
        d.fixed_rule = fixed_rule_of(dungeon_kind);
        if (d.fixed_rule >= DUNGEON_RULES)
            d.fixed_rule = DUNGEON_RULES;
        if (d.fixed_rule >= 0) {
            const prepared_rule_type *rule = ready_rule(&d, d.fixed_rule);
            if (rule->valid && rule->mode == 0)
                d.kind = nullptr;
        }
    }

    // Only the entries a draw reaches are rolled for, each once per pick:
    // the odds are those of rolling for every entry first.
    begin_alloc_round(tree);
    int i = pick_alloc_entry_tested(tree, monster_alloc_table, level, level > 0, race_passes_draw,
                                    &d);
    return i < 0 ? 0 : monster_alloc_table[i].index;
}

int pick_monster_race(int level, int dungeon_kind)
{
    if (!monster_alloc_table || monster_alloc_count <= 0 || !r_info)
        return 0;
    if (race_tree_stale || filtered_table != monster_alloc_table ||
        filtered_count != monster_alloc_count) {
        monster_filtered_chances_now();
        bool current = filtered_table == monster_alloc_table && filtered_count == monster_alloc_count;
        kept_filter_type *k = current && filter_may_be_kept(filtered_main, filtered_terrain)
                                  ? keep_filter_pass()
                                  : nullptr;
        race_tree_now = k ? &k->tree : &race_tree;
        build_alloc_chance_tree(race_tree_now, monster_alloc_table, monster_alloc_count, true);
        if (k)
            k->tree_built = true;
        race_tree_stale = !current;
    }
    return pick_race_from(race_tree_now, level, dungeon_kind);
}

// The escort filter's chances, as a filter pass with race_fits_escort and the
// terrain hook in place would give them.
static alloc_chance_tree escort_tree;
// The tree the escort draws use: escort_tree, or a kept one.
static alloc_chance_tree *escort_tree_now = &escort_tree;

// Escort trees, one for each leader and terrain hook met: the verdicts read
// the race table alone, and every pick begins a round of its own, so a kept
// tree draws as one made anew. Made while the race tables hold still (under
// the number of game_data_fixed_serial), and kept from one such time to the
// next (one level's making to the next) while the races' inputs stand
// (race_inputs_now); the longest unused is made anew when full.
struct kept_escort_tree_type {
    uint32_t used;   // the number of the last making that asked for it
    int leader;
    race_accept_hook terrain;
    const monster_alloc_type *table;
    int count;
    uint32_t builds;
    alloc_chance_tree tree;
};
constexpr int KEPT_ESCORT_TREES = 128;
static kept_escort_tree_type kept_escort_trees[KEPT_ESCORT_TREES];
static int kept_escort_tree_count;
static uint32_t kept_escort_changes;   // race_inputs_now when they were made

static bool race_may_escort(int r_idx)
{
    return race_fits_escort(r_idx) && (!terrain_race_hook || terrain_race_hook(r_idx));
}

// The kept escort tree of the leader under the hook in place, made when
// first asked for; null when nothing may be kept or there is no room.
static alloc_chance_tree *kept_escort_tree(int leader)
{
    uint32_t serial = game_data_fixed_serial();
    if (!serial || !hook_reads_races_only(terrain_race_hook))
        return nullptr;
    // At the first ask of a making: the kept trees stand only if what they
    // were made from still does.
    uint32_t changes = race_inputs_now(serial);
    if (changes != kept_escort_changes) {
        kept_escort_changes = changes;
        kept_escort_tree_count = 0;
    }
    for (int i = 0; i < kept_escort_tree_count; i++) {
        kept_escort_tree_type *k = &kept_escort_trees[i];
        if (k->leader == leader && k->terrain == terrain_race_hook &&
            k->table == monster_alloc_table && k->count == monster_alloc_count &&
            k->builds == alloc_table_builds) {
            k->used = serial;
            return &k->tree;
        }
    }
    kept_escort_tree_type *k;
    if (kept_escort_tree_count < KEPT_ESCORT_TREES) {
        k = &kept_escort_trees[kept_escort_tree_count++];
    } else {
        // The one unused longest (the makings are numbered in turn); none
        // while every one was asked for in this making.
        k = &kept_escort_trees[0];
        for (int i = 1; i < KEPT_ESCORT_TREES; i++)
            if (serial - kept_escort_trees[i].used > serial - k->used)
                k = &kept_escort_trees[i];
        if (k->used == serial)
            return nullptr;
    }
    k->used = serial;
    k->leader = leader;
    k->terrain = terrain_race_hook;
    k->table = monster_alloc_table;
    k->count = monster_alloc_count;
    k->builds = alloc_table_builds;
    build_alloc_chance_tree(&k->tree, monster_alloc_table, monster_alloc_count, false, race_may_escort);
    return &k->tree;
}

void begin_escort_draws(int leader)
{
    escort_leader_race = leader;
    if (!monster_alloc_table || monster_alloc_count <= 0)
        return;
    escort_tree_now = kept_escort_tree(leader);
    if (!escort_tree_now) {
        escort_tree_now = &escort_tree;
        build_alloc_chance_tree(&escort_tree, monster_alloc_table, monster_alloc_count, false,
                                race_may_escort);
    }
}

int pick_escort_race(int level, int dungeon_kind)
{
    if (!monster_alloc_table || monster_alloc_count <= 0 || !r_info || !escort_tree_now->size)
        return 0;
    return pick_race_from(escort_tree_now, level, dungeon_kind);
}

bool race_can_enter_feature(int feat, const monster_race_type *r)
{
    if (!r)
        return false;
    if (feat == FEAT_DEEP_WATER)
        return (r->flags7 & (RF7_AQUATIC | RF7_CAN_FLY | RF7_CAN_SWIM)) || (r->flags9 & RF9_IM_WATER);
    if (feat == FEAT_SHAL_WATER)
        return !(r->flags2 & RF2_AURA_FIRE);
    if ((r->flags7 & RF7_AQUATIC) && !(r->flags7 & RF7_CAN_FLY))
        return false;
    if (feat == FEAT_SHAL_LAVA || feat == FEAT_DEEP_LAVA)
        return (r->flags3 & (RF3_IM_FIRE | RF3_RES_PLAS)) || (r->flags9 & RF9_RES_FIRE) ||
               (r->flags7 & RF7_CAN_FLY);
    return true;
}

race_accept_hook terrain_hook_for(const worldpos *wpos, int y, int x, race_accept_hook current)
{
    if (y < 1 || y > MAX_HGT - 2 || x < 1 || x > MAX_WID - 2)
        return current;
    level_cave cave = find_level_cave(wpos);
    if (!cave)
        return current;
    switch (cave[y][x].feature) {
    case FEAT_SHAL_WATER:
        return race_fits_shallow_water;
    case FEAT_SHAL_LAVA:
    case FEAT_DEEP_LAVA:
        return race_fits_lava;
    case FEAT_DEEP_WATER:
        return race_fits_deep_water;
    default:
        return nullptr;
    }
}

void set_terrain_race_hook(const worldpos *wpos, int y, int x)
{
    terrain_race_hook = terrain_hook_for(wpos, y, x, terrain_race_hook);
}

bool race_lives_in_dungeon(int r_idx)
{
    const monster_race_type *r = race_at(r_idx);
    return r && (r->flags8 & RF8_DUNGEON);
}

bool race_fits_deep_water(int r_idx)
{
    return race_lives_in_dungeon(r_idx) && (r_info[r_idx].flags7 & RF7_AQUATIC);
}

bool race_fits_shallow_water(int r_idx)
{
    return race_lives_in_dungeon(r_idx) && !(r_info[r_idx].flags2 & RF2_AURA_FIRE);
}

bool race_fits_lava(int r_idx)
{
    if (!race_lives_in_dungeon(r_idx))
        return false;
    const monster_race_type *r = &r_info[r_idx];
    bool fire_proof = (r->flags3 & (RF3_IM_FIRE | RF3_RES_PLAS)) || (r->flags9 & RF9_RES_FIRE) ||
                      (r->flags7 & RF7_CAN_FLY);
    return fire_proof && !(r->flags3 & RF3_AURA_COLD);
}

bool race_fits_escort(int r_idx)
{
    const monster_race_type *r = race_at(r_idx);
    const monster_race_type *leader = race_at(escort_leader_race);
    if (!r || !leader)
        return false;
    return r->d_char == leader->d_char && r->level <= leader->level &&
           !(r->flags1 & RF1_UNIQUE) && r_idx != escort_leader_race;
}

static bool symbol_in(uint8_t c, const char *set)
{
    return c && std::strchr(set, (char)c) != nullptr;
}

static bool name_has(const monster_race_type *r, const char *part)
{
    return r_name && std::strstr(r_name + r->name, part) != nullptr;
}

static bool casts_nothing(const monster_race_type *r)
{
    return !r->flags4 && !r->flags5 && !r->flags6;
}

bool race_fits_summon_kind(int r_idx)
{
    const monster_race_type *r = race_at(r_idx);
    if (!r)
        return false;
    bool unique = (r->flags1 & RF1_UNIQUE) != 0;
    uint8_t c = r->d_char;
    switch (summon_kind) {
    case SUMMON_ANY:
        return true;
    case SUMMON_ANT:
        return c == 'a' && !unique;
    case SUMMON_SPIDER:
        return c == 'S' && !unique;
    case SUMMON_HOUND:
        return symbol_in(c, "CZ") && !unique;
    case SUMMON_HYDRA:
        return c == 'M' && !unique;
    case SUMMON_ANGEL:
        return c == 'A' && !unique;
    case SUMMON_DEMON:
        return (r->flags3 & RF3_DEMON) && !unique;
    case SUMMON_UNDEAD:
        return (r->flags3 & RF3_UNDEAD) && !unique;
    case SUMMON_DRAGON:
        return (r->flags3 & RF3_DRAGON) && !unique;
    case SUMMON_HI_UNDEAD:
        return symbol_in(c, "LVW");
    case SUMMON_HI_DRAGON:
        return c == 'D';
    case SUMMON_UNIQUE_WRAITH:
        return c == 'W' && unique;
    case SUMMON_UNIQUE:
        return unique;
    case SUMMON_MOLD:
        return c == 'm' && !unique;
    case SUMMON_BAT:
        return c == 'b' && !unique;
    case SUMMON_PULSER:
    case SUMMON_PULSER_TOO:
        return c == 'Q' && !unique;
    case SUMMON_VORTEX:
        return c == 'v' && !unique;
    case SUMMON_TREASURE:
        return c == '$' && !unique;
    case SUMMON_MIMIC:
        return (symbol_in(c, "!?=$|") || (r->flags9 & RF9_MIMIC)) && !unique;
    case SUMMON_HI_DEMON:
        return (r->flags3 & RF3_DEMON) && c == 'U' && !unique;
    case SUMMON_KIN:
        return c == summon_kin_symbol && !unique;
    case SUMMON_DAWN:
        return name_has(r, "the Dawn") && !unique;
    case SUMMON_ANIMAL:
        return (r->flags3 & RF3_ANIMAL) && !unique;
    case SUMMON_TAME_ANIMAL:
        return (r->flags3 & RF3_ANIMAL) && symbol_in(c, "abcflqrwBCIJKMRS") &&
               !(r->flags3 & (RF3_DRAGON | RF3_EVIL | RF3_UNDEAD | RF3_DEMON)) &&
               casts_nothing(r) && !unique;
    case SUMMON_HI_UNDEAD_COMMON:
        return symbol_in(c, "LVW") && !unique;
    case SUMMON_HI_DRAGON_COMMON:
        return c == 'D' && !unique;
    case SUMMON_COMMON:
        return !unique;
    case SUMMON_PHANTOM:
        return name_has(r, "Phantom") && !unique;
    case SUMMON_ELEMENTAL:
        return name_has(r, "lemental") && !unique;
    case SUMMON_DRAGONRIDER:
        return (r->flags3 & RF3_DRAGONRIDER) != 0;
    case SUMMON_BLUE_HORROR:
        return name_has(r, "lue horror") && !unique;
    case SUMMON_BUG:
        return name_has(r, "Software bug") && !unique;
    case SUMMON_RNG:
        return name_has(r, "Random Number Generator") && !unique;
    case SUMMON_IMMOBILE:
        return (r->flags1 & RF1_NEVER_MOVE) != 0;
    case SUMMON_HUMAN:
        return c == 'p' && !unique;
    case SUMMON_GHOST:
        return c == 'G' && !unique;
    case SUMMON_BREEDER:
        return (r->flags7 & RF7_MULTIPLY) != 0;
    case SUMMON_IMMOBILE_CASTER:
        return (r->flags1 & RF1_NEVER_MOVE) && (!r->flags4 || !r->flags5 || !r->flags6);
    default:
        return false;
    }
}
