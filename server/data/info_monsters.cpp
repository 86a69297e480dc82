/*
 * Turns the lines of the race file and the race-ego file into the records of r_info and re_info. A
 * file's alloc function must run before its parse function, which puts the current header and
 * block pointers with a set of callbacks into a parser table and hands it to parse_info_file. The
 * callbacks prepare a record, read one line by its first letter and, for races, add the ghost and
 * settle the wilderness flags at the end. Names become bits and small numbers through lookup
 * tables. Ego lines also share three counters, which restart with each new ego.
 */
#include "data/info_monsters.h"

#include "core/format.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/sockbuf.h"
#include "data/info_alloc.h"
#include "data/monster_flags.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

monster_race_type *r_info = nullptr;
info_header_type *r_head = nullptr;
char *r_name = nullptr;
char *r_text = nullptr;

monster_ego_type *re_info = nullptr;
info_header_type *re_head = nullptr;
char *re_name = nullptr;

// A name's position is the number stored as a blow's method, so HIT is 1 and BITE is 6. Inserting
// or moving a name changes the meaning of every later number. Method 0 is also how r_blow_line
// recognises a free slot, and the closing null is what stops blow_name_index.
const char *const blow_method_names[27] = {
    "*",      "HIT",   "TOUCH",   "PUNCH", "KICK",   "CLAW",  "BITE",    "STING",  "XXX1",
    "BUTT",   "CRUSH", "ENGULF",  "CHARGE", "CRAWL", "DROOL", "SPIT",    "EXPLODE", "GAZE",
    "WAIL",   "SPORE", "XXX4",    "BEG",   "INSULT", "MOAN",  "SHOW",    "WHISPER", nullptr,
};

// Numbered by position like the methods, from "*" at 0 to SEDUCE at 36. The null must stay last,
// since the search has no other bound.
const char *const blow_effect_names[38] = {
    "*",        "HURT",     "POISON",   "UN_BONUS", "UN_POWER", "EAT_GOLD", "EAT_ITEM",
    "EAT_FOOD", "EAT_LITE", "ACID",     "ELEC",     "FIRE",     "COLD",     "BLIND",
    "CONFUSE",  "TERRIFY",  "PARALYZE", "LOSE_STR", "LOSE_INT", "LOSE_WIS", "LOSE_DEX",
    "LOSE_CON", "LOSE_CHR", "LOSE_ALL", "SHATTER",  "EXP_10",   "EXP_20",   "EXP_40",
    "EXP_80",   "DISEASE",  "TIME",     "INSANITY", "HALLU",    "PARASITE", "DISARM",
    "FAMINE",   "SEDUCE",   nullptr,
};

void alloc_r_info()
{
    alloc_info_arrays(r_info, r_head, r_name, &r_text, MAX_R_IDX, INFO_TEXT_BLOCK_SIZE);
}

// Egos have no descriptions, so no text block is allocated. parse_re_info passes a null text_block
// to match.
void alloc_re_info()
{
    alloc_info_arrays(re_info, re_head, re_name, nullptr, MAX_RE_IDX, 0);
}

// ---------------------------------------------------------------------------
// Shared pieces

// The race words in the order every lookup tries them, and the flag words
// of words 4, 5 and 6 (spells and breaths).
static const int race_words[6] = {1, 2, 3, 7, 8, 9};
// Both lists hold word numbers counted from 1, so their users subtract 1 to reach a table or
// array: word 4 sits at index 3. Keeping the lists apart means that a name found only in words 4
// to 6 is refused on an F line.
static const int spell_words[3] = {4, 5, 6};

static uint32_t *race_word(monster_race_type *r, int word)
{
    // The address is returned so that callers can set bits in place. The word must be 1 to 9; word
    // 7 takes words[6], which is flags7.
    uint32_t *words[] = {&r->flags1, &r->flags2, &r->flags3, &r->flags4, &r->flags5,
                         &r->flags6, &r->flags7, &r->flags8, &r->flags9};
    return words[word - 1];
}

// The stored value of a blow name, -1 when the list has no such name.
static int blow_name_index(const char *const *names, const char *name)
{
    // The match is exact, including case. An empty name equals no entry and gives -1, which is how
    // a blow line without an effect gets refused.
    for (int i = 0; names[i]; i++)
        if (std::strcmp(names[i], name) == 0)
            return i;
    return -1;
}

// "1_IN_n": one use in n turns, kept as the percent chance 100 / n. A word
// of that shape with n below 1 has no chance to give and is refused.
// Returns 1 when the word was no such word, 0 when it set the chance, and
// -1 when it must be refused.
static int grab_spell_frequency(const char *word, uint8_t *innate, uint8_t *spell)
{
    int n;
    // A word that does not fit the shape, such as a flag name, falls through to the callers' flag
    // lookup. A fitting one sets both chances alike: 1_IN_4 gives 25, 1_IN_3 gives 33 after
    // integer division, and an n above 100 gives 0.
    if (std::sscanf(word, "1_IN_%d", &n) != 1)
        return 1;
    // This test also keeps the division below from dividing by zero.
    if (n < 1)
        return -1;
    *innate = *spell = (uint8_t)(100 / n);
    return 0;
}

// Logging and returning the code in one call lets a word handler pass the result straight back as
// its own failure.
static int unknown_monster_flag(const char *word)
{
    server_log("Unknown monster flag '%s'.\n", word);
    return PARSE_ERROR_INVALID_FLAG;
}

// The bit of word in one of the given monster flag words, -1 when none
// holds it; *which gets the position of the word in the list.
static int find_monster_flag(const char *word, const int *words, int count, int *which)
{
    // The first word that knows the name wins, so the order of the list decides for a name held by
    // two words. When nothing matches, *which is left unset and callers must test for -1 before
    // using it.
    for (int k = 0; k < count; k++) {
        int bit = flag_bit_of(monster_flag_names[words[k] - 1], word);
        if (bit >= 0) {
            *which = k;
            return bit;
        }
    }
    return -1;
}

// ---------------------------------------------------------------------------
// Races

static info_parser_type r_parser;

// Sets what a race has before its lines are read: a share of 20 for each kind of drop, which an O
// line replaces, and no spell chance until an S line gives a 1_IN_n word.
static void r_new_record(int i)
{
    monster_race_type *r = &r_info[i];
    std::memset(r->drop_share, 20, sizeof r->drop_share);
    r->freq_innate = 0;
    r->freq_spell = 0;
}

// Cuts a blow line "METHOD:EFFECT:DICE" in place after its method: *effect is
// empty when the line has none, *dice null.
static void split_blow_line(char *method, char **effect, char **dice)
{
    *effect = std::strchr(method, ':');
    if (*effect)
        *(*effect)++ = '\0';
    else
        *effect = method + std::strlen(method);
    *dice = std::strchr(*effect, ':');
    if (*dice)
        *(*dice)++ = '\0';
}

// Adds one blow to a race. A slot counts as free while its method is 0, so successive B lines fill
// the slots from the front and no counter is needed; a line that comes when they are full is
// refused.
static int r_blow_line(char *rest, monster_race_type *r)
{
    int slot = 0;
    while (slot < MONSTER_BLOWS && r->blow[slot].method)
        slot++;
    if (slot == MONSTER_BLOWS)
        return PARSE_ERROR_GENERIC;

    // The pieces point into the line buffer itself, which is cut by the split and can't be read as
    // a whole line afterwards.
    char *method = rest, *effect, *dice;
    split_blow_line(method, &effect, &dice);

    int m = blow_name_index(blow_method_names, method);
    int e = blow_name_index(blow_effect_names, effect);
    // Both names are checked before anything is stored, so a refused line leaves the slot free.
    if (m < 0 || e < 0)
        return PARSE_ERROR_GENERIC;
    // Dice are optional for a race. HIT:HURT:3d6 gives 3 and 6, since atoi stops at the d;
    // HIT:HURT:5 gives 5 and 0; HIT:HURT alone gives 0 and 0.
    int n = 0, s = 0;
    if (dice) {
        n = std::atoi(dice);
        const char *d = std::strchr(dice, 'd');
        if (d)
            s = std::atoi(d + 1);
    }
    r->blow[slot].method = (uint8_t)m;
    r->blow[slot].effect = (uint8_t)e;
    r->blow[slot].d_dice = (uint8_t)n;
    r->blow[slot].d_side = (uint8_t)s;
    return 0;
}

// Reads one line into race i, with the data starting at buf + 2, behind the letter and its
// separator. Numeric lines must yield their full count of values before a field is written; the
// values are then cast to the field's width.
static int r_line(char *buf, int i)
{
    monster_race_type *r = &r_info[i];
    switch (buf[0]) {
    case 'G': {
        // Testing the symbol, the separator and the colour letter in this order stops at the end
        // of a short line instead of reading past it.
        if (!buf[2] || !buf[3] || !buf[4])
            return PARSE_ERROR_GENERIC;
        int c = color_letter_to_index(buf[4]);
        if (c < 0)
            return PARSE_ERROR_GENERIC;
        r->d_char = (uint8_t)buf[2];
        r->d_attr = (uint8_t)c;
        return 0;
    }
    case 'I': {
        int speed, hdice, hside, vision, ac, sleep;
        // In 110:5d8:20:30:10 the d separates the number of hit dice from their sides, so the line
        // yields speed 110, 5 dice of 8, vision 20, armour 30 and sleep 10.
        if (std::sscanf(buf + 2, "%d:%dd%d:%d:%d:%d", &speed, &hdice, &hside, &vision, &ac,
                        &sleep) != 6)
            return PARSE_ERROR_GENERIC;
        r->speed = (uint8_t)speed;
        r->hdice = (uint16_t)hdice;
        r->hside = (uint16_t)hside;
        r->vision = (uint8_t)vision;
        r->ac = (int16_t)ac;
        r->sleep = (int16_t)sleep;
        return 0;
    }
    case 'W': {
        int level, rarity, weight;
        long mexp;
        if (std::sscanf(buf + 2, "%d:%d:%d:%ld", &level, &rarity, &weight, &mexp) != 4)
            return PARSE_ERROR_GENERIC;
        // Levels index the 256 levels of the allocation table.
        if (level < 0 || level > 255)
            return PARSE_ERROR_GENERIC;
        r->level = (int16_t)level;
        r->rarity = (uint8_t)rarity;
        // A weight of 0 is stored as 100, so a race read from a W line doesn't end up with weight
        // 0.
        r->weight = weight ? weight : 100;
        r->mexp = (int32_t)mexp;
        r->extra = 0;
        return 0;
    }
    case 'B':
        return r_blow_line(buf + 2, r);
    case 'E': {
        int p[6];
        if (std::sscanf(buf + 2, "%d:%d:%d:%d:%d:%d", &p[0], &p[1], &p[2], &p[3], &p[4], &p[5]) != 6)
            return PARSE_ERROR_GENERIC;
        // The parts are stored first because the test below compares the stored bytes.
        for (int k = 0; k < 6; k++)
            r->body_parts[k] = (uint8_t)p[k];
        // A form with more weapon hands than arms cannot be worn by anyone.
        if (r->body_parts[0] > r->body_parts[2]) {
            char text[80];
            format_to_buffer(text, sizeof text, "monster %d, %d weapon(s), %d arm(s) !", i,
                             (int)r->body_parts[0], (int)r->body_parts[2]);
            quit_program(text);
        }
        return 0;
    }
    case 'O': {
        int p[4];
        if (std::sscanf(buf + 2, "%d:%d:%d:%d", &p[0], &p[1], &p[2], &p[3]) != 4)
            return PARSE_ERROR_GENERIC;
        for (int k = 0; k < 4; k++)
            r->drop_share[k] = (uint8_t)p[k];
        return 0;
    }
    // Each word may belong to a different flag word, so the lookup returns both the bit and the
    // row of race_words, and the bit is added to those already set. Several F lines therefore
    // build up one set of flags.
    case 'F':
        return parse_flag_list(buf + 2, [&](const char *word) {
            int which;
            int bit = find_monster_flag(word, race_words, 6, &which);
            if (bit < 0)
                return unknown_monster_flag(word);
            *race_word(r, race_words[which]) |= 1u << bit;
            return 0;
        });
    // The chance is tried first because 1_IN_n is a value and not a flag name. A result of 1 means
    // the word was something else, and it goes on to the spell words.
    case 'S':
        return parse_flag_list(buf + 2, [&](const char *word) {
            int f = grab_spell_frequency(word, &r->freq_innate, &r->freq_spell);
            // The cast is needed because a lambda with a deduced return type must return the same
            // type, here int, from each return.
            if (f < 0)
                return (int)PARSE_ERROR_GENERIC;
            if (f == 0)
                return 0;
            int which;
            int bit = find_monster_flag(word, spell_words, 3, &which);
            if (bit < 0)
                return unknown_monster_flag(word);
            *race_word(r, spell_words[which]) |= 1u << bit;
            return 0;
        });
    // A description line is accepted so that the file parses, but its text is not kept.
    case 'D':
        return 0;
    default:
        return PARSE_ERROR_UNDEFINED_DIRECTIVE;
    }
}

static const char ghost_name[] = "Nobody, the Undefined Ghost";
static const char ghost_text[] = "It seems strangely familiar...";
// Each block gives the ghost this much room behind what the file used.
constexpr uint32_t GHOST_BLOCK_ROOM = 65;

// The race of player ghosts, whatever the file held in its slot.
static int build_ghost_race()
{
    // The ghost's strings go just behind the space in use, so this has to run after the file's own
    // names are in. With 1000 name bytes used, the name starts at 1001 and the count becomes 1065;
    // the 28 bytes of the name fit well within that.
    uint32_t name_at = r_head->name_bytes_used + 1;
    uint32_t text_at = r_head->text_bytes_used + 1;
    // The sums are made in 64 bits so that they can't wrap. The test comes before any write, so a
    // failure leaves the record and both blocks as they were.
    if ((uint64_t)name_at + GHOST_BLOCK_ROOM > name_block_size ||
        (uint64_t)text_at + GHOST_BLOCK_ROOM > text_block_size)
        return PARSE_ERROR_OUT_OF_MEMORY;

    monster_race_type *r = &r_info[GHOST_RACE];
    // Clearing the whole record first drops any blows, flags or spells the file gave this slot.
    std::memset(r, 0, sizeof *r);
    std::memcpy(r_name + name_at, ghost_name, sizeof ghost_name);
    std::memcpy(r_text + text_at, ghost_text, sizeof ghost_text);
    r->name = (uint16_t)name_at;
    r->text = (uint16_t)text_at;
    r_head->name_bytes_used += GHOST_BLOCK_ROOM;
    r_head->text_bytes_used += GHOST_BLOCK_ROOM;
    r->flags1 = RF1_UNIQUE | RF1_NEVER_BLOW | RF1_NEVER_MOVE;
    r->d_attr = r->x_attr = 1;
    r->d_char = r->x_char = 'G';
    r->hdice = 1;
    r->hside = 1;
    r->mexp = 1;
    return 0;
}

// Completes the flags8 word of one race. It must run exactly once per load, because the first step
// flips a bit and a second run would flip it back.
static void settle_wilderness_flags(monster_race_type *r)
{
    // WILD_EASY belongs to this set but not to easy_wild. A race with WILD_TOO and WILD_EASY and
    // no terrain therefore skips the first rule and gets the five easy terrains, while one with
    // WILD_TOO alone gets the whole set.
    constexpr uint32_t all_wild = RF8_WILD_TOWN | RF8_WILD_EASY | RF8_WILD_SHORE | RF8_WILD_OCEAN |
                                  RF8_WILD_WASTE | RF8_WILD_WOOD | RF8_WILD_VOLCANO | (1u << 8) |
                                  RF8_WILD_MOUNTAIN | RF8_WILD_GRASS | RF8_WILD_SWAMP;
    constexpr uint32_t easy_wild =
        RF8_WILD_TOWN | RF8_WILD_SHORE | RF8_WILD_WASTE | RF8_WILD_GRASS | RF8_WILD_SWAMP;

    // The file marks the races that live only outside; memory marks the others.
    r->flags8 ^= RF8_DUNGEON;
    if ((r->flags8 & RF8_WILD_TOO) && !(r->flags8 & all_wild))
        r->flags8 |= all_wild;
    if ((r->flags8 & RF8_WILD_EASY) && !(r->flags8 & easy_wild))
        r->flags8 |= easy_wild;
}

// The ghost is built before the loop because building it clears its record, which would wipe flags
// already settled. The loop covers the array from 1 up, including slots the file left empty, and
// the index argument isn't needed.
static int r_finish(int)
{
    int err = build_ghost_race();
    if (err)
        return err;
    for (int i = 1; i < MAX_R_IDX; i++)
        settle_wilderness_flags(&r_info[i]);
    return 0;
}

// Needs alloc_r_info first, since the table takes the values that r_head, r_name and r_text have
// now. It is filled anew on each call, so a fresh allocation followed by a fresh parse uses the
// new blocks.
int parse_r_info(FILE *fp, char *buf)
{
    r_parser = info_parser_type{
        .file_name = "r_info.txt",
        .head = r_head,
        .name_block = r_name,
        .text_block = r_text,
        .version_rule = VERSION_ANY,
        .index_rule = INDEX_NOT_FALLING,
        .headerless_tags = nullptr,
        .name_of = [](int i) { return (uint32_t)r_info[i].name; },
        .set_name_of = [](int i, uint32_t o) { r_info[i].name = (uint16_t)o; },
        .start = nullptr,
        .new_record = r_new_record,
        .parse_line = r_line,
        .finish = r_finish,
    };
    return parse_info_file(fp, buf, r_parser);
}

// ---------------------------------------------------------------------------
// Race egos

static info_parser_type re_parser;
// These counters outlive a single line because the B, F and H lines of one ego may be repeated.
// Each is both the number stored so far and the index of the next free slot.
static int re_blows = 0;          // blows given to the current ego
static int re_need_symbols = 0;   // symbols of its F lines
static int re_forbid_symbols = 0; // symbols of its H lines

// The bit of a race flag word, with in *which its row of race_words; -1, and
// a logged line, for a word no row knows.
static int race_flag_bit(const char *word, int *which)
{
    int bit = find_monster_flag(word, race_words, 6, which);
    if (bit < 0)
        unknown_monster_flag(word);
    return bit;
}

int grab_monster_flags(monster_ego_type *ego, const char *word, bool add)
{
    int which;
    int bit = race_flag_bit(word, &which);
    if (bit < 0)
        return 1;
    // add_flags and remove_flags are indexed by word number less 1, with room for the spell words
    // between: a flag of word 7 goes to index 6.
    uint32_t *flags = add ? ego->add_flags : ego->remove_flags;
    flags[race_words[which] - 1] |= 1u << bit;
    return 0;
}

int grab_monster_flags2(monster_ego_type *ego, const char *word, bool need)
{
    int which;
    int bit = race_flag_bit(word, &which);
    if (bit < 0)
        return 1;
    // need_flags and forbid_flags are indexed by the position in race_words instead, so a flag of
    // word 7 goes to index 3. Mixing up the two layouts would set a bit in the wrong word.
    uint32_t *flags = need ? ego->need_flags : ego->forbid_flags;
    flags[which] |= 1u << bit;
    return 0;
}

// The counters and the arrays they index are reset together; otherwise the next ego would continue
// in the slots after the previous one's.
static void re_new_record(int i)
{
    monster_ego_type *e = &re_info[i];
    re_blows = 0;
    re_need_symbols = 0;
    re_forbid_symbols = 0;
    std::memset(e->need_symbols, 0, sizeof e->need_symbols);
    std::memset(e->forbid_symbols, 0, sizeof e->forbid_symbols);
    for (int b = 0; b < MONSTER_BLOWS; b++) {
        e->blow[b].method = 0;
        e->blow[b].effect = 0;
        e->blow[b].d_dice = 0;
        e->blow[b].d_side = 0;
        e->blow_mode[b][0] = 0;
        e->blow_mode[b][1] = 0;
    }
}

// The mode of a modifier character; an unknown one is logged and adds.
static int ego_mode(char c)
{
    switch (c) {
    case '+':
        return EGO_MOD_ADD;
    case '-':
        return EGO_MOD_SUBTRACT;
    case '=':
        return EGO_MOD_SET;
    case '%':
        return EGO_MOD_PERCENT;
    default:
        server_log("Unknown monster ego value modifier %c.\n", c);
        return EGO_MOD_ADD;
    }
}

// A modifier is stored as value * 4 + mode. A value whose packed form does not
// fit the field is refused: false, with a logged line.
static bool packed16(char mode, long value, int16_t *out)
{
    // The limits are -8192 and 8191, a quarter of the field's range, because the value is
    // multiplied by 4 to leave the two lowest bits for the mode. A value of 10 with a plus is
    // stored as 40 + EGO_MOD_ADD.
    if (value < INT16_MIN / 4 || value > INT16_MAX / 4) {
        server_log("value out of range!\n");
        return false;
    }
    *out = (int16_t)(value * 4 + ego_mode(mode));
    return true;
}

// The same packing in 32 bits, for weight and experience, with limits of -536870912 and 536870911.
static bool packed32(char mode, long value, int32_t *out)
{
    if (value < INT32_MIN / 4 || value > INT32_MAX / 4) {
        server_log("value out of range!\n");
        return false;
    }
    *out = (int32_t)(value * 4 + ego_mode(mode));
    return true;
}

// Adds one blow to an ego. The slot comes from re_blows and not from a search for method 0, so a
// blow with the method "*" still takes up a slot.
static int re_blow_line(char *rest, monster_ego_type *e)
{
    if (re_blows >= MONSTER_BLOWS) {
        server_log("no more slots!\n");
        return PARSE_ERROR_GENERIC;
    }
    char *method = rest, *effect, *dice;
    split_blow_line(method, &effect, &dice);

    int m = blow_name_index(blow_method_names, method);
    if (m < 0) {
        server_log("invalid method!\n");
        return PARSE_ERROR_GENERIC;
    }
    int f = blow_name_index(blow_effect_names, effect);
    if (f < 0) {
        server_log("invalid effect!\n");
        return PARSE_ERROR_GENERIC;
    }
    char dice_mode, side_mode;
    int n, s;
    // Unlike a race's, an ego's dice are required, and each number has its own modifier: +2d=6
    // adds to the dice and sets the sides. The modes are stored beside the numbers in blow_mode,
    // not packed into them.
    if (!dice || std::sscanf(dice, "%c%dd%c%d", &dice_mode, &n, &side_mode, &s) != 4) {
        server_log("strange dice!\n");
        return PARSE_ERROR_GENERIC;
    }
    monster_blow_type *b = &e->blow[re_blows];
    b->method = (uint8_t)m;
    b->effect = (uint8_t)f;
    b->d_dice = (uint8_t)n;
    b->d_side = (uint8_t)s;
    e->blow_mode[re_blows][0] = (uint8_t)ego_mode(dice_mode);
    e->blow_mode[re_blows][1] = (uint8_t)ego_mode(side_mode);
    re_blows++;
    return 0;
}

// F and H lines: race flags the race must have (or must not have), and the
// symbols R_CHAR_c it must show (or must not).
static int re_race_condition(char *list, monster_ego_type *e, bool need)
{
    return parse_flag_list(list, [&](const char *word) {
        // The word must have exactly one character after the prefix, so R_CHAR_o stores an o.
        // Anything else, including the bare prefix, is looked up as a race flag.
        if (std::strncmp(word, "R_CHAR_", 7) == 0 && word[7] && !word[8]) {
            int &count = need ? re_need_symbols : re_forbid_symbols;
            // The ego holds ten symbols of each kind.
            if (count >= EGO_SYMBOLS)
                return (int)PARSE_ERROR_GENERIC;
            (need ? e->need_symbols : e->forbid_symbols)[count++] = (uint8_t)word[7];
            return 0;
        }
        return grab_monster_flags2(e, word, need) ? (int)PARSE_ERROR_INVALID_FLAG : 0;
    });
}

// M and O lines: race flags to add or remove; MF_ALL removes every race flag.
static int re_race_change(char *list, monster_ego_type *e, bool add)
{
    return parse_flag_list(list, [&](const char *word) {
        // MF_ALL is special only for removal; on an M line it is looked up like any other name. It
        // fills indexes 0 to 2 and 6 to 8 of remove_flags and leaves the spell words to the T
        // line.
        if (!add && std::strcmp(word, "MF_ALL") == 0) {
            for (int w : race_words)
                e->remove_flags[w - 1] = 0xFFFFFFFFu;
            return 0;
        }
        return grab_monster_flags(e, word, add) ? (int)PARSE_ERROR_INVALID_FLAG : 0;
    });
}

// S and T lines: spells to add (with the 1_IN_n chance) or remove.
static int re_spell_change(char *list, monster_ego_type *e, bool add)
{
    return parse_flag_list(list, [&](const char *word) {
        // The 1_IN_n form is recognised only when adding, and MF_ALL only when removing. Here
        // MF_ALL fills indexes 3 to 5, the spell words.
        if (add) {
            int f = grab_spell_frequency(word, &e->freq_innate, &e->freq_spell);
            if (f < 0)
                return (int)PARSE_ERROR_GENERIC;
            if (f == 0)
                return 0;
        } else if (std::strcmp(word, "MF_ALL") == 0) {
            for (int w : spell_words)
                e->remove_flags[w - 1] = 0xFFFFFFFFu;
            return 0;
        }
        int which;
        int bit = find_monster_flag(word, spell_words, 3, &which);
        if (bit < 0)
            return unknown_monster_flag(word);
        uint32_t *flags = add ? e->add_flags : e->remove_flags;
        flags[spell_words[which] - 1] |= 1u << bit;
        return 0;
    });
}

// Reads one line into ego i. Some letters differ from the race file: O removes race flags here,
// where a race's O line gives its drop shares.
static int re_line(char *buf, int i)
{
    monster_ego_type *e = &re_info[i];
    switch (buf[0]) {
    case 'G': {
        if (!buf[2] || !buf[3] || !buf[4])
            return PARSE_ERROR_GENERIC;
        // A star is stored as 127, for the colour as well as for the symbol, and skips the colour
        // lookup.
        uint8_t colour = 127;
        if (buf[4] != '*') {
            int c = color_letter_to_index(buf[4]);
            if (c < 0)
                return PARSE_ERROR_GENERIC;
            colour = (uint8_t)c;
        }
        e->symbol = buf[2] == '*' ? 127 : (uint8_t)buf[2];
        e->attr = colour;
        return 0;
    }
    case 'I': {
        char m[6];
        int v[6];
        // Each number has a modifier character in front, as in +10:+0d%150:+0:=20:+0, which makes
        // twelve conversions. The fields list below must keep the order of the format.
        if (std::sscanf(buf + 2, "%c%d:%c%dd%c%d:%c%d:%c%d:%c%d", &m[0], &v[0], &m[1], &v[1],
                        &m[2], &v[2], &m[3], &v[3], &m[4], &v[4], &m[5], &v[5]) != 12)
            return PARSE_ERROR_GENERIC;
        int16_t *fields[6] = {&e->speed_mod,  &e->hdice_mod, &e->hside_mod,
                              &e->vision_mod, &e->ac_mod,    &e->sleep_mod};
        for (int k = 0; k < 6; k++)
            if (!packed16(m[k], v[k], fields[k]))
                return PARSE_ERROR_GENERIC;
        return 0;
    }
    case 'W': {
        char lm, wm, xm, last;
        int level, rarity, weight;
        long mexp;
        // The rarity is the one number without a modifier, and a final letter is required: B sets
        // before, any other letter clears it.
        if (std::sscanf(buf + 2, "%c%d:%d:%c%d:%c%ld:%c", &lm, &level, &rarity, &wm, &weight, &xm,
                        &mexp, &last) != 8)
            return PARSE_ERROR_GENERIC;
        if (!packed16(lm, level, &e->level_mod) || !packed32(wm, weight, &e->weight_mod) ||
            !packed32(xm, mexp, &e->mexp_mod))
            return PARSE_ERROR_GENERIC;
        e->rarity = (int16_t)rarity;
        e->before = last == 'B' ? 1 : 0;
        return 0;
    }
    case 'B':
        return re_blow_line(buf + 2, e);
    case 'F':
        return re_race_condition(buf + 2, e, true);
    case 'H':
        return re_race_condition(buf + 2, e, false);
    case 'M':
        return re_race_change(buf + 2, e, true);
    case 'O':
        return re_race_change(buf + 2, e, false);
    case 'S':
        return re_spell_change(buf + 2, e, true);
    case 'T':
        return re_spell_change(buf + 2, e, false);
    default:
        return PARSE_ERROR_UNDEFINED_DIRECTIVE;
    }
}

int parse_re_info(FILE *fp, char *buf)
{
    re_blows = re_need_symbols = re_forbid_symbols = 0;
    re_parser = info_parser_type{
        .file_name = "re_info.txt",
        .head = re_head,
        .name_block = re_name,
        .text_block = nullptr,
        .version_rule = VERSION_ANY,
        .index_rule = INDEX_NOT_FALLING,
        .headerless_tags = nullptr,
        .name_of = [](int i) { return re_info[i].name; },
        .set_name_of = [](int i, uint32_t o) { re_info[i].name = o; },
        .start = nullptr,
        .new_record = re_new_record,
        .parse_line = re_line,
        .finish = nullptr,
    };
    return parse_info_file(fp, buf, re_parser);
}
