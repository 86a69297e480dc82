#include "magic/project_player.h"

// Placeholder: the player stage is not built; no player is affected and
// nothing is reported.
bool project_on_player(int Ind, int who, int r, const worldpos *wpos, int y, int x, int dam,
                       int typ, int rad, uint32_t flg, const char *attacker)
{
    (void)Ind; (void)who; (void)r; (void)wpos; (void)y; (void)x; (void)dam; (void)typ;
    (void)rad; (void)flg; (void)attacker;
    return false;
}
