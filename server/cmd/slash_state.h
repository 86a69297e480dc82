// What the slash commands of one line share: the parse state that the parser
// builds and the command groups read.
#pragma once

#include "world/worldpos.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct player_type;

// The copies of the line that commands read at fixed positions hold this much.
constexpr size_t SLASH_COPY_LEN = 79;
constexpr int SLASH_MAX_ARGS = 8;

// What every command of one line sees; it lives for that line only.
struct slash_state {
    int Ind;
    player_type *p;
    std::string line;              // the line itself; the word split writes into it
    char copy[SLASH_COPY_LEN + 1]; // the line as received, cut to 79 characters
    char rest[SLASH_COPY_LEN + 1]; // the text after the first blank, cut likewise
    const char *pos;               // the line from its first blank on, or null
    const char *words[SLASH_MAX_ARGS + 1];
    int argc;
    int32_t argnum;
    bool is_admin;
    worldpos wpos;
    int action_cost;
};

// The commands open to every player; true when one of them took the line.
bool run_player_slash_command(slash_state &st);
