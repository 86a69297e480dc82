#include "player/party.h"

party_record_type party_table[MAX_PARTIES];
// The party table comes with its own module. Until then every party counts
// as having members, so no character loses his party at login.
bool party_has_members(int party)
{
    return party != 0;
}
