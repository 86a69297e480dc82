// The monster race and monster ego files, read as text: every line must be
// one the loader accepts, and every race the code refers to by number or by
// name must be there.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/fixtures.h"

namespace {

// The race flags accepted on F: lines, and in the ego file on O:, H: and M: lines as well. They
// end up in a set, so their order here does not affect the check, while spelling and case do.
// S_LOWEXP and S_NOEXP belong here in spite of their S_ start; on an S: line they are reported as
// unknown spell flags.
const char *const race_flag_words[] = {
    // word 1
    "UNIQUE", "QUESTOR", "MALE", "FEMALE", "CHAR_CLEAR", "CHAR_MULTI", "ATTR_CLEAR", "ATTR_MULTI",
    "FORCE_DEPTH", "FORCE_MAXHP", "FORCE_SLEEP", "FORCE_EXTRA", "FRIEND", "FRIENDS", "ESCORT",
    "ESCORTS", "NEVER_BLOW", "NEVER_MOVE", "RAND_25", "RAND_50", "ONLY_GOLD", "ONLY_ITEM", "DROP_60",
    "DROP_90", "DROP_1D2", "DROP_2D2", "DROP_3D2", "DROP_4D2", "DROP_GOOD", "DROP_GREAT",
    "DROP_USEFUL", "DROP_CHOSEN",
    // word 2
    "STUPID", "SMART", "CAN_SPEAK", "REFLECTING", "INVISIBLE", "COLD_BLOOD", "EMPTY_MIND",
    "WEIRD_MIND", "DEATH_ORB", "REGENERATE", "SHAPECHANGER", "ATTR_ANY", "POWERFUL",
    "ELDRITCH_HORROR", "AURA_FIRE", "AURA_ELEC", "OPEN_DOOR", "BASH_DOOR", "PASS_WALL", "KILL_WALL",
    "MOVE_BODY", "KILL_BODY", "TAKE_ITEM", "KILL_ITEM", "BRAIN_1", "BRAIN_2", "BRAIN_3", "BRAIN_4",
    "BRAIN_5", "BRAIN_6", "BRAIN_7", "BRAIN_8",
    // word 3
    "ORC", "TROLL", "GIANT", "DRAGON", "DEMON", "UNDEAD", "EVIL", "ANIMAL", "DRAGONRIDER", "GOOD",
    "AURA_COLD", "NONLIVING", "HURT_LITE", "HURT_ROCK", "SUSCEP_FIRE", "SUSCEP_COLD", "IM_ACID",
    "IM_ELEC", "IM_FIRE", "IM_COLD", "IM_POIS", "RES_TELE", "RES_NETH", "RES_WATE", "RES_PLAS",
    "RES_NEXU", "RES_DISE", "UNIQUE_4", "NO_FEAR", "NO_STUN", "NO_CONF", "NO_SLEEP",
    // word 7
    "AQUATIC", "CAN_SWIM", "CAN_FLY", "FRIENDLY", "PET", "MORTAL", "SPIDER", "NAZGUL", "DG_CURSE",
    "POSSESSOR", "NO_DEATH", "NO_TARGET", "AI_ANNOY", "AI_SPECIAL", "NEUTRAL", "DROP_ART",
    "DROP_RANDART", "AI_PLAYER", "NO_THEFT", "NEVER_ACT", "XXX7X20", "XXX7X21", "XXX7X22",
    "XXX7X23", "XXX7X24", "XXX7X25", "XXX7X26", "S_LOWEXP", "S_NOEXP", "ATTR_BREATH", "MULTIPLY",
    "DISBELIEVE",
    // word 8
    "WILD_ONLY", "WILD_TOWN", "WILD_EASY", "WILD_SHORE", "WILD_OCEAN", "WILD_WASTE", "WILD_WOOD",
    "WILD_VOLCANO", "XXX8X08", "WILD_MOUNTAIN", "WILD_GRASS", "NO_CUT", "MYROSTGARD",
    "SARTHOSTGARD", "VORNMERE", "JOKEOSTGARD", "BASEOSTGARD", "VESKHOLD", "XXX8X18", "XXX8X19",
    "XXX8X20", "XXX8X21", "XXX8X22", "XXX8X23", "XXX8X24", "XXX8X25", "XXX8X26", "XXX8X27",
    "XXX8X28", "CLIMB", "WILD_SWAMP", "WILD_TOO",
    // word 9
    "DROP_CORPSE", "DROP_SKELETON", "HAS_LITE", "MIMIC", "HAS_EGG", "IMPRESED", "SUSCEP_ACID",
    "SUSCEP_ELEC", "SUSCEP_POIS", "KILL_TREES", "WYRM_PROTECT", "DOPPLEGANGER", "ONLY_DEPTH",
    "SPECIAL_GENE", "NEVER_GENE", "RES_ACID", "RES_ELEC", "RES_FIRE", "RES_COLD", "RES_POIS",
    "RES_LITE", "RES_DARK", "RES_BLIND", "RES_SOUND", "RES_SHARDS", "RES_CHAOS", "RES_TIME",
    "RES_MANA", "IM_WATER", "IM_TELE", "IM_PSI", "RES_PSI",
};

// The words accepted on S: lines and on the ego file's T: lines. A word must match in full, so
// S_ANIMAL and S_ANIMALS are two separate entries, and a race flag such as EVIL on an S: line is
// an error.
const char *const spell_flag_words[] = {
    // word 4
    "SHRIEK", "UNMAGIC", "S_ANIMAL", "ROCKET", "ARROW_1", "ARROW_2", "ARROW_3", "ARROW_4",
    "BR_ACID", "BR_ELEC", "BR_FIRE", "BR_COLD", "BR_POIS", "BR_NETH", "BR_LITE", "BR_DARK",
    "BR_CONF", "BR_SOUN", "BR_CHAO", "BR_DISE", "BR_NEXU", "BR_TIME", "BR_INER", "BR_GRAV",
    "BR_SHAR", "BR_PLAS", "BR_WALL", "BR_MANA", "BR_DISI", "BR_NUKE", "MOAN", "BOULDER",
    // word 5
    "BA_ACID", "BA_ELEC", "BA_FIRE", "BA_COLD", "BA_POIS", "BA_NETH", "BA_WATE", "BA_MANA",
    "BA_DARK", "DRAIN_MANA", "MIND_BLAST", "BRAIN_SMASH", "CURSE", "XXX", "BA_NUKE", "BA_CHAO",
    "BO_ACID", "BO_ELEC", "BO_FIRE", "BO_COLD", "BO_POIS", "BO_NETH", "BO_WATE", "BO_MANA",
    "BO_PLAS", "BO_ICEE", "MISSILE", "SCARE", "BLIND", "CONF", "SLOW", "HOLD",
    // word 6
    "HASTE", "HAND_DOOM", "HEAL", "S_ANIMALS", "BLINK", "TPORT", "ANIM_DEAD", "S_BUG", "TELE_TO",
    "TELE_AWAY", "TELE_LEVEL", "S_RNG", "DARKNESS", "TRAPS", "FORGET", "S_DRAGONRIDER", "S_KIN",
    "S_HI_DEMON", "S_MONSTER", "S_MONSTERS", "S_ANT", "S_SPIDER", "S_HOUND", "S_HYDRA", "S_ANGEL",
    "S_DEMON", "S_UNDEAD", "S_DRAGON", "S_HI_UNDEAD", "S_HI_DRAGON", "S_WRAITH", "S_UNIQUE",
};

// The text before the first colon of a B: line must equal one of these. "*" is an ordinary entry,
// which is what lets an ego line such as B:*:*:+0d+0 pass.
const char *const blow_methods[] = {
    "*", "HIT", "TOUCH", "PUNCH", "KICK", "CLAW", "BITE", "STING", "XXX1", "BUTT", "CRUSH", "ENGULF",
    "CHARGE", "CRAWL", "DROOL", "SPIT", "EXPLODE", "GAZE", "WAIL", "SPORE", "XXX4", "BEG", "INSULT",
    "MOAN", "SHOW", "WHISPER",
};

// The text between the first and second colon of a B: line must equal one of these. Methods and
// effects are checked apart, so B:HURT:HIT:1d8, with the two swapped, gives two errors.
const char *const blow_effects[] = {
    "*", "HURT", "POISON", "UN_BONUS", "UN_POWER", "EAT_GOLD", "EAT_ITEM", "EAT_FOOD", "EAT_LITE",
    "ACID", "ELEC", "FIRE", "COLD", "BLIND", "CONFUSE", "TERRIFY", "PARALYZE", "LOSE_STR",
    "LOSE_INT", "LOSE_WIS", "LOSE_DEX", "LOSE_CON", "LOSE_CHR", "LOSE_ALL", "SHATTER", "EXP_10",
    "EXP_20", "EXP_40", "EXP_80", "DISEASE", "TIME", "INSANITY", "HALLU", "PARASITE", "DISARM",
    "FAMINE", "SEDUCE",
};

// Case matters: 'd' and 'D' are different colours. "*" is left out because the G: check allows it
// for egos alone.
const std::string colour_letters = "dwsorgbuDWvyRGBUmpfcaenizLh";

// Taking the array by reference lets the compiler deduce N, so the tables need no count and no end
// marker. A plain pointer would not compile here.
template <size_t N>
std::set<std::string> word_set(const char *const (&words)[N])
{
    return std::set<std::string>(words, words + N);
}

// Splits a flag list the way the loader does: words end at a blank or '|',
// and a list that starts with either has an empty first word.
std::vector<std::string> flag_list(const std::string &rest)
{
    // "ORC | FLYING" gives "ORC" and "FLYING": the first search stops at 3, the run of separators
    // is skipped up to 6, and the second search reaches the end. "|ORC" gives "" and "ORC", and
    // the empty word then fails the flag lookup. Separators at the end add no word.
    std::vector<std::string> out;
    size_t i = 0;
    if (rest.empty()) return out;
    while (i <= rest.size()) {
        size_t j = rest.find_first_of(" |", i);
        if (j == std::string::npos) j = rest.size();
        out.push_back(rest.substr(i, j - i));
        while (j < rest.size() && (rest[j] == ' ' || rest[j] == '|')) j++;
        // Leaving here keeps a trailing blank or '|' from producing an empty last word.
        if (j >= rest.size()) break;
        i = j;
    }
    return out;
}

// The extra %c catches trailing text: "1_IN_4" converts one item and is accepted, "1_IN_4x"
// converts two and is not. Zero and negative numbers are accepted here, so the caller checks the
// range. Use *n only after a true result.
bool is_one_in(const std::string &w, int *n)
{
    char tail;
    return std::sscanf(w.c_str(), "1_IN_%d%c", n, &tail) == 1;
}

// In the ego file each of these characters stands directly before a number, as in "+5" or "=10".
bool is_mode(char c) { return c == '+' || c == '-' || c == '=' || c == '%'; }

// What the tests need to know of one N: record. The starting values double as "line not seen": a
// symbol of 0 means no G: line was stored, and a level of -1 no race W: line. Ego records keep
// level and rarity at -1, as their W: line is checked but not stored.
struct race_record {
    int index = 0;
    std::string name;
    char symbol = 0;
    int level = -1, rarity = -1, blows = 0;
    std::set<std::string> flags, spells;
};

// Problems are collected as text instead of stopping the walk, so one run shows them all.
// name_bytes adds up each name's length plus one, to be held against the size of the name block.
struct parsed_file {
    std::vector<std::string> errors;
    std::vector<race_record> records;
    size_t name_bytes = 0;
};

std::string where(int line, const std::string &text)
{
    return "line " + std::to_string(line) + ": '" + text + "': ";
}

// Walks a race or ego file line by line; `ego` selects the ego file's tags.
parsed_file check_monster_file(const std::string &text, bool ego)
{
    // The four sets are built on the first call and shared by later ones, which matters little for
    // the real files but is handy for the many small texts of the checker's own test.
    static const std::set<std::string> race_words = word_set(race_flag_words);
    static const std::set<std::string> spell_words = word_set(spell_flag_words);
    static const std::set<std::string> methods = word_set(blow_methods);
    static const std::set<std::string> effects = word_set(blow_effects);
    parsed_file out;
    std::istringstream in(text);
    std::string line;
    // Starting prev at -1 lets a race file begin with index 0. The two chars_ counters belong to
    // the current record and are reset at each N: line.
    int n = -1, prev = -1, chars_f = 0, chars_h = 0;
    bool version = false;
    // Points into out.records, which may move its elements when it grows. It is therefore taken
    // afresh right after each push_back, and nothing else may add a record while it is in use.
    race_record *cur = nullptr;
    // Captures by reference, so the message carries the line being read at that moment. It only
    // records the error; leaving the line is up to the code that calls it.
    auto fail = [&](const std::string &why) { out.errors.push_back(where(n, line) + why); };
    while (std::getline(in, line)) {
        n++;
        if (line.empty() || line[0] == '#') continue;
        // A line of 1022 characters is the longest that passes. A longer one is reported once and
        // its content is not looked at.
        if (line.size() >= 1023) { fail("too long for the line buffer"); continue; }
        // "F:" alone passes this test; its rest is then empty and yields no flags.
        if (line.size() < 2 || line[1] != ':') { fail("not of the form T:rest"); continue; }
        char tag = line[0];
        std::string rest = line.substr(2);
        if (tag == 'V') {
            int a, b, c;
            if (std::sscanf(rest.c_str(), "%d.%d.%d", &a, &b, &c) != 3) fail("version needs three numbers");
            // Set even when the numbers are malformed, so that a bad V: line costs one error and
            // not another for every line after it.
            version = true;
            continue;
        }
        if (!version) { fail("record before the V line"); continue; }
        if (tag == 'N') {
            size_t colon = rest.find(':');
            // The name needs at least one character: in "N:5:" the colon is the last one and the
            // line is refused. No record is made then, so the lines that follow still go to the
            // record before.
            if (colon == std::string::npos || colon + 1 >= rest.size()) { fail("N needs index and name"); continue; }
            int idx = std::atoi(rest.c_str());
            // Indexes must rise strictly, though gaps are fine. prev takes the new index even
            // after an error: in the order 5, 3, 4 the 3 is reported and the 4 is not.
            if (idx < prev) fail("index below the previous record's");
            if (idx == prev) fail("index repeated");
            // Egos run from 1 to 127 and races from 0 to 1150. A record out of range is still
            // stored, so its own lines have somewhere to go and are checked too.
            if (ego ? (idx < 1 || idx > 127) : (idx < 0 || idx >= 1151)) fail("index out of range");
            prev = idx;
            out.records.push_back(race_record());
            cur = &out.records.back();
            cur->index = idx;
            cur->name = rest.substr(colon + 1);
            out.name_bytes += cur->name.size() + 1;
            chars_f = chars_h = 0;
            continue;
        }
        if (!cur) { fail("line before the first record"); continue; }
        int a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
        char m[8];
        long l = 0;
        switch (tag) {
        case 'G':
            // The symbol is taken by position, not by searching for a colon, so ':' itself can be
            // a symbol, as in "G:::w".
            if (rest.size() < 3 || rest[1] != ':') { fail("G needs symbol:colour"); break; }
            // Stored before the colour is checked, so a wrong colour does not also bring up the
            // "has no G line" failure.
            cur->symbol = rest[0];
            if (colour_letters.find(rest[2]) == std::string::npos && !(ego && rest[2] == '*'))
                fail("unknown colour letter");
            break;
        case 'I':
            // An ego line has six pairs of mode and number, twelve conversions, as in
            // "+0:+0d+0:+0:+0:+0"; with one pair short only ten succeed. A race line has six plain
            // numbers, as in "0:8d10:12:30:40:5", where 8 and 10 land in b and c as the hit dice.
            if (ego ? std::sscanf(rest.c_str(), "%c%d:%c%dd%c%d:%c%d:%c%d:%c%d", &m[0], &a, &m[1], &b,
                                  &m[2], &c, &m[3], &d, &m[4], &e, &m[5], &f) != 12
                    : std::sscanf(rest.c_str(), "%d:%dd%d:%d:%d:%d", &a, &b, &c, &d, &e, &f) != 6)
                fail("I line of the wrong form");
            else if (ego) {
                // %c takes any character, so a digit or letter in a mode's place has to be caught
                // afterwards. Each wrong mode adds its own error.
                for (int k = 0; k < 6; k++)
                    if (!is_mode(m[k])) fail("unknown modifier mode");
            } else if (b < 1 || c < 1)
                fail("no hit dice");
            break;
        case 'W':
            if (ego) {
                char last;
                // The final %c demands at least one character after the last colon. The count must
                // stay first in this condition: when fewer than eight items convert, parts of m
                // may be unset, and || then skips the mode checks.
                if (std::sscanf(rest.c_str(), "%c%d:%d:%c%d:%c%ld:%c", &m[0], &a, &b, &m[1], &c, &m[2], &l,
                                &last) != 8 || !is_mode(m[0]) || !is_mode(m[1]) || !is_mode(m[2]))
                    fail("W line of the wrong form");
                else if (b < 1)
                    fail("ego rarity below 1");
            } else if (std::sscanf(rest.c_str(), "%d:%d:%d:%ld", &a, &b, &c, &l) != 4) {
                fail("W line of the wrong form");
            } else {
                // Reached only when all four numbers were read. The other two are checked for form
                // and dropped.
                cur->level = a;
                cur->rarity = b;
            }
            break;
        case 'B': {
            // Both colons must be there, so a race blow without dice still needs its second one,
            // and "B:HIT:HURT" is refused. Such a line is not counted among the blows.
            size_t c1 = rest.find(':'), c2 = rest.find(':', c1 == std::string::npos ? 0 : c1 + 1);
            if (c1 == std::string::npos || c2 == std::string::npos) { fail("B needs method:effect:dice"); break; }
            if (!methods.count(rest.substr(0, c1))) fail("unknown blow method");
            if (!effects.count(rest.substr(c1 + 1, c2 - c1 - 1))) fail("unknown blow effect");
            std::string dice = rest.substr(c2 + 1);
            // The ?: chooses between two whole conditions. Ego dice carry a mode before each
            // number, as in "+1d+0"; in a plain "1d1" the %c swallows the 1, %d then meets the
            // 'd', and only one item converts.
            if (ego ? std::sscanf(dice.c_str(), "%c%dd%c%d", &m[0], &a, &m[1], &b) != 4 || !is_mode(m[0]) ||
                          !is_mode(m[1])
                    : std::sscanf(dice.c_str(), "%dd%d", &a, &b) != 2)
                fail("blow dice of the wrong form");
            // Counts blows with unknown words or bad dice too, so the fifth complete B: line of a
            // record is reported whatever the first four held.
            if (++cur->blows > 4) fail("more than four blows");
            break;
        }
        case 'E':
            if (ego) { fail("undefined directive"); break; }
            if (std::sscanf(rest.c_str(), "%d:%d:%d:%d:%d:%d", &a, &b, &c, &d, &e, &f) != 6) fail("E needs six numbers");
            else if (a > c) fail("more weapon hands than arms");
            break;
        case 'O':
            // O: means two things: four numbers in a race file, a list of race flags in an ego
            // file. Only the ego case falls through to the flag check.
            if (!ego) {
                if (std::sscanf(rest.c_str(), "%d:%d:%d:%d", &a, &b, &c, &d) != 4) fail("O needs four numbers");
                break;
            }
            [[fallthrough]];
        case 'F':
        case 'H':
        case 'M':
            if (!ego && tag != 'F') { fail("undefined directive"); break; }
            for (const std::string &w : flag_list(rest)) {
                // Exactly one character must follow "R_CHAR_", which makes eight in all. A shorter
                // or longer word goes on to the flag table and fails there as unknown. F: and H:
                // have separate counts, kept over all their lines within a record, and the
                // eleventh word is the first to be reported.
                if (ego && (tag == 'F' || tag == 'H') && w.size() == 8 && w.compare(0, 7, "R_CHAR_") == 0) {
                    if (++(tag == 'F' ? chars_f : chars_h) > 10) fail("more than ten R_CHAR_ words");
                    continue;
                }
                if (ego && tag == 'O' && w == "MF_ALL") continue;
                if (!race_words.count(w)) fail("unknown race flag '" + w + "'");
                else cur->flags.insert(w);
            }
            break;
        case 'S':
        case 'T':
            if (!ego && tag == 'T') { fail("undefined directive"); break; }
            for (const std::string &w : flag_list(rest)) {
                int every;
                // The frequency word is recognised on S: lines alone; on a T: line "1_IN_4" is
                // looked up as a spell flag and fails.
                if (tag == 'S' && is_one_in(w, &every)) {
                    if (every < 1) fail("1_IN_ needs a number above 0");
                    continue;
                }
                if (tag == 'T' && w == "MF_ALL") continue;
                if (!spell_words.count(w)) fail("unknown spell flag '" + w + "'");
                else cur->spells.insert(w);
            }
            break;
        case 'D':
            if (ego) fail("undefined directive");
            break;
        default:
            fail("undefined directive");
        }
    }
    // This error concerns the whole text, so it names no line. An empty text gives just this one.
    if (!version) out.errors.push_back("no V line");
    return out;
}

// Parsed once, on first use, and kept until the program ends. The pointers that race() and
// race_named() hand out point into it and so stay valid in every test.
const parsed_file &races()
{
    static const parsed_file p = check_monster_file(read_file(source_dir() + "/lib/game/r_info.txt"), false);
    return p;
}

// Returns null when no record has the index, so a caller must check before using the result.
const race_record *race(int index)
{
    for (const race_record &r : races().records)
        if (r.index == index) return &r;
    return nullptr;
}

// The match is exact, case included. Record 0 is passed over, so a name found only there counts as
// absent.
const race_record *race_named(const std::string &name)
{
    for (const race_record &r : races().records)
        if (r.index >= 1 && r.name == name) return &r;
    return nullptr;
}

TEST(MonsterContent, RaceFileFollowsTheGrammar)
{
    const parsed_file &p = races();
    for (const std::string &e : p.errors) ADD_FAILURE() << "r_info.txt " << e;
    for (const race_record &r : p.records) {
        // The checker itself does not require a W: or G: line; that is tested here, through the
        // values a record starts with.
        EXPECT_GE(r.level, 0) << r.name << " has no W line";
        EXPECT_NE(r.symbol, 0) << r.name << " has no G line";
    }
    // Name block of 20,480 bytes, with room for the ghost race's 65.
    EXPECT_LE(p.name_bytes + 1 + 8 + 65, 20480u);
    // A cut-off file could follow the grammar without an error, so a least number of records is
    // asked for as well.
    EXPECT_GE(p.records.size(), 300u);
    // The checker stores a record even when its index is out of range, so this lookup would find
    // one at 1151.
    EXPECT_EQ(race(1151), nullptr) << "1151 is the ghost's";
}

TEST(MonsterContent, EgoFileFollowsTheGrammar)
{
    // Nothing is set aside for a ghost here, so ego names may use up to 20,471 bytes, counted with
    // one extra byte each.
    parsed_file p = check_monster_file(read_file(source_dir() + "/lib/game/re_info.txt"), true);
    for (const std::string &e : p.errors) ADD_FAILURE() << "re_info.txt " << e;
    EXPECT_GE(p.records.size(), 20u);
    EXPECT_LE(p.name_bytes + 1 + 8, 20480u);
}

TEST(MonsterContent, CheckerCatchesBrokenLines)
{
    // why is a piece of the expected message, not the whole of it, so the line number and the
    // quoted text need not be repeated.
    struct bad_case { const char *text; bool ego; const char *why; };
    const bad_case cases[] = {
        {"N:1:Orc\n", false, "record before the V line"},
        {"V:4.4.0\nN:2:A\nN:1:B\n", false, "below the previous"},
        {"V:4.4.0\nN:1:A\nF:ORC | FLYING\n", false, "unknown race flag 'FLYING'"},
        {"V:4.4.0\nN:1:A\nF:|ORC\n", false, "unknown race flag ''"},
        {"V:4.4.0\nN:1:A\nS:1_IN_0 | BLINK\n", false, "above 0"},
        {"V:4.4.0\nN:1:A\nB:HIT:BURN:1d8\n", false, "unknown blow effect"},
        {"V:4.4.0\nN:1:A\nE:2:0:1:0:0:0\n", false, "weapon hands"},
        {"V:4.4.0\nN:1:A\nG:x:q\n", false, "colour"},
        {"V:4.4.0\nN:1:A\nX:1\n", false, "undefined directive"},
        {"V:4.4.0\nN:1:A\nF:R_CHAR_a R_CHAR_b R_CHAR_c R_CHAR_d R_CHAR_e R_CHAR_f R_CHAR_g R_CHAR_h "
         "R_CHAR_i R_CHAR_j R_CHAR_k\n", true, "ten R_CHAR_"},
        {"V:4.4.0\nN:1:A\nI:+0:+0d+0:+0:+0\n", true, "I line"},
        {"V:4.4.0\nN:1:A\nB:*:*:1d1\n", true, "dice"},
    };
    for (const bad_case &c : cases) {
        parsed_file p = check_monster_file(c.text, c.ego);
        bool found = false;
        // One matching error is enough and others may come with it: the first case also yields "no
        // V line".
        for (const std::string &e : p.errors) found = found || e.find(c.why) != std::string::npos;
        EXPECT_TRUE(found) << "not caught: " << c.text;
    }
    // The counterpart to the cases above: a checker that refused everything would pass those but
    // fail here.
    EXPECT_TRUE(check_monster_file("V:4.4.0\nN:1:A\nS:1_IN_4 | BLINK\nB:HIT:HURT:1d8\n", false).errors.empty());
}

TEST(MonsterContent, RacesTheCodeNamesExist)
{
    // Races the code refers to by number; where it also uses the name, the
    // name (or the part of it the code searches for) is given.
    const std::map<int, std::string> by_index = {
        {60, ""}, {62, ""}, {127, ""}, {277, ""}, {154, "Yeti"}, {160, "Cave Bear"}, {191, "Grizzly Bear"},
        {198, "Panther"}, {207, ""}, {279, "Griffon"}, {303, ""}, {334, "Wyvern"}, {335, "Great Eagle"},
        {343, "Sasquatch"}, {391, "Vampire bat"}, {414, "Werebear"}, {440, "5-h-Hydra"}, {443, ""},
        {482, "Giant Squid"}, {509, ""}, {512, ""}, {513, "Multi-hued Hound"}, {514, ""}, {614, "7-h-Hydra"},
        {634, ""}, {640, "Giant Roc"}, {641, "Minotaur"}, {688, "11-h-Hydra"}, {702, ""}, {704, "Winged Horror"},
        {705, "Spectral tyrannosaur"}, {709, ""}, {716, "Behemoth"}, {723, "Maulotaur"}, {726, "Plasma Hound"},
        {740, "Lesser Kraken"}, {778, "Jabberwock"}, {782, "Leviathan"}, {815, ""}, {860, "Sauron"},
        {862, "Morgoth, Lord of Darkness"}, {882, ""}, {893, ""}, {900, ""}, {901, "White Shark"}, {902, ""},
        {919, ""}, {923, ""}, {924, ""}, {925, ""}, {926, ""}, {927, ""}, {963, "Aranea"},
        {964, "Elder Aranea"}, {971, ""}, {975, ""}, {1032, "Tik'Svrzllat"}, {1038, ""}, {1057, ""},
        {1067, "The Hellraiser"}, {1068, ""}, {1080, ""}, {1083, ""}, {1084, ""}, {1085, "Dor"},
        {1086, ""}, {1087, ""}, {1088, ""}, {1097, "Zu-Aon, The Cosmic Border Guard"}, {1098, ""},
        {1100, ""}, {1101, ""},
    };
    for (const auto &[index, name] : by_index) {
        const race_record *r = race(index);
        // Must end the test on null, since the next line reads the record.
        ASSERT_NE(r, nullptr) << "race " << index;
        // Compares only as many characters as the table gives, so "Sauron" accepts a longer name
        // that begins with it. An empty name compares nothing, and such an entry asks only that
        // the index exists.
        EXPECT_EQ(r->name.compare(0, name.size(), name), 0) << "race " << index << " is " << r->name;
    }
    // Names the code looks up exactly.
    const char *const names[] = {
        "Death mold", "Death sword", "Smeagol", "T'ron, the Rebel Dragonrider",
        "Mardra, rider of the Gold Loranth", "Saruman of Many Colours", "Hagen, son of Alberich",
        "Muar, the Balrog", "Gothmog, the High Captain of Balrogs", "Eol, the Dark Elf", "Great Pumpkin",
        "Pink horror", "Raal's Tome of Destruction", "Vampire", "Giant skeleton troll", "Lich",
        "Master vampire", "Dread", "Nether wraith", "Night mare", "Vampire lord", "Archpriest",
        "Undead beholder", "Dreadmaster", "Nightwing", "Nightcrawler", "Poltergeist", "Green glutton ghost",
        "Lost soul", "Skeleton kobold", "Skeleton orc", "Skeleton human", "Zombified orc", "Zombified human",
        "Mummified orc", "Moaning spirit", "Vampire bat", "Snaga", "Cave orc", "Hill orc", "Dark orc",
        "Half-orc", "Uruk", "Software bug", "Random Number Generator", "Stormbringer", "Unmaker",
    };
    for (const char *name : names) EXPECT_NE(race_named(name), nullptr) << name;
    // Parts of names the summons search for, among races that are not unique.
    for (const char *part : {"the Dawn", "Phantom", "lemental", "lue horror"}) {
        bool found = false;
        // The parts are matched with case, and "lemental" leaves out the first letter so that both
        // "Elemental" and "elemental" are found.
        for (const race_record &r : races().records)
            found = found || (!r.flags.count("UNIQUE") && r.name.find(part) != std::string::npos);
        EXPECT_TRUE(found) << part;
    }
}

TEST(MonsterContent, RacesTheCodePlacesFitTheirPlaces)
{
    // Pets, fountain guards and the giants of the giant pit are never unique
    // and never breed.
    for (int index : {60, 62, 127, 277, 963, 964, 900, 207, 925, 303, 923, 926, 919, 882, 927, 1057, 443, 512,
                      509, 1038, 893, 902, 924, 634, 702, 709, 1100}) {
        const race_record *r = race(index);
        ASSERT_NE(r, nullptr) << index;
        EXPECT_FALSE(r->flags.count("UNIQUE")) << r->name;
        EXPECT_FALSE(r->flags.count("MULTIPLY")) << r->name;
    }
    // The loop above has already made sure that these three exist.
    for (int index : {634, 702, 709}) EXPECT_EQ(race(index)->symbol, 'P');
    const race_record *morgoth = race(862), *zu_aon = race(1097);
    EXPECT_TRUE(morgoth->flags.count("UNIQUE") && morgoth->flags.count("DROP_CHOSEN"));
    EXPECT_GT(morgoth->level, race(860)->level);
    // Replaced in at depth 196: a forced depth above that would refuse it.
    EXPECT_LE(zu_aon->level, 196);
    EXPECT_FALSE(race(971)->flags.count("UNIQUE")) << "lives on the surface";
}

TEST(MonsterContent, EveryDepthTownAndWildHasItsRaces)
{
    std::set<int> levels;
    std::map<std::string, int> wild;
    std::map<char, int> symbols;
    bool town_folk = false;
    for (const race_record &r : races().records) {
        // Races with a rarity of 0, or still at -1 for want of a W: line, do not count towards any
        // of the totals below.
        if (r.index == 0 || r.rarity <= 0) continue;
        levels.insert(r.level);
        if (r.level == 0 && r.flags.count("WILD_TOWN")) town_folk = true;
        // A race with several of these flags counts once for each. Breeders are left out of the
        // grass count alone.
        for (const char *w : {"WILD_TOWN", "WILD_GRASS", "WILD_WOOD", "WILD_WASTE", "WILD_SWAMP"})
            if (r.flags.count(w) && !(std::string(w) == "WILD_GRASS" && r.flags.count("MULTIPLY"))) wild[w]++;
        if (!r.flags.count("UNIQUE")) symbols[r.symbol]++;
    }
    EXPECT_TRUE(town_folk) << "no town monsters";
    // Each depth needs a race of exactly that level; a shallower one does not fill the gap.
    for (int level = 0; level <= 127; level++) EXPECT_TRUE(levels.count(level)) << "nothing at depth " << level;
    EXPECT_GT(*levels.rbegin(), 127);
    for (const char *w : {"WILD_TOWN", "WILD_GRASS", "WILD_WOOD", "WILD_WASTE", "WILD_SWAMP"})
        EXPECT_GE(wild[w], 3) << w;
    // The comma is one of the symbols, not a separator. Looking up a symbol that no race has gives
    // 0, which fails the test.
    for (char s : std::string("oOTphPDdUZCijm,A")) EXPECT_GE(symbols[s], 4) << "symbol " << s;
    // The dragon pits ask for exactly one breath of the five, or all five.
    for (const char *breath : {"BR_ACID", "BR_ELEC", "BR_FIRE", "BR_COLD", "BR_POIS"}) {
        bool pure = false;
        for (const race_record &r : races().records) {
            // Gathers breaths, shriek, arrows and boulders, and ignores other spells. A dragon
            // with BR_FIRE and BLINK is therefore pure, while BR_FIRE with SHRIEK or with BR_COLD
            // is not.
            std::set<std::string> word4;
            for (const std::string &s : r.spells)
                if (s.compare(0, 3, "BR_") == 0 || s == "SHRIEK" || s.compare(0, 5, "ARROW") == 0 || s == "BOULDER")
                    word4.insert(s);
            pure = pure || ((r.symbol == 'd' || r.symbol == 'D') && word4 == std::set<std::string>{breath});
        }
        EXPECT_TRUE(pure) << breath;
    }
}

} // namespace
