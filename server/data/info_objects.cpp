/*
 * Reads the object kind, artifact and ego item files into k_info, a_info and e_info, and finds a
 * kind by its class and subtype. Each alloc function clears an array and its index limit; the
 * matching parse function then gives parse_info_file a table of callbacks, whose line reader
 * stores fields by the line's first letter and whose finish step sets the limit. Helpers shared by
 * the three files read flag lists, and kinds and artifacts share two more line forms. Ego items
 * also keep a current flag group and a range count between lines, so an R line must come before
 * its F lines.
 */
#include "data/info_objects.h"

#include "core/log.h"
#include "core/sockbuf.h"
#include "data/info_alloc.h"
#include "object/artifact.h"
#include "object/ego.h"
#include "object/object_kind.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

object_kind_type *k_info = nullptr;
info_header_type *k_head = nullptr;
char *k_name = nullptr;
char *k_text = nullptr;
// One past the last kind index read, not the number of kinds. It is 0 from allocation until the
// parse finishes, so find_kind_index finds nothing in between.
uint16_t max_k_idx = 0;

artifact_type *a_info = nullptr;
info_header_type *a_head = nullptr;
char *a_name = nullptr;
char *a_text = nullptr;
uint16_t max_a_idx = 0;

ego_item_type *e_info = nullptr;
info_header_type *e_head = nullptr;
char *e_name = nullptr;
char *e_text = nullptr;
uint16_t max_e_idx = 0;

// The name tables are tied to the flag words by parse_object_flags, and a name stands for a bit
// through its place in the table. Moving a name would give it another bit, so changes here must
// agree with the flag constants.
const flag_name_table object_flag_names1 = {
    "STR", "INT", "WIS", "DEX", "CON", "CHR", "MANA", "SPELL", "STEALTH", "SEARCH", "INFRA",
    "TUNNEL", "SPEED", "BLOWS", "LIFE", "VAMPIRIC", "SLAY_ANIMAL", "SLAY_EVIL", "SLAY_UNDEAD",
    "SLAY_DEMON", "SLAY_ORC", "SLAY_TROLL", "SLAY_GIANT", "SLAY_DRAGON", "KILL_DRAGON",
    "KILL_DEMON", "KILL_UNDEAD", "BRAND_POIS", "BRAND_ACID", "BRAND_ELEC", "BRAND_FIRE",
    "BRAND_COLD",
};

const flag_name_table object_flag_names2 = {
    "SUST_STR", "SUST_INT", "SUST_WIS", "SUST_DEX", "SUST_CON", "SUST_CHR", "REDUC_FIRE",
    "REDUC_COLD", "IM_ACID", "IM_ELEC", "IM_FIRE", "IM_COLD", "REDUC_ELEC", "REDUC_ACID",
    "FREE_ACT", "HOLD_LIFE", "RES_ACID", "RES_ELEC", "RES_FIRE", "RES_COLD", "RES_POIS",
    "RES_FEAR", "RES_LITE", "RES_DARK", "RES_BLIND", "RES_CONF", "RES_SOUND", "RES_SHARDS",
    "RES_NETHER", "RES_NEXUS", "RES_CHAOS", "RES_DISEN",
};

// A second set of names for the second flag word: parse_object_flags pairs this table with f2, as
// it does object_flag_names2.
const flag_name_table object_flag_names2b = {
    "AUTOMATIC_5", "AUTOMATIC_99", "KILL_GHOST", "TELEPORT_TO", "ONLY_DRAGON", "ONLY_DEMON",
    "XXX3", "XXX3", "ONLY_ANIMAL", "ONLY_UNDEAD", "ONLY_EVIL", "XXX3", "XXX3", "XXX3", "XXX3",
    "XXX3", "XXX3", "XXX3", "XXX3", "XXX3", "XXX3", "XXX3", "XXX3", "XXX3", "XXX3", "XXX3",
    "XXX3", "XXX3", "XXX3", "XXX3", "XXX3", "XXX3",
};

const flag_name_table object_flag_names3 = {
    "SH_FIRE", "SH_ELEC", "AUTO_CURSE", "DECAY", "NO_TELE", "NO_MAGIC", "WRAITH", "TY_CURSE",
    "EASY_KNOW", "HIDE_TYPE", "SHOW_MODS", "INSTA_ART", "FEATHER", "LITE1", "SEE_INVIS",
    "NORM_ART", "SLOW_DIGEST", "REGEN", "XTRA_MIGHT", "XTRA_SHOTS", "IGNORE_ACID", "IGNORE_ELEC",
    "IGNORE_FIRE", "IGNORE_COLD", "ACTIVATE", "DRAIN_EXP", "TELEPORT", "AGGRAVATE", "BLESSED",
    "CURSED", "HEAVY_CURSE", "PERMA_CURSE",
};

const flag_name_table object_flag_names4 = {
    "NEVER_BLOW", "PRECOGNITION", "BLACK_BREATH", "RECHARGE", "FLY", "DG_CURSE", "SHOULD2H",
    "MUST2H", "COULD2H", "CLONE", "SPECIAL_GENE", "CLIMB", "FAST_CAST", "CAPACITY", "CHARGING",
    "CHEAPNESS", "FOUNTAIN", "ANTIMAGIC_50", "ANTIMAGIC_30", "ANTIMAGIC_20", "ANTIMAGIC_10",
    "EASY_USE", "IM_NETHER", "RECHARGED", "ULTIMATE", "AUTO_ID", "LITE2", "LITE3", "FUEL_LITE",
    "ART_EXP", "CURSE_NO_DROP", "NO_RECHARGE",
};

const flag_name_table object_flag_names5 = {
    "TEMPORARY", "DRAIN_MANA", "DRAIN_HP", "VORPAL", "IMPACT", "CRIT", "ATTR_MULTI", "WOUNDING",
    "FULL_NAME", "LUCK", "IMMOVABLE", "LEVELS", "XXX8X22", "XXX8X02", "XXX8X02", "XXX8X02",
    "XXX8X02", "XXX8X17", "IGNORE_WATER", "RES_TIME", "RES_MANA", "IM_POISON", "IM_WATER",
    "RES_WATER", "REGEN_MANA", "DISARM", "NO_ENCHANT", "CHAOTIC", "INVIS", "SENS_FIRE", "REFLECT",
    "PASS_WATER",
};

// The filler names hold places open: thanks to them R_ESP_LOW stands at position 28 and ESP_ALL at
// 31. Removing one would shift the names behind it.
const flag_name_table object_esp_names = {
    "ESP_ORC", "ESP_TROLL", "ESP_DRAGON", "ESP_GIANT", "ESP_DEMON", "ESP_UNDEAD", "ESP_EVIL",
    "ESP_ANIMAL", "ESP_DRAGONRIDER", "ESP_GOOD", "ESP_NONLIVING", "ESP_UNIQUE", "ESP_SPIDER",
    "XXX8X02", "XXX8X02", "XXX8X02", "XXX8X02", "XXX8X17", "XXX8X18", "XXX8X19", "XXX8X20",
    "XXX8X21", "XXX8X22", "XXX8X23", "XXX8X24", "XXX8X25", "XXX8X26", "XXX8X27", "R_ESP_LOW",
    "R_ESP_HIGH", "R_ESP_ANY", "ESP_ALL",
};

// Known to ego items only. Kinds and artifacts have no word to hold these, so the same names in
// their F lines are reported as unknown.
const flag_name_table ego_power_names = {
    "SUSTAIN", "OLD_RESIST", "ABILITY", "R_ELEM", "R_LOW", "R_HIGH", "R_ANY", "R_DRAGON",
    "SLAY_WEAP", "DAM_DIE", "DAM_SIZE", "PVAL_M1", "PVAL_M2", "PVAL_M3", "PVAL_M5", "AC_M1",
    "AC_M2", "AC_M3", "AC_M5", "TH_M1", "TH_M2", "TH_M3", "TH_M5", "R_ESP", "NO_SEED", "TD_M3",
    "TD_M5", "R_P_ABILITY", "R_STAT", "R_STAT_SUST", "R_IMMUNITY", "LIMIT_BLOWS",
};

// Returns the lowest index whose class and subtype both match, or 0 for none. Index 0 can serve as
// that answer because the scan starts at 1.
int16_t find_kind_index(int tval, int sval)
{
    // A class or subtype outside a byte names no kind. The scan runs for
    // every kit object and every listed artifact: one bound and one
    // comparison a kind.
    if (!k_info || tval < 0 || tval > UINT8_MAX || sval < 0 || sval > UINT8_MAX)
        return 0;
    // The limit is already one past the last kind, so the scan stops before it: with a last index
    // of 5 the limit is 6 and kinds 1 to 5 are tried. The minimum keeps the scan inside the array.
    int end = std::min<int>(max_k_idx, MAX_K_IDX);
    for (int k = 1; k < end; k++)
        if (k_info[k].tval == tval && k_info[k].sval == sval)
            return (int16_t)k;
    return 0;
}

void alloc_k_info()
{
    alloc_info_arrays(k_info, k_head, k_name, &k_text, MAX_K_IDX, INFO_TEXT_BLOCK_SIZE);
    // The old limit would describe records that have just been replaced by zeroes, so it goes back
    // to 0 until k_finish sets it again.
    max_k_idx = 0;
}

void alloc_a_info()
{
    alloc_info_arrays(a_info, a_head, a_name, &a_text, MAX_A_IDX, INFO_TEXT_BLOCK_SIZE);
    max_a_idx = 0;
}

void alloc_e_info()
{
    alloc_info_arrays(e_info, e_head, e_name, &e_text, MAX_E_IDX, INFO_TEXT_BLOCK_SIZE);
    max_e_idx = 0;
}

// ---------------------------------------------------------------------------
// Shared line forms

// The six object flag words of one record (or one ego group), with the ego
// power word for ego items.
struct object_flag_words {
    // Pointers into the record being read, so that one parser can fill three different record
    // layouts. powers is null for records without an ego power word.
    uint32_t *f1, *f2, *f3, *f4, *f5, *esp, *powers;
};

// A flag list over the object flag names, in the order every item file uses;
// a word in none logs message and fails with 5.
static int parse_object_flags(char *list, const object_flag_words &w, const char *message)
{
    // Order matters twice: a name held by two tables goes to the earlier one, and the ego powers
    // must stay last so that a shorter count can leave them out.
    flag_table_ref t[] = {
        {&object_flag_names1, w.f1}, {&object_flag_names2, w.f2}, {&object_flag_names2b, w.f2},
        {&object_flag_names3, w.f3}, {&object_flag_names4, w.f4}, {&object_flag_names5, w.f5},
        {&object_esp_names, w.esp},  {&ego_power_names, w.powers},
    };
    // With a null powers pointer the count stops at 7, and the lookup never reaches the entry that
    // has no word to write to.
    int count = w.powers ? 8 : 7;
    return parse_flag_list(list, [&](const char *word) {
        if (grab_flag_word(word, t, count))
            return 0;
        // The message is a format that takes the word as its one string argument, which lets each
        // file name its own kind of flag.
        server_log(message, word);
        return (int)PARSE_ERROR_INVALID_FLAG;
    });
}

// G:symbol:colour: the symbol, a separator and a colour letter are needed.
static int parse_symbol_line(const char *buf, uint8_t *symbol, uint8_t *colour)
{
    if (!buf[2] || !buf[3] || !buf[4])
        return PARSE_ERROR_GENERIC;
    int c = color_letter_to_index(buf[4]);
    if (c < 0)
        return PARSE_ERROR_GENERIC;
    *symbol = (uint8_t)buf[2];
    *colour = (uint8_t)c;
    return 0;
}

// The I line of kinds and artifacts: class, subtype, bonus.
static int parse_kind_line(const char *rest, uint8_t *tval, uint8_t *sval, int16_t *pval)
{
    int tv, sv, pv;
    if (std::sscanf(rest, "%d:%d:%d", &tv, &sv, &pv) != 3)
        return PARSE_ERROR_GENERIC;
    *tval = (uint8_t)tv;
    *sval = (uint8_t)sv;
    *pval = (int16_t)pv;
    return 0;
}

// The P line of kinds and artifacts: armour, damage dice and the three bonuses.
static int parse_power_line(const char *rest, int16_t *ac, uint8_t *dd, uint8_t *ds, int16_t *to_h,
                            int16_t *to_d, int16_t *to_a)
{
    int a, n, s, h, d, b;
    if (std::sscanf(rest, "%d:%dd%d:%d:%d:%d", &a, &n, &s, &h, &d, &b) != 6)
        return PARSE_ERROR_GENERIC;
    *ac = (int16_t)a;
    *dd = (uint8_t)n;
    *ds = (uint8_t)s;
    *to_h = (int16_t)h;
    *to_d = (int16_t)d;
    *to_a = (int16_t)b;
    return 0;
}

// A:depth/chance:depth/chance..., at most four pairs. A depth beyond the 256
// levels of the allocation table, or a chance that does not fit its byte,
// would be stored as another value, so such a line is refused.
static int parse_alloc_line(const char *rest, object_kind_type *k)
{
    const char *s = rest;
    for (int i = 0; *s; i++) {
        // Tested before the pair is read, so a further pair is refused instead of being written
        // behind the arrays.
        if (i >= KIND_ALLOC_SLOTS)
            return PARSE_ERROR_GENERIC;
        const char *colon = std::strchr(s, ':');
        const char *slash = std::strchr(s, '/');
        long depth = std::strtol(s, nullptr, 10);
        long chance = 1;
        // The search for a slash runs to the end of the line and may find that of a later pair. It
        // counts only when it comes before the next colon; in 20:40/2 the depth 20 keeps its
        // chance of 1.
        if (slash && (!colon || slash < colon)) {
            long n = std::strtol(slash + 1, nullptr, 10);
            // A chance of 0 or less, or one that isn't a number, leaves the default of 1.
            if (n > 0)
                chance = n;
        }
        if (depth < 0 || depth > 255 || chance > 255)
            return PARSE_ERROR_GENERIC;
        k->alloc_depth[i] = (uint8_t)depth;
        k->alloc_rarity[i] = (uint8_t)chance;
        // No colon means this was the last pair. A colon at the very end leaves an empty rest,
        // which ends the loop as well.
        if (!colon)
            break;
        s = colon + 1;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Object kinds

static info_parser_type k_parser;

// Reads one line into kind i, with the data starting behind the letter and its separator. A failed
// line returns its code at once, and the numeric lines store nothing unless all their values were
// read.
static int k_line(char *buf, int i)
{
    object_kind_type *k = &k_info[i];
    switch (buf[0]) {
    case 'G':
        return parse_symbol_line(buf, &k->default_symbol, &k->default_colour);
    case 'I':
        return parse_kind_line(buf + 2, &k->tval, &k->sval, &k->pval);
    case 'W': {
        int level, extra, weight;
        long cost;
        if (std::sscanf(buf + 2, "%d:%d:%d:%ld", &level, &extra, &weight, &cost) != 4)
            return PARSE_ERROR_GENERIC;
        k->level = (uint8_t)level;
        k->extra = (uint8_t)extra;
        k->weight = (int16_t)weight;
        k->cost = (int32_t)cost;
        return 0;
    }
    case 'A':
        return parse_alloc_line(buf + 2, k);
    case 'P':
        return parse_power_line(buf + 2, &k->ac, &k->dd, &k->ds, &k->to_h, &k->to_d, &k->to_a);
    case 'F':
        // The final null tells parse_object_flags that kinds have no ego power word.
        return parse_object_flags(buf + 2,
                                  {&k->flags1, &k->flags2, &k->flags3, &k->flags4, &k->flags5,
                                   &k->esp, nullptr},
                                  "Unknown object flag '%s'.\n");
    case 'D':
        // Object kinds keep no description.
        return 0;
    default:
        return PARSE_ERROR_UNDEFINED_DIRECTIVE;
    }
}

// A last index of 5 gives a limit of 6. A negative one is treated as 0 and gives 1, so after a
// completed parse the limit is at least 1; find_kind_index still has nothing to scan then.
static int k_finish(int last)
{
    max_k_idx = (uint16_t)((last < 0 ? 0 : last) + 1);
    return 0;
}

// Needs alloc_k_info first, because the table copies the header and block pointers as they are
// now. Code that looks kinds up by class and subtype has to wait until this has succeeded.
int parse_k_info(FILE *fp, char *buf)
{
    k_parser = info_parser_type{
        .file_name = "k_info.txt",
        .head = k_head,
        .name_block = k_name,
        .text_block = k_text,
        .version_rule = VERSION_ANY,
        .index_rule = INDEX_COUNTED,
        .headerless_tags = nullptr,
        .name_of = [](int i) { return k_info[i].name_offset; },
        .set_name_of = [](int i, uint32_t o) { k_info[i].name_offset = o; },
        .start = nullptr,
        .new_record = nullptr,
        .parse_line = k_line,
        .finish = k_finish,
    };
    return parse_info_file(fp, buf, k_parser);
}

// ---------------------------------------------------------------------------
// Artifacts

static info_parser_type a_parser;

// Runs before the record's own lines, so an artifact has these flags without its F lines having to
// name them.
static void a_new_record(int i)
{
    // Artifacts are never destroyed by the elements.
    a_info[i].flags3 |= TR3_IGNORE_ACID | TR3_IGNORE_ELEC | TR3_IGNORE_FIRE | TR3_IGNORE_COLD;
    // Water has its bit in the fifth flag word, apart from the four elements above.
    a_info[i].flags5 |= TR5_IGNORE_WATER;
}

// Reads one line into artifact i. It shares the I, P and F forms with kinds, but has no G or A
// case, so those letters are refused here.
static int a_line(char *buf, int i)
{
    artifact_type *a = &a_info[i];
    switch (buf[0]) {
    case 'I':
        return parse_kind_line(buf + 2, &a->tval, &a->sval, &a->pval);
    case 'W': {
        int level, rarity, weight;
        long cost;
        // The second number is the rarity, where a kind's W line has its extra value; the other
        // three places match.
        if (std::sscanf(buf + 2, "%d:%d:%d:%ld", &level, &rarity, &weight, &cost) != 4)
            return PARSE_ERROR_GENERIC;
        a->level = (uint8_t)level;
        a->rarity = (uint8_t)rarity;
        a->weight = (int16_t)weight;
        a->cost = (int32_t)cost;
        return 0;
    }
    case 'P':
        return parse_power_line(buf + 2, &a->ac, &a->dd, &a->ds, &a->to_h, &a->to_d, &a->to_a);
    case 'F':
        return parse_object_flags(buf + 2,
                                  {&a->flags1, &a->flags2, &a->flags3, &a->flags4, &a->flags5,
                                   &a->esp, nullptr},
                                  "Unknown artifact flag '%s'.\n");
    // Both letters are accepted and their text is dropped, so a file that has them still parses.
    case 'D':
    case 'Z':
        return 0;
    default:
        return PARSE_ERROR_UNDEFINED_DIRECTIVE;
    }
}

// Unlike k_finish this doesn't raise a negative index, so a last of -1 would give a limit of 0.
static int a_finish(int last)
{
    max_a_idx = (uint16_t)(last + 1);
    return 0;
}

int parse_a_info(FILE *fp, char *buf)
{
    a_parser = info_parser_type{
        .file_name = "a_info.txt",
        .head = a_head,
        .name_block = a_name,
        .text_block = a_text,
        .version_rule = VERSION_ANY,
        .index_rule = INDEX_NOT_FALLING,
        .headerless_tags = nullptr,
        .name_of = [](int i) { return a_info[i].name_offset; },
        .set_name_of = [](int i, uint32_t o) { a_info[i].name_offset = o; },
        .start = nullptr,
        .new_record = a_new_record,
        .parse_line = a_line,
        .finish = a_finish,
    };
    return parse_info_file(fp, buf, a_parser);
}

// ---------------------------------------------------------------------------
// Ego items

static info_parser_type e_parser;
// The R and F lines of a record work together through this index: R moves it on, and the F lines
// that follow write to the group it names.
static int e_group = -1;  // the current flag group of the record, -1 before its first R
static int e_ranges = 0;  // kind ranges given to the record

// Prepares a record and restarts both counters; without that, the next ego item would go on
// filling groups and ranges where the last one stopped. A range that no T line fills keeps the
// class 255.
static void e_new_record(int i)
{
    ego_item_type *e = &e_info[i];
    std::memset(e->kind_tval, 255, sizeof e->kind_tval);
    std::memset(e->group_chance, 0, sizeof e->group_chance);
    std::memset(e->group_flags1, 0, sizeof e->group_flags1);
    std::memset(e->group_flags2, 0, sizeof e->group_flags2);
    std::memset(e->group_flags3, 0, sizeof e->group_flags3);
    std::memset(e->group_flags4, 0, sizeof e->group_flags4);
    std::memset(e->group_flags5, 0, sizeof e->group_flags5);
    std::memset(e->group_esp, 0, sizeof e->group_esp);
    std::memset(e->group_powers, 0, sizeof e->group_powers);
    e_group = -1;
    e_ranges = 0;
}

static int e_line(char *buf, int i)
{
    ego_item_type *e = &e_info[i];
    switch (buf[0]) {
    case 'T': {
        int tval, min, max;
        // Class, then the lowest and highest subtype. The range is counted only after it has been
        // stored, so e_ranges is both the next free slot and the number in use.
        if (std::sscanf(buf + 2, "%d:%d:%d", &tval, &min, &max) != 3)
            return PARSE_ERROR_GENERIC;
        // The record holds six kind ranges.
        if (e_ranges >= EGO_KIND_RANGES)
            return PARSE_ERROR_GENERIC;
        e->kind_tval[e_ranges] = (uint8_t)tval;
        e->kind_min_sval[e_ranges] = (uint8_t)min;
        e->kind_max_sval[e_ranges] = (uint8_t)max;
        e_ranges++;
        return 0;
    }
    case 'X': {
        char position;
        int number, rating;
        // The middle number has to be present for the line to count as complete, but it isn't
        // stored. The letter B sets before, any other clears it.
        if (std::sscanf(buf + 2, "%c:%d:%d", &position, &number, &rating) != 3)
            return PARSE_ERROR_GENERIC;
        e->before = position == 'B' ? 1 : 0;
        e->rating = (uint8_t)rating;
        return 0;
    }
    case 'W': {
        int level, rarity, rarity_max;
        long cost;
        // The third number is the upper rarity here, where kinds and artifacts have a weight.
        if (std::sscanf(buf + 2, "%d:%d:%d:%ld", &level, &rarity, &rarity_max, &cost) != 4)
            return PARSE_ERROR_GENERIC;
        e->level = (uint8_t)level;
        e->rarity = (uint8_t)rarity;
        e->rarity_max = (uint8_t)rarity_max;
        e->cost = (int32_t)cost;
        return 0;
    }
    case 'C': {
        int h, d, a, p;
        if (std::sscanf(buf + 2, "%d:%d:%d:%d", &h, &d, &a, &p) != 4)
            return PARSE_ERROR_GENERIC;
        // These limits are kept as signed bytes, so they can be negative.
        e->max_to_h = (int8_t)h;
        e->max_to_d = (int8_t)d;
        e->max_to_a = (int8_t)a;
        e->max_pval = (int8_t)p;
        return 0;
    }
    case 'R': {
        int chance;
        if (std::sscanf(buf + 2, "%d", &chance) != 1)
            return PARSE_ERROR_GENERIC;
        // The record holds five flag groups.
        if (e_group + 1 >= EGO_GROUPS)
            return PARSE_ERROR_GENERIC;
        e_group++;
        e->group_chance[e_group] = (uint8_t)chance;
        return 0;
    }
    case 'F': {
        // Before the first R line the index is -1, and using it would write in front of the group
        // arrays.
        if (e_group < 0)
            return PARSE_ERROR_UNDEFINED_DIRECTIVE;
        int g = e_group;
        // Passing the addresses of one group's words makes the shared parser fill that group
        // alone. Several F lines after one R line go to the same group.
        return parse_object_flags(buf + 2,
                                  {&e->group_flags1[g], &e->group_flags2[g], &e->group_flags3[g],
                                   &e->group_flags4[g], &e->group_flags5[g], &e->group_esp[g],
                                   &e->group_powers[g]},
                                  "Unknown ego-item flag '%s'.\n");
    }
    case 'D':
    case 'Z':
        return 0;
    default:
        return PARSE_ERROR_UNDEFINED_DIRECTIVE;
    }
}

static int e_finish(int last)
{
    max_e_idx = (uint16_t)(last + 1);
    return 0;
}

// Needs alloc_e_info first. The two counters are reset here as well as in e_new_record, so nothing
// from an earlier parse, even a failed one, carries over.
int parse_e_info(FILE *fp, char *buf)
{
    e_group = -1;
    e_ranges = 0;
    e_parser = info_parser_type{
        .file_name = "e_info.txt",
        .head = e_head,
        .name_block = e_name,
        .text_block = e_text,
        .version_rule = VERSION_ANY,
        .index_rule = INDEX_NOT_FALLING,
        .headerless_tags = nullptr,
        .name_of = [](int i) { return e_info[i].name_offset; },
        .set_name_of = [](int i, uint32_t o) { e_info[i].name_offset = o; },
        .start = nullptr,
        .new_record = e_new_record,
        .parse_line = e_line,
        .finish = e_finish,
    };
    return parse_info_file(fp, buf, e_parser);
}
