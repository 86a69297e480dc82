#include "magic/area.h"

// Placeholder: earthquakes are not built; no grid changes.
void earthquake(const worldpos *wpos, int cy, int cx, int r)
{
    (void)wpos;
    (void)cy;
    (void)cx;
    (void)r;
}
