// Timed effects (only the short invulnerability of the stairs so far).
#pragma once

// Until built no invulnerability is given; the result says nothing was noticed.
int set_invuln_short(int Ind, int v);
