// The single-threaded main loop: input handlers by descriptor, polled with
// epoll, and the game tick driven by a counting SIGALRM interval timer.
#pragma once

#include <cstdint>

typedef void (*input_callback_type)(int fd, int32_t data);
typedef void (*timer_callback_type)();

struct input_handler_type {
    input_callback_type callback;
    int32_t data;
    // Bumped on every install and removal, so a pass can tell that the entry
    // it polled has been replaced meanwhile.
    uint32_t generation;
};

extern int32_t input_fd_limit;
extern volatile int32_t timer_ticks_counted;
extern int32_t timer_ticks_handled;
extern timer_callback_type timer_callback;
extern int32_t timer_frequency;
extern int32_t sched_running;

void install_input_handler(input_callback_type callback, int fd, int32_t data);
void remove_input_handler(int fd);
bool input_handler_installed(int fd);

void install_timer_tick(timer_callback_type callback, int32_t frequency);
void start_interval_timer();
void block_timer_signal();
void unblock_timer_signal();
// The first step of a helper thread (the save writer, the send thread, the
// liveness stamp): every signal blocked, so the handlers of the game run in
// the game loop's thread only, and the batch policy, so that the helper's
// wake-ups never push the game loop off its processor.
void become_background_thread();

[[noreturn]] void sched();

// One turn of the main loop. sched() repeats it for ever; tests drive it
// directly. timeout_ms -1 waits, 0 polls.
void sched_pass();
// Clears every handler and the tick state (tests and a fresh process).
void sched_reset();
