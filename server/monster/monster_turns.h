// The monster loop: every sixth game turn each live monster gains the energy
// of six turns, and each one that has enough for an action picks the player
// it is after and takes its turn.
#pragma once

#include "world/worldpos.h"

#include <cstdint>

// How loud the current monster's target is (from the player's stealth), for
// the wake-up test of the monster's own turn.
extern uint32_t target_noise;
// Passes since the projection animation count (bolt_anim_count, with the
// projection engine) was last cleared.
extern int16_t bolt_anim_round;
// Set when a player sees a monster whose look changes (many-coloured, unique
// or with an ego); such monsters are redrawn every twelfth turn.
extern uint8_t shimmer_seen;

// Called by the game tick when turn % 6 == 0.
void run_monster_turns();
// When set, called in a pass just before each monster chooses its target:
// tests compare the choice with the level as it is at that moment.
extern void (*before_target_choice)(int m_idx);
// Called right after it; a fixed point to hang per-pass work on.
void monster_tick_hook();

