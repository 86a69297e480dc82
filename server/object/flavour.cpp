/*
 * Deals each world its random looks for unidentified items and tracks what a player knows of them.
 * The seeded shuffle reorders the tables of names and colours and composes scroll titles, then
 * marks the object kinds that are shown by flavour. The visuals reset runs after that, since it
 * copies the dealt colours into the kinds. An item's flavour is found by its class number (tval)
 * and by its sval as an index into the table of that class. The closing functions record and
 * answer, per player, whether a kind is recognised and whether a single object is fully known.
 */
#include "object/flavour.h"

#include "core/intern.h"
#include "core/log.h"
#include "core/rand.h"
#include "data/info_terrain.h"
#include "monster/monster_race.h"
#include "object/artifact.h"
#include "object/object_flag_bits.h"
#include "object/object_kind.h"
#include "player/player.h"

#include <cstring>

// Must be set before init_object_flavours runs. The same seed gives the same looks only while
// table contents, table order and the order of random draws stay unchanged.
uint32_t flavour_seed;

// Initial order; the shuffle at start-up rearranges them.
flavour_type mushroom_flavours[20] = {
    {"Blue", 6},
    {"Black", 8},
    {"Black Spotted", 8},
    {"Brown", 7},
    {"Dark Blue", 6},
    {"Dark Green", 5},
    {"Dark Red", 4},
    {"Yellow", 11},
    {"Furry", 9},
    {"Green", 5},
    {"Grey", 2},
    {"Light Blue", 14},
    {"Light Green", 13},
    {"Violet", 10},
    {"Red", 4},
    {"Slimy", 2},
    {"Tan", 15},
    {"White", 1},
    {"White Spotted", 1},
    {"Wrinkled", 7},
};

// The order here feeds the shuffle, so moving an entry changes what a given seed deals. The first
// four entries stay in place: class 71 svals 0 to 3 are Clear, Light Brown, Icky Green and
// Phosphorescent.
flavour_type potion_flavours[68] = {
    {"Clear", 1},
    {"Light Brown", 15},
    {"Icky Green", 5},
    {"Phosphorescent", 25},
    {"Azure", 14},
    {"Blue", 6},
    {"Blue Speckled", 6},
    {"Black", 8},
    {"Brown", 7},
    {"Brown Speckled", 7},
    {"Bubbling", 9},
    {"Chartreuse", 13},
    {"Cloudy", 1},
    {"Copper Speckled", 15},
    {"Crimson", 4},
    {"Cyan", 14},
    {"Dark Blue", 6},
    {"Dark Green", 5},
    {"Dark Red", 4},
    {"Gold Speckled", 11},
    {"Green", 5},
    {"Green Speckled", 5},
    {"Grey", 2},
    {"Grey Speckled", 2},
    {"Hazy", 9},
    {"Indigo", 10},
    {"Light Blue", 14},
    {"Light Green", 13},
    {"Magenta", 4},
    {"Metallic Blue", 6},
    {"Metallic Red", 4},
    {"Metallic Green", 5},
    {"Metallic Purple", 10},
    {"Misty", 9},
    {"Orange", 3},
    {"Orange Speckled", 3},
    {"Pink", 12},
    {"Pink Speckled", 12},
    {"Puce", 10},
    {"Purple", 10},
    {"Purple Speckled", 10},
    {"Red", 4},
    {"Red Speckled", 4},
    {"Silver Speckled", 9},
    {"Smoky", 8},
    {"Tangerine", 3},
    {"Violet", 10},
    {"Vermilion", 4},
    {"White", 1},
    {"Yellow", 11},
    {"Violet Speckled", 10},
    {"Pungent", 12},
    {"Clotted Red", 4},
    {"Viscous Pink", 12},
    {"Oily Yellow", 11},
    {"Gloopy Green", 5},
    {"Shimmering", 16},
    {"Coagulated Crimson", 4},
    {"Yellow Speckled", 11},
    {"Gold", 11},
    {"Manly", 15},
    {"Stinking", 7},
    {"Oily Black", 8},
    {"Ichor", 4},
    {"Ivory White", 1},
    {"Sky Blue", 14},
    {"Beige", 15},
    {"Whirling", 9},
};

// Also the source of the rod table, which is copied from the front of this one. It must therefore
// hold at least ROD_FLAVOURS entries.
flavour_type wand_flavours[39] = {
    {"Aluminium", 14},
    {"Cast Iron", 8},
    {"Chromium", 1},
    {"Copper", 7},
    {"Gold", 11},
    {"Iron", 2},
    {"Magnesium", 9},
    {"Molybdenum", 9},
    {"Nickel", 9},
    {"Rusty", 4},
    {"Silver", 9},
    {"Steel", 9},
    {"Tin", 9},
    {"Titanium", 1},
    {"Tungsten", 1},
    {"Zirconium", 9},
    {"Zinc", 9},
    {"Aluminium-Plated", 14},
    {"Copper-Plated", 15},
    {"Gold-Plated", 11},
    {"Nickel-Plated", 15},
    {"Silver-Plated", 9},
    {"Steel-Plated", 9},
    {"Tin-Plated", 9},
    {"Zinc-Plated", 9},
    {"Mithril-Plated", 14},
    {"Mithril", 14},
    {"Runed", 7},
    {"Bronze", 15},
    {"Brass", 15},
    {"Platinum", 1},
    {"Lead", 2},
    {"Lead-Plated", 2},
    {"Ivory", 1},
    {"Adamantite", 10},
    {"Uridium", 12},
    {"Long", 14},
    {"Short", 6},
    {"Hexagonal", 4},
};

// Two thirds of these share colour 15, so staffs are told apart mainly by name.
flavour_type staff_flavours[36] = {
    {"Aspen", 15},
    {"Balsa", 15},
    {"Banyan", 15},
    {"Birch", 15},
    {"Cedar", 15},
    {"Cottonwood", 15},
    {"Cypress", 15},
    {"Dogwood", 15},
    {"Elm", 15},
    {"Eucalyptus", 15},
    {"Hemlock", 15},
    {"Hickory", 15},
    {"Ironwood", 7},
    {"Locust", 15},
    {"Mahogany", 7},
    {"Maple", 15},
    {"Mulberry", 15},
    {"Oak", 15},
    {"Pine", 15},
    {"Redwood", 4},
    {"Rosewood", 4},
    {"Spruce", 15},
    {"Sycamore", 15},
    {"Teak", 15},
    {"Walnut", 7},
    {"Mistletoe", 5},
    {"Hawthorn", 15},
    {"Bamboo", 15},
    {"Silver", 9},
    {"Runed", 7},
    {"Golden", 11},
    {"Ashen", 2},
    {"Gnarled", 7},
    {"Ivory", 9},
    {"Willow", 15},
    {"Cryptomeria", 15},
};

flavour_type ring_flavours[62] = {
    {"Alexandrite", 5},
    {"Amethyst", 10},
    {"Aquamarine", 14},
    {"Azurite", 14},
    {"Beryl", 13},
    {"Bloodstone", 4},
    {"Calcite", 1},
    {"Carnelian", 4},
    {"Corundum", 2},
    {"Diamond", 1},
    {"Emerald", 5},
    {"Fluorite", 13},
    {"Garnet", 4},
    {"Granite", 8},
    {"Jade", 13},
    {"Jasper", 7},
    {"Lapis Lazuli", 6},
    {"Malachite", 5},
    {"Marble", 1},
    {"Moonstone", 9},
    {"Onyx", 12},
    {"Opal", 9},
    {"Pearl", 1},
    {"Quartz", 9},
    {"Quartzite", 9},
    {"Rhodonite", 12},
    {"Ruby", 4},
    {"Sapphire", 6},
    {"Tiger Eye", 11},
    {"Topaz", 11},
    {"Turquoise", 14},
    {"Zircon", 15},
    {"Platinum", 1},
    {"Bronze", 15},
    {"Gold", 11},
    {"Obsidian", 8},
    {"Silver", 9},
    {"Tortoise Shell", 5},
    {"Mithril", 14},
    {"Jet", 8},
    {"Engagement", 11},
    {"Adamantite", 10},
    {"Wire", 7},
    {"Dilithium", 9},
    {"Bone", 1},
    {"Wooden", 7},
    {"Spikard", 6},
    {"Serpent", 5},
    {"Wedding", 11},
    {"Double", 3},
    {"Plain", 11},
    {"Brass", 3},
    {"Scarab", 13},
    {"Shining", 11},
    {"Rusty", 4},
    {"Transparent", 1},
    {"Copper", 7},
    {"Black Opal", 8},
    {"Nickel", 9},
    {"Glass", 1},
    {"Fluorspar", 6},
    {"Agate", 9},
};

// A name need not be unique: Sapphire appears with colour 6 and again with colour 21, so two
// amulet kinds can share a name and differ only in colour.
flavour_type amulet_flavours[41] = {
    {"Amber", 11},
    {"Driftwood", 15},
    {"Coral", 1},
    {"Agate", 9},
    {"Ivory", 1},
    {"Obsidian", 8},
    {"Bone", 1},
    {"Brass", 3},
    {"Bronze", 15},
    {"Pewter", 2},
    {"Tortoise Shell", 5},
    {"Golden", 11},
    {"Azure", 14},
    {"Crystal", 14},
    {"Silver", 9},
    {"Copper", 15},
    {"Amethyst", 10},
    {"Mithril", 14},
    {"Sapphire", 6},
    {"Dragon Tooth", 9},
    {"Carved Oak", 7},
    {"Sea Shell", 14},
    {"Flint Stone", 2},
    {"Ruby", 4},
    {"Scarab", 13},
    {"Origami Paper", 1},
    {"Meteoric Iron", 8},
    {"Platinum", 9},
    {"Glass", 1},
    {"Beryl", 13},
    {"Malachite", 5},
    {"Adamantite", 10},
    {"Mother-of-pearl", 9},
    {"Runed", 7},
    {"Sandalwood", 9},
    {"Emerald", 5},
    {"Aquamarine", 14},
    {"Sapphire", 21},
    {"Glimmer-Stone", 25},
    {"Ebony", 8},
    {"Meerschaum", 9},
};

// No entry is longer than four letters, so a word of two syllables has at most eight. The title
// builder relies on this: the first word fits into an empty title, and a word fits its buffer with
// room to spare.
static const char *const scroll_syllables[164] = {
    "a", "ab", "ag", "aks", "ala", "an", "ankh", "app", "arg", "arze", "ash", "aus",
    "ban", "bar", "bat", "bek", "bie", "bin", "bit", "bjor", "blu", "bot", "bu", "byt",
    "comp", "con", "cos", "cre", "dalf", "dan", "den", "der", "doe", "dok", "eep", "el",
    "eng", "er", "ere", "erk", "esh", "evs", "fa", "fid", "flit", "for", "fri", "fu",
    "gan", "gar", "glen", "gop", "gre", "ha", "he", "hyd", "i", "ing", "ion", "ip",
    "ish", "it", "ite", "iv", "jo", "kho", "kli", "klis", "la", "lech", "man", "mar",
    "me", "mi", "mic", "mik", "mon", "mung", "mur", "nag", "nej", "nelg", "nep", "ner",
    "nes", "nis", "nih", "nin", "o", "od", "ood", "org", "orn", "ox", "oxy", "pay",
    "pet", "ple", "plu", "po", "pot", "prok", "re", "rea", "rhov", "ri", "ro", "rog",
    "rok", "rol", "sa", "san", "sat", "see", "sef", "seh", "shu", "ski", "sna", "sne",
    "snik", "sno", "so", "sol", "sri", "sta", "sun", "ta", "tab", "tem", "ther", "ti",
    "tox", "trol", "tue", "turs", "u", "ulk", "um", "un", "uni", "ur", "val", "viv",
    "vly", "vom", "wah", "wed", "werg", "wex", "whon", "wun", "x", "yerg", "yp", "zun",
    "tri", "blaa", "jah", "bul", "on", "foo", "ju", "xuxu",
};
// Empty until init_object_flavours copies the wand entries in, which is why a name read earlier
// can be null.
flavour_type rod_flavours[ROD_FLAVOURS];
char scroll_titles[SCROLL_TITLES][SCROLL_TITLE_SIZE];
uint8_t scroll_title_colours[SCROLL_TITLES];
// Display colour per object class, indexed by tval and filled by reset_object_visuals. It does not
// depend on the flavours.
uint8_t tval_colour_table[128];


// Swaps entries in place and leaves those before first untouched. With n = 68 and first = 4 it
// makes 64 draws and moves only entries 4 to 67.
static void shuffle(flavour_type *table, int n, int first)
{
    for (int i = first; i < n; i++) {
        // The partner comes from the whole range at each step, not just from the entries still to
        // be visited. Drawing it another way would deal different flavours for the same seed.
        int j = first + rand_int(n - first);
        flavour_type t = table[i];
        table[i] = table[j];
        table[j] = t;
    }
}

// A title is remade while an earlier one starts with the same four
// characters; the bound keeps a poor syllable draw from holding start-up.
constexpr int SCROLL_TITLE_TRIES = 1000;

// Builds each title from random words until the next word no longer fits, then checks it against
// the titles made before it. It has to run inside the seeded block of init_object_flavours,
// because the number of draws varies with word lengths and clashes.
static void make_scroll_titles()
{
    for (int s = 0; s < SCROLL_TITLES; s++) {
        for (int tries = 0;; tries++) {
            char buf[64];
            buf[0] = '\0';
            size_t len = 0;
            for (;;) {
                char word[32];
                word[0] = '\0';
                // Draws 30 to 99 give two syllables and 0 to 29 give one, so about 70 words in 100
                // have two.
                int syllables = rand_int(100) > 29 ? 2 : 1;
                for (int q = 0; q < syllables; q++)
                    std::strcat(word, scroll_syllables[rand_int(SCROLL_SYLLABLES)]);
                // The 1 counts the space put before each word. With room for 15 characters, "ab"
                // and "foo" bring len to 7; an eight-letter word would make 16, so it is dropped
                // and the title ends as "ab foo". The draws spent on the dropped word still
                // advance the random sequence.
                if (len + 1 + std::strlen(word) > SCROLL_TITLE_SIZE - 1)
                    break;
                buf[len++] = ' ';
                std::strcpy(buf + len, word);
                len += std::strlen(word);
            }
            // The loop above keeps len within the 15 characters a title holds.
            size_t title_len = len ? len - 1 : 0;
            if (title_len > SCROLL_TITLE_SIZE - 1)
                title_len = SCROLL_TITLE_SIZE - 1;
            // Every word was stored with a space in front, so copying from buf + 1 drops the
            // leading one. That is also why title_len is len - 1.
            std::memcpy(scroll_titles[s], buf + 1, title_len);
            scroll_titles[s][title_len] = '\0';
            bool clash = false;
            for (int e = 0; e < s && !clash; e++)
                clash = !std::strncmp(scroll_titles[e], scroll_titles[s], 4);
            if (!clash)
                break;
            // On the last permitted try the clashing title stays in place and is used, so two
            // scrolls may then begin alike. Start-up goes on with only a log line.
            if (tries + 1 >= SCROLL_TITLE_TRIES) {
                server_log("Scroll title %d keeps starting like an earlier one; keeping \"%s\".\n",
                           s, scroll_titles[s]);
                break;
            }
        }
        scroll_title_colours[s] = 1;
    }
}

// The size of the flavour table a class reads by sval, 0 for classes
// without one.
static int flavour_table_size(int tval, int sval)
{
    switch (tval) {
    case 40: return AMULET_FLAVOURS;
    case 45: return RING_FLAVOURS;
    case 55: return STAFF_FLAVOURS;
    case 65: return WAND_FLAVOURS;
    case 66: return ROD_FLAVOURS;
    case 70: return SCROLL_TITLES;
    case 71: return POTION_FLAVOURS;
    case 72: return POTION_FLAVOURS - 4; // colours are read at sval + 4
    // Sval 50 has a fixed look and no table entry. The bound of 256 just lets it pass the range
    // checks, so any code that indexes mushroom_flavours must handle 50 first.
    case 80: return sval == 50 ? 256 : MUSHROOM_FLAVOURS;
    default: return 0;
    }
}

// Before the flavours are dealt out a table's names are still empty.
static const char *name_or_empty(const char *name) { return name ? name : ""; }

// Gives an empty string, never null, for a class without flavours or an sval outside its table; a
// mushroom with sval 25 is such a case. The pointer leads into the shared tables, so callers must
// not free it.
const char *flavour_name(int tval, int sval)
{
    if (sval < 0 || sval >= flavour_table_size(tval, sval))
        return "";
    switch (tval) {
    case 40: return name_or_empty(amulet_flavours[sval].name);
    case 45: return name_or_empty(ring_flavours[sval].name);
    case 55: return name_or_empty(staff_flavours[sval].name);
    case 65: return name_or_empty(wand_flavours[sval].name);
    case 66: return name_or_empty(rod_flavours[sval].name);
    case 70: return scroll_titles[sval];
    case 71:
    case 72: return name_or_empty(potion_flavours[sval].name);
    case 80: return sval == 50 ? "Shimmering" : name_or_empty(mushroom_flavours[sval].name);
    default: return "";
    }
}

// Decides by class and sval alone, without checking that the table reaches that far. Mushrooms
// above sval 50 get true here, and init_object_flavours then clears their flag because the table
// ends at 20.
static bool kind_flavoured_by_class(int tval, int sval)
{
    switch (tval) {
    case 70:
        // The titles cover the first SCROLL_TITLES scrolls; the veil of sleep
        // came after them and is always shown by its own name.
        return sval != SV_SCROLL_SLEEP_VEIL;
    case 40: case 45: case 55: case 65: case 66: case 71: case 72:
        return true;
    case 80:
        return sval < 20 || sval > 49;
    default:
        return false;
    }
}

// Meant to run once per start: a second call would shuffle tables that are already shuffled and
// give other looks for the same seed. The kinds should be loaded beforehand, since without k_info
// the tables are dealt but no kind gets its flags.
void init_object_flavours()
{
    {
        // All the shuffles and the scroll titles draw from one sequence for this seed. Adding,
        // removing or reordering a step changes the result of every step after it.
        rand_quick_guard quick(flavour_seed);
        // Has to come before the wands are shuffled, so that rods start from the initial order.
        // The two tables are then shuffled separately, and a rod and a wand of equal sval usually
        // look different.
        std::memcpy(rod_flavours, wand_flavours, sizeof rod_flavours);
        shuffle(ring_flavours, RING_FLAVOURS, 0);
        shuffle(amulet_flavours, AMULET_FLAVOURS, 0);
        shuffle(staff_flavours, STAFF_FLAVOURS, 0);
        shuffle(wand_flavours, WAND_FLAVOURS, 0);
        shuffle(rod_flavours, ROD_FLAVOURS, 0);
        shuffle(mushroom_flavours, MUSHROOM_FLAVOURS, 0);
        // The first four potions keep their looks in every world.
        shuffle(potion_flavours, POTION_FLAVOURS, 4);
        make_scroll_titles();
    }

    if (!k_info)
        return;
    for (int k = 1; k < max_k_idx && k < MAX_K_IDX; k++) {
        object_kind_type *kind = &k_info[k];
        // A kind without a name is an unused slot; its flags are left as they were.
        if (!kind->name_offset)
            continue;
        kind->flavoured = kind_flavoured_by_class(kind->tval, kind->sval);
        // A flavoured kind whose sval lies beyond its class's table would
        // read past it; such a kind is shown by its own name instead.
        if (kind->flavoured && kind->sval >= flavour_table_size(kind->tval, kind->sval)) {
            server_log("Object kind %d (tval %d, sval %d) has no flavour of its class; it is "
                       "shown unflavoured.\n",
                       k, kind->tval, kind->sval);
            kind->flavoured = 0;
        }
        // An easily known kind needs no identification of the single item: object_known_to accepts
        // a plain one as soon as the player is aware of the kind.
        switch (kind->tval) {
        case 1: case 2: case 3: case 4: case 5: case 8: case 9: case 10: case 11: case 66:
        case 67: case 70: case 71: case 72: case 77: case 80: case 99: case 104: case 105:
            kind->easy_known = 1;
            break;
        // In these classes it differs from kind to kind, so the kind's own flag decides.
        case 39: case 40: case 45:
            kind->easy_known = (kind->flags3 & TR3_EASY_KNOW) ? 1 : 0;
            break;
        default:
            kind->easy_known = 0;
            break;
        }
    }
}

// Expects the flavours to be dealt already. An sval beyond the table falls back to the kind's
// default colour, or to 1 when that is 0, so no table is read past its end.
static uint8_t flavour_colour(const object_kind_type *kind)
{
    int sval = kind->sval;
    if (sval >= flavour_table_size(kind->tval, sval))
        return kind->default_colour ? kind->default_colour : 1;
    switch (kind->tval) {
    case 40: return amulet_flavours[sval].colour;
    case 45: return ring_flavours[sval].colour;
    case 55: return staff_flavours[sval].colour;
    case 65: return wand_flavours[sval].colour;
    case 66: return rod_flavours[sval].colour;
    case 70: return scroll_title_colours[sval];
    case 71: return potion_flavours[sval].colour;
    // Skips the four fixed potion looks: sval 0 takes the colour of entry 4. The table size for
    // this class is four smaller, which keeps sval + 4 inside the table.
    case 72: return potion_flavours[sval + 4].colour;
    case 80: return sval == 50 ? 16 : mushroom_flavours[sval].colour;
    default: return kind->default_colour ? kind->default_colour : 1;
    }
}

static uint8_t tval_colour(int tval)
{
    switch (tval) {
    case 5: case 7: case 20: case 36: case 37: case 38:
        return 2;
    case 16: case 17: case 18: case 30: case 31: case 32: case 33: case 34: case 35: case 55:
    case 80:
        return 15;
    case 19:
        return 7;
    case 21: case 22: case 23: case 24: case 66:
        return 9;
    case 39: case 77:
        return 11;
    case 40:
        return 3;
    case 45:
        return 4;
    case 52:
        return 10;
    case 65:
        return 13;
    case 71: case 72: case 111:
        return 14;
    default:
        return 1;
    }
}

// Puts terrain, objects and monsters back to their default looks, with flavoured kinds taking
// their dealt colour. It only copies, so it can be repeated, but it must follow
// init_object_flavours. A table that is not loaded is skipped.
void reset_object_visuals()
{
    if (f_info)
        for (int f = 0; f < MAX_F_IDX; f++) {
            f_info[f].current_color = f_info[f].default_color;
            f_info[f].current_symbol = f_info[f].default_symbol;
        }
    if (k_info)
        for (int k = 0; k < MAX_K_IDX; k++) {
            object_kind_type *kind = &k_info[k];
            uint8_t colour = kind->flavoured ? flavour_colour(kind)
                                             : (kind->default_colour ? kind->default_colour : 1);
            kind->colour = kind->colour2 = colour;
            kind->symbol = kind->symbol2 = kind->default_symbol;
        }
    if (r_info)
        for (int r = 0; r < MAX_R_IDX; r++) {
            r_info[r].x_attr = r_info[r].d_attr;
            r_info[r].x_char = r_info[r].d_char;
        }
    for (int t = 0; t < 128; t++)
        tval_colour_table[t] = tval_colour(t);
}

// Compared as whole strings, so a note such as "good sword" does not count as a sensing word.
static const char *const sensing_words[] = {
    "bad", "cursed", "broken", "good", "average", "excellent", "worthless", "special", "terrible",
};

// Marks the object identified and, for an artifact, updates the shared artifact record too. The
// player's awareness of the kind is not touched here; that is mark_kind_aware's part.
void mark_object_known(object_type *o_ptr)
{
    // Only a sensed object can lose its note, so "good" written on an unsensed one stays. This
    // test must come before IDENT_SENSED is cleared below.
    if (o_ptr->note && (o_ptr->ident & IDENT_SENSED)) {
        const char *note = interned_string(o_ptr->note);
        for (const char *word : sensing_words)
            if (note && !std::strcmp(note, word)) {
                o_ptr->note = 0;
                break;
            }
    }
    o_ptr->ident &= (uint8_t)~(IDENT_SENSED | IDENT_EMPTY);
    o_ptr->ident |= IDENT_KNOWN;
    if (o_ptr->name1 >= 1 && o_ptr->name1 <= 254 && a_info) {
        artifact_type *a = &a_info[o_ptr->name1];
        // Raises the value only from 0; one that is already set is kept.
        if (!a->existing)
            a->existing = 1;
        a->known = 1;
    }
}

// Valid indexes run from 1 to MAX_PLAYERS - 1. The slot itself may be empty, so callers must check
// for null either way.
static player_type *player_of(int Ind)
{
    if (Ind < 1 || Ind >= MAX_PLAYERS)
        return nullptr;
    return Players_real[Ind];
}

static bool kind_index_valid(int k_idx)
{
    return k_idx >= 0 && k_idx < MAX_K_IDX;
}

void mark_kind_aware(int Ind, const object_type *o_ptr)
{
    player_type *p = player_of(Ind);
    if (p && kind_index_valid(o_ptr->k_idx))
        p->obj_aware[o_ptr->k_idx] = 1;
}

void mark_kind_tried(int Ind, const object_type *o_ptr)
{
    player_type *p = player_of(Ind);
    if (p && kind_index_valid(o_ptr->k_idx))
        p->obj_tried[o_ptr->k_idx] = 1;
}

// Index 0 stands for no particular player and counts as aware of everything, whereas an invalid
// player or kind index gives false.
bool object_aware_to(int Ind, const object_type *o_ptr)
{
    if (!Ind)
        return true;
    player_type *p = player_of(Ind);
    if (!p || !kind_index_valid(o_ptr->k_idx))
        return false;
    return p->obj_aware[o_ptr->k_idx];
}

// The object's own IDENT_KNOWN flag holds for every viewer. Without it, index 0 gets false here,
// although object_aware_to answers true for it.
bool object_known_to(int Ind, const object_type *o_ptr)
{
    if (o_ptr->ident & IDENT_KNOWN)
        return true;
    if (!Ind || !k_info || o_ptr->k_idx < 1 || o_ptr->k_idx >= MAX_K_IDX)
        return false;
    // An object with name1, name2 or name2b set must be identified itself, even if its kind is
    // easily known and the player is aware of it.
    return k_info[o_ptr->k_idx].easy_known && object_aware_to(Ind, o_ptr) && !o_ptr->name1 &&
           !o_ptr->name2 && !o_ptr->name2b;
}
