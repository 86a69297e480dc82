// A test copy of the library for the road below the start town: a down
// staircase two grids east of the arrival spot, the cellars' floors a single
// panel in size, and the only race ever drawn is one
// unique of the first floor (so each floor holds one monster at most) that
// is always awake, sees across the floor, is fast and digs through rock
// straight at a player. Its blows and hit dice are the
// caller's; it always leaves an object behind when it dies. It digs rather
// than passes through the rock so that it always stands on a floor: what
// drops where a monster dies inside a wall may roll to the wall's far side,
// out of the player's sight. The town keeps
// one race of its own, the cellar slime, made harmless and unmoving (the
// server wants some race for its towns).
#pragma once

#include "e2e/fight_town.h"
#include "e2e/hunting_town.h"
#include "e2e/town_walker.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace road_dungeon {

// The race record the copy makes into the hunter: the gloomrat of the race
// file, a creature of the first floor.
constexpr int HUNTER_RACE = 19;
constexpr char HUNTER_SYMBOL = 'r';
inline const std::string HUNTER_NAME = "Squeaking gloomrat";
// The staircase of the copy.
constexpr int STAIR_Y = ARRIVE_Y, STAIR_X = ARRIVE_X + 2;

// The copy's town template rows.
inline std::vector<std::string> cellar_town_rows()
{
    std::vector<std::string> rows = town_rows();
    if ((int)rows.size() > STAIR_Y && (int)rows[STAIR_Y].size() > STAIR_X)
        rows[STAIR_Y][STAIR_X] = '>';
    return rows;
}

// Rewrites the race file of the library tree at lib in place: the slime
// alone of the town's races, harmless, and, with a hunter, the hunter alone
// of the dungeon's (without one the floors below hold no monster). blow is
// a blow line's text ("HIT:HURT:1d2"); empty: the hunter never strikes.
inline bool rewrite_races(const std::string &lib, bool with_hunter, const std::string &blow = "",
                          const std::string &hit_dice = "1d1")
{
    std::vector<std::string> races = fight_town::read_lines(lib + "/game/r_info.txt");
    std::vector<std::string> out;
    int current = -1;
    bool hunter = false;
    for (std::string &line : races) {
        if (line.rfind("N:", 0) == 0)
            current = std::atoi(line.c_str() + 2);
        if (current == fight_town::SLIME_RACE) {
            if (line.rfind("W:", 0) == 0)
                line = "W:0:1:1000:4";
            else if (line.rfind("B:", 0) == 0)
                continue;
            else if (line.rfind("F:NEVER_MOVE", 0) == 0)
                line += " | NEVER_BLOW";
            out.push_back(line);
            continue;
        }
        if (current != HUNTER_RACE || !with_hunter) {
            // Rarity 0 keeps every other race out of the draws.
            if (line.rfind("W:", 0) == 0) {
                size_t a = line.find(':', 2), b = a == std::string::npos ? a : line.find(':', a + 1);
                if (b != std::string::npos)
                    line = line.substr(0, a + 1) + "0" + line.substr(b);
            }
            out.push_back(line);
            continue;
        }
        if (line.rfind("I:", 0) == 0) {
            out.push_back("I:130:" + hit_dice + ":100:1:0");
        } else if (line.rfind("W:", 0) == 0) {
            out.push_back("W:1:1:20:40");
            if (!blow.empty())
                out.push_back("B:" + blow);
            out.push_back("F:UNIQUE | FORCE_MAXHP | KILL_WALL | NO_FEAR | NO_SLEEP");
            out.push_back(std::string("F:ONLY_ITEM | DROP_1D2") + (blow.empty() ? " | NEVER_BLOW" : ""));
            hunter = true;
        } else if (line.rfind("B:", 0) != 0 && line.rfind("F:", 0) != 0 &&
                   line.rfind("S:", 0) != 0) {
            out.push_back(line);
        }
    }
    return hunter == with_hunter && fight_town::write_lines(lib + "/game/r_info.txt", out);
}

// Rewrites the start town's cellars (dungeon kind 30) in the library tree at
// lib in place: its depth line becomes w_line when that is not empty, and
// the flag line flags is added when that is not empty.
inline bool rewrite_cellars(const std::string &lib, const std::string &w_line,
                            const std::string &flags)
{
    std::vector<std::string> kinds = fight_town::read_lines(lib + "/game/d_info.txt");
    std::vector<std::string> out;
    bool cellars = false, changed = false;
    for (const std::string &line : kinds) {
        if (line.rfind("N:", 0) == 0)
            cellars = line.rfind("N:30:", 0) == 0;
        bool depth = cellars && line.rfind("W:", 0) == 0;
        out.push_back(depth && !w_line.empty() ? w_line : line);
        if (depth && !flags.empty())
            out.push_back(flags);
        changed |= depth;
    }
    return changed && fight_town::write_lines(lib + "/game/d_info.txt", out);
}

// The cellars' flag line of the copies: floors of a single panel, lit and
// open, and without streamers, whose deep water may cut a floor in two and
// leave the hunter on the far side, never coming.
inline const std::string CELLAR_FLAGS = "F:SMALLEST | EMPTY | NO_STREAMERS";

// Copies the shipped library into lib with the staircase, the hunter and
// the cellars of CELLAR_FLAGS.
inline bool write_hunter_cellars(const std::string &lib, const std::string &blow,
                                 const std::string &hit_dice)
{
    return write_test_town(lib, {}, {{STAIR_Y, STAIR_X, '>'}}) &&
           rewrite_races(lib, true, blow, hit_dice) && rewrite_cellars(lib, "", CELLAR_FLAGS);
}

// The direction from the player's grid to an adjacent grid showing the
// hunter on the panel; 0 when none is adjacent.
inline int hunter_direction(const walker &w)
{
    int sy, sx;
    if (!w.m.player(&sy, &sx))
        return 0;
    for (int d = 1; d <= 9; d++) {
        int y = sy + DY[d], x = sx + DX[d];
        if (d != 5 && y >= MAP_TOP && y <= MAP_BOTTOM && x >= MAP_LEFT && x <= MAP_RIGHT &&
            w.m.c[y][x] == HUNTER_SYMBOL)
            return d;
    }
    return 0;
}

// Where the first kill message after mark begins; npos when none came.
inline size_t kill_message_after(const std::string &s, size_t mark)
{
    size_t best = std::string::npos;
    for (const char *t : {"You have slain", "You have destroyed", "You have killed"})
        best = std::min(best, s.find(t, mark));
    return best;
}

} // namespace road_dungeon
