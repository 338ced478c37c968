/*
 * Checks how nodes are picked out of a scene by position and class, and how a world file is
 * opened. The group built by mixedGroup has a child for each outcome the look-ups must tell apart,
 * and its light and meshes get translations other than zero because a successful mesh look-up
 * resets them. Wrong class, bad index and null group all end in a null result.
 */
#include "SceneLookup.h"
#include "LevelFixture.h"
#include "LevelMedia.h"
#include "m3g/M3GFileWriter.h"
#include "render/Group.h"
#include "render/Light.h"
#include "render/World.h"

#include <gtest/gtest.h>

namespace {

using level_test::LevelFixture;

class SceneLookupTest : public LevelFixture {};

// A group holding a light, a mesh, a group with a mesh first and an empty group.
core::Ref<render::Group> mixedGroup() {
    core::Ref<render::Group> group = new render::Group();
    core::Ref<render::Light> light = new render::Light();
    light->setTranslation(1.0f, 2.0f, 3.0f);
    group->addChild(light);
    core::Ref<render::Mesh> mesh = level_media::cubeMesh(false);
    core::Ref<render::Mesh> inner = level_media::cubeMesh(false);
    mesh->setTranslation(4.0f, 5.0f, 6.0f);
    group->addChild(mesh);
    core::Ref<render::Group> holder = new render::Group();
    inner->setTranslation(7.0f, 8.0f, 9.0f);
    holder->addChild(inner);
    group->addChild(holder);
    // Child 3, the last: valid indexes run from 0 to 3.
    group->addChild(new render::Group());
    return group;
}

TEST_F(SceneLookupTest, LoadWorldGivesTheWorldThatIsTheFilesFirstObject) {
    core::Ref<render::World> world = LoadWorld(core::String("Themes/Theme1/Obstacles.m3g"));
    ASSERT_TRUE(world);
    EXPECT_EQ(9, world->getChildCount());
}

TEST_F(SceneLookupTest, LoadWorldOfAFileWhoseFirstObjectIsNoWorldGivesNull) {
    core::Ref<render::Group> group = new render::Group();
    group->addChild(new render::Light());
    // The group is what the writer is given, so the file holds no World at all.
    level_media::writeFile(media() + "group.m3g", m3g::M3GFileWriter::write(group));
    EXPECT_FALSE(LoadWorld(core::String("group.m3g")));
}

TEST_F(SceneLookupTest, EachLookUpAnswersItsClassAndNullForAnyOther) {
    core::Ref<render::Group> group = mixedGroup();
    // A plain pointer is enough, since the group keeps its child alive.
    render::Node* light = group->getChild(0);

    // A miss must not touch the node: the light is still at (1, 2, 3) afterwards, and finding it
    // as a light does not move it either.
    EXPECT_FALSE(GetChildMesh(group, 0)) << "a light is no mesh";
    EXPECT_FLOAT_EQ(1.0f, light->translation.x) << "and it stays where it is";
    EXPECT_EQ(light, GetChildLight(group, 0).get());
    EXPECT_FLOAT_EQ(3.0f, light->translation.z);

    core::Ref<render::Mesh> mesh = GetChildMesh(group, 1);
    ASSERT_TRUE(mesh);
    EXPECT_FLOAT_EQ(0.0f, mesh->translation.x) << "a mesh found goes to the origin";
    EXPECT_FLOAT_EQ(0.0f, mesh->translation.z);
    EXPECT_FALSE(GetChildLight(group, 1));

    core::Ref<render::Mesh> inner = GetChildGroupMesh(group, 2);
    ASSERT_TRUE(inner);
    EXPECT_FLOAT_EQ(0.0f, inner->translation.y);
    EXPECT_FALSE(GetChildGroupMesh(group, 1)) << "a mesh is no group";
    EXPECT_FALSE(GetChildGroupMesh(group, 3)) << "an empty group has no first child";
    // The look-up does not descend: the mesh inside child 2 is reached through GetChildGroupMesh.
    EXPECT_FALSE(GetChildMesh(group, 2));
}

TEST_F(SceneLookupTest, IndexesOutsideTheChildrenAndMissingGroupsGiveNull) {
    core::Ref<render::Group> group = mixedGroup();
    // With 4 children, 4 is the first index past the end and -1 the last before the start.
    for (int index : {-1, 4, 1000}) {
        EXPECT_FALSE(GetChildMesh(group, index)) << index;
        EXPECT_FALSE(GetChildLight(group, index)) << index;
        EXPECT_FALSE(GetChildGroupMesh(group, index)) << index;
    }
    EXPECT_FALSE(GetChildMesh(nullptr, 0));
    EXPECT_FALSE(GetChildLight(nullptr, 0));
    EXPECT_FALSE(GetChildGroupMesh(nullptr, 0));
}

} // namespace
