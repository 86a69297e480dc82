#include "object/drop.h"

// Placeholder: floor placement is not built; nothing can be placed, which callers treat as a full
// object list.
int drop_object_near(const object_type *o_ptr, int chance, const worldpos *wpos, int y, int x)
{
    (void)o_ptr;
    (void)chance;
    (void)wpos;
    (void)y;
    (void)x;
    return 0;
}

// Placeholder: dropping from the pack is not built; nothing is placed, so the caller keeps the
// object.
int drop_player_object(int Ind, const object_type *o_ptr, int unused, const worldpos *wpos, int y,
                       int x)
{
    (void)Ind; (void)o_ptr; (void)unused; (void)wpos; (void)y; (void)x;
    return 0;
}
