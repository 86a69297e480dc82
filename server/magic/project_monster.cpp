#include "magic/project_monster.h"

// Placeholder: the monster stage is not built; no monster is affected and
// nothing is reported.
bool project_on_monster(int who, int r, const worldpos *wpos, int y, int x, int dam, int typ,
                        uint32_t flg)
{
    (void)who; (void)r; (void)wpos; (void)y; (void)x; (void)dam; (void)typ; (void)flg;
    return false;
}

// Placeholder: the choice of a polymorph race is not built; no monster changes.
int16_t poly_r_idx(int32_t r_idx)
{
    return (int16_t)r_idx;
}
