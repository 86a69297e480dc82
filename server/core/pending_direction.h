// Commands that wait for a direction from the client (only the entry the
// aiming code calls so far).
#pragma once

// Carries out the waiting command with the direction (5: the current
// target); direction 0 clears every waiting command.
void do_pending_direction_command(int Ind, int dir);
