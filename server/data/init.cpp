#include "data/init.h"

#include "world/world_tables.h"

#include "core/format.h"
#include "core/intern.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/rand.h"
#include "core/sockbuf.h"
#include "data/info_misc.h"
#include "data/info_monsters.h"
#include "data/info_objects.h"
#include "data/info_terrain.h"
#include "data/parse.h"
#include "data/paths.h"
#include "monster/monster.h"
#include "monster/monster_race.h"
#include "monster/monster_select.h"
#include "object/object.h"
#include "object/object_kind.h"
#include "magic/school.h"
#include "script/script_functions.h"
#include "script/script_host.h"
#include "world/level_util.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

monster_alloc_type *object_alloc_table = nullptr;
int16_t object_alloc_count = 0;
monster_alloc_type *monster_alloc_table = nullptr;
int16_t monster_alloc_count = 0;

uint8_t use_color = 0;

int8_t dist_offset_y[DIST_OFFSETS];
int8_t dist_offset_x[DIST_OFFSETS];
int32_t dist_count[DIST_MAX + 1];

swear_word_type swear_words[SWEAR_WORDS];

// One data file: allocate its tables, open it in the game directory, parse
// it and stop the server on any failure with the file's own texts.
static void load_info_file(const char *log_part, const char *file, void (*alloc)(),
                           int (*parser)(FILE *, char *), parse_report_style style)
{
    server_log("[Initializing arrays... (%s)]\n", log_part);
    alloc();

    char path[1024];
    join_path(path, sizeof path, lib_dir_game ? lib_dir_game : "", file);
    FILE *fp = std::fopen(path, "r");
    if (!fp)
        quit_program(format_shared("Cannot open '%s' file.", file));

    char buf[PARSE_LINE_SIZE];
    buf[0] = '\0';
    int err = parser(fp, buf);
    std::fclose(fp);
    if (err) {
        log_parse_error(file, err, buf, style);
        quit_program(format_shared("Error in '%s' file.", file));
    }
}

int init_ba_info()
{
    load_info_file("action types", "ba_info.txt", alloc_ba_info, parse_ba_info, REPORT_DF);
    return 0;
}

int init_ow_info()
{
    load_info_file("owners types", "ow_info.txt", alloc_ow_info, parse_ow_info, REPORT_OF);
    return 0;
}

void init_game_data()
{
    server_log("[Initializing lua... (scripts)]\n");
    script_set_spell_arrays(alloc_schools, alloc_spells);
    install_script_player_access();
    script_startup();

    load_info_file("features", "f_info.txt", alloc_f_info, parse_f_info, REPORT_OF);
    load_info_file("skills", "s_info.txt", alloc_s_info, parse_s_info, REPORT_OF);
    load_info_file("objects", "k_info.txt", alloc_k_info, parse_k_info, REPORT_OF);
    load_info_file("artifacts", "a_info.txt", alloc_a_info, parse_a_info, REPORT_OF);
    load_info_file("ego-items", "e_info.txt", alloc_e_info, parse_e_info, REPORT_OF);
    load_info_file("monsters", "r_info.txt", alloc_r_info, parse_r_info, REPORT_OF);
    load_info_file("ego-monsters", "re_info.txt", alloc_re_info, parse_re_info, REPORT_OF);
    load_info_file("dungeon types", "d_info.txt", alloc_d_info, parse_d_info, REPORT_DF);
    load_info_file("vaults", "v_info.txt", alloc_v_info, parse_v_info, REPORT_OF);
    load_info_file("traps", "tr_info.txt", alloc_tr_info, parse_tr_info, REPORT_OF);
    init_ba_info();
    init_ow_info();
    load_info_file("stores types", "st_info.txt", alloc_st_info, parse_st_info, REPORT_OF);

    server_log("[Initializing arrays... (other)]\n");
    init_other_arrays();

    server_log("[Initializing arrays... (alloc)]\n");
    init_alloc_tables();
    // The races drawn at random start under the resting filter.
    filter_monster_table();

    // Read from the working directory, not from the library tree.
    read_swear_words("swearing.txt");

    // The world's rules read the terrain, trap and dungeon tables through
    // their own copies.
    fill_world_tables();

    server_log("[Initializing arrays... done]\n");
}

// ---------------------------------------------------------------------------
// The run-long tables

static const char *const standard_inscriptions[] = {
    "cursed", "broken", "average", "good", "excellent", "worthless",
    "special", "terrible", "uncursed", "on sale", "Handmade",
};

int init_other_arrays()
{
    std::memset((void *)o_list, 0, sizeof o_list);
    std::memset((void *)monster_list, 0, sizeof monster_list);

    // In the empty table they take the indices 1 to 11, which objects rely on.
    reset_interned_strings();
    for (const char *text : standard_inscriptions)
        intern_string(text);
    fix_interned_strings();

    use_color = 1;

    int n = 0;
    for (int d = 0; d <= DIST_MAX; d++) {
        for (int dy = -d; dy <= d; dy++) {
            for (int dx = -d; dx <= d; dx++) {
                if (approx_distance(dy, dx, 0, 0) != d)
                    continue;
                dist_offset_y[n] = (int8_t)dy;
                dist_offset_x[n] = (int8_t)dx;
                n++;
            }
        }
        dist_count[d] = n;
    }
    return 0;
}

// Entries are placed by level: each level's entries follow all of the levels
// below it, and within a level keep the order they are offered in.
struct alloc_builder {
    int counts[ALLOC_LEVELS] = {};
    int totals[ALLOC_LEVELS] = {};
    int placed[ALLOC_LEVELS] = {};
    int total = 0;

    void count(int level) { counts[level]++; }

    // Running totals; false when level 0 has nothing.
    bool sum()
    {
        int running = 0;
        for (int l = 0; l < ALLOC_LEVELS; l++) {
            running += counts[l];
            totals[l] = running;
        }
        total = running;
        return counts[0] > 0;
    }

    void place(monster_alloc_type *table, int index, int level, int rarity)
    {
        int at = (level > 0 ? totals[level - 1] : 0) + placed[level]++;
        monster_alloc_type *e = &table[at];
        e->index = (int16_t)index;
        e->level = (int16_t)level;
        e->base_chance = e->filtered_chance = e->working_chance = (uint8_t)(100 / rarity);
    }
};

static monster_alloc_type *alloc_table(monster_alloc_type *old, int old_count, int count)
{
    if (old)
        mem_release(old, (int32_t)(sizeof *old * (size_t)old_count));
    auto *table = (monster_alloc_type *)mem_allocate((int32_t)(sizeof(monster_alloc_type) * (size_t)count));
    std::memset((void *)table, 0, sizeof *table * (size_t)count);
    return table;
}

// A race's level indexes the table; the race file refuses others, so one
// here was set by something else and the race stays out.
static bool race_allocatable(int r)
{
    const monster_race_type *race = &r_info[r];
    if (!race->rarity)
        return false;
    if (race->level < 0 || race->level >= ALLOC_LEVELS) {
        server_log("Race %d has level %d beyond the allocation table; it is left out.\n", r,
                   (int)race->level);
        return false;
    }
    return true;
}

// One weighted draw over the first n entries' working chances.
static int draw_alloc_entry(const monster_alloc_type *table, int n, int32_t total)
{
    int32_t v = rand_int(total);
    for (int i = 0; i < n; i++) {
        v -= table[i].working_chance;
        if (v < 0)
            return i;
    }
    return n - 1;
}

int pick_alloc_entry(const monster_alloc_type *table, int n, int32_t total)
{
    int i = draw_alloc_entry(table, n, total);
    int p = rand_int(100);
    if (p < 60) {
        int j = draw_alloc_entry(table, n, total);
        if (table[j].level >= table[i].level)
            i = j;
    }
    if (p < 10) {
        int k = draw_alloc_entry(table, n, total);
        if (table[k].level >= table[i].level)
            i = k;
    }
    return i;
}

void build_alloc_chance_tree(alloc_chance_tree *tree, const monster_alloc_type *table, int count,
                             bool filtered, bool (*keep)(int index))
{
    tree->entry.clear();
    tree->level.clear();
    tree->chance.clear();
    int16_t highest = INT16_MIN;
    int next_level = 0;
    for (int i = 0; i < count; i++) {
        const monster_alloc_type *e = &table[i];
        // The slots before the first entry above a level are those of the
        // entries before it, whatever the order of the later ones.
        if (e->level > highest)
            highest = e->level;
        for (; next_level < ALLOC_LEVELS && next_level < highest; next_level++)
            tree->below[next_level] = (int32_t)tree->entry.size();
        uint8_t c = filtered ? e->filtered_chance : e->base_chance;
        if (!c || (keep && !keep(e->index)))
            continue;
        tree->entry.push_back((int16_t)i);
        tree->level.push_back(e->level);
        tree->chance.push_back(c);
    }
    tree->size = (int)tree->entry.size();
    for (; next_level < ALLOC_LEVELS; next_level++)
        tree->below[next_level] = tree->size;
    // Each node holds the chances of the slots it covers: its own and those
    // of the nodes below it.
    tree->span = 1;
    while (tree->span < tree->size)
        tree->span *= 2;
    tree->sum.assign((size_t)tree->span + 1, 0);
    for (int s = 1; s <= tree->span; s++) {
        if (s <= tree->size)
            tree->sum[(size_t)s] += tree->chance[(size_t)s - 1];
        int up = s + (s & -s);
        if (up <= tree->span)
            tree->sum[(size_t)up] += tree->sum[(size_t)s];
    }
    tree->stamp.assign((size_t)tree->size, 0);
    tree->passed.assign((size_t)tree->size, 0);
    tree->taken_out.clear();
    tree->round = 0;
    begin_alloc_round(tree);
}

static void add_to_slot(alloc_chance_tree *tree, int slot, int32_t amount)
{
    for (int s = slot + 1; s <= tree->span; s += s & -s)
        tree->sum[(size_t)s] += amount;
}

// The chances of the first n slots still in the draws.
static int32_t chance_before(const alloc_chance_tree *tree, int n)
{
    int32_t total = 0;
    for (int s = n; s > 0; s -= s & -s)
        total += tree->sum[(size_t)s];
    return total;
}

// The slot in whose share of the running sum v lies (v below the sum of all).
// The padding slots hold nothing, so the way down never ends in one; the
// whole span's node holds the sum of all and is never passed.
static int slot_at(const alloc_chance_tree *tree, int32_t v)
{
    uint32_t at = 0;
    // Each step goes right or not by a selection, not a branch: the way down
    // is as random as the draw, and a guess at it would fail half the time.
    const int32_t *sum = tree->sum.data();
    auto down = [&](uint32_t step) {
        int32_t s = sum[at + step];
        bool right = s <= v;
        at = right ? at + step : at;
        v = right ? v - s : v;
    };
    // The steps halve from half the span down to 1: laid out in a row from
    // the span's power of two, each with its step a constant.
    switch (__builtin_ctz((uint32_t)tree->span)) {
    default:
        for (uint32_t step = (uint32_t)tree->span / 2; step > 1u << 15; step >>= 1)
            down(step);
        [[fallthrough]];
    case 16: down(1u << 15); [[fallthrough]];
    case 15: down(1u << 14); [[fallthrough]];
    case 14: down(1u << 13); [[fallthrough]];
    case 13: down(1u << 12); [[fallthrough]];
    case 12: down(1u << 11); [[fallthrough]];
    case 11: down(1u << 10); [[fallthrough]];
    case 10: down(1u << 9); [[fallthrough]];
    case 9: down(1u << 8); [[fallthrough]];
    case 8: down(1u << 7); [[fallthrough]];
    case 7: down(1u << 6); [[fallthrough]];
    case 6: down(1u << 5); [[fallthrough]];
    case 5: down(1u << 4); [[fallthrough]];
    case 4: down(1u << 3); [[fallthrough]];
    case 3: down(1u << 2); [[fallthrough]];
    case 2: down(1u << 1); [[fallthrough]];
    case 1: down(1u); [[fallthrough]];
    case 0: break;
    }
    return (int)at;
}

void begin_alloc_round(alloc_chance_tree *tree)
{
    for (int32_t s : tree->taken_out)
        add_to_slot(tree, s, tree->chance[(size_t)s]);
    tree->taken_out.clear();
    if (++tree->round == 0) {
        std::fill(tree->stamp.begin(), tree->stamp.end(), 0);
        tree->round = 1;
    }
}

// One weighted draw over slots lo..hi-1 among those still in the draws whose
// verdict passes: a drawn slot without a verdict of this round gets one, and
// one that fails leaves the draws and the draw is made again. Drawing anew
// among the rest is exactly drawing among the passed ones, as each entry's
// verdict is its own; every failure takes a slot out, so the slots bound the
// draws. -1 when none passes.
// The chances before lo (base) and those of lo..hi-1 still in the draws
// (total) come from the caller, which keeps them over the draws of a pick:
// only slots of lo..hi-1 leave, and each takes its chance out of the total.
static int draw_tested_slot(alloc_chance_tree *tree, monster_alloc_type *table, int lo, int hi,
                            int32_t base, int32_t &total, alloc_entry_test test, void *context)
{
    for (int draws = 0; draws <= hi - lo; draws++) {
        if (total <= 0)
            return -1;
        int s = slot_at(tree, base + rand_int(total));
        if (tree->stamp[(size_t)s] == tree->round && tree->passed[(size_t)s])
            return s;
        tree->stamp[(size_t)s] = tree->round;
        bool ok = test(&table[tree->entry[(size_t)s]], context);
        tree->passed[(size_t)s] = ok;
        if (ok)
            return s;
        add_to_slot(tree, s, -(int32_t)tree->chance[(size_t)s]);
        total -= tree->chance[(size_t)s];
        tree->taken_out.push_back(s);
    }
    server_log("draw_tested_slot: no verdict after %d draws\n", hi - lo + 1);
    return -1;
}

int pick_alloc_entry_tested(alloc_chance_tree *tree, monster_alloc_type *table, int level,
                            bool skip_level_zero, alloc_entry_test test, void *context)
{
    int hi;
    if (level >= ALLOC_LEVELS) {
        hi = tree->size;
    } else if (level >= 0) {
        hi = tree->below[level];
    } else {
        // Below level 0 only an entry of a negative level counts: the slots
        // before the first entry above the level.
        hi = 0;
        for (int i = 0; hi < tree->size; hi++) {
            for (; i <= tree->entry[(size_t)hi] && table[i].level <= level; i++)
                ;
            if (i <= tree->entry[(size_t)hi])
                break;
        }
    }
    int lo = skip_level_zero ? std::min(tree->below[0], hi) : 0;
    int32_t base = chance_before(tree, lo);
    int32_t total = chance_before(tree, hi) - base;
    int i = draw_tested_slot(tree, table, lo, hi, base, total, test, context);
    if (i < 0)
        return -1;
    int p = rand_int(100);
    if (p < 60) {
        int j = draw_tested_slot(tree, table, lo, hi, base, total, test, context);
        if (j >= 0 && tree->level[(size_t)j] >= tree->level[(size_t)i])
            i = j;
    }
    if (p < 10) {
        int k = draw_tested_slot(tree, table, lo, hi, base, total, test, context);
        if (k >= 0 && tree->level[(size_t)k] >= tree->level[(size_t)i])
            i = k;
    }
    return tree->entry[(size_t)i];
}

static uint32_t fixed_scope_serial, fixed_scope_depth, fixed_scope_current;

game_data_fixed_scope::game_data_fixed_scope()
{
    if (fixed_scope_depth++ == 0) {
        if (++fixed_scope_serial == 0)
            fixed_scope_serial = 1;
        fixed_scope_current = fixed_scope_serial;
    }
}

game_data_fixed_scope::~game_data_fixed_scope()
{
    if (--fixed_scope_depth == 0)
        fixed_scope_current = 0;
}

uint32_t game_data_fixed_serial()
{
    return fixed_scope_current;
}

uint32_t alloc_table_builds;
static const monster_alloc_type *built_object_table, *built_monster_table;

bool alloc_table_as_built(const monster_alloc_type *table)
{
    return table && (table == built_object_table || table == built_monster_table);
}

int init_alloc_tables()
{
    alloc_builder objects;
    int last_kind = max_k_idx < MAX_K_IDX ? max_k_idx : MAX_K_IDX;
    for (int k = 1; k < last_kind; k++)
        for (int j = 0; j < KIND_ALLOC_SLOTS; j++)
            if (k_info[k].alloc_rarity[j])
                objects.count(k_info[k].alloc_depth[j]);
    if (!objects.sum())
        quit_program("No town objects!");
    object_alloc_table = alloc_table(object_alloc_table, object_alloc_count, objects.total);
    object_alloc_count = (int16_t)objects.total;
    for (int k = 1; k < last_kind; k++)
        for (int j = 0; j < KIND_ALLOC_SLOTS; j++)
            if (k_info[k].alloc_rarity[j])
                objects.place(object_alloc_table, k, k_info[k].alloc_depth[j],
                              k_info[k].alloc_rarity[j]);

    // The ghost race is never drawn at random.
    alloc_builder monsters;
    for (int r = 1; r < GHOST_RACE; r++)
        if (race_allocatable(r))
            monsters.count(r_info[r].level);
    if (!monsters.sum())
        quit_program("No town monsters!");
    monster_alloc_table = alloc_table(monster_alloc_table, monster_alloc_count, monsters.total);
    monster_alloc_count = (int16_t)monsters.total;
    for (int r = 1; r < GHOST_RACE; r++)
        if (r_info[r].rarity && r_info[r].level >= 0 && r_info[r].level < ALLOC_LEVELS)
            monsters.place(monster_alloc_table, r, r_info[r].level, r_info[r].rarity);
    alloc_table_builds++;
    built_object_table = object_alloc_table;
    built_monster_table = monster_alloc_table;
    return 0;
}

// ---------------------------------------------------------------------------
// The chat filter's words

void read_swear_words(const char *path)
{
    std::memset(swear_words, 0, sizeof swear_words);
    FILE *fp = std::fopen(path, "r");
    if (!fp)
        return;

    // Records of a word without blanks and a number. The list keeps room for
    // the empty word that ends it, and a word keeps at most 31 characters.
    int n = 0;
    char word[32];
    while (std::fscanf(fp, "%31s", word) == 1) {
        int c;
        while ((c = std::fgetc(fp)) != EOF && !std::isspace(c))
            ;
        if (n == SWEAR_WORDS - 1) {
            server_log("'%s' holds more than %d words; the rest are left out.\n", path,
                       SWEAR_WORDS - 1);
            break;
        }
        int level = 0;
        if (std::fscanf(fp, "%d", &level) != 1)
            level = 0;
        std::memcpy(swear_words[n].word, word, sizeof word);
        swear_words[n].level = level;
        n++;
    }
    swear_words[n].word[0] = '\0';
    std::fclose(fp);
}
