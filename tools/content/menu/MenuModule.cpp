/*
 * Builds the menu's texture files from one palette. make parses the palette text once and hands it
 * read-only to six steps; each creates its own canvas, draws on it and writes one PNG, so the
 * steps share only the palette and the output. Icons come from MenuIcons and theme pictures from
 * ThemeScenery, while the world cards and the map's island are drawn here. Cell positions are
 * literal pixel coordinates, so moving a cell changes the layout that a reader of the atlas has to
 * know.
 */
#include "MenuModule.h"

#include "ContentOutput.h"
#include "MenuCanvas.h"
#include "MenuIcons.h"
#include "MenuPalette.h"
#include "ThemeScenery.h"

#include <cmath>

namespace {

// Constructed during static initialisation, which runs ContentModule's constructor with the name
// "menu" without a call from elsewhere. The language does not fix its order against globals of
// other source files.
MenuModule instance;

const double PI = 3.14159265358979323846;

using Color = MenuCanvas::Color;

Color white(double a = 1.0) {
    return {1, 1, 1, a};
}

// Level groups hold four levels; the level tiles have a row per group.
const int GROUPS = 6;
const int LEVELS_PER_GROUP = 4;
const int TILE = 64;

// A world card of the map: a framed picture of the theme with its number and name.
void worldCard(MenuCanvas& c, const MenuPalette& palette, double x, double y, double w, double h, int theme,
               const std::string& title, const std::string& badge) {
    const double inset = 2;
    x += inset;
    y += inset;
    w -= 2 * inset;
    h -= 2 * inset;
    const Color edge = MenuCanvas::rgb(0x3a2a1a);
    c.roundedRect(x, y, w, h, 12);
    c.fill(edge);
    c.roundedRect(x + 3, y + 3, w - 6, h - 6, 10);
    c.fill(MenuCanvas::rgb(0xfff8e8));
    cairo_save(c.cr());
    // A 128 x 192 cell leaves a card of 124 x 188 and a picture of 108 x 144. The clip rounds the
    // picture's corners; the scenery's own rectangular clip can only narrow it further, and the
    // restore lifts both.
    c.roundedRect(x + 8, y + 8, w - 16, h - 44, 7);
    cairo_clip(c.cr());
    ThemeScenery::draw(c, palette, theme, x + 8, y + 8, w - 16, h - 44);
    cairo_restore(c.cr());
    // cairo_clip used up the path, so it is laid again. Stroking after the restore matters,
    // because the clip would cut off the outer half of the line.
    c.roundedRect(x + 8, y + 8, w - 16, h - 44, 7);
    c.stroke(edge, 2);
    const Color label = MenuCanvas::mix(palette.theme(theme).groundDark, MenuCanvas::rgb(0x000000), 0.35);
    // Centred in the strip below the picture: on a card 188 high the picture ends at 152, the
    // cream face at 185, and the title sits at 169. A long name is shrunk to the picture's width.
    c.centredText(title, x + w / 2, y + h - 19, 17, label, white(), 0, w - 16);
    if (!badge.empty()) {
        const double bx = x + w / 2, by = y + 30, r = 19;
        cairo_new_path(c.cr());
        cairo_arc(c.cr(), bx, by, r, 0, 2 * PI);
        c.fill(edge);
        cairo_arc(c.cr(), bx, by, r - 3, 0, 2 * PI);
        c.fill(MenuCanvas::rgb(0xfff8e8));
        c.centredText(badge, bx, by + 1, 22, edge, white(), 0, 2 * r - 10);
    }
}

} // namespace

MenuModule::MenuModule() : ContentModule("menu") {}

void MenuModule::make(ContentOutput& out) {
    // A statement that cannot be read throws here, before an image is written. A missing button or
    // medal name shows up only when a step asks for it: without "back", mainmenuicons.png is
    // already written when levelSelectIcons throws.
    const MenuPalette palette = MenuPalette::parse(out.readData("menu/palette.txt"));
    mainMenuIcons(out, palette);
    levelSelectIcons(out, palette);
    levelIcons(out, palette);
    map(out, palette);
    mapBackground(out, palette);
    background(out, palette);
}

// PLAY (0, 0, 128, 64) and CREDITS (128, 0, 64, 64).
void MenuModule::mainMenuIcons(ContentOutput& out, const MenuPalette& palette) {
    MenuCanvas c(256, 64);
    MenuIcons::pill(c, palette.button("mainplay"), 0, 0, 128, 64, "PLAY");
    MenuIcons::credits(c, palette.button("credits"), 128, 0, 64);
    out.writeMedia("Misc/mainmenuicons.png", c.png(true));
}

// BACK (64, 0), bronze (128, 0), silver (192, 0), PLAY (0, 64, 128, 64), gold (128, 128),
// LOCK (0, 192); the other cells are 64 x 64.
void MenuModule::levelSelectIcons(ContentOutput& out, const MenuPalette& palette) {
    MenuCanvas c(256, 256);
    MenuIcons::back(c, palette.button("back"), 64, 0, 64);
    MenuIcons::medal(c, palette.medal("bronze"), 128, 0, 64);
    MenuIcons::medal(c, palette.medal("silver"), 192, 0, 64);
    MenuIcons::pill(c, palette.button("play"), 0, 64, 128, 64, "PLAY");
    MenuIcons::medal(c, palette.medal("gold"), 128, 128, 64);
    MenuIcons::lock(c, palette.button("lock"), 0, 192, 64, true);
    out.writeMedia("Misc/levelselecticons.png", c.png(true));
}

// One row per level group, one column per level in the group: (64 k, 64 g, 64, 64).
void MenuModule::levelIcons(ContentOutput& out, const MenuPalette& palette) {
    MenuCanvas c(TILE * LEVELS_PER_GROUP, TILE * GROUPS);
    for (int g = 0; g < GROUPS; ++g) {
        for (int k = 0; k < LEVELS_PER_GROUP; ++k) {
            // Numbers count from 1 along the rows: g = 0, k = 0 gives 1 and g = 5, k = 3 gives 24.
            const int number = g * LEVELS_PER_GROUP + k + 1;
            Color top, bottom, edge;
            // Groups 0 to 4 take the colours of themes 1 to 5. The palette has no theme 6 and
            // would throw, so the last row uses the gold colours.
            if (g < 5) {
                const MenuPalette::Theme& t = palette.theme(g + 1);
                top = MenuCanvas::mix(t.skyTop, t.skyBottom, 0.3);
                bottom = t.groundDark;
                edge = MenuCanvas::mix(t.groundDark, MenuCanvas::rgb(0x000000), 0.45);
            } else {
                top = palette.goldLight;
                bottom = palette.goldMid;
                edge = palette.goldDark;
            }
            MenuIcons::levelTile(c, top, bottom, edge, k * TILE, g * TILE, TILE, number);
        }
    }
    out.writeMedia("Misc/levelicons.png", c.png(true));
}

// The group cards (128 k, 0, 128, 192) for k = 0 to 3, FINAL (0, 192, 128, 192), BONUS
// (128, 192, 96, 128), BACK (256, 192, 64, 64) and the lock (256, 256, 64, 64).
void MenuModule::map(ContentOutput& out, const MenuPalette& palette) {
    MenuCanvas c(512, 384);
    for (int k = 0; k < 4; ++k)
        worldCard(c, palette, 128 * k, 0, 128, 192, k + 1, palette.theme(k + 1).name, std::to_string(k + 1));
    worldCard(c, palette, 0, 192, 128, 192, 5, "FINAL", "5");

    // BONUS: a golden card with a bone.
    const double x = 130, y = 194, w = 92, h = 124;
    // The card is the cell (128, 192, 96, 128) less 2 pixels on each side, the same margin that
    // worldCard and the icons keep.
    c.roundedRect(x, y, w, h, 12);
    c.fill(palette.goldDark);
    cairo_save(c.cr());
    c.roundedRect(x + 3, y + 3, w - 6, h - 6, 10);
    cairo_clip(c.cr());
    ThemeScenery::drawGolden(c, palette, x + 3, y + 3, w - 6, h - 6);
    cairo_restore(c.cr());
    // Drawn after the restore, so that the picture's clip cannot cut the lettering or its outline.
    c.centredText("BONUS", x + w / 2, y + h - 16, 17, white(), palette.goldDark, 2.5, w - 12);

    MenuIcons::back(c, palette.button("back"), 256, 192, 64);
    MenuIcons::lock(c, palette.button("lock"), 256, 256, 64, false);
    out.writeMedia("Misc/map.png", c.png(true));
}

// The map's background, stretched over the whole screen: an island in the sea with a
// dotted road past the places of the world cards.
void MenuModule::mapBackground(ContentOutput& out, const MenuPalette& palette) {
    const int W = 640, H = 360;
    MenuCanvas c(W, H);
    cairo_t* cr = c.cr();
    cairo_rectangle(cr, 0, 0, W, H);
    c.fillVertical(0, MenuCanvas::rgb(0x3a9ad8), H, MenuCanvas::rgb(0x1f6aa8));
    // Waves.
    for (int row = 0; row < 9; ++row) {
        for (int i = 0; i < 8; ++i) {
            // Odd rows shift by half a step, 43 pixels, so the waves do not stand in columns. The
            // last wave of an odd row lies at x = 655, beyond the canvas, and is cut off there.
            const double x = (i + (row % 2) * 0.5) * 86 + 10, y = 20 + row * 40;
            cairo_new_path(cr);
            cairo_arc(cr, x, y, 9, PI * 1.15, PI * 1.85);
            c.stroke(white(0.35), 2.5);
        }
    }
    // The island: sand, then grass.
    auto island = [&](double grow) {
        // Only lays the path; the caller fills it. The radius wobbles by at most a tenth, and
        // since both sines make whole turns (3 and 7) around the circle, the last point meets the
        // first without a step. grow widens the half-axes in pixels, so 6 for the sand and -8 for
        // the grass leave a beach about 14 wide.
        cairo_new_path(cr);
        const int steps = 64;
        for (int i = 0; i <= steps; ++i) {
            const double a = 2 * PI * i / steps;
            const double r = 1.0 + 0.06 * std::sin(3 * a + 0.5) + 0.04 * std::sin(7 * a + 1.3);
            const double px = W / 2 + (W * 0.47 + grow) * r * std::cos(a);
            const double py = H / 2 + (H * 0.43 + grow) * r * std::sin(a);
            if (i == 0)
                cairo_move_to(cr, px, py);
            else
                cairo_line_to(cr, px, py);
        }
        cairo_close_path(cr);
    };
    island(6);
    c.fill(MenuCanvas::rgb(0xf0d89a));
    island(-8);
    c.fillVertical(0, MenuCanvas::rgb(0x8ad060), H, MenuCanvas::rgb(0x5aa840));
    // Patches of the worlds' colours along the road.
    const double places[5][2] = {{128, 88}, {224, 267}, {320, 88}, {416, 267}, {514, 88}};
    for (int k = 0; k < 5; ++k) {
        const MenuPalette::Theme& t = palette.theme(k + 1);
        cairo_save(cr);
        cairo_translate(cr, places[k][0], places[k][1]);
        // Turns the unit circle into an ellipse 140 wide and 104 high around the place. The
        // restore comes before the fill, as the path keeps its transformed points.
        cairo_scale(cr, 70, 52);
        cairo_arc(cr, 0, 0, 1, 0, 2 * PI);
        cairo_restore(cr);
        c.fill(MenuCanvas::mix(t.ground, MenuCanvas::rgb(0x8ad060), 0.35));
    }
    // The road, dotted.
    cairo_new_path(cr);
    cairo_move_to(cr, 71, 300);
    cairo_curve_to(cr, 80, 200, 100, 120, places[0][0], places[0][1]);
    for (int k = 1; k < 5; ++k) {
        const double x0 = places[k - 1][0], y0 = places[k - 1][1], x1 = places[k][0], y1 = places[k][1];
        // Each control point lies 40 pixels in x and a tenth of the height difference from its
        // end, so the road passes the places nearly level and climbs between them. From (128, 88)
        // to (224, 267) they are about (168, 106) and (184, 249).
        cairo_curve_to(cr, x0 + 40, y0 + (y1 - y0) * 0.1, x1 - 40, y1 - (y1 - y0) * 0.1, x1, y1);
    }
    // A dash of 0.1 has almost no length, so its look depends on the line cap: round caps turn
    // each dash into a dot as wide as the line, one every 11.1 pixels.
    const double dash[2] = {0.1, 11};
    cairo_set_dash(cr, dash, 2, 0);
    c.stroke(MenuCanvas::rgb(0xfff4d0), 6);
    // The dash pattern stays on the context until it is changed, so it is cleared for later
    // strokes.
    cairo_set_dash(cr, nullptr, 0, 0);
    // Trees along the shore.
    const double trees[8][2] = {{60, 160},  {90, 215},  {175, 170}, {275, 195},
                                {370, 165}, {470, 200}, {575, 180}, {560, 270}};
    for (const auto& p : trees) {
        cairo_new_path(cr);
        cairo_arc(cr, p[0], p[1], 9, 0, 2 * PI);
        c.fill(MenuCanvas::rgb(0x3f8f2f));
        cairo_arc(cr, p[0] - 3, p[1] - 3, 4, 0, 2 * PI);
        c.fill(MenuCanvas::rgb(0x6cc24a));
    }
    out.writeMedia("Misc/map_background.png", c.png(false));
}

// A column of 480 x 320 pictures: themes 1 to 5 at y = 320 k, the golden-bone picture
// at y = 1600. Each middle carries a darker panel behind the level selection's times.
void MenuModule::background(ContentOutput& out, const MenuPalette& palette) {
    const int W = 480, H = 320;
    MenuCanvas c(W, H * 6);
    for (int k = 0; k < 5; ++k) {
        // Relies on draw clipping to its own 480 x 320 row: the sky starts 10 units above the
        // stage and would otherwise paint over the foot of the picture before it.
        ThemeScenery::draw(c, palette, k + 1, 0, H * k, W, H);
        c.roundedRect(160, H * k + 62, 200, 200, 18);
        c.fill(MenuCanvas::rgb(0x000000, 0.32));
    }
    ThemeScenery::drawGolden(c, palette, 0, H * 5, W, H);
    // The panel has the same place in each row, x 160 to 360 and y 62 to 262 from the row's top.
    // Change it here and in the loop together.
    c.roundedRect(160, H * 5 + 62, 200, 200, 18);
    c.fill(MenuCanvas::rgb(0x3a2000, 0.55));
    out.writeMedia("Misc/Background.png", c.png(false));
}
