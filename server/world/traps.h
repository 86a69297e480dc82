// Traps of the level: placing them at random or by choice, choosing chest
// traps, and setting them off.
#pragma once

#include "world/worldpos.h"

struct object_type;
struct trap_type;

// The record of an existing trap kind (0 to 255, its name set), else null;
// safe before the trap file is loaded.
const trap_type *trap_kind_record(int kind);
// The name of an existing trap kind, else "a trap".
const char *trap_kind_name(int kind);

// Hangs a random trap suited to the level's depth on a floor grid (also deep
// water) or a door grid (features 32 to 48). Nothing on the start town's
// surface, on the first floor of a depth-200 tower, off rows 1..64 or columns
// 1..196, on a grid with any grid special, or when 100 draws found no kind.
void place_random_trap(const worldpos *wpos, int y, int x);
// Chooses a chest trap suited to the chest's level into its pval; after 100
// failed draws the pval is left as it was.
void pick_object_trap(object_type *o_ptr);
// Marks the trap of the grid found, remembers the grid for every player on
// the level and redraws it.
void reveal_trap(const worldpos *wpos, int y, int x);
// The player sets off the trap on grid (y, x) of his level: he is told, the
// trap is revealed, its effect applied, and a noticed effect teaches him the
// kind. Nothing when the grid is off the level or holds no trap.
void hit_grid_trap(int Ind, int y, int x);
// The administrator's placing of trap `kind` on his own grid; every refusal
// is one message to him and changes nothing.
void place_trap_kind(int Ind, int kind);
// Applies the trap of the grid (o_ptr null, item -1 or -2) or of a trapped
// chest; true when the effect showed the player what the trap was.
bool trigger_trap_effect(int Ind, int y, int x, object_type *o_ptr, int item);

// The supporting routines of the effects.
// A ball of the kind's damage (deeper than twice its level: stronger) from
// the trap on the player's grid; true when anybody noticed it.
bool trap_project_ball(int Ind, int rad, int typ, int kind);
// Each pack stack is dropped at the player's feet with `chance` percent;
// true when any was dropped. Nothing for a player not yet valid.
bool trap_drop_pack(int Ind, int chance, bool noisy);
// Each pack stack is thrown to a floor grid within radius of the player with
// `chance` percent; true when any went. Nothing for a player not yet valid.
bool trap_scatter_pack(int Ind, int chance, int radius);
// `draws` draws of worthless kinds up to the depth (at most 30) given to the
// player, into his pack or at his feet; true when any was given.
bool trap_give_objects(int Ind, int draws);
// Sends the object lying at (y, x) (or a copy from the pack) to a free floor
// grid of the player's level. True when the player saw it go; false when it
// stayed (an anchor, the throne, a resisting artifact, no free grid) and
// when he was blind.
bool trap_teleport_object(int Ind, object_type *o_ptr, int y, int x);
// count missiles of the kind shot at the player, each dodged, reflected or
// dealing damroll(dice * 3 / 4, sides) and poison; the plain missiles land at
// his feet. Always true.
bool trap_fire_missiles(int Ind, int count, int tval, int sval, int dice, int sides, int poison,
                        const char *name);
