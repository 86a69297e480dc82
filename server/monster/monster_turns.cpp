#include "monster/monster_turns.h"

#include "core/message.h"
#include "core/speed_tables.h"
#include "core/tick.h"
#include "data/config.h"
#include "magic/project.h"
#include "monster/monster.h"
#include "monster/monster_act.h"
#include "player/player.h"
#include "world/cave.h"
#include "world/display.h"
#include "world/level_util.h"
#include "world/line_memo.h"
#include "world/los.h"
#include "world/world_tables.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

uint32_t target_noise;
int16_t bolt_anim_round;
uint8_t shimmer_seen;
void (*before_target_choice)(int m_idx);

// Monsters on the start town's surface grid never raise their encounter
// level.
static bool on_start_surface(const worldpos *wpos)
{
    return wpos->wx == WILD_CENTRE_X && wpos->wy == WILD_CENTRE_Y && wpos->wz == 0;
}


// Stealth outside 0..30 would shift past the word; it is taken at the nearest
// end, so the quietest player still makes a sound of 1.
static uint32_t noise_of_stealth(int stealth)
{
    if (stealth < 0)
        stealth = 0;
    if (stealth > 30)
        stealth = 30;
    return 1u << (30 - stealth);
}

static void raise_henc(monster_type *m, int max_lev)
{
    if (max_lev > m->henc)
        m->henc = (int16_t)max_lev;
}

// A player's place in the order of choice: nearer first, then fewer hit
// points, then the later index.
static uint64_t choice_order(int d, int chp, int Ind)
{
    return ((uint64_t)(uint32_t)d << 27) | ((uint64_t)(uint32_t)(chp + 32768) << 11) |
           (uint64_t)(uint32_t)(2047 - Ind);
}

namespace {

// What is known of the sight lines to one grid of a level: the players (by
// index below MEMO_PLAYERS) whose line was blocked, each by one of the
// witness grids, the stopping grid of its line nearest this grid. Such a
// line stays blocked while its witness still stops sight and the player
// stands where he stood (the copy's `placed` is no later than `made`), so
// it needs no lookup. The memos of a crowded level's grids are kept in one
// table where each grid of a level has its own entry; grids of other
// levels may take it over.
// Enough for a town crowded with 200 players: the lines of a player
// beyond it are walked at every choice.
constexpr int MEMO_PLAYERS = 256;
constexpr int MEMO_WITNESSES = 40;
constexpr int MEMO_TABLE = 16384;      // a power of two above MAX_HGT * MAX_WID
// Levels with fewer candidates are served by the lookups alone.
constexpr int MEMO_CROWD = 8;

struct sight_memo {
    worldpos wpos;
    int16_t grid = -1;          // y * MAX_WID + x; -1 for none
    uint8_t witness_count = 0;
    uint64_t made = 0;          // the placement clock when last brought up to date
    uint64_t blocked[MEMO_PLAYERS / 64] = {};
    uint16_t witness[MEMO_WITNESSES] = {};   // y << 8 | x

    bool knows_blocked(const level_player_copy *p) const
    {
        return made && p->Ind < MEMO_PLAYERS && ((blocked[p->Ind >> 6] >> (p->Ind & 63)) & 1) &&
               p->placed <= made;
    }
    bool witnesses_block(level_cave cave) const
    {
        for (int k = 0; k < witness_count; k++)
            if (grid_lets_sight_pass(cave, witness[k] >> 8, witness[k] & 0xff))
                return false;
        return true;
    }
    // Whether a blocked line with this witness (y * MAX_WID + x) can be
    // remembered; it is kept as y << 8 | x.
    bool take_witness(int grid)
    {
        int w = (grid / MAX_WID) << 8 | (grid % MAX_WID);
        for (int k = 0; k < witness_count; k++)
            if (witness[k] == w)
                return true;
        if (witness_count == MEMO_WITNESSES)
            return false;
        witness[witness_count++] = (uint16_t)w;
        return true;
    }
    void clear()
    {
        witness_count = 0;
        made = 0;
        std::fill(blocked, blocked + MEMO_PLAYERS / 64, 0);
    }
};

std::vector<sight_memo> sight_memos;

int memo_slot(const worldpos *wpos, int grid)
{
    uint32_t level = (uint32_t)(uint16_t)wpos->wx * 131u + (uint32_t)(uint16_t)wpos->wy * 8191u +
                     (uint32_t)(uint16_t)wpos->wz * 524287u;
    return (int)((grid + level * 2654435761u) & (MEMO_TABLE - 1));
}

// The memo of the grid, up to date with the level's features: a witness that
// no longer stops sight, or a grid of another level, starts it again.
sight_memo *memo_of_grid(const worldpos *wpos, level_cave cave, int y, int x)
{
    if (sight_memos.empty())
        sight_memos.resize(MEMO_TABLE);
    int grid = y * MAX_WID + x;
    sight_memo &memo = sight_memos[memo_slot(wpos, grid)];
    if (memo.grid != grid || !(memo.wpos == *wpos)) {
        memo.wpos = *wpos;
        memo.grid = (int16_t)grid;
        memo.clear();
    } else if (!memo.witnesses_block(cave)) {
        memo.clear();
    }
    return &memo;
}

} // namespace

// The level's players as a monster without an owner sees them, in columns
// for the choice's inner loop: an order of choice without its distance
// (NOT_HUNTED for players it never chooses), the max_lev its vision counts
// (0 for none), and the hunted players' indices as a mask with their
// entries. Every level's columns lie side by side as its copy lies among
// the others (the copies of two levels taken from the same lists never
// overlap), and a player's index is on one level only, so the columns of
// all levels are kept at once: monsters of many levels in turn do not make
// them again.
constexpr uint64_t NOT_HUNTED = UINT64_MAX;
constexpr int MASK_WORDS = MEMO_PLAYERS / 64;

namespace {

// The 16-bit columns are read eight entries at a time, the last read of a
// level reaching up to seven entries past its end: they have room for it.
typedef int16_t lanes16 __attribute__((vector_size(16)));

// The lanes of v in the order given; both compilers build this one form.
template <int A, int B, int C, int D, int E, int F, int G, int H>
static inline lanes16 lanes_swapped(lanes16 v)
{
    return __builtin_shufflevector(v, v, A, B, C, D, E, F, G, H);
}

constexpr int LANES16 = 8;
// Levels with no more entries than this are measured without the lanes.
constexpr int FEW_ENTRIES = 4;
int16_t column_py[MAX_PLAYERS + LANES16], column_px[MAX_PLAYERS + LANES16];
uint64_t column_order_low[MAX_PLAYERS];
int16_t column_seen_level[MAX_PLAYERS + LANES16];
int16_t column_unhunted[MAX_PLAYERS + LANES16];   // 0 for the hunted, INT16_MAX for the others
int16_t column_entry_of[MEMO_PLAYERS];  // a hunted index's entry in its level's columns

struct hunt_columns {
    // What every choice reads first, together.
    uint64_t taken = 0;       // the copy they were made from; 0 for none
    int start;                // where the level's entries begin in the column arrays
    int hunted_count;
    bool all_masked;          // every hunted player's index is in the mask
    uint64_t last_placed;     // the latest `placed` among the hunted
    uint64_t hunted[MASK_WORDS];
    // The hunted who have moved since a memo was brought up to date (their
    // `placed` later than its `made`), for the last few `made` asked about:
    // the memos of one pass share a few such times.
    static constexpr int MOVED_KEPT = 4;
    mutable int moved_count = 0, moved_next = 0;
    mutable uint64_t moved_made[MOVED_KEPT];
    mutable uint64_t moved[MOVED_KEPT][MASK_WORDS];

    const uint64_t *moved_since(const level_player_copy *on_level, int n, uint64_t made) const
    {
        for (int j = 0; j < moved_count; j++)
            if (moved_made[j] == made)
                return moved[j];
        int j = moved_next;
        moved_next = (moved_next + 1) % MOVED_KEPT;
        moved_count = std::max(moved_count, j + 1);
        moved_made[j] = made;
        std::fill(moved[j], moved[j] + MASK_WORDS, 0);
        for (int k = 0; k < n; k++) {
            const level_player_copy *p = &on_level[k];
            if (p->placed > made && p->Ind >= 0 && p->Ind < MEMO_PLAYERS)
                moved[j][p->Ind >> 6] |= 1ull << (p->Ind & 63);
        }
        return moved[j];
    }
};

// What the pass reads of a monster's level, looked up once per level and
// pass instead of once per monster: the action cost (the level's depth does
// not change within a pass), the count of players there while the level
// lists' stamp holds, and the level's copy of its players with the choice's
// columns made from it while that copy holds. The table is direct-mapped; a
// level that shares an entry with another only looks itself up again.
// What every visit reads lies in the entry's first cache line, what a
// choice reads next in the second: the turns between two visits to a level
// push its entry out of the nearest cache.
struct alignas(64) pass_level {
    uint64_t key = 0;       // worldpos_key(wpos)
    uint32_t pass = 0;      // pass_serial when the entry was filled, 0 for none
    int count = 0;
    uint64_t stamp = 0;     // level_lists_stamp() when count was read, 0 for none
    // What a turn is handed of the level, kept as the turn takes it: the
    // action cost; the level's grids while level_cave_changes is
    // cave_changes (see cave_of_level); the level's copy of its players
    // while its epoch and stamp hold (see level_player_copies_epoch),
    // epoch 0 for none.
    turn_level turn = {};
    uint64_t copy_taken = 0;
    uint64_t cave_changes = 0;
    hunt_columns hunt;      // for the copy of hunt.taken
    worldpos wpos = {};
};
static_assert(offsetof(pass_level, copy_taken) == 64, "a visit's fields fill the first cache line");
static_assert(offsetof(pass_level, hunt) + offsetof(hunt_columns, hunted) <= 128,
              "the grids and what every choice reads of the columns fill the second");

constexpr int PASS_LEVELS = 512;   // a power of two
pass_level pass_levels[PASS_LEVELS];
uint32_t pass_serial;

// What the pass reads of a race for the monsters that have neither an ego
// nor a race of their own, read once per race and pass: whether it never
// acts, which every monster's energy asks, and its vision. The race table
// is not written while a pass runs, and this small table stays near where
// the race records of a dungeon's hundreds of races would not.
struct race_in_pass {
    uint32_t pass = 0;      // pass_serial when the entry was filled, 0 for none
    bool never_acts = false;
    bool shimmers = false;  // ATTR_MULTI or UNIQUE: redrawn now and then
    int16_t vision = 0;
};
race_in_pass races_in_pass[MAX_R_IDX];

// The monster's race's entry, filled for this pass; null for a monster whose
// rules are its own (an ego, a race of its own, no race).
inline const race_in_pass *race_of_pass(const monster_type *m)
{
    if (m->own_race || m->ego || m->r_idx <= 0 || m->r_idx >= MAX_R_IDX)
        return nullptr;
    race_in_pass &e = races_in_pass[m->r_idx];
    if (e.pass != pass_serial) {
        e.pass = pass_serial;
        e.never_acts = monster_never_acts(m);
        e.shimmers = (monster_race_of(m)->flags1 & (RF1_ATTR_MULTI | RF1_UNIQUE)) != 0;
        e.vision = (int16_t)monster_vision(m);
    }
    return &e;
}

// The levels of one dungeon differ in depth only, and the sectors of the
// surface in their place on the map: the key's product with an odd constant
// of mixed bits, taken from its top, keeps both kinds apart.
constexpr int PASS_LEVEL_BITS = 9;
static_assert(PASS_LEVELS == 1 << PASS_LEVEL_BITS, "the table's index is the product's top bits");
inline __attribute__((always_inline)) pass_level *level_of_pass(const worldpos *wpos)
{
    uint64_t key = worldpos_key(*wpos);
    pass_level &e = pass_levels[(key * 0x9e3779b97f4a7c15ull) >> (64 - PASS_LEVEL_BITS)];
    if (e.pass != pass_serial || e.key != key) {
        e.wpos = *wpos;
        e.key = key;
        e.pass = pass_serial;
        e.turn.cost = level_action_cost(wpos);
        e.stamp = 0;
        e.hunt.taken = 0;
        e.turn.epoch = 0;
        e.turn.cave = find_level_cave(wpos);
        e.cave_changes = level_cave_changes;
    }
    return &e;
}

// The entry's level's grids, as find_level_cave gives them.
inline level_cave cave_of_level(pass_level *e)
{
    if (e->cave_changes != level_cave_changes) {
        e->turn.cave = find_level_cave(&e->wpos);
        e->cave_changes = level_cave_changes;
    }
    return e->turn.cave;
}

// The pass reads level_lists_stamp() once for each monster it visits and
// hands it on: nothing between the look ahead and the choice changes the
// lists. A stamp of 0 only costs a lookup.

// The level's copy of its players, as level_player_copies gives it; `stamp`
// is level_lists_stamp() as it is now.
const level_player_copy *copy_of_level(pass_level *e, uint64_t stamp, int *count, uint64_t *taken)
{
    uint64_t epoch = level_player_copies_epoch();
    if (!level_player_copies_held() || e->turn.epoch != epoch || e->turn.stamp != stamp || !stamp) {
        e->turn.on_level = level_player_copies(&e->wpos, &e->turn.count, &e->copy_taken);
        e->turn.epoch = level_player_copies_epoch();
        e->turn.stamp = level_lists_stamp();
    }
    *count = e->turn.count;
    *taken = e->copy_taken;
    return e->turn.on_level;
}

// The number of players on the entry's level, as players_on_level gives it;
// `stamp` is level_lists_stamp() as it is now.
int players_of_level(pass_level *e, uint64_t stamp)
{
    if (!stamp || e->stamp != stamp) {
        players_on_level(&e->wpos, &e->count);
        e->stamp = level_lists_stamp();
    }
    return e->count;
}

// The level's columns made again from its copy.
[[gnu::noinline]] const hunt_columns &make_hunt_columns(pass_level *level, const level_player_copy *on_level, int n,
                                                        uint64_t taken, bool surface)
{
    hunt_columns &h = level->hunt;
    int start = level_player_copy_start(on_level);
    int16_t *py = column_py + start, *px = column_px + start;
    int16_t *seen_level = column_seen_level + start, *unhunted = column_unhunted + start;
    uint64_t *order_low = column_order_low + start;
    h.taken = taken;
    h.start = start;
    std::fill(h.hunted, h.hunted + MASK_WORDS, 0);
    h.all_masked = true;
    h.hunted_count = 0;
    h.last_placed = 0;
    h.moved_count = h.moved_next = 0;
    for (int k = 0; k < n; k++) {
        const level_player_copy *p = &on_level[k];
        py[k] = p->py;
        px[k] = p->px;
        bool counted = p->connected && !(surface && p->in_store) && !p->admin_dm;
        bool hidden = p->hidden;
        seen_level[k] = counted && p->max_lev > 0 ? p->max_lev : 0;
        order_low[k] = counted && !hidden ? choice_order(0, p->chp, p->Ind) : NOT_HUNTED;
        unhunted[k] = order_low[k] == NOT_HUNTED ? INT16_MAX : 0;
        if (order_low[k] == NOT_HUNTED)
            continue;
        h.hunted_count++;
        h.last_placed = std::max(h.last_placed, p->placed);
        if (p->Ind < 0 || p->Ind >= MEMO_PLAYERS) {
            h.all_masked = false;
            continue;
        }
        h.hunted[p->Ind >> 6] |= 1ull << (p->Ind & 63);
        column_entry_of[p->Ind] = (int16_t)k;
    }
    return h;
}

inline const hunt_columns &hunt_columns_of(pass_level *level, const level_player_copy *on_level, int n,
                                           uint64_t taken, bool surface)
{
    const hunt_columns &h = level->hunt;
    if (taken && h.taken == taken)
        return h;
    return make_hunt_columns(level, on_level, n, taken, surface);
}

} // namespace

// Where no memo serves, each monster keeps, for each of the first entries
// of its level's copy, the grid that last stopped its line to that player,
// the first from the player's end. While that grid still stops sight and the
// line from where both stand now still examines it, the line is blocked
// without a walk: a player's lines stop within a few grids of him, and
// there a monster's step or two shifts the line by less than a grid. What
// an entry holds is only ever a guess to test: a grid of another level, a
// player or a monster since gone, or one never written (0) is looked at on
// this line's own grids and only answers when it stops this line.
constexpr int LINE_WITNESSES = 8;   // a power of two, at least MEMO_CROWD
static_assert(LINE_WITNESSES >= MEMO_CROWD, "every candidate of a level without a memo has its own entry");
static uint16_t line_witness[MAX_M_IDX][LINE_WITNESSES];   // y << 8 | x

static bool in_mask(const uint64_t *mask, int Ind)
{
    return Ind >= 0 && Ind < MEMO_PLAYERS && ((mask[Ind >> 6] >> (Ind & 63)) & 1);
}

// The rule of a choice on the highest max_lev a monster awake and away from
// the start town's surface has seen within its vision.
static inline void raise_henc_by_sight(monster_type *m, int seen_level)
{
    if (cfg.henc_strictness == 3 && !m->sleep && !on_start_surface(&m->wpos) && seen_level > m->henc)
        m->henc = (int16_t)seen_level;
}

// Whether a lone candidate d grids away is chosen without its line: the
// line is looked at only where the range rule reads it, for an awake
// monster beyond its vision whose target does not aggravate it from within
// 50 grids.
static inline bool lone_candidate_needs_no_line(const monster_type *m, const level_player_copy *p, int d, int vision)
{
    int shown = d > 255 ? 255 : d;
    return shown <= vision || m->sleep || (p->aggravate && shown <= 50);
}

// Whether the line from the player to the monster, both on the level
// `cave`, is clear, told by the grid kept for it (see line_witness) while
// that grid still stops the line, and otherwise walked, the grid that stops
// it kept.
static inline bool line_clear_by_kept_grid(level_cave cave, const level_player_copy *p, const monster_type *m,
                                           uint16_t &kept)
{
    int wy = kept >> 8, wx = kept & 0xff;
    if (wy < MAX_HGT && wx < MAX_WID && !grid_lets_sight_pass(cave, wy, wx) &&
        line_examines(p->py, p->px, m->my, m->mx, wy, wx))
        return false;
    int stop;
    bool clear = line_of_sight_stop(cave, p->py, p->px, m->my, m->mx, &stop);
    if (stop >= 0)
        kept = (uint16_t)((stop / MAX_WID) << 8 | (stop % MAX_WID));
    return clear;
}

// What a choice gives: the player's index (0 for none), his distance and
// whether he is in view.
struct target_choice {
    int Ind;
    int distance;
    bool in_view;
};

// choose_monster_target for a monster without an owner on a level of at
// most FEW_ENTRIES entries, `h` the level's columns: the same rule, in a
// frame of its own. Such a level is never a crowd with a memo, and its few
// entries are measured one at a time (setting up the lanes and folding
// them costs more than the lanes save).
[[gnu::noinline]] static target_choice choose_among_few(monster_type *m, const hunt_columns &h,
                                                        const level_player_copy *on_level, int n, level_cave cave,
                                                        int vision)
{
    const int s = h.start;
    const int sight_range = (int16_t)vision;
    uint64_t orders[FEW_ENTRIES];
    int first = -1;       // the first of the order
    int seen_level = 0;   // the highest max_lev within the monster's vision
    uint64_t least = NOT_HUNTED;
    for (int k = 0; k < n; k++) {
        int d = approx_distance(column_py[s + k], column_px[s + k], m->my, m->mx);
        if (d <= sight_range && column_seen_level[s + k] > seen_level)
            seen_level = column_seen_level[s + k];
        // Every hunted player's order has his distance above the rest, so
        // the least order is the first of the order among the nearest. An
        // unhunted entry's order stays NOT_HUNTED, never below the least.
        uint64_t order = column_order_low[s + k] | (uint64_t)d << 27;
        orders[k] = order;
        if (order < least) {
            least = order;
            first = k;
        }
    }
    raise_henc_by_sight(m, seen_level);
    if (first < 0)
        return {0, 9999, false};
    const int first_distance = (int)(orders[first] >> 27);
    if (h.hunted_count == 1 && lone_candidate_needs_no_line(m, &on_level[first], first_distance, vision))
        return {on_level[first].Ind, first_distance, false};
    if (!cave)
        return {on_level[first].Ind, first_distance, false};
    // The first of the order in view wins outright; else a player in view
    // wins, so the others are looked at, each only while it would beat the
    // best one in view found so far.
    uint16_t *const kept = line_witness[m - monster_list];
    if (line_clear_by_kept_grid(cave, &on_level[first], m, kept[first & (LINE_WITNESSES - 1)]))
        return {on_level[first].Ind, first_distance, true};
    int seen = -1;
    uint64_t seen_order = NOT_HUNTED;
    for (int k = 0; k < n; k++) {
        uint64_t order = orders[k];
        if (order == NOT_HUNTED || k == first || order > seen_order)
            continue;
        if (line_clear_by_kept_grid(cave, &on_level[k], m, kept[k & (LINE_WITNESSES - 1)])) {
            seen = k;
            seen_order = order;
        }
    }
    if (seen < 0)
        return {on_level[first].Ind, first_distance, false};
    return {on_level[seen].Ind, (int)(orders[seen] >> 27), true};
}

// choose_monster_target for the other levels and for a monster with an
// owner, on the level's copy `on_level` of n entries taken as `taken`; the
// level's grids are the entry's (cave_of_level).
[[gnu::noinline]] static target_choice choose_target_beyond_few(monster_type *m, pass_level *level_entry,
                                                                const level_player_copy *on_level, int n,
                                                                uint64_t taken, int vision)
{
    const level_cave cave = level_entry->turn.cave;
    static uint64_t orders[MAX_PLAYERS];
    static int16_t distances[MAX_PLAYERS + LANES16], hunted_distances[MAX_PLAYERS + LANES16];
    bool surface = m->wpos.wz == 0;
    int32_t owner_id = m->owner;
    int seen_level = 0;   // the highest max_lev within the monster's vision
    int first = -1;       // the first of the order
    int hunted = 0;
    uint64_t least = NOT_HUNTED;
    const hunt_columns *h = nullptr;
    if (!owner_id) {
        // No owner to make exceptions for: the level's columns serve every
        // monster of the level until the copy is taken again.
        h = &hunt_columns_of(level_entry, on_level, n, taken, surface);
        // The distances first, in 16 bits, eight players at a time, then
        // the first of the order among the nearest. The absolute value is
        // the larger of a and -a and the distance the larger plus half the
        // smaller; grids lie on the level, so no difference overflows.
        // Lanes past the level's last entry count as out of reach and
        // unhunted.
        const int16_t sight_range = (int16_t)vision;
        const int s = h->start;
        {
            const lanes16 my = lanes16{} + (int16_t)m->my, mx = lanes16{} + (int16_t)m->mx;
            const lanes16 lane = {0, 1, 2, 3, 4, 5, 6, 7};
            lanes16 nearest_v = lanes16{} + INT16_MAX, level_v = {};
            // `live` marks the lanes of the level's entries: all of them but in
            // the last, partial block, so the full blocks do without it.
            const auto block = [&](int k, lanes16 live) {
                lanes16 py, px, seen, unhunted;
                std::memcpy(&py, column_py + s + k, sizeof py);
                std::memcpy(&px, column_px + s + k, sizeof px);
                std::memcpy(&seen, column_seen_level + s + k, sizeof seen);
                std::memcpy(&unhunted, column_unhunted + s + k, sizeof unhunted);
                lanes16 ay = py - my, ax = px - mx;
                ay = ay > -ay ? ay : -ay;
                ax = ax > -ax ? ax : -ax;
                lanes16 d = (ay > ax ? ay : ax) + ((ay > ax ? ax : ay) >> 1);
                std::memcpy(distances + k, &d, sizeof d);
                lanes16 lev = (d <= sight_range) & live & seen;
                level_v = level_v > lev ? level_v : lev;
                lanes16 hunted_d = live ? d | unhunted : lanes16{} + INT16_MAX;
                std::memcpy(hunted_distances + k, &hunted_d, sizeof hunted_d);
                nearest_v = nearest_v < hunted_d ? nearest_v : hunted_d;
            };
            const int full = n & ~(LANES16 - 1);
            for (int k = 0; k < full; k += LANES16)
                block(k, lanes16{} - 1);
            if (full < n)
                block(full, lane < (int16_t)(n - full));
            // Each lane against the lane half a register, a quarter, an eighth away.
            const auto fold = [&nearest_v, &level_v](lanes16 other_nearest, lanes16 other_level) {
                nearest_v = nearest_v < other_nearest ? nearest_v : other_nearest;
                level_v = level_v > other_level ? level_v : other_level;
            };
            fold(lanes_swapped<4, 5, 6, 7, 0, 1, 2, 3>(nearest_v), lanes_swapped<4, 5, 6, 7, 0, 1, 2, 3>(level_v));
            fold(lanes_swapped<2, 3, 0, 1, 6, 7, 4, 5>(nearest_v), lanes_swapped<2, 3, 0, 1, 6, 7, 4, 5>(level_v));
            fold(lanes_swapped<1, 0, 3, 2, 5, 4, 7, 6>(nearest_v), lanes_swapped<1, 0, 3, 2, 5, 4, 7, 6>(level_v));
            int16_t nearest = nearest_v[0], level = level_v[0];
            seen_level = level;
            // Only the hunted have their own distance here: the others' is
            // INT16_MAX, never the nearest.
            if (nearest != INT16_MAX)
                for (int k = 0; k < n; k += LANES16) {
                    // Eight at a time, the lanes looked at one by one only where
                    // one of them is at the nearest distance.
                    lanes16 hunted_d;
                    std::memcpy(&hunted_d, hunted_distances + k, sizeof hunted_d);
                    lanes16 at = hunted_d == nearest;
                    uint64_t any[2];
                    std::memcpy(any, &at, sizeof any);
                    if (!(any[0] | any[1]))
                        continue;
                    for (int j = k; j < k + LANES16 && j < n; j++)
                        if (hunted_distances[j] == nearest) {
                            uint64_t order = column_order_low[s + j] | (uint64_t)nearest << 27;
                            if (order < least) {
                                least = order;
                                first = j;
                            }
                        }
                }
        }
    } else {
        for (int k = 0; k < n; k++) {
            const level_player_copy *p = &on_level[k];
            orders[k] = NOT_HUNTED;
            if (!p->connected || (surface && p->in_store))
                continue;
            bool owner = owner_id == p->id;
            if (p->admin_dm && !owner)
                continue;
            int d = approx_distance(p->py, p->px, m->my, m->mx);
            if (d <= vision && p->max_lev > seen_level)
                seen_level = p->max_lev;
            if (p->hidden && !owner)
                continue;
            orders[k] = choice_order(d, p->chp, p->Ind);
            hunted++;
            if (orders[k] < least) {
                least = orders[k];
                first = k;
            }
        }
    }
    // The lanes leave the orders in the columns, the owner's way in `orders`.
    // A memo serves only a crowd, which the lanes measure.
    const bool by_lanes = h != nullptr;
    auto order_in_columns = [&](int k) {
        return column_order_low[h->start + k] | (uint64_t)(uint16_t)distances[k] << 27;
    };
    auto order_of = [&](int k) { return by_lanes ? order_in_columns(k) : orders[k]; };
    raise_henc_by_sight(m, seen_level);
    if (first < 0)
        return {0, 9999, false};
    // A lone candidate is chosen whatever its line where the range rule
    // does not read it.
    if ((h ? h->hunted_count : hunted) == 1) {
        int d = (int)(order_of(first) >> 27);
        if (lone_candidate_needs_no_line(m, &on_level[first], d, vision))
            return {on_level[first].Ind, d, false};
    }
    if (h)
        hunted = n;   // enough to tell a crowd

    // The lines the memo vouches for, and those found blocked now that it
    // can remember.
    sight_memo *memo = nullptr;
    if (cave && hunted >= MEMO_CROWD && m->my < MAX_HGT && m->mx < MAX_WID)
        memo = memo_of_grid(&m->wpos, cave, m->my, m->mx);
    uint64_t known[MASK_WORDS] = {}, found[MASK_WORDS] = {};
    if (memo && memo->made) {
        if (h && h->last_placed <= memo->made) {
            for (int w = 0; w < MASK_WORDS; w++)
                known[w] = memo->blocked[w] & h->hunted[w];
        } else if (h && h->all_masked) {
            // Every hunted player is in the masks: those who have not moved
            // since, a word at a time.
            const uint64_t *moved = h->moved_since(on_level, n, memo->made);
            for (int w = 0; w < MASK_WORDS; w++)
                known[w] = memo->blocked[w] & h->hunted[w] & ~moved[w];
        } else {
            for (int k = 0; k < n; k++)
                if (order_of(k) != NOT_HUNTED && memo->knows_blocked(&on_level[k]))
                    known[on_level[k].Ind >> 6] |= 1ull << (on_level[k].Ind & 63);
        }
    }
    // The monster's kept grids, one row of the table.
    uint16_t *const kept_lines = line_witness[m - monster_list];
    auto in_sight = [&](int k) {
        const level_player_copy *p = &on_level[k];
        if (memo) {
            // A line the player's step did not change (he came back to a
            // grid, or another stands where he stood) is known by its ends.
            int w;
            bool clear = line_of_sight_remembered(&m->wpos, cave, p->py, p->px, m->my, m->mx, &w);
            if (!clear && w >= 0 && p->Ind >= 0 && p->Ind < MEMO_PLAYERS && memo->witness_count < MEMO_WITNESSES &&
                memo->take_witness(w))
                found[p->Ind >> 6] |= 1ull << (p->Ind & 63);
            return clear;
        }
        if (!cave)
            return false;
        return line_clear_by_kept_grid(cave, p, m, kept_lines[k & (LINE_WITNESSES - 1)]);
    };

    // The first of the order in view wins outright; else a player in view
    // wins, so the others not known to be blocked are looked at, each only
    // while it would beat the best one in view found so far.
    // seen_order is NOT_HUNTED until one in view is found: every hunted
    // player comes before it.
    int seen = -1;
    uint64_t seen_order = NOT_HUNTED;
    const auto look = [&](int k, uint64_t order) {
        if (in_sight(k)) {
            seen = k;
            seen_order = order;
        }
    };
    if ((!memo || !in_mask(known, on_level[first].Ind)) && in_sight(first)) {
        seen = first;
    } else if (!memo) {
        // Without a memo nothing is known: the few entries of a level
        // served by none are looked at in turn.
        const auto look_at_each = [&](auto order_at) __attribute__((always_inline)) {
            for (int k = 0; k < n; k++) {
                uint64_t order = order_at(k);
                if (order == NOT_HUNTED || k == first || order > seen_order)
                    continue;
                look(k, order);
            }
        };
        if (by_lanes)
            look_at_each(order_in_columns);
        else
            look_at_each([&](int k) { return orders[k]; });
    } else if (h && h->all_masked) {
        for (int w = 0; w < MASK_WORDS; w++)
            for (uint64_t bits = h->hunted[w] & ~known[w]; bits; bits &= bits - 1) {
                int k = column_entry_of[w * 64 + __builtin_ctzll(bits)];
                uint64_t order = order_in_columns(k);
                if (k == first || order > seen_order)
                    continue;
                look(k, order);
            }
    } else {
        for (int k = 0; k < n; k++) {
            uint64_t order = order_of(k);
            if (order == NOT_HUNTED || k == first || order > seen_order)
                continue;
            if (!in_mask(known, on_level[k].Ind))
                look(k, order);
        }
    }
    if (memo) {
        for (int w = 0; w < MASK_WORDS; w++)
            memo->blocked[w] = known[w] | found[w];
        memo->made = std::max<uint64_t>(level_player_placement_clock(), 1);
    }
    if (seen < 0) {
        return {on_level[first].Ind, (int)(order_of(first) >> 27), false};
    }
    return {on_level[seen].Ind, (int)(order_of(seen) >> 27), true};
}

// Players in view beat any out of view; among equals the order of choice
// decides. Only the players on the monster's level are visited, through the
// level's copy of their fields, and sight lines are looked at in the order
// of choice until one is clear: the first player in view in that order
// wins, and when none is, the first of the order. On a crowded level each
// grid keeps a memo of the lines to it found blocked (see sight_memo): only
// the lines of players who moved since, or that it could not vouch for,
// are looked at again. Elsewhere a line is walked afresh: a few players'
// lines cost less than a look in a table of every grid and player. `cave`
// is the monster's level's grids as cave_of_level has just kept them in the
// entry.
static inline int choose_monster_target(monster_type *m, pass_level *level_entry, uint64_t stamp, level_cave cave,
                                        int vision, int *distance, bool *in_view)
{
    int n;
    uint64_t taken;
    const level_player_copy *on_level = copy_of_level(level_entry, stamp, &n, &taken);
    target_choice c;
    if (m->owner || n > FEW_ENTRIES) {
        c = choose_target_beyond_few(m, level_entry, on_level, n, taken, vision);
    } else {
        // No owner to make exceptions for: the level's columns serve every
        // monster of the level until the copy is taken again.
        const hunt_columns &h = hunt_columns_of(level_entry, on_level, n, taken, m->wpos.wz == 0);
        c = choose_among_few(m, h, on_level, n, cave, vision);
    }
    *distance = c.distance;
    *in_view = c.in_view;
    return c.Ind;
}

// The monster's energy once this pass's share is added: a NEVER_ACT race
// starts again from 0 every pass. A monster that spent its energy on its
// last turn starts from 0 either way, so its race is not read.
// *race is set to the race's entry (race_of_pass) when it was read.
static int energy_with_pass_share(const monster_type *m, bool *race_read, const race_in_pass **race)
{
    bool never_acts = false;
    if (m->energy) {
        const race_in_pass *r = race_of_pass(m);
        *race_read = true;
        *race = r;
        never_acts = r ? r->never_acts : monster_never_acts(m);
    }
    int energy = never_acts ? 0 : m->energy;
    return energy + 6 * speed_energy_table[m->speed];
}

static int vision_of_race(const monster_type *m, const race_in_pass *r)
{
    return r ? r->vision : monster_vision(m);
}

static int vision_in_pass(const monster_type *m)
{
    return vision_of_race(m, race_of_pass(m));
}

// A pass is bound by the memory it reads: what a monster's turn reads first
// is asked for ahead, the first cache line of the records LOOK_AHEAD_READS
// entries ahead of the look ahead, the grids around the next monster ready
// to act and its grid's memo, and once its turn is sure the records of its
// neighbours.
constexpr int LOOK_AHEAD_READS = 6;
static void prefetch_record(int m_idx)
{
    if (m_idx <= 0 || m_idx >= MAX_M_IDX)
        return;
    const char *m = (const char *)&monster_list[m_idx];
    __builtin_prefetch(m);
    __builtin_prefetch(m + sizeof(monster_type) - 1);
}

// The look ahead reads no more of a record than its first cache line.
static void prefetch_pass_fields(int m_idx)
{
    if (m_idx > 0 && m_idx < MAX_M_IDX)
        __builtin_prefetch(&monster_list[m_idx]);
}

static void prefetch_surroundings(const monster_type *m, pass_level *level, uint64_t stamp)
{
    // A monster alone on its level reads no more than its record.
    int n = players_of_level(level, stamp);
    if (!n)
        return;
    level_cave cave = cave_of_level(level);
    if (!cave || m->my < 1 || m->my >= MAX_HGT - 1 || m->mx < 1 || m->mx >= MAX_WID - 1)
        return;
    // The sight lines read the level's bitmap, which stays near. The grids
    // around are asked for only for an awake monster that was within its
    // vision of a player when last measured: a sleeping one, or one far
    // from everybody, rarely gets past the range rule, and asking for grids
    // that are not read costs a walk of the page tables each.
    // The grids of a level lie row after row.
    if (!m->sleep && m->target_distance <= vision_in_pass(m)) {
        const grid_cell_type *g = level_grid(cave, m->my - 1, m->mx - 1);
        for (int row = 0; row < 3; row++) {
            __builtin_prefetch(g + row * MAX_WID);
            __builtin_prefetch(g + row * MAX_WID + 2);
        }
    }
    if (n >= MEMO_CROWD && !sight_memos.empty())
        __builtin_prefetch(&sight_memos[memo_slot(&m->wpos, m->my * MAX_WID + m->mx)]);
}

// Whether the monster in the slot would reach the action cost if its turn
// in the pass came now, and if so what its turn reads first is asked for: a
// guess, since a turn before its own may still change it. The guess leaves
// NEVER_ACT aside, as it would read the race of every monster the look
// ahead passes: such a monster taken for ready costs no more than memory
// asked for in vain.
static bool looks_ready_asked_ahead(int m_idx, uint64_t stamp)
{
    if (m_idx <= 0 || m_idx >= MAX_M_IDX || !monster_list[m_idx].r_idx)
        return false;
    const monster_type *m = &monster_list[m_idx];
    pass_level *level = level_of_pass(&m->wpos);
    if (m->energy + 6 * speed_energy_table[m->speed] < level->turn.cost)
        return false;
    // Its turn reads the rest of its record (stun, confusion, fear, blows).
    __builtin_prefetch((const char *)m + sizeof(monster_type) - 1);
    prefetch_surroundings(m, level, stamp);
    return true;
}

static void prefetch_neighbours(const monster_type *m, level_cave cave)
{
    if (!cave || m->my < 1 || m->my >= MAX_HGT - 1 || m->mx < 1 || m->mx >= MAX_WID - 1)
        return;
    const grid_cell_type *g = level_grid(cave, m->my - 1, m->mx - 1);
    for (int row = 0; row < 3; row++)
        for (int x = 0; x < 3; x++)
            prefetch_record(g[row * MAX_WID + x].occupant);
}

// One monster's share of a pass; false when the pass must stop.
static bool run_one_monster(int m_idx, uint64_t stamp)
{
    monster_type *m = &monster_list[m_idx];

    pass_level *level = level_of_pass(&m->wpos);
    bool race_read = false;
    const race_in_pass *race = nullptr;
    int energy = energy_with_pass_share(m, &race_read, &race);
    int cost = level->turn.cost;
    if (energy < cost) {
        m->energy = (int16_t)energy;
        return true;
    }
    // Surplus energy is lost: a monster never stores more than one action.
    m->energy = (int16_t)cost;
    // The vision range is all the choice and the range rule read of the
    // race: an ego monster's merge waits for its turn.
    int vision = race_read ? vision_of_race(m, race) : vision_in_pass(m);

    // Nobody on the level to choose.
    if (!players_of_level(level, stamp))
        return true;
    if (before_target_choice) {
        before_target_choice(m_idx);
        stamp = level_lists_stamp();
    }
    int d;
    bool los;
    // The monster's level's grids, for its choice and its neighbours.
    level_cave cave = cave_of_level(level);
    int Ind = choose_monster_target(m, level, stamp, cave, vision, &d, &los);
    if (!Ind)
        return true;
    player_type *p = Players_real[Ind];

    m->target_distance = (uint8_t)(d > 255 ? 255 : d);
    m->target_player = (int16_t)Ind;

    if (m->target_distance > vision) {
        bool noticed = los && !m->sleep;
        bool aggravated = p->aggravate && m->target_distance <= 50;
        if (!noticed && !aggravated)
            return true;
    }
    // Only a turn reads the monsters about it and hears the target: most
    // choices end above, and need not read the grids around nor his
    // stealth.
    prefetch_neighbours(m, cave);
    target_noise = noise_of_stealth(p->skill_stl);

    if (!m->sleep && !on_start_surface(&m->wpos))
        raise_henc(m, p->max_lev);

    if (!m->pet && !m->own_race) {
        if (p->taciturn_messages)
            suppress_messages = 1;
        // The entry's grids are `cave`: cave_of_level has just kept them.
        monster_take_turn_on_level(Ind, m_idx, level->turn);
        // The turn may have killed the monster or moved players about.
        p = player_at_index(Ind);
        if (p && m->r_idx && std::abs(m->my - p->py) <= 1 && std::abs(m->mx - p->px) <= 1)
            m->last_adjacent_id = (int16_t)p->id;
        suppress_messages = 0;
    } else {
        // A pet or golem may strike players: its level's copy is taken again.
        worldpos wpos = m->wpos;
        if (m->pet)
            pet_take_turn(m_idx);
        else
            golem_take_turn(m_idx);
        level_player_copy_stale(&wpos);
        p = player_at_index(Ind);
    }

    // When the target died or left the level, the rest wait for a later pass.
    return p && p->alive && !p->death && !p->new_level_flag;
}

static void redraw_shimmering_monsters()
{
    for (int i = 1; i < m_max; i++) {
        monster_type *m = &monster_list[i];
        // A level nobody is on has no screen to redraw.
        if (!m->r_idx || !players_of_level(level_of_pass(&m->wpos), level_lists_stamp()))
            continue;
        // An ego monster shimmers whatever its race: no merge is built for it.
        if (m->ego) {
            redraw_grid_for_level(&m->wpos, m->my, m->mx);
            continue;
        }
        const race_in_pass *r = race_of_pass(m);
        if (r ? r->shimmers : (monster_race_of(m)->flags1 & (RF1_ATTR_MULTI | RF1_UNIQUE)) != 0)
            redraw_grid_for_level(&m->wpos, m->my, m->mx);
    }
}

void run_monster_turns()
{
    if (++bolt_anim_round > 2) {
        bolt_anim_count = 0;
        bolt_anim_round = 0;
    }

    // The copies are taken anew (players have acted since the last pass) and
    // held through the pass.
    struct copies_hold {
        copies_hold() { hold_level_player_copies(true); }
        ~copies_hold() { hold_level_player_copies(false); }
    } hold;
    if (live_monster_count > MAX_M_IDX)
        live_monster_count = MAX_M_IDX;
    // Most monsters only gain energy in a pass; what a turn reads is asked
    // for ahead only for those that look ready to act. The look ahead runs
    // down the list at most once a pass (`scan`); `queued` is the next entry
    // found ready, its surroundings asked for.
    if (++pass_serial == 0) {
        // 0 marks an entry never filled: after the wrap none is.
        std::fill(pass_levels, pass_levels + PASS_LEVELS, pass_level{});
        std::fill(races_in_pass, races_in_pass + MAX_R_IDX, race_in_pass{});
        pass_serial = 1;
    }
    int scan = live_monster_count - 1, queued = -1;
    for (int k = live_monster_count - 1; k >= 0; k--) {
        int m_idx = live_monster_list[k];
        if (m_idx <= 0 || m_idx >= MAX_M_IDX || !monster_list[m_idx].r_idx) {
            live_monster_list[k] = live_monster_list[live_monster_count - 1];
            live_monster_count--;
            continue;
        }
        uint64_t stamp = level_lists_stamp();
        if (queued >= k || queued < 0) {
            queued = -1;
            if (scan > k - 1)
                scan = k - 1;
            for (; scan >= 0; scan--) {
                if (scan >= LOOK_AHEAD_READS)
                    prefetch_pass_fields(live_monster_list[scan - LOOK_AHEAD_READS]);
                if (looks_ready_asked_ahead(live_monster_list[scan], stamp)) {
                    queued = scan;
                    scan--;
                    break;
                }
            }
        }
        if (!run_one_monster(m_idx, stamp))
            return;
    }

    if (shimmer_seen && turn % 12 == 0)
        redraw_shimmering_monsters();
}

void monster_tick_hook()
{
}
