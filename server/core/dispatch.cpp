#include "core/dispatch.h"

// Nothing is queued until the connection layer exists.
void flush_all_players()
{
}
