#include "magic/detection.h"

bool search_hidden_features(int Ind, int radius)
{
    (void)Ind;
    (void)radius;
    return false;
}
