// Runecraft and mimicry against the real server, by day in the start town:
// a new runemaster casts a bolt from his starting runes and sees his mana
// fall and the spell's message; a new mimic who asks for his next form is
// told that he knows none.
#include "e2e/road_client.h"
#include "support/game_server_process.h"

#include "e2e/saved_character.h"

#include "player/race_class.h"

#include <gtest/gtest.h>

#include <string>

namespace {

bool message_sent(const std::string &s, const std::string &text)
{
    return s.find(std::string(1, 46) + text + std::string(1, 0)) != std::string::npos;
}

// The last mana packet (25: msp, csp) from `from` on.
bool last_sp(const std::string &s, size_t from, int *msp, int *csp)
{
    bool found = false;
    for (size_t i = from; i + 4 < s.size(); i++)
        if ((uint8_t)s[i] == 25) {
            int m = (int16_t)be16(s, i + 1), c = (int16_t)be16(s, i + 3);
            if (m > 0 && m < 2000 && c >= 0 && c <= m) {
                *msp = m;
                *csp = c;
                found = true;
            }
        }
    return found;
}

bool new_character(game_server_process &s, proto_client &c, const std::string &user,
                   const std::string &name, int pclass, std::string *shown)
{
    uint8_t choice = 0xEE;
    std::string reply;
    if (!(c.connect_to(s.game_port) && c.open_account(user, name, "road-pw") &&
          c.send(login_packet(name)) && c.read_choice(&choice) &&
          c.send(play_packet(0, 0, pclass)) && c.take(3, &reply) && reply == PLAY_REPLY))
        return false;
    return read_until(c, shown, [](const std::string &t) { return pack_of(t).size() >= 3; }, 15000);
}

// The skill packet 155: sub-code, two numbers, a byte and two numbers more.
std::string skill_packet(int kind, int p1, int p2, int p3 = 0)
{
    std::string p;
    p += (char)155;
    p += (char)kind;
    for (int v : {p1, p2}) {
        p += (char)((v >> 8) & 0xff);
        p += (char)(v & 0xff);
    }
    p += (char)p3;
    p.append(4, '\0');
    return p;
}

// A bolt's glyph flying east ('-' in a single-grid packet 47: column, row,
// colour, symbol) and a later packet that draws that grid again.
bool bolt_and_redraw(const std::string &s, size_t from)
{
    for (size_t i = from; i + 4 < s.size(); i++) {
        if ((uint8_t)s[i] != 47 || s[i + 4] != '-')
            continue;
        for (size_t j = i + 5; j + 4 < s.size(); j++)
            if ((uint8_t)s[j] == 47 && s[j + 1] == s[i + 1] && s[j + 2] == s[i + 2] && s[j + 4] != '-')
                return true;
    }
    return false;
}

// The pack label of the first slot whose name holds `part`; 0 when none.
char label_of(const std::string &s, const std::string &part)
{
    for (const pack_entry &e : pack_of(s))
        if (e.name.find(part) != std::string::npos)
            return e.label;
    return 0;
}

const char *const RUNE_USER = "Carver";

// Run by the engine in a process of its own inside the stopped server's run
// directory: a new character's mana starts empty and comes back slowly, so
// the saved runemaster gets it full. Exits 0 on success.
[[noreturn]] void fill_saved_mana()
{
    open_saved_world();
    player_type *p = load_saved_character(RUNE_USER);
    p->csp = p->msp;
    if (p->msp <= 0 || !save_player(1))
        _exit(5);
    _exit(0);
}

TEST(RunesAndForms, RunemasterCastsABoltAndMimicKnowsNoForm)
{
    game_server_process s;
    ASSERT_TRUE(s.start()) << s.log();

    {
        proto_client c;
        std::string first;
        ASSERT_TRUE(new_character(s, c, "carver", RUNE_USER, CLASS_RUNEMASTER, &first)) << s.log();
        c.close_socket();
        ASSERT_TRUE(s.wait_for_log(std::string("Goodbye ") + RUNE_USER + "(")) << s.log();
    }
    ASSERT_TRUE(file_appears(s.dir.file("lib/save/") + RUNE_USER)) << s.log();
    ASSERT_TRUE(file_appears(s.dir.file("lib/save/server"))) << s.log();
    s.kill_now();
    s.child_main = [] { fill_saved_mana(); };
    ASSERT_TRUE(s.launch());
    ASSERT_EQ(s.wait_exit(), 0) << read_file(s.dir.file("prepare.log"));
    s.child_main = nullptr;
    ASSERT_TRUE(s.start()) << s.log();

    proto_client r;
    std::string seen;
    uint8_t choice = 0xEE;
    ASSERT_TRUE(enter_game_as(r, s.game_port, "carver", RUNE_USER, RUNE_USER, &choice)) << s.log();
    ASSERT_TRUE(read_until(r, &seen, [](const std::string &t) { return pack_of(t).size() >= 3; }, 15000));
    char kind = label_of(seen, "the Dart"), element = label_of(seen, "Flame");
    ASSERT_NE(kind, 0) << pack_listing(pack_of(seen));
    ASSERT_NE(element, 0) << pack_listing(pack_of(seen));
    int msp = 0, csp = 0;
    ASSERT_TRUE(read_until(r, &seen, [&](const std::string &t) { return last_sp(t, 0, &msp, &csp) && csp > 0; },
                           15000));
    int before = csp;

    // The rune sub-code names the two pack slots; the bolt asks for its
    // direction, which the client answers (60: direction).
    size_t mark = seen.size();
    ASSERT_TRUE(r.send(skill_packet(12, kind - 'a', element - 'a')));
    ASSERT_TRUE(read_until(r, &seen, [&](const std::string &t) {
        return t.find((char)60, mark) != std::string::npos;
    }, 15000)) << s.log();
    mark = seen.size();
    ASSERT_TRUE(r.send(std::string{(char)60, (char)6}));
    const std::string graceful = "\xffgYou pulled off the \xffU" "bolt spell\xffg gracefully.";
    const std::string cracked = "\xffrThe rune cracks and becomes unusable.";
    ASSERT_TRUE(read_until(r, &seen, [&](const std::string &t) {
        return message_sent(t.substr(mark), graceful) || message_sent(t.substr(mark), cracked);
    }, 15000)) << s.log() << [&] {
        std::string out;
        for (size_t i = mark; i < seen.size(); i++)
            if ((uint8_t)seen[i] == 46) {
                size_t z = seen.find('\0', i);
                out += seen.substr(i + 1, z - i - 1) + "\n";
                i = z;
            }
        return out;
    }();
    ASSERT_TRUE(read_until(r, &seen, [&](const std::string &t) {
        return last_sp(t, mark, &msp, &csp) && csp < before;
    }, 15000));
    EXPECT_EQ(csp, before - 1);   // a level-1 caster's fire bolt: P = 1
    EXPECT_TRUE(read_until(r, &seen, [&](const std::string &t) { return bolt_and_redraw(t, mark); }, 15000));

    // A new mimic has killed nothing yet.
    proto_client m;
    std::string shown;
    ASSERT_TRUE(new_character(s, m, "shifter", "Shifter", CLASS_MIMIC, &shown)) << s.log();
    mark = shown.size();
    ASSERT_TRUE(m.send(skill_packet(3, 0, 0)));
    EXPECT_TRUE(read_until(m, &shown, [&](const std::string &t) {
        return message_sent(t.substr(mark), "You don't know any forms!");
    }, 15000)) << s.log();
}

} // namespace
