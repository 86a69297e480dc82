// The mind link between two characters (only its ending so far), and the
// bits of esp_link_flags: what of the partner's actions and display it carries.
#pragma once

#include <cstdint>

constexpr uint16_t LINK_REDRAW = 0x01;
constexpr uint16_t LINK_MOVE = 0x02;
constexpr uint16_t LINK_ACTION = 0x08;
constexpr uint16_t LINK_DIRECTION = 0x10;
constexpr uint16_t LINK_TOGGLE = 0x20;
constexpr uint16_t LINK_TELEKINESIS = 0x40;
constexpr uint16_t LINK_SILENT = 0x80;       // ends without a message

// Ends the player's mind link; with redraw his inventory, equipment and
// character sheet are refreshed.
void break_mind_link(int Ind, bool redraw);
