// Chat routing (only what the game tick reads so far).
#pragma once

// A chat line waiting for the scripts and its sender's name; both owned, both
// null when none waits.
extern char *last_chat_line;
extern char *last_chat_owner;

// Handles a chat line (several lines separated by tabs) from the player at
// Ind, or from the administrator's console when Ind is 0.
void chat_dispatch(int Ind, const char *text);
