#include "render/AnimationTrack.h"

// The controller and sequence classes come with keyframe animation. Until they exist
// no object of theirs can be made, and a bare abstract class stands in for each.
#if __has_include("render/AnimationController.h")
#include "render/AnimationController.h"
#else
namespace render {
class AnimationController : public Object3D {};
} // namespace render
#endif

#if __has_include("render/KeyframeSequence.h")
#include "render/KeyframeSequence.h"
#else
namespace render {
class KeyframeSequence : public Object3D {};
} // namespace render
#endif

namespace render {

AnimationTrack::AnimationTrack(AnimationController* controller_, KeyframeSequence* sequence_, int property_)
    : controller(controller_), sequence(sequence_), property(property_) {}

AnimationTrack::AnimationTrack(const AnimationTrack& other) : Object3D(other), property(other.property) {
    if (other.controller)
        controller = static_cast<AnimationController*>(other.controller->duplicate());
    if (other.sequence)
        sequence = static_cast<KeyframeSequence*>(other.sequence->duplicate());
}

AnimationTrack::~AnimationTrack() {
    sequence = nullptr;
    controller = nullptr;
}

Object3D* AnimationTrack::duplicate() const { return new ("render::AnimationTrack::duplicate", 62) AnimationTrack(*this); }

int AnimationTrack::getClassReferences(core::Vector<Object3D*>* list) {
    int count = addReference(list, controller.ptr);
    return count + addReference(list, sequence.ptr);
}

} // namespace render
