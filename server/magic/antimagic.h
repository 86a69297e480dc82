// Anti-magic fields: the fields that players carry (from their equipment)
// and that monsters of DISBELIEVE races carry, and whether any of them
// disrupts a player's attempt at magic.
#pragma once

// The anti-magic search reaches monsters up to this distance from the caster.
constexpr int ANTIMAGIC_MONSTER_REACH = 8;
// No field disrupts more often than this, in percent.
constexpr int ANTIMAGIC_MAX_CHANCE = 75;

// Rolls every field in range of the player at Ind: the players' fields first
// (his own among them, in player index order), then the monsters' from the
// nearest outwards; the first roll that succeeds disrupts the attempt.
// True when a field disrupted it; the player has then been told whose. False
// when nothing disrupted it, for an index not in play, and when his level
// has no cave.
bool check_antimagic(int Ind);
