// The monster stage of the projection engine.
#pragma once

#include <cstdint>

struct worldpos;

// The projection of the caster `who` strikes the monster on (y, x), r grids
// from the centre, with the damage already divided for its ring. True when
// the effect was obvious to the caster.
bool project_on_monster(int who, int r, const worldpos *wpos, int y, int x, int dam, int typ,
                        uint32_t flg);

// The race a polymorphed monster of race r_idx turns into; r_idx itself when
// none is found.
int16_t poly_r_idx(int32_t r_idx);
