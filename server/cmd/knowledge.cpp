#include "cmd/knowledge.h"

#include "core/server_packets.h"
#include "player/player.h"

#include <cstdio>

// Placeholder: the unique-kills screen is not built; no screen is sent.
void show_unique_kills(int Ind, int line)
{
    (void)Ind;
    (void)line;
}

// Placeholder: the artifacts screen is not built; no screen is sent.
void show_artifacts_seen(int Ind, int line)
{
    (void)Ind;
    (void)line;
}

// Placeholder: the player list screen is not built; no screen is sent.
void show_player_list(int Ind, int line)
{
    (void)Ind;
    (void)line;
}

void set_info_file(int Ind, const char *path)
{
    player_type *p = player_at_index(Ind);
    if (!p || !path)
        return;
    std::snprintf(p->shown_file, sizeof p->shown_file, "%s", path);
    p->special_file_type = 1;
    send_special_other(Ind);
}

// Placeholder: the information file screen is not built; no screen is sent.
void show_info_file(int Ind, int line)
{
    (void)Ind;
    (void)line;
}

// Placeholder: the equipment screen of another player is not built; no screen is sent.
void show_player_equipment(int Ind, int line)
{
    (void)Ind;
    (void)line;
}

// Placeholder: the server settings screen is not built; no screen is sent.
void show_server_settings(int Ind)
{
    (void)Ind;
}

// Placeholder: the kill counts screen is not built; no screen is sent.
void show_kill_counts(int Ind, const char *symbol)
{
    (void)Ind;
    (void)symbol;
}

// Placeholder: the known objects screen is not built; no screen is sent.
void show_objects_known(int Ind, const char *symbol)
{
    (void)Ind;
    (void)symbol;
}

// Placeholder: the house list screen is not built; no screen is sent.
void show_house_list(int Ind)
{
    (void)Ind;
}

// Placeholder: the known traps screen is not built; no screen is sent.
void show_traps_known(int Ind)
{
    (void)Ind;
}

// Placeholder: the dungeons and towns screen is not built; no screen is sent.
void show_dungeons_towns(int Ind)
{
    (void)Ind;
}

// Placeholder: the game's time of day is not built; nothing is told.
void tell_game_time(int Ind)
{
    (void)Ind;
}
