// The party and hostility commands of the client.
#pragma once

#include <cstdint>

void found_party(int Ind, const char *name);
void enlist_party_member(int Ind, const char *name);
void expel_party_member(int Ind, const char *name);
void leave_party(int Ind);
void declare_hostility(int Ind, const char *name);
void drop_hostility(int Ind, const char *name);
void found_iron_team(int Ind, const char *name);
