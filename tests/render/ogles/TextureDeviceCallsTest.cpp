/*
 * Checks which GL calls a texture makes, in what order and with what arguments, without a GL
 * device. The fixture puts recorders into the HAL::gl function table; each adds a line to calls,
 * and the two upload recorders also keep the pixel pointer in sentPixels. Tests make textures
 * through the renderer, often clear the log after the preparation, then compare it whole or in
 * part by means of from and count. The log, the counters and the function table are globals, so
 * SetUp resets them and TearDown puts the table and the pixel decoder back.
 */
#include "render/ogles/OGLES1_Texture2D.h"

#include "core/EngineGlobals.h"
#include "core/Movra3DException.h"
#include "core/Ref.h"
#include "hal/GLExtensions.h"
#include "render/Image2D.h"
#include "render/ogles/OGLES1_Graphics3D.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using render::Image2D;
using render::OGLES1_Texture2D;
using render::Texture2D;

// What the device was asked, one line a call, in a form the tests read.
std::vector<std::string> calls;
// One entry for each image or sub call, null included. The tests only compare these pointers and
// do not read through them, since the buffer may be released after the upload.
std::vector<const void*> sentPixels;
// Starts at 1 because GL reserves name 0 for no texture. A test can set it back to have a name
// handed out twice.
GLuint nextName = 1;

// A value without a case is printed as its number, so an unexpected constant shows up in the
// failed comparison instead of being lost.
std::string name(GLint value) {
    switch (value) {
    case GL_TEXTURE_WRAP_S:
        return "WRAP_S";
    case GL_TEXTURE_WRAP_T:
        return "WRAP_T";
    case GL_TEXTURE_MIN_FILTER:
        return "MIN";
    case GL_TEXTURE_MAG_FILTER:
        return "MAG";
    case GL_GENERATE_MIPMAP:
        return "GENERATE_MIPMAP";
    case GL_REPEAT:
        return "REPEAT";
    case GL_CLAMP_TO_EDGE:
        return "CLAMP";
    case GL_NEAREST:
        return "NEAREST";
    case GL_LINEAR:
        return "LINEAR";
    case GL_NEAREST_MIPMAP_NEAREST:
        return "NEAREST_MIPMAP_NEAREST";
    case GL_LINEAR_MIPMAP_NEAREST:
        return "LINEAR_MIPMAP_NEAREST";
    case GL_NEAREST_MIPMAP_LINEAR:
        return "NEAREST_MIPMAP_LINEAR";
    case GL_LINEAR_MIPMAP_LINEAR:
        return "LINEAR_MIPMAP_LINEAR";
    case GL_ALPHA:
        return "ALPHA";
    case GL_LUMINANCE:
        return "LUMINANCE";
    case GL_LUMINANCE_ALPHA:
        return "LUMINANCE_ALPHA";
    case GL_RGB:
        return "RGB";
    case GL_RGBA:
        return "RGBA";
    case GL_PACK_ALIGNMENT:
        return "PACK";
    case GL_UNPACK_ALIGNMENT:
        return "UNPACK";
    case GL_TEXTURE_2D:
        return "TEXTURE_2D";
    default:
        return std::to_string(value);
    }
}

// Answers 4096 for the largest texture size and 0 for any other query. The query is logged by
// number, as name() has no case for it.
void APIENTRY getIntegerv(GLenum what, GLint* value) {
    calls.push_back("getIntegerv " + std::to_string(what));
    *value = what == GL_MAX_TEXTURE_SIZE ? 4096 : 0;
}
void APIENTRY enable(GLenum what) {
    calls.push_back("enable " + name(what));
}
// Hands out consecutive names but logs just the first, so the count must be at least 1.
void APIENTRY genTextures(GLsizei n, GLuint* names) {
    for (GLsizei i = 0; i < n; ++i)
        names[i] = nextName++;
    calls.push_back("gen " + std::to_string(names[0]));
}
void APIENTRY deleteTextures(GLsizei, const GLuint* names) {
    calls.push_back("delete " + std::to_string(names[0]));
}
void APIENTRY bindTexture(GLenum, GLuint texture) {
    calls.push_back("bind " + std::to_string(texture));
}
// Logged relative to GL_TEXTURE0, so the first unit reads "active 0".
void APIENTRY activeTexture(GLenum unit) {
    calls.push_back("active " + std::to_string(unit - GL_TEXTURE0));
}
void APIENTRY clientActiveTexture(GLenum unit) {
    calls.push_back("clientActive " + std::to_string(unit - GL_TEXTURE0));
}
void APIENTRY texParameteri(GLenum, GLenum what, GLint value) {
    calls.push_back(name(what) + "=" + (what == GL_GENERATE_MIPMAP ? std::to_string(value) : name(value)));
}
void APIENTRY pixelStorei(GLenum what, GLint value) {
    calls.push_back(name(what) + " " + std::to_string(value));
}
// A line reads level, internal format, size, border, format and whether pixels came along, as in
// "image 0 RGB 128x64 0 RGB null". A type other than unsigned byte adds " ?", which makes the
// comparison fail.
void APIENTRY texImage2D(GLenum, GLint level, GLint internal, GLsizei w, GLsizei h, GLint border,
                         GLenum format, GLenum type, const void* pixels) {
    calls.push_back("image " + std::to_string(level) + " " + name(internal) + " " + std::to_string(w) + "x" +
                    std::to_string(h) + " " + std::to_string(border) + " " + name(format) +
                    (type == GL_UNSIGNED_BYTE ? "" : " ?") + (pixels ? " pixels" : " null"));
    sentPixels.push_back(pixels);
}
// Like texImage2D, but with the target offset before the size: "sub 0 5,7 3x2 RGB pixels" writes
// 3x2 pixels at x 5, y 7.
void APIENTRY texSubImage2D(GLenum, GLint level, GLint x, GLint y, GLsizei w, GLsizei h, GLenum format,
                            GLenum type, const void* pixels) {
    calls.push_back("sub " + std::to_string(level) + " " + std::to_string(x) + "," + std::to_string(y) + " " +
                    std::to_string(w) + "x" + std::to_string(h) + " " + name(format) +
                    (type == GL_UNSIGNED_BYTE ? "" : " ?") + (pixels ? " pixels" : " null"));
    sentPixels.push_back(pixels);
}

int decodes = 0;
// Fills a restorable image as its file would: byte i is i.
void decode(const core::String&, Image2D* image) {
    ++decodes;
    // The size comes from the image itself, and the buffer must already be allocated, since
    // nothing is allocated here. Values start again at 0 after 255.
    int bytes = Image2D::pixelDataSize(image->format, image->width, image->height);
    for (int i = 0; i < bytes; ++i)
        image->pixels[i] = static_cast<unsigned char>(i);
}

class TextureDeviceCallsTest : public movra_test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The whole table is copied, so one assignment in TearDown brings back each replaced
        // entry.
        saved = HAL::gl;
        HAL::gl.glGetIntegerv = &getIntegerv;
        HAL::gl.glEnable = &enable;
        HAL::gl.glGenTextures = &genTextures;
        HAL::gl.glDeleteTextures = &deleteTextures;
        HAL::gl.glBindTexture = &bindTexture;
        HAL::gl.glActiveTexture = &activeTexture;
        HAL::gl.glClientActiveTexture = &clientActiveTexture;
        HAL::gl.glTexParameteri = &texParameteri;
        HAL::gl.glPixelStorei = &pixelStorei;
        HAL::gl.glTexImage2D = &texImage2D;
        HAL::gl.glTexSubImage2D = &texSubImage2D;
        calls.clear();
        sentPixels.clear();
        nextName = 1;
        decodes = 0;
        savedDecoder = Image2D::pixelDecoder;
        Image2D::pixelDecoder = &decode;
        // The log is not cleared after this, so tests that compare it from its start rely on the
        // constructor making no recorded call.
        graphics = new render::OGLES1_Graphics3D();
    }
    void TearDown() override {
        // The renderer must go while the recorders are still installed; otherwise GL calls made
        // during its release would reach the restored table.
        graphics->releaseDefaultObjects();
        graphics = nullptr;
        Image2D::pixelDecoder = savedDecoder;
        HAL::gl = saved;
        EngineFixture::TearDown();
    }

    // The cast is unchecked and relies on this renderer making OGLES1_Texture2D objects. With size
    // 0x0 the texture gets no device name until setImage gives it an image.
    OGLES1_Texture2D* create(bool noMipmaps, int format, int width, int height) {
        return static_cast<OGLES1_Texture2D*>(graphics->createNewTexture(noMipmaps, format, width, height));
    }

    // The calls from the first one that starts with prefix on.
    static std::vector<std::string> from(const std::string& prefix) {
        // rfind with position 0 can match only at the start of the line, so "PACK" does not find
        // "UNPACK 1". Without a match the result is empty and the caller's comparison fails.
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i].rfind(prefix, 0) == 0)
                return std::vector<std::string>(calls.begin() + static_cast<long>(i), calls.end());
        return {};
    }
    static int count(const std::string& prefix) {
        int n = 0;
        for (const std::string& call : calls)
            n += call.rfind(prefix, 0) == 0;
        return n;
    }

    HAL::GLFunctions saved;
    Image2D::PixelDecoder savedDecoder = nullptr;
    core::Ref<render::OGLES1_Graphics3D> graphics;
};

// 100x60 is rounded up to 128x64. That texture is allocated with null pixels, then the image goes
// into its corner at 0,0 with a sub call.
TEST_F(TextureDeviceCallsTest, ANonPowerOfTwoImageIsCopiedIntoTheCornerOfAnEmptyTexture) {
    core::Ref<OGLES1_Texture2D> texture = create(false, Image2D::RGBA, 0, 0);
    EXPECT_EQ(0u, texture->getGLName());
    EXPECT_TRUE(calls.empty());

    core::Ref<Image2D> image = new Image2D(Image2D::RGB, 100, 60);
    texture->setImage(image);
    EXPECT_EQ(1u, texture->getGLName());
    // The texture was made as RGBA; setImage takes over the format of the image.
    EXPECT_EQ(Image2D::RGB, texture->format);
    const std::vector<std::string> expected = {"image 0 RGB 128x64 0 RGB null", "PACK 1", "UNPACK 1",
                                               "sub 0 0,0 100x60 RGB pixels",   "PACK 4", "UNPACK 4"};
    std::vector<std::string> upload = from("image");
    // Asks for one call more than the list, because the unbinding checked from the back must come
    // after these six.
    ASSERT_GE(upload.size(), expected.size() + 1);
    EXPECT_EQ(expected, std::vector<std::string>(upload.begin(), upload.begin() + 6));
    EXPECT_EQ("bind 0", upload.back());
    EXPECT_EQ(image->pixels, sentPixels.back());
    EXPECT_EQ(0u, graphics->boundTextures[0]);

    // Only the height differs: the same road.
    calls.clear();
    texture->setImage(new Image2D(Image2D::RGBA, 64, 60));
    // The old device texture is deleted and a new one made, not resized in place. Width 64 is kept
    // and height 60 becomes 64.
    EXPECT_EQ("delete 1", calls[1]);
    EXPECT_EQ(1, count("image 0 RGBA 64x64 0 RGBA null"));
    EXPECT_EQ(1, count("sub 0 0,0 64x60 RGBA pixels"));
}

TEST_F(TextureDeviceCallsTest, APowerOfTwoImageIsSentInOneCallWithTightRows) {
    core::Ref<OGLES1_Texture2D> texture = create(false, Image2D::RGBA, 0, 0);
    core::Ref<Image2D> image = new Image2D(Image2D::RGBA, 64, 64);
    texture->setImage(image);
    // Texturing goes on through the renderer's cache, on unit 0.
    const std::vector<std::string> expected = {"active 0", "clientActive 0", "enable TEXTURE_2D", "gen 1"};
    EXPECT_EQ(expected, std::vector<std::string>(calls.begin() + 1, calls.begin() + 5));
    const std::vector<std::string> upload = {"PACK 1", "UNPACK 1", "image 0 RGBA 64x64 0 RGBA pixels",
                                             "PACK 4", "UNPACK 4", "bind 0"};
    // from runs to the end of the log, so this also proves that nothing follows the unbinding.
    // Alignment 1 holds only during the upload; 4 is the GL default.
    EXPECT_EQ(upload, from("PACK"));
    EXPECT_EQ(0, count("sub"));
    EXPECT_EQ(image->pixels, sentPixels.back());
}

TEST_F(TextureDeviceCallsTest, TheParametersReachTheNewTextureBeforeItsPixels) {
    debug->levelMask = 0x1000;
    movra_test::LogCapture log;
    core::Ref<OGLES1_Texture2D> texture = create(false, Image2D::RGB, 256, 128);
    EXPECT_NE(0u, texture->getGLName());
    // The complete log since SetUp. GENERATE_MIPMAP has to precede the image call, because GL
    // builds the smaller levels when level 0 is specified.
    const std::vector<std::string> expected = {"getIntegerv " + std::to_string(GL_MAX_TEXTURE_SIZE),
                                               "active 0",
                                               "clientActive 0",
                                               "enable TEXTURE_2D",
                                               "gen 1",
                                               "bind 1",
                                               "WRAP_S=REPEAT",
                                               "WRAP_T=REPEAT",
                                               "MIN=LINEAR_MIPMAP_LINEAR",
                                               "MAG=LINEAR",
                                               "GENERATE_MIPMAP=1",
                                               "image 0 RGB 256x128 0 RGB null",
                                               "bind 0"};
    EXPECT_EQ(expected, calls);
    EXPECT_TRUE(log.contains("OpenGLES1_Texture2D : max texture size  = 4096\n")) << log.text();
}

TEST_F(TextureDeviceCallsTest, WithoutDeviceTextureNothingReachesTheDevice) {
    // With size 0x0 there is no device name, and each method below must then return without a GL
    // call, releaseGLName(true) included.
    core::Ref<OGLES1_Texture2D> texture = create(false, Image2D::RGBA, 0, 0);
    texture->bind();
    texture->applyWrapping();
    texture->applyFiltering();
    texture->applyMipmapGeneration();
    core::Ref<Image2D> region = new Image2D(Image2D::RGBA, 2, 2);
    texture->updateRegion(region, 0, 0);
    texture->releaseGLName(true);
    texture->restore();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(0u, texture->getGLName());

    // A name whose context is gone is forgotten, not deleted.
    texture->glName = 5;
    // With false the name is dropped without a delete call: it belonged to the lost context and
    // could by now stand for another texture.
    texture->releaseGLName(false);
    EXPECT_EQ(0u, texture->getGLName());
    EXPECT_TRUE(calls.empty());
}

TEST_F(TextureDeviceCallsTest, AnUnknownFormatIsRefusedBeforeTheDeviceTextureIsTouched) {
    const std::string message = "Image2D format is not supported in OGLES1_Texture2D!";
    try {
        create(false, 101, 4, 4);
        FAIL() << "no exception";
    } catch (const Movra3DException& e) {
        EXPECT_EQ(message, e.message);
    }
    EXPECT_EQ(0, count("gen"));
    // The constructor's exception must not leave an entry for the failed texture in the renderer's
    // registry.
    EXPECT_EQ(0, graphics->textures.size);

    core::Ref<OGLES1_Texture2D> texture = create(false, Image2D::RGB, 4, 4);
    unsigned int name = texture->getGLName();
    calls.clear();
    // Image2D accepts format 95 itself; the refusal comes from the texture.
    core::Ref<Image2D> odd = new Image2D(95, 4, 4);
    try {
        texture->setImage(odd);
        FAIL() << "no exception";
    } catch (const Movra3DException& e) {
        EXPECT_EQ(message, e.message);
    }
    EXPECT_EQ(name, texture->getGLName());
    EXPECT_EQ(0, count("delete") + count("gen") + count("image"));
    // The refused image is stored all the same, while the device texture keeps its name and
    // contents.
    EXPECT_EQ(odd.get(), texture->image.get());
}

TEST_F(TextureDeviceCallsTest, AnUnknownLevelFilterIsRefusedBeforeAnyParameterIsSet) {
    core::Ref<OGLES1_Texture2D> texture = create(false, Image2D::RGB, 4, 4);
    calls.clear();
    texture->levelFilter = 207;
    try {
        texture->applyFiltering();
        FAIL() << "no exception";
    } catch (const Movra3DException& e) {
        EXPECT_STREQ("You sure have some weird Filtering modes...", e.message);
    }
    // The filter is checked before either parameter goes out, so the device is not left with one
    // of the two changed.
    EXPECT_EQ(0, count("MIN") + count("MAG"));
    // As long as the bad filter is set, setImage throws too, even for an image of a supported
    // format.
    EXPECT_THROW(texture->setImage(new Image2D(Image2D::RGB, 4, 4)), Movra3DException);
}

TEST_F(TextureDeviceCallsTest, ADeletedTextureLeavesTheBoundTextureCache) {
    OGLES1_Texture2D* first = create(false, Image2D::RGB, 4, 4);
    // held has the only counted reference, since the registry does not keep textures alive. After
    // it is cleared below, first points to a destroyed object and must not be used.
    core::Ref<OGLES1_Texture2D> held = first;
    first->bind();
    ASSERT_EQ(1u, graphics->boundTextures[0]);
    // Written straight into the cache, as if name 1 were also bound on unit 3 and another texture
    // on unit 4. Deletion must reset each entry that holds 1 and leave the 7.
    graphics->boundTextures[3] = 1;
    graphics->boundTextures[4] = 7;
    held = nullptr;
    // 0xFFFFFFFF matches no name in use here, so the next bind has to reach the device. Zero would
    // not do, as it stands for no texture bound.
    EXPECT_EQ(0xFFFFFFFFu, graphics->boundTextures[0]);
    EXPECT_EQ(0xFFFFFFFFu, graphics->boundTextures[3]);
    EXPECT_EQ(7u, graphics->boundTextures[4]);

    // The device hands the name out again; the new texture is still bound before
    // its parameters and pixels go out.
    nextName = 1;
    calls.clear();
    core::Ref<OGLES1_Texture2D> second = create(false, Image2D::RGB, 4, 4);
    ASSERT_EQ(1u, second->getGLName());
    // With a stale 1 in the cache, "bind 1" would be left out here and the parameters would go to
    // whatever texture the device has bound.
    const std::vector<std::string> upload = from("gen 1");
    const std::vector<std::string> expected = {"gen 1", "bind 1", "WRAP_S=REPEAT"};
    ASSERT_GE(upload.size(), expected.size());
    EXPECT_EQ(expected, std::vector<std::string>(upload.begin(), upload.begin() + 3));

    // A texture dropped with its context forgets its cache entry too.
    second->bind();
    // No delete call is made on this path, but the cache entry must go, or a reused name would
    // look bound.
    second->releaseGLName(false);
    EXPECT_EQ(0xFFFFFFFFu, graphics->boundTextures[0]);
}

TEST_F(TextureDeviceCallsTest, DestructionLeavesTheRegistryInOrder) {
    core::Ref<OGLES1_Texture2D> a = create(false, Image2D::RGB, 0, 0);
    core::Ref<OGLES1_Texture2D> b = create(false, Image2D::RGB, 0, 0);
    core::Ref<OGLES1_Texture2D> c = create(true, Image2D::RGB, 2, 2);
    ASSERT_EQ(3, graphics->textures.size);
    unsigned int name = c->getGLName();
    calls.clear();
    // b sits between the other two and has no device name, so its removal must close the gap, keep
    // the order of a and c, and make no GL call.
    b = nullptr;
    ASSERT_EQ(2, graphics->textures.size);
    EXPECT_EQ(a.get(), graphics->textures[0]);
    EXPECT_EQ(c.get(), graphics->textures[1]);
    EXPECT_TRUE(calls.empty());
    c = nullptr;
    // c does have a device name, and comparing the entire log shows that its destruction makes one
    // delete call and no other.
    EXPECT_EQ(std::vector<std::string>{"delete " + std::to_string(name)}, calls);
    EXPECT_EQ(1, graphics->textures.size);
    // A texture the registry does not hold changes nothing.
    graphics->textures.clear();
    a = nullptr;
    EXPECT_EQ(0, graphics->textures.size);
}

TEST_F(TextureDeviceCallsTest, RestoreDecodesARestorableImageAgainAfterTheContextIsGone) {
    core::Ref<OGLES1_Texture2D> texture = create(false, Image2D::RGBA, 0, 0);
    // The path makes the image restorable: its pixels can be decoded again, so the buffer need not
    // be kept after an upload.
    core::Ref<Image2D> image = new Image2D(Image2D::RGB, 4, 4, core::String("Textures/wall.png"));
    texture->setImage(image);
    EXPECT_EQ(1, decodes);
    // The buffer was decoded for the upload and released right after it, which is why restore must
    // decode again.
    EXPECT_EQ(nullptr, image->pixels);
    EXPECT_EQ(1u, texture->getGLName());

    texture->releaseGLName(false);
    calls.clear();
    texture->restore();
    EXPECT_EQ(2, decodes);
    // Name 1 was forgotten with its context, so restore asks for a new one, and no delete is
    // logged for the old.
    EXPECT_EQ(2u, texture->getGLName());
    EXPECT_EQ(0, count("delete"));
    EXPECT_EQ(1, count("image 0 RGB 4x4 0 RGB pixels"));
    EXPECT_EQ(nullptr, image->pixels);

    // Kept buffers are kept when the engine does not release uploaded data.
    globals->system.releaseUploadedData = false;
    texture->restore();
    // The second upload released its buffer as well, so a third decode is needed; this time the
    // pixels stay.
    EXPECT_EQ(3, decodes);
    EXPECT_NE(nullptr, image->pixels);
}

TEST_F(TextureDeviceCallsTest, ARegionIsSentInTheImagesOwnFormatWithTightRows) {
    core::Ref<OGLES1_Texture2D> texture = create(false, Image2D::RGBA, 16, 16);
    core::Ref<Image2D> region = new Image2D(Image2D::RGB, 3, 2, core::String("Textures/patch.png"));
    calls.clear();
    texture->updateRegion(region, 5, 7);
    // updateRegion decodes a restorable region by itself. Unlike after setImage, its buffer is
    // still there afterwards, although releaseUploadedData has not been switched off.
    EXPECT_EQ(1, decodes);
    ASSERT_NE(nullptr, region->pixels);
    // A row of 3 RGB pixels takes 9 bytes. With the default alignment of 4, GL would step 12 bytes
    // and read the second row from the wrong place. The format sent is the region's RGB, not the
    // texture's RGBA.
    const std::vector<std::string> expected = {"bind 1", "PACK 1",  "UNPACK 1", "sub 0 5,7 3x2 RGB pixels",
                                               "PACK 4", "UNPACK 4"};
    EXPECT_EQ(expected, from("bind"));
    EXPECT_EQ(region->pixels, sentPixels.back());
}

TEST_F(TextureDeviceCallsTest, ADuplicateIsANewRegisteredTextureWithItsOwnImage) {
    core::Ref<OGLES1_Texture2D> texture = create(true, Image2D::RGBA, 0, 0);
    core::Ref<Image2D> image = new Image2D(Image2D::RGB, 100, 60);
    // A marker byte that shows below that the duplicate's image holds the same pixels in an object
    // of its own.
    image->pixels[0] = 42;
    texture->setImage(image);
    texture->wrappingS = Texture2D::WRAP_CLAMP;
    texture->blending = Texture2D::FUNC_REPLACE;

    // copy holds the reference that keeps the new texture alive; duplicate is only a typed view of
    // it.
    core::Ref<render::Object3D> copy = texture->duplicate();
    OGLES1_Texture2D* duplicate = dynamic_cast<OGLES1_Texture2D*>(copy.get());
    ASSERT_NE(nullptr, duplicate);
    EXPECT_EQ(2, graphics->textures.size);
    EXPECT_EQ(duplicate, graphics->textures[1]);
    EXPECT_TRUE(duplicate->noMipmaps);
    ASSERT_NE(nullptr, duplicate->image.get());
    EXPECT_NE(image.get(), duplicate->image.get());
    EXPECT_EQ(42, duplicate->image->pixels[0]);
    // The duplicate has its own upload, again with width 100 rounded up to 128.
    EXPECT_EQ(128, duplicate->allocatedWidth);
    EXPECT_NE(0u, duplicate->getGLName());
    EXPECT_NE(texture->getGLName(), duplicate->getGLName());
    // Wrapping and blending are not carried over: the duplicate has repeat and modulate although
    // the source was changed to clamp and replace. The noMipmaps flag is.
    EXPECT_EQ(Texture2D::WRAP_REPEAT, duplicate->wrappingS);
    EXPECT_EQ(Texture2D::FUNC_MODULATE, duplicate->blending);
}

} // namespace
