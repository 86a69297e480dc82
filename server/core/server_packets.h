// Server-to-client packets (only the senders the player code calls so far).
#pragma once

// The skill-modification packet of one skill entry.
void send_skill_mod(int Ind, int skill);
