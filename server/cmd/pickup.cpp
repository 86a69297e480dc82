#include "cmd/pickup.h"

#include "object/object.h"
#include "world/worldpos.h"

// Placeholder: picking up is not built; nothing is picked up.
void pick_up_here(int Ind, int pickup)
{
    (void)Ind;
    (void)pickup;
}

// Placeholder: searching while walking is not built; nothing is found on the way.
void search_around(int Ind)
{
    (void)Ind;
}

bool object_not_at(const object_type *o_ptr, const worldpos *wpos, int x, int y)
{
    return !(o_ptr->wpos == *wpos) || (o_ptr->ix && o_ptr->ix != x) ||
           (o_ptr->iy && o_ptr->iy != y);
}
