#include "core/player_texts.h"

#include "core/format.h"

// The full text, with town and dungeon names and the player's choice of
// feet or levels, comes with the player texts; until then the position alone.
const char *describe_worldpos(int Ind, const worldpos *wpos)
{
    (void)Ind;
    return format_shared("%dft of (%d,%d)", wpos->wz * 50, wpos->wx, wpos->wy);
}
