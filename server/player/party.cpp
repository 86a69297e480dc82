#include "player/party.h"

party_record_type party_table[MAX_PARTIES];
