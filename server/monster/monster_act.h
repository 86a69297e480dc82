// One monster's own turn: an ordinary monster against the player the monster
// loop chose for it, and the turns of pets and player-built golems.
#pragma once

#include "world/worldpos.h"

#include <cstdint>

struct level_player_copy;

void monster_take_turn(int Ind, int m_idx);

// What the monster pass has looked up already for a turn on the monster's
// level: the level's grids (find_level_cave), its action cost, and its copy
// of its players as level_player_copies gave it during the pass's hold, with
// the copies' epoch and the lists' stamp when it was taken. The turn reads
// that copy while both still hold (see level_player_copies_epoch) and asks
// level_player_copies again once either has moved on.
struct turn_level {
    level_cave cave;
    const level_player_copy *on_level;
    uint64_t epoch, stamp;
    int cost;
    int count;
};
// monster_take_turn on the level the pass looked up: the same turn.
void monster_take_turn_on_level(int Ind, int m_idx, const turn_level &level);
void pet_take_turn(int m_idx);
void golem_take_turn(int m_idx);
