// Recall: the word-of-recall timer and where it takes the player.
#pragma once

// Starts (value above 0) or cancels the player's recall with its messages;
// true when something changed.
bool set_recall_timer(int Ind, int value);
