// The numbers the code names tie to the records of the library tree: each
// named feature, object class and subtype, monster race, store, artifact and
// ego is the record of that name in lib/game, each named flag bit carries the
// flag name the data files give that bit, and each race and class number is
// the row of that name in the race and class tables.
#include "data/info_objects.h"
#include "data/info_terrain.h"
#include "data/monster_flags.h"
#include "monster/monster_race.h"
#include "object/artifact.h"
#include "object/ego.h"
#include "object/object_flag_bits.h"
#include "object/store.h"
#include "object/tval.h"
#include "player/player.h"
#include "player/race_class.h"
#include "support/fixtures.h"
#include "world/feature.h"
#include "world/worldpos.h"

#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <utility>

namespace {

// The N: lines of a data file, by index.
std::map<int, std::string> record_names(const std::string &file)
{
    // "N:12:open door" is stored as 12 and "open door". The name runs from the second colon to the
    // end of the line, so further colons stay part of it. If an index occurs twice, the later name
    // replaces the earlier one.
    std::map<int, std::string> out;
    std::istringstream in(read_file(source_dir() + "/lib/game/" + file));
    std::string l;
    while (std::getline(in, l)) {
        // Searching backwards from position 0 can match only at the start of the line, so this is
        // a test for the prefix.
        if (l.rfind("N:", 0) != 0)
            continue;
        // The search starts at 2 to step over the colon of the tag itself. A line without a second
        // colon is left out of the map.
        size_t colon = l.find(':', 2);
        if (colon != std::string::npos)
            out[std::atoi(l.c_str() + 2)] = l.substr(colon + 1);
    }
    return out;
}

// The object kinds by (tval, sval): the name of the N: line before each I: line.
std::map<std::pair<int, int>, std::string> kind_names()
{
    // emplace keeps the entry that is already there, so when two kinds share a pair the first name
    // stands, the opposite of what record_names does.
    std::map<std::pair<int, int>, std::string> out;
    std::istringstream in(read_file(source_dir() + "/lib/game/k_info.txt"));
    // name lives outside the loop because it has to last from an N: line to the I: line below it.
    // The order of the lines in the file is thus what links a name to its numbers.
    std::string l, name;
    while (std::getline(in, l)) {
        if (l.rfind("N:", 0) == 0) {
            name = l.substr(l.find(':', 2) + 1);
        } else if (l.rfind("I:", 0) == 0) {
            // Only the first two numbers after the tag matter: "I:21:1:0" is filed under (21, 1).
            // A line that does not yield both is passed over.
            int tval = 0, sval = 0;
            if (std::sscanf(l.c_str(), "I:%d:%d", &tval, &sval) == 2)
                out.emplace(std::make_pair(tval, sval), name);
        }
    }
    return out;
}

// One row of a table: the constant's own spelling, used in failure messages, then its value, then
// the exact name expected at that number.
struct named_number {
    const char *code_name;
    int number;
    const char *record;
};

// One row of the flag table. names holds the address of the table for the word the bit belongs to,
// since the same bit stands for different flags in different words.
struct named_bit {
    const char *code_name;
    uint32_t bit;
    const flag_name_table *names;
    const char *flag;
};

// Bit n of a word, -1 when the value is not a single bit.
int bit_index(uint32_t v)
{
    // 0x10 gives 4. Zero and sums of bits such as 0x11 match no step and fall through to -1. The
    // unsigned 1u is needed for bit 31, which does not fit a signed int.
    for (int n = 0; n < 32; n++)
        if (v == (1u << n))
            return n;
    return -1;
}

// #name turns the argument into text before it is expanded, while the second name gives its value,
// so NUMBER(FEAT_TREE, "tree") becomes {"FEAT_TREE", FEAT_TREE, "tree"}. Text and value come from
// one argument and cannot drift apart.
#define NUMBER(name, record) {#name, name, record}
// The macro takes the table's address itself, so a row passes the table by name. For an element
// such as monster_flag_names[6] the index binds first and & applies to that one table.
#define BIT(name, table, flag) {#name, name, &table, flag}

} // namespace

TEST(NamedNumbers, FeaturesAreTheRecordsOfTheirName)
{
    // Each row pairs a constant with the full text of its N: line. A change to either the number
    // or the wording in f_info.txt has to be matched here, or in the header the constant comes
    // from.
    const named_number features[] = {
        NUMBER(FEAT_NONE, "unknown grid"),
        NUMBER(FEAT_FLOOR, "open floor"),
        NUMBER(FEAT_FOUNTAIN, "fountain"),
        NUMBER(FEAT_GLYPH, "glyph of warding"),
        NUMBER(FEAT_OPEN_DOOR, "open door"),
        NUMBER(FEAT_BROKEN_DOOR, "broken door"),
        NUMBER(FEAT_UP_STAIR, "up staircase"),
        NUMBER(FEAT_DOWN_STAIR, "down staircase"),
        NUMBER(FEAT_SHAFT_UP, "shaft leading up"),
        NUMBER(FEAT_SHAFT_DOWN, "shaft leading down"),
        NUMBER(FEAT_DRY_FOUNTAIN, "dry fountain"),
        NUMBER(FEAT_HOUSE_DOOR_OPEN, "opened house door"),
        NUMBER(FEAT_CROP_ROW, "crop row"),
        NUMBER(FEAT_CROP_FIELD, "crop field"),
        NUMBER(FEAT_SIGNPOST, "signpost"),
        NUMBER(FEAT_BORDER, "permanent border wall"),
        NUMBER(FEAT_DWELLING_WALL, "dwelling wall"),
        NUMBER(FEAT_BRIDGE, "bridge"),
        NUMBER(FEAT_HOUSE_DOOR, "house door"),
        NUMBER(FEAT_HOUSE_WALL, "house wall"),
        NUMBER(FEAT_CLOSED_DOOR, "closed door"),
        NUMBER(FEAT_LOCKED_DOOR, "door with a flimsy lock"),
        NUMBER(FEAT_STUCK_DOOR, "sticking door"),
        NUMBER(FEAT_DOOR_LAST, "sealed door"),
        NUMBER(FEAT_SECRET_DOOR, "secret door"),
        NUMBER(FEAT_RUBBLE, "pile of rubble"),
        NUMBER(FEAT_MAGMA, "magma vein"),
        NUMBER(FEAT_QUARTZ, "quartz vein"),
        NUMBER(FEAT_GRANITE, "granite wall"),
        NUMBER(FEAT_WALL_INNER, "inner wall"),
        NUMBER(FEAT_WALL_OUTER, "outer wall"),
        NUMBER(FEAT_WALL_SOLID, "unpierceable wall"),
        NUMBER(FEAT_BUILDING_WALL, "permanent building wall"),
        NUMBER(FEAT_PERM_MAZE, "maze wall"),
        NUMBER(FEAT_PERM_INNER, "inner permanent wall"),
        NUMBER(FEAT_PERM_SOLID, "level border wall"),
        NUMBER(FEAT_STORE_ENTRANCE, "store entrance"),
        NUMBER(FEAT_SHAL_WATER, "shallow water"),
        NUMBER(FEAT_SHAL_LAVA, "lava crust"),
        NUMBER(FEAT_DEEP_LAVA, "molten lava"),
        NUMBER(FEAT_CHASM, "tar seep"),
        NUMBER(FEAT_DIRT, "dirt"),
        NUMBER(FEAT_GRASS, "grass"),
        NUMBER(FEAT_ICE, "sheet of ice"),
        NUMBER(FEAT_GRAVEL, "gravel"),
        NUMBER(FEAT_BRAMBLE, "bramble thicket"),
        NUMBER(FEAT_CINDERS, "cinders"),
        NUMBER(FEAT_MARSH, "marsh"),
        NUMBER(FEAT_DEAD_TREE, "dead tree"),
        NUMBER(FEAT_TREE, "tree"),
        NUMBER(FEAT_MOUNTAIN, "mountain"),
        NUMBER(FEAT_SAND, "sand vein"),
        NUMBER(FEAT_SAND_TREASURE, "sand vein with treasure"),
        NUMBER(FEAT_SEA_MIST, "mists of the western sea"),
        NUMBER(FEAT_STAGNANT_POOL, "stagnant pool"),
        NUMBER(FEAT_GATE, "void jumpgate"),
        NUMBER(FEAT_RIVER_SHALLOWS, "river shallows"),
        NUMBER(FEAT_MONSTER_TRAP, "monster trap"),
        NUMBER(FEAT_WAY_STONE, "way-stone"),
        NUMBER(FEAT_PASSAGE_DOWN, "down passage"),
        NUMBER(FEAT_PASSAGE_UP, "up passage"),
        NUMBER(FEAT_DEEP_WATER, "deep water"),
        NUMBER(FEAT_TOWER_FLOOR, "tower flagstones"),
        NUMBER(FEAT_TOADSTOOL, "giant toadstool"),
        NUMBER(FEAT_GOAL_RED, "crimson goal"),
        NUMBER(FEAT_GOAL_BLUE, "azure goal"),
    };
    // A plain map, not a const one, because [] is used on it below. For a number without a record,
    // [] adds an empty name, which differs from the expected text and so shows up as an ordinary
    // failure.
    auto records = record_names("f_info.txt");
    // EXPECT lets the loop go on, so a shift in the numbering shows every feature it has moved,
    // each with the constant and its value.
    for (const auto &f : features)
        EXPECT_EQ(records[f.number], f.record) << f.code_name << " = " << f.number;
}

TEST(NamedNumbers, ObjectClassesAndSubtypesAreTheKindsOfTheirName)
{
    // A class is tied by one kind of it; a subtype by its own kind.
    const struct {
        // The constant this row is there to prove. In the TV_ rows the subtype is a plain number
        // picked to reach one kind of the class; in the SV_ rows both numbers are constants, and a
        // wrong class would fail the row as well.
        const char *code_name;
        int tval, sval;
        // The name as it stands in k_info.txt, with its "&" and "~" marks. They are compared like
        // any other character, so leaving one out fails the row.
        const char *kind;
    } kinds[] = {
        {"TV_CURIOSITY", TV_CURIOSITY, 1, "& Gnawed Rib~"},
        {"TV_BOTTLE", TV_BOTTLE, 1, "& Empty Bottle~"},
        {"TV_SPIKE", TV_SPIKE, 0, "& Iron Spike~"},
        {"TV_MSTAFF", TV_MSTAFF, 2, "& Ashwood Focus~"},
        {"TV_CHEST", TV_CHEST, 1, "& Battered Coffer~"},
        {"TV_PARCHMENT", TV_PARCHMENT, 1, "Tattered Map of the Marshes"},
        {"TV_TOOL", TV_TOOL, 1, "& Climbing Kit~"},
        {"TV_INSTRUMENT", TV_INSTRUMENT, 1, "& Shepherd's Pipe~"},
        {"TV_BOOMERANG", TV_BOOMERANG, 1, "& Throwing Crescent~"},
        {"TV_SHOT", TV_SHOT, 1, "& Lead Sling Bullet~"},
        {"TV_ARROW", TV_ARROW, 0, "& Reed Arrow~"},
        {"TV_BOLT", TV_BOLT, 0, "& Stub Bolt~"},
        {"TV_BOW", TV_BOW, 2, "& Leather Sling~"},
        {"TV_DIGGING", TV_DIGGING, 1, "& Miner's Shovel~"},
        {"TV_HAFTED", TV_HAFTED, 1, "& Cudgel~"},
        {"TV_POLEARM", TV_POLEARM, 1, "& Boar Spear~"},
        {"TV_SWORD", TV_SWORD, 1, "& Whittling Knife~"},
        {"TV_AXE", TV_AXE, 1, "& Hatchet~"},
        {"TV_BOOTS", TV_BOOTS, 1, "& Pair~ of Rope Sandals"},
        {"TV_GLOVES", TV_GLOVES, 1, "& Set~ of Wool Mittens"},
        {"TV_HELM", TV_HELM, 1, "& Felt Cap~"},
        {"TV_CROWN", TV_CROWN, 1, "& Copper Circlet~"},
        {"TV_SHIELD", TV_SHIELD, 1, "& Wicker Shield~"},
        {"TV_CLOAK", TV_CLOAK, 1, "& Travelling Cloak~"},
        {"TV_SOFT_ARMOR", TV_SOFT_ARMOR, 1, "& Linen Smock~"},
        {"TV_HARD_ARMOR", TV_HARD_ARMOR, 1, "& Rusty Ringmail~"},
        {"TV_DRAG_ARMOR", TV_DRAG_ARMOR, 1, "& Corroded Wyrmscale Coat~"},
        {"TV_LITE", TV_LITE, 0, "& Pitch Torch~"},
        {"TV_AMULET", TV_AMULET, 1, "Storm Warding"},
        {"TV_RING", TV_RING, 1, "Restless Roads"},
        {"TV_TRAPKIT", TV_TRAPKIT, 1, "Sling"},
        {"TV_KEY", TV_KEY, 1, "& Iron Door Key~"},
        {"TV_GOLEM", TV_GOLEM, 1, "& Slab~ of Dressed Granite"},
        {"TV_STAFF", TV_STAFF, 1, "Leaden Feet"},
        {"TV_WAND", TV_WAND, 2, "Twinning"},
        {"TV_ROD", TV_ROD, 1, "Passages"},
        {"TV_ROD_MAIN", TV_ROD_MAIN, 1, "& Brass Rod Housing~"},
        {"TV_SCROLL", TV_SCROLL, 1, "Clamour"},
        {"TV_POTION", TV_POTION, 1, "Small Beer"},
        {"TV_POTION2", TV_POTION2, 14, "Calm Thoughts"},
        {"TV_FLASK", TV_FLASK, 0, "& Flask~ of Lamp Oil"},
        {"TV_FOOD", TV_FOOD, 1, "Clouded Sight"},
        {"TV_TOME_FIRST", TV_TOME_FIRST, 1, "& Tome~ of Ashen Litanies"},
        {"TV_TOME_LAST", TV_TOME_LAST, 1, "& Tome~ of Embers Spoken"},
        {"TV_KEEPSAKE", TV_KEEPSAKE, 1, "& Pressed Flower~ in Amber"},
        {"TV_GOLD", TV_GOLD, 1, "copper"},
        {"TV_RUNE1", TV_RUNE1, 1, "Flame"},
        {"TV_RUNE2", TV_RUNE2, 1, "the Dart"},
        {"TV_BOOK", TV_BOOK, 0, "& Primer~ of the Weaving Winds"},
        {"SV_BALL", TV_CURIOSITY, SV_BALL, "& Rugby Ball~"},
        {"SV_TOOL_PACK_COVER", TV_TOOL, SV_TOOL_PACK_COVER, "& Oilcloth Pack Cover~"},
        {"SV_TOOL_FLINT", TV_TOOL, SV_TOOL_FLINT, "& Flint and Striker~"},
        {"SV_AMULET_HERMIT", TV_AMULET, SV_AMULET_HERMIT, "the Hermit"},
        {"SV_RING_POLYMORPH", TV_RING, SV_RING_POLYMORPH, "Mimicry"},
        {"SV_TOOL_MONEY_BELT", TV_TOOL, SV_TOOL_MONEY_BELT, "& Hidden Money Belt~"},
        {"SV_TOOL_SATCHEL_LOCK", TV_TOOL, SV_TOOL_SATCHEL_LOCK, "& Warded Satchel Lock~"},
        {"SV_TRAPKIT_SLING", TV_TRAPKIT, SV_TRAPKIT_SLING, "Sling"},
        {"SV_TRAPKIT_BOW", TV_TRAPKIT, SV_TRAPKIT_BOW, "Bow"},
        {"SV_TRAPKIT_XBOW", TV_TRAPKIT, SV_TRAPKIT_XBOW, "Crossbow"},
        {"SV_TRAPKIT_POTION", TV_TRAPKIT, SV_TRAPKIT_POTION, "Tripwire Dart"},
        {"SV_TRAPKIT_SCROLL", TV_TRAPKIT, SV_TRAPKIT_SCROLL, "Flask-Hurling"},
        {"SV_TRAPKIT_DISCHARGE", TV_TRAPKIT, SV_TRAPKIT_DISCHARGE, "Wand-Discharge"},
        {"SV_SCROLL_SHORT_HOP", TV_SCROLL, SV_SCROLL_SHORT_HOP, "Short Hop"},
        {"SV_SEALED", TV_SEALED, SV_SEALED, "& Sealed Bundle~"},
        {"SV_RING_SPEED", TV_RING, SV_RING_SPEED, "Haste"},
        {"SV_POTION_GAIN_FIRST", TV_POTION, SV_POTION_GAIN_FIRST, "the Ox"},
        {"SV_POTION_GAIN_LAST", TV_POTION, SV_POTION_GAIN_LAST, "the Peacock"},
        {"SV_SWORD_RUNEBLADE", TV_SWORD, SV_SWORD_RUNEBLADE, "& Runeblade~"},
        {"SV_SCROLL_HOMEWARD_CALL", TV_SCROLL, SV_SCROLL_HOMEWARD_CALL, "Homeward Call"},
        {"SV_SCROLL_NAMING", TV_SCROLL, SV_SCROLL_NAMING, "Naming"},
        {"SV_AMULET_ARENA_CHAMPION", TV_AMULET, SV_AMULET_ARENA_CHAMPION, "the Arena Champion"},
        {"SV_KEY_GUILD_HALL", TV_KEY, SV_KEY_GUILD_HALL, "& Guild Hall Key~"},
        {"SV_STAFF_NAMING", TV_STAFF, SV_STAFF_NAMING, "Naming"},
        {"SV_ROD_RECOGNITION", TV_ROD, SV_ROD_RECOGNITION, "Recognition"},
        {"SV_FOOD_GROWN_FIRST", TV_FOOD, SV_FOOD_GROWN_FIRST, "& Handful~ of Hazelnuts"},
        {"SV_FOOD_GROWN_LAST", TV_FOOD, SV_FOOD_GROWN_LAST, "& Wayfarer's Stew~"},
    };
    // Both numbers are needed as the key, because a name alone can belong to several classes:
    // "Naming" is expected once among the scrolls and once among the staffs.
    auto records = kind_names();
    // A pair that no I: line has gives an empty name and fails like a wrong one. The message
    // prints both numbers, so the kind can be looked up in the data file.
    for (const auto &k : kinds)
        EXPECT_EQ(records[std::make_pair((int)k.tval, (int)k.sval)], k.kind) << k.code_name << " (" << k.tval << ", " << k.sval << ")";
}

TEST(NamedNumbers, RacesStoresArtifactsAndEgosAreTheRecordsOfTheirName)
{
    // These are monster races, looked up in r_info.txt; the player's races have a test of their
    // own below. The full name is compared, not just its beginning.
    const named_number races[] = {
        NUMBER(R_IDX_SAURON, "Sauron, Forger of Chains"),
        NUMBER(R_IDX_MORGOTH, "Morgoth, Lord of Darkness"),
        NUMBER(R_IDX_HERALD, "Herald of the Undying Shore"),
        NUMBER(R_IDX_SENTINEL, "Sentinel of the western gate"),
        NUMBER(THIN_SPARED_RACE, "Warden of the sealed stair"),
    };
    const named_number stores[] = {
        NUMBER(STORE_TEMPLE, "The Temple of Dawn"),
        NUMBER(STORE_HOME, "Your Home"),
    };
    // The single quotes are part of the artifact's name in the file and must be kept in the
    // expected text.
    const named_number artifacts[] = {NUMBER(ART_ANTI_TELE, "'Rootbind'")};
    const named_number egos[] = {NUMBER(EGO_HOSTILE_TO_ALL, "of Mad Wrath"),
                                 NUMBER(EGO_CLEAVING, "of Cleaving"), NUMBER(EGO_VENOM, "of Venom"),
                                 NUMBER(EGO_HEDGE_WIZARD, "of the Hedge Wizard")};
    // Ties each table to its data file. The tables differ in length, so each is passed as a
    // pointer to its first row together with a count; both come from the same array and have to be
    // changed as a pair.
    const struct {
        const char *file;
        const named_number *rows;
        size_t count;
    } files[] = {
        {"r_info.txt", races, std::size(races)},
        {"st_info.txt", stores, std::size(stores)},
        {"a_info.txt", artifacts, std::size(artifacts)},
        {"e_info.txt", egos, std::size(egos)},
    };
    // The map is built anew for each file, because an index has meaning only within its own file:
    // the same number may be a store in one and an artifact in another.
    for (const auto &f : files) {
        auto records = record_names(f.file);
        for (size_t i = 0; i < f.count; i++)
            EXPECT_EQ(records[f.rows[i].number], f.rows[i].record)
                << f.rows[i].code_name << " = " << f.rows[i].number << " in " << f.file;
    }
}

TEST(NamedNumbers, PlayerRacesAndClassesAreTheRowsOfTheirName)
{
    // The text is the title in the race table, which need not resemble the constant: RACE_DRIDER
    // is expected to have the title "Vodazevaziv". A race added to the table needs a row here too.
    const named_number races[] = {
        NUMBER(RACE_HUMAN, "Human"),       NUMBER(RACE_HALF_ELF, "Half-Elf"),
        NUMBER(RACE_ELF, "Elf"),           NUMBER(RACE_HOBBIT, "Hobbit"),
        NUMBER(RACE_GNOME, "Gnome"),       NUMBER(RACE_DWARF, "Dwarf"),
        NUMBER(RACE_HALF_ORC, "Half-Orc"), NUMBER(RACE_HALF_TROLL, "Half-Troll"),
        NUMBER(RACE_DUNADAN, "Dunadan"),   NUMBER(RACE_HIGH_ELF, "High-Elf"),
        NUMBER(RACE_YEEK, "Yeek"),         NUMBER(RACE_GOBLIN, "Goblin"),
        NUMBER(RACE_ENT, "Ent"),           NUMBER(RACE_DRIDER, "Vodazevaziv"),
        NUMBER(RACE_DARK_ELF, "Dark-Elf"), NUMBER(RACE_VAMPIRE, "Vampire"),
    };
    const named_number classes[] = {
        NUMBER(CLASS_ADVENTURER, "Adventurer"), NUMBER(CLASS_WARRIOR, "Warrior"),
        NUMBER(CLASS_ISTAR, "Istar"),           NUMBER(CLASS_PRIEST, "Priest"),
        NUMBER(CLASS_ROGUE, "Rogue"),           NUMBER(CLASS_MIMIC, "Mimic"),
        NUMBER(CLASS_ARCHER, "Archer"),         NUMBER(CLASS_PALADIN, "Paladin"),
        NUMBER(CLASS_RANGER, "Ranger"),         NUMBER(CLASS_DRUID, "Druid"),
        NUMBER(CLASS_SHAMAN, "Shaman"),         NUMBER(CLASS_RUNEMASTER, "Runemaster"),
    };
    // Holds the list to the size of the table, so a race added without a row is noticed. It
    // compares counts alone; that each number fits its title is shown by the loop below. ASSERT
    // ends the test before any row is compared.
    ASSERT_EQ(std::size(races), (size_t)MAX_RACE);
    // The same for the classes: MAX_CLASS and the list above have to grow together.
    ASSERT_EQ(std::size(classes), (size_t)MAX_CLASS);
    // The number is used directly as the row index, so the order of race_table is what is tested
    // here. EXPECT_STREQ compares the characters, where EXPECT_EQ on two C strings would compare
    // their addresses.
    for (const auto &r : races)
        EXPECT_STREQ(race_table[r.number].title, r.record) << r.code_name;
    // Moving one row of class_table shifts the rows between its old and new place, and each class
    // moved that way is reported under its constant.
    for (const auto &c : classes)
        EXPECT_STREQ(class_table[c.number].title, c.record) << c.code_name;
}

TEST(NamedNumbers, FlagBitsCarryTheFlagNameOfTheirBit)
{
    // The table given must be the one for the word in the constant's prefix. The monster tables
    // are counted from 0 and the words from 1, so RF1 goes with [0], RF4 with [3] and RF8 with
    // [7]. The dungeon and object flags have a separately named table for each word instead.
    const named_bit bits[] = {
        BIT(FF_NO_WALK, feature_flag_names, "NO_WALK"),
        BIT(FF_CAN_LEVITATE, feature_flag_names, "CAN_LEVITATE"),
        BIT(FF_CAN_PASS, feature_flag_names, "CAN_PASS"),
        BIT(FF_FLOOR, feature_flag_names, "FLOOR"),
        BIT(FF_WALL, feature_flag_names, "WALL"),
        BIT(FF_PERMANENT, feature_flag_names, "PERMANENT"),
        BIT(FF_CAN_FLY, feature_flag_names, "CAN_FLY"),
        BIT(FF_REMEMBER, feature_flag_names, "REMEMBER"),
        BIT(FF_CAN_RUN, feature_flag_names, "CAN_RUN"),
        BIT(FF_DOOR, feature_flag_names, "DOOR"),
        BIT(FF_CAN_CLIMB, feature_flag_names, "CAN_CLIMB"),
        BIT(FF_TUNNELABLE, feature_flag_names, "TUNNELABLE"),
        BIT(FF_WEB, feature_flag_names, "WEB"),
        BIT(FF_ATTR_MULTI, feature_flag_names, "ATTR_MULTI"),
        BIT(FF_SLOW_RUNNING_1, feature_flag_names, "SLOW_RUNNING_1"),
        BIT(FF_SLOW_RUNNING_2, feature_flag_names, "SLOW_RUNNING_2"),
        BIT(FF_SLOW_WALKING_1, feature_flag_names, "SLOW_WALKING_1"),
        BIT(FF_SLOW_WALKING_2, feature_flag_names, "SLOW_WALKING_2"),
        BIT(FF_PROTECTED, feature_flag_names, "PROTECTED"),
        BIT(DF1_MAZE, dungeon_flag_names1, "MAZE"),
        BIT(DF1_SMALLEST, dungeon_flag_names1, "SMALLEST"),
        BIT(DF1_CAVE, dungeon_flag_names1, "CAVE"),
        BIT(DF1_NO_UP, dungeon_flag_names1, "NO_UP"),
        BIT(DF1_FORCE_DOWN, dungeon_flag_names1, "FORCE_DOWN"),
        BIT(DF1_TOWER, dungeon_flag_names1, "TOWER"),
        BIT(DF1_LIFE_LEVEL, dungeon_flag_names1, "LIFE_LEVEL"),
        BIT(DF1_NO_RECALL, dungeon_flag_names1, "NO_RECALL"),
        BIT(DF1_NO_STREAMERS, dungeon_flag_names1, "NO_STREAMERS"),
        BIT(DF2_IRON, dungeon_flag_names2, "IRON"),
        BIT(DF2_NO_RECALL_DOWN, dungeon_flag_names2, "NO_RECALL_DOWN"),
        BIT(DF2_NO_ENTRY_STAIR, dungeon_flag_names2, "NO_ENTRY_STAIR"),
        BIT(DF2_NO_ENTRY_WOR, dungeon_flag_names2, "NO_ENTRY_WOR"),
        BIT(DF2_NO_ENTRY_PROB, dungeon_flag_names2, "NO_ENTRY_PROB"),
        BIT(DF2_NO_ENTRY_FLOAT, dungeon_flag_names2, "NO_ENTRY_FLOAT"),
        BIT(DF2_NO_EXIT_STAIR, dungeon_flag_names2, "NO_EXIT_STAIR"),
        BIT(DF2_DELETED, dungeon_flag_names2, "DELETED"),
        BIT(TR1_DEX, object_flag_names1, "DEX"),
        BIT(TR1_BLOWS, object_flag_names1, "BLOWS"),
        BIT(TR1_KILL_UNDEAD, object_flag_names1, "KILL_UNDEAD"),
        BIT(TR2_FREE_ACT, object_flag_names2, "FREE_ACT"),
        BIT(TR2_RES_DISEN, object_flag_names2, "RES_DISEN"),
        BIT(TR3_WRAITH, object_flag_names3, "WRAITH"),
        BIT(TR3_IGNORE_COLD, object_flag_names3, "IGNORE_COLD"),
        BIT(TR4_FOUNTAIN, object_flag_names4, "FOUNTAIN"),
        BIT(TR4_SHOULD2H, object_flag_names4, "SHOULD2H"),
        BIT(TR4_FUEL_LITE, object_flag_names4, "FUEL_LITE"),
        BIT(TR5_PASS_WATER, object_flag_names5, "PASS_WATER"),
        BIT(TR5_IGNORE_WATER, object_flag_names5, "IGNORE_WATER"),
        BIT(RF1_RAND_25, monster_flag_names[0], "RAND_25"),
        BIT(RF1_DROP_GREAT, monster_flag_names[0], "DROP_GREAT"),
        BIT(RF3_UNDEAD, monster_flag_names[2], "UNDEAD"),
        BIT(RF4_BR_CHAO, monster_flag_names[3], "BR_CHAO"),
        BIT(RF7_SPIDER, monster_flag_names[6], "SPIDER"),
        BIT(RF7_NAZGUL, monster_flag_names[6], "NAZGUL"),
        BIT(RF7_NO_TARGET, monster_flag_names[6], "NO_TARGET"),
        BIT(RF7_MULTIPLY, monster_flag_names[6], "MULTIPLY"),
        BIT(RF8_WILD_TOO, monster_flag_names[7], "WILD_TOO"),
    };
    for (const auto &b : bits) {
        // A value of 0x8 gives n = 3, and entry 3 of the table must then hold the flag's name.
        int n = bit_index(b.bit);
        // Has to end the test: with -1 the next line would read in front of the table.
        ASSERT_GE(n, 0) << b.code_name << " is not one bit";
        // A null entry is a bit without a name. Stopping on it tells that case apart from a bit
        // that has the wrong name, which the last check reports.
        ASSERT_NE((*b.names)[n], nullptr) << b.code_name;
        // The message adds the bit's position, which shows where in the table to look when the
        // names differ.
        EXPECT_STREQ((*b.names)[n], b.flag) << b.code_name << " is bit " << n;
    }
}
