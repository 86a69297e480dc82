// The player stage of the projection engine.
#pragma once

#include <cstdint>

struct worldpos;

// The projection of the caster `who` strikes the player Ind standing on
// (y, x), r grids from the centre (Ind 0 or below: nobody stands there, and
// nothing happens). dam is the undivided damage, rad the blast radius. True
// when the player was affected or noticed something.
bool project_on_player(int Ind, int who, int r, const worldpos *wpos, int y, int x, int dam,
                       int typ, int rad, uint32_t flg, const char *attacker);
