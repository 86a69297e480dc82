#include "magic/detection.h"

// Placeholder: detection is not built; nothing hidden is found.
bool search_hidden_features(int Ind, int radius)
{
    (void)Ind;
    (void)radius;
    return false;
}

// Placeholder: creature detection is not built; nothing is shown.
bool detect_creatures(int Ind)
{
    (void)Ind;
    return false;
}

// Placeholder: door detection is not built; nothing is found.
bool detect_sdoor(int Ind, int rad)
{
    (void)Ind;
    (void)rad;
    return false;
}

// Placeholder: trap detection is not built; nothing is found.
bool detect_trap(int Ind, int rad)
{
    (void)Ind;
    (void)rad;
    return false;
}
