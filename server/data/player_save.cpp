#include "data/player_save.h"

#include "core/log.h"

// The save writer comes with the save-file module; until then nothing is
// written and the caller is told so.
bool save_player(int Ind)
{
    server_log("Cannot save player %d: the save writer is not built yet\n", Ind);
    return false;
}
