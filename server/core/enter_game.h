// Entering the game: the last step of the login. After a complete play packet
// the chosen character is loaded or made, takes the client's display and
// option choices, gets its place in the player table and its connection id,
// and the connection plays; then the character hears its notes and the
// others, the scripts and the metaserver learn of the arrival.
#pragma once

#include <cstdint>

struct player_type;

// 2 when the character entered, -1 when it failed (the connection is
// destroyed, except when no connection id is free: it then waits in
// CS_LOGIN for its time-out).
int32_t enter_game(int32_t ind);

// The connection id of the next character to enter: handed out in order, and
// once all have been used in one run, the ids of connections that are gone
// are taken again. -1 only when every id is held by a live connection.
int32_t take_conn_id();

// The notes a character hears on entering, written by the note commands.
constexpr int MAX_ADMIN_NOTES = 10;
constexpr int MAX_PLAYER_NOTES = 100;
constexpr int MAX_PARTY_NOTES = 30;
constexpr int MAX_GUILD_NOTES = 10;
constexpr int NOTE_TEXT_SIZE = 80;

struct player_note_type {
    char target[NOTE_TEXT_SIZE];   // the account it is for
    char sender[NOTE_TEXT_SIZE];
    char text[NOTE_TEXT_SIZE];
};
struct group_note_type {
    char name[NOTE_TEXT_SIZE];     // the party or guild it is for
    char text[NOTE_TEXT_SIZE];
};

extern char admin_notes[MAX_ADMIN_NOTES][NOTE_TEXT_SIZE];
extern player_note_type player_notes[MAX_PLAYER_NOTES];
extern group_note_type party_notes[MAX_PARTY_NOTES];
extern group_note_type guild_notes[MAX_GUILD_NOTES];

// Set at start-up; the first join of the run clears it.
extern uint8_t first_join_pending;

// The 96 option bytes of the client into the character's option fields, as
// the options packet stores them.
void store_client_options(player_type *p, const uint8_t *options);
// "", or the rank that goes before a name in arrival and leave lines.
const char *arrival_title(const player_type *p);
