// The dog scene the content tool makes, read through the engine's loader and placed
// by the player: every clip moves the skinned dog its own way, inside its cell.

#include "PlayerFixture.h"

#include "core/FileArchive.h"
#include "core/FileSystem.h"
#include "core/String.h"
#include "render/Group.h"
#include "render/SkinnedMesh.h"
#include "render/World.h"
#include "render/loaders/Loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

struct Pose {
    std::string clip;
    std::vector<slm::vec4> positions;
};

class DogModelTest : public movra_test::PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        core::FileSystem::get()->addArchive(
            new core::FileArchive(core::String(MOVRA_GAME_DIR "/Media/"), false), core::String());
    }

    // The first mesh of the world's first child, as the game picks the dog.
    core::Ref<render::SkinnedMesh> loadDog() {
        core::Vector<core::Ref<render::Object3D>> objects;
        render::Loader::load(core::String("Misc/dog2.m3g"), renderer, objects);
        EXPECT_GT(objects.size, 0);
        if (objects.size == 0)
            return nullptr;
        render::World* world = dynamic_cast<render::World*>(objects[0].get());
        EXPECT_NE(world, nullptr);
        if (!world || world->children.size == 0)
            return nullptr;
        render::Group* group = dynamic_cast<render::Group*>(world->children[0].get());
        EXPECT_NE(group, nullptr);
        if (!group || group->children.size == 0)
            return nullptr;
        return dynamic_cast<render::SkinnedMesh*>(group->children[0].get());
    }
};

TEST_F(DogModelTest, EveryClipPosesTheDogItsOwnWayInsideItsCell) {
    core::Ref<render::SkinnedMesh> dog = loadDog();
    ASSERT_NE(dog, nullptr);
    player->Initialize(dog.get(), shadow.get(), smoke.get());
    ASSERT_GT(player->modelScale, 0.0f);
    ASSERT_GT(dog->vertexCount, 0);

    std::vector<Pose> poses;
    for (int i = 0; i < player->animation.ranges.size; ++i) {
        const AnimationRange& range = player->animation.ranges[i];
        player->animation.Play(range.name);
        // A third of the way in, away from the clip's first and last keys.
        const float step = (range.endMs - range.startMs) / 3000.0f;
        const int time = player->animation.Update(step);
        ASSERT_GT(time, range.startMs) << range.name.c_str();
        ASSERT_LT(time, range.endMs) << range.name.c_str();
        dog->animate(time);

        Pose pose;
        pose.clip = range.name.c_str();
        slm::vec3 low(1e9f, 1e9f, 1e9f), high(-1e9f, -1e9f, -1e9f);
        for (int v = 0; v < dog->skinnedPositions.size; ++v) {
            // Where the player draws the vertex relative to the box's centre line.
            const slm::vec4 p = dog->skinnedPositions[v] * player->modelScale;
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z))
                << pose.clip << " " << v;
            for (int c = 0; c < 3; ++c) {
                low[c] = std::min(low[c], p[c]);
                high[c] = std::max(high[c], p[c]);
            }
            pose.positions.push_back(p);
        }
        // About the dog's cell: across and along it, and from the feet up (the vault
        // over an obstacle leaps half a cell above it).
        EXPECT_GE(low.x, -0.5f) << pose.clip;
        EXPECT_LE(high.x, 0.5f) << pose.clip;
        EXPECT_GE(low.y, -0.25f) << pose.clip;
        EXPECT_LE(high.y, 1.5f) << pose.clip;
        EXPECT_GE(low.z, -0.6f) << pose.clip;
        EXPECT_LE(high.z, 0.6f) << pose.clip;
        // Not a point: a dog about half a cell long and a third of a cell high.
        EXPECT_GT(high.z - low.z, 0.3f) << pose.clip;
        EXPECT_GT(high.y - low.y, 0.2f) << pose.clip;
        poses.push_back(pose);
    }
    ASSERT_EQ(poses.size(), 15u);

    // Every two clips differ somewhere by more than a hundredth of a unit.
    for (size_t a = 0; a < poses.size(); ++a) {
        for (size_t b = a + 1; b < poses.size(); ++b) {
            float largest = 0.0f;
            for (size_t v = 0; v < poses[a].positions.size(); ++v)
                for (int c = 0; c < 3; ++c)
                    largest =
                        std::max(largest, std::fabs(poses[a].positions[v][c] - poses[b].positions[v][c]));
            EXPECT_GT(largest, 0.01f) << poses[a].clip << " and " << poses[b].clip;
        }
    }
}

} // namespace
