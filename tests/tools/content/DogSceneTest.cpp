/*
 * Loads the dog's scene file and checks the model in its resting pose, the tracks on its bones and
 * the pose of each clip. The scene is shared state within a test: world->animate() moves the
 * bones, and positions() then reads the vertices as they stand, so the order of these two calls
 * decides which pose is measured. The last test leaves the scene alone and asks the clips in
 * DogMotion for their poses directly.
 */
#include "SceneFileFixture.h"
#include "scenes/DogMotion.h"

#include "render/AnimationTrack.h"
#include "render/Group.h"
#include "render/KeyframeSequence.h"
#include "render/SkinnedMesh.h"
#include "render/World.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

using scenes::DogMotion;

// The dog as "Misc/dog2.m3g" gives it back.
class DogSceneTest : public movra_test::SceneFileFixture {
protected:
    // Walks from the world to its first group and on to the dog. Each step is asserted before the
    // next uses it, since a child of another type comes out of the cast as null.
    void SetUp() override {
        SceneFileFixture::SetUp();
        world = load("Misc/dog2.m3g");
        ASSERT_NE(nullptr, world.ptr);
        ASSERT_GE(world->getChildCount(), 1);
        group = dynamic_cast<render::Group*>(world->getChild(0));
        ASSERT_NE(nullptr, group);
        ASSERT_GE(group->getChildCount(), 1);
        dog = dynamic_cast<render::SkinnedMesh*>(group->getChild(0));
        ASSERT_NE(nullptr, dog);
    }
    // The references are let go before the base fixture cleans up, from the dog outwards to the
    // world. As members they would otherwise last until the fixture is destroyed.
    void TearDown() override {
        dog = nullptr;
        group = nullptr;
        world = nullptr;
        SceneFileFixture::TearDown();
    }

    // The dog's positions in model units as they stand now: the skin, then the
    // stiff parts that ride on the bones.
    std::vector<slm::vec3> positions() const {
        std::vector<slm::vec3> out;
        // Turns the stored shorts, three to a vertex, into model units by scale and bias, then
        // places them: with a scale of 0.01 and a bias of 0.5, a stored 100 becomes 1.5.
        auto add = [&](render::Mesh* mesh, const slm::mat4& place) {
            render::VertexBuffer* buffer = mesh->getVertexBuffer();
            const render::VertexArray* array = buffer->positions;
            for (int i = 0; i < array->getVertexCount(); ++i) {
                const short* p = &array->shortData[i * 3];
                slm::vec4 v = place * slm::vec4(p[0] * buffer->positionScale + buffer->positionBias[0],
                                                p[1] * buffer->positionScale + buffer->positionBias[1],
                                                p[2] * buffer->positionScale + buffer->positionBias[2], 1.0f);
                out.push_back(slm::vec3(v.x, v.y, v.z));
            }
        };
        add(dog, slm::mat4(1.0f));
        // Vectors stand on the right of the matrix, so a part goes through its bone transform
        // first and through the skeleton's own transform after that. The skin gets the identity
        // above and stays in the dog's space. The points come out in the same order on each call,
        // which lets two poses be compared index by index.
        const slm::mat4 skeleton = *dog->skeleton->getCompositeTransform();
        visit(dog->skeleton, [&](render::Node* node) {
            if (render::Mesh* part = dynamic_cast<render::Mesh*>(node))
                add(part, skeleton * dog->getBoneTransform(part));
        });
        return out;
    }
    static void bounds(const std::vector<slm::vec3>& points, slm::vec3& mn, slm::vec3& mx) {
        // Seeded from the first point, so the list must not be empty.
        mn = mx = points[0];
        for (const slm::vec3& p : points)
            for (int k = 0; k < 3; ++k) {
                mn[k] = std::min(mn[k], p[k]);
                mx[k] = std::max(mx[k], p[k]);
            }
    }
    // Every node below the node, depth first, the node included.
    static void visit(render::Node* node, const std::function<void(render::Node*)>& f) {
        f(node);
        if (render::Group* g = dynamic_cast<render::Group*>(node))
            for (int i = 0; i < g->getChildCount(); ++i)
                visit(g->getChild(i), f);
    }

    core::Ref<render::World> world;
    core::Ref<render::Group> group;
    core::Ref<render::SkinnedMesh> dog;
};

TEST_F(DogSceneTest, TheRestingDogFacesPlusZCentredInXWithItsFeetOnTheGround) {
    slm::vec3 mn, mx;
    bounds(positions(), mn, mx);
    EXPECT_NEAR(mn.y, 0.0f, 0.002f);
    // The two ends add up to 0 when they lie equally far from the middle, as -0.12 and 0.12 do.
    EXPECT_NEAR(mn.x + mx.x, 0.0f, 0.002f);
    EXPECT_NEAR(mx.z - mn.z, 0.86f, 0.02f);
    EXPECT_LT(mx.y, 0.75f);
    // The head is at +z: the highest points lie in front of the middle.
    float headZ = 0.0f, top = -1.0f;
    // Looks for the highest point in a narrow strip around x = 0, without the rearmost part, where
    // something tall could win over the head. If no point qualifies, headZ stays 0 and the check
    // below fails.
    for (const slm::vec3& p : positions())
        if (p.y > top && std::fabs(p.x) < 0.05f && p.z > -0.3f) {
            top = p.y;
            headZ = p.z;
        }
    EXPECT_GT(headZ, 0.15f);
    // positions() leaves out the dog's own scale and translation, so the measures above hold in
    // the group's space only while these two change nothing.
    EXPECT_EQ(dog->scale, slm::vec3(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(dog->translation, slm::vec3(0.0f, 0.0f, 0.0f));
}

TEST_F(DogSceneTest, OnlyTheBonesCarryTracksOnOneConstantTimeline) {
    EXPECT_EQ(0, world->getAnimationTrackCount());
    EXPECT_EQ(0, group->getAnimationTrackCount());
    EXPECT_EQ(0, dog->getAnimationTrackCount());
    int animatedBones = 0;
    int lastKey = 0;
    // An ASSERT in this lambda leaves only the call for that node, and the walk goes on with the
    // next one.
    visit(dog->skeleton, [&](render::Node* node) {
        // The skeleton's root is a node of the walk too, but must carry no track, so it is not
        // counted among the bones.
        if (node == dog->skeleton.ptr) {
            EXPECT_EQ(0, node->getAnimationTrackCount());
            return;
        }
        if (node->getAnimationTrackCount() > 0)
            ++animatedBones;
        for (int i = 0; i < node->getAnimationTrackCount(); ++i) {
            render::AnimationTrack* track = node->getAnimationTrack(i);
            ASSERT_NE(nullptr, track->controller.ptr);
            EXPECT_TRUE(track->property == render::AnimationTrack::ORIENTATION ||
                        track->property == render::AnimationTrack::TRANSLATION);
            const render::KeyframeSequence* sequence = track->sequence;
            EXPECT_EQ(render::KeyframeSequence::CONSTANT, sequence->repeatMode);
            const int keys = sequence->getKeyframeCount();
            // Both ends of the valid range are inclusive, so it has to span all keys, from 0 to
            // keys - 1.
            EXPECT_EQ(0, sequence->validRangeFirst);
            EXPECT_EQ(keys - 1, sequence->validRangeLast);
            EXPECT_EQ(0, sequence->keyTimes[0].time);
            // The duration lies one past the last key: a track whose last key is at 30633 lasts
            // 30634.
            EXPECT_EQ(sequence->keyTimes[keys - 1].time + 1, sequence->duration);
            for (int k = 1; k < keys; ++k)
                EXPECT_LT(sequence->keyTimes[k - 1].time, sequence->keyTimes[k].time);
            lastKey = std::max(lastKey, sequence->keyTimes[keys - 1].time);
        }
    });
    EXPECT_GT(animatedBones, 15);
    // This is the latest key over all tracks. A single track may end earlier.
    EXPECT_EQ(30633, lastKey);
}

TEST_F(DogSceneTest, EveryClipMovesTheDogItsOwnWayAndStaysNearItsCell) {
    std::vector<std::vector<slm::vec3>> poses;
    for (const DogMotion::Clip& clip : DogMotion::clips()) {
        SCOPED_TRACE(clip.name);
        // The middle frame, rounded down: a clip from 10 to 21 is posed at 15. The ends would suit
        // less, as neighbouring clips could start or stop in similar poses.
        const int frame = (clip.firstFrame + clip.lastFrame) / 2;
        world->animate(DogMotion::frameTime(frame));
        std::vector<slm::vec3> points = positions();
        for (const slm::vec3& p : points) {
            // Ends the test at the first broken point. A NaN would also go unnoticed by the
            // std::max in the comparison below.
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
            // At the game's model scale of 0.58 the dog stays within about a cell.
            EXPECT_LT(std::fabs(p.x) * 0.58f, 0.75f);
            // In model units the limits are about 1.29 to each side, 0.43 below the ground and
            // 2.59 above it.
            EXPECT_LT(std::fabs(p.z) * 0.58f, 0.75f);
            EXPECT_GT(p.y * 0.58f, -0.25f);
            EXPECT_LT(p.y * 0.58f, 1.5f);
        }
        // Stored in the order of clips(), so that an index into poses also finds the clip's name.
        poses.push_back(points);
    }
    for (size_t a = 0; a < poses.size(); ++a)
        for (size_t b = a + 1; b < poses.size(); ++b) {
            // Takes each pair once and keeps the largest distance any one vertex has moved, so
            // clips that differ in a single limb still count as different.
            float largest = 0.0f;
            for (size_t i = 0; i < poses[a].size(); ++i)
                largest = std::max(largest, slm::length(poses[a][i] - poses[b][i]));
            EXPECT_GT(largest, 0.05f) << DogMotion::clips()[a].name << " and " << DogMotion::clips()[b].name;
        }
}

TEST_F(DogSceneTest, LoopingClipsComeBackToTheirFirstPose) {
    // How far a bone turns between two poses.
    auto apart = [](const scenes::DogPose& a, const scenes::DogPose& b, int bone) {
        slm::vec4 qa = a.rotation(bone), qb = b.rotation(bone);
        // A quaternion and its negative are the same rotation, hence the absolute value. Equal
        // rotations give 0 and a quarter turn about 0.29. The shift belongs to the whole pose and
        // adds the same amount for each bone.
        return 1.0f - std::fabs(slm::dot(qa, qb)) + slm::length(a.shift - b.shift);
    };
    for (const DogMotion::Clip& clip : DogMotion::clips()) {
        if (!clip.loops)
            continue;
        SCOPED_TRACE(clip.name);
        // The last frame lies one step before 1, because phase 1 would be the first frame again.
        // With 10 frames the step is 0.1, the last frame is at 0.9 and the one before it at 0.8.
        const float step = 1.0f / static_cast<float>(clip.lastFrame - clip.firstFrame + 1);
        // The step from the last frame back to the first is like any other step.
        scenes::DogPose beforeLast = clip.pose(1.0f - 2.0f * step), last = clip.pose(1.0f - step);
        scenes::DogPose first = clip.pose(0.0f), second = clip.pose(step);
        for (int bone = 0; bone < scenes::BONE_COUNT; ++bone) {
            // The seam is measured against the steps on either side of it, so a fast bone may move
            // further there than a slow one. A usual step of 0.01 allows 0.022, and the fixed
            // 0.002 leaves room for bones that hardly move.
            float usual = std::max(apart(beforeLast, last, bone), apart(first, second, bone));
            EXPECT_LE(apart(last, first, bone), 2.0f * usual + 0.002f) << "bone " << bone;
        }
    }
}

} // namespace
