#include "player/party_commands.h"

// Placeholder: the party commands are not built; no party is founded.
void found_party(int Ind, const char *name)
{
    (void)Ind;
    (void)name;
}

// Placeholder: the party commands are not built; nobody joins.
void enlist_party_member(int Ind, const char *name)
{
    (void)Ind;
    (void)name;
}

// Placeholder: the party commands are not built; nobody is expelled.
void expel_party_member(int Ind, const char *name)
{
    (void)Ind;
    (void)name;
}

// Placeholder: the party commands are not built; nobody leaves.
void leave_party(int Ind)
{
    (void)Ind;
}

// Placeholder: the hostility commands are not built; nothing changes.
void declare_hostility(int Ind, const char *name)
{
    (void)Ind;
    (void)name;
}

// Placeholder: the hostility commands are not built; nothing changes.
void drop_hostility(int Ind, const char *name)
{
    (void)Ind;
    (void)name;
}

// Placeholder: the party commands are not built; no iron team is founded.
void found_iron_team(int Ind, const char *name)
{
    (void)Ind;
    (void)name;
}
