#include "cmd/knowledge.h"

void show_unique_kills(int Ind, int line)
{
    (void)Ind;
    (void)line;
}

void show_artifacts_seen(int Ind, int line)
{
    (void)Ind;
    (void)line;
}

void show_player_list(int Ind, int line)
{
    (void)Ind;
    (void)line;
}

void show_info_file(int Ind, int line)
{
    (void)Ind;
    (void)line;
}

void show_player_equipment(int Ind, int line)
{
    (void)Ind;
    (void)line;
}

void show_server_settings(int Ind)
{
    (void)Ind;
}

void show_kill_counts(int Ind, const char *symbol)
{
    (void)Ind;
    (void)symbol;
}

void show_objects_known(int Ind, const char *symbol)
{
    (void)Ind;
    (void)symbol;
}

void show_house_list(int Ind)
{
    (void)Ind;
}

void show_traps_known(int Ind)
{
    (void)Ind;
}

void show_dungeons_towns(int Ind)
{
    (void)Ind;
}
