#include "player/recall.h"

// Placeholder: the recall setters are not built; no recall starts or ends.
bool set_recall_timer(int Ind, int value)
{
    (void)Ind;
    (void)value;
    return false;
}

// Placeholder: the recall setters are not built; no recall starts or ends.
bool set_recall(int Ind, int value, const object_type *o_ptr)
{
    (void)Ind;
    (void)value;
    (void)o_ptr;
    return false;
}

// Placeholder: "@M" inscriptions are not built; no race is named.
int inscribed_monster_race(int Ind, const object_type *o_ptr)
{
    (void)Ind;
    (void)o_ptr;
    return 0;
}

// Placeholder: the blood bond is not built; no bond is formed.
void form_blood_bond(int Ind, const object_type *o_ptr)
{
    (void)Ind;
    (void)o_ptr;
}

// Placeholder: reviving ghosts is not built; nobody comes back.
bool revive_adjacent_ghosts(int Ind)
{
    (void)Ind;
    return false;
}
