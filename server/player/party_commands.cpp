#include "player/party_commands.h"

void found_party(int Ind, const char *name)
{
    (void)Ind;
    (void)name;
}

void enlist_party_member(int Ind, const char *name)
{
    (void)Ind;
    (void)name;
}

void expel_party_member(int Ind, const char *name)
{
    (void)Ind;
    (void)name;
}

void leave_party(int Ind)
{
    (void)Ind;
}

void declare_hostility(int Ind, const char *name)
{
    (void)Ind;
    (void)name;
}

void drop_hostility(int Ind, const char *name)
{
    (void)Ind;
    (void)name;
}

void found_iron_team(int Ind, const char *name)
{
    (void)Ind;
    (void)name;
}
