#include "world/line_memo.h"

#include "world/cave.h"
#include "world/los.h"

#include <cstdlib>
#include <cstring>

namespace {

// One remembered line: its two ends, the grid that stopped it, and a tag of
// the level it was walked on. The tag only keeps the lines of two levels
// from pushing each other out: a line of another level with the same ends
// examines the same grids, so its stopping grid is as good a witness here,
// once looked at on this level's grids.
struct remembered_line {
    uint32_t ends;      // 1 << 31 | from << 14 | to, each y * MAX_WID + x; 0: empty
    uint16_t witness;   // y << 8 | x
    uint16_t level;
};
static_assert(sizeof(remembered_line) == 8);
static_assert(MAX_HGT * MAX_WID <= (1 << 14), "a grid's index fits in 14 bits");
static_assert(MAX_HGT <= 256 && MAX_WID <= 256, "a witness's row and column fit in a byte each");

// Enough for the lines a crowded town's monsters look along between the
// moves of its players (some 10^5 at 200 players), in sets of LINE_WAYS
// lines that share a cache line: a line asked for again moves to the front
// of its set, a new one pushes the set's last out. Taken as it is used.
constexpr int LINE_WAYS = 4;
constexpr int SET_BITS = 17;
constexpr int LINE_SLOTS = LINE_WAYS << SET_BITS;
remembered_line *lines = nullptr;

uint16_t level_tag(const worldpos *wpos)
{
    return (uint16_t)((uint32_t)(uint16_t)wpos->wx * 131u + (uint32_t)(uint16_t)wpos->wy * 8191u +
                      (uint32_t)(uint16_t)wpos->wz * 40503u);
}

// The first line of the set the ends fall in; null when there is no room.
remembered_line *set_of(uint32_t ends, uint16_t level)
{
    if (!lines) {
        // calloc: the pages no line reaches are never touched.
        lines = (remembered_line *)std::calloc(LINE_SLOTS, sizeof(remembered_line));
        if (!lines)
            return nullptr;
    }
    uint32_t h = (ends ^ (uint32_t)level * 0x9e3779b1u) * 2654435761u;
    return &lines[(h >> (32 - SET_BITS)) * LINE_WAYS];
}

// Puts the line at the front of the set in place of its k-th, the ones
// before that back a place (written out: a loop becomes a call to memmove).
void to_front(remembered_line *set, int k, remembered_line line)
{
    static_assert(LINE_WAYS == 4, "to_front moves up to three lines");
    switch (k) {
    case 3: set[3] = set[2]; [[fallthrough]];
    case 2: set[2] = set[1]; [[fallthrough]];
    case 1: set[1] = set[0]; [[fallthrough]];
    default: set[0] = line;
    }
}

}  // namespace

bool line_of_sight_remembered(const worldpos *wpos, level_cave cave, int y1, int x1, int y2, int x2, int *witness)
{
    *witness = -1;
    if (!cave || !in_cave(y1, x1) || !in_cave(y2, x2))
        return false;
    uint32_t ends = 1u << 31 | (uint32_t)(y1 * MAX_WID + x1) << 14 | (uint32_t)(y2 * MAX_WID + x2);
    uint16_t level = level_tag(wpos);
    remembered_line *set = set_of(ends, level);
    int found = LINE_WAYS - 1;   // the line to give up for this one
    if (set)
        for (int k = 0; k < LINE_WAYS; k++) {
            if (set[k].ends != ends)
                continue;
            found = k;
            int wy = set[k].witness >> 8, wx = set[k].witness & 0xff;
            if (wy < MAX_HGT && wx < MAX_WID && !grid_lets_sight_pass(cave, wy, wx)) {
                if (k)
                    to_front(set, k, set[k]);
                *witness = wy * MAX_WID + wx;
                return false;
            }
            break;
        }
    int w;
    bool clear = line_of_sight_witness(cave, y1, x1, y2, x2, &w);
    if (!clear && w >= 0) {
        *witness = w;
        if (set)
            to_front(set, found, {ends, (uint16_t)((w / MAX_WID) << 8 | (w % MAX_WID)), level});
    }
    return clear;
}

void forget_remembered_lines()
{
    if (lines)
        std::memset(lines, 0, LINE_SLOTS * sizeof(remembered_line));
}
