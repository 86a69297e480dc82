#include "core/packets_out.h"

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
