#include "core/tick.h"

int32_t turn;

// No turn runs yet: the world, players and monsters that a turn moves come
// with their own modules.
void game_tick()
{
}
