#include "magic/project.h"

// The projection colours come with the projection engine; until then every
// lasting effect is drawn white.
uint8_t spell_color(int typ)
{
    (void)typ;
    return 1;
}
