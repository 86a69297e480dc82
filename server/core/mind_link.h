// The mind link between two characters (only its ending so far).
#pragma once

// Ends the player's mind link; with redraw his inventory, equipment and
// character sheet are refreshed.
void break_mind_link(int Ind, bool redraw);
