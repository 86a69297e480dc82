#include "magic/area.h"

// Placeholder: earthquakes are not built; no grid changes.
void earthquake(const worldpos *wpos, int cy, int cx, int r)
{
    (void)wpos;
    (void)cy;
    (void)cx;
    (void)r;
}

// Placeholder: destruction is not built; no grid changes.
void destroy_area(const worldpos *wpos, int y1, int x1, int r, bool spare, int feat)
{
    (void)wpos;
    (void)y1;
    (void)x1;
    (void)r;
    (void)spare;
    (void)feat;
}

// Placeholder: darkening an area is not built; nothing grows dark (false).
bool unlite_area(int Ind, int dam, int rad)
{
    (void)Ind;
    (void)dam;
    (void)rad;
    return false;
}
