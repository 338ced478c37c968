/*
 * Tests what scene objects share through Object3D: their animation tracks, their name and their
 * duplication. The name is kept as a byte string under NAME_PARAMETER in a parameter table that
 * serves as the user object. That is why setName can replace a user object, why getName must cope
 * with tables filled by hand, and why a duplicate that shares the table also shares the name.
 * PlainObject is used where the kind of object does not matter.
 */
#include "core/HashTable.h"
#include "core/Ref.h"
#include "core/String.h"
#include "render/AnimationTrack.h"
#include "render/Camera.h"
#include "render/Light.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using render::AnimationTrack;
using render::Object3D;

// The smallest concrete scene object.
class PlainObject : public Object3D {
public:
    Object3D* duplicate() const override { return new PlainObject(*this); }
};

class Object3DTest : public movra_test::EngineFixture {
protected:
    // Controller and sequence stay null, so the track has nothing besides its own tracks to report
    // from getReferences.
    static AnimationTrack* newTrack(int property) { return new AnimationTrack(nullptr, nullptr, property); }

    // Copies the bytes as they are: no terminating NUL is added and embedded ones are kept, which
    // the name tests rely on.
    static core::Vector<char> bytesOf(const std::string& text) {
        core::Vector<char> bytes;
        for (char c : text)
            bytes.push_back(c);
        return bytes;
    }
};

TEST_F(Object3DTest, ReferencesListTracksInOrderAndANullListOnlyCounts) {
    core::Ref<Object3D> camera(new render::Camera());
    core::Ref<Object3D> light(new render::Light());
    core::Ref<Object3D> plain(new PlainObject());
    core::Ref<Object3D> track(newTrack(AnimationTrack::ALPHA));
    for (Object3D* object : {camera.ptr, light.ptr, plain.ptr, track.ptr}) {
        AnimationTrack* first = newTrack(AnimationTrack::TRANSLATION);
        AnimationTrack* second = newTrack(AnimationTrack::SCALE);
        object->addAnimationTrack(first);
        object->addAnimationTrack(second);

        // Cameras, lights and tracks without a controller or a sequence report their tracks only.
        core::Vector<Object3D*> list;
        ASSERT_EQ(object->getReferences(&list), 2);
        ASSERT_EQ(list.size, 2);
        EXPECT_EQ(list[0], first);
        EXPECT_EQ(list[1], second);
        EXPECT_EQ(object->getReferences(nullptr), 2);

        // Appends to what the list holds.
        EXPECT_EQ(object->getReferences(&list), 2);
        EXPECT_EQ(list.size, 4);
    }
}

TEST_F(Object3DTest, NullTrackIsNotAdded) {
    core::Ref<Object3D> object(new PlainObject());
    object->addAnimationTrack(nullptr);
    EXPECT_EQ(object->getAnimationTrackCount(), 0);
    EXPECT_EQ(object->getReferences(nullptr), 0);
    // Animating without tracks has no result to compare; the call just has to return.
    object->animate(100);
}

TEST_F(Object3DTest, NamesReadBackAndEmptyNameIsASingleNul) {
    core::Ref<Object3D> object(new PlainObject());
    EXPECT_EQ(object->getName().length(), 0);

    object->setName(core::String("dog"));
    EXPECT_STREQ(object->getName().c_str(), "dog");
    object->setName(core::String("a longer name"));
    EXPECT_STREQ(object->getName().c_str(), "a longer name");

    object->setName(core::String());
    EXPECT_EQ(object->getName().length(), 0);
    core::Vector<char> stored;
    auto* table = dynamic_cast<Object3D::UserParameters*>(object->getUserObject());
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(table->find(Object3D::NAME_PARAMETER, stored));
    // The empty name is stored, not removed: its length is 0 for the reader, yet it takes one byte
    // in the table.
    ASSERT_EQ(stored.size, 1);
    EXPECT_EQ(stored[0], 0);
}

TEST_F(Object3DTest, NamingReplacesAUserObjectThatIsNoParameterTable) {
    core::Ref<Object3D> object(new PlainObject());
    core::Ref<Object3D> other(new PlainObject());
    object->setUserObject(other);
    object->setName(core::String("named"));
    EXPECT_NE(object->getUserObject(), other.ptr);
    EXPECT_NE(dynamic_cast<Object3D::UserParameters*>(object->getUserObject()), nullptr);
    // Only the test's own reference is left, so replacing the user object gave back the one taken
    // by setUserObject.
    EXPECT_EQ(other->refCount, 1);
    EXPECT_STREQ(object->getName().c_str(), "named");
}

TEST_F(Object3DTest, NameParameterWithoutNulEndsAtItsLastByte) {
    core::Ref<Object3D::UserParameters> table(new Object3D::UserParameters(1, 0.75f));
    // A longer value first, so the slots past the final value's end still hold bytes.
    table->insert(Object3D::NAME_PARAMETER, bytesOf("abcdefgh"));
    table->set(Object3D::NAME_PARAMETER, bytesOf("abc"));
    core::Ref<Object3D> object(new PlainObject());
    object->setUserObject(table);
    EXPECT_STREQ(object->getName().c_str(), "abc");

    // The explicit length 5 keeps the NUL inside the string; without it the constructor would stop
    // after ab. Reading gives ab because the name ends at the first NUL, although cd follows.
    table->set(Object3D::NAME_PARAMETER, bytesOf(std::string("ab\0cd", 5)));
    EXPECT_STREQ(object->getName().c_str(), "ab");

    // With no bytes at all there is no last byte to stop at, and the name reads as empty.
    table->set(Object3D::NAME_PARAMETER, core::Vector<char>());
    EXPECT_EQ(object->getName().length(), 0);
}

TEST_F(Object3DTest, DuplicateSharesParametersCopiesIdAndDuplicatesTracks) {
    core::Ref<render::Light> light(new render::Light());
    light->setName(core::String("lamp"));
    light->setUserID(42);
    light->addAnimationTrack(newTrack(AnimationTrack::COLOR));
    light->addAnimationTrack(newTrack(AnimationTrack::INTENSITY));

    core::Ref<Object3D> copy(light->duplicate());
    EXPECT_EQ(copy->getUserObject(), light->getUserObject());
    EXPECT_EQ(copy->getUserID(), 42);
    ASSERT_EQ(copy->getAnimationTrackCount(), 2);
    for (int i = 0; i < 2; ++i) {
        // Tracks are duplicated rather than shared: a different pointer at the same index, with
        // the same property.
        EXPECT_NE(copy->getAnimationTrack(i), light->getAnimationTrack(i));
        EXPECT_EQ(copy->getAnimationTrack(i)->property, light->getAnimationTrack(i)->property);
    }
    EXPECT_EQ(copy->referencesScratch.size, 0);

    // One table: renaming either renames both.
    copy->setName(core::String("torch"));
    EXPECT_STREQ(light->getName().c_str(), "torch");
}

} // namespace
