#include "magic/project_monster.h"

// Placeholder: the monster stage is not built; no monster is affected and
// nothing is reported.
bool project_on_monster(int who, int r, const worldpos *wpos, int y, int x, int dam, int typ,
                        uint32_t flg)
{
    (void)who; (void)r; (void)wpos; (void)y; (void)x; (void)dam; (void)typ; (void)flg;
    return false;
}
