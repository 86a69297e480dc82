// Targeting and the map panel: the target of a character and its validity,
// the distance-ordered list the client steps through, grid and friendly
// targets, the automatic choice, aiming, the panel that follows the
// character, the health words and the hooked sort.
#pragma once

#include <cstdint>

// Grid targeting's target_who.
constexpr int16_t TARGET_GRID = -32767;

extern bool auto_target_active;

// Compare: may entry a stand before entry b; swap: exchange them.
typedef bool (*sort_compare_type)(int Ind, void *first, void *second, int a, int b);
typedef void (*sort_swap_type)(int Ind, void *first, void *second, int a, int b);
extern sort_compare_type sort_compare_hook;
extern sort_swap_type sort_swap_hook;
void sort_with_hooks(int Ind, void *first, void *second, int count);
void sort_range_with_hooks(int Ind, void *first, void *second, int lo, int hi);
// The target-list pair: nearest to the character first.
bool compare_target_distance(int Ind, void *first, void *second, int a, int b);
void swap_target_grids(int Ind, void *first, void *second, int a, int b);

void set_panel_bounds(int Ind);
struct player_type;
// The same for a record not yet in play (a character being logged in).
void set_player_panel_bounds(player_type *p);
void recenter_panel(int Ind);

const char *monster_health_word(int m_idx);

bool is_valid_target(int Ind, int who);
bool refresh_target(int Ind);
int16_t pick_target_in_direction(int Ind, int y1, int x1, int dy, int dx);
// Key 0 starts, 1..9 step in a direction, 128 starts grid targeting and
// 129..137 move the grid cursor; any other key is refused.
bool choose_target(int Ind, int key);
bool target_friendly_player(int Ind, int unused, int requested);
bool request_aim_direction(int Ind);
