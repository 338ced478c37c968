/*
 * Computes the dog's animation as formulas: each clip is a function from a time or phase in 0 to 1
 * to a pose of bone angles and a body shift. Small helpers add strides, folded legs, ears and tail
 * onto a pose, and one-shot clips blend between key poses, many of them ending in run(0) so that
 * running can follow. The clip table ties each function to a range of frames, and timeline()
 * samples them all into one list of keys in frame order. The helpers mostly add to the angles
 * already there, so the order of plain assignments and helper calls matters.
 */
#include "DogMotion.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace scenes {

namespace {

const float TAU = 6.2831853f;

// Sine and cosine count in whole cycles, so S(0.25) is 1 and an offset of 0.5 means half a cycle.
// A term repeats over a looping clip only if its phase is multiplied by a whole number.
float S(float x) {
    return std::sin(TAU * x);
}
float C(float x) {
    return std::cos(TAU * x);
}
float clamp01(float x) {
    return std::max(0.0f, std::min(1.0f, x));
}
// 0 before a, 1 after b, eased in between.
float ease(float t, float a, float b) {
    // Needs a < b, since equal bounds divide by zero. The curve has no slope at either end, so
    // joined segments do not jerk: a quarter of the way gives 0.0625 * 2.5, about 0.16.
    float x = clamp01((t - a) / (b - a));
    return x * x * (3.0f - 2.0f * x);
}
float ramp(float t, float a, float b) {
    return clamp01((t - a) / (b - a));
}
// 0 outside a..b, a half sine over it.
float hump(float t, float a, float b) {
    if (t <= a || t >= b)
        return 0.0f;
    return std::sin(3.14159265f * (t - a) / (b - a));
}
float fract(float x) {
    return x - std::floor(x);
}

// Poses at times, eased from one to the next.
DogPose keyed(float t, const std::vector<std::pair<float, DogPose>>& keys) {
    // The list must not be empty and its times must rise strictly, because ease() divides by their
    // difference. Times outside the list hold the first or last pose, and two neighbouring keys
    // with the same pose make a hold.
    if (t <= keys.front().first)
        return keys.front().second;
    for (size_t i = 1; i < keys.size(); ++i)
        if (t <= keys[i].first)
            return DogPose::blend(keys[i - 1].second, keys[i].second,
                                  ease(t, keys[i - 1].first, keys[i].first));
    return keys.back().second;
}

// Only the upper bones are listed; the helpers reach a leg's lower bone and paw as upper + 1 and
// upper + 2, so the bone numbering must keep each leg's three bones in a row.
const int LEGS[4] = {BONE_FRONT_L_UPPER, BONE_FRONT_R_UPPER, BONE_HIND_L_UPPER, BONE_HIND_R_UPPER};

bool isFront(int upper) {
    return upper == BONE_FRONT_L_UPPER || upper == BONE_FRONT_R_UPPER;
}
float sideOf(int upper) {
    return (upper == BONE_FRONT_L_UPPER || upper == BONE_HIND_L_UPPER) ? 1.0f : -1.0f;
}

// One leg's stride: s 0 reaches forward, the foot is on the ground while s runs
// to 0.5 and swings forward, folded, from 0.5 to 1.
void stride(DogPose& p, int upper, float s, float amplitude, float lift) {
    // Swing is above zero only in the second half of the cycle, which keeps the leg unfolded while
    // the foot is down. At s 0.75 reach is 0 and swing is 1, so a front lower leg folds by 1.35 *
    // lift. Negative s is fine, as sine and cosine repeat.
    float swing = std::max(0.0f, -S(s));
    float reach = C(s);
    if (isFront(upper)) {
        p[upper].x += -amplitude * reach;
        p[upper + 1].x += lift * 1.35f * swing - 0.08f * std::max(0.0f, reach);
        p[upper + 2].x += lift * 0.95f * swing - 0.25f * std::max(0.0f, reach);
    } else {
        // The hind leg folds its paw the opposite way to the front one, and straightens its lower
        // leg while reaching back for the push, where the front leg does so while reaching
        // forward.
        p[upper].x += -amplitude * reach + 0.08f;
        p[upper + 1].x += lift * 1.05f * swing - 0.25f * std::max(0.0f, -reach);
        p[upper + 2].x += -lift * 1.1f * swing + 0.25f * std::max(0.0f, -reach);
    }
}

// Bent legs: f 1 folds every leg as for a crouch.
void crouchLegs(DogPose& p, float f) {
    // The three angles of a leg nearly cancel, front -0.35 + 0.62 - 0.28 = -0.01 and hind -0.06,
    // so the paw keeps almost the same pitch while the leg shortens. A change to one angle needs a
    // matching change in the others.
    for (int upper : LEGS) {
        if (isFront(upper)) {
            p[upper].x += -0.35f * f;
            p[upper + 1].x += 0.62f * f;
            p[upper + 2].x += -0.28f * f;
        } else {
            p[upper].x += -0.48f * f;
            p[upper + 1].x += 0.80f * f;
            p[upper + 2].x += -0.38f * f;
        }
    }
}

void tailWag(DogPose& p, float phase, float amplitude, float lift) {
    p[BONE_TAIL_1].x += lift;
    // Each tail joint runs a tenth of a cycle behind the one before it, so the wag travels towards
    // the tip like a whip.
    p[BONE_TAIL_1].y += amplitude * S(phase);
    p[BONE_TAIL_2].y += amplitude * 0.9f * S(phase - 0.1f);
    p[BONE_TAIL_3].y += amplitude * 0.8f * S(phase - 0.2f);
}

void ears(DogPose& p, float back, float spread) {
    p[BONE_EAR_L].x += back;
    p[BONE_EAR_R].x += back;
    // Opposite signs mirror the spread on the two ears. Both angles are added, so a second call on
    // a copied pose builds on the first.
    p[BONE_EAR_L].z += spread;
    p[BONE_EAR_R].z -= spread;
}

DogPose crouch() {
    DogPose p;
    // The body drops to match the legs folded below; a caller that changes this height leaves the
    // leg angles as they are.
    p.shift = slm::vec3(0.0f, -0.075f, 0.0f);
    p[BONE_ROOT].x = 0.06f;
    crouchLegs(p, 1.0f);
    p[BONE_NECK].x = 0.3f;
    p[BONE_HEAD].x = -0.28f;
    ears(p, 0.45f, 0.1f);
    p[BONE_TAIL_1].x = -0.35f;
    return p;
}

// Climbing a wall: nose up, front paws scrabbling at the edge, hind legs pushing.
DogPose climb(float scrabble, float pitch) {
    DogPose p;
    p[BONE_ROOT].x = pitch;
    // The body moves along with the upward pitch, which is negative: -1 shifts it by 0.30 and
    // -0.35 by about 0.105.
    p.shift = slm::vec3(0.0f, 0.04f, 0.30f * (-pitch / 1.0f));
    const float s = scrabble;
    // Left and right legs work half a cycle apart and the hind pair a quarter cycle after its
    // front counterpart's phase value, so the paws alternate. The max() lets a lower leg bend
    // further in one half of its cycle but never straighten past its base angle.
    p[BONE_FRONT_L_UPPER].x = -1.45f + 0.38f * S(s);
    p[BONE_FRONT_L_LOWER].x = 0.45f + 0.45f * std::max(0.0f, S(s));
    p[BONE_FRONT_L_PAW].x = 0.45f;
    p[BONE_FRONT_R_UPPER].x = -1.45f + 0.38f * S(s + 0.5f);
    p[BONE_FRONT_R_LOWER].x = 0.45f + 0.45f * std::max(0.0f, S(s + 0.5f));
    p[BONE_FRONT_R_PAW].x = 0.45f;
    p[BONE_HIND_L_UPPER].x = 0.55f + 0.32f * S(s + 0.25f);
    p[BONE_HIND_L_LOWER].x = 0.35f + 0.3f * std::max(0.0f, S(s + 0.25f));
    p[BONE_HIND_L_PAW].x = -0.5f;
    p[BONE_HIND_R_UPPER].x = 0.55f + 0.32f * S(s + 0.75f);
    p[BONE_HIND_R_LOWER].x = 0.35f + 0.3f * std::max(0.0f, S(s + 0.75f));
    p[BONE_HIND_R_PAW].x = -0.5f;
    p[BONE_PELVIS].x = 0.12f;
    p[BONE_NECK].x = 0.5f;
    p[BONE_HEAD].x = 0.35f;
    ears(p, 0.55f, 0.15f);
    p[BONE_TAIL_1].x = -0.45f;
    p[BONE_TAIL_1].y = 0.25f * S(s * 0.5f);
    return p;
}

} // namespace

DogPose DogMotion::stand() {
    return DogPose();
}

// Every term uses a whole multiple of the phase, so phase 1 gives the same pose as phase 0 and the
// loop closes.
DogPose DogMotion::run(float phase) {
    DogPose p;
    const float flex = C(phase);
    // Two rises in each cycle: the shift is 0.032 at phase 0 and 0.5, and -0.020 at 0.25 and 0.75.
    p.shift.y = 0.026f * C(2.0f * phase) + 0.006f;
    p[BONE_ROOT].x = 0.05f * S(phase);
    p[BONE_PELVIS].x = -0.20f * flex;
    p[BONE_CHEST].x = 0.13f * flex;
    // The front pair runs half a cycle from the hind pair, so at phase 0 the hind legs reach
    // forward while the front legs reach back, as the spine bends with flex. The lag of 0.07 keeps
    // the two feet of a pair from landing together.
    stride(p, BONE_HIND_L_UPPER, phase, 0.62f, 1.0f);
    stride(p, BONE_HIND_R_UPPER, phase - 0.07f, 0.62f, 1.0f);
    stride(p, BONE_FRONT_L_UPPER, phase - 0.5f, 0.78f, 1.0f);
    stride(p, BONE_FRONT_R_UPPER, phase - 0.57f, 0.78f, 1.0f);
    p[BONE_NECK].x = 0.42f + 0.07f * S(phase + 0.1f);
    p[BONE_HEAD].x = -0.36f - 0.06f * S(phase + 0.1f);
    ears(p, 0.95f + 0.3f * S(phase - 0.2f), 0.25f + 0.1f * S(phase - 0.3f));
    p[BONE_TAIL_1].x = -0.6f;
    p[BONE_TAIL_2].x = -0.12f + 0.12f * S(phase);
    p[BONE_TAIL_3].x = -0.1f + 0.16f * S(phase - 0.15f);
    p[BONE_TAIL_1].y = 0.1f * S(2.0f * phase);
    return p;
}

DogPose DogMotion::jump(float t) {
    DogPose takeoff;
    takeoff[BONE_ROOT].x = -0.38f;
    takeoff[BONE_HIND_L_UPPER].x = takeoff[BONE_HIND_R_UPPER].x = 0.75f;
    takeoff[BONE_HIND_L_LOWER].x = takeoff[BONE_HIND_R_LOWER].x = -0.25f;
    takeoff[BONE_HIND_L_PAW].x = takeoff[BONE_HIND_R_PAW].x = 0.45f;
    takeoff[BONE_FRONT_L_UPPER].x = takeoff[BONE_FRONT_R_UPPER].x = -0.7f;
    takeoff[BONE_FRONT_L_LOWER].x = takeoff[BONE_FRONT_R_LOWER].x = 1.4f;
    takeoff[BONE_FRONT_L_PAW].x = takeoff[BONE_FRONT_R_PAW].x = 0.8f;
    takeoff[BONE_NECK].x = 0.1f;
    ears(takeoff, 1.2f, 0.2f);
    takeoff[BONE_TAIL_1].x = -0.5f;
    DogPose flight;
    flight[BONE_ROOT].x = 0.0f;
    flight[BONE_FRONT_L_UPPER].x = flight[BONE_FRONT_R_UPPER].x = -1.0f;
    flight[BONE_FRONT_L_LOWER].x = flight[BONE_FRONT_R_LOWER].x = 0.5f;
    flight[BONE_FRONT_L_PAW].x = flight[BONE_FRONT_R_PAW].x = 0.3f;
    flight[BONE_HIND_L_UPPER].x = flight[BONE_HIND_R_UPPER].x = 0.65f;
    flight[BONE_HIND_L_LOWER].x = flight[BONE_HIND_R_LOWER].x = 0.2f;
    flight[BONE_HIND_L_PAW].x = flight[BONE_HIND_R_PAW].x = 0.3f;
    flight[BONE_NECK].x = 0.3f;
    flight[BONE_HEAD].x = -0.2f;
    ears(flight, 1.6f, 0.35f);
    flight[BONE_TAIL_1].x = -0.3f;
    DogPose landing;
    landing[BONE_ROOT].x = 0.28f;
    landing[BONE_FRONT_L_UPPER].x = landing[BONE_FRONT_R_UPPER].x = -0.55f;
    landing[BONE_FRONT_L_PAW].x = landing[BONE_FRONT_R_PAW].x = -0.2f;
    landing[BONE_HIND_L_UPPER].x = landing[BONE_HIND_R_UPPER].x = -0.5f;
    landing[BONE_HIND_L_LOWER].x = landing[BONE_HIND_R_LOWER].x = 0.9f;
    landing[BONE_HIND_L_PAW].x = landing[BONE_HIND_R_PAW].x = -0.5f;
    landing[BONE_NECK].x = 0.2f;
    ears(landing, 0.2f, 0.3f);
    landing[BONE_TAIL_1].x = 0.2f;
    DogPose absorb = crouch();
    absorb.shift.y = -0.05f;
    // The takeoff and landing times, 0.32 and 0.78, are also used by vault(), which calls jump()
    // at exactly these moments to get those two poses. Moving a key here changes the vault too.
    DogPose p = keyed(t, {{0.0f, stand()},
                          {0.18f, crouch()},
                          {0.32f, takeoff},
                          {0.55f, flight},
                          {0.78f, landing},
                          {0.88f, absorb},
                          {1.0f, run(0.0f)}});
    // The hop is added after the blend, over the air time only; it peaks at 0.53, close to the
    // flight key, and is gone before the landing is absorbed at 0.88.
    p.shift.y += 0.32f * hump(t, 0.22f, 0.84f);
    return p;
}

DogPose DogMotion::grab(float t) {
    // The scrabble value reaches 4.5 at t 0.5, the same value the next pose is built with, so the
    // legs do not skip while one blends into the other.
    DogPose hold = climb(t * 9.0f, -1.0f);
    DogPose over = climb(4.5f, -0.35f);
    over.shift = slm::vec3(0.0f, 0.06f, 0.1f);
    over[BONE_FRONT_L_UPPER].x = over[BONE_FRONT_R_UPPER].x = -0.2f;
    over[BONE_FRONT_L_LOWER].x = over[BONE_FRONT_R_LOWER].x = 0.3f;
    over[BONE_HIND_L_UPPER].x = over[BONE_HIND_R_UPPER].x = 0.9f;
    over[BONE_HIND_L_LOWER].x = over[BONE_HIND_R_LOWER].x = -0.2f;
    // Two blends are stacked: the first brings the run into the climb by 0.07, the second has no
    // effect until 0.42. At 0.5 it has fully reached the pose over the edge, which is where the
    // other branch begins.
    if (t < 0.5f) {
        DogPose p = DogPose::blend(run(0.0f), hold, ease(t, 0.0f, 0.07f));
        return DogPose::blend(p, over, ease(t, 0.42f, 0.5f));
    }
    // Over the top: trot on the ledge while the game carries the dog a cell forward.
    float phase = 2.0f * (t - 0.5f) / 0.5f;
    // The phase runs from 0 to 2, two full trot cycles, and ends at 0 after fract(), so the clip
    // finishes in run(0).
    DogPose trot = run(fract(phase));
    return DogPose::blend(over, trot, ease(t, 0.5f, 0.62f));
}

DogPose DogMotion::collisionBlock(float t) {
    DogPose bump;
    bump[BONE_ROOT].x = -0.3f;
    bump.shift = slm::vec3(0.0f, -0.02f, -0.07f);
    bump[BONE_NECK].x = -0.45f;
    bump[BONE_HEAD].x = -0.15f;
    ears(bump, -0.7f, 0.35f);
    bump[BONE_FRONT_L_UPPER].x = bump[BONE_FRONT_R_UPPER].x = -0.55f;
    bump[BONE_HIND_L_UPPER].x = bump[BONE_HIND_R_UPPER].x = -0.3f;
    bump[BONE_HIND_L_LOWER].x = bump[BONE_HIND_R_LOWER].x = 0.5f;
    bump[BONE_TAIL_1].x = -0.2f;
    DogPose dazed = bump;
    dazed[BONE_ROOT].x = -0.1f;
    dazed.shift.z = -0.03f;
    dazed[BONE_NECK].x = 0.1f;
    // This adds to the ears copied from the bump: they pitch to -0.7 + 0.5 = -0.2 and the spread
    // cancels to 0.35 - 0.35 = 0.
    ears(dazed, 0.5f, -0.35f);
    // The climbing keys are rebuilt from the current t on each call, so the paws keep scrabbling
    // even between 0.32 and 0.78, where both keys hold the same pose.
    DogPose p = keyed(t, {{0.0f, run(0.0f)},
                          {0.08f, bump},
                          {0.22f, dazed},
                          {0.32f, climb(t * 12.0f, -0.7f)},
                          {0.78f, climb(t * 12.0f, -0.7f)},
                          {0.9f, climb(t * 12.0f, -0.15f)},
                          {1.0f, run(0.0f)}});
    // A shake of the head after the bump.
    float shake = hump(t, 0.08f, 0.3f);
    p[BONE_HEAD].y += 0.4f * shake * S((t - 0.08f) * 11.0f);
    // Both ears turn the same way here, unlike the mirrored spread of ears(), and start 0.02 after
    // the head, so they flop behind the shake.
    p[BONE_EAR_L].z += 0.5f * shake * S((t - 0.1f) * 11.0f);
    p[BONE_EAR_R].z += 0.5f * shake * S((t - 0.1f) * 11.0f);
    return p;
}

DogPose DogMotion::vault(float t) {
    DogPose brace = crouch();
    brace[BONE_ROOT].x = -0.15f;
    brace[BONE_FRONT_L_UPPER].x = brace[BONE_FRONT_R_UPPER].x = -0.6f;
    DogPose up = jump(0.32f);
    // The pose taken from jump() carries that clip's own hop, so its height is cleared before this
    // clip adds a larger one. The landing pose below is treated alike.
    up.shift.y = 0.0f;
    DogPose tuck;
    tuck[BONE_ROOT].x = 0.0f;
    tuck[BONE_FRONT_L_UPPER].x = tuck[BONE_FRONT_R_UPPER].x = -0.75f;
    tuck[BONE_FRONT_L_LOWER].x = tuck[BONE_FRONT_R_LOWER].x = 1.55f;
    tuck[BONE_FRONT_L_PAW].x = tuck[BONE_FRONT_R_PAW].x = 0.9f;
    tuck[BONE_HIND_L_UPPER].x = tuck[BONE_HIND_R_UPPER].x = -0.7f;
    tuck[BONE_HIND_L_LOWER].x = tuck[BONE_HIND_R_LOWER].x = 1.2f;
    tuck[BONE_HIND_L_PAW].x = tuck[BONE_HIND_R_PAW].x = -0.8f;
    tuck[BONE_NECK].x = 0.25f;
    tuck[BONE_HEAD].x = -0.2f;
    ears(tuck, 1.5f, 0.4f);
    tuck[BONE_TAIL_1].x = -0.2f;
    DogPose down = jump(0.78f);
    down.shift.y = 0.0f;
    DogPose absorb = crouch();
    DogPose p = keyed(t, {{0.0f, run(0.0f)},
                          {0.07f, brace},
                          {0.16f, up},
                          {0.38f, tuck},
                          {0.62f, down},
                          {0.74f, absorb},
                          {0.82f, run(0.5f)}});
    // The last key is run(0.5), and from there the second half of a run cycle is played out, so t
    // 1 gives run(1), the same pose as run(0).
    if (t > 0.82f)
        p = run(0.5f + 0.5f * (t - 0.82f) / 0.18f);
    p.shift.y += 1.6f * hump(t, 0.1f, 0.7f);
    // Tips the body nose up while rising and nose down while falling. The amount is (ramp - 0.5) *
    // hump: about -0.18 at t 0.25, zero at 0.39 where the ramp is half way, then positive, and
    // zero again once the hop is over.
    p[BONE_ROOT].x += 0.5f * (ramp(t, 0.12f, 0.66f) - 0.5f) * 2.0f * hump(t, 0.1f, 0.7f);
    return p;
}

DogPose DogMotion::dieFall(float t) {
    DogPose fall;
    fall.shift.y = 0.03f;
    fall[BONE_ROOT].x = 0.55f;
    fall[BONE_FRONT_L_UPPER] = slm::vec3(-1.5f, 0.0f, 0.45f);
    fall[BONE_FRONT_R_UPPER] = slm::vec3(-1.5f, 0.0f, -0.45f);
    fall[BONE_FRONT_L_LOWER].x = fall[BONE_FRONT_R_LOWER].x = -0.2f;
    fall[BONE_HIND_L_UPPER] = slm::vec3(0.95f, 0.0f, 0.4f);
    fall[BONE_HIND_R_UPPER] = slm::vec3(0.95f, 0.0f, -0.4f);
    fall[BONE_HIND_L_LOWER].x = fall[BONE_HIND_R_LOWER].x = -0.3f;
    fall[BONE_NECK].x = -0.55f;
    fall[BONE_HEAD].x = -0.3f;
    ears(fall, 2.6f, 0.3f);
    fall[BONE_TAIL_1].x = 0.7f;
    DogPose p = DogPose::blend(run(0.0f), fall, ease(t, 0.0f, 0.4f));
    // Paddling in the air, calming into the held last pose.
    float flail = (1.0f - t) * ease(t, 0.0f, 0.2f);
    p[BONE_FRONT_L_UPPER].x += 0.35f * flail * S(t * 3.0f);
    p[BONE_FRONT_R_UPPER].x += 0.35f * flail * S(t * 3.0f + 0.5f);
    p[BONE_HIND_L_UPPER].x += 0.3f * flail * S(t * 3.0f + 0.25f);
    p[BONE_HIND_R_UPPER].x += 0.3f * flail * S(t * 3.0f + 0.75f);
    p[BONE_TAIL_1].y += 0.5f * flail * S(t * 4.0f);
    return p;
}

DogPose DogMotion::die(float t) {
    DogPose impact;
    impact[BONE_ROOT].x = -0.35f;
    impact.shift = slm::vec3(0.0f, -0.03f, -0.05f);
    impact[BONE_NECK].x = -0.6f;
    impact[BONE_HEAD].x = -0.25f;
    ears(impact, -1.2f, 0.5f);
    impact[BONE_FRONT_L_UPPER].x = impact[BONE_FRONT_R_UPPER].x = -0.7f;
    impact[BONE_FRONT_L_UPPER].z = 0.3f;
    impact[BONE_FRONT_R_UPPER].z = -0.3f;
    impact[BONE_TAIL_1].x = -0.1f;
    // Knocked out on its back, legs in the air, head lolling to one side.
    DogPose lying;
    lying.shift = slm::vec3(0.0f, -0.22f, -0.45f);
    // A roll of 2.95 is about 169 degrees, just short of upside down, so the dog lies slightly
    // tilted.
    lying[BONE_ROOT].z = 2.95f;
    lying[BONE_FRONT_L_UPPER] = slm::vec3(-0.35f, 0.0f, 0.25f);
    lying[BONE_FRONT_R_UPPER] = slm::vec3(-0.15f, 0.0f, -0.3f);
    lying[BONE_FRONT_L_LOWER].x = lying[BONE_FRONT_R_LOWER].x = 0.5f;
    lying[BONE_HIND_L_UPPER] = slm::vec3(0.1f, 0.0f, 0.3f);
    lying[BONE_HIND_R_UPPER] = slm::vec3(-0.1f, 0.0f, -0.25f);
    lying[BONE_HIND_L_LOWER].x = lying[BONE_HIND_R_LOWER].x = 0.3f;
    lying[BONE_NECK].x = 0.55f;
    lying[BONE_HEAD].z = 0.6f;
    lying[BONE_HEAD].x = 0.35f;
    ears(lying, -0.4f, 0.8f);
    lying[BONE_TAIL_1].x = -0.9f;
    DogPose p;
    if (t < 0.07f) {
        p = DogPose::blend(run(0.0f), impact, ease(t, 0.0f, 0.07f));
    } else {
        // Thrown back in one backward somersault that ends on the side.
        float k = ease(t, 0.07f, 0.4f);
        p = DogPose::blend(impact, lying, k);
        // The blend alone would take the pitch straight back to the lying pose without a flip, so
        // it is overwritten with a full backward turn. Half way it is about -3.32, and at the end
        // -TAU, which looks the same as 0 and so fits the lying pose.
        p[BONE_ROOT].x = -0.35f + (-TAU + 0.35f) * k;
        p.shift.y += 0.28f * hump(t, 0.07f, 0.36f);
        // The legs tuck in the flip and stretch out once down.
        float tuck = hump(t, 0.07f, 0.4f);
        crouchLegs(p, tuck);
    }
    // Twitching legs while lying.
    float twitch = ease(t, 0.45f, 0.5f) * (1.0f - ease(t, 0.85f, 1.0f));
    p[BONE_FRONT_L_UPPER].x += 0.18f * twitch * S(t * 9.0f);
    p[BONE_HIND_R_UPPER].x += 0.15f * twitch * S(t * 7.0f + 0.3f);
    p[BONE_TAIL_1].y += 0.2f * twitch * S(t * 5.0f);
    return p;
}

DogPose DogMotion::obstacleBounce(float t) {
    DogPose squash = crouch();
    squash.shift.y = -0.1f;
    DogPose star;
    star[BONE_ROOT].x = -0.18f;
    star[BONE_FRONT_L_UPPER] = slm::vec3(-0.95f, 0.0f, 0.5f);
    star[BONE_FRONT_R_UPPER] = slm::vec3(-0.95f, 0.0f, -0.5f);
    star[BONE_HIND_L_UPPER] = slm::vec3(0.85f, 0.0f, 0.4f);
    star[BONE_HIND_R_UPPER] = slm::vec3(0.85f, 0.0f, -0.4f);
    star[BONE_NECK].x = -0.3f;
    star[BONE_HEAD].x = -0.1f;
    ears(star, 2.2f, 0.3f);
    star[BONE_TAIL_1].x = 0.75f;
    // The repeated squash and star keys hold each pose for a while before the next blend begins.
    return keyed(t, {{0.0f, squash}, {0.12f, squash}, {0.35f, star}, {0.55f, star}, {1.0f, run(0.0f)}});
}

DogPose DogMotion::win(float phase) {
    DogPose p;
    if (phase < 0.5f) {
        // Two happy hops, front paws up.
        float h = fract(phase * 4.0f);
        DogPose begging;
        begging[BONE_ROOT].x = -0.4f;
        begging[BONE_FRONT_L_UPPER].x = begging[BONE_FRONT_R_UPPER].x = -1.0f;
        begging[BONE_FRONT_L_LOWER].x = begging[BONE_FRONT_R_LOWER].x = 1.3f;
        begging[BONE_FRONT_L_PAW].x = begging[BONE_FRONT_R_PAW].x = 0.6f;
        begging[BONE_HIND_L_UPPER].x = begging[BONE_HIND_R_UPPER].x = 0.25f;
        begging[BONE_NECK].x = -0.35f;
        begging[BONE_HEAD].x = -0.1f;
        ears(begging, 1.0f, 0.35f);
        DogPose low = crouch();
        low.shift.y = -0.05f;
        p = keyed(h, {{0.0f, low}, {0.25f, begging}, {0.75f, begging}, {1.0f, low}});
        p.shift.y += 0.2f * hump(h, 0.12f, 0.88f);
    } else {
        // A happy turn on the spot with little bouncing steps.
        float s = (phase - 0.5f) * 2.0f;
        DogPose low = crouch();
        low.shift.y = -0.05f;
        DogPose trot = run(fract(s * 2.0f));
        // Shrinks every joint angle of the run, and the bounce below, to small steps for turning
        // on the spot.
        for (slm::vec3& turn : trot.turn)
            turn = turn * 0.6f;
        trot.shift.y *= 0.6f;
        // The blend is pure crouch at both ends and pure trot in the middle, so it joins the hops
        // before it and the start of the next loop.
        p = DogPose::blend(low, trot, hump(s, 0.0f, 1.0f));
        // Added after the blend so that the spin is not weakened by it; a full turn ends facing
        // the same way, which lets the clip loop.
        p[BONE_ROOT].y += TAU * ease(s, 0.0f, 1.0f);
    }
    // Four whole wags in a cycle keep the loop closed. The lift is added to the tail angle already
    // in the pose.
    tailWag(p, phase * 4.0f, 0.55f, 0.5f);
    return p;
}

DogPose DogMotion::wallRun(float phase) {
    DogPose p = run(phase);
    // The body rolls by 1 radian, about 57 degrees, and the neck and head turn back 0.75 of it
    // together, so the head stays much nearer upright.
    p[BONE_ROOT].z += 1.0f;
    p.shift += slm::vec3(0.17f, 0.06f, 0.0f);
    p[BONE_NECK].z -= 0.3f;
    p[BONE_HEAD].z -= 0.45f;
    return p;
}

DogPose DogMotion::idle(float phase) {
    DogPose p;
    // Breathing runs twice in a cycle while the head tilt, rump sway and tail wag run once, all
    // whole numbers, so the loop closes.
    p.shift.y = -0.004f + 0.004f * C(2.0f * phase);
    p[BONE_CHEST].x = 0.02f * S(2.0f * phase);
    p[BONE_NECK].x = -0.06f + 0.03f * S(2.0f * phase + 0.2f);
    p[BONE_HEAD].x = 0.06f;
    p[BONE_HEAD].z = 0.05f * S(phase);
    ears(p, 0.05f * S(2.0f * phase - 0.2f), 0.03f);
    p[BONE_PELVIS].y = -0.07f * S(phase);
    tailWag(p, phase, 0.5f, 0.3f);
    return p;
}

DogPose DogMotion::getReady(float t) {
    // The play bow: chest down between the stretched front legs, rump up.
    DogPose bow;
    bow.shift = slm::vec3(0.0f, -0.09f, 0.02f);
    bow[BONE_ROOT].x = 0.32f;
    bow[BONE_CHEST].x = 0.15f;
    bow[BONE_PELVIS].x = -0.25f;
    bow[BONE_FRONT_L_UPPER].x = bow[BONE_FRONT_R_UPPER].x = -1.25f;
    bow[BONE_FRONT_L_LOWER].x = bow[BONE_FRONT_R_LOWER].x = 0.35f;
    bow[BONE_FRONT_L_PAW].x = bow[BONE_FRONT_R_PAW].x = -0.5f;
    bow[BONE_HIND_L_UPPER].x = bow[BONE_HIND_R_UPPER].x = -0.1f;
    bow[BONE_NECK].x = -0.55f;
    bow[BONE_HEAD].x = -0.2f;
    ears(bow, 0.1f, 0.15f);
    DogPose p = keyed(t, {{0.0f, idle(0.0f)}, {0.3f, bow}, {0.7f, bow}, {1.0f, crouch()}});
    // The added wag fades to nothing by t 1, leaving exactly crouch(), the pose startRun() begins
    // with.
    tailWag(p, t * 3.0f, 0.45f * (1.0f - ease(t, 0.7f, 1.0f)), 0.45f * (1.0f - ease(t, 0.7f, 1.0f)));
    // A wiggle of the rump in the bow.
    p[BONE_PELVIS].y += 0.1f * hump(t, 0.25f, 0.75f) * S(t * 3.0f);
    return p;
}

DogPose DogMotion::startRun(float t) {
    if (t < 0.35f) {
        DogPose launch = run(0.5f);
        launch[BONE_ROOT].x -= 0.15f;
        return DogPose::blend(crouch(), launch, ease(t, 0.0f, 0.35f));
    }
    // Picks up at run(0.5) with the same -0.15 of pitch that the launch ended with, so there is no
    // jump at 0.35; the pitch fades by 0.6 and the cycle completes at t 1.
    DogPose p = run(0.5f + 0.5f * (t - 0.35f) / 0.65f);
    p[BONE_ROOT].x -= 0.15f * (1.0f - ease(t, 0.35f, 0.6f));
    return p;
}

DogPose DogMotion::balance(float phase) {
    DogPose p;
    p.shift.y = -0.045f + 0.006f * C(2.0f * phase);
    // The legs follow one another a quarter cycle apart in the order hind left, front left, hind
    // right, front right, a walk in place of the run's paired strides.
    stride(p, BONE_HIND_L_UPPER, phase, 0.28f, 0.5f);
    stride(p, BONE_FRONT_L_UPPER, phase - 0.25f, 0.3f, 0.5f);
    stride(p, BONE_HIND_R_UPPER, phase - 0.5f, 0.28f, 0.5f);
    stride(p, BONE_FRONT_R_UPPER, phase - 0.75f, 0.3f, 0.5f);
    crouchLegs(p, 0.3f);
    // The sign is opposite to the splayed legs of the falling pose, so left and right paws are
    // drawn in towards the middle line.
    for (int upper : LEGS)
        p[upper].z += -0.13f * sideOf(upper);
    p[BONE_ROOT].z = 0.05f * S(phase);
    p[BONE_NECK].x = 0.35f;
    p[BONE_HEAD].x = -0.12f;
    ears(p, 0.25f, 0.2f + 0.1f * S(phase));
    p[BONE_TAIL_1].x = -0.35f;
    p[BONE_TAIL_1].y = 0.55f * S(phase);
    p[BONE_TAIL_2].y = 0.35f * S(phase - 0.12f);
    return p;
}

// Frame ranges must not overlap, for timeline() lays them end to end after sorting by first frame.
// Frames between ranges get no keys.
const std::vector<DogMotion::Clip>& DogMotion::clips() {
    static const std::vector<Clip> table = {
        {"RUN", 343, 368, true, &DogMotion::run},
        {"JUMP", 25, 50, false, &DogMotion::jump},
        {"GRAB", 71, 195, false, &DogMotion::grab},
        {"COLLISION_BLOCK", 466, 515, false, &DogMotion::collisionBlock},
        {"DIE_FALL", 315, 340, false, &DogMotion::dieFall},
        {"DIE", 370, 465, false, &DogMotion::die},
        {"OBSTACLE_Y_COLLISION", 0, 24, false, &DogMotion::obstacleBounce},
        {"WIN", 872, 919, true, &DogMotion::win},
        {"WALLRUN_LEFT", 281, 314, true, &DogMotion::wallRun},
        {"WALLRUN_RIGHT", 722, 755, true, [](float phase) { return wallRun(phase).mirrored(); }},
        {"IDLE", 51, 70, true, &DogMotion::idle},
        {"IDLE_RUN_1", 756, 788, false, &DogMotion::getReady},
        {"IDLE_RUN_2", 789, 814, false, &DogMotion::startRun},
        {"BALANCING", 537, 557, true, &DogMotion::balance},
        {"COLLISION_OBSTACLE", 815, 853, false, &DogMotion::vault},
    };
    return table;
}

int DogMotion::frameTime(int frame) {
    // The product is truncated, and the float constant lies slightly below a third of 100, so
    // frame 3 gives 99 and not 100. Rounding or a more exact constant would shift such key times
    // by one.
    return static_cast<int>(static_cast<double>(frame) * static_cast<double>(33.333332f));
}

std::vector<DogRig::Key> DogMotion::timeline() {
    // Sorts a copy, since the shared table is constant and listed in a different order; the keys
    // then come out with rising times.
    std::vector<Clip> ordered = clips();
    std::sort(ordered.begin(), ordered.end(),
              [](const Clip& a, const Clip& b) { return a.firstFrame < b.firstFrame; });
    std::vector<DogRig::Key> keys;
    for (const Clip& clip : ordered) {
        const int span = clip.lastFrame - clip.firstFrame;
        for (int f = clip.firstFrame; f <= clip.lastFrame; ++f) {
            // A looping clip divides by the number of frames, so its last frame stops one step
            // short of phase 1 and does not repeat the first: RUN ends at 25/26. A one-shot
            // divides by the span and ends exactly at 1, so it needs at least two frames.
            float phase = clip.loops ? static_cast<float>(f - clip.firstFrame) / static_cast<float>(span + 1)
                                     : static_cast<float>(f - clip.firstFrame) / static_cast<float>(span);
            keys.push_back({frameTime(f), clip.pose(phase), f == clip.firstFrame || f == clip.lastFrame});
        }
    }
    return keys;
}

} // namespace scenes
