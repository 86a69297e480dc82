// Spells on monsters chosen by where they are: every monster in the caster's
// view, the monsters about a grid, the kin of a monster, a race symbol
// (genocide), everything near the caster (mass genocide), and probing.
// Every one does nothing (false) for a player index outside 1 .. NumPlayers.
#pragma once

#include <cstdint>

struct worldpos;

// Projects typ with damage dam on every live monster in the caster's view;
// true when any projection was noticed.
bool project_los(int Ind, int typ, int dam);
// The same with the caster's level as the power.
bool speed_monsters(int Ind);
bool slow_monsters(int Ind);
bool sleep_monsters(int Ind);
bool fear_monsters(int Ind);
bool stun_monsters(int Ind);
bool turn_undead(int Ind);
// With the power given.
bool banish_evil(int Ind, int dist);
bool turn_all_monsters(int Ind, int dam);
bool dispel_undead(int Ind, int dam);
bool dispel_evil(int Ind, int dam);
bool dispel_demons(int Ind, int dam);
bool dispel_monsters(int Ind, int dam);

// Monsters on his level (but `who`) closer than 40 grids wake; those in his
// view are sped up to their normal speed + 10. He and his onlookers hear it.
void aggravate_monsters(int Ind, int who);
// Every sleeping live monster on the level closer than 40 grids to (y, x)
// wakes.
void wake_monsters_near(const worldpos *wpos, int y, int x);
// Monster m_idx calls its kin within its sight awake; the player hears it.
void wake_minions(int Ind, int m_idx);

// Removes the non-unique monsters of the symbol from the level (a caster of
// index 0 or less is a trap or a monster: no strain). False, with nothing
// done, on a level that forbids genocide or is not in memory; else true
// when any monster was removed. The caster pays for each and, at the end,
// half his hit points; invulnerability does not shield him from it.
bool genocide_aux(int Ind, const worldpos *wpos, int symbol);
// Genocide of the symbol of the nearest non-unique monster.
bool genocide(int Ind);
// Genocide of every non-unique monster within 20 grids of the caster.
bool mass_genocide(int Ind);
// Tells the caster what every monster he sees in his view is; true when any
// was probed.
bool probing(int Ind);
