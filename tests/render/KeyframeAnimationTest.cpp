/*
 * Checks the path from a world time to an animated property. The controller turns world time into
 * sequence time, the sequence interpolates between its keys, and the track step blends the samples
 * of one property by weight, then clamps or rounds the result and writes it to the object. Early
 * tests take single stages alone; later ones attach tracks to lights, materials, cameras and other
 * objects and run the whole path through one call. A track that does not fit its property, is
 * outside its interval or has no controller adds nothing.
 */
#include "FakeDevice.h"

#include "core/Ref.h"
#include "render/AnimationController.h"
#include "render/AnimationTrack.h"
#include "render/Background.h"
#include "render/Camera.h"
#include "render/Fog.h"
#include "render/KeyframeSequence.h"
#include "render/Light.h"
#include "render/Material.h"
#include "render/Sprite3D.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

namespace {

using render::AnimationController;
using render::AnimationTrack;
using render::KeyframeSequence;
using render::Object3D;

// One key of a test sequence. The keys of one sequence must have equally many values, because the
// first one sets the component count.
struct Key {
    int time;
    std::vector<float> values;
};

// Holds builders that return plain new objects; the caller hands them to a reference or to a
// track, which then keeps them alive.
class KeyframeAnimationTest : public movra_test::EngineFixture {
protected:
    // A sequence over all its keys.
    static KeyframeSequence* sequenceOf(int interpolation, int repeatMode, int duration,
                                        std::initializer_list<Key> keys) {
        // The first key decides the component count, so the list must not be empty.
        int components = static_cast<int>(keys.begin()->values.size());
        auto* sequence = new KeyframeSequence(static_cast<int>(keys.size()), components, interpolation);
        int index = 0;
        for (const Key& key : keys)
            sequence->setKeyframe(index++, key.time, key.values.data());
        sequence->repeatMode = repeatMode;
        sequence->duration = duration;
        // A new sequence uses just its first key; without this line the other keys would be
        // ignored. After the loop index is one past the last key.
        sequence->validRangeLast = index - 1;
        return sequence;
    }

    // The other settings keep their defaults, so the controller is active at any time.
    static AnimationController* controllerOf(float weight = 1.0f) {
        auto* controller = new AnimationController();
        controller->weight = weight;
        return controller;
    }

    // Prefills the output with -99, a value no test expects, so that a component the sampling
    // failed to write shows up in the comparison.
    static std::vector<float> sampleAt(KeyframeSequence* sequence, int t) {
        std::vector<float> out(static_cast<size_t>(sequence->componentCount), -99.0f);
        sequence->sample(t, out.data());
        return out;
    }

    // Runs the time conversion alone. The single key is never filled in, since this step needs the
    // repeat mode and the duration but no key values.
    static int sequenceTime(int t, float speed, int referenceWorld, float referenceSequence, int repeatMode,
                            int duration) {
        core::Ref<AnimationController> controller(new AnimationController());
        controller->speed = speed;
        controller->referenceWorldTime = referenceWorld;
        controller->referenceSequenceTime = referenceSequence;
        core::Ref<KeyframeSequence> sequence(new KeyframeSequence(1, 1, KeyframeSequence::LINEAR));
        sequence->repeatMode = repeatMode;
        sequence->duration = duration;
        return AnimationController::getSequenceTime(t, controller, sequence);
    }

    // Adds a track of one LINEAR key holding the values at time 0.
    static AnimationTrack* addConstantTrack(Object3D* object, int property, std::vector<float> values,
                                            float weight = 1.0f) {
        // A single key gives the same value at any time, so tests built on this see just the
        // blending, clamping and writing. The returned pointer is not an extra owner: it stays
        // usable as long as the object keeps the track.
        KeyframeSequence* sequence =
            new KeyframeSequence(1, static_cast<int>(values.size()), KeyframeSequence::LINEAR);
        sequence->setKeyframe(0, 0, values.data());
        auto* track = new AnimationTrack(controllerOf(weight), sequence, property);
        object->addAnimationTrack(track);
        return track;
    }

    // Applies the object's tracks together in one pass, which is needed because tracks of the same
    // property have to be summed before the property is written.
    static void animate(Object3D* object, int t) { AnimationTrack::animateTracks(object, t); }
};

// The sequence time is (t - world reference) * speed + sequence reference, plus 0.5 and cut to an
// int. The first case gives (1250 - 1000) * 2 = 500. At 100.4 the result is 100, at 100.5 it is
// 101. -1001 becomes -1000.5, is cut to -1000 and so loops to 0.
TEST_F(KeyframeAnimationTest, SequenceTimeFromSpeedReferencesAndRepeatMode) {
    const int LOOP = KeyframeSequence::LOOP, CONSTANT = KeyframeSequence::CONSTANT;
    // A loop wraps negative times upwards, so -1 in a duration of 1000 becomes 999, while a clamp
    // ends at the duration less one. In the last case the difference of the two times is
    // 4294967295, which does not fit an int, so it must be formed in a wider type and is then held
    // at 2147483647 before the loop takes its remainder, 647. A time that is not a number gives 0.
    struct Case {
        int t;
        float speed;
        int referenceWorld;
        float referenceSequence;
        int repeatMode;
        int duration;
        int expected;
    } cases[] = {
        {1250, 2.0f, 1000, 0.0f, LOOP, 100000, 500},
        {100, 1.0f, 0, 0.4f, LOOP, 100000, 100},
        {100, 1.0f, 0, 0.5f, LOOP, 100000, 101},
        // -1.5 + 0.5 truncates to -1.
        {-2, 1.0f, 0, 0.5f, LOOP, 1000, 999},
        {2500, 1.0f, 0, 0.0f, LOOP, 1000, 500},
        {-1001, 1.0f, 0, 0.0f, LOOP, 1000, 0},
        {1500, 1.0f, 0, 0.0f, CONSTANT, 1000, 999},
        {-5, 1.0f, 0, 0.0f, CONSTANT, 1000, 0},
        // No usable duration: a loop stays at 0, a clamp only below.
        {2500, 1.0f, 0, 0.0f, LOOP, 0, 0},
        {-2500, 1.0f, 0, 0.0f, LOOP, -1, 0},
        {1500, 1.0f, 0, 0.0f, CONSTANT, -1, 1500},
        {-5, 1.0f, 0, 0.0f, CONSTANT, 0, 0},
        // Times far outside the int range are held at its ends.
        {1000, 1e30f, 0, 0.0f, CONSTANT, 1000, 999},
        {1000, -1e30f, 0, 0.0f, CONSTANT, 1000, 0},
        {1000, std::nanf(""), 0, 0.0f, CONSTANT, 1000, 0},
        {2147483647, 1.0f, -2147483647 - 1, 0.0f, LOOP, 1000, 2147483647 % 1000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sequenceTime(c.t, c.speed, c.referenceWorld, c.referenceSequence, c.repeatMode, c.duration),
                  c.expected)
            << "t " << c.t << " mode " << c.repeatMode << " duration " << c.duration;
}

TEST_F(KeyframeAnimationTest, ActiveIntervalIsHalfOpenAndEmptyMeansAlways) {
    // The interval of a new controller is empty, and that is read as no limit, so even far
    // negative times are active.
    core::Ref<AnimationController> controller(new AnimationController());
    EXPECT_TRUE(controller->isActive(-100000));
    EXPECT_TRUE(controller->isActive(123456));
    controller->activeIntervalStart = 100;
    // The start belongs to the interval and the end does not, so two controllers whose intervals
    // meet at 200 are never both active there.
    controller->activeIntervalEnd = 200;
    EXPECT_FALSE(controller->isActive(99));
    EXPECT_TRUE(controller->isActive(100));
    EXPECT_TRUE(controller->isActive(199));
    EXPECT_FALSE(controller->isActive(200));

    // Outside the interval the track leaves its property alone.
    core::Ref<render::Light> light(new render::Light());
    AnimationTrack* track = addConstantTrack(light, AnimationTrack::INTENSITY, {3.0f});
    track->controller->activeIntervalStart = 100;
    track->controller->activeIntervalEnd = 200;
    // 200 is already outside, so the light keeps its initial intensity of 1. At 150 the same track
    // writes 3.
    animate(light, 200);
    EXPECT_EQ(light->intensity, 1.0f);
    animate(light, 150);
    EXPECT_EQ(light->intensity, 3.0f);
}

TEST_F(KeyframeAnimationTest, InterpolationBetweenKeys) {
    core::Ref<KeyframeSequence> linear(sequenceOf(KeyframeSequence::LINEAR, KeyframeSequence::CONSTANT, 1000,
                                                  {{0, {0.0f}}, {1000, {10.0f}}}));
    // A quarter of the way from 0 to 10 gives 2.5.
    EXPECT_FLOAT_EQ(sampleAt(linear, 250)[0], 2.5f);
    EXPECT_FLOAT_EQ(sampleAt(linear, 0)[0], 0.0f);

    core::Ref<KeyframeSequence> step(
        sequenceOf(KeyframeSequence::STEP, KeyframeSequence::CONSTANT, 1000, {{0, {0.0f}}, {1000, {10.0f}}}));
    // A step changes halfway between two keys, not at the second one: 499 still gives the first
    // value, and 500 already the next.
    EXPECT_EQ(sampleAt(step, 499)[0], 0.0f);
    EXPECT_EQ(sampleAt(step, 500)[0], 10.0f);

    // Both tangents are half the step: a + (b - a)(u/2 + 3u^2/2 - u^3).
    core::Ref<KeyframeSequence> spline(sequenceOf(KeyframeSequence::SPLINE, KeyframeSequence::CONSTANT, 1000,
                                                  {{0, {0.0f}}, {1000, {10.0f}}}));
    EXPECT_FLOAT_EQ(sampleAt(spline, 500)[0], 5.0f);
    // At u = 0.25 the weights add up to 0.203125, so the value is 2.03125, below the 2.5 of a
    // straight line.
    EXPECT_FLOAT_EQ(sampleAt(spline, 250)[0], 10.0f * (0.125f + 0.09375f - 0.015625f));

    // Loop and clamp alike step from the last key to the first one of the next period.
    for (int mode : {KeyframeSequence::LOOP, KeyframeSequence::CONSTANT}) {
        core::Ref<KeyframeSequence> pair(
            sequenceOf(KeyframeSequence::LINEAR, mode, 1000, {{0, {0.0f}}, {900, {10.0f}}}));
        // The last key is at 900 and the first one returns at 1000, so 950 is the middle of the
        // span and gives 5 in either mode.
        EXPECT_FLOAT_EQ(sampleAt(pair, 950)[0], 5.0f) << "mode " << mode;
        // Long after the end: the clamp stops at d - 1, one step short of the first key.
        core::Ref<AnimationController> controller(controllerOf());
        // For time 5000 a loop arrives at 0 and gives the first key's value, 0. A clamp arrives at
        // 999, which is 99 hundredths of the way from 10 down to 0, so 0.1 is left.
        EXPECT_NEAR(sampleAt(pair, AnimationController::getSequenceTime(5000, controller, pair))[0],
                    mode == KeyframeSequence::CONSTANT ? 0.1f : 0.0f, 1e-5f)
            << "mode " << mode;
    }

    // Quaternion keys are normalised and interpolated along the arc.
    float half = std::sqrt(0.5f);
    // The keys are given at other lengths on purpose: (0, 0, 0, 2) becomes no rotation and (0, 0,
    // 3, 3) a quarter turn about z.
    core::Ref<KeyframeSequence> slerp(sequenceOf(KeyframeSequence::SLERP, KeyframeSequence::CONSTANT, 1000,
                                                 {{0, {0, 0, 0, 2}}, {1000, {0, 0, 3, 3}}}));
    EXPECT_FLOAT_EQ(slerp->getKeyframeValues(0)[3], 1.0f);
    EXPECT_FLOAT_EQ(slerp->getKeyframeValues(1)[2], half);
    // Half of a quarter turn is 45 degrees. A quaternion holds the sine and cosine of half the
    // angle, 22.5 degrees or 0.3926991 radians. Plain averaging would give about 0.354 for z
    // instead of 0.383.
    std::vector<float> q = sampleAt(slerp, 500);
    EXPECT_NEAR(q[2], std::sin(0.3926991f), 1e-6f);
    EXPECT_NEAR(q[3], std::cos(0.3926991f), 1e-6f);
}

TEST_F(KeyframeAnimationTest, NewSequenceUsesItsFirstKeyUntilTheValidRangeIsSet) {
    // Neither a valid range nor a duration is set here, so key 0 is the only one in use even
    // though three keys are filled in.
    core::Ref<KeyframeSequence> sequence(new KeyframeSequence(3, 1, KeyframeSequence::LINEAR));
    float values[3] = {7.0f, 8.0f, 9.0f};
    for (int i = 0; i < 3; ++i)
        sequence->setKeyframe(i, i * 100, &values[i]);
    core::Ref<AnimationController> controller(new AnimationController());
    for (int t : {-50, 0, 150, 250, 5000})
        EXPECT_EQ(sampleAt(sequence, AnimationController::getSequenceTime(t, controller, sequence))[0], 7.0f)
            << "t " << t;
}

// A sample time can lie before the first key, between keys at the same time, or in a range that
// names absent keys. In none of these cases may the sampling read outside the key array or divide
// by a span of zero.
TEST_F(KeyframeAnimationTest, TimesOutsideTheKeysStayWithinTheKeyframes) {
    // Before the first key: a clamped sequence holds the first key, a loop comes from
    // the last key of the period before.
    core::Ref<KeyframeSequence> clamped(sequenceOf(KeyframeSequence::LINEAR, KeyframeSequence::CONSTANT, 1000,
                                                   {{100, {1.0f}}, {200, {3.0f}}}));
    // The sequence is clamped, so 50 does not interpolate towards the key at 100 but already has
    // its value.
    EXPECT_EQ(sampleAt(clamped, 50)[0], 1.0f);

    core::Ref<KeyframeSequence> loop(
        sequenceOf(KeyframeSequence::LINEAR, KeyframeSequence::LOOP, 1000, {{100, {1.0f}}, {200, {3.0f}}}));
    // From (200 - 1000, 3) to (100, 1): u = 850 / 900.
    EXPECT_FLOAT_EQ(sampleAt(loop, 50)[0], 3.0f * (1.0f - 850.0f / 900.0f) + 1.0f * (850.0f / 900.0f));

    // Equal key times and a loop of duration 0 divide by nothing: the earlier key holds.
    core::Ref<KeyframeSequence> equal(
        sequenceOf(KeyframeSequence::LINEAR, KeyframeSequence::LOOP, 0, {{0, {1.0f}}, {0, {5.0f}}}));
    // The second key is the one in force at time 0, and the span from there to the first key of
    // the next period has length 0.
    EXPECT_EQ(sampleAt(equal, 0)[0], 5.0f);
    // Now the span runs from 5 at time 0 to 1 at time 1000, so its middle gives 3.
    equal->duration = 1000;
    EXPECT_EQ(sampleAt(equal, 0)[0], 5.0f);
    EXPECT_FLOAT_EQ(sampleAt(equal, 500)[0], 3.0f);
    // With one key the next key is the same key again, and a duration of 0 leaves a span of zero
    // here too.
    core::Ref<KeyframeSequence> single(
        sequenceOf(KeyframeSequence::STEP, KeyframeSequence::LOOP, 0, {{0, {4.0f}}}));
    EXPECT_EQ(sampleAt(single, 0)[0], 4.0f);

    // A valid range naming keys that do not exist is kept within the keyframes.
    clamped->validRangeFirst = 5;
    // Both ends, 5 and 9, are pulled back to key 1, whose value is 3. Below, -3 and -1 are both
    // raised to key 0, whose value is 1.
    clamped->validRangeLast = 9;
    EXPECT_EQ(sampleAt(clamped, 500)[0], 3.0f);
    clamped->validRangeFirst = -3;
    clamped->validRangeLast = -1;
    EXPECT_EQ(sampleAt(clamped, 500)[0], 1.0f);
}

TEST_F(KeyframeAnimationTest, WrappedValidRangeRunsPastTheLastKey) {
    core::Ref<KeyframeSequence> sequence(
        sequenceOf(KeyframeSequence::LINEAR, KeyframeSequence::CONSTANT, 1000,
                   {{600, {6.0f}}, {0, {0.0f}}, {200, {2.0f}}, {400, {4.0f}}}));
    // Range 2, 3, 0: keys 200, 400, 600.
    sequence->validRangeFirst = 2;
    // A last index smaller than the first means that the range continues at key 0. Time 500 lies
    // between the keys at 400 and 600 and gives 5. Key 1 is left out, so at time 100 the sequence
    // holds the value 2 of its first key in range instead of interpolating from 0.
    sequence->validRangeLast = 0;
    EXPECT_FLOAT_EQ(sampleAt(sequence, 500)[0], 5.0f);
    EXPECT_EQ(sampleAt(sequence, 100)[0], 2.0f);
}

TEST_F(KeyframeAnimationTest, KeyframeOutsideTheSequenceIsIgnored) {
    movra_test::LogCapture log;
    core::Ref<KeyframeSequence> sequence(new KeyframeSequence(2, 3, KeyframeSequence::LINEAR));
    float values[3] = {1, 2, 3};
    // Two keyframes have the indices 0 and 1. Index 2 is the first one past the end, and -1 lies
    // before the start; both calls must return without writing, as the untouched zeros and the
    // time of -1 show.
    sequence->setKeyframe(2, 10, values);
    sequence->setKeyframe(-1, 10, values);
    EXPECT_TRUE(log.contains("KeyframeSequence: keyframe 2 is outside the 2 keyframes\n"));
    for (int i = 0; i < sequence->values.size; ++i)
        EXPECT_EQ(sequence->values[i], 0.0f);
    EXPECT_EQ(sequence->keyTimes[1].time, -1);
    // 65536 * 65536 values would wrap to 0 in 32 bits and lead to a far too small array, so the
    // size is checked before allocation. A negative count is refused in the same way.
    EXPECT_THROW(KeyframeSequence(65536, 65536, KeyframeSequence::LINEAR), core::MemoryManagerException);
    EXPECT_THROW(KeyframeSequence(-1, 3, KeyframeSequence::LINEAR), core::MemoryManagerException);
}

TEST_F(KeyframeAnimationTest, TracksWhoseComponentsDoNotFitAreRefusedWhenBuilt) {
    // The property sets how many components are needed: three for a translation, four for an
    // orientation, one or another accepted count for scale and crop. The interpolation has a say
    // as well: SLERP works on quaternions, so morph weights with three components are refused. In
    // the last four rows one component is given, and the interpolation or property number alone is
    // the reason for the refusal.
    struct Case {
        int property;
        int components;
        int interpolation;
        bool fits;
    } cases[] = {
        {AnimationTrack::TRANSLATION, 3, KeyframeSequence::LINEAR, true},
        {AnimationTrack::TRANSLATION, 1, KeyframeSequence::LINEAR, false},
        {AnimationTrack::COLOR, 2, KeyframeSequence::LINEAR, false},
        {AnimationTrack::ORIENTATION, 4, KeyframeSequence::SLERP, true},
        {AnimationTrack::ORIENTATION, 3, KeyframeSequence::LINEAR, false},
        {AnimationTrack::MORPH_WEIGHTS, 3, KeyframeSequence::SLERP, false},
        {AnimationTrack::ORIENTATION, 4, KeyframeSequence::SQUAD, true},
        {AnimationTrack::SCALE, 1, KeyframeSequence::LINEAR, true},
        {AnimationTrack::SCALE, 2, KeyframeSequence::LINEAR, false},
        {AnimationTrack::CROP, 2, KeyframeSequence::STEP, true},
        {AnimationTrack::CROP, 4, KeyframeSequence::STEP, true},
        {AnimationTrack::CROP, 3, KeyframeSequence::STEP, false},
        {AnimationTrack::ALPHA, 2, KeyframeSequence::LINEAR, false},
        {AnimationTrack::INTENSITY, 1, 175, false},
        {AnimationTrack::INTENSITY, 1, 181, false},
        {255, 1, KeyframeSequence::LINEAR, false},
        {277, 1, KeyframeSequence::LINEAR, false},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so a message logged by an earlier case cannot satisfy the
        // check.
        movra_test::LogCapture log;
        core::Ref<AnimationTrack> track(new AnimationTrack(
            controllerOf(), new KeyframeSequence(2, c.components, c.interpolation), c.property));
        EXPECT_EQ(AnimationTrack::fits(c.property, track->sequence), c.fits) << "property " << c.property;
        // The controller is active at any time, so here the track's activity depends on the fit
        // alone. A refused track thus drops out of the animation without a further check by the
        // caller.
        EXPECT_EQ(track->isActive(0), c.fits) << "property " << c.property;
        EXPECT_EQ(log.contains("AnimationTrack: a sequence of"), !c.fits) << "property " << c.property;
    }

    // A refused track writes nothing, not even the components it has.
    core::Ref<render::Light> light(new render::Light());
    // One value for a translation and three for an orientation. Writing these would need
    // components that the sequence does not have, so the light must keep its initial position and
    // its identity rotation.
    addConstantTrack(light, AnimationTrack::TRANSLATION, {5.0f});
    addConstantTrack(light, AnimationTrack::ORIENTATION, {0.0f, 0.0f, 1.0f});
    animate(light, 0);
    EXPECT_EQ(light->translation.x, 0.0f);
    EXPECT_EQ(light->orientation.w, 1.0f);
}

TEST_F(KeyframeAnimationTest, TracksOfOnePropertyBlendByWeight) {
    core::Ref<render::Light> light(new render::Light());
    // The two translation tracks are kept apart by an intensity track, which shows that tracks of
    // one property are gathered wherever they stand in the list. The sum for x is 0.5 * 0 + 0.5 *
    // 2 = 1, and for z 0.5 * 6 = 3.
    addConstantTrack(light, AnimationTrack::TRANSLATION, {0.0f, 0.0f, 0.0f}, 0.5f);
    addConstantTrack(light, AnimationTrack::INTENSITY, {4.0f}, 2.0f);
    addConstantTrack(light, AnimationTrack::TRANSLATION, {2.0f, 4.0f, 6.0f}, 0.5f);
    // Without a controller a track adds nothing to the blend.
    AnimationTrack* idle = addConstantTrack(light, AnimationTrack::TRANSLATION, {100.0f, 100.0f, 100.0f});
    // Its values of 100 would dominate the blend if the track were counted with any weight, so the
    // exact results below show that it is skipped.
    idle->controller = nullptr;
    animate(light, 0);
    EXPECT_EQ(light->translation.x, 1.0f);
    EXPECT_EQ(light->translation.y, 2.0f);
    EXPECT_EQ(light->translation.z, 3.0f);
    // Weights are not normalised.
    EXPECT_EQ(light->intensity, 8.0f);

    // The same time writes the same values again.
    animate(light, 0);
    EXPECT_EQ(light->translation.y, 2.0f);
    EXPECT_EQ(light->intensity, 8.0f);

    // Samples of different lengths add only the components they have.
    core::Vector<core::Vector<float>> samples;
    // The first sample sets the length of the result. Its four ones plus the two tens of the
    // second sample give 11, 11, 1, 1; the last two places have nothing to add.
    samples.resize(2);
    samples[0].resize(4, 1.0f);
    samples[1].resize(2, 10.0f);
    core::Vector<float> weights;
    weights.push_back(1.0f);
    weights.push_back(1.0f);
    core::Vector<float> out;
    AnimationTrack::blendAnimationValues(2, samples, weights, out);
    ASSERT_EQ(out.size, 4);
    EXPECT_EQ(out[0], 11.0f);
    EXPECT_EQ(out[1], 11.0f);
    EXPECT_EQ(out[2], 1.0f);
    EXPECT_EQ(out[3], 1.0f);
    // With the first sample cut to one value, the second one's extra component is dropped. The
    // output vector is reused, so it must be shortened and started afresh; adding to the old
    // content would give 22.
    samples[0].resize(1);
    AnimationTrack::blendAnimationValues(2, samples, weights, out);
    ASSERT_EQ(out.size, 1);
    EXPECT_EQ(out[0], 11.0f);
}

TEST_F(KeyframeAnimationTest, TrackWithoutControllerLeavesItsPropertyUntouched) {
    core::Ref<render::Light> light(new render::Light());
    light->color = 0x123456;
    AnimationTrack* track = addConstantTrack(light, AnimationTrack::COLOR, {1.0f, 1.0f, 1.0f});
    // With its one track idle the color has no active sample at all. It must then be left as it
    // is: writing the empty sum would turn the light black.
    track->controller = nullptr;
    animate(light, 0);
    EXPECT_EQ(light->color, 0x123456u);
}

TEST_F(KeyframeAnimationTest, LightAndNodeProperties) {
    core::Ref<render::Light> light(new render::Light());
    // Color parts are held to 0 to 1 and scaled to a byte: 1.2 becomes FF, 0.5 becomes 127.5 and
    // is cut to 7F, and -0.3 becomes 00.
    addConstantTrack(light, AnimationTrack::COLOR, {1.2f, 0.5f, -0.3f});
    addConstantTrack(light, AnimationTrack::SPOT_ANGLE, {120.0f});
    addConstantTrack(light, AnimationTrack::SPOT_EXPONENT, {-1.0f});
    addConstantTrack(light, AnimationTrack::ALPHA, {1.5f});
    // A scale with one component is used for the axes alike, so z follows x.
    addConstantTrack(light, AnimationTrack::SCALE, {2.0f});
    // The key is not a unit quaternion and LINEAR does not normalise it, so the length is put
    // right when the orientation is written.
    addConstantTrack(light, AnimationTrack::ORIENTATION, {0.0f, 0.0f, 2.0f, 2.0f});
    // A switch turns on above 0.5 and not at it; 0.51 is tried further down.
    AnimationTrack* visibility = addConstantTrack(light, AnimationTrack::VISIBILITY, {0.5f});
    AnimationTrack* pickability = addConstantTrack(light, AnimationTrack::PICKABILITY, {0.5f});
    animate(light, 0);
    EXPECT_EQ(light->color, 0xFF7F00u);
    EXPECT_EQ(light->spotAngle, 90.0f);
    EXPECT_EQ(light->spotExponent, 0.0f);
    EXPECT_EQ(light->alphaFactor, 1.0f);
    EXPECT_EQ(light->scale.x, 2.0f);
    EXPECT_EQ(light->scale.z, 2.0f);
    EXPECT_NEAR(light->orientation.z, 0.70710677f, 1e-6f);
    EXPECT_NEAR(light->orientation.w, 0.70710677f, 1e-6f);
    EXPECT_FALSE(light->renderingEnabled);
    EXPECT_FALSE(light->pickingEnabled);

    float above = 0.51f;
    // Replaces the only key in place. The next pass reads the sequence again, so the track needs
    // no rebuilding.
    visibility->sequence->setKeyframe(0, 0, &above);
    pickability->sequence->setKeyframe(0, 0, &above);
    animate(light, 0);
    EXPECT_TRUE(light->renderingEnabled);
    EXPECT_TRUE(light->pickingEnabled);
}

TEST_F(KeyframeAnimationTest, MaterialBackgroundSpriteAndFogProperties) {
    core::Ref<render::Material> material(new render::Material());
    // The alpha byte and the color share one word. The color track must leave the top byte alone
    // and the alpha track the lower three, so together they give 7F and FF00FF.
    material->diffuseColor = 0x80102030u;
    addConstantTrack(material, AnimationTrack::DIFFUSE_COLOR, {1.0f, 0.0f, 1.0f});
    addConstantTrack(material, AnimationTrack::ALPHA, {0.5f});
    addConstantTrack(material, AnimationTrack::AMBIENT_COLOR, {0.0f, 1.0f, 0.0f});
    addConstantTrack(material, AnimationTrack::SHININESS, {200.0f});
    animate(material, 0);
    EXPECT_EQ(material->diffuseColor, 0x7FFF00FFu);
    EXPECT_EQ(material->ambientColor, 0x0000FF00u);
    EXPECT_EQ(material->shininess, 128.0f);
    // Four properties changed, and each counted once. The shininess of 200 was held to 128 before
    // it was stored.
    EXPECT_EQ(material->modificationCounter, 4);

    core::Ref<render::Background> background(new render::Background());
    background->color = 0xFF336699u;
    // A crop with two components moves the window only, so this size has to survive. The position
    // is rounded: 10.4 to 10 and 20.6 to 21.
    background->cropWidth = 64;
    background->cropHeight = 32;
    addConstantTrack(background, AnimationTrack::ALPHA, {0.5f});
    addConstantTrack(background, AnimationTrack::CROP, {10.4f, 20.6f});
    animate(background, 0);
    EXPECT_EQ(background->color, 0x7F336699u);
    EXPECT_EQ(background->cropX, 10);
    EXPECT_EQ(background->cropY, 21);
    EXPECT_EQ(background->cropWidth, 64);
    EXPECT_EQ(background->cropHeight, 32);

    // A sprite takes the whole crop from four components.
    core::Ref<movra_test::FakeTexture> texture(new movra_test::FakeTexture());
    texture->setImage(new render::Image2D(render::Image2D::RGBA, 64, 32));
    core::Ref<render::Sprite3D> sprite(new render::Sprite3D(nullptr, texture));
    // Rounding adds 0.5 and cuts off the fraction, so 1.5 becomes 2 and 30.5 becomes 31, while
    // -4.6 becomes -4.1 and then -4. The negative height is kept as it is.
    addConstantTrack(sprite, AnimationTrack::CROP, {1.5f, 2.4f, 30.5f, -4.6f});
    animate(sprite, 0);
    EXPECT_EQ(sprite->cropX, 2);
    EXPECT_EQ(sprite->cropY, 2);
    EXPECT_EQ(sprite->cropWidth, 31);
    EXPECT_EQ(sprite->cropHeight, -4);

    core::Ref<render::Fog> fog(new render::Fog());
    // Starts away from 0, so that the 0 below can come only from the track's -2 being held at the
    // lower limit.
    fog->density = 0.5f;
    addConstantTrack(fog, AnimationTrack::DENSITY, {-2.0f});
    addConstantTrack(fog, AnimationTrack::COLOR, {0.0f, 0.0f, 1.0f});
    addConstantTrack(fog, AnimationTrack::FAR_DISTANCE, {50.0f});
    animate(fog, 0);
    EXPECT_EQ(fog->density, 0.0f);
    EXPECT_EQ(fog->color, 0x0000FFu);
    EXPECT_EQ(fog->farDistance, 50.0f);
    int counter = fog->modificationCounter;
    // The second pass writes the values the fog already has. These must not count as a change, or
    // users of the counter would refresh their state on every pass.
    animate(fog, 0);
    EXPECT_EQ(fog->modificationCounter, counter);
}

TEST_F(KeyframeAnimationTest, CameraDistancesAndFieldOfView) {
    core::Ref<render::Camera> camera(new render::Camera());
    camera->setPerspective(60.0f, 1.5f, 1.0f, 100.0f);
    // The three tracks change one projection, so each of them has to keep what the others set. A
    // near distance of -1 is raised to FLT_MIN, the smallest normal positive float, and an angle
    // of 190 is lowered to 180.
    addConstantTrack(camera, AnimationTrack::FAR_DISTANCE, {200.0f});
    addConstantTrack(camera, AnimationTrack::NEAR_DISTANCE, {-1.0f});
    addConstantTrack(camera, AnimationTrack::FIELD_OF_VIEW, {190.0f});
    animate(camera, 0);
    EXPECT_EQ(camera->projectionType, render::Camera::PERSPECTIVE);
    EXPECT_EQ(camera->farPlane, 200.0f);
    EXPECT_EQ(camera->nearPlane, FLT_MIN);
    EXPECT_EQ(camera->fovy, 180.0f);

    core::Ref<render::Camera> parallel(new render::Camera());
    parallel->setParallel(10.0f, 2.0f, 1.0f, 100.0f);
    // In a parallel camera the same property drives fovy too, and -4 is raised to FLT_MIN. The
    // projection must stay parallel and not turn into a perspective one.
    addConstantTrack(parallel, AnimationTrack::FIELD_OF_VIEW, {-4.0f});
    addConstantTrack(parallel, AnimationTrack::NEAR_DISTANCE, {5.0f});
    animate(parallel, 0);
    EXPECT_EQ(parallel->projectionType, render::Camera::PARALLEL);
    EXPECT_EQ(parallel->fovy, FLT_MIN);
    EXPECT_EQ(parallel->nearPlane, 5.0f);
}

TEST_F(KeyframeAnimationTest, EqualNearAndFarKeepTheProjectionWithAWarning) {
    for (int type : {render::Camera::PERSPECTIVE, render::Camera::PARALLEL}) {
        core::Ref<render::Camera> camera(new render::Camera());
        if (type == render::Camera::PERSPECTIVE)
            camera->setPerspective(60.0f, 1.5f, 1.0f, 100.0f);
        else
            camera->setParallel(10.0f, 1.5f, 1.0f, 100.0f);
        slm::mat4 before = camera->projection;
        // Near becomes 100 while far is 100 already. Both kinds of projection divide by the
        // difference of the two, so the change is turned down before any field is touched: the old
        // matrix, distances and type all stay.
        addConstantTrack(camera, AnimationTrack::NEAR_DISTANCE, {100.0f});
        // Created after the camera is set up, so the message must come from the animation pass.
        movra_test::LogCapture log;
        EXPECT_NO_THROW(animate(camera, 0));
        EXPECT_TRUE(
            log.contains("AnimationTrack: near and far distances are equal, projection not changed\n"));
        EXPECT_EQ(camera->projection, before);
        EXPECT_EQ(camera->nearPlane, 1.0f);
        EXPECT_EQ(camera->farPlane, 100.0f);
        EXPECT_EQ(camera->projectionType, type);
    }
}

TEST_F(KeyframeAnimationTest, DuplicatedTrackOwnsCopiesOfControllerAndSequence) {
    core::Ref<render::Light> light(new render::Light());
    AnimationTrack* track = addConstantTrack(light, AnimationTrack::INTENSITY, {2.0f}, 0.25f);
    // Changed from its default so that a sequence built anew, without copying its settings, would
    // be noticed.
    track->sequence->duration = 700;
    core::Ref<render::Light> copy(static_cast<render::Light*>(light->duplicate()));
    ASSERT_EQ(copy->getAnimationTrackCount(), 1);
    AnimationTrack* copied = copy->getAnimationTrack(0);
    EXPECT_NE(copied, track);
    // Sharing either object would let a change made for the copy alter the original's animation.
    EXPECT_NE(copied->controller.ptr, track->controller.ptr);
    EXPECT_NE(copied->sequence.ptr, track->sequence.ptr);
    EXPECT_EQ(copied->controller->weight, 0.25f);
    EXPECT_EQ(copied->sequence->duration, 700);
    EXPECT_EQ(copied->sequence->getKeyframeValues(0)[0], 2.0f);
    // The copied track works by itself: 2 * 0.25 gives 0.5.
    animate(copy, 0);
    EXPECT_EQ(copy->intensity, 0.5f);
}

} // namespace
