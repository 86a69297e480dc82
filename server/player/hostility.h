// Hostility between players and the ignore lists. Player against player
// fighting is opt-in: a player declares hostility towards another player or a
// whole party, and the combat and targeting code asks is_hostile_to. The
// server's rules (use_pk_rules) decide who may declare it: 0 anybody, 1 only
// after the "/pkill" wish and its countdown, 2 only players whose account has
// the player-fight exception 1. The ignore list holds the players and parties
// whose chat a player does not want to hear; a second list the players of
// other servers he ignores.
#pragma once

#include <cstdint>

// One node of a character's hostility list (and of his ignore list). A node
// covers a player when its id is his character id, or when it is minus his
// party's number (parties 1 to 511 only: a node never covers a player
// without a party).
struct hostile_type {
    int32_t id;             // above 0 a character id; below 0 minus a party number
    hostile_type *next;
};

// One ignored player of another server.
struct remote_ignore_type {
    int32_t id;             // his character id on his server
    int16_t server;         // his server's number
    remote_ignore_type *next;
};

// Releases every node of the list and leaves it empty.
void free_hostile_list(hostile_type **head);
void free_remote_ignore_list(remote_ignore_type **head);

// Whether the node id covers the character of this id and party.
bool hostile_node_covers(int32_t node_id, int32_t id, int party);

// Whether the player at Ind counts the player at other as hostile.
bool is_hostile_to(int Ind, int other);
// Whether the player at Ind ignores the player at other.
bool ignores_player(int Ind, int other);

// The party commands 5 and 6. declare_hostility: 1 when a node was added;
// drop_hostility: 1 when a node was removed. Refusals are told the player
// and give 0.
int declare_hostility(int Ind, const char *name);
int drop_hostility(int Ind, const char *name);

// The "/ignore" command: text is a name (a player or a party in play) or
// "name@server" for a player of another server. Adds the target to the
// ignore list, or takes it off when it is there already. False, with a
// message, when nothing changed.
bool toggle_ignore(int Ind, const char *text);

// Switches the player's wish to kill other players on or off ("/pkill" and
// the server's own switches); countdown is the number of the player's turns
// until the wish takes effect. Under any rule but 1 it only tells the player
// that it is not available and clears the wish. Switching it off empties the
// hostility list.
void toggle_pkill(int Ind, int countdown);

// Takes every node naming the party out of the hostility and ignore lists of
// the players in play (the party was disbanded; its number may come back as
// somebody else's party).
void forget_party_nodes(int party);
