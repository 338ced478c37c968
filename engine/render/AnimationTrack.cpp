/*
 * Turns keyframes into property values on an object for a given world time. animateTracks groups
 * the object's tracks by property, samples those that pass isActive, sums them by weight in
 * blendAnimationValues and hands the result to applyProperty, which finds the target's class with
 * dynamic_cast. The intermediate results live in scratch vectors on the object itself, so one
 * object must not be animated by two threads at once. fits is the gate: sampling relies on the
 * sizes it has checked.
 */
#include "render/AnimationTrack.h"

#include "core/Debug.h"
#include "render/AnimationController.h"
#include "render/ArithmeticException.h"
#include "render/Background.h"
#include "render/Camera.h"
#include "render/Fog.h"
#include "render/KeyframeSequence.h"
#include "render/Light.h"
#include "render/Material.h"
#include "render/Node.h"
#include "render/Sprite3D.h"
#include "render/Texture2D.h"
#include "render/VertexBuffer.h"
#include "slm/quat.h"

#include <cfloat>
#include <climits>
#include <cmath>

namespace render {

namespace {

// The negated test catches NaN, for which value < low would be false: 7 in 0 to 5 gives 5, NaN
// gives 0.
float clampTo(float value, float low, float high) {
    if (!(value >= low)) // NaN too
        return low;
    return value > high ? high : value;
}

// Integer part of value, toward zero, kept within the int range.
int truncated(float value) {
    // NaN and values outside int are sorted out first, since casting them is undefined behaviour.
    // The upper constant becomes 2147483648 as a float, so its test catches every float too large
    // for int.
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0f)
        return INT_MAX;
    if (value <= -2147483648.0f)
        return INT_MIN;
    return static_cast<int>(value);
}

// Position from b[0] and b[1], and with four components the size from b[2] and b[3].
void applyCrop(const core::Vector<float>& b, int& x, int& y, int& width, int& height) {
    // Half is added before the truncation, so a positive value rounds to the nearest: 12.6 becomes
    // 13.1, then 13.
    x = truncated(b[0] + 0.5f);
    y = truncated(b[1] + 0.5f);
    if (b.size >= 4) {
        width = truncated(b[2] + 0.5f);
        height = truncated(b[3] + 0.5f);
    }
}

// Clamping first keeps a channel from spilling into its neighbour when packed. The fraction is
// dropped: 0.5 x 255 = 127.5 gives 127.
unsigned int colorByte(float value) {
    return static_cast<unsigned int>(clampTo(value, 0.0f, 1.0f) * 255.0f);
}

// Gives 0xRRGGBB with a zero top byte: (1, 0.5, 0) becomes 0xFF7F00. Callers must check for three
// components first.
unsigned int packedRGB(const core::Vector<float>& v) {
    return colorByte(v[0]) << 16 | colorByte(v[1]) << 8 | colorByte(v[2]);
}

// Sets the camera's projection; near and far that cannot be projected keep the
// camera as it was.
template <class SetProjection> void changeProjection(Camera* camera, SetProjection set) {
    // Saved before set() runs, so that anything it wrote to these fields before throwing is
    // undone. Other exception types pass through without this.
    float fovy = camera->fovy;
    float aspectRatio = camera->aspectRatio;
    float nearPlane = camera->nearPlane;
    float farPlane = camera->farPlane;
    int type = camera->projectionType;
    try {
        set();
    } catch (const ArithmeticException&) {
        camera->fovy = fovy;
        camera->aspectRatio = aspectRatio;
        camera->nearPlane = nearPlane;
        camera->farPlane = farPlane;
        camera->projectionType = type;
        core::Debug::log(core::Debug::LEVEL_WARNING,
                         "AnimationTrack: near and far distances are equal, projection not changed\n");
    }
}

void applyDistance(Object3D* target, float value, bool isFar) {
    if (Camera* camera = dynamic_cast<Camera*>(target)) {
        if (camera->projectionType == Camera::PERSPECTIVE) {
            // Zero or less becomes the smallest normal positive float here; the parallel branch
            // passes such distances on as they are.
            float distance = value <= 0.0f ? FLT_MIN : value;
            changeProjection(camera, [&] {
                camera->setPerspective(camera->fovy, camera->aspectRatio,
                                       isFar ? camera->nearPlane : distance,
                                       isFar ? distance : camera->farPlane);
            });
        } else if (camera->projectionType == Camera::PARALLEL) {
            changeProjection(camera, [&] {
                camera->setParallel(camera->fovy, camera->aspectRatio, isFar ? camera->nearPlane : value,
                                    isFar ? value : camera->farPlane);
            });
        }
    } else if (Fog* fog = dynamic_cast<Fog*>(target)) {
        if (isFar)
            fog->setLinear(fog->nearDistance, value);
        else
            fog->setLinear(value, fog->farDistance);
    }
}

void applyOrientation(Object3D* target, const core::Vector<float>& v) {
    Transformable* transformable = dynamic_cast<Transformable*>(target);
    if (!transformable)
        return;
    slm::vec4 q(v[0], v[1], v[2], v[3]);
    float lengthSquared = slm::dot(q, q);
    if (!(lengthSquared > 0.0f) || !std::isfinite(lengthSquared))
        return; // no rotation can be read from it
    // A weighted sum of quaternions is seldom of unit length; one unit quaternion at weight 0.5
    // has length 0.5 and still gives its full rotation once normalised.
    q = slm::normalize(q);
    float angle;
    slm::vec3 axis = slm::quaternionToAxisAngle(q, angle);
    // A rotation of zero has no axis; without this the length below could be 0 and its inverse
    // infinite.
    if (std::fabs(axis.x) < FLT_MIN && std::fabs(axis.y) < FLT_MIN && std::fabs(axis.z) < FLT_MIN)
        axis = slm::vec3(1.0f, 0.0f, 0.0f);
    float inverseLength = 1.0f / std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    // 57.29578 is 180 / pi: an angle of 1.5708 radians is passed as 90 degrees.
    transformable->setOrientation(angle * 57.29578f, axis.x * inverseLength, axis.y * inverseLength,
                                  axis.z * inverseLength);
}

} // namespace

AnimationTrack::AnimationTrack(AnimationController* controller_, KeyframeSequence* sequence_, int property_)
    : controller(controller_), sequence(sequence_), property(property_) {
    // A misfit is only logged: isActive repeats the check at each evaluation, so a sequence filled
    // in later can still take effect.
    if (sequence_ && !fits(property_, sequence_))
        core::Debug::log(core::Debug::LEVEL_WARNING,
                         "AnimationTrack: a sequence of %d components cannot animate property %d\n",
                         sequence_->componentCount, property_);
}

AnimationTrack::AnimationTrack(const AnimationTrack& other) : Object3D(other), property(other.property) {
    // Two tracks that share one controller end up with a separate copy each, so a change to one
    // copy no longer reaches both.
    if (other.controller)
        controller = static_cast<AnimationController*>(other.controller->duplicate());
    if (other.sequence)
        sequence = static_cast<KeyframeSequence*>(other.sequence->duplicate());
}

AnimationTrack::~AnimationTrack() {
    sequence = nullptr;
    controller = nullptr;
}

Object3D* AnimationTrack::duplicate() const {
    return new ("render::AnimationTrack::duplicate", 62) AnimationTrack(*this);
}

int AnimationTrack::getClassReferences(core::Vector<Object3D*>* list) {
    int count = addReference(list, controller.ptr);
    return count + addReference(list, sequence.ptr);
}

bool AnimationTrack::fits(int property, const KeyframeSequence* sequence) {
    if (!sequence || sequence->getKeyframeCount() <= 0)
        return false;
    int n = sequence->componentCount;
    // The values of all keyframes lie in one array: 10 keyframes of 3 components need at least 30
    // values. The 64-bit product keeps large counts from overflowing int. A component count of
    // zero or less gets past this line but matches no case below.
    if (static_cast<long long>(sequence->getKeyframeCount()) * n > sequence->values.size)
        return false;
    int interpolation = sequence->interpolation;
    // Tested as a range, so an interpolation constant outside LINEAR to STEP is refused.
    if (interpolation < KeyframeSequence::LINEAR || interpolation > KeyframeSequence::STEP)
        return false;
    if ((interpolation == KeyframeSequence::SLERP || interpolation == KeyframeSequence::SQUAD) && n != 4)
        return false;
    switch (property) {
    case ALPHA:
    case DENSITY:
    case FAR_DISTANCE:
    case FIELD_OF_VIEW:
    case INTENSITY:
    case NEAR_DISTANCE:
    case PICKABILITY:
    case SHININESS:
    case SPOT_ANGLE:
    case SPOT_EXPONENT:
    case VISIBILITY:
        return n == 1;
    case AMBIENT_COLOR:
    case COLOR:
    case DIFFUSE_COLOR:
    case EMISSIVE_COLOR:
    case SPECULAR_COLOR:
    case TRANSLATION:
        return n == 3;
    case CROP:
        return n == 2 || n == 4;
    case ORIENTATION:
        return n == 4;
    case SCALE:
        return n == 1 || n == 3;
    case MORPH_WEIGHTS:
        return n >= 1;
    default:
        return false;
    }
}

bool AnimationTrack::isActive(int worldTime) const {
    // The null test guards the call on the controller, and fits refuses a null sequence;
    // animateTracks dereferences both on the strength of this result.
    return controller && controller->isActive(worldTime) && fits(property, sequence.ptr);
}

void AnimationTrack::animateTracks(Object3D* object, int worldTime) {
    // A copy, because the loop below strikes out the tracks it has used and must leave the
    // object's own list whole.
    core::Vector<AnimationTrack*>& pending = object->pendingTracksScratch;
    pending.resize(0);
    for (int i = 0; i < object->animationTracks.size; ++i)
        pending.push_back(static_cast<AnimationTrack*>(object->animationTracks[i].ptr));

    // With active tracks SCALE, ALPHA, SCALE, pass 0 takes entries 0 and 2, pass 1 takes entry 1
    // and pass 2 skips its null. An inactive track is not struck out; a pass that starts at one
    // still gathers the active tracks of its property behind it, or writes nothing if there are
    // none.
    for (int i = 0; i < pending.size; ++i) {
        if (!pending[i])
            continue;
        int groupProperty = pending[i]->property;
        object->activeTrackCount = 0;
        object->weightsScratch.resize(0);
        for (int j = i; j < pending.size; ++j) {
            AnimationTrack* track = pending[j];
            if (!track || track->property != groupProperty || !track->isActive(worldTime))
                continue;
            int n = object->activeTrackCount;
            // The list is never cut back here, so only its first activeTrackCount entries belong
            // to the current group. The reference below is taken after the resize, which may move
            // the elements.
            if (object->samplesScratch.size <= n)
                object->samplesScratch.resize(n + 1);
            core::Vector<float>& sample = object->samplesScratch[n];
            KeyframeSequence* sequence = track->sequence.ptr;
            sample.resize(sequence->componentCount, 0.0f);
            sequence->sample(AnimationController::getSequenceTime(worldTime, track->controller.ptr, sequence),
                             sample.data);
            object->weightsScratch.push_back(track->controller->weight);
            ++object->activeTrackCount;
            pending[j] = nullptr;
        }
        // Without an active track the property keeps its present value instead of being zeroed.
        if (object->activeTrackCount == 0)
            continue;
        blendAnimationValues(object->activeTrackCount, object->samplesScratch, object->weightsScratch,
                             object->blendedScratch);
        applyProperty(groupProperty, object, object->blendedScratch);
    }
    object->activeTrackCount = 0;
}

void AnimationTrack::blendAnimationValues(int count, const core::Vector<core::Vector<float>>& samples,
                                          const core::Vector<float>& weights, core::Vector<float>& out) {
    out.resize(0);
    if (count <= 0)
        return;
    out.resize(samples[0].size, 0.0f);
    // The sum is not divided by the total weight: 10 and 20 at weights 0.5 and 0.5 give 15, at 1
    // and 1 they give 30.
    for (int k = 0; k < count; ++k) {
        const core::Vector<float>& sample = samples[k];
        int n = sample.size < out.size ? sample.size : out.size;
        for (int c = 0; c < n; ++c)
            out[c] = out[c] + weights[k] * sample[c];
    }
}

void AnimationTrack::applyProperty(int property, Object3D* target, const core::Vector<float>& b) {
    if (b.size <= 0)
        return;
    // Weights may add up to more than 1, so ranges are enforced here, after the blend.
    switch (property) {
    case ALPHA: {
        float a = clampTo(b[0], 0.0f, 1.0f);
        // 0.5 gives 127 << 24 = 0x7F000000; the masks below replace the top byte and keep the RGB.
        unsigned int top = static_cast<unsigned int>(a * 255.0f) << 24;
        if (Node* node = dynamic_cast<Node*>(target))
            node->alphaFactor = a;
        if (Background* background = dynamic_cast<Background*>(target))
            background->color = (background->color & 0x00FFFFFFu) | top;
        else if (Material* material = dynamic_cast<Material*>(target))
            material->setDiffuseColor((material->diffuseColor & 0x00FFFFFFu) | top);
        else if (VertexBuffer* buffer = dynamic_cast<VertexBuffer*>(target))
            buffer->setDefaultColor((buffer->defaultColor & 0x00FFFFFFu) | top);
        return;
    }
    case AMBIENT_COLOR:
        if (b.size >= 3)
            if (Material* material = dynamic_cast<Material*>(target))
                material->setAmbientColor(packedRGB(b));
        return;
    case COLOR: {
        if (b.size < 3)
            return;
        unsigned int rgb = packedRGB(b);
        // Background and vertex buffer colours also hold alpha; keeping the top byte lets COLOR
        // and ALPHA tracks drive the same target in either order.
        if (Light* light = dynamic_cast<Light*>(target))
            light->color = rgb;
        else if (Background* background = dynamic_cast<Background*>(target))
            background->color = (background->color & 0xFF000000u) | rgb;
        else if (Fog* fog = dynamic_cast<Fog*>(target))
            fog->setColor(rgb);
        else if (Texture2D* texture = dynamic_cast<Texture2D*>(target))
            texture->blendColor = rgb;
        else if (VertexBuffer* buffer = dynamic_cast<VertexBuffer*>(target))
            buffer->setDefaultColor((buffer->defaultColor & 0xFF000000u) | rgb);
        return;
    }
    case CROP:
        if (b.size < 2)
            return;
        if (Background* background = dynamic_cast<Background*>(target))
            applyCrop(b, background->cropX, background->cropY, background->cropWidth, background->cropHeight);
        else if (Sprite3D* sprite = dynamic_cast<Sprite3D*>(target))
            applyCrop(b, sprite->cropX, sprite->cropY, sprite->cropWidth, sprite->cropHeight);
        return;
    case DENSITY:
        if (Fog* fog = dynamic_cast<Fog*>(target))
            fog->setDensity(b[0] < 0.0f ? 0.0f : b[0]);
        return;
    case DIFFUSE_COLOR:
        // The top byte belongs to ALPHA: 0x80112233 with RGB 0xFF0000 gives 0x80FF0000.
        if (b.size >= 3)
            if (Material* material = dynamic_cast<Material*>(target))
                material->setDiffuseColor((material->diffuseColor & 0xFF000000u) | packedRGB(b));
        return;
    case EMISSIVE_COLOR:
        if (b.size >= 3)
            if (Material* material = dynamic_cast<Material*>(target))
                material->setEmissiveColor(packedRGB(b));
        return;
    case FAR_DISTANCE:
        applyDistance(target, b[0], true);
        return;
    case FIELD_OF_VIEW:
        if (Camera* camera = dynamic_cast<Camera*>(target)) {
            if (camera->projectionType == Camera::PERSPECTIVE) {
                float fovy = clampTo(b[0], 0.0f, 180.0f);
                changeProjection(camera, [&] {
                    camera->setPerspective(fovy, camera->aspectRatio, camera->nearPlane, camera->farPlane);
                });
            } else if (camera->projectionType == Camera::PARALLEL) {
                // A parallel camera keeps its view height in fovy, so there is no upper limit
                // here, but it must stay above zero.
                float height = b[0] <= 0.0f ? FLT_MIN : b[0];
                changeProjection(camera, [&] {
                    camera->setParallel(height, camera->aspectRatio, camera->nearPlane, camera->farPlane);
                });
            }
        }
        return;
    case INTENSITY:
        if (Light* light = dynamic_cast<Light*>(target))
            light->intensity = b[0];
        return;
    case MORPH_WEIGHTS:
        // Morphing meshes draw as their base mesh.
        return;
    case NEAR_DISTANCE:
        applyDistance(target, b[0], false);
        return;
    case ORIENTATION:
        if (b.size >= 4)
            applyOrientation(target, b);
        return;
    case PICKABILITY:
        // A blended flag is on above 0.5; exactly half is off.
        if (Node* node = dynamic_cast<Node*>(target))
            node->pickingEnabled = b[0] > 0.5f;
        return;
    case SCALE:
        if (Transformable* transformable = dynamic_cast<Transformable*>(target)) {
            if (b.size == 3)
                transformable->setScale(b[0], b[1], b[2]);
            else
                transformable->setScale(b[0], b[0], b[0]);
        }
        return;
    case SHININESS:
        if (Material* material = dynamic_cast<Material*>(target))
            material->setShininess(clampTo(b[0], 0.0f, 128.0f));
        return;
    case SPECULAR_COLOR:
        if (b.size >= 3)
            if (Material* material = dynamic_cast<Material*>(target))
                material->setSpecularColor(packedRGB(b));
        return;
    case SPOT_ANGLE:
        if (Light* light = dynamic_cast<Light*>(target))
            light->spotAngle = clampTo(b[0], 0.0f, 90.0f);
        return;
    case SPOT_EXPONENT:
        if (Light* light = dynamic_cast<Light*>(target))
            light->spotExponent = clampTo(b[0], 0.0f, 128.0f);
        return;
    case TRANSLATION:
        if (b.size >= 3)
            if (Transformable* transformable = dynamic_cast<Transformable*>(target))
                transformable->setTranslation(b[0], b[1], b[2]);
        return;
    case VISIBILITY:
        if (Node* node = dynamic_cast<Node*>(target))
            node->renderingEnabled = b[0] > 0.5f;
        return;
    default:
        return;
    }
}

} // namespace render
