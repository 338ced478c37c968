#pragma once

#include "MeshBuilder.h"

#include "core/Ref.h"
#include "render/Appearance.h"
#include "render/Image2D.h"
#include "slm/mat4.h"

namespace render {
class Graphics3D;
}

namespace scenes {

// The props of the title and ending scenes and the one texture they share: a grass
// top, a block side and a table of flat colours.
class PropKit {
public:
    enum Colour {
        BONE,
        GOLD,
        GOLD_DARK,
        RED,
        ORANGE,
        YELLOW,
        GREEN,
        BLUE,
        PURPLE,
        PINK,
        WHITE,
        DARK,
        WOOD,
        GREY,
        SKY,
        TEAL,
        HAZE,
        HILL,
        TREE,
        CLOUD,
        COLOUR_COUNT
    };

    static core::Ref<render::Appearance> appearance(render::Graphics3D* graphics);

    // Every vertex from first on takes the flat colour.
    static void paint(MeshBuilder& b, int first, int colour);

    // A block of level ground: grass on top, earth with a grass fringe on the sides.
    static void block(MeshBuilder& b, const slm::vec3& min, const slm::vec3& max);
    // A dog's bone treat lying along x, about 0.5 long, centred on the placement.
    static void bone(MeshBuilder& b, const slm::mat4& place, int colour);
    // A thick stroke from p to q in the placement's XY plane with round ends,
    // depth along z.
    static void stroke(MeshBuilder& b, const slm::mat4& place, float px, float py, float qx, float qy,
                       float width, float depth, int colour);

    // Far scenery around a centre: a band of hills of the colour whose top edge waves
    // between base and base + height, facing the centre, trees along its top when
    // trees is set.
    static void hills(MeshBuilder& b, const slm::vec3& centre, float radius, float base, float height,
                      int waves, float phase, int colour, bool trees);
    // A flat cloud of a few puffs, facing +z.
    static void cloud(MeshBuilder& b, const slm::vec3& at, float size);
    // The appearance of far scenery: mostly its own light.
    static core::Ref<render::Appearance> sceneryAppearance(render::Appearance* props);

private:
    static core::Ref<render::Image2D> atlas();
};

} // namespace scenes
