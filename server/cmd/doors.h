// Doors and spikes: opening doors and chests, closing, jamming with spikes
// and bashing, with the lock skill and the chest traps the disarm command
// shares.
#pragma once

#include <cstdint>

struct player_type;
struct worldpos;

// Each acts on the grid next to the player in keypad direction dir (1 to 9;
// 0 only interrupts, other values do nothing). None fails loudly: every
// refusal is a message to the player.
void cmd_open(int Ind, int dir);
void cmd_close(int Ind, int dir);
void cmd_bash(int Ind, int dir);
void cmd_spike(int Ind, int dir);

// The player's skill with locks and traps: his disarming skill, a tenth of
// it when he cannot see, and a tenth again when confused or hallucinating.
int lock_skill(int Ind, const player_type *p);
// Spends one action (half when half is set) of the player's level.
void spend_action(player_type *p, bool half = false);
// Sets off the trap of the chest at o_idx lying on (y, x): "You triggered a
// trap!", its effect, and the kind learnt when the effect showed it. Nothing
// when o_idx is no longer a trapped chest on that grid.
void set_off_chest_trap(int Ind, int y, int x, int o_idx);
// The player after something that may have killed or moved him: null when
// he is gone, dead or no longer on the level wpos.
player_type *player_still_on(int Ind, const worldpos &wpos);
// Takes the player out of AFK when he is in it.
void leave_afk(int Ind, const player_type *p);
// The grid's first object when it is a chest lying there, else 0.
int chest_at(const player_type *p, int y, int x);
