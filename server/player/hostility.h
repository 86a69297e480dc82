// Hostility between players (only the entry the login code calls so far).
#pragma once

// Switches the player's wish to kill other players.
void toggle_pkill(int Ind, int delay);

#include <cstdint>

// One node of a character's hostility list (and of his ignore list).
struct hostile_type {
    int32_t id;             // above 0 a character id; 0 or below minus a party number
    hostile_type *next;
};

// Releases every node of the list and leaves it empty.
void free_hostile_list(hostile_type **head);

// Whether the player counts the other as hostile.
bool is_hostile_to(int Ind, int other);
