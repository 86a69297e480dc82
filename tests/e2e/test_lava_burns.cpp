// Lava crust beside the arrival spot of a test copy of the start town,
// worked through the real server: a character who steps onto it is burnt,
// reads the fire's message and sees his hit points fall by as much in the
// status packets.
#include "e2e/town_walker.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The arrival spot of the shipped town template.
constexpr int ARRIVE_Y = 23, ARRIVE_X = 73;
constexpr int LAVA_CRUST = 85;
constexpr uint8_t PKT_HP_STATUS = 24;   // mhp, chp

// A copy of the shipped library with lava crust east of the arrival spot.
bool write_lava_town(const std::string &lib)
{
    bool put = false;
    bool ok = write_town_copy(lib, {"F:v:" + std::to_string(LAVA_CRUST) + ":10"},
                              [&](int row, std::string &d) {
                                  if (row == ARRIVE_Y && (int)d.size() > ARRIVE_X + 3) {
                                      d[ARRIVE_X + 3] = 'v';
                                      put = true;
                                  }
                              });
    if (!ok || !put)
        return false;
    // The crust of the copy burns at every step, so the test need not wait
    // for the one step in ten.
    std::string path = lib + "/game/f_info.txt";
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    in.close();
    std::string text = all.str();
    size_t at = text.find("N:" + std::to_string(LAVA_CRUST) + ":");
    size_t e = at == std::string::npos ? at : text.find("E:2d6:10:FIRE", at);
    if (e == std::string::npos)
        return false;
    text.replace(e, 13, "E:2d6:1:FIRE");
    std::ofstream out(path, std::ios::trunc);
    out << text;
    return out.good();
}

int be16s(const std::string &s, size_t at)
{
    return (int16_t)(((uint8_t)s[at] << 8) | (uint8_t)s[at + 1]);
}

// Whether a hit-point packet with these values was sent after `from`.
bool hp_packet_after(const std::string &s, size_t from, int mhp, int chp)
{
    for (size_t i = from; i + 5 <= s.size(); i++)
        if ((uint8_t)s[i] == PKT_HP_STATUS && be16s(s, i + 1) == mhp && be16s(s, i + 3) == chp)
            return true;
    return false;
}

// The maximum the character entered with: the last hit-point packet before
// `to` whose two values could be a full bar.
int full_hp_before(const std::string &s, size_t to)
{
    int found = -1;
    for (size_t i = 0; i + 5 <= to && i + 5 <= s.size(); i++)
        if ((uint8_t)s[i] == PKT_HP_STATUS) {
            int m = be16s(s, i + 1), c = be16s(s, i + 3);
            if (m > 0 && m < 1000 && m == c)
                found = m;
        }
    return found;
}

// The hit points of the last hit-point packet with this maximum before `to`.
int hp_before(const std::string &s, size_t to, int mhp)
{
    int found = -1;
    for (size_t i = 0; i + 5 <= to && i + 5 <= s.size(); i++)
        if ((uint8_t)s[i] == PKT_HP_STATUS && be16s(s, i + 1) == mhp)
            found = be16s(s, i + 3);
    return found;
}

TEST(LavaBurns, ACharacterOnLavaCrustIsHitByFireAndLosesHitPoints)
{
    game_server_process s;
    s.copy_library = false;
    ASSERT_TRUE(write_lava_town(s.dir.file("lib")));
    ASSERT_TRUE(s.start()) << s.log();
    walker w(s);
    ASSERT_TRUE(enter_as(w, "burner", "Burner", "Cinderfoot")) << s.log();
    int sy, sx;
    ASSERT_TRUE(w.m.player(&sy, &sx));
    ASSERT_TRUE(w.read_for([&] { return w.m.c[sy][sx + 1] == '~'; }, 3000))
        << "no lava crust east of the arrival spot\n" << w.screen();

    size_t mark = w.seen.size();
    int mhp = full_hp_before(w.seen, mark);
    ASSERT_GT(mhp, 0) << "no hit-point packet at entry";
    // Steps east until his symbol stands on the crust (a townsperson may
    // stand in the way for a while), then waits there for the fire.
    const std::string opening = "You are hit by fire for \xffo";
    auto burnt = [&] { return w.seen.find(opening, mark) != std::string::npos; };
    auto on_crust = [&] { return w.m.c[sy][sx + 1] == '@' || burnt(); };
    for (int tries = 0; tries < 20 && !on_crust(); tries++) {
        packet_builder walk;
        walk.u8(70).u8(6);
        ASSERT_TRUE(w.c.send(walk.bytes));
        w.read_for(on_crust, 2000);
    }
    ASSERT_TRUE(on_crust()) << w.screen();
    w.read_for(burnt, 45000);
    ASSERT_TRUE(burnt()) << w.screen() << s.log();
    size_t at = w.seen.find(opening, mark) + opening.size();
    int before = hp_before(w.seen, at, mhp);
    ASSERT_GT(before, 0);
    int damage = std::atoi(w.seen.c_str() + at);
    const std::string closing = " \xffwdamage!";
    EXPECT_EQ(w.seen.compare(at + std::to_string(damage).size(), closing.size(), closing), 0);
    EXPECT_GE(damage, 1);
    EXPECT_LE(damage, 12);
    // The bar falls by the damage.
    EXPECT_TRUE(w.read_for([&] { return hp_packet_after(w.seen, at, mhp, before - damage); }, 3000))
        << "mhp " << mhp << ", before " << before << ", damage " << damage;
}

} // namespace
