/*
 * Moves the server through its closing countdown or a waiting update, and performs the final stop.
 * The current level and the time it was set live in cfg, shared by every function here.
 * runlevel_step() runs periodically, compares them with the clock and with who is still off depth
 * 0, and either lowers the level through set_runlevel() or stops the server.
 */
#include "core/runlevel.h"

#include "core/connection.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/metaserver.h"
#include "data/config.h"
#include "data/player_save.h"
#include "data/save_queue.h"
#include "data/server_state.h"
#include "player/global_events.h"
#include "player/player.h"

#include <cstring>
#include <ctime>

// How long each step of the closing countdown lasts.
static constexpr time_t COUNTDOWN_STEP_SECONDS = 120;

void set_runlevel(int32_t level)
{
    // Levels 0 and 2049 never reach the code after the switch, because shutdown_server() does not
    // return.
    switch (level) {
    case 0:
    case RUNLEVEL_UPDATING:
        shutdown_server();
    case 1:
        msg_broadcast(0, "\xffrServer shutdown imminent!");
        break;
    case 2:
        msg_broadcast(0, "\xffrServer about to close down. Recall soon");
        break;
    case 3:
        report_to_metaserver(REPORT_CLOSING);
        msg_broadcast(0, "\xffrServer will close soon.");
        break;
    case 4:
        msg_broadcast(0, "\xffyThe dungeons are now closed.");
        break;
    case 5:
        msg_broadcast(0, "\xffyWarning. Server shutdown will take place in ten minutes.");
        break;
    case RUNLEVEL_EDIT:
        report_to_metaserver(REPORT_CLOSING);
        break;
    case RUNLEVEL_UPDATE_FEW:
    case RUNLEVEL_UPDATE:
        break;
    // Any unlisted value, such as 7, becomes normal play; the cancellation is announced only if
    // another level was in force.
    default:
        if (cfg.runlevel != RUNLEVEL_NORMAL)
            msg_broadcast(0, "\xffGServer shutdown cancelled.");
        report_to_metaserver(REPORT_UPDATE);
        level = RUNLEVEL_NORMAL;
        break;
    }
    // Restarting the clock at every change makes each countdown step last its full time.
    cfg.closetime = std::time(nullptr);
    cfg.runlevel = (int16_t)level;
}

static bool anybody_below_or_above(bool ordinary_only)
{
    for (int i = 1; i <= NumPlayers; i++) {
        player_type *p = Players_real[i];
        // Depth is tested against zero only, so positive and negative wz both count as occupied.
        if (!p || p->conn == -1 || p->wpos.wz == 0)
            continue;
        if (ordinary_only && (p->admin_wiz || p->admin_dm))
            continue;
        return true;
    }
    return false;
}

void runlevel_step()
{
    // Levels 6 and 1024 upwards don't count down. From 5, five steps of over 120 seconds each lead
    // to 0, a little over ten minutes.
    if (cfg.runlevel <= 5 && std::time(nullptr) - cfg.closetime > COUNTDOWN_STEP_SECONDS)
        set_runlevel(cfg.runlevel - 1);
    // Ends the countdown early; administrators off depth 0 hold it up too, unlike in the update
    // check below.
    if (cfg.runlevel <= 4 && !anybody_below_or_above(false))
        set_runlevel(0);
    if (cfg.runlevel == RUNLEVEL_UPDATING)
        shutdown_server();
    if (cfg.runlevel == RUNLEVEL_UPDATE ||
        (cfg.runlevel == RUNLEVEL_UPDATE_FEW && NumPlayers <= 5)) {
        if (!anybody_below_or_above(true)) {
            msg_broadcast(0, "\xffo<<<Server is being updated, but will be up again in no time.>>>");
            // The check for this level has already passed, so the stop comes at the next call.
            cfg.runlevel = RUNLEVEL_UPDATING;
        }
    }
}

void shutdown_server()
{
    server_log("Shutting down.\n");
    // A tournament under way gives its arena back before anybody is saved.
    end_global_events();

    // Every round takes the current index 1; a connection that cannot be
    // ended must not keep the server from stopping, so the rounds are counted.
    int rounds = NumPlayers;
    while (NumPlayers > 0 && rounds-- > 0) {
        player_type *p = Players_real[1];
        if (!p)
            break;
        std::strncpy(p->died_from, "server shutdown", sizeof p->died_from - 1);
        p->died_from[sizeof p->died_from - 1] = '\0';
        // Saved before disconnecting, since the result chooses the player's farewell message.
        bool saved = save_player(1);
        destroy_connection(p->conn, saved ? "Server shutdown (save succeeded)"
                                          : "Server shutdown (save failed)");
    }
    if (NumPlayers > 0)
        server_log("Shutdown left %d players whose connections would not close\n", NumPlayers);

    if (!save_server_state())
        quit_program("Server state save failed!");
    if (!wait_for_saves())
        server_log("A save queued before the shutdown failed\n");

    report_to_metaserver(REPORT_CLOSING);
    quit_program("Server state saved");
}
