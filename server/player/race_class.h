// The built-in race and class tables (the parts the login and the setup data
// use): each race's and class's title and stat adjustments, and for a race the
// mask of classes offered for it. A null title ends each table.
#pragma once

#include <cstdint>

constexpr int MAX_RACES = 16;
constexpr int MAX_CLASSES = 13;

struct player_race_type {
    const char *title;
    int16_t r_adj[6];   // STR INT WIS DEX CON CHR
    uint32_t choice;    // bit n: class n is offered for this race
};

struct player_class_type {
    const char *title;
    int16_t c_adj[6];
};

extern const player_race_type race_table[MAX_RACES];
extern const player_class_type class_table[MAX_CLASSES];
