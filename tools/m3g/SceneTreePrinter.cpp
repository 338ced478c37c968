/*
 * Renders loaded scene objects as indented text with a depth-first walk from each root. An
 * object's own line comes first, then its animation tracks, then a skinned mesh's skeleton and a
 * group's children, which go through the same recursive function at a greater depth. Types are
 * told apart at run time by casts, and the order of those tests decides the name printed. Nothing
 * is remembered between objects, so one reached by two paths is printed at both places.
 */
#include "m3g/SceneTreePrinter.h"

#include "core/String.h"
#include "render/AnimationController.h"
#include "render/AnimationTrack.h"
#include "render/Appearance.h"
#include "render/Background.h"
#include "render/Camera.h"
#include "render/CompositingMode.h"
#include "render/Fog.h"
#include "render/Group.h"
#include "render/Image2D.h"
#include "render/KeyframeSequence.h"
#include "render/Light.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/MorphingMesh.h"
#include "render/PolygonMode.h"
#include "render/SkinnedMesh.h"
#include "render/Sprite3D.h"
#include "render/Texture2D.h"
#include "render/TriangleListArray.h"
#include "render/TriangleStripArray.h"
#include "render/VertexArray.h"
#include "render/VertexBuffer.h"
#include "render/World.h"

#include <sstream>

namespace m3g {

namespace {

// True for T and for everything derived from it, so a test for a base class has to come after the
// tests for its subclasses. A null pointer gives false.
template <class T> bool is(render::Object3D* object) {
    return dynamic_cast<T*>(object) != nullptr;
}

// Depth is in levels of two spaces, so depth 3 indents by six. The object must not be null, since
// it is used without a check; the callers filter nulls out.
void printObject(std::ostringstream& out, render::Object3D* object, int depth) {
    std::string indent(static_cast<size_t>(depth) * 2, ' ');
    out << indent << SceneTreePrinter::className(object) << " id=" << object->getUserID() << " name=\""
        << object->getName().c_str() << "\"";
    // Separate tests, not a chain with className: they append to the line already begun, so
    // derived meshes get the counts too. A mesh without a vertex buffer shows vertices=0.
    if (render::Mesh* mesh = dynamic_cast<render::Mesh*>(object))
        out << " submeshes=" << mesh->getSubmeshCount()
            << " vertices=" << (mesh->vertexBuffer ? mesh->vertexBuffer->getVertexCount() : 0);
    if (render::Image2D* image = dynamic_cast<render::Image2D*>(object))
        out << " format=" << image->format << " size=" << image->width << "x" << image->height;
    out << "\n";
    for (int i = 0; i < object->getAnimationTrackCount(); ++i) {
        render::AnimationTrack* track = object->getAnimationTrack(i);
        // Null for a property code outside the known range, in which case the bare number is
        // printed instead. An empty track slot still gets its line, as "track 0".
        const char* property = track ? SceneTreePrinter::propertyName(track->property) : nullptr;
        out << indent << "  track ";
        if (property)
            out << property;
        else
            out << (track ? track->property : 0);
        if (track && track->sequence)
            out << " keyframes=" << track->sequence->getKeyframeCount()
                << " components=" << track->sequence->componentCount;
        out << "\n";
    }
    // The label takes the level below the mesh, so the skeleton goes two levels down: for a mesh
    // at depth 1 the mesh has two spaces, the label four and the skeleton six.
    if (render::SkinnedMesh* skinned = dynamic_cast<render::SkinnedMesh*>(object)) {
        if (skinned->skeleton) {
            out << indent << "  skeleton\n";
            printObject(out, skinned->skeleton, depth + 2);
        }
    }
    if (render::Group* group = dynamic_cast<render::Group*>(object))
        for (int i = 0; i < group->getChildCount(); ++i)
            if (render::Node* child = group->getChild(i))
                printObject(out, child, depth + 1);
}

} // namespace

// Null roots are skipped and leave no line; no roots at all give an empty string.
std::string SceneTreePrinter::print(const core::Vector<core::Ref<render::Object3D>>& roots) {
    std::ostringstream out;
    for (int i = 0; i < roots.size; ++i)
        if (roots[i])
            printObject(out, roots[i], 0);
    return out.str();
}

// The first match wins, hence World before Group, and SkinnedMesh and MorphingMesh before Mesh. A
// new subclass must be tested above its base or it is reported as the base. What no test accepts,
// null included, falls through to the plain Object3D name.
const char* SceneTreePrinter::className(render::Object3D* object) {
    using namespace render;
    if (is<World>(object))
        return "render::World";
    if (is<Group>(object))
        return "render::Group";
    if (is<SkinnedMesh>(object))
        return "render::SkinnedMesh";
    if (is<MorphingMesh>(object))
        return "render::MorphingMesh";
    if (is<Mesh>(object))
        return "render::Mesh";
    if (is<Camera>(object))
        return "render::Camera";
    if (is<Light>(object))
        return "render::Light";
    if (is<Sprite3D>(object))
        return "render::Sprite3D";
    if (is<Texture2D>(object))
        return "render::Texture2D";
    if (is<Image2D>(object))
        return "render::Image2D";
    if (is<Appearance>(object))
        return "render::Appearance";
    if (is<Background>(object))
        return "render::Background";
    if (is<CompositingMode>(object))
        return "render::CompositingMode";
    if (is<Fog>(object))
        return "render::Fog";
    if (is<Material>(object))
        return "render::Material";
    if (is<PolygonMode>(object))
        return "render::PolygonMode";
    if (is<TriangleListArray>(object))
        return "render::TriangleListArray";
    if (is<TriangleStripArray>(object))
        return "render::TriangleStripArray";
    if (is<VertexArray>(object))
        return "render::VertexArray";
    if (is<VertexBuffer>(object))
        return "render::VertexBuffer";
    if (is<AnimationController>(object))
        return "render::AnimationController";
    if (is<AnimationTrack>(object))
        return "render::AnimationTrack";
    if (is<KeyframeSequence>(object))
        return "render::KeyframeSequence";
    return "render::Object3D";
}

const char* SceneTreePrinter::propertyName(int property) {
    // Indexed by the distance from ALPHA, so the order must follow the property codes without
    // gaps: 275 - 256 = 19 gives "TRANSLATION". A new property needs its entry here and a wider
    // range check below.
    static const char* const names[] = {
        "ALPHA",          "AMBIENT_COLOR", "COLOR",         "CROP",      "DENSITY",        "DIFFUSE_COLOR",
        "EMISSIVE_COLOR", "FAR_DISTANCE",  "FIELD_OF_VIEW", "INTENSITY", "MORPH_WEIGHTS",  "NEAR_DISTANCE",
        "ORIENTATION",    "PICKABILITY",   "SCALE",         "SHININESS", "SPECULAR_COLOR", "SPOT_ANGLE",
        "SPOT_EXPONENT",  "TRANSLATION",   "VISIBILITY"};
    if (property < render::AnimationTrack::ALPHA || property > render::AnimationTrack::VISIBILITY)
        return nullptr;
    return names[property - render::AnimationTrack::ALPHA];
}

} // namespace m3g
