// Targeting and the map panel (only the entry the login code calls so far).
#pragma once

// Sets the panel bounds from panel_row and panel_col.
void set_panel_bounds(int Ind);
