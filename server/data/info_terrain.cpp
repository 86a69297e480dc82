/*
 * Loads the terrain, vault, trap and dungeon text files into global arrays of fixed-size records.
 * For each file an alloc function makes the array, header and blocks, then a parse function fills
 * a static parser with pointers and callbacks and hands it to the shared reader. The reader calls
 * back with a line and a record index, and the line function switches on the first letter to fill
 * that record. Alloc must come before parse, because the parser copies the array's head and block
 * pointers as they stand at that moment. Names and texts are kept as offsets into the blocks, not
 * as pointers. The parsers and the dungeon rule counters are static, so two parses of the same
 * file cannot overlap.
 */
#include "data/info_terrain.h"

#include "core/log.h"
#include "core/memory.h"
#include "core/sockbuf.h"
#include "data/info_alloc.h"
#include "data/monster_flags.h"

#include <cstring>

// Null until alloc_f_info runs. Records refer to f_name and f_text by offset, so an offset means
// nothing once its block has been replaced.
feature_kind_type *f_info = nullptr;
info_header_type *f_head = nullptr;
char *f_name = nullptr;
char *f_text = nullptr;

vault_plan_type *v_info = nullptr;
info_header_type *v_head = nullptr;
char *v_name = nullptr;
char *v_text = nullptr;

trap_type *tr_info = nullptr;
info_header_type *tr_head = nullptr;
char *tr_name = nullptr;
char *tr_text = nullptr;

dungeon_kind_type *d_info = nullptr;
info_header_type *d_head = nullptr;
char *d_name = nullptr;
char *d_text = nullptr;
// One past the last dungeon index of a finished parse, so it serves as a loop bound. It stays 0
// until d_finish runs.
uint16_t max_d_idx = 0;

// Searched from the top for an exact match until the null name, so the order is free but the last
// entry must stay. Type 0 is a real result here (DESTRUCTION, RAISE), which is why a failed search
// has to give -1.
const projection_name_type projection_name_table[] = {
    {"ELEC", 1},          {"POISON", 2},       {"ACID", 3},        {"COLD", 4},
    {"FIRE", 5},          {"MISSILE", 10},     {"ARROW", 11},      {"PLASMA", 12},
    {"WATER", 14},        {"LITE", 15},        {"DARK", 16},       {"LITE_WEAK", 17},
    {"LITE_DARK", 18},    {"SHARDS", 20},      {"SOUND", 21},      {"CONFUSION", 22},
    {"FORCE", 23},        {"INERTIA", 24},     {"MANA", 26},       {"METEOR", 27},
    {"ICE", 28},          {"CHAOS", 30},       {"NETHER", 31},     {"DISENCHANT", 32},
    {"NEXUS", 33},        {"TIME", 34},        {"GRAVITY", 35},    {"ROCKET", 91},
    {"NUKE", 110},        {"HOLY_FIRE", 80},   {"HELL_FIRE", 82},  {"DISINTEGRATE", 81},
    {"DESTRUCTION", 0},   {"RAISE", 0},        {nullptr, 0},
};

// A name's position is its bit number: FLOOR stands at position 4 and so means 1u << 4, or 0x10.
// Inserting or removing a name would shift the bits of those after it. Position 31 has no name.
const flag_name_table feature_flag_names = {
    "NO_WALK", "NO_VISION", "CAN_LEVITATE", "CAN_PASS", "FLOOR", "WALL", "PERMANENT", "CAN_FLY",
    "REMEMBER", "NOTICE", "DONT_NOTICE_RUNNING", "CAN_RUN", "DOOR", "SUPPORT_LIGHT", "CAN_CLIMB",
    "TUNNELABLE", "WEB", "ATTR_MULTI", "SLOW_RUNNING_1", "SLOW_RUNNING_2", "SLOW_FLYING_1",
    "SLOW_FLYING_2", "SLOW_CLIMBING_1", "SLOW_CLIMBING_2", "SLOW_WALKING_1", "SLOW_WALKING_2",
    "SLOW_SWIMMING_1", "SLOW_SWIMMING_2", "PROTECTED", "XXX1", "XXX1", nullptr,
};

// The repeated XXX1 entries hold positions 7 to 27, which keeps NO_PENETR at bit 28 and NO_ROTATE
// at bit 31.
const flag_name_table vault_flag_names = {
    "FORCE_FLAGS", "NO_TELE", "NO_GENO", "NOMAP", "NO_MAGIC_MAP", "NO_DESTROY", "NO_MAGIC",
    "XXX1", "XXX1", "XXX1", "XXX1", "XXX1", "XXX1", "XXX1", "XXX1", "XXX1", "XXX1", "XXX1",
    "XXX1", "XXX1", "XXX1", "XXX1", "XXX1", "XXX1", "XXX1", "XXX1", "XXX1", "XXX1",
    "NO_PENETR", "HIVES", "NO_MIRROR", "NO_ROTATE",
};

// The numbered fillers count from one while bits count from zero: XXX6 is bit 5, and LEVEL1, the
// seventeenth name, is bit 16.
const flag_name_table trap_flag_names = {
    "CHEST", "DOOR", "FLOOR", "CHANGE", "SPECIAL_GENE", "XXX6", "XXX7", "XXX8", "XXX9", "XXX10",
    "XXX11", "XXX12", "XXX13", "XXX14", "XXX15", "XXX16", "LEVEL1", "LEVEL2", "LEVEL3", "LEVEL4",
    "XXX21", "XXX22", "XXX23", "XXX24", "XXX25", "XXX26", "XXX27", "XXX28", "XXX29", "XXX30",
    "EASY_ID", "NO_ID",
};

// This table fills flags1 and the next one flags2. Both serve the same F line, so a name must not
// appear in both or one of its two bits could not be reached.
const flag_name_table dungeon_flag_names1 = {
    "PRINCIPAL", "MAZE", "SMALLEST", "SMALL", "BIG", "NO_DOORS", "WATER_RIVER", "LAVA_RIVER",
    "WATER_RIVERS", "LAVA_RIVERS", "CAVE", "CAVERN", "NO_UP", "HOT", "COLD", "FORCE_DOWN",
    "FORGET", "NO_DESTROY", "SAND_VEIN", "CIRCULAR_ROOMS", "EMPTY", "DAMAGE_FEAT", "FLAT",
    "TOWER", "RANDOM_TOWNS", "DOUBLE", "LIFE_LEVEL", "EVOLVE", "ADJUST_LEVEL_1",
    "ADJUST_LEVEL_2", "NO_RECALL", "NO_STREAMERS",
};

// Positions 26 and 27 carry empty names, so an empty word in a list sets them.
const flag_name_table dungeon_flag_names2 = {
    "RANDOM", "IRON", "HELL", "NO_RECALL_DOWN", "NO_MAGIC_MAP", "XXX1", "XXX1", "NO_DEATH",
    "IRONFIX1", "IRONFIX2", "IRONFIX3", "IRONFIX4", "IRONRND1", "IRONRND2", "IRONRND3",
    "IRONRND4", "NO_ENTRY_STAIR", "NO_ENTRY_WOR", "NO_ENTRY_PROB", "NO_ENTRY_FLOAT",
    "NO_EXIT_STAIR", "NO_EXIT_WOR", "NO_EXIT_PROB", "NO_EXIT_FLOAT", "NO_TRAVEL_UP",
    "NO_TRAVEL_DOWN", "", "", "ADJUST_LEVEL_1_2", "NO_SHAFT", "ADJUST_LEVEL_PLAYER", "DELETED",
};

// ---------------------------------------------------------------------------
// Arrays


void alloc_f_info()
{
    // The block sizes belong to the file allocated last, and f_line checks its texts against the
    // current one. Parse a file before allocating the next.
    alloc_info_arrays(f_info, f_head, f_name, &f_text, MAX_F_IDX, INFO_TEXT_BLOCK_SIZE);
}

void alloc_v_info()
{
    // Vault plans have a text size of their own, since their D lines carry the text of whole
    // plans.
    alloc_info_arrays(v_info, v_head, v_name, &v_text, MAX_V_IDX, VAULT_TEXT_BLOCK_SIZE);
}

void alloc_tr_info()
{
    alloc_info_arrays(tr_info, tr_head, tr_name, &tr_text, MAX_T_IDX, INFO_TEXT_BLOCK_SIZE);
}

void alloc_d_info()
{
    alloc_info_arrays(d_info, d_head, d_name, &d_text, MAX_D_IDX, INFO_TEXT_BLOCK_SIZE);
    // Drops the count of an earlier parse, so the new empty array is not read as if it still held
    // those dungeons.
    max_d_idx = 0;
}

// ---------------------------------------------------------------------------
// Shared line forms

// The projection type an E line names, -1 for a name not in the table.
static int projection_by_name(const char *name)
{
    // The comparison is exact and case-sensitive, and takes in the rest of the line: a trailing
    // blank after the name makes it unknown.
    for (const projection_name_type *p = projection_name_table; p->name; p++)
        if (std::strcmp(p->name, name) == 0)
            return p->type;
    return -1;
}

// E:NdS:freq:type, the type as a number or a projection name, into the first
// free of the four effect slots. The frequency is multiplied by freq_scale.
static int parse_effect_line(const char *rest, int32_t *dice, int32_t *sides, int32_t *frequency,
                             int32_t *type, int freq_scale)
{
    // A slot counts as free while both its dice and its sides are zero. An effect written as 0d0
    // therefore does not hold its slot, and the next E line takes it over.
    int slot = 0;
    while (slot < FEATURE_EFFECTS && (dice[slot] || sides[slot]))
        slot++;
    // With the four slots taken, a further E line is an error rather than being dropped.
    if (slot == FEATURE_EFFECTS)
        return PARSE_ERROR_GENERIC;

    int n, s, f, t;
    // The numeric form is tried first. For "5d6:20:FIRE" this scan stops after three values, the
    // next one accepts them, and the text after the second colon, "FIRE", is looked up and gives
    // 5.
    if (std::sscanf(rest, "%dd%d:%d:%d", &n, &s, &f, &t) != 4) {
        if (std::sscanf(rest, "%dd%d:%d", &n, &s, &f) != 3)
            return PARSE_ERROR_GENERIC;
        const char *c = std::strchr(rest, ':');
        c = c ? std::strchr(c + 1, ':') : nullptr;
        if (!c)
            return PARSE_ERROR_GENERIC;
        t = projection_by_name(c + 1);
        if (t < 0)
            return PARSE_ERROR_GENERIC;
    }
    // Scaled in 64 bits: a file's frequency must not overflow the field.
    int64_t scaled = (int64_t)f * freq_scale;
    // With a scale of 10, a frequency of 300000000 becomes 3000000000, above the 32-bit limit, and
    // is held at 2147483647.
    if (scaled > INT32_MAX)
        scaled = INT32_MAX;
    if (scaled < INT32_MIN)
        scaled = INT32_MIN;
    // The slot is written only after the checks have passed, so a bad line leaves the record as it
    // was.
    dice[slot] = n;
    sides[slot] = s;
    frequency[slot] = (int32_t)scaled;
    type[slot] = t;
    return 0;
}

// A flag list whose words all come from the given tables; a word in none
// logs message (a format taking the word) and fails with 5.
static int parse_flags_over(char *list, const flag_table_ref *tables, int count, const char *message)
{
    // The callback runs once per word. A known word sets its bit in the flag field paired with its
    // table, while the format in message must take exactly one string.
    return parse_flag_list(list, [&](const char *word) {
        if (grab_flag_word(word, tables, count))
            return 0;
        server_log(message, word);
        return (int)PARSE_ERROR_INVALID_FLAG;
    });
}

// ---------------------------------------------------------------------------
// Terrain features

static info_parser_type f_parser;
// Offsets of the three default texts, stored once per parse and shared by the records that
// f_new_record sets up.
static uint32_t f_default_text, f_default_tunnel, f_default_block;

static int f_start()
{
    // Offsets left by an earlier parse point into a block that has since been replaced, so they
    // are cleared before new texts are stored.
    f_default_text = f_default_tunnel = f_default_block = 0;
    int err = store_info_text(f_parser, &f_default_text, "a wall blocking your way", false);
    if (!err)
        err = store_info_text(f_parser, &f_default_tunnel, "You cannot tunnel through that.", false);
    if (!err)
        err = store_info_text(f_parser, &f_default_block, "a wall blocking your way", false);
    // Storing stops at the first failure, and that error is what the reader gets.
    return err;
}

static void f_new_record(int i)
{
    // A feature starts with the shared texts and mimics itself, so feature 12 has mimic 12 until
    // an M line says otherwise. D and M lines are needed only where a feature differs.
    feature_kind_type *f = &f_info[i];
    f->text = (uint16_t)f_default_text;
    f->tunnel_text = f_default_tunnel;
    f->block_text = f_default_block;
    f->mimic = (uint8_t)i;
}

static int f_line(char *buf, int i)
{
    feature_kind_type *f = &f_info[i];
    switch (buf[0]) {
    case 'D': {
        // The form is D:digit:text, with the digit at position 2 and the text from position 4. A
        // shorter line gives an empty text instead of a pointer past its end.
        const char *text = std::strlen(buf) >= 4 ? buf + 4 : "";
        // The sum is made in 64 bits so it cannot wrap, and keeps 8 bytes spare. It comes before
        // the digit is looked at, so a full block is reported first.
        if ((uint64_t)f_head->text_bytes_used + std::strlen(text) + 8 > text_block_size)
            return PARSE_ERROR_OUT_OF_MEMORY;
        uint32_t offset = 0;
        int err;
        // The digit picks the field: 0 for text, 1 for tunnel_text, 2 for block_text. The offset
        // starts at zero, so a second line with the same digit replaces the text rather than
        // adding to it.
        switch (buf[2]) {
        case '0':
            err = store_info_text(f_parser, &offset, text, false);
            f->text = (uint16_t)offset;
            return err;
        case '1':
            err = store_info_text(f_parser, &offset, text, false);
            f->tunnel_text = offset;
            return err;
        case '2':
            err = store_info_text(f_parser, &offset, text, false);
            f->block_text = offset;
            return err;
        default:
            return PARSE_ERROR_UNDEFINED_DIRECTIVE;
        }
    }
    case 'G': {
        // In "G:#:w" the symbol is at position 2 and the color letter at position 4. Testing from
        // left to right stops at the end of a short line. As positions are fixed, the symbol may
        // itself be a colon.
        if (!buf[2] || !buf[3] || !buf[4])
            return PARSE_ERROR_GENERIC;
        int color = color_letter_to_index(buf[4]);
        if (color < 0)
            return PARSE_ERROR_GENERIC;
        f->default_symbol = (uint8_t)buf[2];
        f->default_color = (uint8_t)color;
        return 0;
    }
    case 'M': {
        int mimic;
        if (std::sscanf(buf + 2, "%d", &mimic) != 1)
            return PARSE_ERROR_GENERIC;
        f->mimic = (uint8_t)mimic;
        return 0;
    }
    case 'S': {
        char c[7];
        // Seven single characters with colons between them. %c does not skip blanks, so a space
        // would be taken as a color letter; fewer than seven fails before the record is touched.
        if (std::sscanf(buf + 2, "%c:%c:%c:%c:%c:%c:%c", &c[0], &c[1], &c[2], &c[3], &c[4], &c[5],
                        &c[6]) != 7)
            return PARSE_ERROR_GENERIC;
        for (int k = 0; k < 7; k++)
            f->shimmer_colors[k] = (uint8_t)color_letter_to_index(c[k]);
        return 0;
    }
    case 'E':
        // Terrain frequencies are kept as written, unlike those of dungeons.
        return parse_effect_line(buf + 2, f->effect_dice, f->effect_sides, f->effect_frequency,
                                 f->effect_type, 1);
    case 'F': {
        flag_table_ref t[] = {{&feature_flag_names, &f->flags}};
        return parse_flags_over(buf + 2, t, 1, "Unknown object flag '%s'.\n");
    }
    default:
        return PARSE_ERROR_UNDEFINED_DIRECTIVE;
    }
}

int parse_f_info(FILE *fp, char *buf)
{
    // Built anew on each call, as an alloc since the last parse will have moved the head and
    // blocks. It is static because f_start and f_line store their texts through it.
    f_parser = info_parser_type{
        .file_name = "f_info.txt",
        .head = f_head,
        .name_block = f_name,
        .text_block = f_text,
        .version_rule = VERSION_ANY,
        .index_rule = INDEX_RISING,
        .headerless_tags = nullptr,
        .name_of = [](int i) { return (uint32_t)f_info[i].name; },
        .set_name_of = [](int i, uint32_t o) { f_info[i].name = (uint16_t)o; },
        .start = f_start,
        .new_record = f_new_record,
        .parse_line = f_line,
        .finish = nullptr,
    };
    return parse_info_file(fp, buf, f_parser);
}

// ---------------------------------------------------------------------------
// Vault plans

static info_parser_type v_parser;

static int v_line(char *buf, int i)
{
    vault_plan_type *v = &v_info[i];
    switch (buf[0]) {
    case 'D':
        // The record's own offset goes in as well as out, so a later D line can carry on the text
        // that an earlier one began.
        return store_info_text(v_parser, &v->text, buf + 2, true);
    case 'X': {
        int kind, rating, height, width;
        if (std::sscanf(buf + 2, "%d:%d:%d:%d", &kind, &rating, &height, &width) != 4)
            return PARSE_ERROR_GENERIC;
        // Reached only when the four numbers were read. The fields keep 8 bits, so height and
        // width must not exceed 255.
        v->vault_kind = (uint8_t)kind;
        v->rating = (uint8_t)rating;
        v->height = (uint8_t)height;
        v->width = (uint8_t)width;
        return 0;
    }
    case 'F': {
        flag_table_ref t[] = {{&vault_flag_names, &v->flags}};
        return parse_flags_over(buf + 2, t, 1, "Unknown vault flag '%s'.\n");
    }
    default:
        return PARSE_ERROR_UNDEFINED_DIRECTIVE;
    }
}

int parse_v_info(FILE *fp, char *buf)
{
    // There is no new_record callback: a vault plan starts from the zeroed array, and what its
    // lines leave out stays zero.
    v_parser = info_parser_type{
        .file_name = "v_info.txt",
        .head = v_head,
        .name_block = v_name,
        .text_block = v_text,
        .version_rule = VERSION_ANY,
        .index_rule = INDEX_RISING,
        .headerless_tags = nullptr,
        .name_of = [](int i) { return (uint32_t)v_info[i].name; },
        .set_name_of = [](int i, uint32_t o) { v_info[i].name = (uint16_t)o; },
        .start = nullptr,
        .new_record = nullptr,
        .parse_line = v_line,
        .finish = nullptr,
    };
    return parse_info_file(fp, buf, v_parser);
}

// ---------------------------------------------------------------------------
// Trap kinds

static info_parser_type tr_parser;

static int tr_line(char *buf, int i)
{
    trap_type *t = &tr_info[i];
    switch (buf[0]) {
    case 'I': {
        int difficulty, probability, p3, p4, level, dice, sides, p9;
        char color;
        // The sixth field is dice such as 2d6, so the line has eight colon-separated parts but
        // nine values. The color letter must directly follow its colon.
        if (std::sscanf(buf + 2, "%d:%d:%d:%d:%d:%dd%d:%c:%d", &difficulty, &probability, &p3, &p4,
                        &level, &dice, &sides, &color, &p9) != 9)
            return PARSE_ERROR_GENERIC;
        t->difficulty = (uint8_t)difficulty;
        t->probability = (int16_t)probability;
        t->i_param_3 = (int16_t)p3;
        t->i_param_4 = (int16_t)p4;
        // The file's level is stored first and then raised for a range of trap indexes: with level
        // 10, trap 20 ends at 15, while traps 19 and 134 stay at 10.
        t->min_level = (uint8_t)level;
        // These kinds come into play five levels deeper than the file says.
        if (i >= 20 && i <= 133)
            t->min_level = (uint8_t)(t->min_level + 5);
        t->dice = (int16_t)dice;
        t->sides = (int16_t)sides;
        t->color = (uint8_t)color_letter_to_index(color);
        t->i_param_9 = (uint8_t)p9;
        return 0;
    }
    case 'D': {
        // The record keeps a 16-bit offset but the store call works on 32 bits, so the value goes
        // through a local. It starts from the current offset so that further D lines continue the
        // text.
        uint32_t offset = t->text;
        int err = store_info_text(tr_parser, &offset, buf + 2, true);
        t->text = (uint16_t)offset;
        return err;
    }
    case 'F': {
        flag_table_ref ft[] = {{&trap_flag_names, &t->flags}};
        return parse_flags_over(buf + 2, ft, 1, "Unknown trap_type flag '%s'.\n");
    }
    default:
        return PARSE_ERROR_UNDEFINED_DIRECTIVE;
    }
}

int parse_tr_info(FILE *fp, char *buf)
{
    tr_parser = info_parser_type{
        .file_name = "tr_info.txt",
        .head = tr_head,
        .name_block = tr_name,
        .text_block = tr_text,
        .version_rule = VERSION_ANY,
        .index_rule = INDEX_RISING,
        .headerless_tags = nullptr,
        .name_of = [](int i) { return (uint32_t)tr_info[i].name; },
        .set_name_of = [](int i, uint32_t o) { tr_info[i].name = (uint16_t)o; },
        .start = nullptr,
        .new_record = nullptr,
        .parse_line = tr_line,
        .finish = nullptr,
    };
    return parse_info_file(fp, buf, tr_parser);
}

// ---------------------------------------------------------------------------
// Dungeon kinds

static info_parser_type d_parser;
// The line function receives only the line and the index, so the place reached within a record is
// remembered here between calls. d_new_record resets both counters.
static int d_rule = -1;   // the current monster rule of the record, -1 before its first R
static int d_symbols = 0; // symbols given to the current rule

static uint32_t *rule_word(dungeon_rule_type *r, int word)
{
    // Maps a flag word number from 1 to 9 to its field: 4 gives the address of flags4. Other
    // numbers would read outside the array.
    uint32_t *words[] = {&r->flags1, &r->flags2, &r->flags3, &r->flags4, &r->flags5,
                         &r->flags6, &r->flags7, &r->flags8, &r->flags9};
    return words[word - 1];
}

static void d_new_record(int i)
{
    dungeon_kind_type *d = &d_info[i];
    // Sets the starting values that are not zero, so a record without O or WILD_ entries has 20 in
    // its o_params and -1 in its wild_params.
    d->fill_method = 1;
    for (int k = 0; k < 4; k++) {
        d->wild_params[k] = -1;
        d->o_params[k] = 20;
    }
    for (dungeon_rule_type &r : d->rules) {
        r.mode = 0;
        r.percent = 0;
        std::memset(r.r_char, 0, sizeof r.r_char);
    }
    // Without this, the first M or S line of a new dungeon would be added to a rule number left
    // from the dungeon before it.
    d_rule = -1;
    d_symbols = 0;
}

static bool valid_feature(int feat)
{
    // Checks only that the index lies inside the terrain array, not that the terrain file defined
    // that feature.
    return feat >= 0 && feat < MAX_F_IDX;
}

// Rolls below the running sum of the rules up to rule j go to the first such
// rule; rolls at or above the last sum keep what they had.
static void rebuild_rule_table(dungeon_kind_type *d)
{
    // Only entries up to d_rule are filled, and the loops below stop at the same bound. Percents
    // of 60 and 40 give sums 60 and 100: rolls 0 to 59 go to rule 0 and 60 to 99 to rule 1.
    int sums[DUNGEON_RULES];
    int sum = 0;
    for (int j = 0; j <= d_rule; j++) {
        sum += d->rules[j].percent;
        sums[j] = sum;
    }
    for (int roll = 0; roll < 100; roll++) {
        for (int j = 0; j <= d_rule; j++) {
            // Strictly greater, so with a sum of 60 roll 60 already belongs to the next rule. A
            // rule of 0 percent has the same sum as the one before it and gets no roll. Past a sum
            // of 100 the excess is lost: with 80 and 40, rule 1 gets just the 20 rolls from 80 up.
            if (sums[j] > roll) {
                d->rule_table[roll] = (uint8_t)j;
                break;
            }
        }
    }
}

static int d_flag_word(dungeon_kind_type *d, const char *word)
{
    int a, b, c, e;
    // Words that carry numbers cannot be in a name table, so they are tried first. The middle
    // separator is a double underscore: WILD_10_20__30_40 stores 10, 20, 30 and 40.
    if (std::sscanf(word, "WILD_%d_%d__%d_%d", &a, &b, &c, &e) == 4) {
        d->wild_params[0] = a;
        d->wild_params[1] = b;
        d->wild_params[2] = c;
        d->wild_params[3] = e;
        return 0;
    }
    if (std::sscanf(word, "FILL_METHOD_%d", &a) == 1) {
        d->fill_method = (uint8_t)a;
        return 0;
    }
    if (std::sscanf(word, "FINAL_OBJECT_%d", &a) == 1) {
        d->final_object = a;
        return 0;
    }
    if (std::sscanf(word, "FINAL_ARTIFACT_%d", &a) == 1) {
        d->final_artifact = a;
        return 0;
    }
    if (std::sscanf(word, "FINAL_GUARDIAN_%d", &a) == 1) {
        d->final_guardian = a;
        return 0;
    }
    // Plain words are looked up in both tables, each paired with the field its bits go to.
    flag_table_ref t[] = {{&dungeon_flag_names1, &d->flags1}, {&dungeon_flag_names2, &d->flags2}};
    if (grab_flag_word(word, t, 2))
        return 0;
    server_log("Unknown dungeon type flag '%s'.\n", word);
    return PARSE_ERROR_INVALID_FLAG;
}

static int d_monster_word(dungeon_rule_type *r, const char *word, bool spells)
{
    // M lines may name flags of words 1 to 3 and 7 to 9, S lines those of 4 to 6. A spell flag on
    // an M line is therefore unknown and fails.
    static const int race_words[] = {1, 2, 3, 7, 8, 9};
    static const int spell_words[] = {4, 5, 6};
    // Matches R_CHAR_ followed by exactly one character. Anything longer falls through to the flag
    // names.
    if (!spells && std::strncmp(word, "R_CHAR_", 7) == 0 && word[7] && !word[8]) {
        // The rule holds five symbols; a sixth is more than the record keeps.
        if (d_symbols >= RULE_SYMBOLS)
            return PARSE_ERROR_GENERIC;
        r->r_char[d_symbols++] = word[7];
        return 0;
    }
    const int *words = spells ? spell_words : race_words;
    int count = spells ? 3 : 6;
    for (int k = 0; k < count; k++) {
        // Words are numbered from 1 but the name tables are indexed from 0. Bit 0 is a valid find,
        // so only a negative result means the search goes on.
        int bit = flag_bit_of(monster_flag_names[words[k] - 1], word);
        if (bit >= 0) {
            *rule_word(r, words[k]) |= 1u << bit;
            return 0;
        }
    }
    server_log("Unknown monster flag '%s'.\n", word);
    return PARSE_ERROR_INVALID_FLAG;
}

static int d_line(char *buf, int i)
{
    dungeon_kind_type *d = &d_info[i];
    int v[8];
    switch (buf[0]) {
    case 'D': {
        // In "D:Abc:text" the short name takes positions 2 to 4 and the text starts at 6. A short
        // line such as "D:Ab" gives 'A', 'b', a zero and an empty text. The short name is
        // rewritten by each D line, so a continuation line has to repeat it.
        size_t len = std::strlen(buf);
        for (int k = 0; k < 3; k++)
            d->short_name[k] = (size_t)(2 + k) < len ? buf[2 + k] : '\0';
        return store_info_text(d_parser, &d->text, len >= 6 ? buf + 6 : "", true);
    }
    case 'W':
        if (std::sscanf(buf + 2, "%d:%d:%d:%d:%d:%d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) != 6)
            return PARSE_ERROR_GENERIC;
        d->min_level = (int16_t)v[0];
        d->max_level = (int16_t)v[1];
        d->min_player_level = (uint8_t)v[2];
        d->w_param_4 = (uint8_t)v[3];
        d->w_param_5 = v[4];
        d->w_param_6 = v[5];
        return 0;
    case 'L': {
        // The count of numbers read picks the form. Six are three feature and percent pairs,
        // setting start and end alike; three change only the end percents. "L:1:80:2:20:3:0"
        // followed by "L:60:30:10" leaves starts of 80, 20, 0 and ends of 60, 30, 10. The short
        // form must come second, as the long one overwrites both.
        int n = std::sscanf(buf + 2, "%d:%d:%d:%d:%d:%d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
        if (n == 6) {
            // Levels are drawn from these features: each must be one the table holds.
            for (int k = 0; k < 3; k++)
                if (!valid_feature(v[2 * k]))
                    return PARSE_ERROR_GENERIC;
            // A loop of its own after the checks, so a bad third feature does not leave the first
            // two changed.
            for (int k = 0; k < 3; k++) {
                d->floor_feat[k].feature = (int16_t)v[2 * k];
                d->floor_feat[k].start_percent = d->floor_feat[k].end_percent = (uint8_t)v[2 * k + 1];
            }
            return 0;
        }
        if (n == 3) {
            for (int k = 0; k < 3; k++)
                d->floor_feat[k].end_percent = (uint8_t)v[k];
            return 0;
        }
        return PARSE_ERROR_GENERIC;
    }
    case 'A': {
        // Works like the L line, but the long form has two more numbers, the outer and inner wall,
        // which must be valid features too.
        int n = std::sscanf(buf + 2, "%d:%d:%d:%d:%d:%d:%d:%d", &v[0], &v[1], &v[2], &v[3], &v[4],
                            &v[5], &v[6], &v[7]);
        if (n == 8) {
            for (int k = 0; k < 3; k++)
                if (!valid_feature(v[2 * k]))
                    return PARSE_ERROR_GENERIC;
            if (!valid_feature(v[6]) || !valid_feature(v[7]))
                return PARSE_ERROR_GENERIC;
            for (int k = 0; k < 3; k++) {
                d->fill_feat[k].feature = (int16_t)v[2 * k];
                d->fill_feat[k].start_percent = d->fill_feat[k].end_percent = (uint8_t)v[2 * k + 1];
            }
            d->outer_wall = (int16_t)v[6];
            d->inner_wall = (int16_t)v[7];
            return 0;
        }
        if (n == 3) {
            for (int k = 0; k < 3; k++)
                d->fill_feat[k].end_percent = (uint8_t)v[k];
            return 0;
        }
        return PARSE_ERROR_GENERIC;
    }
    case 'O':
        if (std::sscanf(buf + 2, "%d:%d:%d:%d", &v[0], &v[1], &v[2], &v[3]) != 4)
            return PARSE_ERROR_GENERIC;
        // Replaces the four values of 20 that d_new_record put there.
        for (int k = 0; k < 4; k++)
            d->o_params[k] = (uint8_t)v[k];
        return 0;
    case 'E':
        // Dungeon frequencies are stored at ten times the file's number: 5 becomes 50.
        return parse_effect_line(buf + 2, d->effect_dice, d->effect_sides, d->effect_frequency,
                                 d->effect_type, 10);
    case 'F':
        return parse_flag_list(buf + 2, [&](const char *word) { return d_flag_word(d, word); });
    case 'R':
        // The record holds five rules.
        if (d_rule + 1 >= DUNGEON_RULES)
            return PARSE_ERROR_GENERIC;
        if (std::sscanf(buf + 2, "%d:%d", &v[0], &v[1]) != 2)
            return PARSE_ERROR_GENERIC;
        // The rule number moves on only once the line has been read, and before the table is
        // rebuilt, which takes d_rule as the last rule. The symbol count restarts so that the new
        // rule fills its r_char from the front.
        d_rule++;
        d->rules[d_rule].percent = (uint8_t)v[0];
        d->rules[d_rule].mode = (uint8_t)v[1];
        d_symbols = 0;
        rebuild_rule_table(d);
        return 0;
    case 'M':
    case 'S': {
        // An empty list is accepted even before the first R line.
        if (!buf[2])
            return 0;
        // Monster flags belong to a rule: without an R line there is none.
        if (d_rule < 0)
            return PARSE_ERROR_GENERIC;
        // Flags go to the rule of the latest R line, so M and S lines must follow the R line they
        // belong to.
        dungeon_rule_type *r = &d->rules[d_rule];
        bool spells = buf[0] == 'S';
        return parse_flag_list(buf + 2, [&](const char *word) { return d_monster_word(r, word, spells); });
    }
    default:
        return PARSE_ERROR_UNDEFINED_DIRECTIVE;
    }
}

static int d_finish(int last)
{
    // With a last index of 12 the count becomes 13, gaps in the numbering included.
    max_d_idx = (uint16_t)(last + 1);
    return 0;
}

int parse_d_info(FILE *fp, char *buf)
{
    // An earlier parse may have stopped in the middle of a record, so its counters are cleared
    // before the first line is read.
    d_rule = -1;
    d_symbols = 0;
    d_parser = info_parser_type{
        .file_name = "d_info.txt",
        .head = d_head,
        .name_block = d_name,
        .text_block = d_text,
        .version_rule = VERSION_THREE_NUMBERS,
        .index_rule = INDEX_NOT_FALLING,
        .headerless_tags = nullptr,
        .name_of = [](int i) { return d_info[i].name; },
        .set_name_of = [](int i, uint32_t o) { d_info[i].name = o; },
        .start = nullptr,
        .new_record = d_new_record,
        .parse_line = d_line,
        .finish = d_finish,
    };
    return parse_info_file(fp, buf, d_parser);
}
