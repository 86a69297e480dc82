// Moving a player whose level change waits.
#pragma once

void player_change_level(int Ind);
