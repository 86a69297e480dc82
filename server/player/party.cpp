#include "player/party.h"

#include "player/player.h"

party_record_type party_table[MAX_PARTIES];
// Placeholder: the party table is not built; every party counts as having members, so no character
// loses his party at login.
bool party_has_members(int party)
{
    return party != 0;
}

bool is_party_member(int Ind, int party)
{
    player_type *p = player_at_index(Ind);
    return p && party != 0 && p->party == party;
}
