#include "core/packets_out.h"

#include "core/sockbuf.h"
#include "object/tval.h"

#include <cstdio>
#include <cstring>

bool record_map_packets;
int recorded_map_packet_count;
sent_map_packet_type recorded_map_packets[RECORDED_MAP_PACKETS_MAX];

bool record_special_lines;
int recorded_special_line_count;
sent_special_line_type recorded_special_lines[RECORDED_SPECIAL_LINES_MAX];

static player_type *player_or_null(int Ind)
{
    return (Ind >= 1 && Ind < MAX_PLAYERS) ? Players_real[Ind] : nullptr;
}

static void record(int Ind, int type, int x, int y, uint8_t a, char c)
{
    if (!record_map_packets || recorded_map_packet_count >= RECORDED_MAP_PACKETS_MAX)
        return;
    sent_map_packet_type *r = &recorded_map_packets[recorded_map_packet_count++];
    *r = {Ind, type, x, y, a, c, {}};
    player_type *p = player_or_null(Ind);
    if (type != PKT_MAP_GRID && p && y >= 0 && y < SCREEN_CACHE_HGT)
        for (int i = 0; i < 80; i++)
            r->row[i] = p->screen_cache[y * SCREEN_CACHE_WID + i];
}

// Longest row packet: the type, the row number and 80 cells of two bytes.
constexpr int ROW_PACKET_MAX = 3 + 80 * 2;

// Bit 0x40 of a row cell's colour marks a run, so a colour travels in the
// six bits below it: a colour the client itself chose for its visuals, or
// any other from outside, can never turn a cell into a run and throw the
// client off the rest of the row.
constexpr uint8_t ROW_RUN_BIT = 0x40;
constexpr uint8_t ROW_COLOUR_MASK = 0x3F;

// Codes the first 80 cells of row y of the screen cache: a run of two or
// more equal cells is symbol, colour | 0x40, length; any other cell is
// symbol, colour. The length of the packet.
static int encode_row(uint8_t *out, int type, int y, const screen_cell_type *row)
{
    int n = 0;
    out[n++] = (uint8_t)type;
    out[n++] = (uint8_t)(((uint16_t)y) >> 8);
    out[n++] = (uint8_t)y;
    for (int i = 0; i < 80;) {
        uint8_t a = row[i].a & ROW_COLOUR_MASK;
        int run = 1;
        while (i + run < 80 && (row[i + run].a & ROW_COLOUR_MASK) == a && row[i + run].c == row[i].c)
            run++;
        out[n++] = (uint8_t)row[i].c;
        if (run >= 2) {
            out[n++] = (uint8_t)(a | ROW_RUN_BIT);
            out[n++] = (uint8_t)run;
        } else {
            out[n++] = a;
        }
        i += run;
    }
    return n;
}

// Either the whole packet goes into the queue or nothing does.
static int queue_bytes(sockbuf_type *q, const uint8_t *bytes, int n)
{
    if (q->size - q->len < n)
        return -1;
    return sockbuf_write(q, bytes, n);
}

static int send_row(int Ind, uint8_t type, int y)
{
    record(Ind, type, 0, y, 0, 0);
    player_type *p = player_or_null(Ind);
    if (!p || y < 0 || y >= SCREEN_CACHE_HGT)
        return 0;
    const packet_layout_type *row = server_packet_layout(type);
    sockbuf_type *q = sender_queue(Ind, row->not_ready);
    if (!q)
        return 0;
    uint8_t packet[ROW_PACKET_MAX];
    int n = encode_row(packet, type, y, &p->screen_cache[y * SCREEN_CACHE_WID]);
    if (sockbuf_type *pq = mind_link_queue(Ind, row->copy_bit))
        queue_bytes(pq, packet, n);
    return queue_bytes(q, packet, n);
}

int send_line_info(int Ind, int y)
{
    return send_row(Ind, PKT_LINE_INFO, y);
}

int send_minimap_line(int Ind, int y)
{
    return send_row(Ind, PKT_MINIMAP, y);
}

int send_map_grid(int Ind, int x, int y, uint8_t a, char c)
{
    record(Ind, PKT_MAP_GRID, x, y, a, c);
    return send_server_packet<PKT_MAP_GRID>(Ind, x, y, a, c);
}

int send_beep(int Ind)
{
    return send_server_packet<PKT_BEEP>(Ind);
}

// Packets 30 and 31 share their layout.
template <uint8_t TYPE>
static int send_item(int Ind, char label, uint8_t colour, uint16_t weight, int16_t number,
                     uint8_t tval, uint8_t sval, int16_t pval, const char *name)
{
    int16_t v = tval == TV_BOOK ? pval : 0;
    return send_server_packet<TYPE>(Ind, label, colour, weight, number, tval, sval, v,
                                    name ? name : "");
}

int send_inven(int Ind, char label, uint8_t colour, uint16_t weight, int16_t number, uint8_t tval,
               uint8_t sval, int16_t pval, const char *name)
{
    return send_item<PKT_INVEN>(Ind, label, colour, weight, number, tval, sval, pval, name);
}

int send_equip(int Ind, char label, uint8_t colour, uint16_t weight, int16_t number, uint8_t tval,
               uint8_t sval, int16_t pval, const char *name)
{
    return send_item<PKT_EQUIP>(Ind, label, colour, weight, number, tval, sval, pval, name);
}

int send_special_line(int Ind, int total, int line, uint8_t colour, const char *text)
{
    const char *t = text ? text : "";
    if (record_special_lines && recorded_special_line_count < RECORDED_SPECIAL_LINES_MAX) {
        sent_special_line_type &r = recorded_special_lines[recorded_special_line_count++];
        r.Ind = Ind;
        r.total = total;
        r.line = line;
        r.colour = colour;
        std::snprintf(r.text, sizeof r.text, "%s", t);
    }
    // The line begins with the colour code of its colour; the client has no
    // letters of its own for the last three colours.
    char buf[2 + 79 + 1];
    buf[0] = (char)0xFF;
    buf[1] = (colour >= 22 && colour <= 24) ? 'w' : color_index_to_letter(colour);
    size_t n = std::strlen(t);
    if (n > 79)
        n = 79;
    std::memcpy(buf + 2, t, n);
    buf[2 + n] = '\0';
    return send_server_packet<PKT_SPECIAL_LINE>(Ind, total, line, colour, buf);
}
