/*
 * Finds which players stand on a level and does the bookkeeping that follows their comings and
 * goings, along with the final boss's rules and a few helpers for health tracking and
 * interruption. Lookups pass through slot_of_level, which rebuilds the table from the players'
 * positions when the lists are out of date; level_player_copies lays snapshots over the same runs
 * and reuses them during a hold. The pointers handed out lead into shared static arrays, which the
 * next rebuild rearranges. The stored counters read by level_player_count are separate:
 * adjust_level_players maintains them and marks the lists stale. enforce_final_boss_rule acts on
 * at most one boss per call, so its effects build up over repeated calls.
 */
#include "world/level_util.h"

#include "core/client_packets.h"
#include "core/level_change.h"
#include "core/log.h"
#include "core/message.h"
#include "core/player_turn.h"
#include "core/tick.h"
#include "monster/monster.h"
#include "object/object.h"
#include "object/object_name.h"
#include "player/id_table.h"
#include "player/pending.h"
#include "player/player.h"
#include "script/script_globals.h"
#include "world/cave.h"
#include "world/display.h"
#include "world/view.h"
#include "world/world_tables.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

static void queue_pages(player_type *p, int count)
{
    // Summed as an int and capped, since the byte would wrap: 254 pending plus 4 gives 255, not 2.
    int v = p->paging + count;
    p->paging = (uint8_t)(v > 255 ? 255 : v);
}

// The per-level player lists: one open-addressed table from a level to its
// run in one array of player indices, built in one pass over the players.
namespace {

constexpr int LEVEL_SLOTS = 2048;   // a power of two above twice MAX_PLAYERS

struct level_players_slot {
    int32_t key;        // the packed level; LEVEL_KEY_NONE when free
    int16_t start;
    int16_t count;
};

// The state of a slot's copy, beside the table so its probes stay short.
struct level_copy_state {
    uint64_t copied_for;   // copy_serial when the copy was taken, 0 for none
    uint64_t taken;        // copies_taken when it was taken
    worldpos copied_at;    // the level the copy was taken for
};

// This key would need wz = -32768 with wx and wy both 0, so it can serve as the free mark.
constexpr int32_t LEVEL_KEY_NONE = INT32_MIN;

// Static storage starts with every key at 0, which is the real key of level (0, 0, 0) and not the
// free mark; the table needs one full sweep before its first use.
level_players_slot level_slots[LEVEL_SLOTS];
level_copy_state copy_states[LEVEL_SLOTS];
int16_t level_player_indices[MAX_PLAYERS];
// Shares its layout with level_player_indices: entry i here describes the player at entry i there,
// so one start and count serve both arrays.
level_player_copy level_copies[MAX_PLAYERS];   // in the order of the indices
// Starts at 1 and only grows, so a copied_for of 0 can never match it and marks a copy as
// unusable.
uint64_t copy_serial = 1;
uint64_t copies_taken;
// Per player index: where the last copy found it, and the placement clock
// when that changed.
struct player_origin {
    worldpos wpos;
    int16_t py, px;
};
// Kept by player index and not by slot, so that a rebuild of the lists does not make everybody
// look freshly moved.
player_origin origin_of[MAX_PLAYERS];
uint64_t placed_at[MAX_PLAYERS];
uint64_t placement_clock;
// The slots filled by the last build, so that the next one can free those few instead of sweeping
// all 2048.
int16_t used_slots[MAX_PLAYERS];
int used_slot_count;

// Packs wz into the upper 16 bits, wy into the next 8 and wx into the lowest 8: wx 5, wy 3, wz -2
// gives 0xFFFE0305. Only the low byte of wx and wy enters, so positions 256 apart share a key;
// code that needs the exact level must compare the worldpos as well.
int32_t level_key(const worldpos *w)
{
    return (int32_t)(((uint32_t)(uint16_t)w->wz << 16) | ((uint32_t)(w->wy & 0xff) << 8) |
                     (uint32_t)(w->wx & 0xff));
}

// Returns the slot holding the key or, failing that, the free slot where it belongs; the caller
// tells them apart by the slot's key. Slots are freed only all together at a rebuild, so no gap
// can open in the middle of a probe chain and hide a key behind it.
int find_level_slot(int32_t key)
{
    // The multiplication spreads neighbouring levels over the table, and the top 11 bits give a
    // start from 0 to 2047. Probing wraps through the mask: after 2047 comes 0.
    uint32_t h = ((uint32_t)key * 2654435761u) >> 21;   // 11 bits
    for (int probe = 0; probe < LEVEL_SLOTS; probe++) {
        int i = (int)((h + (uint32_t)probe) & (LEVEL_SLOTS - 1));
        if (level_slots[i].key == key || level_slots[i].key == LEVEL_KEY_NONE)
            return i;
    }
    return -1;   // cannot happen: the table has more slots than there are players
}

// Kept out of line: the lookups that find the lists up to date stay short.
[[gnu::noinline]] void build_level_lists()
{
    // Must run before used_slot_count is reset, as that count says which slots the previous build
    // filled.
    for (int k = 0; k < used_slot_count; k++)
        level_slots[used_slots[k]].key = LEVEL_KEY_NONE;
    // A negative built_for_players asks for the full sweep, for a table whose used_slots cannot be
    // relied on.
    if (level_lists_state.built_for_players < 0)
        for (auto &slot : level_slots)
            slot.key = LEVEL_KEY_NONE;
    used_slot_count = 0;

    // Players are numbered from 1 and the arrays hold MAX_PLAYERS entries, so MAX_PLAYERS - 1 is
    // the highest index that fits.
    int n = NumPlayers < MAX_PLAYERS - 1 ? NumPlayers : MAX_PLAYERS - 1;
    static int16_t slot_of[MAX_PLAYERS];
    // First pass: count the players of each level and note each one's slot, -1 for a player left
    // out.
    for (int i = 1; i <= n; i++) {
        slot_of[i] = -1;
        const player_type *p = Players_real[i];
        if (!p)
            continue;
        int32_t key = level_key(&p->wpos);
        int s = find_level_slot(key);
        if (s < 0)
            continue;
        if (level_slots[s].key == LEVEL_KEY_NONE) {
            level_slots[s] = {key, 0, 0};
            // The 0 in copied_for makes any earlier copy in this slot unusable, since after a
            // rebuild the run may start elsewhere and hold other players.
            copy_states[s] = {0, 0, p->wpos};
            used_slots[used_slot_count++] = (int16_t)s;
        }
        level_slots[s].count++;
        slot_of[i] = (int16_t)s;
    }
    // Second pass: turn counts into starts. Levels with 3, 1 and 2 players get starts 0, 3 and 4.
    // The count goes back to 0 because the next pass uses it as the write position.
    int16_t at = 0;
    for (int k = 0; k < used_slot_count; k++) {
        level_players_slot &slot = level_slots[used_slots[k]];
        slot.start = at;
        at = (int16_t)(at + slot.count);
        slot.count = 0;
    }
    // Third pass: drop each player into its level's run, which restores the counts. Going up
    // through the indices leaves every run in ascending player order.
    for (int i = 1; i <= n; i++) {
        if (slot_of[i] < 0)
            continue;
        level_players_slot &slot = level_slots[slot_of[i]];
        level_player_indices[slot.start + slot.count++] = (int16_t)i;
    }
    // Cleared only once the runs are complete. The new builds number also voids the answer
    // remembered in slot_of_level, and the player count and turn record what the lists were built
    // for.
    level_lists_state.stale = false;
    ++level_lists_state.builds;
    ++level_lists_state.copies_epoch;
    level_lists_state.built_for_players = NumPlayers;
    level_lists_state.built_for_turn = turn;
}

} // namespace

level_lists_state_type level_lists_state;

// Only raises a flag, so several changes in a row cost one rebuild, done at the next lookup.
void level_players_changed()
{
    level_lists_state.stale = true;
}

// The level's slot in lists that are up to date; -1 when nobody is there.
// A monster's turn asks for its own level many times over: the last answer
// is kept with the build it came from.
static int slot_of_level(const worldpos *wpos)
{
    static uint64_t last_built;
    static int32_t last_key;
    static int last_slot;
    // Has to come before the remembered answer is tried: a rebuild changes builds, and a slot
    // number from an older build may now belong to another level.
    if (!level_lists_stamp())
        build_level_lists();
    int32_t key = level_key(wpos);
    if (last_built == level_lists_state.builds && last_key == key)
        return last_slot;
    int s = find_level_slot(key);
    last_built = level_lists_state.builds;
    last_key = key;
    // The absence of players is remembered too, so repeated questions about an empty level also
    // skip the probing.
    last_slot = s < 0 || level_slots[s].key == LEVEL_KEY_NONE ? -1 : s;
    return last_slot;
}

// Matches by packed key alone. The result points into the shared array and holds until the next
// rebuild; with a count of 0 it is still a non-null pointer, but nothing may be read through it.
const int16_t *players_on_level(const worldpos *wpos, int *count)
{
    int s = slot_of_level(wpos);
    if (s < 0) {
        *count = 0;
        return level_player_indices;
    }
    *count = level_slots[s].count;
    return &level_player_indices[level_slots[s].start];
}

// Turns a run returned by level_player_copies back into its offset in the whole array, the same
// offset its players have in the index array. The pointer must come from that function.
int level_player_copy_start(const level_player_copy *copies)
{
    return (int)(copies - level_copies);
}

// Both starting and ending a hold advance the serial, so no copy taken earlier is reused. Without
// a hold, each level_player_copies call for an occupied level takes its copy afresh.
void hold_level_player_copies(bool hold)
{
    level_lists_state.copies_held = hold;
    ++copy_serial;
    ++level_lists_state.copies_epoch;
}

// Drops one level's copy during a hold, after something about its players has changed; copies of
// other levels stay usable.
void level_player_copy_stale(const worldpos *wpos)
{
    ++level_lists_state.copies_epoch;
    // Nothing to drop here: the coming rebuild resets the copies of all the slots it fills.
    if (level_lists_state.stale)
        return;
    // The slot found may be a free one when nobody is on the level. Writing to it does no harm, as
    // a build sets the state anew when it claims the slot.
    int s = find_level_slot(level_key(wpos));
    if (s >= 0)
        copy_states[s].copied_for = 0;
}

uint64_t level_player_placement_clock()
{
    return placement_clock;
}

// Fills the level's run with a snapshot of its players, or returns the one already there while a
// hold is on. `taken` may be null; it receives the copy's own number, or 0 when the level has no
// players, so equal non-zero numbers mean the same copy.
const level_player_copy *level_player_copies(const worldpos *wpos, int *count, uint64_t *taken)
{
    if (taken)
        *taken = 0;
    int s = slot_of_level(wpos);
    *count = s < 0 ? 0 : level_slots[s].count;
    if (!*count)
        return level_copies;
    const int16_t *on_level = &level_player_indices[level_slots[s].start];
    level_copy_state &slot = copy_states[s];
    level_player_copy *copies = &level_copies[level_slots[s].start];
    // The exact position is compared as well as the serial, since two levels sharing a packed key
    // share this slot and `connected` depends on which of them was asked for.
    if (level_lists_state.copies_held && slot.copied_for == copy_serial && slot.copied_at == *wpos) {
        if (taken)
            *taken = slot.taken;
        return copies;
    }
    for (int k = 0; k < *count; k++) {
        const player_type *p = Players_real[on_level[k]];
        level_player_copy &c = copies[k];
        c.Ind = on_level[k];
        c.py = p->py;
        c.px = p->px;
        c.chp = p->chp;
        c.max_lev = p->max_lev;
        c.hidden = wears_hiding_amulet(p);
        c.id = p->id;
        // A player whose level only shares the packed key counts as gone.
        c.connected = p->conn != -1 && p->wpos == *wpos;
        c.in_store = p->store_num != -1;
        c.admin_dm = p->admin_dm != 0;
        c.aggravate = p->aggravate != 0;
        player_origin &o = origin_of[c.Ind];
        // The clock ticks when a copy finds a player somewhere else than the last copy did, not at
        // the move itself. With the clock at 7, a step from column 10 to 11 stamps the player 8 at
        // the next copy; later copies repeat 8 until another move is seen.
        if (!(o.wpos == p->wpos) || o.py != p->py || o.px != p->px) {
            o = {p->wpos, p->py, p->px};
            placed_at[c.Ind] = ++placement_clock;
        }
        c.placed = placed_at[c.Ind];
    }
    slot.copied_for = copy_serial;
    slot.copied_at = *wpos;
    slot.taken = ++copies_taken;
    ++level_lists_state.copies_epoch;
    if (taken)
        *taken = slot.taken;
    return copies;
}

// Reads the stored counter, not the lists: the sector's on the surface, the floor record's
// elsewhere. A position outside the world or a floor without a record counts as 0.
int level_player_count(const worldpos *wpos)
{
    if (!worldpos_in_world(wpos))
        return 0;
    if (wpos->wz == 0)
        return wild_grid[wpos->wy][wpos->wx].players;
    stack_floor_type *floor = find_stack_floor(wpos);
    return floor ? floor->players : 0;
}

// Removes one true artifact left on an emptied wilderness level.
static void erase_wild_artifact(level_cave cave, int o_idx)
{
    object_type *o = &o_list[o_idx];
    // The description and owner must be read before the record is wiped at the end, and so must
    // next_object, which the unlinking needs.
    char desc[160];
    desc[0] = '\0';
    describe_object(0, desc, o, 1, 0);
    const char *owner = player_id_name(o->owner);
    server_log("WILD_ART: %s of %s erased at (%d, %d, %d)\n", desc, owner ? owner : "nobody",
               o->wpos.wx, o->wpos.wy, o->wpos.wz);
    release_artifact(o->name1);
    // Unlink it from its grid's pile so the objects lying with it stay on the grid.
    if (cave && o->iy < MAX_HGT && o->ix < MAX_WID) {
        grid_cell_type *c = &cave[o->iy][o->ix];
        if (c->first_object == o_idx) {
            c->first_object = (int16_t)o->next_object;
        } else {
            // Looks for the object whose link leads to this one and makes it skip ahead: in a pile
            // 4, 9, 7, removing 9 makes 4 point to 7. The guard ends the walk even if the links
            // form a ring.
            int guard = 0;
            for (int i = c->first_object; i > 0 && i < MAX_O_IDX && guard < MAX_O_IDX; guard++) {
                if (o_list[i].next_object == o_idx) {
                    o_list[i].next_object = o->next_object;
                    break;
                }
                i = o_list[i].next_object;
            }
        }
    }
    std::memset(o, 0, sizeof *o);
}

// With `relative` n is added to the stored count, otherwise it replaces it. A positive n also
// counts as an arrival and sets off the pages and the monster adjustment below. Those steps look
// at the players' own wpos, so an arriving player is considered only if it has been set before
// this call.
void adjust_level_players(const worldpos *wpos, int n, bool relative)
{
    // Done before the early returns, so the lists are rebuilt even when the position turns out to
    // have no counter.
    level_players_changed();
    if (!worldpos_in_world(wpos))
        return;
    wild_sector_type *w = &wild_grid[wpos->wy][wpos->wx];
    stack_floor_type *floor = nullptr;
    if (wpos->wz != 0) {
        floor = find_stack_floor(wpos);
        if (!floor) {
            server_log("adjust_level_players: no level at (%d, %d, %d)\n", wpos->wx, wpos->wy, wpos->wz);
            return;
        }
    }
    level_cave cave = find_level_cave(wpos);
    int32_t now = (int32_t)std::time(nullptr);
    int depth = worldpos_depth(wpos);

    if (depth == VALINOR_DEPTH) {
        for (int i = 1; i <= NumPlayers; i++) {
            player_type *p = player_at_index(i);
            if (p && p->wpos == *wpos && !is_admin(p))
                server_log("(%s) VALINOR: Player %s is here.\n", log_timestamp(), p->name);
        }
    }

    if (n > 0 && depth > WATCHED_DEPTH && watch_nr) {
        for (int i = 1; i <= NumPlayers; i++) {
            player_type *p = player_at_index(i);
            if (p && p->conn != -1 && p->admin_dm && !p->afk)
                queue_pages(p, 2);
        }
    }

    // Worked in 64 bits so the sum cannot overflow, then cut to the range of the field: 32 bits
    // for a floor, 16 for a surface sector. A count below 0 becomes 0.
    int64_t old = floor ? floor->players : w->players;
    int64_t count = relative ? old + n : n;
    if (count < 0)
        count = 0;
    if (floor) {
        if (count > INT32_MAX)
            count = INT32_MAX;
        floor->players = (int32_t)count;
        // last_used is 0 for an emptied level and the time of the latest arrival otherwise. A
        // departure that leaves others behind, such as 2 players becoming 1, does not touch it.
        if (count == 0)
            floor->last_used = 0;
        if (n > 0)
            floor->last_used = now;
    } else {
        if (count > INT16_MAX)
            count = INT16_MAX;
        w->players = (int16_t)count;
        if (count == 0)
            w->last_used = 0;
        if (n > 0)
            w->last_used = now;
    }

    // Surface sectors only, and only once the last player is gone. A record with name1 of 255 is
    // outside the range and stays.
    if (!floor && count == 0 && world_options.anti_arts_wild) {
        for (int i = 1; i < o_max && i < MAX_O_IDX; i++) {
            object_type *o = &o_list[i];
            // Objects a monster carries are not lying on the level.
            if (o->k_idx && o->wpos == *wpos && o->name1 >= 1 && o->name1 <= 254 && !o->held_by_monster)
                erase_wild_artifact(cave, i);
        }
    }

    // Raises each monster's henc to the highest max_lev among the ordinary players present, and
    // never lowers it: with players of 28 and 35, a henc of 20 becomes 35 while 40 stays. The
    // world's main town is exempt.
    if (n > 0 && world_options.henc_strictness >= 4 &&
        !(wpos->wz == 0 && wpos->wx == world_options.town_x && wpos->wy == world_options.town_y)) {
        int highest = 0;
        for (int i = 1; i <= NumPlayers; i++) {
            player_type *p = player_at_index(i);
            if (p && p->wpos == *wpos && !is_admin(p) && p->max_lev > highest)
                highest = p->max_lev;
        }
        for (int i = 1; i < m_max && i < MAX_M_IDX; i++) {
            monster_type *m = &monster_list[i];
            if (m->r_idx && m->wpos == *wpos && m->henc < highest)
                m->henc = (int16_t)highest;
        }
    }
}

// Fits the boss to n ordinary players and returns 1 if it grew, -1 if it shrank and 0 if nothing
// changed. No separate record of the current fit is kept: the speed carries it.
int rescale_final_boss(monster_type *m, int n)
{
    if (n < 1)
        return 0;
    // The number of players the boss is fitted to now. The division drops a remainder, so a speed
    // 17 above the base still reads as 2.
    int p = ((int)m->speed - FINAL_BOSS_SPEED_BASE) / 6;
    // Wide arithmetic: a boss with a huge maximum must not overflow 3 x m.
    int64_t mhp = m->max_hp;
    int result;
    if (p < n) {
        // For a step of one player the maximum follows 2p + 1: 3000 at one player, 5000 at two,
        // 7000 at three. Going from one to two, g = 3 * 3000 / 3 = 3000 and two thirds of it,
        // 2000, are added. Growing also heals the boss fully.
        int64_t g = 3 * mhp / (2 * n - 1);
        if (mhp < (2 * n * g) / 3 + g)
            mhp += (2 * g) / 3;
        if (mhp > INT32_MAX)
            mhp = INT32_MAX;
        m->max_hp = (int32_t)mhp;
        m->hp = m->max_hp;
        result = 1;
    } else if (p > n) {
        // The reverse step: from three players to two, g = 3 * 7000 / 7 = 3000, and taking off
        // 2000 leads back to 5000. The test for an unhurt boss has to come before max_hp changes.
        int64_t g = 3 * mhp / (2 * n + 3);
        int64_t lowered = mhp - (2 * g) / 3;
        if (m->hp == m->max_hp)
            m->hp = (int32_t)lowered;
        m->max_hp = (int32_t)lowered;
        // A wounded boss keeps its wounds, but never more hit points than its
        // new maximum.
        if (m->hp > m->max_hp)
            m->hp = m->max_hp;
        result = -1;
    } else {
        return 0;
    }
    // Records the new fit, so a second call with the same n returns 0 and does not scale the hit
    // points again.
    m->speed = (uint8_t)(FINAL_BOSS_SPEED_BASE + 6 * n);
    return result;
}

// Players in play on a level who are not administrators.
static int count_ordinary_players(const worldpos *wpos)
{
    int n = 0;
    for (int i = 1; i <= NumPlayers; i++) {
        player_type *p = player_at_index(i);
        if (p && p->wpos == *wpos && !is_admin(p))
            n++;
    }
    return n;
}

// Looks for a living boss that shares a level with ordinary players. Players who may not face it
// are dealt with first; only when all present may stay is its strength fitted to their number. The
// call ends after the first action.
void enforce_final_boss_rule()
{
    if (live_monster_count > MAX_M_IDX)
        live_monster_count = MAX_M_IDX;
    // Whether a race's plain monsters (no ego, the race's own record) bear
    // the boss's name, asked once per race in a call: the names do not
    // change while the monsters are looked at, and a call that acts on a
    // boss ends there.
    static uint32_t named_in_call[MAX_R_IDX];
    static bool named_boss[MAX_R_IDX];
    static uint32_t call = 0;
    // Stamping races with the call number saves clearing the table each time. When the number
    // wraps to 0, old stamps could match again, so they are wiped once and counting restarts at 1.
    if (++call == 0) {
        std::memset(named_in_call, 0, sizeof named_in_call);
        call = 1;
    }
    auto is_boss = [&](const monster_type *m) {
        int r = m->r_idx;
        // Monsters with their own race record or an ego may have a name differing from the race's,
        // so they are asked one by one and not through the table.
        if (m->own_race || m->ego || r <= 0 || r >= MAX_R_IDX || !r_info || !r_name)
            return monster_full_name_is(m, FINAL_BOSS_NAME);
        if (named_in_call[r] != call) {
            named_in_call[r] = call;
            named_boss[r] = monster_full_name_is(m, FINAL_BOSS_NAME);
        }
        return named_boss[r];
    };
    // Runs from the end so that dropping a dead entry is simple: the last entry moves into the
    // gap, and it has already been looked at. With 10 entries and number 4 dead, number 9 moves to
    // 4 and the walk goes on at 3.
    for (int k = live_monster_count - 1; k >= 0; k--) {
        int m_idx = live_monster_list[k];
        if (m_idx <= 0 || m_idx >= MAX_M_IDX || !monster_list[m_idx].r_idx) {
            live_monster_list[k] = live_monster_list[live_monster_count - 1];
            live_monster_count--;
            continue;
        }
        monster_type *m = &monster_list[m_idx];
        if (!is_boss(m))
            continue;
        // A copy, because the level is still needed for messages and redrawing after the monster
        // has been erased.
        worldpos wpos = m->wpos;
        int n = count_ordinary_players(&wpos);
        // A boss with no ordinary player near keeps its present strength, and rescaling is spared
        // an n of 0.
        if (n == 0)
            continue;

        if (watch_morgoth) {
            for (int i = 1; i <= NumPlayers; i++) {
                player_type *p = player_at_index(i);
                if (!p || p->conn == -1 || !p->admin_dm)
                    continue;
                if (!p->afk || std::strcmp(p->afk_msg, "watch") == 0)
                    queue_pages(p, 4);
            }
        }

        for (int i = 1; i <= NumPlayers; i++) {
            player_type *p = player_at_index(i);
            if (!p || !(p->wpos == wpos) || is_admin(p))
                continue;
            // Those who may stay have killed Sauron and are not winners yet. Anyone else is turned
            // away: alone by the boss leaving, in company by being recalled.
            if (!p->total_winner && p->r_killed[R_IDX_SAURON])
                continue;
            if (n > 1) {
                const char *text;
                if (p->total_winner) {
                    text = "\xffsA hellish force drives you out of this dungeon!";
                    server_log("Morgoth recalled winner %s\n", p->name);
                } else {
                    text = "\xffsYou hear Sauron's laughter as his spell drives you out of the dungeon!";
                    server_log("Morgoth recalled Sauron-misser %s\n", p->name);
                }
                // recall_player is handed just the index and the text, so the destination, the
                // surface of the same sector, and the way of arrival are set beforehand.
                p->recall_pos.wx = wpos.wx;
                p->recall_pos.wy = wpos.wy;
                p->recall_pos.wz = 0;
                p->new_level_method = wpos.wz > 0 ? ARRIVE_OUT_OF_TOWER : ARRIVE_OUT_OF_DUNGEON;
                recall_player(i, text);
                // One player per call: n was counted with this player included, so the others and
                // the boss's strength are left for a later call with a new count.
                return;
            }
            for (int j = 1; j <= NumPlayers; j++) {
                player_type *q = player_at_index(j);
                if (q && q->wpos == wpos)
                    msg_print(j, "\xffsMorgoth, Lord of Darkness teleports to a different dungeon floor!");
            }
            server_log("Morgoth left level due to %s\n", p->name);
            // Taken before the erasure, since the grid must still be remembered and redrawn for
            // those on the level afterwards.
            int y = m->my, x = m->mx;
            erase_monster(m_idx, 1);
            for (int j = 1; j <= NumPlayers; j++) {
                player_type *q = player_at_index(j);
                if (q && q->wpos == wpos)
                    remember_grid(j, y, x);
            }
            redraw_grid_for_level(&wpos, y, x);
            return;
        }

        // Reached when everyone present may stay. A result of 0 lets the walk continue to the
        // remaining monsters.
        int r = rescale_final_boss(m, n);
        if (r > 0) {
            server_log("Morgoth grows stronger\n");
            msg_about_monster(m_idx, "becomes stronger!");
            return;
        }
        if (r < 0) {
            server_log("Morgoth weakens\n");
            msg_about_monster(m_idx, "becomes weaker!");
            return;
        }
    }
}

void track_monster_health(int Ind, int who)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    p->health_who = (int16_t)who;
    p->redraw |= PR_HEALTH;
}

// Flags only players who track this monster, so the others' health bars are not redrawn.
void refresh_monster_health(int who)
{
    for (int i = 1; i <= NumPlayers; i++) {
        player_type *p = player_at_index(i);
        if (p && p->health_who == who)
            p->redraw |= PR_HEALTH;
    }
}

// Stops repeating, resting and running, and searching too if also_searching is set. Each is tested
// first, so redraws and recalculations are requested only for what really ended.
void interrupt_player(int Ind, bool also_searching, bool unused)
{
    (void)unused;
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    p->corner_turn = 0;
    // Queued commands are thrown away only when a repeated command is broken off; stopping a rest
    // or a run leaves the queue alone.
    if (p->command_rep) {
        p->command_rep = 0;
        clear_queued_commands(Ind);
        p->redraw |= PR_STATE;
    }
    if (p->resting) {
        p->resting = 0;
        p->redraw |= PR_STATE;
    }
    if (p->running) {
        p->running = 0;
        p->update |= PU_LIGHT_RADIUS;
    }
    if (also_searching && p->searching) {
        p->searching = 0;
        p->update |= PU_RECALC_BONUS;
        p->redraw |= PR_STATE;
    }
}

bool level_special_predicate()
{
    return false;
}
