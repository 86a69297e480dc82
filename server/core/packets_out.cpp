#include "core/packets_out.h"

#include <cstdio>

bool record_map_packets;
int recorded_map_packet_count;
sent_map_packet_type recorded_map_packets[RECORDED_MAP_PACKETS_MAX];

static void record(int Ind, int type, int x, int y, uint8_t a, char c)
{
    if (!record_map_packets || recorded_map_packet_count >= RECORDED_MAP_PACKETS_MAX)
        return;
    sent_map_packet_type *r = &recorded_map_packets[recorded_map_packet_count++];
    *r = {Ind, type, x, y, a, c, {}};
    player_type *p = (Ind >= 1 && Ind < MAX_PLAYERS) ? Players_real[Ind] : nullptr;
    if (type != 47 && p && y >= 0 && y < SCREEN_CACHE_HGT)
        for (int i = 0; i < 80; i++)
            r->row[i] = p->screen_cache[y * SCREEN_CACHE_WID + i];
}

// The connection layer sends these; until it exists nothing leaves, so every
// sender reports that nothing was queued.
int send_line_info(int Ind, int y)
{
    record(Ind, 41, 0, y, 0, 0);
    return 0;
}

int send_map_grid(int Ind, int x, int y, uint8_t a, char c)
{
    record(Ind, 47, x, y, a, c);
    return 0;
}

int send_minimap_line(int Ind, int y)
{
    record(Ind, 55, 0, y, 0, 0);
    return 0;
}

int send_beep(int Ind)
{
    (void)Ind;
    return 0;
}

// The connection layer queues these; until it exists nothing is sent.
int send_inven(int Ind, char label, uint8_t colour, uint16_t weight, int16_t number, uint8_t tval,
               uint8_t sval, int16_t pval, const char *name)
{
    (void)Ind, (void)label, (void)colour, (void)weight, (void)number, (void)tval, (void)sval;
    (void)pval, (void)name;
    return 0;
}

int send_equip(int Ind, char label, uint8_t colour, uint16_t weight, int16_t number, uint8_t tval,
               uint8_t sval, int16_t pval, const char *name)
{
    (void)Ind, (void)label, (void)colour, (void)weight, (void)number, (void)tval, (void)sval;
    (void)pval, (void)name;
    return 0;
}

bool record_special_lines;
int recorded_special_line_count;
sent_special_line_type recorded_special_lines[RECORDED_SPECIAL_LINES_MAX];

// The connection layer queues these; until it exists nothing is sent.
int send_special_line(int Ind, int total, int line, uint8_t colour, const char *text)
{
    if (record_special_lines && recorded_special_line_count < RECORDED_SPECIAL_LINES_MAX) {
        sent_special_line_type &r = recorded_special_lines[recorded_special_line_count++];
        r.Ind = Ind;
        r.total = total;
        r.line = line;
        r.colour = colour;
        std::snprintf(r.text, sizeof r.text, "%s", text);
    }
    return 0;
}
