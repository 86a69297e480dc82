// The monster stage of the projection engine, and the race a polymorphed
// monster turns into.
#pragma once

#include <cstdint>

struct worldpos;

// The projection of the caster `who` strikes the monster on (y, x), r grids
// from the centre. dam is the damage at the centre (9999 asks a drain to
// heal its caster); the stage divides it for the ring. True when the effect
// was obvious to the casting player. False when no monster stands there.
bool project_on_monster(int who, int r, const worldpos *wpos, int y, int x, int dam, int typ,
                        uint32_t flg);

// The race a monster of race r_idx turns into when polymorphed: a race that
// is no unique, of about the same level; r_idx itself for a unique or when
// none was found (0 for an index outside the race table).
int16_t poly_r_idx(int32_t r_idx);
