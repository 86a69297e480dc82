// The process-wide random number generator: a 63-word additive table for
// ordinary play and a one-word linear congruential "quick" mode for everything
// that must come out the same from the same seed. Bit-exact by design.
#pragma once

#include <cstdint>

constexpr int RAND_DEG = 63;

extern uint8_t Rand_quick;
extern uint32_t Rand_value;
extern uint32_t Rand_table[RAND_DEG];
extern uint16_t Rand_index;
extern const int16_t normal_cdf_table[256];

void rand_seed_table(uint32_t seed);
int32_t rand_int(int32_t n);
int16_t rand_normal(int16_t mean, int32_t deviation);
int32_t damroll(int32_t num, int32_t sides);
int32_t maxroll(int32_t num, int32_t sides);

int32_t randint(int32_t n);
int32_t rand_range(int32_t a, int32_t b);
int32_t rand_spread(int32_t a, int32_t d);
int32_t magik(int32_t p);

// Switches to quick mode seeded with `seed` for the life of the guard and puts
// back the previous mode and quick state when it goes out of scope, so seeded
// generation never disturbs the table sequence.
struct rand_quick_guard {
    uint8_t saved_quick;
    uint32_t saved_value;
    explicit rand_quick_guard(uint32_t seed);
    ~rand_quick_guard();
    rand_quick_guard(const rand_quick_guard &) = delete;
    rand_quick_guard &operator=(const rand_quick_guard &) = delete;
};
