// Server-to-client packets (only the senders the player code calls so far).
#pragma once

// The skill-modification packet of one skill entry.
void send_skill_mod(int Ind, int skill);

// Sends a sound to the client.
void play_sound(int Ind, int sound);
