#pragma once

#include "core/Ref.h"
#include "core/Vector.h"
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

    // controller may be null: the track is then inactive. A sequence whose component
    // count does not fit the property (or, for SLERP and SQUAD, is not 4) is logged
    // as a warning, and the track never applies it.
    AnimationTrack(AnimationController* controller, KeyframeSequence* sequence, int property);
    // Duplicates the controller and the sequence, so the copy shares neither.
    AnimationTrack(const AnimationTrack& other);
    // Releases the sequence, then the controller.
    ~AnimationTrack() override;

    Object3D* duplicate() const override;

    // Whether the sequence can drive the property: a known property and
    // interpolation, at least one keyframe, and the component count the property
    // reads (4 for SLERP and SQUAD).
    static bool fits(int property, const KeyframeSequence* sequence);

    // Has a controller active at the world time and a sequence that fits.
    bool isActive(int worldTime) const;

    // Evaluates the object's tracks at the world time: the active tracks of each
    // property, in the order of the property's first track, are sampled, blended by
    // their controllers' weights and written into the object.
    static void animateTracks(Object3D* object, int worldTime);

    // out = sum of weight[k] x samples[k] over the first count samples, sized by the
    // first sample; a shorter sample adds only the components it has.
    static void blendAnimationValues(int count, const core::Vector<core::Vector<float>>& samples,
                                     const core::Vector<float>& weights, core::Vector<float>& out);

    // Writes the blended value of the property into the target; a target of no class
    // that takes the property is left alone.
    static void applyProperty(int property, Object3D* target, const core::Vector<float>& value);

    core::Ref<AnimationController> controller;
    core::Ref<KeyframeSequence> sequence;
    int property;

protected:
    // The controller, then the keyframe sequence.
    int getClassReferences(core::Vector<Object3D*>* list) override;
};

} // namespace render
