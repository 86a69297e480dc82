// Server-to-client packets (only the senders the player code calls so far).
#pragma once

// The skill-modification packet of one skill entry.
void send_skill_mod(int Ind, int skill);

#include <cstdint>
// The tval of the object on the player's grid (packet 49), 0 for none. Until
// the packet is built nothing is sent and 0 is returned.
int send_floor_item(int Ind, uint8_t tval);
// Tells the client to leave the store screen; nothing sent until built.
int send_store_kick(int Ind);
