// Area effects that rebuild a level's grids rather than project an element:
// destruction, earthquakes and wipes, and the lighting and darkening of
// rooms. Destruction and quakes leave alone a floor that forbids
// destruction; all three leave alone a town sector and its close
// neighbours. Any radius is safe: the area is clipped to the level.
#pragma once

struct worldpos;

// Walls and rubble over everything within r of (y1, x1) that is not a vault
// or a key door, floor feature feat (0: plain floor) in the rest; monsters
// that can be teleported are removed, players there are blinded by the
// blast unless they resist it. `spare` is not read.
void destroy_area(const worldpos *wpos, int y1, int x1, int r, bool spare, int feat);
// Shakes the grids within radius r (at most 12) of (cy, cx): a grid in seven
// breaks; players and monsters on a broken grid jump clear or are crushed
// (a player takes at most 300 in one quake); walls fall and floors close.
void earthquake(const worldpos *wpos, int cy, int cx, int r);
// Plain floor within r (at most 12) of (cy, cx), but vaults and the grids of
// monsters that cannot be moved by magic; players are not touched.
void wipe_spell(const worldpos *wpos, int cy, int cx, int r);
// A surface sector that destruction, quakes, wipes and level-wide changes of
// terrain leave alone: a town and its close neighbours, or no sector at all.
bool protected_surface(const worldpos *wpos);
// Lights or darkens the room holding (y1, x1), up to 1,536 of its grids.
void lite_room(int Ind, const worldpos *wpos, int y1, int x1);
void unlite_room(int Ind, const worldpos *wpos, int y1, int x1);
// Weak light or darkness of radius rad about the caster, then on his room;
// always true.
bool lite_area(int Ind, int dam, int rad);
bool unlite_area(int Ind, int dam, int rad);
