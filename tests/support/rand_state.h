#pragma once
// The random generator's whole state, for tests that give the same draws to
// a plain rule and to the code under test: taken, put back and compared.
#include "core/rand.h"

#include <algorithm>
#include <cstdint>

struct rand_state {
    uint8_t quick;
    uint32_t value;
    uint32_t table[RAND_DEG];
    uint16_t index;

    static rand_state now()
    {
        rand_state s;
        s.quick = Rand_quick;
        s.value = Rand_value;
        std::copy(Rand_table, Rand_table + RAND_DEG, s.table);
        s.index = Rand_index;
        return s;
    }
    void put() const
    {
        Rand_quick = quick;
        Rand_value = value;
        std::copy(table, table + RAND_DEG, Rand_table);
        Rand_index = index;
    }
    bool operator==(const rand_state &o) const
    {
        return quick == o.quick && value == o.value && index == o.index &&
               std::equal(table, table + RAND_DEG, o.table);
    }
};

// The generator put back as it was when this was made, at the end of a scope
// (its fields are that state).
struct rand_state_saver : rand_state {
    rand_state_saver() : rand_state(now()) {}
    rand_state_saver(const rand_state_saver &) = delete;
    rand_state_saver &operator=(const rand_state_saver &) = delete;
    ~rand_state_saver() { put(); }
};
