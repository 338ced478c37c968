#include "StripPainter.h"

#include "TileNoise.h"

#include <cmath>

namespace {

using Color = TextureCanvas::Color;

double clamp01(double v) {
    return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
}

} // namespace

void StripPainter::paint(TextureCanvas& strip, const TextureCanvas& top, const TextureCanvas& side,
                         const ThemePalette::Theme& theme, unsigned int seed) {
    TileNoise noise(seed);
    const std::string& style = theme.top.style;
    const bool grass = style == "grass";
    const bool snow = style == "snow";
    const bool plate = style == "plate";
    const double w = strip.width(), h = strip.height();
    strip.fill([&](double px, double py) {
        const double s = px / w, t = py / h;
        // Where the texel lies on a block: x across the cell, 0 to 100.
        const double x = std::fmod(s, 0.5) * 200.0;
        const double u = x / 100.0;
        // How far the top's fringe hangs over the face, in units below the lip.
        double hang = 0.0;
        if (grass)
            hang = 4.0 + 9.0 * noise.fractal(u, 0.25, 8, 3) + 7.0 * std::pow(noise.value(u, 0.75, 40), 3.0);
        else if (snow)
            hang = 3.0 + 5.0 * noise.fractal(u, 0.25, 6, 2) + 22.0 * std::pow(noise.value(u, 0.75, 12), 6.0);
        else if (style == "sand")
            hang = 2.0 + 6.0 * noise.fractal(u, 0.25, 5, 3);
        else if (plate)
            hang = 6.0;

        if (t < 0.4) {
            // The top, z = 100 down to 20.
            const double z = 100.0 - 200.0 * t;
            return top.sample(x / 100.0 * top.width(), z / 100.0 * top.height());
        }
        if (t < 0.6) {
            // The lip, from the top's edge (z = 20) round to the face (z = 0).
            const double k = (t - 0.4) / 0.2;
            const double z = 20.0 - 20.0 * k;
            Color color = top.sample(x / 100.0 * top.width(), z / 100.0 * top.height());
            if (plate) {
                // A bright bevel between two dark seams.
                double light = k < 0.12 || k > 0.88 ? 0.55 : 1.05 + 0.25 * std::sin(k * 3.14159);
                return TextureCanvas::shade(color, light);
            }
            // Lit on its upper half, turning away from the light below.
            return TextureCanvas::shade(color, 1.08 - (snow ? 0.12 : 0.3) * k * k);
        }
        // The face, y = 80 down to -1.
        const double below = (t - 0.6) / 0.4 * 81.0;
        const double y = 80.0 - below;
        Color face = side.sample(x / 100.0 * side.width(), (100.0 - y) / 100.0 * side.height());
        if (plate) {
            // Black and yellow warning stripes along the edge.
            if (below < hang) {
                double stripe = std::fmod(x + below + 1000.0, 12.5);
                return stripe < 6.25 ? theme.accent[0] : theme.accent[1];
            }
            if (below < hang + 1.5)
                return TextureCanvas::shade(face, 0.55);
            return face;
        }
        if (below < hang) {
            // The top's fringe over the face, darker as it hangs lower.
            Color fringe = top.sample(x / 100.0 * top.width() * 1.0, (5.0 + below) / 100.0 * top.height());
            return TextureCanvas::shade(fringe, (snow ? 0.95 : 0.78) - 0.2 * below / (hang + 1.0));
        }
        // The fringe's shadow on the face.
        double shadow = clamp01((below - hang) / 6.0);
        return TextureCanvas::shade(face, 0.65 + 0.35 * shadow);
    });
}
