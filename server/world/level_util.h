// Small rules on a level and the players on it: the player count and its
// last-use stamp, the grid distance, the final-boss rule, health tracking and
// the interruption of a player's repeated actions.
#pragma once

#include "core/tick.h"
#include "player/player.h"
#include "world/worldpos.h"

#include <cstdint>

struct monster_type;

// The final boss's speed byte says how many players it was last scaled for:
// FINAL_BOSS_SPEED_BASE + 6 x count, modulo 256.
constexpr int FINAL_BOSS_SPEED_BASE = 134;
constexpr const char *FINAL_BOSS_NAME = "Morgoth, Lord of Darkness";

int level_player_count(const worldpos *wpos);
void adjust_level_players(const worldpos *wpos, int n, bool relative);

// The indices of the players whose position is the level, ascending, with
// their number in *count (none for a level nobody is on). The list stays
// valid until a player enters, leaves or changes level, or the game turn
// moves on, whichever comes first; the lists are then built again on their
// next use.
const int16_t *players_on_level(const worldpos *wpos, int *count);
// A player's position was changed outside adjust_level_players: the lists
// are built again on their next use.
void level_players_changed();
// What tells the lists and the copies below apart, read inline: the monster
// pass asks for it at every monster.
struct level_lists_state_type {
    bool stale = true;            // the lists are to be built again
    bool copies_held = false;     // see hold_level_player_copies
    int built_for_players = -1;   // NumPlayers at the last build; -1 before the first
    int32_t built_for_turn = 0;   // the game turn of the last build
    uint64_t builds = 0;          // builds so far
    uint64_t copies_epoch = 1;    // see level_player_copies_epoch
};
extern level_lists_state_type level_lists_state;
// Tells the lists apart: what players_on_level gave stays true while the
// stamp is the same and not 0 (0 when they are to be built again).
inline uint64_t level_lists_stamp()
{
    const level_lists_state_type &s = level_lists_state;
    if (s.stale || s.built_for_players != NumPlayers || s.built_for_turn != turn)
        return 0;
    return s.builds;
}

// The fields of a level's players that the monsters' turns read most, in
// one small array per level: a monster among a hundred players reads a few
// cache lines instead of a hundred records. In the order of
// players_on_level.
struct level_player_copy {
    int16_t Ind;
    int16_t py, px;
    int16_t chp;
    int16_t max_lev;
    bool hidden;                    // wears_hiding_amulet
    int32_t id;
    bool connected;                 // conn != -1
    bool in_store;                  // store_num != -1
    bool admin_dm;
    bool aggravate;
    // The placement clock when the player's grid or level was last seen to
    // change (see level_player_placement_clock).
    uint64_t placed;
};
// The copy of the players on the level. Outside a hold it is taken anew on
// every call, so it is always exact. While held (the monster pass holds the
// copies) a copy is kept until level_player_copy_stale() for its level or
// the lists are built again, and stays exact only while every change to a
// copied field is announced so: the monster pass announces a level after
// each turn that may have changed its players (a blow, a spell, a trap, a
// swap, a pet's turn). *taken, when asked for, tells this copy from every
// other one taken (0 for an empty level).
const level_player_copy *level_player_copies(const worldpos *wpos, int *count, uint64_t *taken = nullptr);
// Where a copy that level_player_copies gave begins among the copies of
// every level: the copies of two levels taken from the same lists never
// overlap, and all lie below MAX_PLAYERS.
int level_player_copy_start(const level_player_copy *copies);
void hold_level_player_copies(bool hold);
inline bool level_player_copies_held()
{
    return level_lists_state.copies_held;
}
void level_player_copy_stale(const worldpos *wpos);
// Moves on whenever a copy is taken or a held copy may be taken anew (a hold
// begins or ends, a level's copy is announced stale, the lists are built
// again): while it and level_lists_stamp() stay the same, a copy that
// level_player_copies gave during a hold is still the one it would give.
inline uint64_t level_player_copies_epoch()
{
    return level_lists_state.copies_epoch;
}
// Moves on whenever a copy finds a player index at another grid or level
// than the copy before: a copy's `placed` no later than a reading of the
// clock says that index has stood there ever since.
uint64_t level_player_placement_clock();
inline int approx_distance(int y1, int x1, int y2, int x2)
{
    int dy = y1 > y2 ? y1 - y2 : y2 - y1;
    int dx = x1 > x2 ? x1 - x2 : x2 - x1;
    return dy > dx ? dy + (dx >> 1) : dx + (dy >> 1);
}
void enforce_final_boss_rule();
// Scales the boss's hit points for n players (n at least 1): 1 when it grew
// stronger, -1 when it weakened, 0 when it was already scaled for n.
int rescale_final_boss(monster_type *m_ptr, int n);
// who: a monster index above 0, minus a player index below 0, 0 for none.
void track_monster_health(int Ind, int who);
void refresh_monster_health(int who);
// The third argument is accepted for callers that pass one; it has no effect.
void interrupt_player(int Ind, bool also_searching, bool unused = false);
bool level_special_predicate();
