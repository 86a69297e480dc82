// Choosing a monster race: the weighted draw from the allocation table by
// level, the two acceptance hooks that filter it, the monster-set shares,
// the rules of a dungeon kind, the summon kinds and where a race may stand.
#pragma once

#include "world/worldpos.h"

#include <cstdint>

struct monster_race_type;

// Race index -> whether the race may be drawn.
typedef bool (*race_accept_hook)(int r_idx);

// The main acceptance hook and the terrain hook of the grid a monster will
// stand on; both must accept a race. At rest race_hook is
// race_lives_in_dungeon and terrain_race_hook none.
extern race_accept_hook race_hook;
extern race_accept_hook terrain_race_hook;
// The race whose escort is being chosen (read by race_fits_escort).
extern int32_t escort_leader_race;
// The kind that race_fits_summon_kind tests.
extern int32_t summon_kind;
// The summoner's symbol for a summon of kin.
extern uint8_t summon_kin_symbol;

// Installs both hooks and refilters the table; on leaving the scope it puts
// back the hooks it found and refilters again, on every way out.
struct race_hook_guard {
    race_accept_hook saved_main;
    race_accept_hook saved_terrain;
    race_hook_guard(race_accept_hook main_hook, race_accept_hook terrain_hook);
    ~race_hook_guard();
    race_hook_guard(const race_hook_guard &) = delete;
    race_hook_guard &operator=(const race_hook_guard &) = delete;
};

// Each entry's filtered chance becomes its base chance when both installed
// hooks accept its race, else 0. While the race tables hold still
// (game_data_fixed_scope), the passes of the hooks that read nothing but
// the race table (the resting filter, the terrain hooks) are kept with their
// trees, and a guard that installs such hooks again takes the kept pass; a
// call of this function forgets what was kept.
void filter_monster_table();
// Writes the chances of a kept pass that a guard took into the table's
// entries: whoever reads an entry's filtered_chance while the race tables
// hold still calls this first (the draws read the pass's tree instead).
void monster_filtered_chances_now();
// A race for the level under the current filters, the shares and the rules
// of the dungeon kind (0 for none); 0 when nothing may be drawn.
int pick_monster_race(int level, int dungeon_kind);

// The draws of one leader's escorts: begin_escort_draws takes the races
// race_fits_escort accepts for the leader under the terrain hook in place,
// with their chances in a tree of their own, so that the table's filter and
// its tree stay as they are; pick_escort_race then draws among them as
// pick_monster_race draws under that filter (0 when nothing may be drawn).
void begin_escort_draws(int leader);
int pick_escort_race(int level, int dungeon_kind);

// One roll of 1..100 against the shares of every monster set the race
// belongs to: true when none of them has a share below the roll.
bool monster_set_permitted(const monster_race_type *r);
// Whether every monster set of the race has a share above 14.
bool monster_set_enabled(const monster_race_type *r);

// Whether the race may stand on the feature.
bool race_can_enter_feature(int feat, const monster_race_type *r);
// Installs the terrain hook that fits the feature of the grid; a grid off
// the inner part of the level, or a level not in memory, leaves it as it is.
void set_terrain_race_hook(const worldpos *wpos, int y, int x);
// The terrain hook that fits the grid's feature; `current` for a grid off
// the inner part of the level or a level not in memory.
race_accept_hook terrain_hook_for(const worldpos *wpos, int y, int x, race_accept_hook current);

// The resting filter: races not marked WILD_ONLY.
bool race_lives_in_dungeon(int r_idx);
bool race_fits_escort(int r_idx);
bool race_fits_summon_kind(int r_idx);
bool race_fits_deep_water(int r_idx);
bool race_fits_shallow_water(int r_idx);
bool race_fits_lava(int r_idx);

// Summon kinds.
constexpr int SUMMON_ANY = 0;
constexpr int SUMMON_ANT = 11;            // 'a'
constexpr int SUMMON_SPIDER = 12;         // 'S'
constexpr int SUMMON_HOUND = 13;          // 'C' or 'Z'
constexpr int SUMMON_HYDRA = 14;          // 'M'
constexpr int SUMMON_ANGEL = 15;          // 'A'
constexpr int SUMMON_DEMON = 16;
constexpr int SUMMON_UNDEAD = 17;
constexpr int SUMMON_DRAGON = 18;
constexpr int SUMMON_HI_UNDEAD = 21;      // 'L', 'V' or 'W', uniques too
constexpr int SUMMON_HI_DRAGON = 22;      // 'D', uniques too
constexpr int SUMMON_UNIQUE_WRAITH = 31;  // unique 'W'
constexpr int SUMMON_UNIQUE = 32;
constexpr int SUMMON_MOLD = 33;           // 'm'
constexpr int SUMMON_BAT = 34;            // 'b'
constexpr int SUMMON_PULSER = 35;         // 'Q'
constexpr int SUMMON_VORTEX = 36;         // 'v'
constexpr int SUMMON_TREASURE = 37;       // '$'
constexpr int SUMMON_MIMIC = 38;          // item symbols or MIMIC
constexpr int SUMMON_HI_DEMON = 39;       // demon 'U'
constexpr int SUMMON_KIN = 40;            // the summoner's own symbol
constexpr int SUMMON_DAWN = 41;
constexpr int SUMMON_ANIMAL = 42;
constexpr int SUMMON_TAME_ANIMAL = 43;
constexpr int SUMMON_HI_UNDEAD_COMMON = 44;
constexpr int SUMMON_HI_DRAGON_COMMON = 45;
constexpr int SUMMON_COMMON = 46;         // any race but a unique
constexpr int SUMMON_PHANTOM = 47;
constexpr int SUMMON_ELEMENTAL = 48;
constexpr int SUMMON_DRAGONRIDER = 49;
constexpr int SUMMON_BLUE_HORROR = 50;
constexpr int SUMMON_BUG = 51;
constexpr int SUMMON_RNG = 52;
constexpr int SUMMON_IMMOBILE = 53;
constexpr int SUMMON_HUMAN = 54;          // 'p'
constexpr int SUMMON_GHOST = 55;          // 'G'
constexpr int SUMMON_PULSER_TOO = 57;    // 'Q', as 35
constexpr int SUMMON_BREEDER = 59;
constexpr int SUMMON_IMMOBILE_CASTER = 60;
