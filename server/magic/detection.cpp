#include "magic/detection.h"

// Placeholder: detection is not built; nothing hidden is found.
bool search_hidden_features(int Ind, int radius)
{
    (void)Ind;
    (void)radius;
    return false;
}
