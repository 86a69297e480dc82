// Placing monsters above single creation: a monster with its group and
// escorts, packs, several monsters of one race near a grid or at a random
// place, summons of a kind, a random monster suited to the level, and a
// wandering monster away from every player.
#pragma once

#include "world/worldpos.h"

#include <cstdint>

// The level at which random level monsters are drawn; level generation sets
// it, builders and templates raise it around single calls.
extern int16_t spawn_level;

// One monster of the race with its ego roll; with groups also its pack and
// escorts. True when the leader was made (false for a breeder on the surface
// even when it was made: it gets no company).
bool place_monster_with_company(const worldpos *wpos, int y, int x, int r_idx, bool asleep,
                                bool groups, int clone, int clone_summon);
// A pack of the race around the grid (the grid's own monster counts as its
// first member); small quarters its size. True once the level is in memory.
bool place_monster_pack(const worldpos *wpos, int y, int x, int r_idx, bool asleep, bool small,
                        int clone, int clone_summon);
// count monsters of the race on free floor near the grid; true when all came.
bool place_monsters_near(const worldpos *wpos, int y, int x, int r_idx, int clone, int count);
// The same at a random free floor grid of the level.
bool place_race_randomly(const worldpos *wpos, int r_idx, int clone, int count);
// One monster of the summon kind near the grid, drawn for the summoner's
// level and the depth; with allow_uniques also uniques and their company.
// True when something came.
bool summon_monster_kind(const worldpos *wpos, int y, int x, int level, int clone, int kind,
                         int allow_uniques, int clone_summon);
// One random monster suited to spawn_level on the grid; true when placed.
bool place_level_monster(const worldpos *wpos, int y, int x, bool asleep, bool group);
// A level monster, asleep or not and with its group, on a random free floor
// grid at least `distance` from every player of the level; true when placed.
bool spawn_monster_far(const worldpos *wpos, int distance, bool asleep);
