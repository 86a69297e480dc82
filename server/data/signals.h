// Saving in a panic and the signal handlers.
#pragma once

// Saves every player and the server state after a fatal error.
void panic_save_all();
