// Chat routing (only what the game tick and the name lookups read so far).
#pragma once

// A chat line waiting for the scripts and its sender's name; both owned, both
// null when none waits.
extern char *last_chat_line;
extern char *last_chat_owner;

// Handles a chat line (several lines separated by tabs) from the player at
// Ind, or from the administrator's console when Ind is 0.
void chat_dispatch(int Ind, const char *text);

// The loose name lookup of private messages and of the commands that name a
// player or a party: a case-insensitive prefix of the name of a player in
// play (or, with parties, of a party with a member in play), an exact name
// winning. Returns the player's index (above 0), minus the party number
// (below 0), or 0 after telling the asker at Ind that nothing or more than one
// matched (nothing is said for an empty name). Hidden dungeon masters are
// found only by administrators and by the accounts the operator lists in
// DM_FINDER_ACCOUNTS.
int match_player_or_party_name(int Ind, const char *name, bool parties);
