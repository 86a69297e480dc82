#include "data/signals.h"

#include "core/connection.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/metaserver.h"
#include "core/send_thread.h"
#include "core/runlevel.h"
#include "core/startup.h"
#include "data/player_save.h"
#include "data/save_queue.h"
#include "data/scores.h"
#include "data/server_state.h"
#include "player/pending.h"
#include "player/player.h"
#include "world/level_util.h"
#include "world/worldpos.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

uint16_t interrupt_signal_count = 0;

// What the note-only handlers leave for the loop: counts of signals received,
// compared with the counts already acted on.
static volatile sig_atomic_t interrupts_received = 0;
static sig_atomic_t interrupts_handled = 0;
static volatile sig_atomic_t terminate_received = 0;
static volatile sig_atomic_t pipes_received = 0;
static sig_atomic_t pipes_handled = 0;
// Set once a fatal signal started its panic save.
static volatile sig_atomic_t fatal_in_progress = 0;

static void set_handler(int sig, void (*handler)(int))
{
    struct sigaction act = {};
    act.sa_handler = handler;
    sigemptyset(&act.sa_mask);
    // The handler's own signal stays blocked while it runs, so it cannot
    // re-enter; the handler stays installed afterwards.
    act.sa_flags = SA_RESTART;
    sigaction(sig, &act, nullptr);
}

void catch_suspend()
{
    set_handler(SIGTSTP, suspend_signal_handler);
}

void ignore_suspend()
{
    set_handler(SIGTSTP, SIG_IGN);
}

void suspend_signal_handler(int)
{
    // The whole process group stops until it is continued.
    kill(0, SIGSTOP);
}

void interrupt_signal_handler(int)
{
    // Before the world is ready there is nothing to save.
    if (!server_ready)
        _exit(0);
    interrupts_received = interrupts_received + 1;
}

static void terminate_signal_handler(int)
{
    if (!server_ready)
        _exit(0);
    terminate_received = 1;
}

void pipe_signal_handler(int)
{
    pipes_received = pipes_received + 1;
}

// Ends the process by this signal, as if it had not been caught.
[[noreturn]] static void die_by_signal(int sig)
{
    signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
    _exit(128 + sig);
}

void fatal_signal_handler(int sig)
{
    // A fault before the world is ready, or a second one while the panic save
    // runs: nothing is saved, and the state file on the disk stays as it is.
    // A nested save would write through the half-used save chain of the
    // first one.
    if (!server_ready || fatal_in_progress)
        die_by_signal(sig);
    fatal_in_progress = 1;
    panic_save_and_abort();
}

void install_signal_handlers()
{
    set_handler(SIGHUP, SIG_IGN);
    catch_suspend();
    set_handler(SIGINT, interrupt_signal_handler);
    set_handler(SIGQUIT, interrupt_signal_handler);
    set_handler(SIGTERM, terminate_signal_handler);
    static const int fatal[] = {
        SIGFPE, SIGILL, SIGTRAP, SIGBUS, SIGSEGV, SIGSYS, SIGXCPU,
#ifdef SIGEMT
        SIGEMT,
#endif
    };
    for (int sig : fatal)
        set_handler(sig, fatal_signal_handler);
    set_handler(SIGPIPE, pipe_signal_handler);
}

void process_pending_signals()
{
    while (pipes_handled != pipes_received) {
        pipes_handled++;
        server_log("SIGPIPE received\n");
    }
    if (terminate_received) {
        terminate_received = 0;
        server_log("SIGTERM received: shutting down\n");
        report_to_metaserver(REPORT_CLOSING);
        shutdown_server();
    }
    while (interrupts_handled != interrupts_received) {
        interrupts_handled++;
        interrupt_signal_count++;
        if (interrupt_signal_count >= 5) {
            report_to_metaserver(REPORT_CLOSING);
            shutdown_server();
        }
        if (interrupt_signal_count == 4)
            server_log("Warning: Next signal kills server!\n");
    }
}

static bool in_play(int Ind)
{
    return Ind >= 1 && Ind < MAX_PLAYERS && Players_real[Ind];
}

static void set_died_from(player_type *p, const char *text)
{
    std::strncpy(p->died_from, text, sizeof p->died_from - 1);
    p->died_from[sizeof p->died_from - 1] = '\0';
}

static void set_died_from_list(player_type *p, const char *text)
{
    std::strncpy(p->died_from_list, text, sizeof p->died_from_list - 1);
    p->died_from_list[sizeof p->died_from_list - 1] = '\0';
}

void save_player_command(int Ind)
{
    if (!in_play(Ind))
        return;
    player_type *p = Players_real[Ind];
    interrupt_player(Ind, true);
    flush_player_state(Ind);
    msg_print(Ind, "Saving game...");
    set_died_from(p, "(saved)");
    ignore_suspend();
    if (save_player(Ind))
        msg_print(Ind, "Saving game... done.");
    else
        msg_print(Ind, "Saving game... failed!");
    catch_suspend();
    set_died_from(p, "(alive and well)");
}

void save_all_at_shutdown()
{
    ignore_suspend();
    for (int i = 1; i <= NumPlayers; i++) {
        if (!in_play(i))
            continue;
        player_type *p = Players_real[i];
        flush_player_state(i);
        if (p->death) {
            if (p->total_winner) {
                set_died_from_list(p, "winner");
                p->lev = p->max_plv;
                p->exp = p->max_exp;
            }
            if (worldpos_depth(&p->wpos) == 200 && p->wpos.wz == 1) {
                set_died_from_list(p, "*winner*");
                p->lev = p->max_plv;
                p->exp = p->max_exp;
            }
            if (!save_player(i))
                msg_print(i, "death save failed!");
            add_death_score(i);
        } else {
            save_player_command(i);
        }
    }
    if (!save_server_state())
        server_log("Server state save at shutdown failed\n");
    (void)wait_for_saves();
    catch_suspend();
}

static void log_panic_save(const player_type *p)
{
    server_log("Trying panic saving %s on %d %d %d..\n", p->name, p->wpos.wx, p->wpos.wy,
               p->wpos.wz);
}

void panic_save_and_abort()
{
    if (!server_ready)
        quit_program("panic");
    // The signal may have come while the game loop held the writer's queue:
    // nothing here waits for it; the files are written directly.
    halt_save_writer_for_signal();
    halt_send_thread_for_signal();
    // A close moves the last player into the freed index, so the number in
    // play is read anew each round; the rounds are bounded all the same.
    int rounds = 0;
    for (int i = 1; i <= NumPlayers && rounds < 2 * MAX_PLAYERS; rounds++) {
        if (!in_play(i)) {
            i++;
            continue;
        }
        player_type *p = Players_real[i];
        interrupt_player(i, true);
        if (p->chp < 0)
            p->death = 0;
        panic_save_in_progress = 1;
        ignore_suspend();
        set_died_from(p, "(panic save)");
        log_panic_save(p);
        bool saved = save_player(i);
        int before = NumPlayers;
        destroy_connection(p->conn, saved ? "panic save succeeded!" : "panic save failed!");
        if (NumPlayers == before && Players_real[i] == p)
            i++;
    }
    panic_save_in_progress = 1;
    if (!save_server_state())
        quit_program("server panic info save failed!");
    signal(SIGABRT, SIG_IGN);
    std::abort();
}

bool panic_save_all()
{
    // What the writer holds goes to the disk first; the saves below are newer.
    (void)wait_for_saves();
    for (int i = 1; i <= NumPlayers; i++) {
        if (!in_play(i))
            continue;
        player_type *p = Players_real[i];
        interrupt_player(i, true);
        panic_save_in_progress = 1;
        log_panic_save(p);
        (void)save_player(i);
    }
    panic_save_in_progress = 1;
    bool ok = save_server_state();
    panic_save_in_progress = 0;
    return ok;
}
