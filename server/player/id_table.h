// The character-id table (only the lookup the world code uses so far).
#pragma once

#include <cstdint>

// The character name of an id, null when the id is unknown.
const char *player_id_name(int32_t id);
