// Targeting and the map panel (only the entry the login code calls so far).
#pragma once

// Sets the panel bounds from panel_row and panel_col.
void set_panel_bounds(int Ind);

// Moves the map panel when the player has left its inner margin. Until built
// the panel stays where the level change put it.
void recenter_panel(int Ind);
