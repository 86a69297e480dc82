// The object kind, artifact and ego files of lib/game, read as plain text:
// the line grammar their parsers expect, the limits of the records, and the
// kinds, artifacts and egos that the game refers to by number.
#include "support/fixtures.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// One directive as load() keeps it: the text "I:23:4:0" becomes tag 'I' and rest "23:4:0". The
// number is kept so that a later check can still name the line in its report.
struct data_line {
    int number;        // counted from 0, comments and blank lines included
    char tag;
    std::string rest;
};

// One entry of a data file: load() opens it at an N line and hangs the directives after it on it.
// N and V lines are never among its lines. An index of -1 means that no N line has filled it in.
struct record {
    int index = -1;
    std::string name;
    std::vector<data_line> lines;   // the lines after the N line
};

// Problems are collected as text instead of failing at once, so one run shows many of them. load()
// writes the first ones, and the check functions add to the same list. Records stand in file
// order, which the numbering checks rely on.
struct data_file {
    std::string name;
    std::vector<std::string> problems;
    std::vector<record> records;
};

// Keeps empty parts, so a missing field shows up as one: "5::3" gives "5", "" and "3", and "5:"
// gives "5" and "". The result holds at least one part even for an empty string, which is why
// callers may read element 0 unasked.
std::vector<std::string> split(const std::string &s, char sep)
{
    std::vector<std::string> parts;
    std::string cur;
    for (char c : s) {
        if (c == sep) {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts.push_back(cur);
    return parts;
}

// Accepts digits with at most one leading minus: "-5" passes, while "", "-", "+5" and " 5" fail.
// Only the form is judged, so callers that care about range test it themselves. It goes before
// std::stoi, which throws on text without a number.
bool is_int(const std::string &s)
{
    size_t i = (!s.empty() && s[0] == '-') ? 1 : 0;
    if (i >= s.size())
        return false;
    for (; i < s.size(); i++)
        if (s[i] < '0' || s[i] > '9')
            return false;
    return true;
}

// Exactly count fields, each a whole number. "23:4:" with a count of 3 has the right number of
// parts but fails, because the last one is empty.
bool ints(const std::string &s, size_t count)
{
    auto p = split(s, ':');
    if (p.size() != count)
        return false;
    return std::all_of(p.begin(), p.end(), is_int);
}

// NdS with two plain numbers.
bool dice(const std::string &s)
{
    // Cut at the first 'd': "2d6" gives "2" and "6". "d6" and "2d" leave an empty half and "2d6d"
    // leaves "6d", and is_int() turns down all of these.
    auto d = s.find('d');
    return d != std::string::npos && is_int(s.substr(0, d)) && is_int(s.substr(d + 1));
}

// The flag words that kinds, artifacts and egos may all use. The set is built on the first call
// and then shared. A flag that is added to the data files must be added here too, or check_flags()
// reports it as unknown.
const std::set<std::string> &object_flags()
{
    static const std::set<std::string> words = [] {
        // Neighbouring literals without a comma are joined into one string, so each piece that is
        // followed by another must end in a blank. Without it the last word of one piece and the
        // first of the next would merge into a single unknown word.
        const char *lists[] = {
            // first flag word
            "STR INT WIS DEX CON CHR MANA SPELL STEALTH SEARCH INFRA TUNNEL SPEED BLOWS LIFE "
            "VAMPIRIC SLAY_ANIMAL SLAY_EVIL SLAY_UNDEAD SLAY_DEMON SLAY_ORC SLAY_TROLL SLAY_GIANT "
            "SLAY_DRAGON KILL_DRAGON KILL_DEMON KILL_UNDEAD BRAND_POIS BRAND_ACID BRAND_ELEC "
            "BRAND_FIRE BRAND_COLD",
            // second word and its trap-kit names
            "SUST_STR SUST_INT SUST_WIS SUST_DEX SUST_CON SUST_CHR REDUC_FIRE REDUC_COLD IM_ACID "
            "IM_ELEC IM_FIRE IM_COLD REDUC_ELEC REDUC_ACID FREE_ACT HOLD_LIFE RES_ACID RES_ELEC "
            "RES_FIRE RES_COLD RES_POIS RES_FEAR RES_LITE RES_DARK RES_BLIND RES_CONF RES_SOUND "
            "RES_SHARDS RES_NETHER RES_NEXUS RES_CHAOS RES_DISEN",
            "AUTOMATIC_5 AUTOMATIC_99 KILL_GHOST TELEPORT_TO ONLY_DRAGON ONLY_DEMON XXX3 "
            "ONLY_ANIMAL ONLY_UNDEAD ONLY_EVIL",
            "SH_FIRE SH_ELEC AUTO_CURSE DECAY NO_TELE NO_MAGIC WRAITH TY_CURSE EASY_KNOW HIDE_TYPE "
            "SHOW_MODS INSTA_ART FEATHER LITE1 SEE_INVIS NORM_ART SLOW_DIGEST REGEN XTRA_MIGHT "
            "XTRA_SHOTS IGNORE_ACID IGNORE_ELEC IGNORE_FIRE IGNORE_COLD ACTIVATE DRAIN_EXP TELEPORT "
            "AGGRAVATE BLESSED CURSED HEAVY_CURSE PERMA_CURSE",
            "NEVER_BLOW PRECOGNITION BLACK_BREATH RECHARGE FLY DG_CURSE SHOULD2H MUST2H COULD2H "
            "CLONE SPECIAL_GENE CLIMB FAST_CAST CAPACITY CHARGING CHEAPNESS FOUNTAIN ANTIMAGIC_50 "
            "ANTIMAGIC_30 ANTIMAGIC_20 ANTIMAGIC_10 EASY_USE IM_NETHER RECHARGED ULTIMATE AUTO_ID "
            "LITE2 LITE3 FUEL_LITE ART_EXP CURSE_NO_DROP NO_RECHARGE",
            "TEMPORARY DRAIN_MANA DRAIN_HP VORPAL IMPACT CRIT ATTR_MULTI WOUNDING FULL_NAME LUCK "
            "IMMOVABLE LEVELS XXX8X22 XXX8X02 XXX8X17 IGNORE_WATER RES_TIME RES_MANA IM_POISON "
            "IM_WATER RES_WATER REGEN_MANA DISARM NO_ENCHANT CHAOTIC INVIS SENS_FIRE REFLECT "
            "PASS_WATER",
            "ESP_ORC ESP_TROLL ESP_DRAGON ESP_GIANT ESP_DEMON ESP_UNDEAD ESP_EVIL ESP_ANIMAL "
            "ESP_DRAGONRIDER ESP_GOOD ESP_NONLIVING ESP_UNIQUE ESP_SPIDER R_ESP_LOW R_ESP_HIGH "
            "R_ESP_ANY ESP_ALL",
        };
        // The grouping ends here: words of all lists land in one set, so a check can't tell which
        // list a flag came from.
        std::set<std::string> all;
        for (const char *l : lists) {
            std::istringstream in(l);
            std::string w;
            while (in >> w)
                all.insert(w);
        }
        return all;
    }();
    return words;
}

// Words that are allowed in the F lines of egos only. They are kept apart from object_flags() so
// that "R_LOW" passes in an ego but is reported in a kind or an artifact.
const std::set<std::string> &ego_powers()
{
    static const std::set<std::string> words = [] {
        std::istringstream in(
            "SUSTAIN OLD_RESIST ABILITY R_ELEM R_LOW R_HIGH R_ANY R_DRAGON SLAY_WEAP DAM_DIE "
            "DAM_SIZE PVAL_M1 PVAL_M2 PVAL_M3 PVAL_M5 AC_M1 AC_M2 AC_M3 AC_M5 TH_M1 TH_M2 TH_M3 "
            "TH_M5 R_ESP NO_SEED TD_M3 TD_M5 R_P_ABILITY R_STAT R_STAT_SUST R_IMMUNITY LIMIT_BLOWS");
        std::set<std::string> s;
        std::string w;
        while (in >> w)
            s.insert(w);
        return s;
    }();
    return words;
}

// Words of a flag list, split the way the parsers split them: a word ends at
// a blank or '|', and a list that starts with one of them has an empty word.
std::vector<std::string> flag_words(const std::string &list)
{
    // "A | B" gives "A" and "B", since a run of blanks and bars counts as one separator. " A"
    // gives "" and "A", and the empty word is then reported as an unknown flag. Separators at the
    // end add nothing, and an empty list gives no words.
    std::vector<std::string> words;
    size_t i = 0;
    while (i < list.size()) {
        size_t j = i;
        while (j < list.size() && list[j] != ' ' && list[j] != '|')
            j++;
        words.push_back(list.substr(i, j - i));
        while (j < list.size() && (list[j] == ' ' || list[j] == '|'))
            j++;
        // Each round moves on by at least one character, as the one at i is either part of a word
        // or a separator, so the loop ends.
        i = j;
    }
    return words;
}

// Case matters: 'd' and 'D' are separate entries. A new colour letter in the G lines of the kinds
// has to be added to this string.
bool is_colour_letter(char c)
{
    return std::string("dwsorgbuDWvyRGBUmpfcaenizLh").find(c) != std::string::npos;
}

// Reads one data file and checks the grammar shared by all three: the V line
// comes first, every other line is T:rest with a tag the file knows, no line is
// too long for the reader, and the file ends with a line end.
data_file load(const std::string &name, const std::string &tags)
{
    data_file f;
    f.name = name;
    std::string text = read_file(source_dir() + "/lib/game/" + name);
    // Line -1 stands for a problem of the file as a whole; real lines count from 0.
    auto bad = [&](int line, const std::string &why) {
        f.problems.push_back(name + " line " + std::to_string(line) + ": " + why);
    };
    if (text.empty() || text.back() != '\n')
        bad(-1, "the file must end with a line end");
    // A file that ends with a line end leaves one empty part after it. Dropping that part keeps it
    // from counting as a line.
    auto lines = split(text, '\n');
    if (!lines.empty() && lines.back().empty())
        lines.pop_back();
    bool version = false;
    for (size_t n = 0; n < lines.size(); n++) {
        const std::string &l = lines[n];
        int ln = static_cast<int>(n);
        // Length and tabs are tested before comments are skipped, so both rules hold for comment
        // lines as well. The longest line that passes has 1022 characters.
        if (l.size() >= 1023)
            bad(ln, "line too long for the line reader");
        if (l.find('\t') != std::string::npos)
            bad(ln, "tab character");
        if (l.empty() || l[0] == '#')
            continue;
        // The size is asked first because l[1] is read next; a line with a single character ends
        // up here too.
        if (l.size() < 2 || l[1] != ':') {
            bad(ln, "not of the form T:rest");
            continue;
        }
        char tag = l[0];
        std::string rest = l.substr(2);
        // Only the presence of the V line matters here; its text is not looked at.
        if (tag == 'V') {
            version = true;
            continue;
        }
        // Such a line is reported and dropped, so a file without a V line yields no records and a
        // report for each data line.
        if (!version) {
            bad(ln, "data before the V line");
            continue;
        }
        if (tags.find(tag) == std::string::npos) {
            bad(ln, std::string("undefined directive ") + tag);
            continue;
        }
        if (tag == 'N') {
            // Only the first colon divides the line, so a name may itself contain colons: "12:a:b"
            // is index 12 with the name "a:b". An empty name is refused. The is_int() test has to
            // come before the std::stoi below.
            auto colon = rest.find(':');
            if (colon == std::string::npos || colon + 1 >= rest.size() ||
                !is_int(rest.substr(0, colon))) {
                bad(ln, "N line needs index:name");
                continue;
            }
            record r;
            r.index = std::stoi(rest.substr(0, colon));
            r.name = rest.substr(colon + 1);
            f.records.push_back(r);
            continue;
        }
        // Without this test back() would be called on an empty vector when a directive stands
        // before the first N line.
        if (f.records.empty()) {
            bad(ln, "missing record header");
            continue;
        }
        f.records.back().lines.push_back({ln, tag, rest});
    }
    if (!version)
        bad(-1, "no V line");
    return f;
}

// Adds one report for each unknown word, so a line with two bad flags gives two. The ego argument
// widens the vocabulary by ego_powers(). The list written to is that of the data_file passed in,
// which in the tests is a local copy.
void check_flags(data_file &f, const data_line &l, bool ego)
{
    for (const auto &w : flag_words(l.rest))
        if (!object_flags().count(w) && !(ego && ego_powers().count(w)))
            f.problems.push_back(f.name + " line " + std::to_string(l.number) +
                                 ": unknown flag '" + w + "'");
}

// Lines shared by kinds and artifacts: I, W and P.
void check_item_line(data_file &f, const data_line &l)
{
    // Stays true for tags without a rule here, such as D, so those lines pass unread. An F line
    // also leaves it true, because check_flags() writes its own reports.
    bool ok = true;
    if (l.tag == 'I')
        ok = ints(l.rest, 3);
    else if (l.tag == 'W')
        ok = ints(l.rest, 4);
    else if (l.tag == 'P') {
        // Five fields with dice in the second, as in "5:2d6:0:0:0"; ints() can't be used because
        // of that field.
        auto p = split(l.rest, ':');
        ok = p.size() == 5 && is_int(p[0]) && dice(p[1]) && is_int(p[2]) && is_int(p[3]) &&
             is_int(p[4]);
    } else if (l.tag == 'F')
        check_flags(f, l, false);
    if (!ok)
        f.problems.push_back(f.name + " line " + std::to_string(l.number) + ": malformed " +
                             l.tag + " line");
}

std::pair<int, int> tval_sval(const record &r)
{
    for (const auto &l : r.lines)
        if (l.tag == 'I' && ints(l.rest, 3)) {
            auto p = split(l.rest, ':');
            return {std::stoi(p[0]), std::stoi(p[1])};
        }
    return {-1, -1};
}

// Cut off after 40 entries, so that one mistake repeated through a file doesn't flood the test
// output. An empty list gives an empty string.
std::string report(const std::vector<std::string> &problems)
{
    std::string s;
    for (size_t i = 0; i < problems.size() && i < 40; i++)
        s += problems[i] + "\n";
    return s;
}

// The second argument lists the tags each file may use. G and A belong to kinds alone, and T, X, C
// and R to egos alone. A new directive must be added to its string here, or load() reports it and
// drops the line.
struct object_files {
    data_file kinds = load("k_info.txt", "NGIWAPFD");
    data_file artifacts = load("a_info.txt", "NIWPFDZ");
    data_file egos = load("e_info.txt", "NTXWCRFDZ");
};

// The files are read once, on the first call, and shared by the tests of this process. The result
// is const, so a test that wants to add problems works on a copy and can't affect what the others
// see.
const object_files &files()
{
    static const object_files f;
    return f;
}

TEST(ObjectContent, KindFileFollowsItsGrammar)
{
    // A copy, because the checks below append to its problem list. It starts with what load()
    // found, so the final expectation covers those problems too.
    data_file f = files().kinds;
    // Stops the test when there are far too few records, as the loops below would pass without
    // having checked anything on an empty list.
    ASSERT_GE(f.records.size(), 250u);
    // Kinds are numbered by their place in the file; the N line shows it.
    EXPECT_LT(f.records.size(), 1024u);
    std::set<std::pair<int, int>> seen;
    // Flavoured classes show only the part after "of", so a name may repeat
    // across classes but never within one.
    std::set<std::pair<int, std::string>> names;
    for (size_t i = 0; i < f.records.size(); i++) {
        const record &r = f.records[i];
        // The first record must be 1 and each next one higher by exactly one. A kind put in the
        // middle means renumbering all that follow it.
        if (r.index != static_cast<int>(i) + 1)
            f.problems.push_back("kind '" + r.name + "' is numbered " +
                                 std::to_string(r.index) + " but is kind " +
                                 std::to_string(i + 1));
        if (!names.insert({tval_sval(r).first, r.name}).second)
            f.problems.push_back("kind name used twice in one class: " + r.name);
        // Lines are counted by tag even when they are malformed, so a broken W line is reported as
        // malformed and not as missing too.
        int count_i = 0, count_g = 0, count_w = 0;
        for (const auto &l : r.lines) {
            if (l.tag == 'G') {
                count_g++;
                // Read by position instead of being split, so that the symbol may be a colon
                // itself: "::w" is the symbol ':' in colour 'w'.
                if (l.rest.size() != 3 || l.rest[1] != ':' || !is_colour_letter(l.rest[2]))
                    f.problems.push_back(r.name + ": G line needs symbol:colour letter");
            } else if (l.tag == 'A') {
                // Up to four pairs such as "5/1:20/3". The first number, the depth, may run from 0
                // to 255, the second from 1 to 255.
                auto pairs = split(l.rest, ':');
                if (pairs.size() > 4)
                    f.problems.push_back(r.name + ": more than four allocation pairs");
                for (const auto &p : pairs) {
                    auto dr = split(p, '/');
                    // The order of these tests matters: the size comes before the elements are
                    // read, and is_int() comes before std::stoi, which would throw on a pair like
                    // "x/1".
                    if (dr.size() != 2 || !is_int(dr[0]) || !is_int(dr[1]) ||
                        std::stoi(dr[0]) < 0 || std::stoi(dr[0]) > 255 || std::stoi(dr[1]) < 1 ||
                        std::stoi(dr[1]) > 255)
                        f.problems.push_back(r.name + ": bad allocation pair " + p);
                }
            } else {
                check_item_line(f, l);
            }
            count_i += l.tag == 'I';
            count_w += l.tag == 'W';
        }
        if (count_i != 1 || count_g != 1 || count_w != 1)
            f.problems.push_back(r.name + ": needs exactly one G, I and W line");
        auto ts = tval_sval(r);
        if (ts.first <= 0 || ts.first > 127 || ts.second < 0 || ts.second > 255)
            f.problems.push_back(r.name + ": class or subtype out of range");
        // The kind lookup returns the first match, so a second kind with the
        // same class and subtype could never be found.
        if (!seen.insert(ts).second)
            f.problems.push_back(r.name + ": class and subtype used twice");
    }
    EXPECT_TRUE(f.problems.empty()) << report(f.problems);
}

TEST(ObjectContent, ArtifactFileFollowsItsGrammar)
{
    data_file f = files().artifacts;
    ASSERT_GE(f.records.size(), 40u);
    std::set<std::pair<int, int>> kinds;
    for (const auto &k : files().kinds.records)
        kinds.insert(tval_sval(k));
    // Starting at 0 makes 1 the lowest valid index. Unlike kinds, artifacts may leave gaps, but
    // their numbers must rise. The highest is 254, since 255 is taken by the random artifacts.
    int prev = 0;
    for (const auto &r : f.records) {
        if (r.index <= prev || r.index >= 255)
            f.problems.push_back("artifact " + std::to_string(r.index) +
                                 " out of order or out of range");
        prev = r.index;
        int count_i = 0, count_w = 0, count_p = 0;
        for (const auto &l : r.lines) {
            check_item_line(f, l);
            count_i += l.tag == 'I';
            count_w += l.tag == 'W';
            count_p += l.tag == 'P';
        }
        if (count_i != 1 || count_w != 1 || count_p != 1)
            f.problems.push_back(r.name + ": needs exactly one I, W and P line");
        // An artifact borrows the class and subtype of an ordinary kind: one with "I:23:4:0" needs
        // a kind 23:4 in the kind file.
        if (!kinds.count(tval_sval(r)))
            f.problems.push_back(r.name + ": made from a kind that does not exist");
    }
    EXPECT_TRUE(f.problems.empty()) << report(f.problems);
}

TEST(ObjectContent, EgoFileFollowsItsGrammar)
{
    data_file f = files().egos;
    ASSERT_GE(f.records.size(), 60u);
    int prev = 0;
    for (const auto &r : f.records) {
        if (r.index <= prev || r.index > 255)
            f.problems.push_back("ego " + std::to_string(r.index) + " out of order or range");
        // Updated even after a report, so one misplaced record is named once: in 5, 9, 7, 8 only
        // the 7 is reported, as 8 is then compared with 7.
        prev = r.index;
        // Tallies for this ego alone: T lines, R groups, and X, W and C lines. They are checked
        // after the whole record has been read, so apart from F after R the order of its lines is
        // free.
        int t = 0, groups = 0, x = 0, w = 0, c = 0;
        for (const auto &l : r.lines) {
            bool ok = true;
            switch (l.tag) {
            case 'T': {
                t++;
                ok = ints(l.rest, 3);
                break;
            }
            case 'X': {
                x++;
                auto p = split(l.rest, ':');
                // The first field must be exactly the letter A or B, so it is compared as text and
                // only the other two go through is_int().
                ok = p.size() == 3 && (p[0] == "A" || p[0] == "B") && is_int(p[1]) &&
                     is_int(p[2]);
                break;
            }
            case 'W':
                w++;
                ok = ints(l.rest, 4);
                break;
            case 'C':
                c++;
                ok = ints(l.rest, 4);
                break;
            case 'R':
                // An R line with a single number opens a group, and the F lines after it belong to
                // that group. This is why an F line needs an R line before it.
                groups++;
                ok = ints(l.rest, 1);
                break;
            case 'F':
                if (groups == 0)
                    f.problems.push_back(r.name + ": F line before the first R line");
                check_flags(f, l, true);
                break;
            // Tags that load() accepts but that have no rule here, D and Z, pass without a look at
            // their text.
            default:
                break;
            }
            if (!ok)
                f.problems.push_back(r.name + ": malformed " + l.tag + " line");
        }
        if (t < 1 || t > 6)
            f.problems.push_back(r.name + ": needs one to six T lines");
        if (groups > 5)
            f.problems.push_back(r.name + ": more than five R groups");
        if (x != 1 || w != 1 || c != 1)
            f.problems.push_back(r.name + ": needs exactly one X, W and C line");
    }
    EXPECT_TRUE(f.problems.empty()) << report(f.problems);
}

// Looks at the shared data itself, which holds just what load() found. The grammar tests add to
// copies, so the result doesn't depend on the order in which the tests run.
TEST(ObjectContent, GeneralFileProblems)
{
    for (const data_file *f : {&files().kinds, &files().artifacts, &files().egos})
        EXPECT_TRUE(f->problems.empty()) << report(f->problems);
}

// Both ends are included: range(2, 5) is 2, 3, 4, 5. If a is greater than b the result is empty.
std::vector<int> range(int a, int b)
{
    std::vector<int> v;
    for (int i = a; i <= b; i++)
        v.push_back(i);
    return v;
}

// Puts the lists one after another, so that the tables below can mix ranges with single numbers:
// join({{0}, range(2, 5), {8}}) is 0, 2, 3, 4, 5, 8.
std::vector<int> join(std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> v;
    for (const auto &p : parts)
        v.insert(v.end(), p.begin(), p.end());
    return v;
}

// The kinds the game makes or tests by class and subtype.
TEST(ObjectContent, KindsTheGameNamesExist)
{
    std::set<std::pair<int, int>> have;
    std::set<int> classes;
    for (const auto &r : files().kinds.records) {
        have.insert(tval_sval(r));
        classes.insert(tval_sval(r).first);
    }
    // Each row is a class and the subtypes that must exist in it. In the first row class 45 needs
    // 0, 2 to 5, 8 and so on, while 1, 6 and 7 are not asked for. Kinds beyond these lists do no
    // harm.
    const std::vector<std::pair<int, std::vector<int>>> wanted = {
        {45, join({{0}, range(2, 5), {8}, range(16, 19), {22}, range(23, 31),
                   {37, 40, 48, 49, 55, 56, 58, 60, 61}})},
        {40, join({{0, 3}, range(5, 8), {13, 14, 17}, range(22, 26), {28}, range(30, 35),
                   {37, 39}})},
        {71, join({{1, 2, 8, 12, 13}, range(16, 22), {33, 35, 36}, range(37, 64)})},
        {72, range(14, 21)},
        {70, {7, 8, 11, 12, 25, 32, 37, 48, 49, 50, 52, 65}},
        {66, {2, 3, 28}},
        {55, join({range(0, 29), {33}})},
        {65, join({range(0, 29), {31, 33, 34}})},
        {80, join({range(20, 50)})},
        {100, range(1, 18)},
        {111, join({range(0, 17), {50}, range(51, 99), {255}})},
        {104, join({range(1, 16)})},
        {105, {1, 2, 15, 16}},
        {39, {0, 1, 3, 4}},
        {46, range(1, 6)},
        {38, join({range(1, 6), {8, 10, 12, 14, 16, 18, 20, 30}, range(40, 44)})},
        {127, {0}},
        // the starting kits and their substitutes
        {23, {4, 5, 10, 15, 16, 17, 30, 33}},
        {21, {2, 5, 10, 50}},
        {22, {5}},
        {24, {11}},
        {36, {2, 4, 6, 11, 18}},
        {37, {4}},
        {16, {3}},
        {17, {3}},
        {18, {3}},
        {19, {13}},
        {12, {0, 3, 4, 5, 6, 7}},
        {3, {3, 6}},
        {8, {50, 51}},
        {1, {9}},
        {2, {1}},
        {6, {1}},
        {33, {50}},
        {51, {1, 2}},
        {52, {8, 9, 200, 201, 202}},
        {90, {8}},
    };
    for (const auto &w : wanted)
        for (int sval : w.second)
            EXPECT_TRUE(have.count({w.first, sval})) << "no kind " << w.first << ":" << sval;
    // A weaker demand than the table above: the class must have at least one kind, whatever its
    // subtype. Classes 14 and 15, for example, are asked for only here.
    for (int tval : join({range(1, 12), range(14, 24), range(30, 40),
                          {45, 46, 51, 52, 55, 65, 66, 67, 70, 71, 72, 77, 80},
                          range(89, 95), {99, 100, 104, 105, 111, 127}}))
        EXPECT_TRUE(classes.count(tval)) << "no kind of class " << tval;

    // The missile that trap kits never use up is known by its kind number.
    EXPECT_GE(files().kinds.records.size(), 785u);
}

// Runecraft reads a rune by its subtype alone: the element runes (104) and the
// form runes (105) that it knows are found in the dungeon, and the rest of
// the two classes never turn up there (nor in a store), so that nobody finds
// a rune that does nothing.
TEST(ObjectContent, OnlyWorkingRunesAreGenerated)
{
    const std::set<std::pair<int, int>> working = {
        {104, 1}, {104, 2}, {104, 3}, {104, 4}, {104, 5}, {104, 11}, {104, 12}, {104, 13},
        {104, 14}, {104, 15}, {104, 16}, {105, 1}, {105, 2}, {105, 3}, {105, 4}, {105, 5},
    };
    int found = 0;
    for (const auto &r : files().kinds.records) {
        auto ts = tval_sval(r);
        if (ts.first != 104 && ts.first != 105)
            continue;
        // A kind counts as generated if it has an A line at all; the pairs in it don't matter
        // here.
        bool generated = std::any_of(r.lines.begin(), r.lines.end(),
                                     [](const data_line &l) { return l.tag == 'A'; });
        // Compared both ways: a working rune without an A line fails, and so does any other rune
        // with one. Runes 104:6 to 104:10 must still exist as kinds, as KindsTheGameNamesExist
        // asks for them, but without an A line.
        EXPECT_EQ(generated, working.count(ts) == 1) << r.name << " " << ts.first << ":" << ts.second;
        found += working.count(ts) ? 1 : 0;
    }
    // The loop sees only kinds that are in the file, so a working rune whose record was removed
    // would go unnoticed without this count. All 16 have to be met.
    EXPECT_EQ(found, (int)working.size());
}

TEST(ObjectContent, TownLevelKindsAndFountainPotions)
{
    bool town = false;
    int fountain71 = 0, fountain72 = 0;
    for (const auto &r : files().kinds.records) {
        auto ts = tval_sval(r);
        for (const auto &l : r.lines) {
            // One pair with depth 0, such as "0/1", in any kind is enough. The number is compared
            // as text.
            if (l.tag == 'A')
                for (const auto &p : split(l.rest, ':'))
                    if (split(p, '/')[0] == "0")
                        town = true;
            if (l.tag == 'F') {
                auto w = flag_words(l.rest);
                // Whole words are compared, so a longer flag that merely contains this one would
                // not count.
                if (std::find(w.begin(), w.end(), "FOUNTAIN") != w.end()) {
                    fountain71 += ts.first == 71;
                    fountain72 += ts.first == 72;
                    EXPECT_TRUE(ts.first == 71 || ts.first == 72) << r.name;
                }
            }
        }
    }
    EXPECT_TRUE(town) << "no kind is found at depth 0";
    EXPECT_GT(fountain71, 0);
    EXPECT_GT(fountain72, 0);
}

// Flavoured classes index their flavour table by subtype.
TEST(ObjectContent, FlavouredSubtypesFitTheirTables)
{
    // Class and number of entries in its table. Subtypes count from 0, so class 45 with 62 entries
    // allows 0 to 61.
    const std::map<int, int> table_size = {
        {45, 62}, {40, 41}, {55, 36}, {65, 39}, {66, 39}, {71, 68},
        // scroll titles: sub-kinds 0 to 65 are readable
        {70, 66},
    };
    for (const auto &r : files().kinds.records) {
        auto ts = tval_sval(r);
        auto it = table_size.find(ts.first);
        if (it != table_size.end()) {
            EXPECT_LT(ts.second, it->second) << r.name;
        }
        // the second potion class takes its colour four places further on
        if (ts.first == 72) {
            // The sum has to stay inside the 68 entries of class 71, so 63 is the highest subtype:
            // 63 + 4 = 67.
            EXPECT_LT(ts.second + 4, 68) << r.name;
        }
        // mushrooms are the food below 20, and the shimmering one at 50
        if (ts.first == 80 && (ts.second < 20 || ts.second > 49)) {
            EXPECT_TRUE(ts.second < 20 || ts.second == 50) << r.name;
        }
    }
}

TEST(ObjectContent, ArtifactsTheGameNamesExist)
{
    std::set<int> have;
    for (const auto &r : files().artifacts.records)
        have.insert(r.index);
    EXPECT_FALSE(have.count(255)) << "255 belongs to the random artifacts";
    // Indexes from the N lines of the artifact file. Those lines may leave gaps, so a missing
    // number shows up only by being looked for here.
    const std::vector<int> wanted = {
        1,   2,   3,   4,   5,   7,   8,   9,   10,  11,  12,  13,  14,  15,  16,  17,
        18,  19,  22,  23,  25,  26,  27,  33,  34,  39,  40,  41,  42,  43,  44,  45,
        46,  48,  49,  53,  54,  55,  56,  57,  59,  60,  61,  66,  67,  68,  69,  70,
        71,  72,  82,  83,  84,  93,  97,  98,  99,  102, 104, 108, 109, 110, 111, 112,
        115, 116, 119, 120, 122, 123, 126, 127, 140, 141, 142, 143, 144, 145, 147, 156,
        157, 158, 160, 166, 167, 169, 170, 171, 174, 175, 176, 177, 178, 200, 202, 203,
        206, 207, 208, 214, 232, 233, 236, 244,
    };
    for (int a : wanted)
        EXPECT_TRUE(have.count(a)) << "no artifact " << a;
}

TEST(ObjectContent, EgosTheGameNamesExist)
{
    std::set<int> have;
    for (const auto &r : files().egos.records)
        have.insert(r.index);
    // The numbers are the indexes on the N lines, so renumbering an ego in this list breaks the
    // test even if the file's order stays right.
    const std::vector<int> wanted = join({
        {2, 3}, range(5, 8), {10, 12, 15}, range(16, 19), {23, 25, 26, 27, 31}, range(33, 39),
        {41, 42}, range(45, 47), range(49, 51), range(53, 60), range(62, 65),
        {72, 90, 99}, range(100, 106), {122}, range(125, 127), range(133, 135),
        {137, 139, 140, 142, 145}, range(147, 150), {157}, range(163, 165),
        {169, 176, 179, 180}, range(185, 189), {192, 198},
    });
    for (int e : wanted)
        EXPECT_TRUE(have.count(e)) << "no ego " << e;
}

} // namespace
