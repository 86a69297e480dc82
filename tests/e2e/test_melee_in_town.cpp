// A fight through the real server: a test copy of the start town puts a
// monster beside the arrival spot, and the only race ever drawn is a slime
// that never moves nor strikes back. The character walks into it
// until it dies; the client reads the blows' messages, the health bar, the
// kill and the experience that comes with it.
#include "e2e/town_walker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The arrival spot of the shipped town template.
constexpr int ARRIVE_Y = 23, ARRIVE_X = 73;
// The race the copy leaves alone in the draws: the cellar slime of the race
// file, given armour (so blows miss) and enough hit points that a bare-handed
// fighter needs a score of blows, so at least one of them misses, and made
// harmless.
constexpr int SLIME_RACE = 17;

std::vector<std::string> read_lines(const std::string &path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool write_lines(const std::string &path, const std::vector<std::string> &lines)
{
    std::ofstream out(path, std::ios::trunc);
    for (const std::string &l : lines)
        out << l << "\n";
    return out.good();
}

// Copies the shipped library and changes the copy: a random-monster grid east
// of the arrival spot, and a race file whose one drawn race is the slime.
bool write_fight_town(const std::string &lib)
{
    std::string copy = "cp -r '" + std::string(QUORVEX_SOURCE_DIR) + "/lib' '" + lib + "'";
    if (std::system(copy.c_str()) != 0)
        return false;

    std::vector<std::string> town = read_lines(lib + "/game/t_bree.txt");
    bool legend = false;
    int row = 0;
    std::vector<std::string> out;
    for (std::string &line : town) {
        if (!legend && line.rfind("F:", 0) == 0) {
            out.push_back("F:M:1:10:*");
            legend = true;
        }
        if (line.rfind("D:", 0) == 0) {
            if (row == ARRIVE_Y && (int)line.size() > ARRIVE_X + 3)
                line[ARRIVE_X + 3] = 'M';
            row++;
        }
        out.push_back(line);
    }
    if (!legend || row <= ARRIVE_Y || !write_lines(lib + "/game/t_bree.txt", out))
        return false;

    std::vector<std::string> races = read_lines(lib + "/game/r_info.txt");
    int current = -1;
    bool slime_flags = false;
    out.clear();
    for (std::string &line : races) {
        if (line.rfind("N:", 0) == 0)
            current = std::atoi(line.c_str() + 2);
        // Rarity 0 keeps every other race out of the draws.
        if (current != SLIME_RACE && line.rfind("W:", 0) == 0) {
            size_t a = line.find(':', 2), b = a == std::string::npos ? a : line.find(':', a + 1);
            if (b != std::string::npos)
                line = line.substr(0, a + 1) + "0" + line.substr(b);
        }
        if (current == SLIME_RACE) {
            if (line.rfind("I:", 0) == 0)
                line = "I:110:20d2:20:60:99";
            else if (line.rfind("W:", 0) == 0)
                line = "W:0:1:1000:4";
            else if (line.rfind("B:", 0) == 0)
                continue;
            else if (line.rfind("F:", 0) == 0 && !slime_flags) {
                line += " | NEVER_BLOW";
                slime_flags = true;
            }
        }
        out.push_back(line);
    }
    return slime_flags && write_lines(lib + "/game/r_info.txt", out);
}

// A health bar packet (59: length 0..10, colour) at or after from.
bool health_bar_after(const std::string &s, size_t from)
{
    for (size_t i = from; i + 2 < s.size(); i++)
        if ((uint8_t)s[i] == 59 && (uint8_t)s[i + 1] <= 10 && (uint8_t)s[i + 2] < 16)
            return true;
    return false;
}

int32_t be32(const std::string &s, size_t at)
{
    return (int32_t)(((uint32_t)(uint8_t)s[at] << 24) | ((uint32_t)(uint8_t)s[at + 1] << 16) |
                     ((uint32_t)(uint8_t)s[at + 2] << 8) | (uint32_t)(uint8_t)s[at + 3]);
}

// An experience packet (22: level, maximum, experience, next level) at or
// after from with experience above 0 for a character of level 1 to 5.
bool experience_after(const std::string &s, size_t from)
{
    for (size_t i = from; i + 15 <= s.size(); i++) {
        if ((uint8_t)s[i] != 22)
            continue;
        int lev = be16(s, i + 1);
        int32_t max_exp = be32(s, i + 3), exp = be32(s, i + 7);
        if (lev >= 1 && lev <= 5 && exp > 0 && exp < 1000 && max_exp >= exp)
            return true;
    }
    return false;
}

TEST(MeleeInTown, TheCharacterFightsTheMonsterBesideHimToItsDeath)
{
    game_server_process s;
    ASSERT_TRUE(write_fight_town(s.dir.file("lib")));
    s.copy_library = false;
    ASSERT_TRUE(s.start()) << s.log();
    walker w(s);
    ASSERT_TRUE(w.enter("fighter", "Fighter", "Brawler")) << s.log();
    ASSERT_TRUE(w.locate()) << "the overview did not place the player";
    ASSERT_EQ(w.py, ARRIVE_Y);
    ASSERT_EQ(w.px, ARRIVE_X);

    // The slime is stupid: its death reads "destroyed" (killed when unseen).
    auto kill_after = [&](size_t mark) {
        size_t best = std::string::npos;
        for (const char *t : {"You have slain", "You have destroyed", "You have killed"})
            best = std::min(best, w.seen.find(t, mark));
        return best;
    };
    size_t first_hit = std::string::npos, kill_at = std::string::npos;
    bool missed = false;
    for (int round = 0; round < 300 && kill_at == std::string::npos; round++) {
        size_t mark = w.seen.size();
        packet_builder p;
        p.u8(70).u8(6);
        ASSERT_TRUE(w.c.send(p.bytes));
        w.read_for(
            [&] {
                return w.seen.find("You hit", mark) != std::string::npos ||
                       w.seen.find("You miss", mark) != std::string::npos;
            },
            3000);
        size_t hit = w.seen.find("You hit", mark);
        if (hit != std::string::npos && first_hit == std::string::npos)
            first_hit = hit;
        if (w.seen.find("You miss", mark) != std::string::npos)
            missed = true;
        ASSERT_EQ(w.seen.find("You die.", mark), std::string::npos) << "the harmless slime killed him";
        // The kill message may follow the blows a moment later.
        w.read_for([&] { return kill_after(mark) != std::string::npos; }, 50);
        kill_at = kill_after(mark);
    }
    ASSERT_NE(first_hit, std::string::npos) << "no blow was struck\n" << w.screen() << s.log();
    EXPECT_TRUE(missed) << "a slime of armour 60 was never missed";
    ASSERT_NE(kill_at, std::string::npos) << "the slime did not die\n" << w.screen();
    EXPECT_TRUE(health_bar_after(w.seen, first_hit)) << "no health bar after the first hit";
    bool exp = w.read_for([&] { return experience_after(w.seen, kill_at); }, 5000);
    EXPECT_TRUE(exp) << "no experience packet after the kill";
    // With the slime gone the next step walks onto its grid.
    EXPECT_TRUE(w.step(6)) << "the slime's grid stayed blocked";
}

} // namespace
