#include "magic/project.h"

// The projection colours come with the projection engine; until then every
// lasting effect is drawn white.
uint8_t spell_color(int typ)
{
    (void)typ;
    return 1;
}

// The projection engine comes with the magic modules; until then nothing is
// hit, and nothing claims to be.
bool project(int who, int rad, const worldpos *wpos, int y, int x, int dam, int typ, int flg,
             const char *attacker)
{
    (void)who; (void)rad; (void)wpos; (void)y; (void)x; (void)dam; (void)typ; (void)flg;
    (void)attacker;
    return false;
}
