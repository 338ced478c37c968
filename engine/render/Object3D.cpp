/*
 * Implements the parts common to scene and resource objects: animation tracks, the user ID, a name
 * kept in the user-parameter table, and the listing of references. Animation is driven by that
 * listing: an object applies its own tracks, collects its tracks and whatever its class adds
 * through getClassReferences, and passes the same world time on to each of them.
 */
#include "render/Object3D.h"

#include "core/Debug.h"
#include "core/HashTable.h"
#include "render/AnimationTrack.h"

#include <cstdint>
#include <string>

namespace render {

Object3D::Object3D() : userID(0), activeTrackCount(0) {}

Object3D::Object3D(const Object3D& other)
    : core::Object(other), userObject(other.userObject), userID(other.userID), activeTrackCount(0) {
    for (int i = 0; i < other.animationTracks.size; ++i) {
        // The local reference holds the new track until the vector has taken its own.
        core::Ref<Object3D> copy(other.animationTracks[i]->duplicate());
        animationTracks.push_back(copy);
    }
}

Object3D::~Object3D() {
    animationTracks.clear();
    userObject = nullptr;
}

int Object3D::animate(int worldTime) {
    AnimationTrack::animateTracks(this, worldTime);
    // getReferences appends, so without this reset the previous call's objects would be animated
    // again. The list is a member, so nested calls on other objects fill their own lists.
    referencesScratch.resize(0);
    getReferences(&referencesScratch);
    for (int i = 0; i < referencesScratch.size; ++i)
        referencesScratch[i]->animate(worldTime);
    return 0;
}

void Object3D::addAnimationTrack(AnimationTrack* track) {
    core::Debug::log(core::Debug::LEVEL_RENDERER, "Object3D: addAnimationTrack = 0x%X\n",
                     static_cast<unsigned int>(reinterpret_cast<uintptr_t>(track)));
    if (!track)
        return;
    core::Ref<Object3D> ref(track);
    animationTracks.push_back(ref);
}

AnimationTrack* Object3D::getAnimationTrack(int index) const {
    core::Debug::log(core::Debug::LEVEL_RENDERER, "Object3D: getAnimationTrack (%d)\n", index);
    return static_cast<AnimationTrack*>(animationTracks[index].ptr);
}

void Object3D::setUserID(int id) {
    core::Debug::log(core::Debug::LEVEL_RENDERER, "Object3D: setUserID = %d (old id = %d)\n", id, userID);
    userID = id;
}

int Object3D::getUserID() const {
    core::Debug::log(core::Debug::LEVEL_RENDERER, "Object3D: getUserID = %d\n", userID);
    return userID;
}

// A user object of another type is replaced by a new table. Copies share the user object, so when
// it is already a table, naming one object renames its copies too.
void Object3D::setName(const core::String& name) {
    UserParameters* table = dynamic_cast<UserParameters*>(userObject.ptr);
    if (!table) {
        table = new ("render::Object3D::setName", __LINE__) UserParameters(1, 0.75f);
        userObject = table;
    }
    int length = name.length();
    const char* text = name.c_str();
    core::Vector<char> bytes;
    // One extra byte for the NUL: a three-character name is stored as four bytes.
    bytes.setSize(length + 1);
    for (int i = 0; i < length; ++i)
        bytes[i] = text[i];
    bytes[length] = 0;
    core::Vector<char> existing;
    // The lookup only decides between overwriting and inserting; the old bytes it fetches are not
    // used.
    if (table->find(NAME_PARAMETER, existing))
        table->set(NAME_PARAMETER, bytes);
    else
        table->insert(NAME_PARAMETER, bytes);
}

core::String Object3D::getName() const {
    UserParameters* table = dynamic_cast<UserParameters*>(userObject.ptr);
    core::Vector<char> bytes;
    if (!table || !table->find(NAME_PARAMETER, bytes) || bytes.size <= 0)
        return core::String();
    int length = 0;
    // The size check comes first so that bytes without a NUL are not read past their end.
    while (length < bytes.size && bytes[length] != 0)
        ++length;
    // Parameters from files need not end with a NUL.
    std::string text(bytes.data, static_cast<size_t>(length));
    return core::String(text.c_str());
}

int Object3D::getReferences(core::Vector<Object3D*>* list) {
    int count = 0;
    for (int i = 0; i < animationTracks.size; ++i)
        count += addReference(list, getAnimationTrack(i));
    return count + getClassReferences(list);
}

int Object3D::getClassReferences(core::Vector<Object3D*>*) {
    return 0;
}

int Object3D::addReference(core::Vector<Object3D*>* list, Object3D* object) {
    if (!object)
        return 0;
    if (list)
        list->push_back(object);
    return 1;
}

} // namespace render
