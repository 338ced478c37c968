/*
 * Deforms a mesh on the CPU so that its 16-bit positions follow a hierarchy of bones.
 * initSkinnedMeshBuffers keeps a float copy of the rest positions, addTransform ties vertices to
 * bones in the pose the bones have at that moment, and animate calls updateSkinning to blend and
 * rewrite the vertex array. Bones must therefore be bound after the buffers are set up and before
 * they leave the rest pose. render and pick also pass the call on to the skeleton.
 */
#include "render/SkinnedMesh.h"

#include "core/Debug.h"
#include "slm/transform.h"

#include <cfloat>
#include <climits>
#include <cmath>

namespace render {

namespace {

// x truncated toward zero and kept within the 16-bit range.
short toShort(float x) {
    // NaN is the one value that differs from itself. It and values out of range are handled before
    // the cast, since converting them to short is undefined.
    if (!(x == x))
        return 0;
    if (x >= 32767.0f)
        return 32767;
    if (x <= -32768.0f)
        return -32768;
    return static_cast<short>(x);
}

} // namespace

SkinnedMesh::SkinnedMesh(VertexBuffer* vertexBuffer_,
                         const core::Vector<core::Ref<IndexBuffer>>& indexBuffers_,
                         const core::Vector<core::Ref<Appearance>>& appearances_, Group* skeleton_)
    : Mesh(vertexBuffer_, indexBuffers_, appearances_), lastTime(INT_MIN), vertexCount(0),
      restScale(0.0f), restBias{0.0f, 0.0f, 0.0f} {
    initSkinnedMeshBuffers(skeleton_);
}

SkinnedMesh::SkinnedMesh(const SkinnedMesh& other)
    : Mesh(other), lastTime(INT_MIN), vertexCount(0), restScale(0.0f), restBias{0.0f, 0.0f, 0.0f} {}

SkinnedMesh::~SkinnedMesh() {
    // Others may hold the skeleton longer than this mesh lives, so its parent must not go on
    // pointing here. A skeleton that has since been given another parent is left alone.
    if (skeleton && skeleton->parent == this)
        skeleton->parent = nullptr;
    bones.clear();
    influences.clear();
    skinnedPositions.clear();
    restPositions.clear();
    boneMatrices.clear();
    positions = nullptr;
    skinBuffer = nullptr;
    restCopy = nullptr;
    skeleton = nullptr;
}

Object3D* SkinnedMesh::duplicate() const {
    return new ("render::SkinnedMesh::duplicate", __LINE__) SkinnedMesh(*this);
}

void SkinnedMesh::initSkinnedMeshBuffers(Group* skeleton_) {
    lastTime = INT_MIN;
    skeleton = skeleton_;
    if (skeleton)
        skeleton->parent = this;
    skinBuffer = vertexBuffer;
    if (!skinBuffer)
        return;
    if (skinBuffer->usage != VertexBuffer::USAGE_DYNAMIC) {
        skinBuffer->usage = VertexBuffer::USAGE_DYNAMIC;
        skinBuffer->changed = true; // a device buffer made as static is made again
    }
    // updateSkinning overwrites the buffer's scale and bias, so the values that decode the rest
    // data are saved first. With scale 0.01 and bias 5, a raw 200 decodes to 7.
    restScale = skinBuffer->positionScale;
    for (int c = 0; c < 3; ++c)
        restBias[c] = skinBuffer->positionBias[c];
    positions = skinBuffer->positions;
    // When called from the constructor, vertexCount is still 0 here, so addTransform refuses any
    // range that is not empty and updateSkinning does nothing.
    if (!positions || positions->componentCount != 3 || positions->componentSize != 2) {
        core::Debug::log(core::Debug::LEVEL_WARNING,
                         "SkinnedMesh: positions are not three 16-bit components, the mesh is not skinned\n");
        return;
    }
    int count = positions->getVertexCount();
    restCopy = new ("render::SkinnedMesh::initSkinnedMeshBuffers", __LINE__) VertexArray(count, 3, 2, 0);
    restCopy->set(count, positions->getData());
    vertexCount = count;
    restPositions.resize(count);
    const short* raw = restCopy->shortData.data;
    for (int v = 0; v < count; ++v)
        restPositions[v] =
            slm::vec4(restScale * raw[v * 3] + restBias[0], restScale * raw[v * 3 + 1] + restBias[1],
                      restScale * raw[v * 3 + 2] + restBias[2], 1.0f);
}

int SkinnedMesh::boneIndex(Node* bone) const {
    for (int i = 0; i < bones.size; ++i)
        if (bones[i].ptr == bone)
            return i;
    return -1;
}

slm::mat4 SkinnedMesh::getBoneTransform(Node* node) const {
    Node* parent = node->parent;
    slm::mat4 composite = *node->getCompositeTransform();
    if (parent && parent != skeleton.ptr)
        return getBoneTransform(parent) * composite;
    return composite;
}

slm::mat4 SkinnedMesh::boneToMesh(Node* bone) {
    // The skeleton's own transform places it in the mesh; the mesh's own placement
    // is not part of it.
    slm::mat4 s = *skeleton->getCompositeTransform();
    // The skeleton's parent is this mesh, so getBoneTransform would climb past it and take in the
    // mesh's own placement.
    if (bone == skeleton.ptr)
        return s;
    return s * getBoneTransform(bone);
}

void SkinnedMesh::addTransform(Node* bone, int weight, int firstVertex, int count) {
    if (!bone || !skeleton)
        return;
    // The sum is made in 64 bits because firstVertex + count can overflow an int. A count of 0
    // passes and still lists the bone.
    if (firstVertex < 0 || count < 0 || static_cast<long long>(firstVertex) + count > vertexCount) {
        core::Debug::log(core::Debug::LEVEL_WARNING,
                         "SkinnedMesh: vertices %d to %lld are outside the mesh's %d vertices\n", firstVertex,
                         static_cast<long long>(firstVertex) + count - 1, vertexCount);
        return;
    }
    // The bone's current pose becomes its bind pose. A vertex at x = 12 under an unrotated,
    // unscaled bone at x = 10 is stored as 2; when the bone moves to 15 the vertex lands at 17.
    slm::mat4 inverse = slm::inverse(boneToMesh(bone));

    int index = boneIndex(bone);
    if (index < 0) {
        index = bones.size;
        core::Ref<Node> ref(bone);
        bones.push_back(ref);
        for (int i = 0; i < 2; ++i)
            core::Debug::log(core::Debug::LEVEL_RENDERER, "(skeleton : %d) add bone %d \n",
                             skeleton->getUserID(), bone->getUserID());
    }

    if (influences.size < firstVertex + count)
        influences.resize(firstVertex + count);
    for (int v = firstVertex; v < firstVertex + count; ++v) {
        WeightInfo info;
        info.position = inverse * restPositions[v];
        info.bone = index;
        info.weight = static_cast<float>(weight);
        influences[v].push_back(info);
    }
}

void SkinnedMesh::updateSkinning() {
    if (!positions || !skinBuffer || vertexCount <= 0 || !skeleton)
        return;
    boneMatrices.resize(bones.size);
    for (int i = 0; i < bones.size; ++i)
        boneMatrices[i] = boneToMesh(bones[i]);

    skinnedPositions.resize(vertexCount);
    float low = 0.0f;
    float high = 0.0f;
    for (int v = 0; v < vertexCount; ++v) {
        slm::vec4 p = restPositions[v];
        if (v < influences.size) {
            const core::Vector<WeightInfo>& list = influences[v];
            slm::vec4 acc(0.0f, 0.0f, 0.0f, 0.0f);
            float total = 0.0f;
            for (int k = 0; k < list.size; ++k) {
                acc = acc + list[k].weight * (boneMatrices[list[k].bone] * list[k].position);
                total += list[k].weight;
            }
            // Weights need no fixed sum. Weights 3 and 1 count as 0.75 and 0.25, and a total of 0
            // leaves the rest position in place.
            if (total != 0.0f)
                p = acc * (1.0f / total);
        }
        skinnedPositions[v] = p;
        for (int c = 0; c < 4; ++c) {
            if (v == 0 || p[c] < low)
                low = p[c];
            if (v == 0 || p[c] > high)
                high = p[c];
        }
    }
    float m = std::fabs(low) > std::fabs(high) ? std::fabs(low) : std::fabs(high);
    // Written as negated comparisons so that a NaN fails too. An m of 0 would make qf infinite.
    // The return comes before any write to the buffer, so the former positions stay.
    if (!(m > 0.0f) || !(m <= FLT_MAX)) {
        core::Debug::log(core::Debug::LEVEL_WARNING,
                         "SkinnedMesh: the skinned positions are not finite, positions kept\n");
        return;
    }
    float qf = 32767.0f / m;

    // The stored range is symmetric about zero, so the bias can be 0. With m = 50, qf is 655.34: a
    // coordinate of 25 is stored as 16383 and reads back as about 25.
    skinBuffer->positionScale = 1.0f / qf;
    for (int c = 0; c < 3; ++c)
        skinBuffer->positionBias[c] = 0.0f;
    ++positions->modificationCounter;

    // The writes are limited to what the array holds now, in case it is shorter than vertexCount.
    int writable = positions->shortData.size / 3;
    int count = vertexCount < writable ? vertexCount : writable;
    short* out = positions->shortData.data;
    for (int v = 0; v < count; ++v)
        for (int c = 0; c < 3; ++c)
            out[v * 3 + c] = toShort(skinnedPositions[v][c] * qf);
    positions->boxDirty = true;
    positions->updateBoundingBox();
}

int SkinnedMesh::animate(int worldTime) {
    if (worldTime == lastTime)
        return 0;
    // This has to come first because it moves the bones whose poses updateSkinning reads. A bone
    // moved by hand at an unchanged time shows only after the next new time or a direct
    // updateSkinning call.
    int result = Mesh::animate(worldTime);
    updateSkinning();
    lastTime = worldTime;
    return result;
}

void SkinnedMesh::render(Graphics3D* graphics, const slm::mat4* transform, int flags) {
    Mesh::render(graphics, transform, flags);
    // The skeleton is part of the mesh: it is hidden with it.
    if (!skeleton || !renderingEnabled)
        return;
    slm::mat4 skeletonTransform = *skeleton->getCompositeTransform();
    if (transform)
        skeletonTransform = *transform * skeletonTransform;
    skeleton->render(graphics, &skeletonTransform, flags);
}

bool SkinnedMesh::pick(int scopeMask, const float* origin, const float* direction, RayIntersection* result,
                       const slm::mat4* transform, int flags, float* hit) {
    bool meshHit = Mesh::pick(scopeMask, origin, direction, result, transform, flags, hit);
    if (!skeleton)
        return meshHit;
    // This is the matrix render uses, so bones are picked where they are drawn. The skeleton is
    // tested even after a mesh hit.
    slm::mat4 skeletonTransform = *skeleton->getCompositeTransform();
    if (transform)
        skeletonTransform = *transform * skeletonTransform;
    if (skeleton->pick(scopeMask, origin, direction, result, &skeletonTransform, flags, hit))
        return true;
    return meshHit;
}

int SkinnedMesh::getBoneVertices(Node* bone, core::Vector<WeightData>& out) {
    out.resize(0);
    int index = boneIndex(bone);
    if (index < 0) {
        core::Debug::log(core::Debug::LEVEL_WARNING, "SkinnedMesh does not include this bone! (ID : %d)\n",
                         bone ? bone->getUserID() : 0);
        return 0;
    }
    // Ranges are not put together again: a weight added for vertices 5 to 7 comes back as three
    // entries of one vertex.
    for (int v = 0; v < influences.size; ++v) {
        const core::Vector<WeightInfo>& list = influences[v];
        for (int k = 0; k < list.size; ++k) {
            if (list[k].bone != index)
                continue;
            WeightData data;
            data.weight = static_cast<int>(list[k].weight);
            data.firstVertex = v;
            data.vertexCount = 1;
            data.reserved0 = 0;
            data.reserved1 = 0;
            out.push_back(data);
        }
    }
    return out.size;
}

int SkinnedMesh::getClassReferences(core::Vector<Object3D*>* list) {
    int count = Mesh::getClassReferences(list);
    return count + addReference(list, skeleton.ptr);
}

} // namespace render
