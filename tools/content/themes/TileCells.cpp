/*
 * Finds the two jittered points nearest to a position by testing the 5 by 5 cells around it.
 */
#include "TileCells.h"

#include <cmath>

TileCells::TileCells(unsigned int seed, int period, double jitter)
    : noise(seed), period(period), jitter(jitter) {}

TileCells::Hit TileCells::at(double u, double v) const {
    double x = u * period, y = v * period;
    int cx = static_cast<int>(std::floor(x)), cy = static_cast<int>(std::floor(y));
    Hit hit = {1e9, 1e9, 0};
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            int gx = cx + dx, gy = cy + dy;
            // The wrapped cell picks the jitter and the unwrapped one places the point, so
            // opposite edges meet: with period 8, column 8 takes column 0's jitter but its point
            // lies around 8.5.
            int wx = ((gx % period) + period) % period, wy = ((gy % period) + period) % period;
            double px = gx + 0.5 + (noise.random(wx, wy, 1) - 0.5) * jitter;
            double py = gy + 0.5 + (noise.random(wx, wy, 2) - 0.5) * jitter;
            double d = std::hypot(px - x, py - y) / period;
            if (d < hit.nearest) {
                hit.second = hit.nearest;
                hit.nearest = d;
                hit.cell = wy * period + wx;
            } else if (d < hit.second) {
                hit.second = d;
            }
        }
    return hit;
}
