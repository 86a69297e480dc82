// The self-knowledge report: what the player is, carries and suffers,
// written into his information file and offered to his client.
#pragma once

// Writes the report (an empty text for a player with nothing special) and
// offers it with packet 50. Nothing is sent when the file cannot be opened
// or written, or for a player index outside 1 .. NumPlayers.
void self_knowledge(int Ind);
