// Damage to monsters: every hit point a monster loses goes through one of the
// two operations here. Both wake the monster, take the hit points, decide its
// fright and, at death, settle the experience for the kill.
#pragma once

// The player hurts the monster by `dam`. The note, when given, is the phrase
// that follows the monster's name in the death message. `fear` is set when
// the monster becomes afraid and cleared when it recovers or dies (callers
// print their own fright message). True when the monster died; impossible
// indices change nothing and give false.
bool hurt_monster_by_player(int Ind, int m_idx, int dam, bool *fear, const char *note);

// One monster (or pet) hurts another by `dam`. True when the victim died;
// impossible indices change nothing and give false.
bool hurt_monster_by_monster(int attacker_idx, int victim_idx, int dam, bool *fear);
