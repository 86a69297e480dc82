#include "player/guild.h"

guild_record_type guild_table[MAX_GUILDS];
