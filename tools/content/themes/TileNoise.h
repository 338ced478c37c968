#pragma once

// Value noise that repeats: random values on a lattice of period cells across a
// square of side 1, smoothly interpolated, so noise(u + 1, v) = noise(u, v + 1) =
// noise(u, v). The values come from a hash of the seed and the lattice point, the
// same on every run.
class TileNoise {
public:
    explicit TileNoise(unsigned int seed) : seed(seed) {}

    // In 0 to 1, with period cells on both axes.
    double value(double u, double v, int period) const;
    // Octaves of value from period upwards, each twice as fine and half as strong;
    // in 0 to 1.
    double fractal(double u, double v, int period, int octaves) const;
    // The hash of three integers and the seed, in 0 to 1.
    double random(int a, int b, int c) const;

private:
    unsigned int seed;
};

// A small deterministic random sequence for placing shapes.
class TileRandom {
public:
    explicit TileRandom(unsigned int seed) : state(seed * 2654435761u + 0x9E3779B9u) {}
    // In 0 to 1.
    double next();
    // In lo to hi.
    double range(double lo, double hi) { return lo + (hi - lo) * next(); }

private:
    unsigned int state;
};
