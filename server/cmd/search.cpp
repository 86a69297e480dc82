#include "cmd/search.h"

// Placeholder: searching is not built; nothing is found.
void cmd_search(int Ind)
{
    (void)Ind;
}

// Placeholder: disarming is not built; nothing is disarmed.
void cmd_disarm(int Ind, int dir)
{
    (void)Ind;
    (void)dir;
}

// Placeholder: the search mode is not built; it does not change.
void cmd_toggle_search_mode(int Ind)
{
    (void)Ind;
}
