#include "data/signals.h"

// The panic save needs the player and server-state writers; until they exist
// there is nothing in memory that could be saved.
void panic_save_all()
{
}
