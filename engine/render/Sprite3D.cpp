/*
 * Turns a crop of a texture into a quad of four vertices appended to a shared batch. render
 * chooses the batcher and makes room, then addToBatch asks computeSpriteTransform for a matrix and
 * a pixel scale, which buildQuad uses to place the corners, and writes them out as fixed-point
 * positions. The pixel scale must thus be current before buildQuad runs. The corners stay cached
 * in the sprite, and pick tests a ray against them instead of placing the quad again.
 */
#include "render/Sprite3D.h"

#include "render/Appearance.h"
#include "render/Batcher.h"
#include "render/BatcherItem.h"
#include "render/Camera.h"
#include "render/Graphics3D.h"
#include "render/RayIntersection.h"
#include "render/Texture2D.h"
#include "slm/vec3.h"

#include <cmath>

namespace render {

namespace {

const float DEGREES_TO_RADIANS = 0.017453292f;

// Crop sizes are drawn at an even size: an odd one grows by one unit, away from 0.
int evenSize(int size) {
    // A size of 5 gives 6 and a half of 3, so both sides of the centre span whole units.
    return size % 2 == 0 ? size : (size > 0 ? size + 1 : size - 1);
}

} // namespace

Sprite3D::Sprite3D(Appearance* spriteAppearance, Texture2D* spriteTexture)
    : appearance(spriteAppearance), texture(spriteTexture), cameraTransform(1.0f), viewMatrix(1.0f),
      spriteMatrix(1.0f), cameraRotation(1.0f), spriteRotation(1.0f), color(0xFFFFFFFFu), mode(MODE_PLAIN) {
    for (unsigned char& b : colorBytes)
        b = 0xFF;
    // resetCrop replaces what initDefaults sets except pixelScale, so it has to come second.
    initDefaults();
    resetCrop();
}

Sprite3D::Sprite3D(const Sprite3D& other)
    : Node(other), texture(other.texture), cameraTransform(1.0f), viewMatrix(1.0f), spriteMatrix(1.0f),
      cameraRotation(1.0f), spriteRotation(1.0f), pixelScale(other.pixelScale),
      widthHeightRatio(other.widthHeightRatio), heightWidthRatio(other.heightWidthRatio),
      inverseWidth(other.inverseWidth), cropX(other.cropX), cropY(other.cropY), cropWidth(other.cropWidth),
      cropHeight(other.cropHeight), mode(other.mode) {
    if (other.appearance)
        appearance = static_cast<Appearance*>(other.appearance->duplicate());
    setColor(other.color);
    for (auto& corner : corners)
        for (float& c : corner)
            c = 0.0f;
}

Sprite3D::~Sprite3D() {
    texture = nullptr;
    appearance = nullptr;
}

Object3D* Sprite3D::duplicate() const {
    return new ("render::Sprite3D::duplicate", 329) Sprite3D(*this);
}

int Sprite3D::getClassReferences(core::Vector<Object3D*>* list) {
    int count = addReference(list, appearance);
    return count + addReference(list, texture);
}

void Sprite3D::initDefaults() {
    pixelScale = 1.0f;
    widthHeightRatio = 0.0f;
    heightWidthRatio = 0.0f;
    inverseWidth = 1.0f;
    cropX = 0;
    cropY = 0;
    cropWidth = 0;
    cropHeight = 0;
}

void Sprite3D::resetCrop() {
    int width = texture ? texture->width : 0;
    int height = texture ? texture->height : 0;
    cropX = 0;
    cropY = 0;
    cropWidth = width;
    cropHeight = height;
    widthHeightRatio = static_cast<float>(width) / static_cast<float>(height);
    heightWidthRatio = 1.0f / widthHeightRatio;
    inverseWidth = 1.0f / static_cast<float>(width);
    for (auto& corner : corners)
        for (float& c : corner)
            c = 0.0f;
}

void Sprite3D::setColor(unsigned int rgba) {
    color = rgba;
    colorBytes[0] = static_cast<unsigned char>(rgba >> 24);
    colorBytes[1] = static_cast<unsigned char>(rgba >> 16);
    colorBytes[2] = static_cast<unsigned char>(rgba >> 8);
    colorBytes[3] = static_cast<unsigned char>(rgba);
}

const slm::mat4& Sprite3D::computeSpriteTransform(Graphics3D* graphics, const slm::mat4& transform) {
    // Reset first, so that the early returns below do not leave a scale from an earlier mode or
    // camera.
    pixelScale = 1.0f;
    spriteMatrix = transform;
    if ((mode != MODE_FACE_CAMERA && mode != MODE_PIXEL_SIZE) || !graphics)
        return spriteMatrix;
    cameraTransform = graphics->cameraTransform;
    viewMatrix = graphics->viewMatrix;
    cameraRotation = cameraTransform;
    for (int i = 12; i < 16; ++i)
        cameraRotation[i] = 0.0f;
    float params[4];
    // params is filled only when this test reaches getProjection, and only the pixel size mode
    // reads it later. Without a perspective camera that mode falls back to the plain transform.
    if (mode == MODE_PIXEL_SIZE &&
        !(graphics->currentCamera && graphics->currentCamera->getProjection(params) == Camera::PERSPECTIVE))
        return spriteMatrix;
    // The first three columns become the camera's axes, which drops rotation and scale from the
    // transform; the position in elements 12 to 14 stays. The node's own scale comes back in
    // buildQuad.
    for (int i = 0; i < 12; ++i)
        spriteMatrix[i] = cameraRotation[i];
    if (mode == MODE_PIXEL_SIZE && graphics->viewportWidth != 0) {
        // Element 14 is the sprite's depth in view space, and pixelScale the world width of one
        // pixel there. With an angle of 90 degrees, params[1] = 1.5, depth 10 and a viewport 600
        // wide it is 2 x 1 x 10 x 1.5 / 600 = 0.05.
        float depth = (viewMatrix * spriteMatrix)[14];
        float tangent = std::tan(params[0] * 0.5f * DEGREES_TO_RADIANS);
        pixelScale =
            2.0f * tangent * std::fabs(depth) * params[1] / static_cast<float>(graphics->viewportWidth);
    }
    return spriteMatrix;
}

void Sprite3D::buildQuad(const slm::mat4& sprite, float normal[3]) {
    // The sign cancels the one in the half size, so a negative crop covers the same area as a
    // positive one: -5 gives -3 x -1 = 3 units to a side. The mirroring comes from the texture
    // coordinates, which then run backwards.
    float signX = cropWidth < 0 ? -1.0f : 1.0f;
    float signY = cropHeight < 0 ? -1.0f : 1.0f;
    float sx = pixelScale * scale.x * signX;
    float sy = scale.y * pixelScale * signY;
    float left = -static_cast<float>(evenSize(cropWidth) / 2) * sx;
    float right = -left;
    float bottom = -static_cast<float>(evenSize(cropHeight) / 2) * sy;
    float top = -bottom;

    spriteRotation = sprite;
    spriteRotation[12] = 0.0f;
    spriteRotation[13] = 0.0f;
    spriteRotation[14] = 0.0f;
    spriteRotation[15] = 1.0f;
    const float points[4][2] = {{right, bottom}, {left, bottom}, {left, top}, {right, top}};
    for (int k = 0; k < 4; ++k) {
        slm::vec4 corner = spriteRotation * slm::vec4(points[k][0], points[k][1], 0.0f, 1.0f);
        corners[k][0] = corner.x + sprite[12];
        corners[k][1] = corner.y + sprite[13];
        corners[k][2] = corner.z + sprite[14];
        corners[k][3] = corner.w;
    }
    if (normal) {
        normal[0] = spriteRotation[8];
        normal[1] = spriteRotation[9];
        normal[2] = spriteRotation[10];
    }
}

bool Sprite3D::addToBatch(Graphics3D* graphics, BatcherItem* item, const slm::mat4* transform) {
    if (!item)
        return false;
    slm::mat4 identity(1.0f);
    const slm::mat4& sprite = computeSpriteTransform(graphics, transform ? *transform : identity);

    // The old sizes mark where this quad starts in the streams. Pointers into the arrays are taken
    // only after the growth, as growing an array can move its storage.
    int positionsAt = item->positions->size;
    item->positions->setSize(positionsAt + 12);
    int texCoordsAt = 0;
    if (item->texCoords) {
        texCoordsAt = item->texCoords->size;
        item->texCoords->setSize(texCoordsAt + 8);
    }
    int indicesAt = 0;
    if (item->indices) {
        indicesAt = item->indices->size;
        item->indices->setSize(indicesAt + 6);
    }
    if (item->colors) {
        int at = item->colors->size;
        item->colors->setSize(at + 16);
        for (int i = 0; i < 16; ++i)
            (*item->colors)[at + i] = static_cast<char>(colorBytes[i & 3]);
    }
    // Texture coordinates are written in texels, and one factor, 1 / width, serves both axes. That
    // is why rows are multiplied by width / height below: in a 256 x 128 texture row 64 becomes
    // 128, and 128 / 256 is the wanted 0.5.
    item->texCoordScale = inverseWidth;

    float normal[3];
    buildQuad(sprite, item->normals ? normal : nullptr);
    if (item->normals) {
        int at = item->normals->size;
        item->normals->setSize(at + 12);
        for (int i = 0; i < 12; ++i)
            (*item->normals)[at + i] = static_cast<short>(BatcherItem::toInt(normal[i % 3] * 32767.0f));
    }

    int* p = item->positions->data + positionsAt;
    for (int k = 0; k < 4; ++k)
        for (int c = 0; c < 3; ++c)
            p[k * 3 + c] = BatcherItem::toInt(corners[k][c] * Batcher::fixedPointScale);

    if (item->texCoords) {
        short s0 = static_cast<short>(cropX);
        short s1 = static_cast<short>(cropX + cropWidth);
        short t0 = static_cast<short>(BatcherItem::toInt(static_cast<float>(cropY) * widthHeightRatio));
        short t1 =
            static_cast<short>(BatcherItem::toInt(static_cast<float>(cropY + cropHeight) * widthHeightRatio));
        if (nodeFlags & FLAG_VERTICAL_FLIP) {
            short swap = t0;
            t0 = t1;
            t1 = swap;
        }
        const short uv[8] = {s1, t1, s0, t1, s0, t0, s1, t0};
        short* t = item->texCoords->data + texCoordsAt;
        for (int i = 0; i < 8; ++i)
            t[i] = uv[i];
    }
    if (item->indices) {
        // vertexCount does not include this quad yet, so it is the index of its first vertex. With
        // 8 vertices in the batch the triangles are 8, 11, 9 and 10, 9, 11.
        int b = item->vertexCount;
        const int order[6] = {0, 3, 1, 2, 1, 3};
        unsigned short* i = item->indices->data + indicesAt;
        for (int k = 0; k < 6; ++k)
            i[k] = static_cast<unsigned short>(b + order[k]);
    }
    return true;
}

void Sprite3D::render(Graphics3D* graphics, const slm::mat4* transform, int) {
    if (!renderingEnabled || cropWidth == 0 || cropHeight == 0)
        return;
    Batcher* batcher = Batcher::selectBatcher(graphics, appearance, texture);
    if (!batcher)
        return;
    // A batch never wraps its 16-bit indices: a full one is drawn first.
    batcher->makeRoom(4);
    if (!addToBatch(batcher->graphics, &batcher->item, transform))
        return;
    // Updated only after the append, which needs the old count. Three ints make a vertex; the
    // factor is slightly above 1/3, so 24 ints give 8 and not 7 after truncation.
    batcher->item.vertexCount = static_cast<unsigned short>(
        static_cast<int>(static_cast<float>(batcher->item.positions->size) * 0.33333334f));
    batcher->setAppearance(appearance, texture);
}

bool Sprite3D::pick(int, const float* origin, const float* direction, RayIntersection* result,
                    const slm::mat4*, int, float* hit) {
    if (scale.x == 0.0f || scale.y == 0.0f || scale.z == 0.0f)
        return false;
    slm::vec3 c[4];
    // The corners already include the transform of the last batching, so the one passed in is not
    // used, and a sprite moved since then is tested at its old place.
    for (int k = 0; k < 4; ++k)
        c[k] = slm::vec3(corners[k][0], corners[k][1], corners[k][2]);
    return pickQuad(c, origin, direction, result, hit);
}

} // namespace render
