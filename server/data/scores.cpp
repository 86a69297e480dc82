#include "data/scores.h"

#include "core/log.h"
#include "player/player.h"

// The score table comes with its own module; until then a score is not
// entered, and the log says so rather than pretending it was.
void add_death_score(int Ind)
{
    if (Ind < 1 || Ind >= MAX_PLAYERS || !Players_real[Ind])
        return;
    server_log("Score of %s not entered: the score file is not kept by this server yet\n",
               Players_real[Ind]->name);
}
