// A test copy of the start town for fights through the real server: a
// random-monster grid three grids east of the arrival spot, and a race file
// whose only race ever drawn is the cellar slime, made harmless (it never
// moves nor strikes back).
#pragma once

#include "support/fixtures.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace fight_town {

// The arrival spot of the shipped town template.
constexpr int ARRIVE_Y = 23, ARRIVE_X = 73;
// The race the copy leaves alone in the draws: the cellar slime of the race
// file, given armour (so blows miss) and made harmless.
constexpr int SLIME_RACE = 17;

inline std::vector<std::string> read_lines(const std::string &path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

inline bool write_lines(const std::string &path, const std::vector<std::string> &lines)
{
    std::ofstream out(path, std::ios::trunc);
    for (const std::string &l : lines)
        out << l << "\n";
    return out.good();
}

// Copies the shipped library and changes the copy: a random-monster grid east
// of the arrival spot, and a race file whose one drawn race is the slime,
// with that armour class, those hit dice and any flags added to its own.
inline bool write_fight_town(const std::string &lib, int slime_ac = 30,
                             const std::string &hit_dice = "2d2",
                             const std::string &flags = "")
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
                line = "I:110:" + hit_dice + ":20:" + std::to_string(slime_ac) + ":99";
            else if (line.rfind("W:", 0) == 0)
                line = "W:0:1:1000:4";
            else if (line.rfind("B:", 0) == 0)
                continue;
            else if (line.rfind("F:", 0) == 0 && !slime_flags) {
                line += " | NEVER_BLOW" + flags;
                slime_flags = true;
            }
        }
        out.push_back(line);
    }
    return slime_flags && write_lines(lib + "/game/r_info.txt", out);
}

// A health bar packet (59: length 0..10, colour) at or after from.
inline bool health_bar_after(const std::string &s, size_t from)
{
    for (size_t i = from; i + 2 < s.size(); i++)
        if ((uint8_t)s[i] == 59 && (uint8_t)s[i + 1] <= 10 && (uint8_t)s[i + 2] < 16)
            return true;
    return false;
}

} // namespace fight_town
