// Server-to-client packets of the map, the pack, the text screens and the
// page beep. They share the shape of every sender (core/server_packets.h):
// the bytes queued, -1 when the reliable queue is full, 0 when nothing was
// sent because the connection does not play.
#pragma once

#include "core/server_packets.h"
#include "player/player.h"

// Row of the screen cache (packet 41): the first 80 cells of row y, runs of
// equal cells coded as symbol, colour | 0x40, length.
int send_line_info(int Ind, int y);
// One grid relative to the panel (packet 47). Logs nothing when the
// connection does not play: the map is drawn again on entry anyway.
int send_map_grid(int Ind, int x, int y, uint8_t a, char c);
// Row of the overview map (packet 55), coded as packet 41.
int send_minimap_line(int Ind, int y);

// What the map senders were asked to send, kept while recording is on, so
// the display can be checked without a connection.
struct sent_map_packet_type {
    int Ind;
    int type;       // PKT_LINE_INFO, PKT_MAP_GRID or PKT_MINIMAP
    int x, y;
    uint8_t a;
    char c;
    screen_cell_type row[80];   // the cached row of packets 41 and 55
};
extern bool record_map_packets;
extern int recorded_map_packet_count;
constexpr int RECORDED_MAP_PACKETS_MAX = 4096;
extern sent_map_packet_type recorded_map_packets[RECORDED_MAP_PACKETS_MAX];

// The page beep (packet 161).
int send_beep(int Ind);

// One pack slot (packet 30) or equipment slot (packet 31): label, colour,
// total weight, count, tval, sval, a book's pval (sent only for tval 111)
// and the name.
int send_inven(int Ind, char label, uint8_t colour, uint16_t weight, int16_t number, uint8_t tval,
               uint8_t sval, int16_t pval, const char *name);
int send_equip(int Ind, char label, uint8_t colour, uint16_t weight, int16_t number, uint8_t tval,
               uint8_t sval, int16_t pval, const char *name);

// One line of a text being shown (packet 64): the text's line count, the
// line's place on the page, its colour and text (cut to 79 characters, after
// the colour code made of the colour). Recorded like the map packets while
// record_special_lines is on.
int send_special_line(int Ind, int total, int line, uint8_t colour, const char *text);
struct sent_special_line_type {
    int Ind;
    int total, line;
    uint8_t colour;
    char text[80];
};
constexpr int RECORDED_SPECIAL_LINES_MAX = 64;
extern bool record_special_lines;
extern int recorded_special_line_count;
extern sent_special_line_type recorded_special_lines[RECORDED_SPECIAL_LINES_MAX];
