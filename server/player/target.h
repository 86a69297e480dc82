// Targeting and the map panel (only the entry the login code calls so far).
#pragma once

// Sets the panel bounds from panel_row and panel_col.
void set_panel_bounds(int Ind);

// True when the target (a monster index above 0, minus a player index below
// 0) is visible and in the line of fire.
bool is_valid_target(int Ind, int who);
