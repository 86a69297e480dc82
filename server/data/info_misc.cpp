/*
 * Turns four text files, on skills, store types, store owners and building actions, into record
 * arrays indexed by record number. A table's alloc function has to run before its parse function,
 * which puts the current header and block pointers into a static parser description and passes it
 * to parse_info_file. Control then comes back through the callbacks to the line handlers, which
 * choose a case by the line's first letter, read the values from buf + 2 on and return 0 or a
 * PARSE_ERROR code. Store types refer to owners and actions by index, while skills refer to one
 * another by name.
 */
#include "data/info_misc.h"

#include "core/calendar.h"
#include "core/log.h"
#include "core/sockbuf.h"
#include "data/info_alloc.h"
#include "object/building.h"
#include "object/object_kind.h"
#include "player/skills.h"

#include <cstdlib>
#include <cstring>
#include <string>

// Names and texts are kept as offsets into s_name and s_text, not as pointers; offset 0 means that
// the skill has none.
skill_definition_type *s_info = nullptr;
info_header_type *s_head = nullptr;
char *s_name = nullptr;
char *s_text = nullptr;

store_info_type *st_info = nullptr;
info_header_type *st_head = nullptr;
char *st_name = nullptr;
// One past the last store type's index once a parse has finished, and 0 from allocation until
// then.
uint16_t store_type_count = 0;

// Indexed by the numbers in a store type's owners field.
store_owner_type *ow_info = nullptr;
info_header_type *ow_head = nullptr;
char *ow_name = nullptr;

// Indexed by the numbers in a store type's actions field.
building_action_type *ba_info = nullptr;
info_header_type *ba_head = nullptr;
char *ba_name = nullptr;

// The XXX1 fillers hold places open so that the MKEY_ names stay at the end; a new flag should
// take over a filler, not be inserted between names.
const flag_name_table skill_flag_names = {
    "HIDDEN", "AUTO_HIDE", "XXX1", "XXX1", "XXX1", "XXX1", "XXX1", "XXX1", "XXX1", "XXX1", "XXX1",
    "XXX1", "XXX1", "XXX1", "XXX1", "XXX1", "XXX1", "XXX1", "XXX1", "XXX1", "XXX1", "XXX1", "XXX1",
    "XXX1", "XXX1", "XXX1", "MKEY_SCHOOL", "MKEY_HARDCODE", "MKEY_SPELL", "MKEY_TVAL", "MKEY_ITEM",
    "MKEY_DIRECTION",
};

const flag_name_table store_flag_names = {
    "DEPEND_LEVEL", "SHALLOW_LEVEL", "MEDIUM_LEVEL", "DEEP_LEVEL", "RARE", "VERY_RARE", "COMMON",
    "ALL_ITEM", "RANDOM", "FORCE_LEVEL", "MUSEUM", "NO_DISCOUNT", "NO_DISCOUNT2", "EGO",
    "RARE_EGO", "PRICE1", "PRICE2", "PRICE4", "PRICE16", "GOOD", "GREAT", "PRICY_ITEMS1",
    "PRICY_ITEMS2", "PRICY_ITEMS3", "PRICY_ITEMS4", "HARD_STEAL", "VHARD_STEAL", "NO_STEAL",
    "BUY67", "BUY50", "XXX", "XXX",
};

// The names of the player race and class tables, by their index there:
// owners' H and L lines name their customers with them.
static const char *const owner_race_names[] = {
    "Human", "Half-Elf", "Elf", "Hobbit", "Gnome", "Dwarf", "Half-Orc", "Half-Troll",
    "Dunadan", "High-Elf", "Yeek", "Goblin", "Ent", "Vodazevaziv", "Dark-Elf", "Vampire",
};
// A name's place is its bit number in the owner's class masks: Priest, at place 3, sets 0x8.
// Reordering the list would change what the masks mean.
static const char *const owner_class_names[] = {
    "Adventurer", "Warrior", "Istar", "Priest", "Rogue", "Mimic", "Archer", "Paladin",
    "Ranger", "Druid", "Shaman", "Runemaster",
};

// Compares with regard to case and returns the first match. During a parse it sees just the names
// stored so far, so a relation or tree line has to come after the skills it names.
int find_skill_by_name(const char *name)
{
    // Without this check a call before alloc_s_info would follow null pointers; the caller sees
    // the same -1 as for an unknown name.
    if (!s_info || !s_name)
        return -1;
    // Slot 0 is skipped, so a found index is at least 1. Unused slots have name offset 0 and are
    // passed over, not compared with the start of the name block.
    for (int i = 1; i < MAX_SKILLS; i++)
        if (s_info[i].name && std::strcmp(s_name + s_info[i].name, name) == 0)
            return i;
    return -1;
}

void alloc_s_info()
{
    alloc_info_arrays(s_info, s_head, s_name, &s_text, MAX_SKILLS, INFO_TEXT_BLOCK_SIZE);
}

void alloc_st_info()
{
    alloc_info_arrays(st_info, st_head, st_name, nullptr, MAX_ST_IDX, 0);
    // The records have just been emptied, so the old count must not outlive them; st_finish sets
    // the new one.
    store_type_count = 0;
}

void alloc_ow_info()
{
    alloc_info_arrays(ow_info, ow_head, ow_name, nullptr, MAX_OW_IDX, 0);
}

void alloc_ba_info()
{
    alloc_info_arrays(ba_info, ba_head, ba_name, nullptr, MAX_BA_IDX, 0);
}

// Reads exactly count numbers separated by ':' from rest, nothing after them.
static bool read_numbers(const char *rest, long *out, int count)
{
    const char *s = rest;
    for (int k = 0; k < count; k++) {
        char *end;
        out[k] = std::strtol(s, &end, 10);
        // strtol leaves end at s when it finds no number, so an empty field fails: "4::6" is
        // refused at its second number.
        if (end == s)
            return false;
        s = end;
        if (k + 1 < count) {
            if (*s != ':')
                return false;
            s++;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Skills

static info_parser_type s_parser;
static int s_tree_order = 1; // the next place in the tree, counted over the file

// Starting a record wipes the skill's whole row of relations, so relation lines read for it
// earlier would be lost.
static void s_new_record(int i)
{
    skill_definition_type *s = &s_info[i];
    s->action_mkey = 0;
    std::memset(s->relation, 0, sizeof s->relation);
}

// "a:b" of a relation or tree line into the two skill indices (-1 when a
// name is not found) and, for the percentage lines, the number after '%'.
// False when the line lacks a ':' or, with a percentage, the '%' or its number.
static bool split_relation(char *rest, int *a, int *b, bool percent, int *n)
{
    // The line is cut up in place, so that both names end in a zero byte for the lookup.
    // "Alpha:Beta%30" becomes "Alpha" and "Beta", with 30 in n.
    char *colon = std::strchr(rest, ':');
    if (!colon)
        return false;
    *colon = '\0';
    char *second = colon + 1;
    if (percent) {
        char *pct = std::strchr(second, '%');
        if (!pct || !pct[1])
            return false;
        *pct = '\0';
        *n = std::atoi(pct + 1);
    }
    *a = find_skill_by_name(rest);
    *b = find_skill_by_name(second);
    // A name that was not found still counts as success here, because a tree line may have an
    // unknown father; the caller checks the indices it needs.
    return true;
}

// Relation and tree lines name their own skills and do not use i, so they are handled before the
// current record is touched. They are the tags that parse_s_info lists as headerless.
static int s_line(char *buf, int i)
{
    switch (buf[0]) {
    case 'E': {
        int a, b;
        if (!split_relation(buf + 2, &a, &b, false, nullptr) || a < 0 || b < 0)
            return PARSE_ERROR_GENERIC;
        // Exclusion works both ways, so both cells are written; the percentage lines below fill
        // just one.
        s_info[a].relation[b] = SKILL_EXCLUSIVE;
        s_info[b].relation[a] = SKILL_EXCLUSIVE;
        return 0;
    }
    case 'O':
    case 'f': {
        int a, b, n;
        if (!split_relation(buf + 2, &a, &b, true, &n) || a < 0 || b < 0)
            return PARSE_ERROR_GENERIC;
        // One cell holds either sign: "O:Alpha:Beta%20" stores -20 in Alpha's row at Beta, and the
        // same line with f stores 20. As E lines use the same cells, the last line read for a pair
        // wins.
        s_info[a].relation[b] = (int16_t)(buf[0] == 'O' ? -n : n);
        return 0;
    }
    case 'T': {
        int a, b;
        // The child must exist, but a father that is not found is accepted and stored as -1.
        if (!split_relation(buf + 2, &a, &b, false, nullptr) || b < 0)
            return PARSE_ERROR_GENERIC;
        s_info[b].father = (int16_t)a;
        // The place comes from the order of the tree lines in the file, not from the skill's
        // index, so moving a tree line changes the numbering.
        s_info[b].tree_order = (int16_t)s_tree_order++;
        return 0;
    }
    default:
        break;
    }

    skill_definition_type *s = &s_info[i];
    switch (buf[0]) {
    case 'D': {
        // Offset 0 means that no description is stored yet. Later D lines get a newline in front,
        // so "D:One" and "D:Two" stay two lines of one text.
        if (!s->text)
            return store_info_text(s_parser, &s->text, buf + 2, false);
        std::string line = "\n";
        line += buf + 2;
        return store_info_text(s_parser, &s->text, line.c_str(), true);
    }
    case 'A': {
        char *colon = std::strchr(buf + 2, ':');
        if (!colon)
            return PARSE_ERROR_GENERIC;
        *colon = '\0';
        // The cut is made at the first ':', so the action text may hold further colons: "A:12:Use:
        // now" gives 12 and "Use: now".
        s->action_mkey = (int16_t)std::atoi(buf + 2);
        return store_info_text(s_parser, &s->action_text, colon + 1, true);
    }
    case 'I': {
        int p1, p2;
        if (std::sscanf(buf + 2, "%d:%d", &p1, &p2) != 2)
            return PARSE_ERROR_GENERIC;
        // The first parameter is stored in 16 bits and the second in 8, so a second number outside
        // 0 to 255 does not keep its value.
        s->i_param_1 = (int16_t)p1;
        s->i_param_2 = (uint8_t)p2;
        return 0;
    }
    case 'F': {
        flag_table_ref t[] = {{&skill_flag_names, &s->flags}};
        return parse_flag_list(buf + 2, [&](const char *word) {
            if (grab_flag_word(word, t, 1))
                return 0;
            server_log("(2)Unknown skill flag '%s'.\n", word);
            return (int)PARSE_ERROR_INVALID_FLAG;
        });
    }
    default:
        return PARSE_ERROR_UNDEFINED_DIRECTIVE;
    }
}

int parse_s_info(FILE *fp, char *buf)
{
    // The counter is static, so a second parse would otherwise go on numbering where the first one
    // stopped.
    s_tree_order = 1;
    // Filled in afresh at each parse, because an allocation may have replaced the header and
    // blocks. It is static because s_line needs it to store texts.
    s_parser = info_parser_type{
        .file_name = "s_info.txt",
        .head = s_head,
        .name_block = s_name,
        .text_block = s_text,
        .version_rule = VERSION_THREE_NUMBERS,
        .index_rule = INDEX_ANY,
        .headerless_tags = "EOTf",
        .name_of = [](int i) { return s_info[i].name; },
        .set_name_of = [](int i, uint32_t o) { s_info[i].name = o; },
        .start = nullptr,
        .new_record = s_new_record,
        .parse_line = s_line,
        .finish = nullptr,
    };
    return parse_info_file(fp, buf, s_parser);
}

// ---------------------------------------------------------------------------
// Store types

static info_parser_type st_parser;

static void st_new_record(int i)
{
    // Empties the stock list; entries at or past table_num do not count, so the table itself need
    // not be cleared.
    st_info[i].table_num = 0;
}

static int add_stock_entry(store_info_type *st, long kind, long chance)
{
    // The record holds 56 stock entries.
    if (st->table_num >= STORE_TABLE_SIZE)
        return PARSE_ERROR_GENERIC;
    st->table[st->table_num].kind = (int16_t)kind;
    st->table[st->table_num].chance = (int16_t)chance;
    st->table_num++;
    return 0;
}

static int st_line(char *buf, int i)
{
    store_info_type *st = &st_info[i];
    switch (buf[0]) {
    case 'I': {
        char *colon = std::strchr(buf + 2, ':');
        // A line with nothing after the ':' is refused here, before the name lookup.
        if (!colon || !colon[1])
            return PARSE_ERROR_GENERIC;
        *colon = '\0';
        long chance = std::atol(buf + 2);
        // A name that matches no kind leaves an entry of kind 0, which stocks nothing.
        return add_stock_entry(st, lookup_kind_by_name(colon + 1), chance);
    }
    case 'T': {
        int chance, tval, sval;
        if (std::sscanf(buf + 2, "%d:%d:%d", &chance, &tval, &sval) != 3)
            return PARSE_ERROR_GENERIC;
        // An sval below 256 looks up one kind. From 256 on there is no lookup and the tval itself
        // is coded: "T:40:23:256" stores STORE_TVAL_KIND + 23 with chance 40.
        long kind = sval < 256 ? find_kind_index(tval, sval) : STORE_TVAL_KIND + tval;
        return add_stock_entry(st, kind, chance);
    }
    case 'W': {
        int n;
        if (std::sscanf(buf + 2, "%d", &n) != 1)
            return PARSE_ERROR_GENERIC;
        // A store's stock is sized from this: a negative size holds nothing.
        if (n < 0)
            return PARSE_ERROR_GENERIC;
        // Too large a size is lowered to the maximum and the line still counts as good, unlike a
        // negative one.
        st->stock_size = (int16_t)(n > STORE_STOCK_MAX ? STORE_STOCK_MAX : n);
        return 0;
    }
    case 'O': {
        long v[STORE_OWNERS];
        if (!read_numbers(buf + 2, v, STORE_OWNERS))
            return PARSE_ERROR_GENERIC;
        // Owners are drawn from these: each must name a slot of the owner table.
        for (long o : v)
            if (o < 0 || o >= MAX_OW_IDX)
                return PARSE_ERROR_GENERIC;
        // Copied only after the whole line has passed, so a refused line leaves the owners as they
        // were.
        for (int k = 0; k < STORE_OWNERS; k++)
            st->owners[k] = (uint16_t)v[k];
        return 0;
    }
    case 'A': {
        long v[STORE_ACTIONS];
        if (!read_numbers(buf + 2, v, STORE_ACTIONS))
            return PARSE_ERROR_GENERIC;
        // Just the range is checked, not whether the action has a record, so this file can be read
        // before the action file.
        for (long a : v)
            if (a < 0 || a >= MAX_BA_IDX)
                return PARSE_ERROR_GENERIC;
        for (int k = 0; k < STORE_ACTIONS; k++)
            st->actions[k] = (uint16_t)v[k];
        return 0;
    }
    case 'G': {
        char symbol, colour;
        // %c takes any character, a blank or a ':' included, so "G:::w" gives the symbol ':' and
        // the colour letter w.
        if (std::sscanf(buf + 2, "%c:%c", &symbol, &colour) != 2)
            return PARSE_ERROR_GENERIC;
        // The letter is resolved before anything is stored, so an unknown colour leaves the symbol
        // unchanged too.
        int c = color_letter_to_index(colour);
        if (c < 0)
            return PARSE_ERROR_GENERIC;
        st->symbol = symbol;
        st->colour = (uint8_t)c;
        return 0;
    }
    case 'F': {
        flag_table_ref t[] = {{&store_flag_names, &st->flags}};
        return parse_flag_list(buf + 2, [&](const char *word) {
            if (grab_flag_word(word, t, 1))
                return 0;
            server_log("Unknown store flag '%s'.\n", word);
            return (int)PARSE_ERROR_INVALID_FLAG;
        });
    }
    default:
        return PARSE_ERROR_UNDEFINED_DIRECTIVE;
    }
}

// Indices may not fall in this file, so the last one is also the highest. With a last index of 57
// the count is 58, which includes slot 0 and any gaps.
static int st_finish(int last)
{
    store_type_count = (uint16_t)(last + 1);
    return 0;
}

int parse_st_info(FILE *fp, char *buf)
{
    st_parser = info_parser_type{
        .file_name = "st_info.txt",
        .head = st_head,
        .name_block = st_name,
        .text_block = nullptr,
        .version_rule = VERSION_THREE_NUMBERS,
        .index_rule = INDEX_NOT_FALLING,
        .headerless_tags = nullptr,
        .name_of = [](int i) { return st_info[i].name_offset; },
        .set_name_of = [](int i, uint32_t o) { st_info[i].name_offset = o; },
        .start = nullptr,
        .new_record = st_new_record,
        .parse_line = st_line,
        .finish = st_finish,
    };
    return parse_info_file(fp, buf, st_parser);
}

// ---------------------------------------------------------------------------
// Store owners

static info_parser_type ow_parser;

// Tries the races first, then the classes, and sets one bit in the favoured mask when category is
// nonzero, else in the disfavoured one. Dwarf, at place 5, sets 0x20. Bits are added to those
// already there, so several lines build up one mask. Returns 0 on success and 1 for an unknown
// word.
int grab_owner_flags(store_owner_type *owner, int category, const char *word)
{
    for (int k = 0; k < (int)(sizeof owner_race_names / sizeof *owner_race_names); k++) {
        if (std::strcmp(owner_race_names[k], word) == 0) {
            (category ? owner->favoured_races : owner->disfavoured_races) |= 1ull << k;
            return 0;
        }
    }
    for (int k = 0; k < (int)(sizeof owner_class_names / sizeof *owner_class_names); k++) {
        if (std::strcmp(owner_class_names[k], word) == 0) {
            (category ? owner->favoured_classes : owner->disfavoured_classes) |= 1ull << k;
            return 0;
        }
    }
    server_log("Unknown race/class/realm flag '%s'.\n", word);
    return 1;
}

static int ow_line(char *buf, int i)
{
    store_owner_type *ow = &ow_info[i];
    switch (buf[0]) {
    case 'I': {
        int v[5];
        if (std::sscanf(buf + 2, "%d:%d:%d:%d:%d", &v[0], &v[1], &v[2], &v[3], &v[4]) != 5)
            return PARSE_ERROR_GENERIC;
        // The file gives a tenth of the price. Multiplying in 64 bits avoids overflow before the
        // limits apply: 300000000 becomes 3000000000 and is then lowered to INT32_MAX.
        int64_t max_price = (int64_t)v[0] * 10;
        if (max_price > INT32_MAX)
            max_price = INT32_MAX;
        if (max_price < INT32_MIN)
            max_price = INT32_MIN;
        ow->max_price = (int32_t)max_price;
        // This field and the three after it hold 8 bits each, so the file's numbers must lie
        // within 0 to 255 to be kept as written.
        ow->i_param_2 = (uint8_t)v[1];
        ow->greed = (uint8_t)v[2];
        ow->i_param_4 = (uint8_t)v[3];
        ow->i_param_5 = (uint8_t)v[4];
        return 0;
    }
    case 'C': {
        int a, b, c;
        if (std::sscanf(buf + 2, "%d:%d:%d", &a, &b, &c) != 3)
            return PARSE_ERROR_GENERIC;
        // The order is disfavoured, normal, favoured: "C:120:100:80" gives disfavoured customers
        // 120 and favoured ones 80.
        ow->disfavoured_factor = (int16_t)a;
        ow->normal_factor = (int16_t)b;
        ow->favoured_factor = (int16_t)c;
        return 0;
    }
    case 'H':
    case 'L': {
        // L lines name the favoured customers and H lines the disfavoured ones.
        int category = buf[0] == 'L' ? 1 : 0;
        return parse_flag_list(buf + 2, [&](const char *word) {
            return grab_owner_flags(ow, category, word) ? (int)PARSE_ERROR_INVALID_FLAG : 0;
        });
    }
    default:
        return PARSE_ERROR_UNDEFINED_DIRECTIVE;
    }
}

int parse_ow_info(FILE *fp, char *buf)
{
    // There is no new_record callback, so the owner masks start empty only because alloc_ow_info
    // zeroes the table.
    ow_parser = info_parser_type{
        .file_name = "ow_info.txt",
        .head = ow_head,
        .name_block = ow_name,
        .text_block = nullptr,
        .version_rule = VERSION_THREE_NUMBERS,
        .index_rule = INDEX_NOT_FALLING,
        .headerless_tags = nullptr,
        .name_of = [](int i) { return ow_info[i].name_offset; },
        .set_name_of = [](int i, uint32_t o) { ow_info[i].name_offset = o; },
        .start = nullptr,
        .new_record = nullptr,
        .parse_line = ow_line,
        .finish = nullptr,
    };
    return parse_info_file(fp, buf, ow_parser);
}

// ---------------------------------------------------------------------------
// Building actions

static info_parser_type ba_parser;

static int ba_line(char *buf, int i)
{
    building_action_type *ba = &ba_info[i];
    switch (buf[0]) {
    case 'C': {
        int a, b, c;
        if (std::sscanf(buf + 2, "%d:%d:%d", &a, &b, &c) != 3)
            return PARSE_ERROR_GENERIC;
        // Same order as an owner's C line: disfavoured, normal, favoured.
        ba->price_disfavoured = (int16_t)a;
        ba->price_normal = (int16_t)b;
        ba->price_favoured = (int16_t)c;
        return 0;
    }
    case 'I': {
        int action, status;
        char letter;
        unsigned flag;
        // The third field is a single character and the others are numbers, as in "I:5:0:r:1".
        // Reading into locals keeps the record unchanged when a field is missing.
        if (std::sscanf(buf + 2, "%d:%d:%c:%u", &action, &status, &letter, &flag) != 4)
            return PARSE_ERROR_GENERIC;
        ba->action_type = (int16_t)action;
        ba->status = (int16_t)status;
        ba->letter = letter;
        ba->flag = flag;
        return 0;
    }
    default:
        return PARSE_ERROR_UNDEFINED_DIRECTIVE;
    }
}

int parse_ba_info(FILE *fp, char *buf)
{
    // As with the owners, fields that no line sets keep the zero from alloc_ba_info.
    ba_parser = info_parser_type{
        .file_name = "ba_info.txt",
        .head = ba_head,
        .name_block = ba_name,
        .text_block = nullptr,
        .version_rule = VERSION_THREE_NUMBERS,
        .index_rule = INDEX_NOT_FALLING,
        .headerless_tags = nullptr,
        .name_of = [](int i) { return ba_info[i].name_offset; },
        .set_name_of = [](int i, uint32_t o) { ba_info[i].name_offset = o; },
        .start = nullptr,
        .new_record = nullptr,
        .parse_line = ba_line,
        .finish = nullptr,
    };
    return parse_info_file(fp, buf, ba_parser);
}
