// Wielding and taking off equipment (only what the bonus update calls so far).
#pragma once

// Takes off what the character may no longer wear after a bonus pass.
void remove_forbidden_equipment(int Ind);
