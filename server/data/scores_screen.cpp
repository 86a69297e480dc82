/*
 * Accepts the call for the score screen and returns at once, using neither argument.
 */
#include "data/scores_screen.h"

void show_scores_around(int Ind, int line)
{
    (void)Ind;
    (void)line;
}
