/*
 * Builds repeating noise from an integer hash: lattice points are wrapped, hashed to values and
 * blended, and octaves of that are averaged. A separate shift-and-xor sequence gives successive
 * random numbers.
 */
#include "TileNoise.h"

#include <cmath>

namespace {

unsigned int hash(unsigned int x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

int wrap(int v, int n) {
    int r = v % n;
    return r < 0 ? r + n : r;
}

double smooth(double t) {
    return t * t * t * (t * (t * 6.0 - 15.0) + 10.0);
}

} // namespace

double TileNoise::random(int a, int b, int c) const {
    unsigned int h =
        hash(seed ^ hash(static_cast<unsigned int>(a) ^
                         hash(static_cast<unsigned int>(b) ^ hash(static_cast<unsigned int>(c)))));
    // The top 24 bits divided by 2^24 give 0 up to just below 1.
    return (h >> 8) / 16777216.0;
}

double TileNoise::value(double u, double v, int period) const {
    double x = u * period, y = v * period;
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    double fx = smooth(x - x0), fy = smooth(y - y0);
    int xa = wrap(x0, period), xb = wrap(x0 + 1, period);
    int ya = wrap(y0, period), yb = wrap(y0 + 1, period);
    // The period is hashed too, so octaves of different periods get unrelated values at the same
    // lattice point.
    double a = random(xa, ya, period), b = random(xb, ya, period);
    double c = random(xa, yb, period), d = random(xb, yb, period);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

double TileNoise::fractal(double u, double v, int period, int octaves) const {
    double sum = 0.0, weight = 0.0, amplitude = 1.0;
    for (int o = 0; o < octaves; ++o) {
        sum += value(u, v, period << o) * amplitude;
        weight += amplitude;
        amplitude *= 0.5;
    }
    // Dividing by the weights, 1.75 for three octaves, keeps the result in range; octaves must be
    // at least 1.
    return sum / weight;
}

double TileRandom::next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return (state >> 8) / 16777216.0;
}
