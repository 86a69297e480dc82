// Saving at shutdown and in a panic, and the signal handlers.
#pragma once

#include <cstdint>

// SIGINT and SIGQUIT signals acted on since start.
extern uint16_t interrupt_signal_count;

// Installs the handlers of the interrupt, fatal and ignored signals.
void install_signal_handlers();

// The signals whose handlers only note them (SIGINT, SIGQUIT, SIGTERM,
// SIGPIPE) are acted on here, outside the handler, by the scheduler's loop:
// the fourth interrupt warns, the fifth and any SIGTERM shut the server down
// in order.
void process_pending_signals();

// Saves one player, with messages to him.
void save_player_command(int Ind);
// Saves every player and the server state on the way out.
void save_all_at_shutdown();
// Saves every player and the server state after an unrecoverable error and
// carries on; the result is that of the server state save.
bool panic_save_all();
// The fatal-signal path: saves every player and the server state, then aborts.
[[noreturn]] void panic_save_and_abort();

// The handlers, each taking the signal number.
void suspend_signal_handler(int sig);
void interrupt_signal_handler(int sig);
void pipe_signal_handler(int sig);
void fatal_signal_handler(int sig);
// SIGTSTP caught by suspend_signal_handler, or ignored while a save runs.
void catch_suspend();
void ignore_suspend();
