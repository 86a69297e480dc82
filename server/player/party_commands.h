// The party commands of the client's party packet: found a party or an iron
// team (or rename one's own), add a member, remove one, leave. Every refusal
// is a message to the acting player and changes nothing. A member found by
// name goes through match_player_or_party_name, whose own message reports a
// name that matches nobody.
#pragma once

// 1 when the party was founded or renamed, else 0.
int found_party(int Ind, const char *name);
// The same for an iron team: only characters without experience.
int found_iron_team(int Ind, const char *name);
// 1 when the named player was added to the adder's party, else 0.
int enlist_party_member(int Ind, const char *name);
// 1 when a member was removed or the party disbanded, else 0.
int expel_party_member(int Ind, const char *name);
// The character leaves his party; the owner leaving disbands it.
void leave_party(int Ind);
