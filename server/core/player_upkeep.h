// Each player's upkeep in the game turn.
#pragma once

void player_upkeep(int Ind);
