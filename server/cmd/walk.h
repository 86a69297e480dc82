// Walking, running, the stairs and picking up: the commands of the movement packets.
// Until the movement commands are built nobody moves and nothing is picked up; a
// run is refused (non-zero) so its packet is never queued as if it could start.
#pragma once

#include <cstdint>

void cmd_walk(int Ind, int dir, int pickup);
int cmd_run(int Ind, int dir);
void cmd_go_up(int Ind);
void cmd_go_down(int Ind);
void cmd_pickup(int Ind, int pickup);
