#include "script/script_functions.h"

#include "core/log.h"

// Placeholder: the house count of the script interface is not built; the
// player's houses_owned stays as it was.
void lua_count_houses(int Ind)
{
    server_log("The house count of player %d is not available yet\n", Ind);
}

// Placeholder: the hit-point re-roll of the script interface is not built;
// nothing changes.
void lua_recalc_char(int Ind)
{
    server_log("The hit-point re-roll of player %d is not available yet\n", Ind);
}

// Placeholder: the artifact strips of the script interface are not built;
// nothing is taken.
void lua_strip_true_arts_from_present_player(int Ind, int keep)
{
    server_log("The artifact strip of player %d (keep %d) is not available yet\n", Ind, keep);
}

// Placeholder: see above; nothing is released.
void lua_strip_true_arts_from_absent_players()
{
    server_log("The artifact strip of absent players is not available yet\n");
}

// Placeholder: see above; nothing is deleted.
void lua_strip_true_arts_from_floors()
{
    server_log("The artifact strip of the floors is not available yet\n");
}
