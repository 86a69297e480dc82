#include "data/signals.h"

// The panic save needs the player and server-state writers; until they exist
// there is nothing in memory that could be saved.
void panic_save_all()
{
}

// Until the handlers exist the signals keep their default actions; with no
// saves yet there is nothing a handler could keep.
void install_signal_handlers()
{
}

void save_all_at_shutdown()
{
}
