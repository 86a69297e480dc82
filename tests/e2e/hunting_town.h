// A test copy of the library whose start town puts awake monsters on the
// road a few grids either side of the arrival spot, and whose town races
// can be made into fighters that walk straight at a player and hit him.
#pragma once

#include "e2e/town_walker.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

// The arrival spot of the shipped town template.
inline constexpr int ARRIVE_Y = 23, ARRIVE_X = 73;

// Copies the shipped library into lib; its town template gets awake random
// monsters on the road around the arrival spot, six and seven grids away.
inline bool write_hunting_town(const std::string &lib)
{
    const struct {
        int y, x;
    } spots[] = {{ARRIVE_Y, ARRIVE_X - 6}, {ARRIVE_Y, ARRIVE_X + 6}, {ARRIVE_Y - 1, ARRIVE_X - 7},
                 {ARRIVE_Y + 1, ARRIVE_X + 7}};
    int rows = 0;
    // Road with a random monster, placed awake.
    bool ok = write_town_copy(lib, {"F:m:28:2:*", "N:0"}, [&](int row, std::string &line) {
        for (const auto &s : spots)
            if (row == s.y && (int)line.size() > s.x + 2)
                line[s.x + 2] = 'm';
        rows = row + 1;
    });
    return ok && rows > ARRIVE_Y + 1;
}

// Rewrites the copy's race file so that every race of the surface level 0
// walks straight (no random steps), never stays put and strikes with one
// blow, `blow` (such as "HIT:HURT:3d4"); `extra` lines (a spell line) are
// added to each such race.
inline bool make_town_races_fighters(const std::string &lib, const std::string &blow,
                                     const std::vector<std::string> &extra = {})
{
    std::string path = lib + "/game/r_info.txt";
    std::ifstream in(path);
    std::vector<std::string> lines;
    std::string line;
    bool town = false;
    int changed = 0;
    auto strip = [](std::string &l, const std::string &flag) {
        for (size_t at; (at = l.find(flag)) != std::string::npos;) {
            size_t end = at + flag.size();
            while (end < l.size() && (l[end] == ' ' || l[end] == '|'))
                end++;
            l.erase(at, end - at);
        }
    };
    while (std::getline(in, line)) {
        if (line.rfind("N:", 0) == 0)
            town = false;
        if (line.rfind("W:0:", 0) == 0) {
            town = true;
            lines.push_back(line);
            lines.push_back("B:" + blow);
            for (const std::string &e : extra)
                lines.push_back(e);
            changed++;
            continue;
        }
        if (town && (line.rfind("B:", 0) == 0 || line.rfind("S:", 0) == 0))
            continue;
        if (town && line.rfind("F:", 0) == 0) {
            for (const char *f : {"RAND_25", "RAND_50", "NEVER_MOVE", "NEVER_BLOW"})
                strip(line, f);
            while (!line.empty() && (line.back() == ' ' || line.back() == '|'))
                line.pop_back();
            if (line == "F:")
                continue;
        }
        lines.push_back(line);
    }
    std::ofstream out(path, std::ios::trunc);
    for (const std::string &l : lines)
        out << l << "\n";
    return changed > 0 && out.good();
}
