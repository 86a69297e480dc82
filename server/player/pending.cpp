#include "player/pending.h"

int16_t step_stat_value(int value, int steps)
{
    if (steps > 0) {
        for (int i = 0; i < steps; i++)
            value += (value < 18) ? 1 : 10;
    } else if (steps < 0) {
        for (int i = 0; i < -steps; i++) {
            if (value > 27)
                value -= 10;
            else if (value > 18)
                value = 18;
            else if (value > 3)
                value--;
        }
    }
    return (int16_t)value;
}

const int16_t sanity_table[38] = {
    123, 124, 125, 126, 126, 127, 127, 128, 128, 128, 128, 129, 129, 129, 130, 130, 130, 131, 131,
    132, 132, 133, 133, 134, 134, 135, 136, 136, 137, 138, 138, 139, 140, 140, 141, 142, 142, 143,
};
