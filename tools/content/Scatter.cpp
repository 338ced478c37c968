/*
 * Steps a 32-bit state modulo 2^32 and returns its upper 24 bits divided by 2^24, so the result
 * can be 0 but stays below 1.
 */
#include "Scatter.h"

double Scatter::next() {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) / 16777216.0;
}
