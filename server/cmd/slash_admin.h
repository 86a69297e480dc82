// The administrators' slash commands: the words tested after the gate of the
// parser, for a player with admin_wiz or admin_dm set.
#pragma once

#include "cmd/slash_state.h"

// Runs the administrator's command of the line. False when no command took
// it (the parser then shows the command list); a few commands show their
// usage and return false so that the list follows it.
bool run_admin_slash_command(slash_state &st);

// The level the administrator's command acts on when its arguments name one:
// one number is a floor of his own sector (in feet with his depth_in_feet
// option), two a surface sector, three a floor of that sector; none, or
// more than three, his own level. False when the numbers name no sector of
// the world (a negative one among them) or a depth outside the 16-bit range.
bool admin_target_level(const slash_state &st, worldpos *target);
