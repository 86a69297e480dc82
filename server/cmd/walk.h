// Walking, running, the stairs and picking up: the commands of the movement
// packets. The stair commands only request the level change; the game tick
// carries it out.
#pragma once

#include <cstdint>

void cmd_walk(int Ind, int dir, int pickup);
// 2 when the run was carried out or refused, 0 when the player lacks the
// energy for its first step (the packet then stays queued).
int cmd_run(int Ind, int dir);
void cmd_go_up(int Ind);
void cmd_go_down(int Ind);
void cmd_pickup(int Ind, int pickup);
