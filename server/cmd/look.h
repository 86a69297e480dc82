// Looking and targeting.
#pragma once

#include <cstdint>

// Direction 0 starts a new look; 1 to 9 step on.
void cmd_look(int Ind, int dir);
void cmd_locate(int Ind, int dir);
void cmd_target(int Ind, int mode);
void cmd_target_friendly(int Ind, int mode);
