// Making one monster: every placement rule that decides whether a monster of
// a race and ego may appear on a grid, the filling of its record, the levels
// it gains from experience, and breeding. Every monster comes into being
// through create_monster_at.
#pragma once

#include "world/worldpos.h"

#include <cstdint>

// The monster's own level never passes this.
constexpr int MONSTER_LEVEL_MAX = 500;
// Levels below the depth that a new monster may be before it learns from
// the depth.
constexpr int OUT_OF_DEPTH_MARGIN = 7;
// The experience of a monster of that level (held to 0..500): 9 x level cubed.
int32_t monster_exp_for_level(int64_t level);
// Breeders and summons past this clone value no longer breed.
constexpr int BREED_CLONE_LIMIT = 90;
// The summon-generation setting that switches that rule off.
constexpr int CLONE_SUMMONING_OFF = 999;

// One monster of the race and ego on the grid. `reserved` is kept with the
// monster and must be 0 for a unique. The clone value and the summon
// generation follow the clone rules. True when the monster was made; a
// refusal changes nothing.
bool create_monster_at(const worldpos *wpos, int y, int x, int r_idx, int e_idx, uint32_t reserved,
                       bool asleep, int clone, int clone_summon);
struct monster_race_type;
struct monster_type;
// Fills the free slot with a new monster of the race on the grid: its place,
// the race's count, hit points (the most for FORCE_MAXHP), speed, armour,
// blows, level and experience; everything else is zero.
monster_type *start_monster_record(int m_idx, const worldpos *wpos, int y, int x, int r_idx,
                                   monster_race_type *r);
// What follows the filling: every connected player forgets having seen the
// slot, a monster far shallower than its level's depth learns from the depth,
// and its visibility is worked out.
void settle_new_monster(int m_idx);
// Applies every level the monster's experience allows and grows its blows;
// true when its level changed.
bool monster_level_up(int m_idx);
// Adds experience (held at INT32_MAX), then the levels it brings.
void give_monster_exp(int m_idx, int32_t amount);
// One copy of the monster on a free grid next to it; true when one was made.
bool breed_monster(int m_idx);
