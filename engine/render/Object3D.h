#pragma once

#include "core/Object.h"
#include "core/Ref.h"
#include "core/String.h"
#include "core/Vector.h"

namespace core {
template <class K, class V> class HashTable;
}

namespace render {

class AnimationTrack;

// Root of every scene and resource class: animation tracks, a user ID and a user
// object, which holds the user-parameter table (parameter 1 is the name).
class Object3D : public core::Object {
public:
    // The user-parameter table: parameter ID to raw bytes.
    typedef core::HashTable<int, core::Vector<char>> UserParameters;

    // User parameter that holds the object's name as 8-bit text and a NUL.
    enum { NAME_PARAMETER = 1 };

    Object3D();
    // Shares the user object, copies the user ID and duplicates every track.
    Object3D(const Object3D& other);
    ~Object3D() override;
    Object3D& operator=(const Object3D&) = delete;

    // Applies the animation tracks at the world time, then animates every
    // referenced object. Returns 0.
    virtual int animate(int worldTime);
    // A new object of the same class, copy-constructed from this one.
    virtual Object3D* duplicate() const = 0;

    // Appends a counted reference to the track. A null track is ignored.
    void addAnimationTrack(AnimationTrack* track);
    AnimationTrack* getAnimationTrack(int index) const;
    int getAnimationTrackCount() const { return animationTracks.size; }

    void setUserID(int id);
    int getUserID() const;

    void setUserObject(core::Object* object) { userObject = object; }
    core::Object* getUserObject() const { return userObject.ptr; }

    // Stores the name as user parameter 1, creating the table when the user
    // object is not one.
    void setName(const core::String& name);
    // User parameter 1 up to its first NUL, or up to its last byte when it has none;
    // empty when there is no such parameter.
    core::String getName() const;

    // Appends the animation tracks and then the objects this object's class refers
    // to, each only when set; returns how many were found. A null list only counts.
    int getReferences(core::Vector<Object3D*>* list);

    core::Vector<Object3D*> referencesScratch;
    core::Vector<AnimationTrack*> pendingTracksScratch;
    core::Vector<core::Vector<float>> samplesScratch;
    core::Vector<float> blendedScratch;
    core::Vector<float> weightsScratch;
    core::Ref<core::Object> userObject;
    core::Vector<core::Ref<Object3D>> animationTracks;
    int userID;
    int activeTrackCount;

protected:
    // The references of this object's class, in the class's order, after the tracks.
    // Appends each set reference to the list (when given) and returns the number found.
    virtual int getClassReferences(core::Vector<Object3D*>* list);

    // Appends object to the list when both are set; returns 1 when the object is set.
    static int addReference(core::Vector<Object3D*>* list, Object3D* object);
};

} // namespace render
