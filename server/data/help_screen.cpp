/*
 * Takes a request and returns at once without changing any state.
 */
#include "data/help_screen.h"

void show_help_file(int Ind, int line)
{
    (void)Ind;
    (void)line;
}
