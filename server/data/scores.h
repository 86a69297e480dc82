// The high-score file "scores.raw".
#pragma once

// Enters the character's score as on death.
void add_death_score(int Ind);
