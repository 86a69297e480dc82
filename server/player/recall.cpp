#include "player/recall.h"

// Placeholder: the recall setters are not built; no recall starts or ends.
bool set_recall_timer(int Ind, int value)
{
    (void)Ind;
    (void)value;
    return false;
}
