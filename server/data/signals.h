// Saving in a panic and the signal handlers.
#pragma once

// Saves every player and the server state after a fatal error.
void panic_save_all();

// Installs the handlers of the interrupt, fatal and ignored signals.
void install_signal_handlers();
// Saves every player and the server state on the way out.
void save_all_at_shutdown();
