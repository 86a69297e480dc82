// Checks the library tree that ships with the server: every data file, map
// template and text file must follow its line grammar, and every record that
// the game code asks for by number must be there.  A broken data file stops
// the server at start-up, so these faults are caught here instead.
#include "support/fixtures.h"
#include "world/cave.h"
#include "world/feature.h"
#include "world/town_level.h"
#include "world/towns.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <dirent.h>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The caller names the subdirectory too, as in "game/f_info.txt" or "text/news.txt". The swear
// word list lies outside lib, so its test builds that path itself.
std::string lib(const std::string &rel) { return source_dir() + "/lib/" + rel; }

// getline drops the line end and adds no empty line after a final one. A file whose last line
// lacks its line end gives the same result as one that has it, which is why parse_data_file tests
// the raw text for that.
std::vector<std::string> lines_of(const std::string &path)
{
    std::vector<std::string> out;
    std::istringstream in(read_file(path));
    std::string l;
    while (std::getline(in, l))
        out.push_back(l);
    return out;
}

// Skipping names that begin with a dot also drops "." and "..". A directory that cannot be opened
// gives an empty list.
std::vector<std::string> files_in(const std::string &dir)
{
    std::vector<std::string> out;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d))
            if (e->d_name[0] != '.')
                out.push_back(e->d_name);
        closedir(d);
    }
    // readdir promises no order; sorting makes failures come out in the same order on every run.
    std::sort(out.begin(), out.end());
    return out;
}

// Empty fields are kept, so the number of fields can be checked exactly: "a::b" gives three, "a:"
// gives two and an empty string gives one empty field. Callers may therefore read element 0
// without a size check.
std::vector<std::string> split(const std::string &s, char sep)
{
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == sep) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

// Flag lists split at blanks and '|'; an empty first word is an error.
std::vector<std::string> flag_words(const std::string &s)
{
    std::vector<std::string> out;
    size_t i = 0;
    // The empty word is in none of the flag tables, so check_flags reports it as an unknown flag.
    // Blanks or bars at the end of the list are accepted and add no word.
    if (!s.empty() && (s[0] == ' ' || s[0] == '|'))
        out.push_back("");
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '|'))
            i++;
        size_t j = i;
        while (j < s.size() && s[j] != ' ' && s[j] != '|')
            j++;
        if (j > i)
            out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

// Takes an optional minus sign and then at least one digit. A plus sign, a blank, a lone "-" and
// the empty string are refused, so a field that is not there fails like a misspelt one.
bool is_number(const std::string &s)
{
    if (s.empty())
        return false;
    size_t i = (s[0] == '-') ? 1 : 0;
    if (i == s.size())
        return false;
    // isdigit is undefined for negative values, which a plain char can hold for bytes above 127,
    // hence the cast.
    for (; i < s.size(); i++)
        if (!std::isdigit((unsigned char)s[i]))
            return false;
    return true;
}

// Case matters: 'd' and 'D' are two colours, and 'L' is one while 'l' is not.
bool is_colour(char c) { return std::string("dwsorgbuDWvyRGBUmpfcaeniLh").find(c) != std::string::npos; }

// Words accepted on the F lines of f_info.txt. A new flag must be added here as well as to the
// data file, or FeatureFile fails; the same holds for the other tables below and their files.
const std::set<std::string> feature_flags = {
    "NO_WALK", "NO_VISION", "CAN_LEVITATE", "CAN_PASS", "FLOOR", "WALL", "PERMANENT", "CAN_FLY",
    "REMEMBER", "NOTICE", "DONT_NOTICE_RUNNING", "CAN_RUN", "DOOR", "SUPPORT_LIGHT", "CAN_CLIMB",
    "TUNNELABLE", "WEB", "ATTR_MULTI", "SLOW_RUNNING_1", "SLOW_RUNNING_2", "SLOW_FLYING_1",
    "SLOW_FLYING_2", "SLOW_CLIMBING_1", "SLOW_CLIMBING_2", "SLOW_WALKING_1", "SLOW_WALKING_2",
    "SLOW_SWIMMING_1", "SLOW_SWIMMING_2", "PROTECTED", "XXX1"};
const std::set<std::string> vault_flags = {"FORCE_FLAGS", "NO_TELE", "NO_GENO", "NOMAP", "NO_MAGIC_MAP",
                                           "NO_DESTROY", "NO_MAGIC", "XXX1", "NO_PENETR", "HIVES",
                                           "NO_MIRROR", "NO_ROTATE"};
// FLOOR, DOOR and CHEST have a second use: TrapFile wants at least one of them on each trap kind
// from 1 to 209.
const std::set<std::string> trap_flags = {"CHEST", "DOOR", "FLOOR", "CHANGE", "SPECIAL_GENE", "LEVEL1",
                                          "LEVEL2", "LEVEL3", "LEVEL4", "EASY_ID", "NO_ID"};
// Fixed words only. Flags that carry numbers, such as FILL_METHOD_ or FINAL_GUARDIAN_, are matched
// by patterns in DungeonFile.
const std::set<std::string> dungeon_flags = {
    "PRINCIPAL", "MAZE", "SMALLEST", "SMALL", "BIG", "NO_DOORS", "WATER_RIVER", "LAVA_RIVER",
    "WATER_RIVERS", "LAVA_RIVERS", "CAVE", "CAVERN", "NO_UP", "HOT", "COLD", "FORCE_DOWN", "FORGET",
    "NO_DESTROY", "SAND_VEIN", "CIRCULAR_ROOMS", "EMPTY", "DAMAGE_FEAT", "FLAT", "TOWER",
    "RANDOM_TOWNS", "DOUBLE", "LIFE_LEVEL", "EVOLVE", "ADJUST_LEVEL_1", "ADJUST_LEVEL_2", "NO_RECALL",
    "NO_STREAMERS", "RANDOM", "IRON", "HELL", "NO_RECALL_DOWN", "NO_MAGIC_MAP", "XXX1", "NO_DEATH", "IRONFIX1",
    "IRONFIX2", "IRONFIX3", "IRONFIX4", "IRONRND1", "IRONRND2", "IRONRND3", "IRONRND4",
    "NO_ENTRY_STAIR", "NO_ENTRY_WOR", "NO_ENTRY_PROB", "NO_ENTRY_FLOAT", "NO_EXIT_STAIR",
    "NO_EXIT_WOR", "NO_EXIT_PROB", "NO_EXIT_FLOAT", "NO_TRAVEL_UP", "NO_TRAVEL_DOWN",
    "ADJUST_LEVEL_1_2", "NO_SHAFT", "ADJUST_LEVEL_PLAYER", "DELETED"};
// Monster flags that the dungeon rules of our own dungeon kinds use; the
// monster file's checks own the full tables.
const std::set<std::string> rule_monster_flags = {"UNDEAD", "ORC", "TROLL", "GIANT", "DRAGON", "DEMON",
                                                  "EVIL", "ANIMAL", "NONLIVING", "IM_COLD", "IM_FIRE",
                                                  "AQUATIC", "CAN_SWIM", "CAN_FLY", "SPIDER"};
const std::set<std::string> skill_flags = {"HIDDEN", "AUTO_HIDE", "MKEY_SCHOOL", "MKEY_HARDCODE",
                                           "MKEY_SPELL", "MKEY_TVAL", "MKEY_ITEM", "MKEY_DIRECTION"};
const std::set<std::string> store_flags = {
    "DEPEND_LEVEL", "SHALLOW_LEVEL", "MEDIUM_LEVEL", "DEEP_LEVEL", "RARE", "VERY_RARE", "COMMON",
    "ALL_ITEM", "RANDOM", "FORCE_LEVEL", "MUSEUM", "NO_DISCOUNT", "NO_DISCOUNT2", "EGO", "RARE_EGO",
    "PRICE1", "PRICE2", "PRICE4", "PRICE16", "GOOD", "GREAT", "PRICY_ITEMS1", "PRICY_ITEMS2",
    "PRICY_ITEMS3", "PRICY_ITEMS4", "HARD_STEAL", "VHARD_STEAL", "NO_STEAL", "BUY67", "BUY50"};
// One table serves both the H and the L lines of the owner file. Names with a hyphen stay one
// word, because flag_words splits at blanks and bars alone.
const std::set<std::string> owner_words = {
    "Human", "Half-Elf", "Elf", "Hobbit", "Gnome", "Dwarf", "Half-Orc", "Half-Troll", "Dunadan",
    "High-Elf", "Yeek", "Goblin", "Ent", "Vodazevaziv", "Dark-Elf", "Vampire", "Adventurer", "Warrior",
    "Istar", "Priest", "Rogue", "Mimic", "Archer", "Paladin", "Ranger", "Druid", "Shaman", "Runemaster"};
// Names that may stand in place of a number in the last field of a feature's E line.
const std::set<std::string> projections = {
    "ELEC", "POISON", "ACID", "COLD", "FIRE", "MISSILE", "ARROW", "PLASMA", "WATER", "LITE", "DARK",
    "LITE_WEAK", "LITE_DARK", "SHARDS", "SOUND", "CONFUSION", "FORCE", "INERTIA", "MANA", "METEOR", "ICE",
    "CHAOS", "NETHER", "DISENCHANT", "NEXUS", "TIME", "GRAVITY", "ROCKET", "NUKE", "HOLY_FIRE",
    "HELL_FIRE", "DISINTEGRATE", "DESTRUCTION", "RAISE"};

// One record of a data file as the checks below see it.
struct record {
    int index = -1;
    std::string name;
    // A multimap keeps lines with the same tag in the order they were added, so the D rows of a
    // vault come back from top to bottom.
    std::multimap<char, std::string> lines;  // tag -> rest of the line
    bool has(char t) const { return lines.count(t) != 0; }
    // A tag the record lacks gives an empty string. The shape checks refuse that just as they
    // refuse a malformed line, so most callers need no separate test for presence.
    std::string first(char t) const
    {
        auto it = lines.find(t);
        return it == lines.end() ? std::string() : it->second;
    }
    std::vector<std::string> all(char t) const
    {
        std::vector<std::string> out;
        for (auto [b, e] = lines.equal_range(t); b != e; ++b)
            out.push_back(b->second);
        return out;
    }
};

// STRICT wants each index above the one before. RISING lets an equal index past the order test,
// but the parser still reports it as repeated. ANY checks neither order nor repeats. For 3
// followed by 3, STRICT gives two errors, RISING one and ANY none.
enum order_rule { STRICT, RISING, ANY };

// Faults are gathered in errors and not reported at once, so check_flags can add its own before
// expect_clean prints the whole list.
struct data_file {
    std::vector<std::string> errors;
    std::map<int, record> records;
    std::vector<std::string> loose;  // lines before the first record (skill tree lines)
};

// Walks one data file through the shared line grammar; the per-file checks
// come afterwards on the records.
data_file parse_data_file(const std::string &name, const std::string &tags, int capacity, order_rule order,
                          const std::string &loose_tags = "")
{
    data_file f;
    std::string text = read_file(lib("game/" + name));
    auto err = [&](int line, const std::string &what) {
        f.errors.push_back(name + " line " + std::to_string(line) + ": " + what);
    };
    if (text.empty() || text.back() != '\n')
        err(0, "the last line must end with a line end");
    bool version = false;
    int prev = -1;
    record *cur = nullptr;
    auto lines = lines_of(lib("game/" + name));
    for (size_t n = 0; n < lines.size(); n++) {
        const std::string &l = lines[n];
        int ln = (int)n;
        if (l.size() >= 1023)
            err(ln, "line too long");
        if (l.empty() || l[0] == '#')
            continue;
        if (l.size() < 2 || l[1] != ':') {
            err(ln, "not of the form T:rest");
            continue;
        }
        char tag = l[0];
        std::string rest = l.substr(2);
        // A malformed version line still counts as seen. It gives one error, instead of a further
        // one for every line after it.
        if (tag == 'V') {
            auto v = split(rest, '.');
            if (v.size() != 3 || !is_number(v[0]) || !is_number(v[1]) || !is_number(v[2]))
                err(ln, "version line needs three numbers");
            version = true;
            continue;
        }
        if (!version) {
            err(ln, "line before the version line");
            continue;
        }
        if (tag == 'N') {
            // Only the first colon splits the header, so a name may contain colons: "5:a:b" is
            // index 5 with the name "a:b". The size test refuses an empty name, as in "5:".
            size_t c = rest.find(':');
            if (c == std::string::npos || c + 1 >= rest.size() || !is_number(rest.substr(0, c))) {
                err(ln, "record header needs index:name");
                // cur is left alone here, so lines after a bad header are filed under the record
                // before it, if there is one.
                continue;
            }
            // atoi stops at the colon, so the whole rest can be passed: "12:name" gives 12.
            int idx = std::atoi(rest.c_str());
            // prev starts at -1, so a first record with index 0 passes even under STRICT.
            if ((order == STRICT && idx <= prev) || (order == RISING && idx < prev))
                err(ln, "non-sequential records");
            if (idx >= capacity)
                err(ln, "index beyond the table");
            // This must stand before the [] below, which creates the record and would make every
            // index look repeated.
            if (order != ANY && f.records.count(idx))
                err(ln, "index repeated");
            prev = idx;
            // A std::map does not move its elements when others are added, so cur stays valid
            // while the file is read. Under ANY a repeated index returns to the same record: its
            // new lines join the old ones and its name is replaced.
            cur = &f.records[idx];
            cur->index = idx;
            cur->name = rest.substr(c + 1);
            continue;
        }
        if (tags.find(tag) == std::string::npos && loose_tags.find(tag) == std::string::npos) {
            err(ln, std::string("undefined directive '") + tag + "'");
            continue;
        }
        if (loose_tags.find(tag) != std::string::npos) {
            // The line is kept whole, tag letter included, because SkillFile treats the letters
            // differently.
            f.loose.push_back(l);
            continue;
        }
        // Tested after the loose tags, which need no record to belong to.
        if (!cur) {
            err(ln, "missing record header");
            continue;
        }
        cur->lines.emplace(tag, rest);
    }
    if (!version)
        err(0, "no version line");
    return f;
}

// Adds to f.errors, so it must run before expect_clean or its findings are lost. The extra test
// accepts words that follow a pattern and cannot be listed; it is checked for being set before the
// call, since calling an empty std::function throws.
void check_flags(data_file &f, const std::string &file, char tag, const std::set<std::string> &names,
                 const std::function<bool(const std::string &)> &extra = nullptr)
{
    for (auto &[idx, r] : f.records)
        for (auto &line : r.all(tag))
            for (auto &w : flag_words(line))
                if (!names.count(w) && !(extra && extra(w)))
                    f.errors.push_back(file + " record " + std::to_string(idx) + ": unknown flag '" + w + "'");
}

// A field that is no number becomes -99999 and keeps its place, so later fields stay at their
// positions: "4:x:6" gives 4, -99999, 6.
std::vector<int> numbers(const std::string &s)
{
    std::vector<int> out;
    for (auto &p : split(s, ':'))
        out.push_back(is_number(p) ? std::atoi(p.c_str()) : -99999);
    return out;
}

// The count must match exactly. A line that is not there arrives as an empty string, which splits
// into one empty field and fails even for a count of 1.
bool all_numbers(const std::string &s, size_t count)
{
    auto p = split(s, ':');
    if (p.size() != count)
        return false;
    return std::all_of(p.begin(), p.end(), is_number);
}

// ADD_FAILURE does not leave the test, so every gathered fault is printed in one run.
void expect_clean(const data_file &f)
{
    for (auto &e : f.errors)
        ADD_FAILURE() << e;
}

// Compares whole words over all F lines of the record, so FINAL_GUARDIAN_86 does not pass for
// FINAL_GUARDIAN_862.
bool has_flag(const record &r, const std::string &flag)
{
    for (auto &line : r.all('F'))
        for (auto &w : flag_words(line))
            if (w == flag)
                return true;
    return false;
}

// These loaders hold each file's grammar: the letters a record may use, the table size and the
// order rule. A size of 256 allows indices 0 to 255. Each call reads the file again and returns
// its own copy, so a test may change its records freely.
data_file features() { return parse_data_file("f_info.txt", "GMDSEF", 256, STRICT); }
data_file traps() { return parse_data_file("tr_info.txt", "IDF", 256, STRICT); }
data_file vaults() { return parse_data_file("v_info.txt", "XDF", 256, STRICT); }
data_file dungeons() { return parse_data_file("d_info.txt", "DWLAOEFRMS", 64, RISING); }
// Skills may stand in any order, so the parser does not look for repeated indices here. E, O, T
// and f lines relate skills to each other and belong to no single record.
data_file skills() { return parse_data_file("s_info.txt", "DAIF", 128, ANY, "EOTf"); }
data_file stores() { return parse_data_file("st_info.txt", "ITWOAGF", 96, RISING); }
data_file owners() { return parse_data_file("ow_info.txt", "ICHL", 96, RISING); }
data_file actions() { return parse_data_file("ba_info.txt", "CI", 64, RISING); }

TEST(Content, FeatureFile)
{
    auto f = features();
    check_flags(f, "f_info.txt", 'F', feature_flags);
    for (auto &[idx, r] : f.records) {
        // Checked by position and not with split, so that ':' can itself be the symbol, as in
        // "::w".
        std::string g = r.first('G');
        if (g.size() != 3 || g[1] != ':' || !is_colour(g[2]))
            ADD_FAILURE() << "feature " << idx << " needs G:symbol:colour";
        for (auto &d : r.all('D'))
            if (d.size() < 3 || d[1] != ':' || (d[0] != '0' && d[0] != '1' && d[0] != '2'))
                ADD_FAILURE() << "feature " << idx << " has a bad D line";
        // The whole file has been parsed by now, so a feature may mimic one that stands further
        // down.
        for (auto &m : r.all('M'))
            if (!is_number(m) || !f.records.count(std::atoi(m.c_str())))
                ADD_FAILURE() << "feature " << idx << " mimics a feature that does not exist";
        for (auto &s : r.all('S')) {
            auto c = split(s, ':');
            // The size test comes before x[0] because split can return empty fields.
            if (c.size() != 7 || std::any_of(c.begin(), c.end(), [](auto &x) { return x.size() != 1 || !is_colour(x[0]); }))
                ADD_FAILURE() << "feature " << idx << " needs seven shimmer colours";
        }
        auto effects = r.all('E');
        if (effects.size() > 4)
            ADD_FAILURE() << "feature " << idx << " has more than four effects";
        // An effect such as "4d8:10:FIRE" passes: the first field contains a 'd', 10 is a number
        // and FIRE is a known projection. A number is accepted in place of the name.
        for (auto &e : effects) {
            auto p = split(e, ':');
            if (p.size() != 3 || p[0].find('d') == std::string::npos || !is_number(p[1]) ||
                !(is_number(p[2]) || projections.count(p[2])))
                ADD_FAILURE() << "feature " << idx << " has a bad effect '" << e << "'";
        }
    }
    expect_clean(f);

    // The numbers the game code uses by index, with the role it expects.
    const std::vector<int> walls = {22, 23, 26, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 98, 99, 100};
    // These five also stand in walls, so each needs both flags.
    const std::vector<int> permanent = {22, 60, 61, 62, 63};
    // 4 and 5 are listed among the floors as well and need both DOOR and FLOOR.
    std::vector<int> doors = {4, 5, 20, 25, 32, 48};
    // Together with 32 and 48 above, this makes an unbroken run of doors from 32 to 48.
    for (int i = 33; i <= 47; i++)
        doors.push_back(i);
    const std::vector<int> floors = {1, 2, 3, 4, 5, 6, 7, 15, 18, 19, 24, 74, 84, 88, 89, 90, 91, 93, 94, 179, 180, 199};
    // These have only to exist; no flag is asked of them.
    const std::vector<int> present = {0, 21, 49, 85, 86, 92, 96, 97, 101, 103, 160, 161, 171, 174, 175, 176,
                                      178, 187, 188, 189, 202, 205, 208, 209, 13, 14};
    // A failed ASSERT returns from this lambda only, so the loops below go on to the next index.
    // It also keeps [] from adding an empty record for a number that is not in the file.
    auto need = [&](int i, const char *flag) {
        ASSERT_TRUE(f.records.count(i)) << "feature " << i << " is missing";
        if (flag) {
            EXPECT_TRUE(has_flag(f.records[i], flag)) << "feature " << i << " lacks " << flag;
        }
    };
    for (int i : walls)
        need(i, "WALL");
    for (int i : permanent)
        need(i, "PERMANENT");
    for (int i : doors)
        need(i, "DOOR");
    for (int i : floors)
        need(i, "FLOOR");
    for (int i : present)
        need(i, nullptr);
    // If 187 is absent, need() has already said so. The [] then makes an empty record without
    // FLOOR, so no second failure appears here.
    EXPECT_FALSE(has_flag(f.records[187], "FLOOR")) << "deep water takes floor traps by its number alone";
}

TEST(Content, TrapFile)
{
    auto f = traps();
    check_flags(f, "tr_info.txt", 'F', trap_flags);
    for (auto &[idx, r] : f.records) {
        auto p = split(r.first('I'), ':');
        // The size test comes first and guards the indexing after it. The sixth field holds the
        // dice and is checked on its own below.
        bool ok = p.size() == 8 && is_number(p[0]) && is_number(p[1]) && is_number(p[2]) && is_number(p[3]) &&
                  is_number(p[4]) && p[6].size() == 1 && is_colour(p[6][0]) && is_number(p[7]);
        if (ok) {
            // "2d6" splits into 2 and 6. "d6" leaves an empty first part and is refused.
            auto d = split(p[5], 'd');
            ok = d.size() == 2 && is_number(d[0]) && is_number(d[1]);
        }
        if (!ok)
            ADD_FAILURE() << "trap " << idx << " needs I:n:n:n:n:n:NdS:colour:n";
        if (!r.has('D'))
            ADD_FAILURE() << "trap " << idx << " has no description";
    }
    expect_clean(f);

    for (int i = 1; i <= 209; i++) {
        // An ASSERT, because the lines below read the record.
        ASSERT_TRUE(f.records.count(i)) << "trap kind " << i << " is missing";
        const record &r = f.records[i];
        EXPECT_TRUE(has_flag(r, "FLOOR") || has_flag(r, "DOOR") || has_flag(r, "CHEST")) << "trap " << i;
        int chance = numbers(r.first('I'))[1];
        // These two kinds are held to SPECIAL_GENE instead of a positive chance.
        if (i == 170 || i == 177)
            EXPECT_TRUE(has_flag(r, "SPECIAL_GENE")) << "trap " << i << " must never be drawn at random";
        else
            EXPECT_GT(chance, 0) << "trap " << i;
    }
    EXPECT_TRUE(has_flag(f.records[53], "FLOOR")) << "the trap command's default goes on a floor";
}

TEST(Content, VaultFile)
{
    auto f = vaults();
    check_flags(f, "v_info.txt", 'F', vault_flags);
    std::set<char> symbols;
    int lesser = 0, greater = 0;
    for (auto &[idx, r] : f.records) {
        // X holds kind, rating, height and width. A bad line skips the rest of this vault, since
        // the checks below index all four numbers.
        auto x = r.first('X');
        if (!all_numbers(x, 4)) {
            ADD_FAILURE() << "vault " << idx << " needs X:kind:rating:height:width";
            continue;
        }
        auto n = numbers(x);
        if (n[0] == 7)
            lesser++;
        else if (n[0] == 8)
            greater++;
        // Each D line is one map row, and blanks count towards its width. An X line ending in 3:5
        // needs three D lines of exactly five characters.
        auto rows = r.all('D');
        EXPECT_EQ((int)rows.size(), n[2]) << "vault " << idx << " height";
        for (auto &row : rows) {
            EXPECT_EQ((int)row.size(), n[3]) << "vault " << idx << " row '" << row << "'";
            symbols.insert(row.begin(), row.end());
        }
        // No vault may be larger than 22 rows by 66 columns.
        EXPECT_LE(n[2], 22) << "vault " << idx;
        EXPECT_LE(n[3], 66) << "vault " << idx;
    }
    expect_clean(f);
    EXPECT_GE(f.records.size(), 30u);
    EXPECT_GE(lesser, 3);
    EXPECT_GE(greater, 3);
    // Every symbol listed must occur in at least one vault, the blank included. Symbols outside
    // the list are not reported.
    for (char c : std::string(" #%X&@98,*^+01234567."))
        EXPECT_TRUE(symbols.count(c)) << "no vault uses the symbol '" << c << "'";
}

TEST(Content, DungeonFile)
{
    auto f = dungeons();
    auto features_file = features();
    // The %c at the end of each pattern catches trailing text. "FILL_METHOD_3" fills one value and
    // passes; "FILL_METHOD_3x" fills two and fails. The WILD pattern works the same way with four
    // numbers.
    check_flags(f, "d_info.txt", 'F', dungeon_flags, [](const std::string &w) {
        int a, b, c, d;
        char tail;
        return std::sscanf(w.c_str(), "WILD_%d_%d__%d_%d%c", &a, &b, &c, &d, &tail) == 4 ||
               std::sscanf(w.c_str(), "FILL_METHOD_%d%c", &a, &tail) == 1 ||
               std::sscanf(w.c_str(), "FINAL_OBJECT_%d%c", &a, &tail) == 1 ||
               std::sscanf(w.c_str(), "FINAL_ARTIFACT_%d%c", &a, &tail) == 1 ||
               std::sscanf(w.c_str(), "FINAL_GUARDIAN_%d%c", &a, &tail) == 1;
    });
    // R_CHAR_ has seven characters, so a length of 8 means exactly one monster symbol follows it.
    check_flags(f, "d_info.txt", 'M', rule_monster_flags,
                [](const std::string &w) { return w.size() == 8 && w.rfind("R_CHAR_", 0) == 0; });
    bool final_foe = false;
    for (auto &[idx, r] : f.records) {
        // The short name has exactly three characters, so the colon stands at position 3 and at
        // least one character of text must follow.
        for (auto &d : r.all('D'))
            if (d.size() < 5 || d[3] != ':')
                ADD_FAILURE() << "dungeon kind " << idx << " needs D:abc:text";
        if (!all_numbers(r.first('W'), 6))
            ADD_FAILURE() << "dungeon kind " << idx << " needs W with six numbers";
        // L and A lines both begin with three pairs of feature and percent. The A line has two
        // more features after them, which makes eight numbers instead of six.
        for (char t : std::string("LA")) {
            auto v = r.first(t);
            size_t want = t == 'L' ? 6 : 8;
            if (!all_numbers(v, want)) {
                ADD_FAILURE() << "dungeon kind " << idx << " needs a full " << t << " line";
                continue;
            }
            auto n = numbers(v);
            // The percents stand at the odd positions: 1:80:2:15:3:5 gives 80 + 15 + 5 = 100.
            EXPECT_EQ(n[1] + n[3] + n[5], 100) << "dungeon kind " << idx << " " << t << " percents";
            std::vector<int> feats = {n[0], n[2], n[4]};
            if (t == 'A') {
                feats.push_back(n[6]);
                feats.push_back(n[7]);
            }
            for (int ft : feats)
                EXPECT_TRUE(features_file.records.count(ft)) << "dungeon kind " << idx << " uses feature " << ft;
        }
        // A kind may have at most five R lines, and M lines need an R line to belong to.
        if (r.all('R').size() > 5 || (r.has('M') && !r.has('R')))
            ADD_FAILURE() << "dungeon kind " << idx << " has rules the record cannot hold";
        if (has_flag(r, "FINAL_GUARDIAN_862"))
            final_foe = true;
    }
    expect_clean(f);
    EXPECT_GE(f.records.size(), 20u);
    // An ASSERT, since records 4 and 30 are read just below.
    for (int i : {2, 3, 4, 16, 30})
        ASSERT_TRUE(f.records.count(i)) << "dungeon kind " << i << " belongs to a town";
    // Both being towers fails, and so does neither; which of the two is the tower does not matter.
    EXPECT_NE(has_flag(f.records[4], "TOWER"), has_flag(f.records[30], "TOWER"))
        << "the start town needs one tower and one dungeon";
    EXPECT_TRUE(final_foe) << "the final foe needs a floor";
    bool shores = false;
    // Looked up by name, so the record may have any index.
    for (auto &[idx, r] : f.records)
        shores = shores || r.name == "The Shores of Valinor";
    EXPECT_TRUE(shores);
}

TEST(Content, SkillFile)
{
    auto f = skills();
    check_flags(f, "s_info.txt", 'F', skill_flags);
    // Serves twice: insert() tells whether a name was used before, and the full set then resolves
    // the names on the loose lines. It must be filled before that loop.
    std::set<std::string> names;
    for (auto &[idx, r] : f.records) {
        EXPECT_TRUE(names.insert(r.name).second) << "skill name repeated: " << r.name;
        for (auto &a : r.all('A'))
            if (a.find(':') == std::string::npos)
                ADD_FAILURE() << "skill " << idx << " has a bad A line";
        for (auto &i : r.all('I'))
            if (!all_numbers(i, 2))
                ADD_FAILURE() << "skill " << idx << " has a bad I line";
    }
    // Relations and tree lines name skills that must already exist (all the
    // tree lines follow the skills in our file).
    for (auto &l : f.loose) {
        // substr(2) takes off the letter and its colon, which leaves two fields.
        auto p = split(l.substr(2), ':');
        ASSERT_EQ(p.size(), 2u) << l;
        std::string b = p[1];
        // On O and f lines the second field is a skill name followed by a percent: "Name%50" is
        // cut into "Name" and 50. The name must be bare before it is looked up.
        if (l[0] == 'O' || l[0] == 'f') {
            size_t pc = b.find('%');
            ASSERT_NE(pc, std::string::npos) << l;
            EXPECT_TRUE(is_number(b.substr(pc + 1))) << l;
            b = b.substr(0, pc);
        }
        EXPECT_TRUE(names.count(b)) << l;
        // The first field of a T line is not looked up, so it need not be a skill name.
        if (l[0] != 'T') {
            EXPECT_TRUE(names.count(p[0])) << l;
        }
    }
    expect_clean(f);
    std::vector<int> want;
    for (int i = 1; i <= 60; i++)
        want.push_back(i);
    // With 1 to 60 this makes 71 skills that must be present; further ones are allowed.
    for (int i : {70, 71, 72, 73, 74, 75, 76, 90, 91, 92, 93})
        want.push_back(i);
    for (int i : want)
        EXPECT_TRUE(f.records.count(i)) << "skill " << i << " is missing";
}

TEST(Content, StoreOwnerAndActionFiles)
{
    // All three files are loaded together because stores refer to owners and actions by number.
    auto st = stores(), ow = owners(), ba = actions();
    check_flags(st, "st_info.txt", 'F', store_flags);
    check_flags(ow, "ow_info.txt", 'H', owner_words);
    check_flags(ow, "ow_info.txt", 'L', owner_words);
    for (auto &[idx, r] : ba.records) {
        auto i = split(r.first('I'), ':');
        if (!all_numbers(r.first('C'), 3) || i.size() != 4 || !is_number(i[0]) || !is_number(i[1]) ||
            i[2].size() != 1 || !is_number(i[3]))
            ADD_FAILURE() << "building action " << idx << " needs C and I lines";
    }
    for (auto &[idx, r] : ow.records)
        if (!all_numbers(r.first('I'), 5) || !all_numbers(r.first('C'), 3))
            ADD_FAILURE() << "owner " << idx << " needs I and C lines";
    std::set<int> action_types;
    for (auto &[idx, r] : ba.records)
        action_types.insert(numbers(r.first('I'))[0]);
    for (auto &[idx, r] : st.records) {
        // A store needs four owners on its O line, six actions on its A line and one number on its
        // W line.
        auto o = r.first('O'), a = r.first('A');
        if (!all_numbers(o, 4) || !all_numbers(a, 6) || !is_number(r.first('W'))) {
            ADD_FAILURE() << "store " << idx << " needs W, O and A lines";
            continue;
        }
        // No number stands for an empty place: each of the four owners and six actions must be a
        // real record, 0 included.
        for (int n : numbers(o))
            EXPECT_TRUE(ow.records.count(n)) << "store " << idx << " names missing owner " << n;
        for (int n : numbers(a))
            EXPECT_TRUE(ba.records.count(n)) << "store " << idx << " names missing action " << n;
        auto g = r.first('G');
        if (g.size() != 3 || g[1] != ':' || !is_colour(g[2]))
            ADD_FAILURE() << "store " << idx << " needs G:symbol:colour";
        auto stock = r.all('T');
        EXPECT_LE(stock.size() + r.all('I').size(), 56u) << "store " << idx;
        for (auto &t : stock)
            EXPECT_TRUE(all_numbers(t, 3)) << "store " << idx << " T:" << t;
    }
    expect_clean(st);
    expect_clean(ow);
    expect_clean(ba);
    // Store kinds 0 to 65 must exist without a gap. The ASSERT also covers the read of record 7
    // below.
    for (int i = 0; i <= 65; i++)
        ASSERT_TRUE(st.records.count(i)) << "store kind " << i << " is missing";
    bool home_extends = false;
    for (int n : numbers(st.records[7].first('A')))
        home_extends = home_extends || numbers(ba.records[n].first('I'))[0] == 56;
    EXPECT_TRUE(home_extends) << "the home offers house extension";
    for (int t : {1, 3, 6, 12, 13, 14, 17, 18, 19, 23, 24, 25, 26, 28, 29, 30, 31, 37, 42, 43, 44, 45, 46,
                  47, 48, 49, 50, 54, 55, 56})
        EXPECT_TRUE(action_types.count(t)) << "no building offers action type " << t;
}

// The generic walk over the files whose own checks live beside this one: at
// this level every line is a comment, blank or a one-letter directive.
TEST(Content, EveryGameFileFollowsTheLineGrammar)
{
    // These go through parse_data_file in the tests above. Names that begin with "t_" are left out
    // as well, because map templates may hold lines of other forms.
    const std::set<std::string> ours = {"f_info.txt", "tr_info.txt", "v_info.txt", "d_info.txt", "s_info.txt",
                                        "st_info.txt", "ow_info.txt", "ba_info.txt"};
    // The directory is listed, so a new data file is checked without being named here.
    for (auto &name : files_in(lib("game"))) {
        if (name.rfind("t_", 0) == 0 || ours.count(name))
            continue;
        auto lines = lines_of(lib("game/" + name));
        for (size_t n = 0; n < lines.size(); n++) {
            const std::string &l = lines[n];
            if (l.empty() || l[0] == '#')
                continue;
            // The size test comes first because the others read the first two characters. Either
            // case of letter will do.
            EXPECT_TRUE(l.size() >= 2 && std::isalpha((unsigned char)l[0]) && l[1] == ':')
                << name << " line " << n << ": " << l;
        }
    }
}

// rows and cols are upper limits; a smaller map passes.
struct town_expect {
    const char *file;
    int rows, cols;
};

TEST(Content, MapTemplates)
{
    auto feats = features();
    for (auto t : {town_expect{"t_bree.txt", 66, 198}, town_expect{"t_gondol.txt", 66, 198},
                   town_expect{"t_minas.txt", 66, 198}, town_expect{"t_lorien.txt", 66, 198},
                   town_expect{"t_khazad.txt", 66, 198}, town_expect{"t_valinor.txt", 21, 66}}) {
        SCOPED_TRACE(t.file);
        std::map<char, std::vector<std::string>> legend;
        std::vector<std::string> rows;
        auto lines = lines_of(lib(std::string("game/") + t.file));
        ASSERT_FALSE(lines.empty());
        for (size_t n = 0; n < lines.size(); n++) {
            const std::string &l = lines[n];
            // Lines that begin with "?:" or '%' are passed over and not acted on, so the F and D
            // lines around them count in every case.
            if (l.empty() || l[0] == ' ' || l[0] == '#' || l.rfind("?:", 0) == 0 || l[0] == '%')
                continue;
            ASSERT_TRUE(l.size() >= 2 && l[1] == ':') << "line " << n << ": " << l;
            ASSERT_NE(std::string("FDNPWM").find(l[0]), std::string::npos) << "line " << n << ": " << l;
            if (l[0] == 'F') {
                auto f = split(l.substr(2), ':');
                ASSERT_GE(f.size(), 2u) << l;
                ASSERT_LE(f.size(), 10u) << l;
                // A later line for the same symbol replaces the earlier one.
                legend[f[0][0]] = f;
                // A '*' may stand before the feature number. It is taken off first, because atoi
                // would give 0 for "*88".
                std::string feat = f[1][0] == '*' ? f[1].substr(1) : f[1];
                EXPECT_TRUE(feats.records.count(std::atoi(feat.c_str()))) << l;
            } else if (l[0] == 'D') {
                // Only the tag is cut off; leading blanks are part of the row.
                rows.push_back(l.substr(2));
            }
        }
        EXPECT_LE((int)rows.size(), t.rows);
        std::set<int> entrances;
        bool up = false, down = false;
        for (auto &row : rows) {
            EXPECT_LE((int)row.size(), t.cols) << row;
            for (char c : row) {
                // A blank leaves the grid to the ground and needs no legend line.
                if (c == ' ')
                    continue;
                ASSERT_TRUE(legend.count(c)) << "symbol '" << c << "' has no legend line";
                int feat = std::atoi(legend[c][1].c_str());
                up = up || feat == 6;
                down = down || feat == 7;
                // The ninth field of an entrance's legend line is the store number. A shorter line
                // counts as store 0.
                if (feat == 74)
                    entrances.insert(legend[c].size() >= 9 ? std::atoi(legend[c][8].c_str()) : 0);
            }
        }
        if (std::string(t.file) == "t_valinor.txt") {
            // The arrival grid is row 15, column 16, counted from 0, so at least 16 rows and 17
            // columns must be there before it is read.
            ASSERT_GT(rows.size(), 15u);
            ASSERT_GT(rows[15].size(), 16u);
            EXPECT_TRUE(has_flag(feats.records[std::atoi(legend[rows[15][16]][1].c_str())], "FLOOR"))
                << "the arrival grid must be floor";
        } else {
            EXPECT_TRUE(up && down) << "a town needs both staircases";
            // Stores 0 to 6 are required in each of these towns. The loop after this checks that
            // further entrances lead to stores that exist.
            for (int s = 0; s <= 6; s++)
                EXPECT_TRUE(entrances.count(s)) << "no entrance to store " << s;
            auto st = stores();
            for (int s : entrances)
                EXPECT_TRUE(st.records.count(s)) << "entrance to missing store " << s;
        }
    }
}

// A town template as the town builder lays it: the legend (fields after
// "F:"), the map rows and the arrival spot of its P line (-1 without one).
struct town_map {
    std::map<char, std::vector<std::string>> legend;
    std::vector<std::string> rows;
    // The -1 fails the position check in the walk below, so a template without a P line is
    // reported there.
    int arrive_y = -1, arrive_x = -1;
};

// Lines it cannot use are dropped without a word; faults of form are the business of MapTemplates.
town_map read_town_map(const std::string &file)
{
    town_map t;
    for (const std::string &l : lines_of(lib("game/" + file))) {
        if (l.size() < 2 || l[1] != ':')
            continue;
        if (l[0] == 'F') {
            auto f = split(l.substr(2), ':');
            // The first field is empty when ':' follows the tag directly, and then there is no
            // symbol to store.
            if (f.size() >= 2 && !f[0].empty())
                t.legend[f[0][0]] = f;
        } else if (l[0] == 'D') {
            t.rows.push_back(l.substr(2));
        } else if (l[0] == 'P') {
            auto f = split(l.substr(2), ':');
            if (f.size() == 2) {
                t.arrive_y = std::atoi(f[0].c_str());
                t.arrive_x = std::atoi(f[1].c_str());
            }
        }
    }
    return t;
}

// A new character walks from the arrival spot of every template town to
// each store entrance and staircase on his own feet: no climbing, no swimming, no trees,
// no lava, doors opened as he goes; he never walks through a store. The
// ground that blank grids leave counts only where both of the town kind's
// ground features are walkable, so the way never hangs on a random draw.
TEST(Content, EveryTownStoreAndStaircaseIsReachableFromTheArrivalSpot)
{
    auto feats = features();
    // Five features are refused by number, whatever their flags say, and so is one with no record.
    // After that NO_WALK blocks the way unless the feature is a door, which can be opened.
    auto walkable = [&](int feat) {
        if (feat == FEAT_TREE || feat == FEAT_BRAMBLE || feat == FEAT_DEEP_WATER ||
            feat == FEAT_SHAL_LAVA || feat == FEAT_DEEP_LAVA || !feats.records.count(feat))
            return false;
        const record &r = feats.records[feat];
        return !has_flag(r, "NO_WALK") || has_flag(r, "DOOR");
    };
    constexpr int HGT = MAX_HGT, WID = MAX_WID;
    // Kind 0 is left out of the walk.
    for (int kind = 1; kind < TOWN_KINDS; kind++) {
        const std::string file = town_template_name(kind);
        SCOPED_TRACE(file);
        town_map t = read_town_map(file);
        const town_kind_type &k = town_kind_table[kind];
        // Only whether the ground can be walked matters here, so grass marks open ground and a
        // tree marks ground that may block. If just one of the two features is walkable, the
        // ground counts as blocked.
        const int ground = walkable(k.feat1) && walkable(k.feat2) ? FEAT_GRASS : FEAT_TREE;
        // Border, ring and ground first, then the template over them.
        std::vector<std::vector<int>> grid(HGT, std::vector<int>(WID, ground));
        // The outermost grids are border, and the ring just inside them is grass even where the
        // ground counts as blocked.
        for (int y = 0; y < HGT; y++)
            for (int x = 0; x < WID; x++)
                if (y == 0 || x == 0 || y == HGT - 1 || x == WID - 1)
                    grid[y][x] = FEAT_BORDER;
                else if (y == 1 || x == 1 || y == HGT - 2 || x == WID - 2)
                    grid[y][x] = FEAT_GRASS;
        // Positions in the template are positions on the level. Row 0, column 0 and the last row
        // and column are never written, so the border stays whole, while the ring inside it can be
        // overwritten.
        for (int y = 0; y < (int)t.rows.size() && y < HGT - 1; y++)
            for (int x = 0; x < (int)t.rows[y].size() && x < WID - 1; x++)
                if (y > 0 && x > 0 && t.rows[y][x] != ' ' && t.legend.count(t.rows[y][x]))
                    grid[y][x] = std::atoi(t.legend[t.rows[y][x]][1].c_str());
        ASSERT_TRUE(t.arrive_y > 0 && t.arrive_y < HGT - 1 && t.arrive_x > 0 && t.arrive_x < WID - 1)
            << "no arrival spot on the level";
        // Starting on an entrance is refused because the search would then walk on out of a store,
        // which it does nowhere else.
        ASSERT_TRUE(walkable(grid[t.arrive_y][t.arrive_x]) &&
                    grid[t.arrive_y][t.arrive_x] != FEAT_STORE_ENTRANCE)
            << "the arrival spot is feature " << grid[t.arrive_y][t.arrive_x];

        // A breadth-first search. A grid is marked when it is found and not when it is taken from
        // the queue, so it enters the queue at most once and the loop must end.
        std::vector<std::vector<bool>> reached(HGT, std::vector<bool>(WID, false));
        std::deque<std::pair<int, int>> todo{{t.arrive_y, t.arrive_x}};
        reached[t.arrive_y][t.arrive_x] = true;
        while (!todo.empty()) {
            auto [y, x] = todo.front();
            todo.pop_front();
            // Diagonal steps count. The step of 0, 0 needs no test of its own, since the current
            // grid is already marked.
            for (int dy = -1; dy <= 1; dy++)
                for (int dx = -1; dx <= 1; dx++) {
                    int ny = y + dy, nx = x + dx;
                    // The bounds are tested before either table is read.
                    if (ny < 0 || nx < 0 || ny >= HGT || nx >= WID || reached[ny][nx] ||
                        !walkable(grid[ny][nx]))
                        continue;
                    reached[ny][nx] = true;
                    // An entrance is marked as reached but not searched further, so no route leads
                    // through a store. Staircases are queued like other ground and may be crossed.
                    if (grid[ny][nx] != FEAT_STORE_ENTRANCE)
                        todo.push_back({ny, nx});
                }
        }
        int entrances = 0;
        for (int y = 0; y < HGT; y++)
            for (int x = 0; x < WID; x++) {
                int f = grid[y][x];
                if (f != FEAT_STORE_ENTRANCE && f != FEAT_UP_STAIR && f != FEAT_DOWN_STAIR)
                    continue;
                entrances += f == FEAT_STORE_ENTRANCE;
                EXPECT_TRUE(reached[y][x]) << "feature " << f << " at (" << y << ", " << x
                                           << ") cannot be reached";
            }
        // Counts entrance grids and not different stores.
        EXPECT_GE(entrances, 7);
    }
}

// Sectioned random-line files: every "N:" section's count line must match the
// lines that follow it.
TEST(Content, TextFiles)
{
    for (auto name : {"news.txt", "quorvex.hlp", "rumors.txt", "death.txt", "randarts.txt", "gambling.txt",
                      "chainswd.txt", "error.txt"})
        EXPECT_FALSE(read_file(lib(std::string("text/") + name)).empty()) << name;
    // The news text may have at most 23 lines.
    EXPECT_LE(lines_of(lib("text/news.txt")).size(), 23u);
    for (auto name : {"rumors.txt", "death.txt", "randarts.txt", "chainswd.txt", "error.txt"}) {
        SCOPED_TRACE(name);
        auto lines = lines_of(lib(std::string("text/") + name));
        size_t n = 0;
        int sections = 0;
        // Text before the first "N:" line is ignored.
        while (n < lines.size() && lines[n].rfind("N:", 0) != 0)
            n++;
        while (n < lines.size()) {
            sections++;
            n++;
            // Anything between the header and the first line that begins with a digit is passed
            // over; that line holds the count.
            while (n < lines.size() && !(lines[n].size() && std::isdigit((unsigned char)lines[n][0])))
                n++;
            ASSERT_LT(n, lines.size()) << "section without a count line";
            int count = std::atoi(lines[n].c_str());
            n++;
            int got = 0;
            // Every line up to the next "N:" or the end of the file counts as an entry, and a
            // blank one is both reported and counted. "N:0", "2", "a", "b" gives 2 against a count
            // of 2.
            while (n < lines.size() && lines[n].rfind("N:", 0) != 0) {
                EXPECT_FALSE(lines[n].empty()) << "blank line inside a section";
                got++;
                n++;
            }
            EXPECT_EQ(got, count);
            EXPECT_GT(count, 0);
        }
        // Without any "N:" line the loop above never runs, and this is what catches it.
        EXPECT_GE(sections, 1);
    }
}

TEST(Content, SwearWordList)
{
    auto lines = lines_of(source_dir() + "/swearing.txt");
    EXPECT_GT(lines.size(), 0u);
    EXPECT_LE(lines.size(), 29u);
    for (auto &l : lines) {
        // Each line is a word, one blank and a number. Two blanks in a row would give three fields
        // and fail.
        auto p = split(l, ' ');
        ASSERT_EQ(p.size(), 2u) << l;
        // At most 31 characters, all lower case.
        EXPECT_LE(p[0].size(), 31u) << l;
        EXPECT_TRUE(std::all_of(p[0].begin(), p[0].end(), [](char c) { return std::islower((unsigned char)c); }))
            << l;
        EXPECT_TRUE(is_number(p[1])) << l;
    }
}

// Tests the helpers themselves, because a checker that accepted everything would let all the tests
// above pass.
TEST(Content, CheckerCatchesFaults)
{
    // The blanks around the bar must make no difference: both give CHEST and DOOR.
    EXPECT_EQ(flag_words("CHEST | DOOR"), flag_words("CHEST|DOOR"));
    EXPECT_EQ(flag_words("|CHEST").front(), "");
    EXPECT_TRUE(all_numbers("1:2:3", 3));
    EXPECT_FALSE(all_numbers("1:x:3", 3));
    EXPECT_FALSE(all_numbers("1:2", 3));
}

}  // namespace
