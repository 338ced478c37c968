#pragma once

#include "core/Ref.h"
#include "render/Object3D.h"

namespace render {

class AnimationController;
class KeyframeSequence;

// Binds a keyframe sequence and a controller to one animatable property of the
// object that holds the track.
class AnimationTrack : public Object3D {
public:
    enum Property {
        ALPHA = 256,
        AMBIENT_COLOR = 257,
        COLOR = 258,
        CROP = 259,
        DENSITY = 260,
        DIFFUSE_COLOR = 261,
        EMISSIVE_COLOR = 262,
        FAR_DISTANCE = 263,
        FIELD_OF_VIEW = 264,
        INTENSITY = 265,
        MORPH_WEIGHTS = 266,
        NEAR_DISTANCE = 267,
        ORIENTATION = 268,
        PICKABILITY = 269,
        SCALE = 270,
        SHININESS = 271,
        SPECULAR_COLOR = 272,
        SPOT_ANGLE = 273,
        SPOT_EXPONENT = 274,
        TRANSLATION = 275,
        VISIBILITY = 276
    };

    // controller may be null: the track is then inactive.
    AnimationTrack(AnimationController* controller, KeyframeSequence* sequence, int property);
    // Duplicates the controller and the sequence, so the copy shares neither.
    AnimationTrack(const AnimationTrack& other);
    // Releases the sequence, then the controller.
    ~AnimationTrack() override;

    Object3D* duplicate() const override;

    core::Ref<AnimationController> controller;
    core::Ref<KeyframeSequence> sequence;
    int property;

protected:
    // The controller, then the keyframe sequence.
    int getClassReferences(core::Vector<Object3D*>* list) override;
};

} // namespace render
