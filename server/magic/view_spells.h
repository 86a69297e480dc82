// Spells on the monsters around a player or a grid (only what the
// projection engine uses so far).
#pragma once

struct worldpos;

// Every sleeping live monster on the level closer than 40 grids to (y, x)
// wakes.
void wake_monsters_near(const worldpos *wpos, int y, int x);

// Wakes every monster within 40 grids of the player and hastens those in his
// view, except monster m_idx.
void aggravate_monsters(int Ind, int m_idx);
// Removes the monsters of the race symbol from the level; a caster index of
// 0 or less takes no strain. True when any monster was removed.
bool genocide_aux(int Ind, const worldpos *wpos, char symbol);
