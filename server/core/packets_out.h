// Packets to the client (only the item list senders the pack uses so far).
#pragma once

#include <cstdint>

// One pack slot (packet 30) or equipment slot (packet 31): label, colour,
// total weight, count, tval, sval, a book's pval and the name. The bytes
// queued, -1 when the queue is full, 0 when nothing was sent.
int send_inven(int Ind, char label, uint8_t colour, uint16_t weight, int16_t number, uint8_t tval,
               uint8_t sval, int16_t pval, const char *name);
int send_equip(int Ind, char label, uint8_t colour, uint16_t weight, int16_t number, uint8_t tval,
               uint8_t sval, int16_t pval, const char *name);
