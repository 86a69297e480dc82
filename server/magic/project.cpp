#include "magic/project.h"

// Placeholder: the projection colours are not built; every lasting effect is drawn white.
uint8_t spell_color(int typ)
{
    (void)typ;
    return 1;
}

// Placeholder: the projection engine is not built; nothing is hit, and nothing claims to be.
bool project(int who, int rad, const worldpos *wpos, int y, int x, int dam, int typ, int flg,
             const char *attacker)
{
    (void)who; (void)rad; (void)wpos; (void)y; (void)x; (void)dam; (void)typ; (void)flg;
    (void)attacker;
    return false;
}
