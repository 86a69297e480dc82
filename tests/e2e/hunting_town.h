// A test copy of the library whose start town puts awake monsters on the
// road a few grids either side of the arrival spot, and whose town races
// can be made into fighters that walk straight at a player and hit him.
#pragma once

#include "e2e/town_walker.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

// The arrival spot of the shipped town template.
inline constexpr int ARRIVE_Y = 23, ARRIVE_X = 73;

// One grid of the town template to redraw: its row, column and symbol.
struct town_edit {
    int y, x;
    char ch;
};

// Copies the shipped library into lib, its town template with the legend
// lines added and the single grids of the edits redrawn.
inline bool write_test_town(const std::string &lib, const std::vector<std::string> &legend_lines,
                            const std::vector<town_edit> &edits)
{
    int rows = 0, lowest = 0;
    for (const town_edit &e : edits)
        lowest = std::max(lowest, e.y);
    bool ok = write_town_copy(lib, legend_lines, [&](int row, std::string &line) {
        for (const town_edit &e : edits)
            if (row == e.y && (int)line.size() > e.x + 2)
                line[e.x + 2] = e.ch;
        rows = row + 1;
    });
    return ok && rows > lowest;
}

// Awake random monsters on the road around the arrival spot, six and seven
// grids either side.
inline bool write_hunting_town(const std::string &lib)
{
    return write_test_town(lib, {"F:m:28:2:*", "N:0"},
                           {{ARRIVE_Y, ARRIVE_X - 6, 'm'}, {ARRIVE_Y, ARRIVE_X + 6, 'm'},
                            {ARRIVE_Y - 1, ARRIVE_X - 7, 'm'}, {ARRIVE_Y + 1, ARRIVE_X + 7, 'm'}});
}

// Rewrites the copy's race file so that every race of the surface level 0
// walks straight (no random steps), never stays put and strikes with one
// blow, `blow` (such as "HIT:HURT:3d4"); `extra` lines (a spell line) are
// added to each such race. No such race runs in a pack: a pack animal keeps
// out of sight of a healthy player in the open, and a road held by packs
// alone would never come at him.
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
            for (const char *f : {"RAND_25", "RAND_50", "NEVER_MOVE", "NEVER_BLOW", "FRIENDS"})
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
