#include "data/player_file.h"

#include "core/log.h"
#include "data/config.h"
#include "player/player.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

bool character_loaded;

static constexpr int16_t RUNLEVEL_CLOSED = 1024;

// Reading save files comes with the save-file module. Until then a character
// whose save file exists is refused, never made anew over his old save; only
// a name with no save on disk makes a new character.
bool load_player(int Ind, const char **why)
{
    character_loaded = false;
    player_type *p_ptr = (Ind >= 1 && Ind < MAX_PLAYERS) ? Players_real[Ind] : nullptr;
    if (!p_ptr) {
        if (why)
            *why = "No such player";
        return false;
    }
    p_ptr->death = 0;
    bool closed = cfg.runlevel == RUNLEVEL_CLOSED;

    if (p_ptr->savefile[0]) {
        struct stat st;
        if (stat(p_ptr->savefile, &st) == 0) {
            server_log("Savefile of %s exists but cannot be read by this server.\n", p_ptr->name);
            if (why)
                *why = "Your savefile cannot be loaded now; please try again later";
            return false;
        }
        if (errno != ENOENT) {
            server_log("Savefile does not exist for player %s.\n", p_ptr->name);
            server_log("(%s) %d\n", p_ptr->savefile, errno);
            if (why)
                *why = "Cannot open savefile";
            return false;
        }
    }
    if (closed) {
        if (why)
            *why = "Server is closed for login now";
        return false;
    }
    return true;
}
