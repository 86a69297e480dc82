// The end of a mind link between two characters. Every way a link ends goes
// through here, so that both sides always clear the same fields and rebuild
// the same displays.
#pragma once

// Ends the player's mind link: unless the link is silent he is told "Ending
// mind link."; with redraw his inventory, equipment, character sheet, bonuses,
// view and map are rebuilt from his own view.
void break_mind_link(int Ind, bool redraw);

// The player breaks the link he holds with partner (a player in play): unless
// the player's link is silent each is told who broke it, and both links end
// with the redraw of break_mind_link.
void break_mind_link_with(int Ind, int partner);
