/*
 * The setters build a target matrix from position and scale, and Render moves the drawn matrix
 * towards it before drawing. SetPosition and SetScaleXY also overwrite the drawn matrix, so of the
 * setters only SetScale leaves a difference to animate. Hit tests use the position and drawn size
 * instead of either matrix.
 */
#include "Sprite.h"

#include "GameSettings.h"
#include "core/EngineGlobals.h"
#include "core/IOException.h"
#include "core/Vector.h"
#include "render/Graphics3D.h"
#include "render/Image2D.h"
#include "render/Object3D.h"
#include "render/loaders/Loader.h"
#include "slm/transform.h"

namespace {

const float EASING = 0.2f;

slm::mat4 zeroMatrix() {
    return slm::mat4(0.0f);
}

// The first loaded object must be an image; the texture is made for it.
core::Ref<render::Texture2D> loadTexture(const core::String& fileName) {
    render::Graphics3D* graphics = core::engineGlobals->graphics3D;
    core::Vector<core::Ref<render::Object3D>> objects;
    render::Loader::load(fileName, graphics, objects);
    render::Image2D* image =
        objects.size > 0 ? dynamic_cast<render::Image2D*>(objects.data[0].get()) : nullptr;
    if (!image)
        throw core::IOException("The file holds no image", fileName);
    core::Ref<render::Texture2D> texture = graphics->createNewTexture(false, render::Image2D::RGBA, 0, 0);
    texture->setImage(image);
    return texture;
}

} // namespace

Sprite::Sprite(core::Ref<render::Texture2D> texture, bool translucent, float cropX, float cropY, float cropW,
               float cropH)
    : drawMatrix(zeroMatrix()), targetMatrix(zeroMatrix()), x(0.0f), y(0.0f), drawnWidth(0.0f),
      drawnHeight(0.0f), scale(1.0f), baseScale(1.0f) {
    sprite = new ("Sprite::Sprite", __LINE__) render::Sprite3D(nullptr, texture);
    sprite->cropX = static_cast<int>(cropX);
    sprite->cropY = static_cast<int>(cropY);
    sprite->cropWidth = static_cast<int>(cropW);
    sprite->cropHeight = static_cast<int>(cropH);
    sprite->setColor(translucent ? 0xffffff88u : 0xffffffffu);
    // The sizes are taken back after truncation, so a crop width of 10.7 counts as 10 in the hit
    // box too.
    cropWidth = sprite->cropWidth;
    cropHeight = sprite->cropHeight;
}

Sprite::~Sprite() {
    sprite = nullptr;
}

slm::mat4 Sprite::Placement(float s) const {
    // Pixel y grows downwards, so it is negated: y 100 becomes -100. The translation stands on the
    // left so that s does not multiply it.
    return slm::translate(slm::vec3(x, -y, -1.0f)) * slm::scale(s);
}

void Sprite::Render() {
    // The step is per call, not per elapsed time: an entry going from 1.0 to 2.0 reads 1.2, then
    // 1.36.
    for (int i = 0; i < 16; ++i)
        drawMatrix.m[i] += (targetMatrix.m[i] - drawMatrix.m[i]) * EASING;
    render::Graphics3D* graphics = core::engineGlobals->graphics3D;
    graphics->currentScope = 0xFFFF;
    sprite->render(graphics, &drawMatrix, 0xFFFF);
}

void Sprite::SetScale(float s) {
    scale = s;
    drawnWidth = cropWidth * s;
    drawnHeight = cropHeight * s;
    targetMatrix = Placement(s);
}

void Sprite::SetScaleXY(float sx, float sy) {
    scale = sx;
    drawnWidth = cropWidth * sx;
    drawnHeight = cropHeight * sy;
    targetMatrix = Placement(sx);
    drawMatrix = targetMatrix;
}

void Sprite::SetPosition(float newX, float newY) {
    x = newX;
    y = newY;
    // Placement reads x and y, so both must be stored first.
    targetMatrix = Placement(scale);
    drawMatrix = targetMatrix;
}

bool Sprite::Contains(float nx, float ny) const {
    // With a width of 800, nx 0.5 becomes 400. A sprite at x 400 drawn 100 wide then accepts px
    // between 350 and 450, edges excluded. Until a scale setter has run, the drawn size is zero
    // and no point is inside.
    const float px = GameSettings::screenWidth * nx;
    const float py = GameSettings::screenHeight * ny;
    return x - drawnWidth / 2 < px && px < x + drawnWidth / 2 && y - drawnHeight / 2 < py &&
           py < y + drawnHeight / 2;
}

core::Ref<render::Texture2D> LoadSpriteTexture(core::String fileName) {
    core::Ref<render::Texture2D> texture = loadTexture(fileName);
    texture->levelFilter = render::Texture2D::FILTER_BASE_LEVEL;
    texture->imageFilter = render::Texture2D::FILTER_LINEAR;
    texture->applyFiltering();
    return texture;
}

core::Ref<render::Texture2D> LoadClampedTexture(core::String fileName) {
    core::Ref<render::Texture2D> texture = loadTexture(fileName);
    texture->wrappingS = render::Texture2D::WRAP_CLAMP;
    texture->wrappingT = render::Texture2D::WRAP_CLAMP;
    texture->applyWrapping();
    texture->levelFilter = render::Texture2D::FILTER_BASE_LEVEL;
    texture->imageFilter = render::Texture2D::FILTER_BASE_LEVEL;
    texture->applyFiltering();
    return texture;
}
