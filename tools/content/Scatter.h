#pragma once

#include <cstdint>

// Scatter positions that are the same on every run: a linear congruential sequence of
// numbers from 0 to 1.
class Scatter {
public:
    explicit Scatter(uint32_t seed) : state(seed) {}
    double next();

private:
    uint32_t state;
};
